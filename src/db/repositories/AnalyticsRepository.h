#pragma once

#include "records/Insights.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <unordered_map>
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
// repairs with its product's cost. Product costs are read once into memory (the first steps);
// then each step reads a run of days:
// - sales and repairs of each day, counted and summed from an index on their time;
// - their lines by the lines' own time, one contiguous range of an index per table, costed
//   in the engine by an application aggregate that adds each line to its day. A line carries
//   its parent's time, except the few listed in line_time_exceptions (see LineTimes.h): those
//   are left out of the ranges and counted on their parent's day instead;
// - the lines of sales not completed and of cancelled repairs do not count: a repair line is
//   checked against the day's cancelled repairs as it is costed, while sale lines (many, with
//   few such exceptions) are all costed and the exceptions taken off afterwards;
// - sales are the counter's only: the advances and payments a repair records as sales are
//   already inside that repair's amount. They are found among the sales of the lines that name
//   no product (theirs is a single service line) and taken off with their lines.
// The totals and the chart's bars are sums of the day rows. A step looks the open database up
// afresh, so a replaced database (an import) is simply read.
class InsightsReader {
public:
    // Dates as "yyyy-MM-dd" local days; an end before the start holds nothing. Throws
    // DbError for a text that is not a date.
    InsightsReader(db::LocalDatabase& database, const QString& startDate, const QString& endDate);
    ~InsightsReader();
    InsightsReader(const InsightsReader&) = delete;
    InsightsReader& operator=(const InsightsReader&) = delete;

    bool atEnd() const;
    // Reads the next `days` days (1 to MaxStepDays), or as many product costs.
    void step(int days = DefaultStepDays);
    // The figures read so far; complete once atEnd().
    InsightsData result() const;

    // A first step of one day; a caller sizing its steps by time grows them from there.
    static constexpr int DefaultStepDays = 1;
    // Longer steps gain nothing and make the statement's list of days long.
    static constexpr int MaxStepDays = 31;
    // Product costs read per day of a step: about as long as a day of a busy shop's figures,
    // so a caller sizing its steps by time keeps its pace from one kind of step to the next.
    static constexpr int ProductsPerStepDay = 15000;

    // Which figure an application aggregate adds to; public for the aggregate itself.
    enum class Figure { Sales, Repairs };
    class LineFilter;
    class SaleLineQueue;
    class ServiceSales;
    void addActivity(Figure figure, qsizetype day, double revenue);
    void addSaleLine(qsizetype day, QByteArrayView product, double quantity);
    // A sale line without a product, of the sale `sale`.
    void addServiceLine(QByteArrayView sale);
    void addRepairLine(qsizetype day, QByteArrayView repair, QByteArrayView time,
                       QByteArrayView product, bool hasProduct, double quantity, double ownCost);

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

    void start(db::Database& db);
    void stepDays(db::Database& db, int days);
    // Fills the repairs' filter with what their lines in [first, last] must leave out.
    void readFilters(db::Database& db, const QString& first, const QString& last);
    // Takes off the sale lines of [first, last] that were costed but do not count.
    void takeOffSaleLines(db::Database& db, const QString& first, const QString& last);
    // The day of an instant of the period, or -1 when it falls in none.
    qsizetype dayOf(QByteArrayView instant) const;
    // The lines listed as off their parent's time whose parent falls in the step; the sales of
    // those without a product join `serviceSales`.
    void readOffTimeLines(db::Database& db, const QString& table, const QVariantList& params,
                          ServiceSales& serviceSales);
    // Takes off, from days [from, to), the sales among `serviceSales` that a repair's advance
    // or payment wrote, with the cost of their lines.
    void takeOffRepairSales(db::Database& db, qsizetype from, qsizetype to,
                            const ServiceSales& serviceSales);
    static void defineAggregates(db::Database& db);

    // Product costs by id, laid out for a look-up per line: the ids in one block and an
    // open-addressing table of their hashes beside the costs.
    class CostTable {
    public:
        // Reads the next `rows` products (in rowid order); the table is built after the last.
        void readSome(db::Database& db, int rows);
        bool isComplete() const { return m_complete; }
        // 0 for an id that is no product; `hash` is textHash(id).
        double value(QByteArrayView id) const;
        double value(QByteArrayView id, size_t hash) const;
        // Asks the memory for what a look-up of `hash` reads: its slot, or once the slot is
        // at hand, the record it names.
        void prefetchSlot(size_t hash) const;
        void prefetchRecord(size_t hash) const;

    private:
        static constexpr quint32 Empty = ~0U;
        // An id's first bytes lie beside its cost, so a look-up reads one small record: ids
        // are mostly 36-character UUIDs. Longer ones keep the rest apart.
        static constexpr int HeadBytes = 36;
        struct Entry {
            double cost = 0;
            quint32 size = 0;
            char head[HeadBytes] = {};
        };
        // The open-addressing table, 8 bytes a slot; a look-up reads a slot, then a record.
        struct Slot {
            quint32 tag = 0; // the hash's high half
            quint32 entry = Empty;
        };
        std::vector<Entry> m_entries;
        std::vector<size_t> m_hashes;                    // by entry, until the table is built
        std::unordered_map<quint32, QByteArray> m_tails; // past the head, by entry
        // The entry of the first slot from `slot` on that holds the hash's tag, or Empty where
        // the probe ends; `slot` moves past it, so a caller probes on by calling again.
        quint32 nextTagged(size_t hash, size_t& slot) const;

        std::vector<Slot> m_slots;
        size_t m_mask = 0;
        qint64 m_afterRowid = 0;
        bool m_complete = false;
    };

    // The connections a step reads on, kept from one step to the next (see stepDays).
    struct Views;
    std::unique_ptr<Views> m_views;
    db::LocalDatabase& m_database;
    QDate m_first;
    QDate m_last;
    QDate m_next;
    bool m_started = false;
    QList<Day> m_days;
    // The days as the application aggregates add to them (by index in the period), from both
    // threads of a step: each adds to its own days only.
    Day* m_dayData = nullptr;
    QStringList m_saleStatuses; // every status a sale has besides "completed"
    bool m_salesWithoutStatus = false;
    CostTable m_productCosts;
    std::unique_ptr<LineFilter> m_repairFilter;
    MarketplaceInsights m_marketplace;
};

// The shop's figures, computed by SQL on demand; nothing is stored in advance.
class AnalyticsRepository {
public:
    explicit AnalyticsRepository(db::LocalDatabase& database);

    // Counter sales (a repair's advances and payments left out: its whole amount counts under
    // repairs), repairs (cancelled ones left out), marketplace parts and the summary of the
    // local days from `startDate` to `endDate` ("yyyy-MM-dd"), with the chart's series.
    InsightsData getInsights(const QString& startDate, const QString& endDate) const;

    // The local day of the shop's first sale or repair; null while there is none. Served by
    // the creation-time indexes: two index look-ups, whatever the size.
    QDate firstRecordDay() const;

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
