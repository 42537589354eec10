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

// The day statements walk the days (CROSS JOIN keeps them the outer loop) and, per day, the
// created_at index range of that day; a sale or repair row is read once, so a sale with three
// lines counts its total once. Completed sales are read from the index on (status,
// created_at, total) alone. The unary + keeps the planner off the repairs' status column:
// given many days it would otherwise build a throw-away index on status and scan it per day.
const QString salesByDay = QStringLiteral(
    "SELECT d.k, COUNT(*), TOTAL(x.total) FROM period_days d CROSS JOIN sales x "
    "WHERE x.status = 'completed' AND x.created_at BETWEEN d.s AND d.e GROUP BY d.k");

const QString saleLinesByDay =
    QStringLiteral("SELECT d.k, i.product_id, i.quantity FROM period_days d CROSS JOIN sales x "
                   "JOIN sale_items i ON i.sale_id = x.id WHERE x.status = 'completed' "
                   "AND x.created_at BETWEEN d.s AND d.e AND i.product_id IS NOT NULL");

// With their defects' cost, or 0 when an ordered pass reads those.
QString repairsByDay(bool withDefects) {
    return QStringLiteral("SELECT d.k, COUNT(*), TOTAL(r.total_amount), %1 FROM period_days d "
                          "CROSS JOIN repairs r WHERE r.created_at BETWEEN d.s AND d.e "
                          "AND +r.status IS NOT 'Cancelled' GROUP BY d.k")
        .arg(QLatin1String(withDefects ? "TOTAL((SELECT TOTAL(f.cost_price) FROM repair_defects f "
                                         "WHERE f.repair_id = r.id))"
                                       : "0"));
}

const QString repairLinesByDay = QStringLiteral(
    "SELECT d.k, l.product_id, l.quantity FROM period_days d CROSS JOIN repairs r "
    "JOIN repair_products l ON l.repair_id = r.id WHERE r.created_at BETWEEN d.s AND d.e "
    "AND +r.status IS NOT 'Cancelled' AND l.product_id IS NOT NULL");

// The ordered passes: a page of ids from the covering index on (id, status, created_at), then
// the lines of that page's id range from the covering index on (parent id, ...). The first
// page starts at the empty text, so every text id is read.
QString keyPage(const char* table, bool first) {
    return QStringLiteral("SELECT id, status, created_at FROM %1 WHERE id %2 ? ORDER BY id LIMIT ?")
        .arg(QLatin1String(table), QLatin1String(first ? ">=" : ">"));
}

QString linesOfPage(const char* columns, const char* table, const char* parent, bool first) {
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 %4 ? AND %3 <= ? ORDER BY %3")
        .arg(QLatin1String(columns), QLatin1String(table), QLatin1String(parent),
             QLatin1String(first ? ">=" : ">"));
}

const QString productCosts = QStringLiteral("SELECT id, cost_price FROM products");

// An ordered pass pays for itself once the period holds about this share of the rows.
constexpr int KeyPassShare = 4;

const QString marketplaceOrders =
    QStringLiteral("SELECT COUNT(*), TOTAL(supplier_price), TOTAL(selling_price - supplier_price) "
                   "FROM repair_marketplace_orders WHERE ordered_at BETWEEN ? AND ? "
                   "AND status IS NOT 'Cancelled'");

// The days from the oldest to the newest row of `table`, 0 when it has none.
qint64 historyDays(db::Database& db, const char* table) {
    const QList<db::ResultSet> rows =
        db.exec(QStringLiteral("SELECT MIN(created_at), MAX(created_at) FROM %1")
                    .arg(QLatin1String(table)));
    if (rows.isEmpty() || rows.first().values.isEmpty()) {
        return 0;
    }
    const QVariantList& row = rows.first().values.first();
    const QDateTime oldest = QDateTime::fromString(row.at(0).toString(), Qt::ISODateWithMs);
    const QDateTime newest = QDateTime::fromString(row.at(1).toString(), Qt::ISODateWithMs);
    return oldest.isValid() && newest.isValid() ? oldest.daysTo(newest) + 1 : 0;
}

// Calls `line` for each row of `lines` (ordered by its first column) whose parent is one of
// `parents` (ordered by id), with that parent's day.
template <typename Line>
void mergeLines(const QList<std::pair<QByteArray, qsizetype>>& parents, db::Cursor lines,
                Line&& line) {
    auto parent = parents.cbegin();
    while (parent != parents.cend() && lines.next()) {
        const QByteArrayView id = lines.text(0);
        while (parent != parents.cend() && QByteArrayView(parent->first) < id) {
            ++parent;
        }
        if (parent != parents.cend() && QByteArrayView(parent->first) == id) {
            line(parent->second, lines);
        }
    }
}

} // namespace

