#include "db/repositories/AnalyticsRepository.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "utils/Identifiers.h"

#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <algorithm>

namespace kelvaro {

namespace {

QDate readDate(const QString& text) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid() || text.size() != 10) {
        throw db::DbError(QStringLiteral("Invalid date: ") + text);
    }
    return date;
}

// Local midnight of `date` as a UTC instant.
QDateTime localStart(const QDate& date) {
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

// The day rows of one step: (index, first instant, last instant), bound, never spliced.
QString dayTable(int days) {
    QStringList rows;
    rows.reserve(days);
    for (int i = 0; i < days; ++i) {
        rows.append(QStringLiteral("(?, ?, ?)"));
    }
    return QStringLiteral("WITH period_days(k, s, e) AS (VALUES ") +
           rows.join(QStringLiteral(", ")) + QStringLiteral(") ");
}

// Each statement walks the days (CROSS JOIN keeps them the outer loop) and, per day, the
// created_at index range of that day; a sale or repair row is read once, so a sale with three
// lines counts its total once. The unary + keeps the planner off the status column: given
// many days it would otherwise build a throw-away index on status and scan it per day.
const QString salesByDay = QStringLiteral(
    "SELECT d.k, COUNT(*), TOTAL(x.total), "
    "TOTAL((SELECT TOTAL(i.quantity * p.cost_price) FROM sale_items i "
    "JOIN products p ON p.id = i.product_id WHERE i.sale_id = x.id)) "
    "FROM period_days d CROSS JOIN sales x "
    "WHERE x.created_at BETWEEN d.s AND d.e AND +x.status = 'completed' GROUP BY d.k");

const QString repairsByDay = QStringLiteral(
    "SELECT d.k, COUNT(*), TOTAL(r.total_amount), "
    "TOTAL((SELECT TOTAL(f.cost_price) FROM repair_defects f WHERE f.repair_id = r.id) + "
    "(SELECT TOTAL(l.quantity * p.cost_price) FROM repair_products l "
    "JOIN products p ON p.id = l.product_id WHERE l.repair_id = r.id)) "
    "FROM period_days d CROSS JOIN repairs r "
    "WHERE r.created_at BETWEEN d.s AND d.e AND +r.status IS NOT 'Cancelled' GROUP BY d.k");

const QString marketplaceOrders =
    QStringLiteral("SELECT COUNT(*), TOTAL(supplier_price), TOTAL(selling_price - supplier_price) "
                   "FROM repair_marketplace_orders WHERE ordered_at BETWEEN ? AND ? "
                   "AND status IS NOT 'Cancelled'");

} // namespace

InsightsPeriod insightsPeriod(const QDate& first, const QDate& last) {
    // The period ends one millisecond before the next local midnight, so a sale at
    // 23:59:59.500 still belongs to its day.
    return {isoTimestamp(localStart(first)),
            isoTimestamp(localStart(last.addDays(1)).toUTC().addMSecs(-1))};
}

InsightsReader::InsightsReader(db::LocalDatabase& database, const QString& startDate,
                               const QString& endDate)
    : m_database(database)
    , m_first(readDate(startDate))
    , m_last(readDate(endDate))
    , m_next(m_first) {}

void InsightsReader::step(int days) {
    if (atEnd()) {
        return;
    }
    db::Database& db = m_database.getDatabase();
    if (m_next == m_first) {
        const InsightsPeriod period = insightsPeriod(m_first, m_last);
        const QList<db::ResultSet> orders = db.exec(marketplaceOrders, {period.start, period.end});
        if (!orders.isEmpty() && !orders.first().values.isEmpty()) {
            const QVariantList& row = orders.first().values.first();
            m_marketplace = {row.at(1).toDouble(), row.at(2).toDouble(), row.at(0).toLongLong()};
        }
    }

    const QDate stop = std::min(m_next.addDays(std::clamp(days, 1, MaxStepDays) - 1), m_last);
    const qsizetype base = m_days.size();
    QVariantList params;
    // Each day from its local midnight to one millisecond before the next one.
    QDateTime dayStart = localStart(m_next).toUTC();
    for (QDate date = m_next; date <= stop; date = date.addDays(1)) {
        const QDateTime nextStart = localStart(date.addDays(1)).toUTC();
        params << int(m_days.size() - base) << isoTimestamp(dayStart)
               << isoTimestamp(nextStart.addMSecs(-1));
        m_days.append(Day{date});
        dayStart = nextStart;
    }

    const int count = int(m_days.size() - base);
    const QString table = dayTable(count);
    for (const QVariantList& row : db.exec(table + salesByDay, params).value(0).values) {
        Day& day = m_days[base + row.at(0).toInt()];
        day.salesCount = row.at(1).toLongLong();
        day.salesRevenue = row.at(2).toDouble();
        day.salesCost = row.at(3).toDouble();
    }
    for (const QVariantList& row : db.exec(table + repairsByDay, params).value(0).values) {
        Day& day = m_days[base + row.at(0).toInt()];
        day.repairCount = row.at(1).toLongLong();
        day.repairRevenue = row.at(2).toDouble();
        day.repairCost = row.at(3).toDouble();
    }
    m_next = stop.addDays(1);
}

InsightsData InsightsReader::result() const {
    InsightsData data;
    data.marketplace = m_marketplace;
    const bool byMonth = m_first.daysTo(m_last) + 1 > RevenueSeries::MaxDailyBars;
    data.series.byMonth = byMonth;
    for (const Day& day : m_days) {
        data.sales.revenue += day.salesRevenue;
        data.sales.cost += day.salesCost;
        data.sales.count += day.salesCount;
        data.repairs.revenue += day.repairRevenue;
        data.repairs.cost += day.repairCost;
        data.repairs.count += day.repairCount;

        QList<RevenuePoint>& points = data.series.points;
        const bool newBar = points.isEmpty() || !byMonth ||
                            points.last().start.month() != day.date.month() ||
                            points.last().start.year() != day.date.year();
        if (newBar) {
            points.append(RevenuePoint{day.date});
        }
        RevenuePoint& bar = points.last();
        bar.salesRevenue += day.salesRevenue;
        bar.repairRevenue += day.repairRevenue;
        bar.cost += day.salesCost + day.repairCost;
    }
    data.sales.profit = data.sales.revenue - data.sales.cost;
    data.repairs.profit = data.repairs.revenue - data.repairs.cost;

    InsightsSummary& summary = data.summary;
    summary.totalRevenue = data.sales.revenue + data.repairs.revenue;
    summary.totalCost = data.sales.cost + data.repairs.cost;
    summary.totalProfit = summary.totalRevenue - summary.totalCost;
    summary.margin =
        summary.totalRevenue > 0 ? summary.totalProfit / summary.totalRevenue * 100 : 0;
    return data;
}

AnalyticsRepository::AnalyticsRepository(db::LocalDatabase& database)
    : m_database(database) {}

InsightsData AnalyticsRepository::getInsights(const QString& startDate,
                                              const QString& endDate) const {
    InsightsReader reader(m_database, startDate, endDate);
    while (!reader.atEnd()) {
        reader.step(InsightsReader::MaxStepDays);
    }
    return reader.result();
}

} // namespace kelvaro
