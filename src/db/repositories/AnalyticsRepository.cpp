#include "db/repositories/AnalyticsRepository.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/LineTimes.h"
#include "db/LocalDatabase.h"
#include "records/Sale.h"
#include "utils/Identifiers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <QThreadPool>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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

// The reader whose step is running on this thread, the queue of its sale lines and the sales
// of its lines without a product: the application aggregates add to them.
thread_local InsightsReader* runningReader = nullptr;
thread_local InsightsReader::SaleLineQueue* runningQueue = nullptr;
thread_local InsightsReader::ServiceSales* runningServiceSales = nullptr;

class RunningStep {
public:
    RunningStep(InsightsReader* reader, InsightsReader::SaleLineQueue* queue,
                InsightsReader::ServiceSales* serviceSales) {
        runningReader = reader;
        runningQueue = queue;
        runningServiceSales = serviceSales;
    }
    ~RunningStep() {
        runningReader = nullptr;
        runningQueue = nullptr;
        runningServiceSales = nullptr;
    }
    RunningStep(const RunningStep&) = delete;
    RunningStep& operator=(const RunningStep&) = delete;
};

QByteArrayView textOf(sqlite3_value* value) {
    // The bytes as stored: a text read as a blob needs no terminating copy.
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    return {bytes, qsizetype(sqlite3_value_bytes(value))};
}

InsightsReader::Figure figureOf(sqlite3_value* value) {
    return sqlite3_value_int(value) == 0 ? InsightsReader::Figure::Sales
                                         : InsightsReader::Figure::Repairs;
}

// The reader a function adds to, or nullptr (with the call failed) outside a step.
InsightsReader* readerOf(sqlite3_context* context) {
    if (runningReader == nullptr) {
        sqlite3_result_error(context, "figures read outside a step", -1);
    }
    return runningReader;
}

// kelvaro_figure_add(figure, day, revenue): one sale or repair of a day of the step.
void figureAdd(sqlite3_context* context, int, sqlite3_value** argv) {
    InsightsReader* reader = readerOf(context);
    if (reader == nullptr) {
        return;
    }
    reader->addActivity(figureOf(argv[0]), sqlite3_value_int(argv[1]),
                        sqlite3_value_double(argv[2]));
}

// kelvaro_figure_line(day, repair, time, product, quantity, own cost): one repair line, its
// cost the product's times the quantity, or its own without a product.
void figureLine(sqlite3_context* context, int, sqlite3_value** argv) {
    InsightsReader* reader = readerOf(context);
    if (reader == nullptr) {
        return;
    }
    if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        const bool hasProduct = sqlite3_value_type(argv[3]) != SQLITE_NULL;
        reader->addRepairLine(sqlite3_value_int(argv[0]), textOf(argv[1]), textOf(argv[2]),
                              hasProduct ? textOf(argv[3]) : QByteArrayView(), hasProduct,
                              sqlite3_value_double(argv[4]), sqlite3_value_double(argv[5]));
    }
}

// kelvaro_figure_cost(day, product, quantity, sale): one sale line; `sale` is given for a line
// without a product only.
void figureCost(sqlite3_context* context, int, sqlite3_value** argv) {
    InsightsReader* reader = readerOf(context);
    if (reader == nullptr) {
        return;
    }
    if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        reader->addSaleLine(sqlite3_value_int(argv[0]), textOf(argv[1]),
                            sqlite3_value_double(argv[2]));
    } else if (sqlite3_value_type(argv[3]) != SQLITE_NULL) {
        reader->addServiceLine(textOf(argv[3]));
    }
}

// The day statements walk the days (CROSS JOIN keeps them the outer loop) and, per day, one
// range of an index on time; each row is handed to an application aggregate, so no row
// leaves the engine and no GROUP BY sorts them. A sale with three lines counts its total once.
const QString salesByDay = QStringLiteral(
    "SELECT kelvaro_figure_add(0, d.k, x.total) FROM period_days d CROSS JOIN sales x "
    "WHERE x.status = 'completed' AND x.created_at BETWEEN d.s AND d.e");

// Sale lines are many and their exceptions few (refunds, lines written apart): every line of
// a day is costed, and what must not count is taken off afterwards. A line without a product
// names its sale, which may be a repair's advance or payment (see takeOffRepairSales); the
// engine reads the line's row for that only, the other lines come from the index alone.
const QString saleLinesByDay = QStringLiteral(
    "SELECT kelvaro_figure_cost(d.k, i.product_id, i.quantity, CASE WHEN i.product_id IS NULL "
    "THEN i.sale_id END) FROM period_days d CROSS JOIN sale_items i "
    "WHERE i.created_at BETWEEN d.s AND d.e");

