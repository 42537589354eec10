/*
 * Serves an in-memory imitation of an ERP site's HTTP interface for tests, keeping every document
 * as a JSON object in a per-doctype array and credentials in two hashes. The constructor sets
 * default dashboard figures and registers all routes once through addRoutes. Tests then seed users
 * and documents with addApiKey, addPasswordUser, addDoc or docs(). Every route except login and
 * logout goes through the authed wrapper, which resolves the Authorization header to a user with
 * userFor before the handler runs. The list route narrows documents with matchesFilters, which
 * relies on the file-local condition, like and text helpers, then sorts, caps and projects them;
 * the create, read, update and delete routes find documents by their name field.
 */
#include "ErpTestSite.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace kelvaro::test {

namespace {

// Custom method names must begin with this prefix. The method route strips it and dispatches on
// the rest, so the prefix followed by get_dashboard_stats runs the get_dashboard_stats branch.
const QString kMethods = QStringLiteral("kelvaro.kelvaro.doctype.repair_order.repair_order.");

// Every comparison, filter and sort works on the string this returns. Doubles go through
// QString::number with its default six significant digits, so 3.0 becomes "3" and 1234567 becomes
// "1.23457e+06". Booleans become "1" or "0", so a filter value of true matches a stored 1. Strings
// pass through, and null, missing, object and array values all become an empty string, so a filter
// asking for "" matches a document that lacks the field.
QString text(const QJsonValue& v) {
    if (v.isDouble()) {
        return QString::number(v.toDouble());
    }
    if (v.isBool()) {
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return v.toString();
}

// Matches SQL LIKE style patterns in which only % is a wildcard, standing for any run of
// characters including none. Every other character, underscore included, must match itself. The
// match is anchored at both ends, ignores case and lets the wildcard span newlines, so "%phone%"
// matches "iPhone 12" but "phone" alone does not.
bool like(const QString& value, const QString& pattern) {
    QString rx;
    // Escaping one character at a time keeps regex metacharacters such as . or + literal while
    // each % still becomes .*.
    for (const QChar c : pattern) {
        rx += c == QLatin1Char('%') ? QStringLiteral(".*") : QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QLatin1Char('^') + rx + QLatin1Char('$'),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption)
        .match(value)
        .hasMatch();
}

// A spec is either a bare value, compared for string equality, or a two-element array [operator,
// value]. The operator is lowercased, so "LIKE" works. "like" and "!=" have their own branches,
// and every other operator, "=" included, falls back to equality. With a stored status "Open",
// both ["!=", "Closed"] and ["like", "op%"] hold.
bool condition(const QJsonObject& doc, const QString& field, const QJsonValue& spec) {
    const QString actual = text(doc.value(field));
    if (spec.isArray()) {
        const QJsonArray pair = spec.toArray();
        // An array too short to hold an operator yields an empty string here, so it ends in the
        // equality branch.
        const QString op = pair.at(0).toString().toLower();
        const QString expected = text(pair.at(1));
        if (op == QLatin1String("like")) {
            return like(actual, expected);
        }
        if (op == QLatin1String("!=")) {
            return actual != expected;
        }
        return actual == expected;
    }
    return actual == text(spec);
}

} // namespace

// The dashboard figures live in a public member that the method route reads at request time, so a
// test can replace them after construction and the next call returns the new values.
ErpTestSite::ErpTestSite(QObject* parent)
    : TestHttpServer(parent) {
    dashboardStats = QJsonObject{{QStringLiteral("pending_repairs"), 4},
                                 {QStringLiteral("in_progress"), 2},
                                 {QStringLiteral("completed_today"), 1},
                                 {QStringLiteral("total_revenue_today"), 320.5},
                                 {QStringLiteral("overdue_repairs"), 1}};
    // Routes are registered only here, once per instance.
    addRoutes();
}

// The hash key joins key and secret with a colon, the same text userFor cuts from a "token
// key:secret" header; registering the same pair again maps it to the new user. Every call appends
// a User document carrying a null user_image and the roles as child rows of the form {"role":
// name}.
void ErpTestSite::addApiKey(const QString& key, const QString& secret, const QString& user,
                            const QString& fullName, const QStringList& roles) {
    m_keys.insert(key + QLatin1Char(':') + secret, user);
    QJsonArray roleDocs;
    for (const QString& r : roles) {
        roleDocs.append(QJsonObject{{QStringLiteral("role"), r}});
    }
    addDoc(QStringLiteral("User"), QJsonObject{{QStringLiteral("name"), user},
                                               {QStringLiteral("full_name"), fullName},
                                               {QStringLiteral("user_image"), QJsonValue::Null},
                                               {QStringLiteral("roles"), roleDocs}});
}

// The login route checks passwords against this map alone and reads the full name back from the
// User document appended here.
void ErpTestSite::addPasswordUser(const QString& user, const QString& password,
                                  const QString& fullName) {
    m_passwords.insert(user, password);
    addDoc(QStringLiteral("User"),
           QJsonObject{{QStringLiteral("name"), user}, {QStringLiteral("full_name"), fullName}});
}

// operator[] creates the doctype's array on first use; documents are appended as given, with no
// check that their name is unique.
void ErpTestSite::addDoc(const QString& doctype, const QJsonObject& doc) {
    m_docs[doctype].append(doc);
}

// Accepts only a header that starts with the exact lowercase scheme "token " followed by
// key:secret; mid(6) drops those six bytes. Any other scheme, a missing header or an unknown pair
// gives an empty string, which the authed wrapper treats as not signed in.
QString ErpTestSite::userFor(const Call& call) const {
    const QByteArray header = call.request.header("authorization");
    if (!header.startsWith("token ")) {
        return {};
    }
    return m_keys.value(QString::fromUtf8(header.mid(6)));
}

// Every top-level entry must hold, so entries combine with AND. An "or" entry holds an object of
// alternative field conditions, and at least one of them must hold. Empty filters match every
// document, while an empty "or" object matches none. For example {"status": "Open", "or":
// {"device": "X", "brand": ["like", "A%"]}} keeps open documents whose device is X or whose brand
// starts with A.
bool ErpTestSite::matchesFilters(const QJsonObject& doc, const QJsonObject& filters) {
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        if (it.key() == QLatin1String("or")) {
            bool any = false;
            const QJsonObject alternatives = it.value().toObject();
            for (auto alt = alternatives.begin(); alt != alternatives.end(); ++alt) {
                // Once one alternative holds, the short-circuit skips evaluating the rest.
                any = any || condition(doc, alt.key(), alt.value());
            }
            if (!any) {
                return false;
            }
        } else if (!condition(doc, it.key(), it.value())) {
            return false;
        }
    }
    return true;
}

