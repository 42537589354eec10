#include "MarketplaceTestServer.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace kelvaro::test {

namespace {

// A missing key or a non-string value yields an empty string rather than an error, so callers can
// compare fields without checking that they exist.
QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

// Linear scan that returns the first match only, so a later record with the same value is never
// seen. No match gives an empty object, which callers test with isEmpty. The result is a copy, so
// routes that change a record use indexBy and write it back instead.
QJsonObject findBy(const QJsonArray& list, const char* key, const QString& value) {
    for (const QJsonValue& v : list) {
        if (str(v.toObject(), key) == value) {
            return v.toObject();
        }
    }
    return {};
}

// Returns -1 when nothing matches; every route that indexes with the result checks for a negative
// value first, except where authed has already proved the record exists.
qsizetype indexBy(const QJsonArray& list, const char* key, const QString& value) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (str(list[i].toObject(), key) == value) {
            return i;
        }
    }
    return -1;
}

// Clamps page to at least 1 and pageSize to 1..200, then copies one window of the list. Example:
// 25 items, page 3, pageSize 12 gives a start index of 24, one item in data, and totalPages
// (25+11)/12 = 3. A page past the end returns empty data with the same meta. totalPages is never
// below 1, even for an empty list. totalKey lets each route name the count as its client expects
// ("total" or "totalItems").
QJsonObject paged(const QJsonArray& all, int page, int pageSize, const char* totalKey) {
    page = std::max(1, page);
    pageSize = std::clamp(pageSize, 1, 200);
    QJsonArray slice;
    // The start index is computed in qsizetype so that a large page number times pageSize cannot
    // overflow int.
    for (qsizetype i = qsizetype(page - 1) * pageSize; i < all.size() && slice.size() < pageSize;
         ++i) {
        slice.append(all[i]);
    }
    const int totalPages = int((all.size() + pageSize - 1) / pageSize);
    return QJsonObject{{QStringLiteral("data"), slice},
                       {QStringLiteral("meta"),
                        QJsonObject{{QStringLiteral("page"), page},
                                    {QStringLiteral("pageSize"), pageSize},
                                    {QStringLiteral("totalPages"), std::max(1, totalPages)},
                                    {QLatin1String(totalKey), int(all.size())}}}};
}

// A missing or non-numeric parameter gives the fallback; "0" parses and returns 0, which paged
// then raises to 1.
int intQuery(const Call& call, const QString& key, int fallback) {
    bool ok = false;
    const int v = call.request.queryValue(key).toInt(&ok);
    return ok ? v : fallback;
}

// The content of the part named "file" of a multipart form, or a null array.
QByteArray multipartFile(const QByteArray& contentType, const QByteArray& body) {
    // The boundary comes from the Content-Type parameter; 9 is the length of "boundary=", so mid
    // starts right after it.
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0) {
        return {};
    }
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    // A quoted boundary is used without its quotes, because the body delimiters never carry them.
    if (boundary.startsWith('"') && boundary.endsWith('"')) {
        boundary = boundary.mid(1, boundary.size() - 2);
    }
    const QByteArray delimiter = QByteArray("--") + boundary;
    // Content ends at the CRLF that precedes the next delimiter; searching for CRLF plus delimiter
    // keeps that CRLF out of the returned bytes.
    const QByteArray separator = QByteArray("\r\n") + delimiter;
    qsizetype start = body.indexOf(delimiter);
    while (start >= 0) {
        // Part headers run from the delimiter to the first blank line. If either the blank line or
        // the next delimiter is missing, the body is malformed or this is the closing delimiter,
        // and the search ends with a null array.
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", start);
        const qsizetype next = body.indexOf(separator, start + delimiter.size());
        if (headersEnd < 0 || next < 0) {
            return {};
        }
        const QByteArray headers = body.mid(start, headersEnd - start);
        if (headers.contains("name=\"file\"")) {
            const QByteArray content = body.mid(headersEnd + 4, next - headersEnd - 4);
            // A zero-length file part is returned as an empty but non-null array, so the upload
            // route can tell an empty file apart from a body with no "file" part at all.
            return content.isNull() ? QByteArray("") : content;
        }
        // Skipping the two CRLF bytes leaves start on the next part's delimiter.
        start = next + 2;
    }
    return {};
}

// UTC ISO timestamps with milliseconds all have the same layout, so comparing them as strings
// orders them in time, which the createdAt sort in search relies on.
QString now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

MarketplaceTestServer::MarketplaceTestServer(QObject* parent)
    : TestHttpServer(parent) {
    addRoutes();
}

// One counter serves every prefix, so ids are unique across kinds: if the counter stands at 2,
// addUser yields "usr-3" and the next message "msg-4".
QString MarketplaceTestServer::nextId(const QString& prefix) {
    return prefix + QLatin1Char('-') + QString::number(++m_sequence);
}

// Seeds a SHOP account with a fixed phone number. suspendedAt is stored only when non-empty, and
// login copies it into its 403 reply only when it is present. The returned object is a copy;
// changing it does not touch m_users.
QJsonObject MarketplaceTestServer::addUser(const QString& email, const QString& password,
                                           const QString& firstName, const QString& lastName,
                                           const QString& status, const QString& suspendedAt) {
    QJsonObject user{{QStringLiteral("id"), nextId(QStringLiteral("usr"))},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("password"), password},
                     {QStringLiteral("firstName"), firstName},
                     {QStringLiteral("lastName"), lastName},
                     {QStringLiteral("whatsappNumber"), QStringLiteral("+216 20 123 456")},
                     {QStringLiteral("role"), QStringLiteral("SHOP")},
                     {QStringLiteral("status"), status}};
    if (!suspendedAt.isEmpty()) {
        user.insert(QStringLiteral("suspendedAt"), suspendedAt);
    }
    m_users.append(user);
    return user;
}

// The token is a UUID plus a random number in base 36, so repeated logins for one email get
// distinct tokens. Each login adds another entry, and nothing in this code removes one, so earlier
// tokens keep working.
QString MarketplaceTestServer::issueToken(const QString& email) {
    const QJsonObject user = findBy(m_users, "email", email);
    const QString token = QStringLiteral("mkt_") + QUuid::createUuid().toString(QUuid::Id128) +
                          QString::number(QRandomGenerator::global()->generate(), 36);
    m_tokens.insert(token, str(user, "id"));
    return token;
}

