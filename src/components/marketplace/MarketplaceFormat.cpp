/*
 * Turns the JSON from marketplace answers into display text and request data: order numbers and
 * ages, ratings, status labels, device lines, cart lines, search parameters and pager numbers. The
 * functions are stateless and read JSON defensively. A missing or wrongly typed field gives an
 * empty string, an empty object or a fallback value, never an error. Texts go through i18n() where
 * a translation key exists.
 */
#include "components/marketplace/MarketplaceFormat.h"

#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "i18n/Money.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace kelvaro::marketplace {

namespace {

// Only a JSON string counts; a number or a missing key gives an empty string.
QString text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QJsonObject object(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toObject();
}

} // namespace

QString orderNumber(const QString& orderId) {
    // An id shorter than six characters is used whole: "ab12" gives "AB12".
    return orderId.right(6).toUpper();
}

QString orderLabel(const QString& orderId) {
    return QLatin1Char('#') + orderNumber(orderId);
}

QDateTime parseTime(const QString& isoTime) {
    // Tried from the most specific form: with milliseconds, then plain ISO, then the
    // space-separated form below. A text that matches none of them stays invalid.
    QDateTime t = QDateTime::fromString(isoTime, Qt::ISODateWithMs);
    if (!t.isValid()) {
        t = QDateTime::fromString(isoTime, Qt::ISODate);
    }
    if (!t.isValid()) {
        // SQLite's datetime('now') form, UTC.
        t = QDateTime::fromString(isoTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        t.setTimeSpec(Qt::UTC);
    }
    return t;
}

QString longDate(const QString& isoTime) {
    const QDateTime t = parseTime(isoTime);
    return t.isValid() ? labels::date(t.toLocalTime().date(), QStringLiteral("d MMMM yyyy"))
                       : QString();
}

int orderAgeDays(const QString& createdAt, const QDateTime& now) {
    const QDateTime t = parseTime(createdAt);
    if (!t.isValid()) {
        return -1;
    }
    const qint64 ms = t.msecsTo(now);
    // Rounded toward minus infinity, so 7 days and 23 hours give 7, not 8. A creation time after
    // now gives a negative count.
    return int(std::floor(double(ms) / (24.0 * 3600 * 1000)));
}

bool isLateOrder(const QString& createdAt, const QString& status, const QDateTime& now) {
    // A delivered or cancelled order is closed: nothing is late about it any more.
    if (status == QLatin1String("DELIVERED") || status == QLatin1String("CANCELLED")) {
        return false;
    }
    // An unreadable time gives -1, so such an order is never late.
    return orderAgeDays(createdAt, now) >= 8;
}

QString ratingText(const QJsonValue& rating, const QString& missing) {
    if (rating.isDouble()) {
        // A number and a numeric string read alike: 4 and "4" both give "4.0".
        return QString::number(rating.toDouble(), 'f', 1);
    }
    if (rating.isString()) {
        bool ok = false;
        const double value = rating.toString().toDouble(&ok);
        if (ok) {
            return QString::number(value, 'f', 1);
        }
    }
    return missing;
}

QString articleCount(int n) {
    // Zero and one take the singular key; 2 and above take the plural one.
    return i18n().t(n > 1 ? QStringLiteral("marketScreen.articles_other")
                          : QStringLiteral("marketScreen.articles_one"),
                    {{QStringLiteral("n"), QString::number(n)}});
}

QString unreadBadgeText(int count) {
    if (count <= 0) {
        return {};
    }
    return count > 9 ? QStringLiteral("9+") : QString::number(count);
}

QString orderStatusLabel(const QString& status) {
    static const QList<std::pair<QString, QString>> labels{
        {QStringLiteral("PENDING"), QStringLiteral("marketScreen.pending")},
        {QStringLiteral("CONFIRMED"), QStringLiteral("marketScreen.confirmed")},
        {QStringLiteral("SHIPPED"), QStringLiteral("sourcingScreen.shipped")},
        {QStringLiteral("DELIVERED"), QStringLiteral("marketScreen.delivered")},
        {QStringLiteral("CANCELLED"), QStringLiteral("sourcingScreen.cancelled")}};
    for (const auto& [code, key] : labels) {
        if (code == status) {
            return i18n().t(key);
        }
    }
    // An unknown status is shown as its raw code.
    return status;
}

QString deviceLine(const QJsonObject& offer) {
    // An offer that carries a canonical part reads its device there; otherwise the object itself
    // is taken as the part.
    const QJsonObject part =
        offer.contains(QStringLiteral("canonicalPart")) ? object(offer, "canonicalPart") : offer;
    const QJsonObject device = object(part, "device");
    const QString brand = text(object(device, "brand"), "name");
    const QString name = text(device, "name");
    if (brand.isEmpty() || name.isEmpty()) {
        // With one name missing the other stands alone, without a blank; with both missing the
        // line is empty.
        return brand + name;
    }
    return brand + QLatin1Char(' ') + name;
}

QString offerPicture(const QJsonObject& offer) {
    const QString own = text(offer, "imageUrl");
    return own.isEmpty() ? text(object(offer, "canonicalPart"), "imageUrl") : own;
}

QString partName(const QJsonObject& offer) {
    return text(object(offer, "canonicalPart"), "name");
}

QJsonObject lineFromOffer(const QJsonObject& offer, LineSource source, const QJsonObject& vendor) {
    const QString id = text(offer, "id");
    // The offer id fills both id and vendorPartId.
    QJsonObject line{{QStringLiteral("id"), id},
                     {QStringLiteral("vendorPartId"), id},
                     {QStringLiteral("name"), partName(offer)},
                     {QStringLiteral("device"), deviceLine(offer)},
                     {QStringLiteral("quality"), offer.value(QStringLiteral("quality"))},
                     {QStringLiteral("price"), offer.value(QStringLiteral("price"))}};
    if (source == LineSource::Vendor) {
        line.insert(QStringLiteral("vendor"),
                    QJsonObject{{QStringLiteral("id"), vendor.value(QStringLiteral("id"))},
                                {QStringLiteral("companyName"),
                                 vendor.value(QStringLiteral("companyName"))}});
        return line;
    }
    const QJsonObject from = object(offer, "vendor");
    QJsonObject to;
    // Only these five vendor fields are copied. Absent or null ones are left out rather than
    // stored as null.
    for (const char* key : {"id", "companyName", "rating", "city", "logo"}) {
        const QJsonValue v = from.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull()) {
            to.insert(QLatin1String(key), v);
        }
    }
    if (source == LineSource::Detail) {
        // A rating that is not a JSON number, even a numeric string, is replaced by 0.
        if (!to.value(QStringLiteral("rating")).isDouble()) {
            to.insert(QStringLiteral("rating"), 0);
        }
        if (text(to, "city").isEmpty()) {
            to.insert(QStringLiteral("city"), QStringLiteral("Ville inconnue"));
        }
    }
    line.insert(QStringLiteral("vendor"), to);
    return line;
}

