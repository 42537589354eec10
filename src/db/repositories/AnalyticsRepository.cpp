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

const QString repairsByDay = QStringLiteral(
    "SELECT d.k, COUNT(*), TOTAL(r.total_amount), "
    "TOTAL((SELECT TOTAL(f.cost_price) FROM repair_defects f WHERE f.repair_id = r.id)) "
    "FROM period_days d CROSS JOIN repairs r WHERE r.created_at BETWEEN d.s AND d.e "
    "AND +r.status IS NOT 'Cancelled' GROUP BY d.k");

const QString repairLinesByDay = QStringLiteral(
    "SELECT d.k, l.product_id, l.quantity FROM period_days d CROSS JOIN repairs r "
    "JOIN repair_products l ON l.repair_id = r.id WHERE r.created_at BETWEEN d.s AND d.e "
    "AND +r.status IS NOT 'Cancelled' AND l.product_id IS NOT NULL");

// The ordered passes: a page of ids with what decides whether and where a row counts, from
// the covering index on (id, status, created_at, total), then the lines of that page's id
// range from the covering index on (parent id, ...). The first page starts at the empty text,
// so every text id is read; rows without an id (which no line can name) are read apart.
QString keyPage(const char* table, const char* total, bool first) {
    return QStringLiteral("SELECT id, status, created_at, %2 FROM %1 WHERE id %3 ? ORDER BY id "
                          "LIMIT ?")
        .arg(QLatin1String(table), QLatin1String(total), QLatin1String(first ? ">=" : ">"));
}

QString keylessRows(const char* table, const char* total) {
    return QStringLiteral("SELECT NULL, status, created_at, %2 FROM %1 WHERE id IS NULL")
        .arg(QLatin1String(table), QLatin1String(total));
}

QString linesOfPage(const char* columns, const char* table, const char* parent, bool first,
                    const char* groupBy = "") {
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 %4 ? AND %3 <= ? %5 ORDER BY %3")
        .arg(QLatin1String(columns), QLatin1String(table), QLatin1String(parent),
             QLatin1String(first ? ">=" : ">"), QLatin1String(groupBy));
}

// Product costs a page at a time, in the table's own order.
const QString productCosts = QStringLiteral(
    "SELECT rowid, id, cost_price FROM products WHERE rowid > ? ORDER BY rowid LIMIT ?");

// An ordered pass reads every row; it pays for itself once the period covers at least one
// part in KeyPassShare of the days from the oldest row to the newest (a look-up per sale costs
// about as much as reading five sales and their lines in order).
constexpr int KeyPassShare = 4;

const QString marketplaceOrders =
    QStringLiteral("SELECT COUNT(*), TOTAL(supplier_price), TOTAL(selling_price - supplier_price) "
                   "FROM repair_marketplace_orders WHERE ordered_at BETWEEN ? AND ? "
                   "AND status IS NOT 'Cancelled'");

// The days from the oldest to the newest row of `table`, 0 when it has none. MIN and MAX
// apart: each is one look-up in the created_at index, together they scan it.
qint64 historyDays(db::Database& db, const char* table) {
    const auto instant = [&](const char* aggregate) {
        return QDateTime::fromString(
            db.scalar(QStringLiteral("SELECT %1(created_at) FROM %2")
                          .arg(QLatin1String(aggregate), QLatin1String(table)))
                .toString(),
            Qt::ISODateWithMs);
    };
    const QDateTime oldest = instant("MIN");
    const QDateTime newest = instant("MAX");
    return oldest.isValid() && newest.isValid() ? oldest.daysTo(newest) + 1 : 0;
}

// One page of an ordered pass: its ids in one block, the rows kept with their day (in id
// order), and whether a page may follow.
struct KeyPage {
    struct Kept {
        qsizetype offset;
        qsizetype size;
        qsizetype day;
    };
    QByteArray ids;
    QList<Kept> kept;
    QByteArrayView last;
    bool more = false;

    QByteArrayView id(const Kept& row) const { return {ids.constData() + row.offset, row.size}; }
};