// Of the sales given (a JSON array of ids), those a repair's advance or payment wrote, with
// their lines that name a product; j.key tells one sale's rows from the next one's. CROSS JOIN
// keeps the ids the outer loop: the engine would rather walk every completed sale.
const QString repairSalesAmong = QStringLiteral(
    "SELECT j.key, s.created_at, s.total, l.product_id, l.quantity FROM json_each(?) j "
    "CROSS JOIN sales s ON s.id = j.value LEFT JOIN sale_items l ON l.sale_id = s.id "
    "AND l.product_id IS NOT NULL WHERE s.status = 'completed' "
    "AND substr(s.transaction_id, 1, ?) = ?");

// The lines costed above that do not count: those of the step's sales in a status (the NULL
// one apart) and those listed as off their sale's time.
const QString saleLinesInStatus =
    QStringLiteral("SELECT s.created_at, l.product_id, l.quantity FROM sales s JOIN sale_items l "
                   "ON l.sale_id = s.id AND l.created_at = s.created_at WHERE s.status = ? "
                   "AND s.created_at BETWEEN ? AND ?");
const QString saleLinesWithoutStatus =
    QStringLiteral("SELECT s.created_at, l.product_id, l.quantity FROM sales s JOIN sale_items l "
                   "ON l.sale_id = s.id AND l.created_at = s.created_at WHERE s.status IS NULL "
                   "AND s.created_at BETWEEN ? AND ?");
const QString saleLinesOffTime =
    QStringLiteral("SELECT x.line_created_at, l.product_id, l.quantity FROM line_time_exceptions x "
                   "JOIN sale_items l ON l.id = x.line_id AND l.created_at = x.line_created_at "
                   "WHERE x.kind = 'sale_item' AND x.line_created_at BETWEEN ? AND ?");

const QString repairsByDay =
    QStringLiteral("SELECT kelvaro_figure_add(1, d.k, r.total_amount) FROM period_days d "
                   "CROSS JOIN repairs r WHERE r.created_at BETWEEN d.s AND d.e "
                   "AND r.status IS NOT 'Cancelled'");

const QString defectsByDay =
    QStringLiteral("SELECT kelvaro_figure_line(d.k, f.repair_id, f.created_at, NULL, 1, "
                   "f.cost_price) FROM period_days d CROSS JOIN repair_defects f "
                   "WHERE f.created_at BETWEEN d.s AND d.e");

const QString repairProductsByDay =
    QStringLiteral("SELECT kelvaro_figure_line(d.k, l.repair_id, l.created_at, l.product_id, "
                   "l.quantity, 0) FROM period_days d CROSS JOIN repair_products l "
                   "WHERE l.created_at BETWEEN d.s AND d.e");

// The listed lines whose parent falls on a day of the step, with their parent and what they
// cost; the line must still name that parent. `parentCheck` joins the parent where it must be
// checked in SQL. A repair's check is the step's cancelled repairs, in memory: its time never
// changes, and removing it removes its lines and their entries.
QString offTimeLines(const char* kind, const char* table, const char* parent,
                     const char* parentCheck, const char* costColumns) {
    return QStringLiteral("SELECT d.k, x.parent_id, %5 FROM period_days d CROSS JOIN "
                          "line_time_exceptions x JOIN %2 l ON l.id = x.line_id%4 "
                          "WHERE x.kind = '%1' AND x.parent_created_at BETWEEN d.s AND d.e "
                          "AND l.%3 = x.parent_id")
        .arg(QLatin1String(kind), QLatin1String(table), QLatin1String(parent),
             QLatin1String(parentCheck), QLatin1String(costColumns));
}

// Product costs a page at a time, in the table's own order.
const QString productCosts = QStringLiteral(
    "SELECT rowid, id, cost_price FROM products WHERE rowid > ? ORDER BY rowid LIMIT ?");

const QString marketplaceOrders =
    QStringLiteral("SELECT COUNT(*), TOTAL(supplier_price), TOTAL(selling_price - supplier_price) "
                   "FROM repair_marketplace_orders WHERE ordered_at BETWEEN ? AND ? "
                   "AND status IS NOT 'Cancelled'");

