#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kelvaro {

// Revenue, cost, profit and number of one kind of activity over a period.
struct InsightStats {
    double revenue = 0;
    double cost = 0;
    double profit = 0;
    qint64 count = 0;

    friend bool operator==(const InsightStats&, const InsightStats&) = default;
};

// Marketplace parts ordered for repairs over a period (not part of the summary).
struct MarketplaceInsights {
    double spend = 0;
    double projectedGain = 0;
    qint64 count = 0;

    friend bool operator==(const MarketplaceInsights&, const MarketplaceInsights&) = default;
};

// Sales and repairs together.
struct InsightsSummary {
    double totalRevenue = 0;
    double totalCost = 0;
    double totalProfit = 0;
    double margin = 0; // percent of the revenue; 0 without revenue

    friend bool operator==(const InsightsSummary&, const InsightsSummary&) = default;
};

// One bar of the revenue chart: a local day, or a local month when the period is long.
struct RevenuePoint {
    QDate start; // the first day the bar covers (within the period)
    double salesRevenue = 0;
    double repairRevenue = 0;
    double cost = 0; // of those sales and repairs

    double revenue() const { return salesRevenue + repairRevenue; }
    double profit() const { return revenue() - cost; }
    friend bool operator==(const RevenuePoint&, const RevenuePoint&) = default;
};

struct RevenueSeries {
    // Periods longer than this many days are drawn one bar per month.
    static constexpr int MaxDailyBars = 62;

    bool byMonth = false;
    QList<RevenuePoint> points; // oldest first, one per day (or month) of the period

    friend bool operator==(const RevenueSeries&, const RevenueSeries&) = default;
};

// The figures of a period (InsightsData), with the chart's series beside them.
struct InsightsData {
    InsightStats sales;   // the counter's sales: a repair's advances and payments are not here
    InsightStats repairs; // the whole amount of the repairs taken in, paid or not
    MarketplaceInsights marketplace;
    InsightsSummary summary;
    RevenueSeries series;

    QJsonObject toJson() const;
    // nullopt when `json` does not hold insights figures.
    static std::optional<InsightsData> fromJson(const QJsonObject& json);
    friend bool operator==(const InsightsData&, const InsightsData&) = default;
};

} // namespace kelvaro