// Reads the next page of `keys` ids of an ordered pass over `table`, from the id after `after`
// (from the first id when `first`), keeping the rows `dayOf` counts in a day (it counts them).
template <typename DayOf>
KeyPage readKeyPage(db::Database& db, const char* table, const char* total, bool first,
                    const QByteArray& after, int keys, DayOf&& dayOf) {
    KeyPage page;
    page.ids.reserve(qsizetype(keys) * 36); // the length of a UUID
    qsizetype lastOffset = 0;
    int read = 0;
    for (db::Cursor rows =
             db.cursor(keyPage(table, total, first), {QString::fromUtf8(after), keys});
         rows.next();) {
        ++read;
        const QByteArrayView id = rows.text(0);
        lastOffset = page.ids.size();
        page.ids.append(id);
        if (const qsizetype day = dayOf(rows); day >= 0) {
            page.kept.append({lastOffset, id.size(), day});
        }
    }
    if (read > 0) {
        page.last = QByteArrayView(page.ids).sliced(lastOffset);
    }
    page.more = read == keys;
    return page;
}

// Calls `line` for each row of `lines` (ordered by its first column) whose parent is kept in
// `page`, with that parent's day.
template <typename Line>
void mergeLines(const KeyPage& page, db::Cursor lines, Line&& line) {
    auto parent = page.kept.cbegin();
    while (parent != page.kept.cend() && lines.next()) {
        const QByteArrayView id = lines.text(0);
        while (parent != page.kept.cend() && page.id(*parent) < id) {
            ++parent;
        }
        if (parent != page.kept.cend() && page.id(*parent) == id) {
            line(parent->day, lines);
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
    if (m_days.isEmpty()) {
        return true;
    }
    return m_started && m_productCosts.isComplete() && m_next > m_last && !m_salesPass.active &&
           !m_repairsPass.active;
}

void InsightsReader::start(db::Database& db) {
    m_started = true;
    const InsightsPeriod period = insightsPeriod(m_first, m_last);
    const QList<db::ResultSet> orders = db.exec(marketplaceOrders, {period.start, period.end});
    if (!orders.isEmpty() && !orders.first().values.isEmpty()) {
        const QVariantList& row = orders.first().values.first();
        m_marketplace = {row.at(1).toDouble(), row.at(2).toDouble(), row.at(0).toLongLong()};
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
    m_salesByKey = byKey("sales");
    m_repairsByKey = byKey("repairs");
    m_salesPass.active = m_salesByKey;
    m_repairsPass.active = m_repairsByKey;
    if (m_salesByKey && m_repairsByKey) {
        m_next = m_last.addDays(1);
    }
}

void InsightsReader::step(int days) {
    if (atEnd()) {
        return;
    }
    db::Database& db = m_database.getDatabase();
    days = std::clamp(days, 1, MaxStepDays);
    if (!m_started) {
        start(db);
    } else if (!m_productCosts.isComplete()) {
        m_productCosts.readSome(db, days * m_keysPerStepDay * ProductsPerKey);
    } else if (m_next <= m_last) {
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
    if (!m_salesByKey) {
        for (const QVariantList& row : db.exec(table + salesByDay, params).value(0).values) {
            Day& day = m_days[base + row.at(0).toInt()];
            day.salesCount = row.at(1).toLongLong();
            day.salesRevenue = row.at(2).toDouble();
        }
        for (db::Cursor lines = db.cursor(table + saleLinesByDay, params); lines.next();) {
            m_days[base + lines.integer(0)].salesCost += lines.real(2) * productCost(lines.text(1));
        }
    }
    if (!m_repairsByKey) {
        for (const QVariantList& row : db.exec(table + repairsByDay, params).value(0).values) {
            Day& day = m_days[base + row.at(0).toInt()];
            day.repairCount = row.at(1).toLongLong();
            day.repairRevenue = row.at(2).toDouble();
            day.repairCost += row.at(3).toDouble();
        }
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
    return m_productCosts.value(productId);
}

void InsightsReader::CostTable::readSome(db::Database& db, int rows) {
    int read = 0;
    for (db::Cursor products = db.cursor(productCosts, {m_afterRowid, rows}); products.next();) {
        ++read;
        m_afterRowid = products.integer(0);
        if (products.isText(1)) {
            const QByteArrayView id = products.text(1);
            m_read.push_back(
                {qHash(id), quint32(m_ids.size()), quint32(id.size()), products.real(2)});
            m_ids.append(id);
        }
    }
    if (read == rows) {
        return;
    }
    m_complete = true;
    size_t capacity = 16;
    while (capacity < m_read.size() * 2) {
        capacity *= 2;
    }
    m_slots.assign(capacity, Slot{});
    m_mask = capacity - 1;
    for (const Slot& product : m_read) {
        size_t i = product.hash & m_mask;
        while (m_slots[i].offset != Empty) {
            i = (i + 1) & m_mask;
        }
        m_slots[i] = product;
    }
    m_read = {};
}

double InsightsReader::CostTable::value(QByteArrayView id) const {
    if (m_slots.empty()) {
        return 0;
    }
    const size_t hash = qHash(id);
    for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        const Slot& slot = m_slots[i];
        if (slot.offset == Empty) {
            return 0;
        }
        if (slot.hash == hash && slot.size == quint32(id.size()) &&
            QByteArrayView(m_ids.constData() + slot.offset, slot.size) == id) {
            return slot.cost;
        }
    }
}

void InsightsReader::stepSalesByKey(db::Database& db, int keys) {
    // A completed sale of the period counts in its day; its lines cost there.
    const auto count = [this](const db::Cursor& sale) -> qsizetype {
        if (!sale.isText(1) || sale.text(1) != "completed" || !sale.isText(2)) {
            return -1;
        }
        const qsizetype day = dayOf(sale.text(2));
        if (day >= 0) {
            ++m_days[day].salesCount;
            m_days[day].salesRevenue += sale.real(3);
        }
        return day;
    };
    const bool first = !m_salesPass.started;
    if (first) {
        for (db::Cursor keyless = db.cursor(keylessRows("sales", "total")); keyless.next();) {
            count(keyless);
        }
    }
    const KeyPage page = readKeyPage(db, "sales", "total", first, m_salesPass.after, keys, count);
    m_salesPass.active = page.more;
    if (page.last.isNull()) {
        return;
    }
    const QVariantList bounds{QString::fromUtf8(m_salesPass.after),
                              QString::fromUtf8(page.last.toByteArray())};
    mergeLines(
        page,
        db.cursor(linesOfPage("sale_id, product_id, quantity", "sale_items", "sale_id", first),
                  bounds),
        [this](qsizetype day, const db::Cursor& line) {
            if (line.isText(1)) {
                m_days[day].salesCost += line.real(2) * productCost(line.text(1));
            }
        });
    m_salesPass.after = page.last.toByteArray();
    m_salesPass.started = true;
}

void InsightsReader::stepRepairsByKey(db::Database& db, int keys) {
    // A repair of the period that is not cancelled counts in its day; its defects and
    // products cost there.
    const auto count = [this](const db::Cursor& repair) -> qsizetype {
        if ((repair.isText(1) && repair.text(1) == "Cancelled") || !repair.isText(2)) {
            return -1;
        }
        const qsizetype day = dayOf(repair.text(2));
        if (day >= 0) {
            ++m_days[day].repairCount;
            m_days[day].repairRevenue += repair.real(3);
        }
        return day;
    };
    const bool first = !m_repairsPass.started;
    if (first) {
        for (db::Cursor keyless = db.cursor(keylessRows("repairs", "total_amount"));
             keyless.next();) {
            count(keyless);
        }
    }
    const KeyPage page =
        readKeyPage(db, "repairs", "total_amount", first, m_repairsPass.after, keys, count);
    m_repairsPass.active = page.more;
    if (page.last.isNull()) {
        return;
    }
    const QVariantList bounds{QString::fromUtf8(m_repairsPass.after),
                              QString::fromUtf8(page.last.toByteArray())};
    // The defects of a repair are summed in SQL, in index order: one row per repair.
    mergeLines(page,
               db.cursor(linesOfPage("repair_id, TOTAL(cost_price)", "repair_defects", "repair_id",
                                     first, "GROUP BY repair_id"),
                         bounds),
               [this](qsizetype day, const db::Cursor& defects) {
                   m_days[day].repairCost += defects.real(1);
               });
    mergeLines(page,
               db.cursor(linesOfPage("repair_id, product_id, quantity", "repair_products",
                                     "repair_id", first),
                         bounds),
               [this](qsizetype day, const db::Cursor& line) {
                   if (line.isText(1)) {
                       m_days[day].repairCost += line.real(2) * productCost(line.text(1));
                   }
               });
    m_repairsPass.after = page.last.toByteArray();
    m_repairsPass.started = true;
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