// The thread that reads the other half of a step: its own, so that the interface thread,
// waiting for it, never waits behind unrelated work queued on the shared pool.
QThreadPool* figuresThread() {
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return &pool;
}

std::string_view view(QByteArrayView bytes) {
    return {bytes.data(), size_t(bytes.size())};
}

// Eight bytes of an id as one word: a fixed-size copy is a single load, where a copy of a
// varying size is a library call.
quint64 wordAt(const char* bytes) {
    quint64 word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A hash for ids, hashed once per line of a year: eight bytes a round, every byte counted
// (ids may share long prefixes), with a final mix so the low bits spread. An id of eight
// bytes or more ends on its last eight, overlapping the round before.
size_t textHash(QByteArrayView text) {
    const char* bytes = text.data();
    const qsizetype size = text.size();
    quint64 hash = 0x9e3779b97f4a7c15ULL ^ quint64(size);
    const auto mix = [&hash](quint64 word) {
        hash = (hash ^ word) * 0xbf58476d1ce4e5b9ULL;
        hash ^= hash >> 29;
    };
    if (size < 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes, size_t(size));
        mix(word);
    } else {
        qsizetype at = 0;
        for (; at + 8 <= size; at += 8) {
            mix(wordAt(bytes + at));
        }
        if (at < size) {
            mix(wordAt(bytes + size - 8));
        }
    }
    hash *= 0x94d049bb133111ebULL;
    return size_t(hash ^ (hash >> 32));
}

// Whether two ids of the same size are the same, word by word as textHash reads them.
bool sameId(const char* a, const char* b, qsizetype size) {
    if (size < 8) {
        return std::memcmp(a, b, size_t(size)) == 0;
    }
    for (qsizetype at = 0; at + 8 <= size; at += 8) {
        if (wordAt(a + at) != wordAt(b + at)) {
            return false;
        }
    }
    return wordAt(a + size - 8) == wordAt(b + size - 8);
}

struct TextHash {
    size_t operator()(std::string_view text) const {
        return textHash(QByteArrayView(text.data(), qsizetype(text.size())));
    }
};

} // namespace

// What the lines of a step leave out: the lines of parents that do not count (a sale not
// completed, a cancelled repair), and the lines listed as off their parent's time (by parent
// and line time: every line of that parent at that time is listed).
class InsightsReader::LineFilter {
public:
    void clear() {
        m_parents.clear();
        m_offTime.clear();
        m_texts.clear();
    }
    void excludeParent(QByteArrayView parent) { m_parents.insert(keep(parent)); }
    void addOffTime(QByteArrayView parent, QByteArrayView time) {
        m_offTime[keep(parent)].push_back(keep(time));
    }
    bool excludesParent(QByteArrayView parent) const {
        return !m_parents.empty() && m_parents.count(view(parent)) > 0;
    }
    bool skips(QByteArrayView parent, QByteArrayView time) const {
        if (excludesParent(parent)) {
            return true;
        }
        if (m_offTime.empty()) {
            return false;
        }
        const auto listed = m_offTime.find(view(parent));
        return listed != m_offTime.end() &&
               std::find(listed->second.cbegin(), listed->second.cend(), view(time)) !=
                   listed->second.cend();
    }

private:
    std::string_view keep(QByteArrayView bytes) {
        m_texts.append(bytes.toByteArray());
        return view(m_texts.last());
    }

    QList<QByteArray> m_texts; // what the views point into (each text its own block)
    std::unordered_set<std::string_view, TextHash> m_parents;
    std::unordered_map<std::string_view, std::vector<std::string_view>, TextHash> m_offTime;
};

// The sales of a step's lines that name no product. A repair's advance or payment is stored as
// such a sale (one service line): these few are the ones checked, once the step's lines are
// read, so the many sales of the counter are never looked up one by one.
class InsightsReader::ServiceSales {
public:
    void add(QByteArrayView sale) { m_ids.emplace(sale.data(), size_t(sale.size())); }
    bool isEmpty() const { return m_ids.empty(); }
    // The ids as a JSON array, bound as one parameter whatever their number.
    QString json() const {
        QJsonArray ids;
        for (const std::string& id : m_ids) {
            ids.append(QString::fromUtf8(id.data(), qsizetype(id.size())));
        }
        return QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
    }

private:
    std::unordered_set<std::string> m_ids;
};