InsightsPeriod insightsPeriod(const QDate& first, const QDate& last) {
    // The period ends one millisecond before the next local midnight, so a sale at
    // 23:59:59.500 still belongs to its day.
    return {isoTimestamp(localStart(first)),
            isoTimestamp(localStart(last.addDays(1)).toUTC().addMSecs(-1))};
}

InsightsReader::InsightsReader(db::LocalDatabase& database, const QString& startDate,
                               const QString& endDate, Plan plan, int keysPerStepDay)
    : m_database(database)
    , m_plan(plan)
    , m_keysPerStepDay(std::max(keysPerStepDay, 1))
    , m_first(readDate(startDate))
    , m_last(readDate(endDate))
    , m_next(m_first) {
    // Each day from its local midnight to one millisecond before the next one.
    QDateTime dayStart = localStart(m_first).toUTC();
    for (QDate date = m_first; date <= m_last; date = date.addDays(1)) {
        const QDateTime nextStart = localStart(date.addDays(1)).toUTC();
        m_days.append(Day{date, isoTimestamp(dayStart).toLatin1(),
                          isoTimestamp(nextStart.addMSecs(-1)).toLatin1()});
        dayStart = nextStart;
    }
}

bool InsightsReader::atEnd() const {
    return m_next > m_last && !m_salesPass.active && !m_repairsPass.active;
}

void InsightsReader::start(db::Database& db) {
    m_started = true;
    const InsightsPeriod period = insightsPeriod(m_first, m_last);
    const QList<db::ResultSet> orders = db.exec(marketplaceOrders, {period.start, period.end});
    if (!orders.isEmpty() && !orders.first().values.isEmpty()) {
        const QVariantList& row = orders.first().values.first();
        m_marketplace = {row.at(1).toDouble(), row.at(2).toDouble(), row.at(0).toLongLong()};
    }
    for (db::Cursor products = db.cursor(productCosts); products.next();) {
        if (products.isText(0)) {
            m_productCosts.insert(products.text(0).toByteArray(), products.real(1));
        }
    }
    const qint64 days = m_days.size();
    const auto byKey = [&](const char* table) {
        switch (m_plan) {
        case Plan::ByDay:
            return false;
        case Plan::ByKey:
            return true;
        case Plan::Auto:
            break;
        }
        const qint64 history = historyDays(db, table);
        return history > 0 && days * KeyPassShare >= history;
    };
    m_salesPass.active = byKey("sales");
    m_repairsPass.active = byKey("repairs");
}

void InsightsReader::step(int days) {
    if (atEnd()) {
        return;
    }
    db::Database& db = m_database.getDatabase();
    if (!m_started) {
        start(db);
    }
    days = std::clamp(days, 1, MaxStepDays);
    if (m_next <= m_last) {
        stepDays(db, days);
    } else if (m_salesPass.active) {
        stepSalesByKey(db, days * m_keysPerStepDay);
    } else {
        stepRepairsByKey(db, days * m_keysPerStepDay);
    }
}

void InsightsReader::stepDays(db::Database& db, int days) {
    const QDate stop = std::min(m_next.addDays(days - 1), m_last);
    const qsizetype base = m_first.daysTo(m_next);
    const int count = int(m_next.daysTo(stop)) + 1;
    QVariantList params;
    for (int i = 0; i < count; ++i) {
        const Day& day = m_days.at(base + i);
        params << i << QString::fromLatin1(day.first) << QString::fromLatin1(day.last);
    }
    const QString table = dayTable(count);
    for (const QVariantList& row : db.exec(table + salesByDay, params).value(0).values) {
        Day& day = m_days[base + row.at(0).toInt()];
        day.salesCount = row.at(1).toLongLong();
        day.salesRevenue = row.at(2).toDouble();
    }
    for (const QVariantList& row :
         db.exec(table + repairsByDay(!m_repairsPass.active), params).value(0).values) {
        Day& day = m_days[base + row.at(0).toInt()];
        day.repairCount = row.at(1).toLongLong();
        day.repairRevenue = row.at(2).toDouble();
        day.repairCost += row.at(3).toDouble();
    }
    if (!m_salesPass.active) {
        for (db::Cursor lines = db.cursor(table + saleLinesByDay, params); lines.next();) {
            m_days[base + lines.integer(0)].salesCost += lines.real(2) * productCost(lines.text(1));
        }
    }
    if (!m_repairsPass.active) {
        for (db::Cursor lines = db.cursor(table + repairLinesByDay, params); lines.next();) {
            m_days[base + lines.integer(0)].repairCost +=
                lines.real(2) * productCost(lines.text(1));
        }
    }
    m_next = stop.addDays(1);
}

