#pragma once

#include "db/repositories/Insights.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

#include <vector>

namespace kelvaro::db {
class Database;
class LocalDatabase;
} // namespace kelvaro::db

namespace kelvaro {

// The UTC bounds of a period of local calendar days: from the first day at 00:00:00.000 to
// the last at 23:59:59.999, local time, as ISO 8601 UTC texts (both included).
struct InsightsPeriod {
    QString start;
    QString end;
};
InsightsPeriod insightsPeriod(const QDate& first, const QDate& last);

// Reads the figures of a period in short steps, so that no single step holds the interface
// thread long even over a year of a busy shop. Costs need every line of the period's sales and
// repairs with its product's cost: product costs are read once into memory (the first steps),
// and sales and repairs are each read in one of two ways, whichever touches fewer rows:
// - by day: counts and revenue summed in SQL one row per day, and the lines of each day's
//   sales or repairs, one index look-up per sale or repair;
// - by key: one ordered pass over all sales (or repairs) by id, from an index that holds what
//   decides whether and where each counts, merged with their lines read in the same order. Ids
//   are random, so a short period would look up lines all over the index anyway; for a long
//   one the ordered pass is several times cheaper.
// Both give the same figures; the totals and the chart's bars are sums of the day rows. A
// step looks the open database up afresh, so a replaced database (an import) is simply read.
class InsightsReader {
public:
    enum class Plan { Auto, ByDay, ByKey };

    // Dates as "yyyy-MM-dd" local days; an end before the start holds nothing. Throws
    // DbError for a text that is not a date.
    // An ordered pass reads `keysPerStepDay` ids per day of a step.
    InsightsReader(db::LocalDatabase& database, const QString& startDate, const QString& endDate,
                   Plan plan = Plan::Auto, int keysPerStepDay = KeysPerStepDay);

    bool atEnd() const;
    // Reads the next `days` days (1 to MaxStepDays), or as much of an ordered pass.
    void step(int days = DefaultStepDays);
    // The figures read so far; complete once atEnd().
    InsightsData result() const;

    // A first step of one day: a day of a busy shop's sales, read by look-ups, already takes
    // a few milliseconds; a caller sizing its steps by time grows them from there.
    static constexpr int DefaultStepDays = 1;
    // Longer steps gain nothing and make the statement's list of days long.
    static constexpr int MaxStepDays = 31;
    // Ids of an ordered pass read per day of a step, and product costs (five times as many),
    // so that a day of each takes about as long as a day of a busy shop read by look-ups: a
    // caller sizing its steps by time keeps its pace from one kind of step to the next.
    static constexpr int KeysPerStepDay = 3000;
    static constexpr int ProductsPerKey = 5;

private:
    struct Day {
        QDate date;
        QByteArray first; // the first and last instants, as ISO 8601 UTC texts
        QByteArray last;
        double salesRevenue = 0;
        double salesCost = 0;
        qint64 salesCount = 0;
        double repairRevenue = 0;
        double repairCost = 0;
        qint64 repairCount = 0;
    };
    // One ordered pass: the last id read, and whether it is over.
    struct KeyPass {
        bool active = false;
        bool started = false;
        QByteArray after;
    };

    void start(db::Database& db);
    void stepDays(db::Database& db, int days);
    void stepSalesByKey(db::Database& db, int keys);
    void stepRepairsByKey(db::Database& db, int keys);
    // The day of an instant of the period, or -1 when it falls in none.
    qsizetype dayOf(QByteArrayView instant) const;
    double productCost(QByteArrayView productId) const;

    // Product costs by id, laid out for a look-up per line: the ids in one block and an
    // open-addressing table of their hashes beside the costs.
    class CostTable {
    public:
        // Reads the next `rows` products (in rowid order); the table is built after the last.
        void readSome(db::Database& db, int rows);
        bool isComplete() const { return m_complete; }
        // 0 for an id that is no product.
        double value(QByteArrayView id) const;

    private:
        static constexpr quint32 Empty = ~0U;
        struct Slot {
            size_t hash = 0;
            quint32 offset = Empty;
            quint32 size = 0;
            double cost = 0;
        };
        QByteArray m_ids;
        std::vector<Slot> m_read;
        std::vector<Slot> m_slots;
        size_t m_mask = 0;
        qint64 m_afterRowid = 0;
        bool m_complete = false;
    };

    db::LocalDatabase& m_database;
    Plan m_plan;
    int m_keysPerStepDay;
    QDate m_first;
    QDate m_last;
    QDate m_next;
    bool m_started = false;
    bool m_salesByKey = false;
    bool m_repairsByKey = false;
    QList<Day> m_days;
    CostTable m_productCosts;
    KeyPass m_salesPass;
    KeyPass m_repairsPass;
    MarketplaceInsights m_marketplace;
};

// The shop's figures, computed by SQL on demand; nothing is stored in advance.
class AnalyticsRepository {
public:
    explicit AnalyticsRepository(db::LocalDatabase& database);

    // Sales, repairs (cancelled ones left out), marketplace parts and the summary of the
    // local days from `startDate` to `endDate` ("yyyy-MM-dd"), with the chart's series.
    InsightsData getInsights(const QString& startDate, const QString& endDate) const;

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