void ErpTestSite::addRoutes() {
    // Wraps a handler so that an unresolved key pair gets a 401 AuthenticationError reply and the
    // handler never runs.
    const auto authed = [this](Handler handler) {
        return [this, handler](const Call& call) {
            if (userFor(call).isEmpty()) {
                return Reply::json(
                    QJsonObject{{QStringLiteral("exc_type"), QStringLiteral("AuthenticationError")},
                                {QStringLiteral("message"), QStringLiteral("Not permitted")}},
                    401);
            }
            return handler(call);
        };
    };
    // Shared 404 reply for the by-name routes. It captures nothing, so those routes take a copy of
    // it.
    const auto notFound = [](const QString& doctype, const QString& name) {
        return Reply::json(
            QJsonObject{
                {QStringLiteral("exc_type"), QStringLiteral("DoesNotExistError")},
                {QStringLiteral("message"), QStringLiteral("%1 %2 not found").arg(doctype, name)}},
            404);
    };

    // Password sign-in needs no key pair: the form's usr and pwd are checked against the password
    // map only.
    addRoute("POST", QStringLiteral("/api/method/login"), [this](const Call& call) {
        const QJsonObject body = call.body();
        const QString user = body.value(QStringLiteral("usr")).toString();
        // The contains check is needed because value() returns an empty string for an unknown
        // user, so without it an unknown user sending an empty pwd would pass.
        if (!m_passwords.contains(user) ||
            m_passwords.value(user) != body.value(QStringLiteral("pwd")).toString()) {
            return Reply::json(
                QJsonObject{
                    {QStringLiteral("message"), QStringLiteral("Invalid login credentials")},
                    {QStringLiteral("exc_type"), QStringLiteral("AuthenticationError")}},
                401);
        }
        QString fullName;
        // Scans the User documents for the signed-in name. With several matches the last one's
        // full name wins, and with none the reply carries an empty full_name.
        for (const QJsonValue& v : std::as_const(m_docs[QStringLiteral("User")])) {
            if (v.toObject().value(QStringLiteral("name")).toString() == user) {
                fullName = v.toObject().value(QStringLiteral("full_name")).toString();
            }
        }
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Logged In")},
                                       {QStringLiteral("home_page"), QStringLiteral("/app")},
                                       {QStringLiteral("full_name"), fullName}});
    });
    // Logout needs no key pair, always answers with an empty object and changes no state.
    addRoute("POST", QStringLiteral("/api/method/logout"),
             [](const Call&) { return Reply::json(QJsonObject{}); });
    addRoute("GET", QStringLiteral("/api/method/frappe.auth.get_logged_user"),
             authed([this](const Call& call) {
                 // The reply names the user that the key pair maps to, as stored by addApiKey.
                 return Reply::json(QJsonObject{{QStringLiteral("message"), userFor(call)}});
             }));
    addRoute("POST", QStringLiteral("/api/method/:method"), authed([this](const Call& call) {
                 const QString method = call.param(QStringLiteral("method"));
                 // A name outside the prefix gets a 404 with exc_type AttributeError. A name
                 // inside the prefix that is not known falls to the last branch, a 404 without
                 // exc_type.
                 if (!method.startsWith(kMethods)) {
                     return Reply::json(
                         QJsonObject{{QStringLiteral("exc_type"), QStringLiteral("AttributeError")},
                                     {QStringLiteral("message"), QStringLiteral("No such method")}},
                         404);
                 }
                 const QString name = method.mid(kMethods.size());
                 QJsonValue message;
                 // value() yields an empty array when no Repair Order exists yet, without adding
                 // the doctype to the map.
                 const QJsonArray repairs = m_docs.value(QStringLiteral("Repair Order"));
                 if (name == QLatin1String("get_dashboard_stats")) {
                     message = dashboardStats;
                 } else if (name == QLatin1String("get_inspection_checklist")) {
                     // Any non-empty device gets the same one-item template; an empty or missing
                     // device gives a null message.
                     const QString device = call.body().value(QStringLiteral("device")).toString();
                     message =
                         device.isEmpty()
                             ? QJsonValue(QJsonValue::Null)
                             : QJsonValue(QJsonObject{
                                   {QStringLiteral("template_name"),
                                    QStringLiteral("Smartphone standard")},
                                   {QStringLiteral("items"),
                                    QJsonArray{QJsonObject{
                                        {QStringLiteral("item_name"), QStringLiteral("Écran")},
                                        {QStringLiteral("category"), QStringLiteral("Affichage")},
                                        {QStringLiteral("status"), QString()},
                                        {QStringLiteral("is_defective"), 0},
                                        {QStringLiteral("is_mandatory"), 1},
                                        {QStringLiteral("notes"), QString()}}}}});
                 } else if (name == QLatin1String("get_my_repairs")) {
                     // Every stored Repair Order is returned, whoever the caller is.
                     message = repairs;
                 } else if (name == QLatin1String("get_overdue_repairs")) {
                     // Always empty, whatever the stored repairs hold.
                     message = QJsonArray{};
                 } else if (name == QLatin1String("ensure_defaults")) {
                     message = QJsonObject{
                         {QStringLiteral("status"), QStringLiteral("ok")},
                         {QStringLiteral("message"), QStringLiteral("Defaults already present")}};
                 } else {
                     return Reply::json(
                         QJsonObject{{QStringLiteral("message"), QStringLiteral("No such method")}},
                         404);
                 }
                 // Each known method's result is wrapped under "message".
                 return Reply::json(QJsonObject{{QStringLiteral("message"), message}});
             }));

    addRoute(
        "GET", QStringLiteral("/api/resource/:doctype"), authed([this](const Call& call) {
            const RecordedRequest& r = call.request;
            QJsonObject filters;
            // The filters query value must parse as a JSON object. Invalid JSON or an array
            // answers 417 before any document is read, and an absent parameter leaves the filters
            // empty so every document matches.
            if (r.hasQueryKey(QStringLiteral("filters"))) {
                const QJsonDocument doc =
                    QJsonDocument::fromJson(r.queryValue(QStringLiteral("filters")).toUtf8());
                if (!doc.isObject()) {
                    return Reply::json(
                        QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid filters")}},
                        417);
                }
                filters = doc.object();
            }
            QList<QJsonObject> rows;
            // An unknown doctype reads as an empty array here, which gives an empty data list.
            for (const QJsonValue& v : m_docs.value(call.param(QStringLiteral("doctype")))) {
                if (matchesFilters(v.toObject(), filters)) {
                    rows.append(v.toObject());
                }
            }
            // order_by has the form "field direction". When it is absent the value is empty, and
            // splitting it yields one empty string, so first() is still safe and the sort is
            // skipped.
            const QStringList order =
                r.queryValue(QStringLiteral("order_by")).split(QLatin1Char(' '));
            if (!order.first().isEmpty()) {
                // Only the exact lowercase "desc" sorts descending; "DESC" or any other word sorts
                // ascending.
                const bool desc = order.value(1) == QLatin1String("desc");
                // Stable sorting keeps insertion order among equal keys. Keys compare as text()
                // strings, so numbers sort lexically and 10 comes before 9 in ascending order.
                std::stable_sort(rows.begin(), rows.end(),
                                 [&](const QJsonObject& a, const QJsonObject& b) {
                                     const QString x = text(a.value(order.first()));
                                     const QString y = text(b.value(order.first()));
                                     return desc ? x > y : x < y;
                                 });
            }
            // A limit of zero, a negative limit or a non-numeric value (toInt gives 0) disables
            // the cap in the loop below.
            const int limit = r.hasQueryKey(QStringLiteral("limit_page_length"))
                                  ? r.queryValue(QStringLiteral("limit_page_length")).toInt()
                                  : 20; // Frappe's own default page length
            // fields is a JSON array of field names. When it is absent or not an array, the result
            // is empty and each row carries only its name.
            const QJsonArray fields =
                QJsonDocument::fromJson(r.queryValue(QStringLiteral("fields")).toUtf8()).array();
            QJsonArray out;
            for (const QJsonObject& row : rows) {
                if (limit > 0 && out.size() >= limit) {
                    break;
                }
                QJsonObject projected;
                // When fields are listed, name appears only if it is one of them.
                if (fields.isEmpty()) {
                    projected.insert(QStringLiteral("name"), row.value(QStringLiteral("name")));
                }
                for (const QJsonValue& f : fields) {
                    // A requested field that the document lacks yields an undefined value, and
                    // inserting undefined into a QJsonObject drops the key. Absent fields are
                    // therefore left out rather than sent as null.
                    projected.insert(f.toString(), row.value(f.toString()));
                }
                out.append(projected);
            }
            return Reply::json(QJsonObject{{QStringLiteral("data"), out}});
        }));
    addRoute(
        "POST", QStringLiteral("/api/resource/:doctype"), authed([this](const Call& call) {
            const QString doctype = call.param(QStringLiteral("doctype"));
            QJsonObject doc = call.body();
            // The body's doctype is discarded here and set again from the URL before storing, so
            // the stored doctype always matches the route.
            doc.remove(QStringLiteral("doctype"));
            QString name = doc.value(QStringLiteral("name")).toString();
            if (name.isEmpty()) {
                // Customer, Brand and Device take their name from a naming field, and every other
                // doctype gets a generated name. If the naming field is missing the name is empty,
                // and a second such document then collides with the first.
                const char* naming = doctype == QLatin1String("Customer") ? "customer_name"
                                     : doctype == QLatin1String("Brand")  ? "brand_name"
                                     : doctype == QLatin1String("Device") ? "device_name"
                                                                          : nullptr;
                // Generated names are a prefix plus the shared counter padded with zeros to five
                // digits. The first create of a Repair Order gives "RO-00001", and a later Item
                // create gives "ITE-00002" because all doctypes share one counter. The counter is
                // bumped before the duplicate check, so a rejected create still uses up a number.
                name = naming ? doc.value(QLatin1String(naming)).toString()
                              : QStringLiteral("%1-%2")
                                    .arg(doctype == QLatin1String("Repair Order")
                                             ? QStringLiteral("RO")
                                             : doctype.left(3).toUpper())
                                    .arg(++m_sequence, 5, 10, QLatin1Char('0'));
            }
            // An existing name in the same doctype answers 409 DuplicateEntryError and stores
            // nothing.
            for (const QJsonValue& v : m_docs.value(doctype)) {
                if (v.toObject().value(QStringLiteral("name")).toString() == name) {
                    return Reply::json(
                        QJsonObject{
                            {QStringLiteral("exc_type"), QStringLiteral("DuplicateEntryError")},
                            {QStringLiteral("message"),
                             QStringLiteral("%1 %2 already exists").arg(doctype, name)}},
                        409);
                }
            }
            doc.insert(QStringLiteral("name"), name);
            doc.insert(QStringLiteral("doctype"), doctype);
            m_docs[doctype].append(doc);
            // The reply echoes the stored document, including the assigned name and doctype.
            return Reply::json(QJsonObject{{QStringLiteral("data"), doc}});
        }));
    addRoute("GET", QStringLiteral("/api/resource/:doctype/:name"),
             authed([this, notFound](const Call& call) {
                 const QString doctype = call.param(QStringLiteral("doctype"));
                 const QString name = call.param(QStringLiteral("name"));
                 // Returns the first document with that name.
                 for (const QJsonValue& v : m_docs.value(doctype)) {
                     if (v.toObject().value(QStringLiteral("name")).toString() == name) {
                         return Reply::json(QJsonObject{{QStringLiteral("data"), v}});
                     }
                 }
                 return notFound(doctype, name);
             }));
    // Merges the body into the stored document key by key, overwriting existing keys and adding
    // new ones; keys the body omits keep their values.
    addRoute("PUT", QStringLiteral("/api/resource/:doctype/:name"),
             authed([this, notFound](const Call& call) {
                 const QString doctype = call.param(QStringLiteral("doctype"));
                 const QString name = call.param(QStringLiteral("name"));
                 // operator[] gives a reference into the map, so the write-back below changes the
                 // stored array; for an unknown doctype it adds an empty one.
                 QJsonArray& docs = m_docs[doctype];
                 for (qsizetype i = 0; i < docs.size(); ++i) {
                     // toObject() returns a copy, so the merged object must be written back into
                     // the array to last.
                     QJsonObject doc = docs[i].toObject();
                     if (doc.value(QStringLiteral("name")).toString() == name) {
                         const QJsonObject body = call.body();
                         for (auto it = body.begin(); it != body.end(); ++it) {
                             doc.insert(it.key(), it.value());
                         }
                         // The name is restored from the URL after merging, so a body cannot
                         // rename the document.
                         doc.insert(QStringLiteral("name"), name);
                         docs[i] = doc;
                         return Reply::json(QJsonObject{{QStringLiteral("data"), doc}});
                     }
                 }
                 return notFound(doctype, name);
             }));
    addRoute("DELETE", QStringLiteral("/api/resource/:doctype/:name"),
             authed([this, notFound](const Call& call) {
                 const QString doctype = call.param(QStringLiteral("doctype"));
                 const QString name = call.param(QStringLiteral("name"));
                 QJsonArray& docs = m_docs[doctype];
                 // Only the first document with the name is removed; duplicates added through
                 // addDoc stay.
                 for (qsizetype i = 0; i < docs.size(); ++i) {
                     if (docs[i].toObject().value(QStringLiteral("name")).toString() == name) {
                         docs.removeAt(i);
                         return Reply::json(
                             QJsonObject{{QStringLiteral("message"), QStringLiteral("ok")}});
                     }
                 }
                 return notFound(doctype, name);
             }));
}

} // namespace kelvaro::test
