#pragma once

#include "TestHttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace kelvaro::test {

// An ERPNext site as the program sees it over Frappe's REST interface: resources of any
// doctype with list filters, fields, order and limit; the sign-in methods; the Kelvaro
// application's server methods. Every call but the password sign-in needs a known key pair.
class ErpTestSite : public TestHttpServer {
    Q_OBJECT
public:
    explicit ErpTestSite(QObject* parent = nullptr);

    QString address() const { return baseUrl().toString(); }

    // A key pair for `user` (created with that full name and roles when new).
    void addApiKey(const QString& key, const QString& secret, const QString& user,
                   const QString& fullName = {}, const QStringList& roles = {});
    // A password account for /api/method/login.
    void addPasswordUser(const QString& user, const QString& password, const QString& fullName);

    QJsonArray& docs(const QString& doctype) { return m_docs[doctype]; }
    void addDoc(const QString& doctype, const QJsonObject& doc);

    QJsonObject dashboardStats;

private:
    void addRoutes();
    QString userFor(const Call& call) const; // the key pair's user, or empty
    static bool matchesFilters(const QJsonObject& doc, const QJsonObject& filters);

    QHash<QString, QString> m_keys; // "key:secret" -> user
    QHash<QString, QString> m_passwords;
    QHash<QString, QJsonArray> m_docs;
    int m_sequence = 0;
};

} // namespace kelvaro::test
