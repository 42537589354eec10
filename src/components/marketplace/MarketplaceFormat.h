#pragma once

#include "api/MarketplaceApi.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// How the marketplace screens name and build things: order numbers, dates, ratings, the cart
// line made from an offer, search queries and reply subjects. Plain functions, no widgets.
namespace kelvaro::marketplace {

// An order's number: the last six characters of its id in upper case, without "#". Texts
// that name an order put one "#" in front ("Commande #3F9A0C").
QString orderNumber(const QString& orderId);
QString orderLabel(const QString& orderId); // "#" + orderNumber

// Day number, month name in the interface language and year ("12 mars 2025") of an ISO time,
// in local time; empty when the text is not a time.
QString longDate(const QString& isoTime);
QDateTime parseTime(const QString& isoTime);

// Whole days since `createdAt` (rounded down), or -1 when it is not a time.
int orderAgeDays(const QString& createdAt, const QDateTime& now);
// Older than seven days (eight days or more) and neither delivered nor cancelled.
bool isLateOrder(const QString& createdAt, const QString& status, const QDateTime& now);

// A rating with one decimal ("4.0", "0.0"), or `missing` when there is none.
QString ratingText(const QJsonValue& rating, const QString& missing = {});
// "{n} article", with "s" above 1.
QString articleCount(int n);
// The unread badge: empty at 0, "9+" above 9.
QString unreadBadgeText(int count);
// The order status label and its badge tone (see Badge).
QString orderStatusLabel(const QString& status);

// The device line of an offer or canonical part: brand name, a blank and device name.
QString deviceLine(const QJsonObject& offer);
// The picture of an offer: its own, else its canonical part's; empty when neither.
QString offerPicture(const QJsonObject& offer);
QString partName(const QJsonObject& offer);

// The cart and wish-list line built from an offer. Search results and the comparison keep the
// vendor's fields as they come; the detail dialog puts 0 for a missing rating and "Ville
// inconnue" for a missing city; the vendor page passes its own vendor (id and name only).
enum class LineSource { Search, Detail, Vendor };
QJsonObject lineFromOffer(const QJsonObject& offer, LineSource source = LineSource::Search,
                          const QJsonObject& vendor = {});

// The search panel's filters as shown.
struct SearchFilters {
    QString text;
    QString brandId;
    QString category;
    QString quality;
    QString minPrice; // as typed
    QString maxPrice;
    bool inStock = false;
    QString sort = QStringLiteral("price-asc"); // "<sortBy>-<sortOrder>"

    bool operator==(const SearchFilters&) const = default;
};
inline constexpr int SearchPageSize = 12;
// The query of /search: q (also when empty), page, pageSize 12, the set filters, inStock
// "true" only when ticked, then sortBy and sortOrder split at the hyphen.
api::SearchParams searchParams(const SearchFilters& filters, int page);

// The subject of a reply: "Re: " and the last subject with one leading "Re: " removed, or
// "Re:" when the last message has none.
QString replySubject(const QString& lastSubject);

// The page buttons of the search: at most five numbered pages around the current one.
QList<int> searchPageButtons(int current, int pages);

} // namespace kelvaro::marketplace

namespace kelvaro::marketplace {

// Cart or wish-list lines of one vendor, in the order of the vendor's first line.
struct VendorGroup {
    QString vendorId;
    QJsonObject vendor;
    QJsonArray lines;
};
QList<VendorGroup> groupByVendor(const QJsonArray& lines);

} // namespace kelvaro::marketplace