// Sale lines are costed a few lines after they arrive, so that what a look-up reads is on its
// way from memory before it is needed: a year is 750 000 look-ups in a table too large to stay
// in the cache. A line's slot is asked for when it arrives, the record that slot names half-way
// through the queue, and the cost is read when the line leaves. Lines leave in the order they
// came, so each day's cost is summed in the same order as without the queue.
class InsightsReader::SaleLineQueue {
public:
    explicit SaleLineQueue(InsightsReader& reader)
        : m_reader(reader) {}

    void push(qsizetype day, QByteArrayView id, double quantity) {
        if (m_count == Size) {
            leave();
        }
        const CostTable& costs = m_reader.m_productCosts;
        if (m_count >= Size / 2) {
            costs.prefetchRecord(m_lines[(m_first + m_count - Size / 2) % Size].hash);
        }
        Line& line = m_lines[(m_first + m_count) % Size];
        line.day = day;
        line.quantity = quantity;
        line.hash = textHash(id);
        line.id.assign(id.data(), size_t(id.size()));
        costs.prefetchSlot(line.hash);
        ++m_count;
    }
    // Costs every line still waiting: at the end of each statement.
    void flush() {
        while (m_count > 0) {
            leave();
        }
    }

private:
    static constexpr size_t Size = 16;
    struct Line {
        qsizetype day = 0;
        double quantity = 0;
        size_t hash = 0;
        std::string id; // the engine's text lasts only for its call
    };

    void leave() {
        const Line& line = m_lines[m_first];
        const double cost = m_reader.m_productCosts.value(
            QByteArrayView(line.id.data(), qsizetype(line.id.size())), line.hash);
        m_reader.m_dayData[line.day].salesCost += line.quantity * cost;
        m_first = (m_first + 1) % Size;
        --m_count;
    }

    InsightsReader& m_reader;
    std::array<Line, Size> m_lines;
    size_t m_first = 0;
    size_t m_count = 0;
};

InsightsPeriod insightsPeriod(const QDate& first, const QDate& last) {
    // The period ends one millisecond before the next local midnight, so a sale at
    // 23:59:59.500 still belongs to its day.
    return {isoTimestamp(localStart(first)),
            isoTimestamp(localStart(last.addDays(1)).toUTC().addMSecs(-1))};
}

struct InsightsReader::Views {
    db::Database::ImageStamp stamp;
    std::unique_ptr<db::Database> own;   // for the interface thread's half
    std::unique_ptr<db::Database> other; // for the other thread's half
};

InsightsReader::InsightsReader(db::LocalDatabase& database, const QString& startDate,
                               const QString& endDate)
    : m_database(database)
    , m_first(readDate(startDate))
    , m_last(readDate(endDate))
    , m_next(m_first)
    , m_repairFilter(std::make_unique<LineFilter>()) {
    // Each day from its local midnight to one millisecond before the next one.
    QDateTime dayStart = localStart(m_first).toUTC();
    for (QDate date = m_first; date <= m_last; date = date.addDays(1)) {
        const QDateTime nextStart = localStart(date.addDays(1)).toUTC();
        m_days.append(Day{date, isoTimestamp(dayStart).toLatin1(),
                          isoTimestamp(nextStart.addMSecs(-1)).toLatin1()});
        dayStart = nextStart;
    }
}

InsightsReader::~InsightsReader() = default;

bool InsightsReader::atEnd() const {
    if (m_days.isEmpty()) {
        return true;
    }
    return m_started && m_productCosts.isComplete() && m_next > m_last;
}

void InsightsReader::start(db::Database& db) {
    m_started = true;
    const InsightsPeriod period = insightsPeriod(m_first, m_last);
    const QList<db::ResultSet> orders = db.exec(marketplaceOrders, {period.start, period.end});
    if (!orders.isEmpty() && !orders.first().values.isEmpty()) {
        const QVariantList& row = orders.first().values.first();
        m_marketplace = {row.at(1).toDouble(), row.at(2).toDouble(), row.at(0).toLongLong()};
    }
    // The statuses sales have, one index look-up each: the lines of a sale in any status but
    // "completed" are left out, and these few are read by status and day.
    QVariant status = db.scalar(QStringLiteral("SELECT MIN(status) FROM sales"));
    while (status.isValid() && !status.isNull()) {
        if (status.toString() != QLatin1String("completed")) {
            m_saleStatuses.append(status.toString());
        }
        status =
            db.scalar(QStringLiteral("SELECT MIN(status) FROM sales WHERE status > ?"), {status});
    }
    m_salesWithoutStatus =
        db.scalar(QStringLiteral("SELECT 1 FROM sales WHERE status IS NULL LIMIT 1")).isValid();
}

