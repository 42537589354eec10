#pragma once

#include "hooks/QueryObserver.h"
#include "hooks/QueryOptions.h"
#include "records/Insights.h"

#include <QFuture>
#include <QJsonObject>
#include <QString>

namespace kelvaro {
struct Services;
}

namespace kelvaro::db {
class LocalDatabase;
}

// The figures of the insights screen: the shop's own, read from the local database, and its
// selling figures as a marketplace vendor.
namespace kelvaro::hooks {

QueryKey insightsKey();       // {"insights"}; a period's result is {"insights", start, end}
QueryKey vendorInsightsKey(); // {"vendorInsights"}

// `keys` and those of the shop's figures: the dashboard's and every period's insights. Every
// write that changes a figure (a sale, a repair taken in or changed, a payment, a customer
// added) marks them stale along with its own: mutation(write, withFigures({...})).
QList<QueryKey> withFigures(QList<QueryKey> keys);

// The figures of the local days `start` to `end` ("yyyy-MM-dd"; InsightsData). Not run
// (nullptr) while either date is empty. The days are read a few at a time, one step per pass
// of the event loop, so a long period never holds the interface.
QueryObserver* useInsights(const Services& services, const QString& start, const QString& end,
                           QObject* owner);

// The local day ("yyyy-MM-dd") of the shop's first sale or repair, empty while there is none:
// the earliest day the insights offer.
QueryObserver* useFirstRecordDay(const Services& services, QObject* owner);

// The marketplace's vendor statistics (QJsonObject: totalSales, activeProducts, pendingOrders,
// views), read again every 60 seconds while `owner` shows them. Without a marketplace session
// the answer is an empty object, and no request is made.
QueryObserver* useVendorInsights(const Services& services, QObject* owner);

// The stepped read behind useInsights: resolves with the figures once every day is read; each
// step aims at `budgetMs` on the calling thread. Stops (the future fails) if `context` goes.
QFuture<InsightsData> readInsightsInSteps(db::LocalDatabase& database, const QString& start,
                                          const QString& end, QObject* context, int budgetMs = 8);

} // namespace kelvaro::hooks