// Empty when there is no bearer token, when the token was never issued, or when its user id
// matches no stored user. authed treats that emptiness as the signal to answer 401.
QJsonObject MarketplaceTestServer::userFor(const Call& call) const {
    const QString token = call.bearerToken();
    if (token.isEmpty() || !m_tokens.contains(token)) {
        return {};
    }
    return findBy(m_users, "id", m_tokens.value(token).toString());
}

// Returns an empty string for an unknown email.
QString MarketplaceTestServer::userId(const QString& email) const {
    return str(findBy(m_users, "email", email), "id");
}

// A status of zero or below lifts the refusal. Otherwise POST /api/orders for this vendor answers
// with that status and message before any item is checked, for example refuseOrdersFor(id, 503,
// "Closed").
void MarketplaceTestServer::refuseOrdersFor(const QString& vendorId, int status,
                                            const QString& message) {
    if (status <= 0) {
        m_orderRefusals.remove(vendorId);
        return;
    }
    m_orderRefusals.insert(vendorId, {status, message});
}

// Builds count alternating messages one minute apart: message i is dated start + 60·i seconds, so
// the last one is a minute before now. Even indices go from the shop and odd indices from the
// partner. Only partner messages with i >= count − 2·unread stay unread. For example, count 6 and
// unread 2 give a threshold of 2, so partner messages 3 and 5 are unread and message 1 is read.
void MarketplaceTestServer::addConversation(const QString& shopUserId, const QString& partnerUserId,
                                            int count, int unread) {
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60LL * count);
    for (int i = 0; i < count; ++i) {
        const bool fromPartner = i % 2 == 1;
        const bool isUnread = fromPartner && i >= count - 2 * unread;
        QString body = QStringLiteral("Message %1 : ").arg(i + 1);
        // Body length varies with 3 + (i·7) mod 30 repeated words, and every fifth message (i mod
        // 5 == 0) gains a second line, so lists show both short and wrapped text.
        for (int w = 0; w < 3 + (i * 7) % 30; ++w) {
            body += QStringLiteral("pièce ");
        }
        if (i % 5 == 0) {
            body += QStringLiteral("\nDeuxième ligne.");
        }
        m_messages.append(QJsonObject{
            {QStringLiteral("id"), nextId(QStringLiteral("msg"))},
            {QStringLiteral("senderId"), fromPartner ? partnerUserId : shopUserId},
            {QStringLiteral("recipientId"), fromPartner ? shopUserId : partnerUserId},
            {QStringLiteral("subject"),
             i == 0 ? QStringLiteral("Commande en gros") : QStringLiteral("Re: Commande en gros")},
            {QStringLiteral("body"), body},
            {QStringLiteral("type"), QStringLiteral("GENERAL")},
            {QStringLiteral("isRead"), !isUnread},
            {QStringLiteral("createdAt"), start.addSecs(60LL * i).toString(Qt::ISODateWithMs)}});
    }
}

// Pictures stored as paths ("/images/x.png") are served by this server: give their address.
QJsonObject MarketplaceTestServer::absolutePictures(QJsonObject record) const {
    // Only imageUrl and logo are rewritten, and only when they hold a path beginning with '/';
    // absolute addresses pass through unchanged. The record is taken by value, so the caller's
    // copy is untouched.
    for (const char* key : {"imageUrl", "logo"}) {
        const QString value = str(record, key);
        if (value.startsWith(QLatin1Char('/'))) {
            record.insert(QLatin1String(key), QString(baseUrl().toString() + value));
        }
    }
    return record;
}

// Adds a brand summary (id, name, slug) under "brand"; when the brand cannot be found, the summary
// holds empty strings rather than causing an error.
QJsonObject MarketplaceTestServer::deviceById(const QString& id) const {
    QJsonObject device = findBy(m_devices, "id", id);
    const QJsonObject brand = findBy(m_brands, "id", str(device, "brandId"));
    device.insert(QStringLiteral("brand"),
                  QJsonObject{{QStringLiteral("id"), str(brand, "id")},
                              {QStringLiteral("name"), str(brand, "name")},
                              {QStringLiteral("slug"), str(brand, "slug")}});
    return device;
}

// An unknown id still yields an empty object, because absolutePictures leaves records without
// pictures as they are; the order routes rely on that to reject unknown vendors.
QJsonObject MarketplaceTestServer::vendorById(const QString& id) const {
    return absolutePictures(findBy(m_vendors, "id", id));
}

// Returns the stored record as is, so a logo kept as a path is not made absolute here, unlike
// vendorById.
QJsonObject MarketplaceTestServer::vendorOfUser(const QString& userId) const {
    return findBy(m_vendors, "userId", userId);
}

QJsonObject MarketplaceTestServer::expandPart(const QJsonObject& part) const {
    QJsonObject out = absolutePictures(part);
    out.insert(QStringLiteral("device"), deviceById(str(part, "deviceId")));
    return out;
}

// Nests canonicalPart, with its device and brand, inside the offer. With withVendor, the vendor is
// included without description and reviews. Callers that already carry the vendor pass false and
// get no vendor key.
QJsonObject MarketplaceTestServer::expandOffer(const QJsonObject& offer, bool withVendor) const {
    QJsonObject out = absolutePictures(offer);
    out.insert(QStringLiteral("canonicalPart"),
               expandPart(findBy(m_parts, "id", str(offer, "canonicalPartId"))));
    if (withVendor) {
        QJsonObject vendor = vendorById(str(offer, "vendorId"));
        vendor.remove(QStringLiteral("description"));
        vendor.remove(QStringLiteral("reviews"));
        out.insert(QStringLiteral("vendor"), vendor);
    }
    return out;
}