void InsightsReader::defineAggregates(db::Database& db) {
    db.defineAggregate("kelvaro_figure_add", 3, figureAdd, nullptr);
    db.defineAggregate("kelvaro_figure_line", 6, figureLine, nullptr);
    db.defineAggregate("kelvaro_figure_cost", 4, figureCost, nullptr);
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
        m_productCosts.readSome(db, days * ProductsPerStepDay);
    } else {
        stepDays(db, days);
    }
    if (atEnd()) {
        m_views.reset();
    }
}

void InsightsReader::readFilters(db::Database& db, const QString& first, const QString& last) {
    m_repairFilter->clear();
    for (db::Cursor rows = db.cursor(QStringLiteral("SELECT id FROM repairs WHERE status = "
                                                    "'Cancelled' AND created_at BETWEEN ? AND ?"),
                                     {first, last});
         rows.next();) {
        if (rows.isText(0)) {
            m_repairFilter->excludeParent(rows.text(0));
        }
    }
    for (db::Cursor rows = db.cursor(
             QStringLiteral("SELECT parent_id, line_created_at FROM line_time_exceptions WHERE "
                            "kind IN ('repair_defect', 'repair_product') AND line_created_at "
                            "BETWEEN ? AND ?"),
             {first, last});
         rows.next();) {
        m_repairFilter->addOffTime(rows.isText(0) ? rows.text(0) : QByteArrayView(), rows.text(1));
    }
}

