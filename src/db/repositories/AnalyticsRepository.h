#pragma once

#include "db/repositories/Insights.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kelvaro::db {
class LocalDatabase;
}

namespace kelvaro {

// The UTC bounds of a period of local calendar days: from the first day at 00:00:00.000 to
// the last at 23:59:59.999, local time, as ISO 8601 UTC texts (both included).
struct InsightsPeriod {
    QString start;
    QString end;
};
InsightsPeriod insightsPeriod(const QDate& first, const QDate& last);

// Reads the figures of a period a few days at a time, so that no single step holds the
// interface thread long even over a year of a busy shop. Each step aggregates its days in
// SQL, one row per day; the totals and the chart's bars are sums of those day rows. A step
// looks the open database up afresh, so a replaced database (an import) is simply read.
class InsightsReader {
public:
    // Dates as "yyyy-MM-dd" local days; an end before the start holds nothing. Throws
    // DbError for a text that is not a date.
    InsightsReader(db::LocalDatabase& database, const QString& startDate, const QString& endDate);

    bool atEnd() const { return m_next > m_last; }
    // Reads the next `days` days (1 to MaxStepDays).
    void step(int days = DefaultStepDays);
    // The figures read so far; complete once atEnd().
    InsightsData result() const;

    static constexpr int DefaultStepDays = 7;
    // Longer steps gain nothing and make the statement's list of days long.
    static constexpr int MaxStepDays = 31;

private:
    struct Day {
        QDate date;
        double salesRevenue = 0;
        double salesCost = 0;
        qint64 salesCount = 0;
        double repairRevenue = 0;
        double repairCost = 0;
        qint64 repairCount = 0;
    };

    db::LocalDatabase& m_database;
    QDate m_first;
    QDate m_last;
    QDate m_next;
    QList<Day> m_days;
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