void MarketplaceTestServer::addRoutes() {
    // Wraps a handler so that a call whose bearer token maps to no user gets 401 before the
    // handler runs; wrapped handlers may therefore call userFor and assume the result is
    // non-empty.
    const auto authed = [this](Handler handler) {
        return [this, handler](const Call& call) {
            if (userFor(call).isEmpty()) {
                return Reply::error(401, QStringLiteral("Unauthorized"));
            }
            return handler(call);
        };
    };

    // Pictures of offers and vendors: a small generated PNG whose colour follows the name; any
    // other extension is not found. Served without a token, like a public file store.
    addRoute("GET", QStringLiteral("/images/:name"), [this](const Call& call) {
        // Only names ending in ".png" produce an image; every other name is a 404.
        const QString name = call.param(QStringLiteral("name"));
        if (!name.endsWith(QLatin1String(".png"))) {
            return Reply::error(404, QStringLiteral("Not found"));
        }
        // The hue is the name's hash modulo 360. The background uses low saturation and high
        // value, the mark more saturation and less value, so each name gets its own colour pair.
        const uint hash = qHash(name);
        QImage image(96, 96, QImage::Format_RGB32);
        const QColor base = QColor::fromHsv(int(hash % 360), 70, 235);
        const QColor mark = QColor::fromHsv(int(hash % 360), 160, 170);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The mark is a rectangular frame: the outer box spans x 25..71 and y 17..79, the
                // hole x 31..65 and y 23..69, leaving a border six pixels thick.
                const bool inside =
                    x > 24 && x < 72 && y > 16 && y < 80 && !(x > 30 && x < 66 && y > 22 && y < 70);
                image.setPixel(x, y, (inside ? mark : base).rgb());
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // Only successful PNG replies are counted; 404s for other extensions are not.
        ++m_imagesServed;
        return Reply{200, bytes, "image/png"};
    });

    // Authentication and profile.
    addRoute("POST", QStringLiteral("/api/auth/login"), [this](const Call& call) {
        const QJsonObject body = call.body();
        const QJsonObject user = findBy(m_users, "email", str(body, "email"));
        // An unknown email and a wrong password give the same 401, so the reply does not reveal
        // which one failed.
        if (user.isEmpty() || str(user, "password") != str(body, "password")) {
            return Reply::error(401, QStringLiteral("Invalid email or password"));
        }
        // Correct credentials on an account whose status is not ACTIVE give 403, with the status
        // and any suspension time passed as extra fields; no token is issued.
        if (str(user, "status") != QLatin1String("ACTIVE")) {
            QJsonObject extra{{QStringLiteral("accountStatus"), str(user, "status")}};
            if (user.contains(QStringLiteral("suspendedAt"))) {
                extra.insert(QStringLiteral("suspendedAt"),
                             user.value(QStringLiteral("suspendedAt")));
            }
            return Reply::error(403, QStringLiteral("Account is not active"), extra);
        }
        const QString token = issueToken(str(user, "email"));
        // The user in the reply has neither password nor status; the refresh token is simply the
        // access token with an "rt_" prefix.
        QJsonObject shown = user;
        shown.remove(QStringLiteral("password"));
        shown.remove(QStringLiteral("status"));
        return Reply::json(
            QJsonObject{{QStringLiteral("accessToken"), token},
                        {QStringLiteral("refreshToken"), QString(QStringLiteral("rt_") + token)},
                        {QStringLiteral("user"), shown}});
    });
    addRoute("GET", QStringLiteral("/api/auth/me"), authed([this](const Call& call) {
                 // The vendor is attached only when the user owns one, taken raw from
                 // vendorOfUser, so its logo keeps its stored form.
                 QJsonObject user = userFor(call);
                 user.remove(QStringLiteral("password"));
                 const QJsonObject vendor = vendorOfUser(str(user, "id"));
                 if (!vendor.isEmpty()) {
                     user.insert(QStringLiteral("vendor"), vendor);
                 }
                 return Reply::json(user);
             }));
    addRoute("PATCH", QStringLiteral("/api/auth/profile"), authed([this](const Call& call) {
                 // authed has already found this user, so indexBy finds it here; the update is
                 // written back into m_users because findBy only hands out copies.
                 const qsizetype i = indexBy(m_users, "id", str(userFor(call), "id"));
                 QJsonObject user = m_users[i].toObject();
                 const QJsonObject body = call.body();
                 // Only these three fields can change; any other key in the body, including email
                 // or password, is ignored.
                 for (const char* key : {"firstName", "lastName", "whatsappNumber"}) {
                     if (body.contains(QLatin1String(key))) {
                         user.insert(QLatin1String(key), body.value(QLatin1String(key)));
                     }
                 }
                 m_users[i] = user;
                 user.remove(QStringLiteral("password"));
                 return Reply::json(user);
             }));

    // Search and catalogue.
    addRoute(
        "GET", QStringLiteral("/api/search"), authed([this](const Call& call) {
            const RecordedRequest& r = call.request;
            const QString q = r.queryValue(QStringLiteral("q")).trimmed();
            // quality may repeat in the query; an offer passes if its quality equals any listed
            // value.
            const QStringList qualities = r.queryValues(QStringLiteral("quality"));
            const QString category = r.queryValue(QStringLiteral("category"));
            const QString brandId = r.queryValue(QStringLiteral("brandId"));
            // Prices are plain decimals ("12.5"); anything else is refused, as the real server
            // does, rather than ignored.
            static const QRegularExpression plainDecimal(QStringLiteral(R"(^\d+(\.\d+)?$)"));
            const QString minText = r.queryValue(QStringLiteral("minPrice"));
            const QString maxText = r.queryValue(QStringLiteral("maxPrice"));
            // An empty price means no bound on that side; values such as "-1", ".5" or "12." fail
            // the pattern and give 400.
            for (const QString& price : {minText, maxText}) {
                if (!price.isEmpty() && !plainDecimal.match(price).hasMatch()) {
                    return Reply::error(400, QStringLiteral("Invalid price filter"));
                }
            }
            const bool hasMin = !minText.isEmpty();
            const bool hasMax = !maxText.isEmpty();
            const double minPrice = minText.toDouble();
            const double maxPrice = maxText.toDouble();
            // Only the exact text "true" turns on the stock filter.
            const bool inStock = r.queryValue(QStringLiteral("inStock")) == QLatin1String("true");
            QList<QJsonObject> hits;
            for (const QJsonValue& v : std::as_const(m_offers)) {
                // Every offer is expanded with its vendor before filtering, so the rating sort
                // below can read vendor.rating from the hit itself.
                const QJsonObject offer = expandOffer(v.toObject());
                const QJsonObject part = offer.value(QStringLiteral("canonicalPart")).toObject();
                const QJsonObject device = part.value(QStringLiteral("device")).toObject();
                const QJsonObject brand = device.value(QStringLiteral("brand")).toObject();
                // The text query is a case-insensitive substring of part, device and brand names
                // joined by spaces, so one query can match a single name or span across a part
                // name and the device name that follows it.
                const QString haystack = str(part, "name") + QLatin1Char(' ') +
                                         str(device, "name") + QLatin1Char(' ') +
                                         str(brand, "name");
                const double price = offer.value(QStringLiteral("price")).toDouble();
                // All filters must pass together; each one applies only when its parameter was
                // given.
                if ((!q.isEmpty() && !haystack.contains(q, Qt::CaseInsensitive)) ||
                    (!qualities.isEmpty() && !qualities.contains(str(offer, "quality"))) ||
                    (!category.isEmpty() && str(part, "category") != category) ||
                    (!brandId.isEmpty() && str(brand, "id") != brandId) ||
                    (hasMin && price < minPrice) || (hasMax && price > maxPrice) ||
                    (inStock && offer.value(QStringLiteral("stock")).toInt() <= 0)) {
                    continue;
                }
                hits.append(offer);
            }
            const QString sortBy = r.queryValue(QStringLiteral("sortBy"));
            const bool desc = r.queryValue(QStringLiteral("sortOrder")) == QLatin1String("desc");
            // Sorts by price unless sortBy is "rating" or "createdAt"; only sortOrder "desc"
            // reverses the order. stable_sort keeps stored order among equal keys, so ties come
            // out in a repeatable sequence.
            std::stable_sort(hits.begin(), hits.end(),
                             [&](const QJsonObject& a, const QJsonObject& b) {
                                 double x = 0;
                                 double y = 0;
                                 if (sortBy == QLatin1String("rating")) {
                                     x = a.value(QStringLiteral("vendor"))
                                             .toObject()
                                             .value(QStringLiteral("rating"))
                                             .toDouble();
                                     y = b.value(QStringLiteral("vendor"))
                                             .toObject()
                                             .value(QStringLiteral("rating"))
                                             .toDouble();
                                 } else if (sortBy == QLatin1String("createdAt")) {
                                     // createdAt values are compared as strings, which matches
                                     // time order for the uniform timestamps produced by now().
                                     return desc ? str(a, "createdAt") > str(b, "createdAt")
                                                 : str(a, "createdAt") < str(b, "createdAt");
                                 } else {
                                     x = a.value(QStringLiteral("price")).toDouble();
                                     y = b.value(QStringLiteral("price")).toDouble();
                                 }
                                 return desc ? x > y : x < y;
                             });
            QJsonArray all;
            for (const QJsonObject& o : hits) {
                all.append(o);
            }
            // The default page size is 12, against 20 for the vendor list and 10 for the shop's
            // own listings.
            QJsonObject page = paged(all, intQuery(call, QStringLiteral("page"), 1),
                                     intQuery(call, QStringLiteral("pageSize"), 12), "total");
            return Reply::json(page);
        }));
    addRoute("GET", QStringLiteral("/api/search/suggestions"), authed([this](const Call& call) {
                 const QString q = call.request.queryValue(QStringLiteral("q"));
                 QJsonArray out;
                 for (const QJsonValue& v : std::as_const(m_parts)) {
                     const QString name = str(v.toObject(), "name");
                     // Returns at most 8 part names containing q, case-insensitively, in stored
                     // order; an empty q returns an empty list, and duplicate names are not
                     // merged.
                     if (!q.isEmpty() && name.contains(q, Qt::CaseInsensitive) && out.size() < 8) {
                         out.append(name);
                     }
                 }
                 return Reply::json(out);
             }));
    addRoute("GET", QStringLiteral("/api/parts/brands"),
             authed([this](const Call&) { return Reply::json(m_brands); }));
    addRoute(
        "GET", QStringLiteral("/api/parts/brands/:slug/devices"), authed([this](const Call& call) {
            // The brand is found by slug and its devices by brand id; devices are returned as
            // stored, without the brand summary that deviceById adds.
            const QJsonObject brand = findBy(m_brands, "slug", call.param(QStringLiteral("slug")));
            if (brand.isEmpty()) {
                return Reply::error(404, QStringLiteral("Brand not found"));
            }
            QJsonArray out;
            for (const QJsonValue& v : std::as_const(m_devices)) {
                if (str(v.toObject(), "brandId") == str(brand, "id")) {
                    out.append(v);
                }
            }
            return Reply::json(out);
        }));
    addRoute("GET", QStringLiteral("/api/parts/devices/:id/parts"),
             authed([this](const Call& call) {
                 QJsonArray out;
                 for (const QJsonValue& v : std::as_const(m_parts)) {
                     if (str(v.toObject(), "deviceId") == call.param(QStringLiteral("id"))) {
                         out.append(v);
                     }
                 }
                 return Reply::json(out);
             }));
    addRoute("GET", QStringLiteral("/api/categories/:id/attributes"),
             authed([](const Call&) { return Reply::json(QJsonArray{}); }));

    // Vendors ("stats" and "me" before the slug route, which would take them).
    addRoute("GET", QStringLiteral("/api/vendors/stats"), authed([this](const Call& call) {
                 // activeProducts counts every offer of the caller's vendor, whatever its stock,
                 // and totalSales sums totalAmount over all that vendor's orders, whatever their
                 // status; views is a fixed value.
                 const QJsonObject vendor = vendorOfUser(str(userFor(call), "id"));
                 int active = 0;
                 for (const QJsonValue& v : std::as_const(m_offers)) {
                     active += str(v.toObject(), "vendorId") == str(vendor, "id") ? 1 : 0;
                 }
                 int pending = 0;
                 double sales = 0;
                 for (const QJsonValue& v : std::as_const(m_orders)) {
                     const QJsonObject o = v.toObject();
                     if (str(o, "vendorId") == str(vendor, "id")) {
                         pending += str(o, "status") == QLatin1String("PENDING") ? 1 : 0;
                         sales += o.value(QStringLiteral("totalAmount")).toDouble();
                     }
                 }
                 return Reply::json(QJsonObject{{QStringLiteral("totalSales"), sales},
                                                {QStringLiteral("activeProducts"), active},
                                                {QStringLiteral("views"), 1284},
                                                {QStringLiteral("pendingOrders"), pending}});
             }));
    // Every key in the body overwrites the stored vendor, including id and slug. The reply is the
    // merged record without picture rewriting; a user without a vendor gets 404.
    addRoute("PUT", QStringLiteral("/api/vendors/me"), authed([this](const Call& call) {
                 const qsizetype i = indexBy(m_vendors, "userId", str(userFor(call), "id"));
                 if (i < 0) {
                     return Reply::error(404, QStringLiteral("Vendor profile not found"));
                 }
                 QJsonObject vendor = m_vendors[i].toObject();
                 const QJsonObject body = call.body();
                 for (auto it = body.begin(); it != body.end(); ++it) {
                     vendor.insert(it.key(), it.value());
                 }
                 m_vendors[i] = vendor;
                 return Reply::json(vendor);
             }));
    // Vendors are paged as stored, so their logos are not made absolute here, unlike the slug
    // route.
    addRoute("GET", QStringLiteral("/api/vendors"), authed([this](const Call& call) {
                 return Reply::json(paged(m_vendors, intQuery(call, QStringLiteral("page"), 1),
                                          intQuery(call, QStringLiteral("pageSize"), 20), "total"));
             }));
    addRoute("GET", QStringLiteral("/api/vendors/:slug"), authed([this](const Call& call) {
                 // absolutePictures keeps an empty object empty, so the isEmpty check below still
                 // detects an unknown slug.
                 QJsonObject vendor = absolutePictures(
                     findBy(m_vendors, "slug", call.param(QStringLiteral("slug"))));
                 if (vendor.isEmpty()) {
                     return Reply::error(404, QStringLiteral("Vendor not found"));
                 }
                 QJsonArray parts;
                 for (const QJsonValue& v : std::as_const(m_offers)) {
                     if (str(v.toObject(), "vendorId") == str(vendor, "id")) {
                         parts.append(expandOffer(v.toObject(), false));
                     }
                 }
                 // The vendor's offers are listed under vendorParts without their own vendor copy.
                 vendor.insert(QStringLiteral("vendorParts"), parts);
                 return Reply::json(vendor);
             }));

    // The shop's own listings.
    addRoute("GET", QStringLiteral("/api/parts/vendor/my-parts"), authed([this](const Call& call) {
                 // Matches the search text against the part name or the sku, case-insensitively.
                 // Paging reads "limit" rather than "pageSize" and reports the count as
                 // "totalItems".
                 const QJsonObject vendor = vendorOfUser(str(userFor(call), "id"));
                 const QString search = call.request.queryValue(QStringLiteral("search"));
                 QJsonArray mine;
                 for (const QJsonValue& v : std::as_const(m_offers)) {
                     const QJsonObject offer = expandOffer(v.toObject(), false);
                     if (str(offer, "vendorId") != str(vendor, "id")) {
                         continue;
                     }
                     const QString name =
                         str(offer.value(QStringLiteral("canonicalPart")).toObject(), "name");
                     if (!search.isEmpty() && !name.contains(search, Qt::CaseInsensitive) &&
                         !str(offer, "sku").contains(search, Qt::CaseInsensitive)) {
                         continue;
                     }
                     mine.append(offer);
                 }
                 return Reply::json(paged(mine, intQuery(call, QStringLiteral("page"), 1),
                                          intQuery(call, QStringLiteral("limit"), 10),
                                          "totalItems"));
             }));
    addRoute("POST", QStringLiteral("/api/parts/vendor"), authed([this](const Call& call) {
                 const QJsonObject vendor = vendorOfUser(str(userFor(call), "id"));
                 // The body is stored as sent, but id, vendorId, warrantyDays (always 90) and
                 // createdAt are set by the server and override any values sent. An unknown
                 // canonicalPartId is refused with 400 before anything is stored.
                 QJsonObject offer = call.body();
                 if (findBy(m_parts, "id", str(offer, "canonicalPartId")).isEmpty()) {
                     return Reply::error(400, QStringLiteral("Unknown part"));
                 }
                 offer.insert(QStringLiteral("id"), nextId(QStringLiteral("off")));
                 offer.insert(QStringLiteral("vendorId"), str(vendor, "id"));
                 offer.insert(QStringLiteral("warrantyDays"), 90);
                 offer.insert(QStringLiteral("createdAt"), now());
                 m_offers.append(offer);
                 return Reply::json(offer, 201);
             }));
    addRoute("PUT", QStringLiteral("/api/parts/vendor/:id"), authed([this](const Call& call) {
                 // Body keys are merged over the stored offer, and the reply is the raw merged
                 // record, not an expanded one.
                 const qsizetype i = indexBy(m_offers, "id", call.param(QStringLiteral("id")));
                 if (i < 0) {
                     return Reply::error(404, QStringLiteral("Part not found"));
                 }
                 QJsonObject offer = m_offers[i].toObject();
                 const QJsonObject body = call.body();
                 for (auto it = body.begin(); it != body.end(); ++it) {
                     offer.insert(it.key(), it.value());
                 }
                 m_offers[i] = offer;
                 return Reply::json(offer);
             }));
    addRoute("DELETE", QStringLiteral("/api/parts/vendor/:id"), authed([this](const Call& call) {
                 const qsizetype i = indexBy(m_offers, "id", call.param(QStringLiteral("id")));
                 if (i < 0) {
                     return Reply::error(404, QStringLiteral("Part not found"));
                 }
                 // Orders that name this offer keep its id; when expandOrder later runs, it finds
                 // no stored offer for that id.
                 m_offers.removeAt(i);
                 return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
             }));

    // Orders.
    addRoute("POST", QStringLiteral("/api/orders"), authed([this](const Call& call) {
                 // Checks run in order: unknown vendor (400), then a refusal set by
                 // refuseOrdersFor, then each item. One unknown item rejects the whole order, and
                 // nothing is stored.
                 const QJsonObject body = call.body();
                 const QJsonObject vendor = vendorById(str(body, "vendorId"));
                 if (vendor.isEmpty()) {
                     return Reply::error(400, QStringLiteral("Unknown vendor"));
                 }
                 if (m_orderRefusals.contains(str(vendor, "id"))) {
                     const auto& [status, message] = m_orderRefusals.value(str(vendor, "id"));
                     return Reply::error(status, message);
                 }
                 QJsonArray items;
                 double total = 0;
                 for (const QJsonValue& v : body.value(QStringLiteral("items")).toArray()) {
                     const QJsonObject item = v.toObject();
                     const QJsonObject offer = findBy(m_offers, "id", str(item, "vendorPartId"));
                     if (offer.isEmpty()) {
                         return Reply::error(400, QStringLiteral("Unknown part in order"));
                     }
                     // A missing, zero or negative quantity counts as 1, and the price always
                     // comes from the stored offer, never from the request.
                     const int qty = std::max(1, item.value(QStringLiteral("quantity")).toInt());
                     const double price = offer.value(QStringLiteral("price")).toDouble();
                     total += qty * price;
                     items.append(QJsonObject{{QStringLiteral("quantity"), qty},
                                              {QStringLiteral("price"), price},
                                              {QStringLiteral("vendorPartId"), str(offer, "id")}});
                 }
                 // The total is rounded to three decimals: 3 × 12.1 comes out slightly below 36.3
                 // in floating point, and the rounding restores 36.3. An order with no items is
                 // accepted with a total of 0.
                 const QJsonObject order{
                     {QStringLiteral("id"), nextId(QStringLiteral("ord"))},
                     {QStringLiteral("buyerId"), str(userFor(call), "id")},
                     {QStringLiteral("vendorId"), str(vendor, "id")},
                     {QStringLiteral("status"), QStringLiteral("PENDING")},
                     {QStringLiteral("createdAt"), now()},
                     {QStringLiteral("totalAmount"), std::round(total * 1000) / 1000},
                     {QStringLiteral("items"), items}};
                 // New orders are prepended, so order lists come back newest first.
                 m_orders.prepend(order);
                 return Reply::json(order, 201);
             }));
    // Takes the order by value and returns a richer copy: each item gets its offer under
    // vendorPart, and the vendor gets a user object with the owner's email and the vendor's phone.
    // It is captured by value into the two order routes below.
    const auto expandOrder = [this](QJsonObject order) {
        QJsonArray items;
        for (const QJsonValue& v : order.value(QStringLiteral("items")).toArray()) {
            QJsonObject item = v.toObject();
            item.insert(QStringLiteral("vendorPart"),
                        expandOffer(findBy(m_offers, "id", str(item, "vendorPartId")), false));
            items.append(item);
        }
        order.insert(QStringLiteral("items"), items);
        QJsonObject vendor = vendorById(str(order, "vendorId"));
        const QJsonObject owner = findBy(m_users, "id", str(vendor, "userId"));
        vendor.insert(QStringLiteral("user"),
                      QJsonObject{{QStringLiteral("email"), str(owner, "email")},
                                  {QStringLiteral("phone"), str(vendor, "phone")}});
        order.insert(QStringLiteral("vendor"), vendor);
        return order;
    };
    addRoute("GET", QStringLiteral("/api/orders"), authed([this, expandOrder](const Call& call) {
                 const QString userId = str(userFor(call), "id");
                 const QString vendorId = str(vendorOfUser(userId), "id");
                 // "type=sell" lists orders placed with the caller's vendor; anything else lists
                 // orders the caller placed as buyer.
                 const bool sell =
                     call.request.queryValue(QStringLiteral("type")) == QLatin1String("sell");
                 QJsonArray out;
                 for (const QJsonValue& v : std::as_const(m_orders)) {
                     const QJsonObject o = v.toObject();
                     if (sell ? str(o, "vendorId") == vendorId : str(o, "buyerId") == userId) {
                         out.append(expandOrder(o));
                     }
                 }
                 return Reply::json(out);
             }));
    addRoute("GET", QStringLiteral("/api/orders/:id"),
             authed([this, expandOrder](const Call& call) {
                 const QJsonObject order = findBy(m_orders, "id", call.param(QStringLiteral("id")));
                 if (order.isEmpty()) {
                     return Reply::error(404, QStringLiteral("Order not found"));
                 }
                 return Reply::json(expandOrder(order));
             }));

    // Messages.
    addRoute("POST", QStringLiteral("/api/messages"), authed([this](const Call& call) {
                 // The recipient must be a known user. type defaults to GENERAL when absent or not
                 // a string, orderId is kept only when sent, and every new message starts unread.
                 QJsonObject body = call.body();
                 if (findBy(m_users, "id", str(body, "recipientId")).isEmpty()) {
                     return Reply::error(400, QStringLiteral("Unknown recipient"));
                 }
                 QJsonObject message{
                     {QStringLiteral("id"), nextId(QStringLiteral("msg"))},
                     {QStringLiteral("senderId"), str(userFor(call), "id")},
                     {QStringLiteral("recipientId"), str(body, "recipientId")},
                     {QStringLiteral("subject"), str(body, "subject")},
                     {QStringLiteral("body"), str(body, "body")},
                     {QStringLiteral("type"),
                      body.value(QStringLiteral("type")).toString(QStringLiteral("GENERAL"))},
                     {QStringLiteral("isRead"), false},
                     {QStringLiteral("createdAt"), now()}};
                 if (body.contains(QStringLiteral("orderId"))) {
                     message.insert(QStringLiteral("orderId"), str(body, "orderId"));
                 }
                 m_messages.append(message);
                 return Reply::json(message, 201);
             }));
    addRoute("GET", QStringLiteral("/api/messages/conversations"), authed([this](const Call& call) {
                 const QString me = str(userFor(call), "id");
                 // Partners are listed in order of first appearance in m_messages. lastMessage is
                 // the last one in array order, which is also the newest, since both seeding and
                 // posting append. unreadCount counts only messages the caller received.
                 QStringList partners;
                 QHash<QString, QJsonObject> last;
                 QHash<QString, int> unread;
                 for (const QJsonValue& v : std::as_const(m_messages)) {
                     const QJsonObject m = v.toObject();
                     QString partner;
                     if (str(m, "senderId") == me) {
                         partner = str(m, "recipientId");
                     } else if (str(m, "recipientId") == me) {
                         partner = str(m, "senderId");
                         unread[partner] += m.value(QStringLiteral("isRead")).toBool() ? 0 : 1;
                     } else {
                         continue;
                     }
                     if (!partners.contains(partner)) {
                         partners.append(partner);
                     }
                     last[partner] = m;
                 }
                 QJsonArray out;
                 for (const QString& id : partners) {
                     const QJsonObject user = findBy(m_users, "id", id);
                     out.append(QJsonObject{
                         {QStringLiteral("partner"),
                          QJsonObject{{QStringLiteral("id"), id},
                                      {QStringLiteral("firstName"), str(user, "firstName")},
                                      {QStringLiteral("lastName"), str(user, "lastName")},
                                      {QStringLiteral("email"), str(user, "email")}}},
                         {QStringLiteral("unreadCount"), unread.value(id)},
                         {QStringLiteral("lastMessage"), last.value(id)}});
                 }
                 return Reply::json(out);
             }));
    addRoute("GET", QStringLiteral("/api/messages/conversation/:userId"),
             authed([this](const Call& call) {
                 const QString me = str(userFor(call), "id");
                 // Returns the messages between the two users in both directions, in stored order,
                 // which is chronological.
                 const QString other = call.param(QStringLiteral("userId"));
                 QJsonArray out;
                 for (const QJsonValue& v : std::as_const(m_messages)) {
                     const QJsonObject m = v.toObject();
                     if ((str(m, "senderId") == me && str(m, "recipientId") == other) ||
                         (str(m, "senderId") == other && str(m, "recipientId") == me)) {
                         out.append(m);
                     }
                 }
                 return Reply::json(out);
             }));
    addRoute("GET", QStringLiteral("/api/messages/order/:orderId"),
             authed([this](const Call& call) {
                 QJsonArray out;
                 for (const QJsonValue& v : std::as_const(m_messages)) {
                     // Lists every stored message carrying this orderId; messages sent without an
                     // orderId never match a non-empty id.
                     if (str(v.toObject(), "orderId") == call.param(QStringLiteral("orderId"))) {
                         out.append(v);
                     }
                 }
                 return Reply::json(out);
             }));
    addRoute("PATCH", QStringLiteral("/api/messages/:id/read"), authed([this](const Call& call) {
                 // Marking a message that is already read returns it unchanged apart from the
                 // write-back.
                 const qsizetype i = indexBy(m_messages, "id", call.param(QStringLiteral("id")));
                 if (i < 0) {
                     return Reply::error(404, QStringLiteral("Message not found"));
                 }
                 QJsonObject m = m_messages[i].toObject();
                 m.insert(QStringLiteral("isRead"), true);
                 m_messages[i] = m;
                 return Reply::json(m);
             }));
    addRoute("GET", QStringLiteral("/api/messages/unread-count"), authed([this](const Call& call) {
                 const QString me = str(userFor(call), "id");
                 int count = 0;
                 for (const QJsonValue& v : std::as_const(m_messages)) {
                     const QJsonObject m = v.toObject();
                     // The bool adds 1 for each unread message addressed to the caller, summed
                     // across all partners.
                     count += (str(m, "recipientId") == me &&
                               !m.value(QStringLiteral("isRead")).toBool());
                 }
                 return Reply::json(QJsonObject{{QStringLiteral("count"), count}});
             }));

    // Referral programme.
    addRoute("GET", QStringLiteral("/api/referrals/my-code"), authed([](const Call&) {
                 // The code is a fixed value, the same for every user.
                 return Reply::json(
                     QJsonObject{{QStringLiteral("referralCode"), QStringLiteral("KELV-7Q2M")}});
             }));
    addRoute("GET", QStringLiteral("/api/referrals/my-referrals"),
             authed([this](const Call&) { return Reply::json(m_referrals); }));
    addRoute("GET", QStringLiteral("/api/referrals/my-reward"), authed([this](const Call&) {
                 int active = 0;
                 for (const QJsonValue& v : std::as_const(m_referrals)) {
                     active += str(v.toObject(), "status") == QLatin1String("ACTIVE") ? 1 : 0;
                 }
                 // activeCount counts referrals whose status is ACTIVE. target is included only
                 // when m_referralTarget has been set, so the reply can be tested both with and
                 // without it.
                 QJsonObject answer{{QStringLiteral("activeCount"), active},
                                    {QStringLiteral("totalCount"), int(m_referrals.size())},
                                    {QStringLiteral("reward"), m_reward}};
                 if (!m_referralTarget.isUndefined()) {
                     answer.insert(QStringLiteral("target"), m_referralTarget);
                 }
                 return Reply::json(answer);
             }));
    addRoute("POST", QStringLiteral("/api/referrals/claim-reward"),
             authed([this](const Call& call) {
                 // A reward can be claimed only from AVAILABLE. Claiming sets it to CLAIMED with a
                 // credit of 10, so a second claim gets 400.
                 if (str(m_reward, "status") != QLatin1String("AVAILABLE")) {
                     return Reply::error(400, QStringLiteral("No reward available"));
                 }
                 m_reward.insert(QStringLiteral("status"), QStringLiteral("CLAIMED"));
                 m_reward.insert(QStringLiteral("rewardType"), str(call.body(), "rewardType"));
                 m_reward.insert(QStringLiteral("claimedAt"), now());
                 m_reward.insert(QStringLiteral("creditAmount"), 10);
                 return Reply::json(m_reward);
             }));
    addRoute("GET", QStringLiteral("/api/referrals/my-credit"), authed([this](const Call&) {
                 // Before a claim, both keys are absent and read as 0, so credit, used and
                 // remaining are all 0.
                 const double credit = m_reward.value(QStringLiteral("creditAmount")).toDouble();
                 const double used = m_reward.value(QStringLiteral("creditUsed")).toDouble();
                 return Reply::json(QJsonObject{{QStringLiteral("credit"), credit},
                                                {QStringLiteral("used"), used},
                                                {QStringLiteral("remaining"), credit - used}});
             }));

    // Wallet and uploads.
    addRoute("GET", QStringLiteral("/api/wallet/me"), authed([this](const Call&) {
                 // The balance is m_balance as set by the test; a manual recharge adds a VERIFYING
                 // transaction but leaves this value untouched.
                 return Reply::json(
                     QJsonObject{{QStringLiteral("balance"), m_balance},
                                 {QStringLiteral("currency"), QStringLiteral("TND")}});
             }));
    addRoute("GET", QStringLiteral("/api/wallet/history"), authed([this](const Call& call) {
                 QJsonArray all;
                 for (const QJsonValue& v : std::as_const(m_transactions)) {
                     QJsonObject tx = v.toObject();
                     // Proof pictures stored as paths are made absolute, like offer and vendor
                     // pictures.
                     if (str(tx, "proofUrl").startsWith(QLatin1Char('/'))) {
                         tx.insert(QStringLiteral("proofUrl"),
                                   QString(baseUrl().toString() + str(tx, "proofUrl")));
                     }
                     all.append(tx);
                 }
                 QJsonObject page = paged(all, intQuery(call, QStringLiteral("page"), 1),
                                          intQuery(call, QStringLiteral("limit"), 20), "total");
                 // The same slice appears under both "data" and "transactions".
                 page.insert(QStringLiteral("transactions"), page.value(QStringLiteral("data")));
                 return Reply::json(page);
             }));
    addRoute("POST", QStringLiteral("/api/wallet/recharge/manual"),
             authed([this](const Call& call) {
                 const QJsonObject body = call.body();
                 // A missing or non-numeric amount reads as 0 and is refused along with negative
                 // values.
                 const double amount = body.value(QStringLiteral("amount")).toDouble();
                 if (amount <= 0) {
                     return Reply::error(400, QStringLiteral("Amount must be positive"));
                 }
                 const QJsonObject tx{{QStringLiteral("id"), nextId(QStringLiteral("tx"))},
                                      {QStringLiteral("type"), QStringLiteral("DEPOSIT")},
                                      {QStringLiteral("amount"), amount},
                                      {QStringLiteral("status"), QStringLiteral("VERIFYING")},
                                      {QStringLiteral("provider"), QStringLiteral("MANUAL")},
                                      {QStringLiteral("description"), str(body, "description")},
                                      {QStringLiteral("proofUrl"), str(body, "proofUrl")},
                                      {QStringLiteral("createdAt"), now()}};
                 m_transactions.prepend(tx);
                 return Reply::json(tx, 201);
             }));
    addRoute("POST", QStringLiteral("/api/upload/image"), authed([this](const Call& call) {
                 const QByteArray type = call.request.header("content-type");
                 const QByteArray file = multipartFile(type, call.request.body);
                 // The request must be a multipart form with a "file" part; an empty file passes,
                 // because multipartFile returns a non-null empty array for it.
                 if (!type.startsWith("multipart/form-data") || file.isNull()) {
                     return Reply::error(400, QStringLiteral("A file part is required"));
                 }
                 // Files that start with the PNG signature are named .png and everything else
                 // .jpg; that extension later decides the content type served.
                 const QString name =
                     nextId(QStringLiteral("img")) +
                     (file.startsWith("\x89PNG") ? QStringLiteral(".png") : QStringLiteral(".jpg"));
                 m_uploads.insert(name, file);
                 return Reply::json(QJsonObject{
                     {QStringLiteral("url"),
                      QString(baseUrl().toString() + QStringLiteral("/uploads/") + name)}});
             }));
    // Served without a token; only names produced by the upload route exist.
    addRoute("GET", QStringLiteral("/uploads/:name"), [this](const Call& call) {
        const QString name = call.param(QStringLiteral("name"));
        if (!m_uploads.contains(name)) {
            return Reply::error(404, QStringLiteral("Not found"));
        }
        return Reply{200, m_uploads.value(name),
                     name.endsWith(QLatin1String(".png")) ? QByteArray("image/png")
                                                          : QByteArray("image/jpeg")};
    });

    // Repairs and customers of the marketplace backend ("customers" before the id route).
    addRoute("GET", QStringLiteral("/api/repairs/customers"), authed([this](const Call& call) {
                 const QString search = call.request.queryValue(QStringLiteral("search"));
                 QJsonArray out;
                 for (const QJsonValue& v : std::as_const(m_customers)) {
                     const QJsonObject c = v.toObject();
                     // The name matches case-insensitively, while the phone number matches as a
                     // plain substring.
                     if (search.isEmpty() ||
                         str(c, "full_name").contains(search, Qt::CaseInsensitive) ||
                         str(c, "phoneNumber").contains(search)) {
                         out.append(c);
                     }
                 }
                 return Reply::json(out);
             }));
    addRoute("POST", QStringLiteral("/api/repairs/customers"), authed([this](const Call& call) {
                 // The body is stored as sent plus a generated id; nothing prevents two customers
                 // with the same details.
                 QJsonObject c = call.body();
                 c.insert(QStringLiteral("id"), nextId(QStringLiteral("cus")));
                 m_customers.append(c);
                 return Reply::json(c, 201);
             }));
    addRoute("GET", QStringLiteral("/api/repairs/customers/:id"), authed([this](const Call& call) {
                 const QJsonObject c = findBy(m_customers, "id", call.param(QStringLiteral("id")));
                 return c.isEmpty() ? Reply::error(404, QStringLiteral("Customer not found"))
                                    : Reply::json(c);
             }));
    addRoute("PUT", QStringLiteral("/api/repairs/customers/:id"), authed([this](const Call& call) {
                 const qsizetype i = indexBy(m_customers, "id", call.param(QStringLiteral("id")));
                 if (i < 0) {
                     return Reply::error(404, QStringLiteral("Customer not found"));
                 }
                 QJsonObject c = m_customers[i].toObject();
                 const QJsonObject body = call.body();
                 // Body keys overwrite stored ones, including id, after which later lookups must
                 // use the new value.
                 for (auto it = body.begin(); it != body.end(); ++it) {
                     c.insert(it.key(), it.value());
                 }
                 m_customers[i] = c;
                 return Reply::json(c);
             }));
    addRoute("GET", QStringLiteral("/api/repairs"), authed([this](const Call& call) {
                 QJsonArray out;
                 for (const QJsonValue& v : std::as_const(m_repairs)) {
                     const QJsonObject r = v.toObject();
                     bool keep = true;
                     // Every query pair must equal the record's field as text;
                     // toVariant().toString() turns numbers and booleans into text, so
                     // ?status=Pending&customerId=cus-4 keeps only repairs matching both.
                     for (const auto& [key, value] : call.request.query) {
                         keep = keep && r.value(key).toVariant().toString() == value;
                     }
                     if (keep) {
                         out.append(r);
                     }
                 }
                 return Reply::json(out);
             }));
    addRoute("POST", QStringLiteral("/api/repairs"), authed([this](const Call& call) {
                 QJsonObject r = call.body();
                 // name and id both get the generated id, and the repair routes look repairs up by
                 // name; status defaults to "Pending" only when the body has none.
                 const QString id = nextId(QStringLiteral("rep"));
                 r.insert(QStringLiteral("name"), id);
                 r.insert(QStringLiteral("id"), id);
                 if (!r.contains(QStringLiteral("status"))) {
                     r.insert(QStringLiteral("status"), QStringLiteral("Pending"));
                 }
                 m_repairs.append(r);
                 return Reply::json(r, 201);
             }));
    addRoute("GET", QStringLiteral("/api/repairs/:id"), authed([this](const Call& call) {
                 const QJsonObject r = findBy(m_repairs, "name", call.param(QStringLiteral("id")));
                 return r.isEmpty() ? Reply::error(404, QStringLiteral("Repair not found"))
                                    : Reply::json(r);
             }));
    // A body that changes name moves the record to the new key, after which the old id returns
    // 404.
    addRoute("PUT", QStringLiteral("/api/repairs/:id"), authed([this](const Call& call) {
                 const qsizetype i = indexBy(m_repairs, "name", call.param(QStringLiteral("id")));
                 if (i < 0) {
                     return Reply::error(404, QStringLiteral("Repair not found"));
                 }
                 QJsonObject r = m_repairs[i].toObject();
                 const QJsonObject body = call.body();
                 for (auto it = body.begin(); it != body.end(); ++it) {
                     r.insert(it.key(), it.value());
                 }
                 m_repairs[i] = r;
                 return Reply::json(r);
             }));
}

} // namespace kelvaro::test