void InsightsReader::takeOffSaleLines(db::Database& db, const QString& first, const QString& last) {
    const auto takeOff = [&](const QString& sql, const QVariantList& params) {
        for (db::Cursor lines = db.cursor(sql, params); lines.next();) {
            const qsizetype day = dayOf(lines.text(0));
            if (day >= 0 && lines.isText(1)) {
                m_dayData[day].salesCost -= lines.real(2) * m_productCosts.value(lines.text(1));
            }
        }
    };
    for (const QString& status : m_saleStatuses) {
        takeOff(saleLinesInStatus, {status, first, last});
    }
    if (m_salesWithoutStatus) {
        takeOff(saleLinesWithoutStatus, {first, last});
    }
    takeOff(saleLinesOffTime, {first, last});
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

void InsightsReader::stepDays(db::Database& db, int days) {
    const QDate stop = std::min(m_next.addDays(days - 1), m_last);
    const qsizetype base = m_first.daysTo(m_next);
    const qsizetype count = m_next.daysTo(stop) + 1;
    // The rows of days [from, to) of the period, by their index in it.
    const auto dayRows = [this](qsizetype from, qsizetype to) {
        QVariantList params;
        for (qsizetype i = from; i < to; ++i) {
            const Day& day = m_days.at(i);
            params << i << QString::fromLatin1(day.first) << QString::fromLatin1(day.last);
        }
        return params;
    };
    const QString first = QString::fromLatin1(m_days.at(base).first);
    const QString last = QString::fromLatin1(m_days.at(base + count - 1).last);
    // Each half of the days is read by its own core on a connection of its own, in place:
    // nothing writes while this step runs, and each day is summed by one thread alone. A
    // view reads pages where they lie, where the database's own connection copies each one.
    // Opening a view parses the schema, so views last from step to step until something
    // writes or the database is replaced (an import).
    const db::Database::ImageStamp stamp = db.imageStamp();
    if (!m_views || m_views->stamp != stamp) {
        m_views = std::make_unique<Views>();
        m_views->stamp = stamp;
        m_views->own = db.readOnlyView();
    }
    if (count > 1 && m_views->own && !m_views->other) {
        m_views->other = db.readOnlyView();
    }
    db::Database& own = m_views->own ? *m_views->own : db;
    db::Database* other = count > 1 ? m_views->other.get() : nullptr;
    for (db::Database* connection : {&own, other}) {
        if (connection != nullptr) {
            defineAggregates(*connection);
        }
    }
    readFilters(own, first, last);
    m_dayData = m_days.data();
    // Everything of days [from, to) adds to those days alone.
    const auto readDays = [&](db::Database& target, qsizetype from, qsizetype to) {
        const QString table = dayTable(int(to - from));
        const QVariantList params = dayRows(from, to);
        ServiceSales serviceSales;
        {
            SaleLineQueue saleLines(*this);
            const RunningStep running(this, &saleLines, &serviceSales);
            for (const QString* statement : {&salesByDay, &saleLinesByDay, &repairsByDay,
                                             &defectsByDay, &repairProductsByDay}) {
                target.run(table + *statement, params);
                saleLines.flush();
            }
        }
        takeOffSaleLines(target, QString::fromLatin1(m_days.at(from).first),
                         QString::fromLatin1(m_days.at(to - 1).last));
        readOffTimeLines(target, table, params, serviceSales);
        takeOffRepairSales(target, from, to, serviceSales);
    };
    const qsizetype middle = base + count / 2;
    if (other != nullptr) {
        std::exception_ptr laterError;
        QFuture<void> later = QtConcurrent::run(figuresThread(), [&] {
            try {
                readDays(*other, middle, base + count);
            } catch (...) {
                laterError = std::current_exception();
            }
        });
        try {
            readDays(own, base, middle);
        } catch (...) {
            later.waitForFinished();
            throw;
        }
        later.waitForFinished();
        if (laterError) {
            std::rethrow_exception(laterError);
        }
    } else {
        readDays(own, base, base + count);
    }
    m_next = stop.addDays(1);
}

void InsightsReader::readOffTimeLines(db::Database& db, const QString& table,
                                      const QVariantList& params, ServiceSales& serviceSales) {
    struct Kind {
        QString sql;
        Figure figure;
        bool defects;
    };
    const Kind kinds[] = {
        {offTimeLines("sale_item", "sale_items", "sale_id",
                      " JOIN sales p ON p.id = x.parent_id AND p.created_at = "
                      "x.parent_created_at AND p.status = 'completed'",
                      "l.product_id, l.quantity"),
         Figure::Sales, false},
        {offTimeLines("repair_defect", "repair_defects", "repair_id", "", "NULL, l.cost_price"),
         Figure::Repairs, true},
        {offTimeLines("repair_product", "repair_products", "repair_id", "",
                      "l.product_id, l.quantity"),
         Figure::Repairs, false},
    };
    for (const Kind& kind : kinds) {
        for (db::Cursor lines = db.cursor(table + kind.sql, params); lines.next();) {
            if (kind.figure == Figure::Repairs &&
                m_repairFilter->excludesParent(lines.isText(1) ? lines.text(1)
                                                               : QByteArrayView())) {
                continue;
            }
            if (kind.figure == Figure::Sales && !lines.isText(2) && lines.isText(1)) {
                serviceSales.add(lines.text(1));
            }
            Day& day = m_dayData[lines.integer(0)];
            const double cost = kind.defects ? lines.real(3)
                                : lines.isText(2)
                                    ? lines.real(3) * m_productCosts.value(lines.text(2))
                                    : 0;
            (kind.figure == Figure::Sales ? day.salesCost : day.repairCost) += cost;
        }
    }
}

void InsightsReader::takeOffRepairSales(db::Database& db, qsizetype from, qsizetype to,
                                        const ServiceSales& serviceSales) {
    if (serviceSales.isEmpty()) {
        return;
    }
    const QString prefix = QString::fromLatin1(RepairSalePrefix);
    qint64 previous = -1;
    for (db::Cursor rows =
             db.cursor(repairSalesAmong, {serviceSales.json(), prefix.size(), prefix});
         rows.next();) {
        // A sale counts on its own day, so the half of the step holding that day takes it off
        // (a line written off its sale's time may name a sale of another day).
        const qsizetype day = dayOf(rows.text(1));
        if (day < from || day >= to) {
            continue;
        }
        Day& d = m_dayData[day];
        if (rows.integer(0) != previous) {
            previous = rows.integer(0);
            d.salesRevenue -= rows.real(2);
            --d.salesCount;
        }
        if (rows.isText(3)) {
            d.salesCost -= rows.real(4) * m_productCosts.value(rows.text(3));
        }
    }
}

void InsightsReader::addServiceLine(QByteArrayView sale) {
    runningServiceSales->add(sale);
}

void InsightsReader::addActivity(Figure figure, qsizetype day, double revenue) {
    Day& d = m_dayData[day];
    if (figure == Figure::Sales) {
        ++d.salesCount;
        d.salesRevenue += revenue;
    } else {
        ++d.repairCount;
        d.repairRevenue += revenue;
    }
}

void InsightsReader::addSaleLine(qsizetype day, QByteArrayView product, double quantity) {
    runningQueue->push(day, product, quantity);
}

void InsightsReader::addRepairLine(qsizetype day, QByteArrayView repair, QByteArrayView time,
                                   QByteArrayView product, bool hasProduct, double quantity,
                                   double ownCost) {
    if (m_repairFilter->skips(repair, time)) {
        return;
    }
    m_dayData[day].repairCost += hasProduct ? quantity * m_productCosts.value(product) : ownCost;
}

void InsightsReader::CostTable::readSome(db::Database& db, int rows) {
    int read = 0;
    for (db::Cursor products = db.cursor(productCosts, {m_afterRowid, rows}); products.next();) {
        ++read;
        m_afterRowid = products.integer(0);
        if (products.isText(1)) {
            const QByteArrayView id = products.text(1);
            Entry entry{products.real(2), quint32(id.size())};
            const qsizetype head = std::min<qsizetype>(id.size(), HeadBytes);
            std::memcpy(entry.head, id.data(), size_t(head));
            if (id.size() > head) {
                m_tails.emplace(quint32(m_entries.size()), id.sliced(head).toByteArray());
            }
            m_entries.push_back(entry);
            m_hashes.push_back(textHash(id));
        }
    }
    if (read == rows) {
        return;
    }
    m_complete = true;
    size_t capacity = 16;
    while (capacity < m_entries.size() * 2) {
        capacity *= 2;
    }
    m_slots.assign(capacity, Slot{});
    m_mask = capacity - 1;
    for (size_t entry = 0; entry < m_entries.size(); ++entry) {
        const size_t hash = m_hashes[entry];
        size_t i = hash & m_mask;
        while (m_slots[i].entry != Empty) {
            i = (i + 1) & m_mask;
        }
        m_slots[i] = {quint32(hash >> 32), quint32(entry)};
    }
    m_hashes = {};
}

void InsightsReader::CostTable::prefetchSlot(size_t hash) const {
    if (!m_slots.empty()) {
        __builtin_prefetch(&m_slots[hash & m_mask]);
    }
}

quint32 InsightsReader::CostTable::nextTagged(size_t hash, size_t& slot) const {
    if (m_slots.empty()) {
        return Empty;
    }
    const auto tag = quint32(hash >> 32);
    for (;; slot = (slot + 1) & m_mask) {
        const Slot found = m_slots[slot];
        if (found.entry == Empty || found.tag == tag) {
            slot = (slot + 1) & m_mask;
            return found.entry;
        }
    }
}

void InsightsReader::CostTable::prefetchRecord(size_t hash) const {
    size_t slot = hash & m_mask;
    if (const quint32 entry = nextTagged(hash, slot); entry != Empty) {
        // A record may straddle two cache lines.
        const auto* record = reinterpret_cast<const char*>(&m_entries[entry]);
        __builtin_prefetch(record);
        __builtin_prefetch(record + sizeof(Entry) - 1);
    }
}

double InsightsReader::CostTable::value(QByteArrayView id) const {
    return value(id, textHash(id));
}

double InsightsReader::CostTable::value(QByteArrayView id, size_t hash) const {
    const qsizetype head = std::min<qsizetype>(id.size(), HeadBytes);
    size_t slot = hash & m_mask;
    for (quint32 index = nextTagged(hash, slot); index != Empty; index = nextTagged(hash, slot)) {
        const Entry& entry = m_entries[index];
        if (entry.size != quint32(id.size()) || !sameId(entry.head, id.data(), head)) {
            continue;
        }
        if (id.size() == head) {
            return entry.cost;
        }
        const auto tail = m_tails.find(index);
        if (tail != m_tails.end() && QByteArrayView(tail->second) == id.sliced(head)) {
            return entry.cost;
        }
    }
    return 0;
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

QDate AnalyticsRepository::firstRecordDay() const {
    const QVariant first = m_database.getDatabase().scalar(
        QStringLiteral("SELECT MIN(t) FROM (SELECT MIN(created_at) AS t FROM sales "
                       "UNION ALL SELECT MIN(created_at) FROM repairs)"));
    if (first.isNull()) {
        return {};
    }
    const QDateTime at = QDateTime::fromString(first.toString(), Qt::ISODateWithMs);
    return at.isValid() ? at.toLocalTime().date() : QDate();
}

} // namespace kelvaro