qsizetype InsightsReader::dayOf(QByteArrayView instant) const {
    // The last day starting at or before the instant, if the instant is not past its end.
    const auto next = std::upper_bound(
        m_days.cbegin(), m_days.cend(), instant,
        [](QByteArrayView value, const Day& day) { return value < QByteArrayView(day.first); });
    if (next == m_days.cbegin() || instant > QByteArrayView(std::prev(next)->last)) {
        return -1;
    }
    return std::prev(next) - m_days.cbegin();
}

double InsightsReader::productCost(QByteArrayView productId) const {
    return m_productCosts.value(QByteArray::fromRawData(productId.data(), productId.size()));
}

namespace {

// Reads the next page of `keys` ids of an ordered pass over `table`, from the id after `after`
// (from the first id when `first`), keeping the rows `dayOf` gives a day, in id order. Sets
// `last` to the page's last id (null for an empty page) and `more` when a page may follow.
template <typename DayOf>
QList<std::pair<QByteArray, qsizetype>> readKeyPage(db::Database& db, const char* table, bool first,
                                                    const QByteArray& after, int keys,
                                                    DayOf&& dayOf, QByteArray& last, bool& more) {
    QList<std::pair<QByteArray, qsizetype>> rows;
    int read = 0;
    for (db::Cursor page = db.cursor(keyPage(table, first), {QString::fromUtf8(after), keys});
         page.next();) {
        ++read;
        last = page.text(0).toByteArray();
        if (const qsizetype day = dayOf(page); day >= 0) {
            rows.append({last, day});
        }
    }
    more = read == keys;
    return rows;
}

} // namespace

void InsightsReader::stepSalesByKey(db::Database& db, int keys) {
    QByteArray last;
    const auto sales = readKeyPage(
        db, "sales", !m_salesPass.started, m_salesPass.after, keys,
        [this](const db::Cursor& sale) -> qsizetype {
            if (!sale.isText(1) || sale.text(1) != "completed" || !sale.isText(2)) {
                return -1;
            }
            return dayOf(sale.text(2));
        },
        last, m_salesPass.active);
    if (!last.isNull()) {
        const QVariantList bounds{QString::fromUtf8(m_salesPass.after), QString::fromUtf8(last)};
        mergeLines(sales,
                   db.cursor(linesOfPage("sale_id, product_id, quantity", "sale_items", "sale_id",
                                         !m_salesPass.started),
                             bounds),
                   [this](qsizetype day, const db::Cursor& line) {
                       if (line.isText(1)) {
                           m_days[day].salesCost += line.real(2) * productCost(line.text(1));
                       }
                   });
        m_salesPass.after = last;
        m_salesPass.started = true;
    }
}

void InsightsReader::stepRepairsByKey(db::Database& db, int keys) {
    QByteArray last;
    const auto repairs = readKeyPage(
        db, "repairs", !m_repairsPass.started, m_repairsPass.after, keys,
        [this](const db::Cursor& repair) -> qsizetype {
            if (repair.isText(1) && repair.text(1) == "Cancelled") {
                return -1;
            }
            return repair.isText(2) ? dayOf(repair.text(2)) : -1;
        },
        last, m_repairsPass.active);
    if (!last.isNull()) {
        const QVariantList bounds{QString::fromUtf8(m_repairsPass.after), QString::fromUtf8(last)};
        const bool first = !m_repairsPass.started;
        mergeLines(
            repairs,
            db.cursor(linesOfPage("repair_id, cost_price", "repair_defects", "repair_id", first),
                      bounds),
            [this](qsizetype day, const db::Cursor& defect) {
                m_days[day].repairCost += defect.real(1);
            });
        mergeLines(repairs,
                   db.cursor(linesOfPage("repair_id, product_id, quantity", "repair_products",
                                         "repair_id", first),
                             bounds),
                   [this](qsizetype day, const db::Cursor& line) {
                       if (line.isText(1)) {
                           m_days[day].repairCost += line.real(2) * productCost(line.text(1));
                       }
                   });
        m_repairsPass.after = last;
        m_repairsPass.started = true;
    }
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