api::SearchParams searchParams(const SearchFilters& f, int page) {
    const auto optional = [](const QString& value) {
        // A blank or whitespace-only value gives a null QVariant; any other value is sent trimmed.
        return value.trimmed().isEmpty() ? QVariant() : QVariant(value.trimmed());
    };
    // Prices travel as plain decimals whatever the interface language: "12,5" goes as 12.5. One
    // that cannot be read is left out (the search panel says so and does not search).
    const auto price = [](const QString& typed) {
        const money::Reading read = money::read(typed, money::Optional);
        // A blank field and an unreadable one both give a null value.
        return typed.trimmed().isEmpty() || !read.ok() ? QVariant()
                                                       : QVariant(money::plain(*read.amount));
    };
    // Split at the first hyphen: "createdAt-desc" gives sortBy "createdAt" and sortOrder "desc". A
    // sort without a hyphen, such as "rating", is sent with "asc".
    const qsizetype hyphen = f.sort.indexOf(QLatin1Char('-'));
    const QString sortBy = hyphen < 0 ? f.sort : f.sort.left(hyphen);
    const QString sortOrder = hyphen < 0 ? QStringLiteral("asc") : f.sort.mid(hyphen + 1);
    // q is passed as typed, untrimmed, even when it is empty.
    return {{QStringLiteral("q"), QVariant(f.text)},
            {QStringLiteral("page"), page},
            {QStringLiteral("pageSize"), SearchPageSize},
            {QStringLiteral("category"), optional(f.category)},
            {QStringLiteral("quality"), optional(f.quality)},
            {QStringLiteral("minPrice"), price(f.minPrice)},
            {QStringLiteral("maxPrice"), price(f.maxPrice)},
            {QStringLiteral("inStock"), f.inStock ? QVariant(QStringLiteral("true")) : QVariant()},
            {QStringLiteral("brandId"), optional(f.brandId)},
            {QStringLiteral("sortBy"), sortBy},
            {QStringLiteral("sortOrder"), sortOrder}};
}

QString replySubject(const QString& lastSubject) {
    if (lastSubject.isEmpty()) {
        return QStringLiteral("Re:");
    }
    QString subject = lastSubject;
    // Only one leading "Re: " is dropped, so "Re: Prix" stays "Re: Prix" and "Re: Re: Prix" stays
    // as it is. "Re:Prix", with no blank, becomes "Re: Re:Prix".
    if (subject.startsWith(QLatin1String("Re: "))) {
        subject.remove(0, 4);
    }
    return QStringLiteral("Re: ") + subject;
}

QList<int> searchPageButtons(int current, int pages) {
    QList<int> out;
    if (pages <= 0) {
        return out;
    }
    int first = 1;
    // The window is five pages wide, pinned to the first five near the start and to the last five
    // near the end. With 10 pages, current 2 gives 1 to 5, current 6 gives 4 to 8 and current 9
    // gives 6 to 10. With 3 pages the result is 1 to 3 whatever the current page.
    if (pages <= 5) {
        first = 1;
    } else if (current <= 3) {
        first = 1;
    } else if (current >= pages - 2) {
        first = pages - 4;
    } else {
        first = current - 2;
    }
    for (int p = first; p <= std::min(pages, first + 4); ++p) {
        out.append(p);
    }
    return out;
}

} // namespace kelvaro::marketplace

namespace kelvaro::marketplace {

QList<VendorGroup> groupByVendor(const QJsonArray& lines) {
    // Groups keep the order in which each vendor first appears. Lines with no vendor id share one
    // group under an empty id. Each line is matched by a linear search over the groups found so
    // far.
    QList<VendorGroup> groups;
    for (const QJsonValue& v : lines) {
        const QJsonObject line = v.toObject();
        const QJsonObject vendor = line.value(QStringLiteral("vendor")).toObject();
        const QString id = vendor.value(QStringLiteral("id")).toString();
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const VendorGroup& g) { return g.vendorId == id; });
        if (it == groups.end()) {
            groups.append({id, vendor, {}});
            it = groups.end() - 1;
        }
        it->lines.append(line);
    }
    return groups;
}

} // namespace kelvaro::marketplace
