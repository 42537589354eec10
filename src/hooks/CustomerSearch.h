#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

namespace kelvaro::db {
class LocalDatabase;
}

namespace kelvaro::hooks {

// The customer search of a picker over a large register, off the interface thread's critical
// path: the matches of CustomerRepository::search (name, phone, e-mail or WhatsApp number
// containing the text; the first 20 by name), read one stretch of the table per pass of the event
// loop, each stretch sized to stay near a few milliseconds; a text the search index serves
// (db/SearchIndex.h) is answered in one step. Only the latest search runs: a new
// one (or cancel) stops the one under way, whose answer is never delivered, so an answer always
// belongs to the text last asked for.
class CustomerSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int StepBudgetMs = 6;
    static constexpr int Limit = 20;

    explicit CustomerSearch(db::LocalDatabase& database, QObject* parent = nullptr);

    // Starts searching `text`; the first stretch runs on the next pass of the event loop.
    void search(const QString& text);
    void cancel();
    bool isRunning() const { return m_running; }
    QString text() const { return m_text; }
    // Rows per stretch; 0 (the default) sizes each stretch to the budget.
    void setFixedStretch(int rows) { m_fixedRows = rows; }

signals:
    // The matches of `text`: customers as screens see them (hooks::toAppCustomer).
    void answered(const QString& text, const QJsonArray& customers);
    void failed(const QString& text, const QString& message);

private:
    void step(quint64 generation);

    db::LocalDatabase& m_database;
    QString m_text;
    bool m_running = false;
    quint64 m_generation = 0;
    qint64 m_afterRow = 0;
    qint64 m_lastRow = 0;
    int m_rows = 2048;
    int m_fixedRows = 0;
    bool m_indexed = false; // the search index answers the current text
    // The best matches so far: name as the engine orders it (UTF-8 bytes), row, customer.
    struct Match {
        QByteArray key;
        qint64 row;
        QJsonObject customer;
    };
    QList<Match> m_best;
};

} // namespace kelvaro::hooks
