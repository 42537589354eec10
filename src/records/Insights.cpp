/*
 * Writes insights figures to JSON and reads them back with all-or-nothing checks. toJson nests
 * each group under its own key and writes chart points with ISO dates. fromJson first checks that
 * every expected number in the four figure groups is present and that `series.points` is an array.
 * It then parses each point and rejects the whole object if any point has a bad date or a missing
 * number. statsJson and statsFrom give sales and repairs the same shape, so toJson's output passes
 * fromJson's checks when every point's date is valid.
 */
#include "records/Insights.h"

#include <QJsonArray>

#include <algorithm>

namespace kelvaro {

namespace {

QJsonObject statsJson(const InsightStats& stats) {
    return {{QStringLiteral("revenue"), stats.revenue},
            {QStringLiteral("cost"), stats.cost},
            {QStringLiteral("profit"), stats.profit},
            {QStringLiteral("count"), stats.count}};
}

// isDouble holds for any JSON number, integral counts included, so `"count": 3` passes. A string
// such as "3", a null or a missing key fails.
bool hasNumbers(const QJsonObject& json, std::initializer_list<const char*> keys) {
    return std::all_of(keys.begin(), keys.end(),
                       [&](const char* key) { return json.value(QLatin1String(key)).isDouble(); });
}

// Callers check the keys with hasNumbers first. The count goes through toInteger, so a fractional
// count such as 2.5 reads as 0.
InsightStats statsFrom(const QJsonObject& json) {
    return {json.value(QStringLiteral("revenue")).toDouble(),
            json.value(QStringLiteral("cost")).toDouble(),
            json.value(QStringLiteral("profit")).toDouble(),
            json.value(QStringLiteral("count")).toInteger()};
}

} // namespace

QJsonObject InsightsData::toJson() const {
    QJsonArray points;
    for (const RevenuePoint& point : series.points) {
        // Dates are ISO text so fromJson can read them back with Qt::ISODate; an invalid date
        // writes empty text, which fromJson then rejects.
        points.append(QJsonObject{{QStringLiteral("start"), point.start.toString(Qt::ISODate)},
                                  {QStringLiteral("salesRevenue"), point.salesRevenue},
                                  {QStringLiteral("repairRevenue"), point.repairRevenue},
                                  {QStringLiteral("cost"), point.cost}});
    }
    return {
        {QStringLiteral("sales"), statsJson(sales)},
        {QStringLiteral("repairs"), statsJson(repairs)},
        {QStringLiteral("marketplace"),
         QJsonObject{{QStringLiteral("spend"), marketplace.spend},
                     {QStringLiteral("projectedGain"), marketplace.projectedGain},
                     {QStringLiteral("count"), marketplace.count}}},
        {QStringLiteral("summary"),
         QJsonObject{{QStringLiteral("totalRevenue"), summary.totalRevenue},
                     {QStringLiteral("totalCost"), summary.totalCost},
                     {QStringLiteral("totalProfit"), summary.totalProfit},
                     {QStringLiteral("margin"), summary.margin}}},
        {QStringLiteral("series"), QJsonObject{{QStringLiteral("byMonth"), series.byMonth},
                                               {QStringLiteral("points"), points}}},
    };
}

std::optional<InsightsData> InsightsData::fromJson(const QJsonObject& json) {
    // A missing or non-object group becomes an empty object, which fails hasNumbers below, so
    // absence needs no separate test.
    const QJsonObject sales = json.value(QStringLiteral("sales")).toObject();
    const QJsonObject repairs = json.value(QStringLiteral("repairs")).toObject();
    const QJsonObject marketplace = json.value(QStringLiteral("marketplace")).toObject();
    const QJsonObject summary = json.value(QStringLiteral("summary")).toObject();
    const QJsonObject series = json.value(QStringLiteral("series")).toObject();
    // Every group must carry all its numbers before anything is read, so partly filled data is
    // never returned.
    if (!hasNumbers(sales, {"revenue", "cost", "profit", "count"}) ||
        !hasNumbers(repairs, {"revenue", "cost", "profit", "count"}) ||
        !hasNumbers(marketplace, {"spend", "projectedGain", "count"}) ||
        !hasNumbers(summary, {"totalRevenue", "totalCost", "totalProfit", "margin"}) ||
        !series.value(QStringLiteral("points")).isArray()) {
        return std::nullopt;
    }
    InsightsData data;
    data.sales = statsFrom(sales);
    data.repairs = statsFrom(repairs);
    data.marketplace = {marketplace.value(QStringLiteral("spend")).toDouble(),
                        marketplace.value(QStringLiteral("projectedGain")).toDouble(),
                        marketplace.value(QStringLiteral("count")).toInteger()};
    data.summary = {summary.value(QStringLiteral("totalRevenue")).toDouble(),
                    summary.value(QStringLiteral("totalCost")).toDouble(),
                    summary.value(QStringLiteral("totalProfit")).toDouble(),
                    summary.value(QStringLiteral("margin")).toDouble()};
    // byMonth is not checked: a missing or non-boolean value reads as false, meaning daily bars.
    data.series.byMonth = series.value(QStringLiteral("byMonth")).toBool();
    for (const QJsonValue& value : series.value(QStringLiteral("points")).toArray()) {
        // A non-object entry becomes an empty object and fails the checks below.
        const QJsonObject point = value.toObject();
        const QDate start =
            QDate::fromString(point.value(QStringLiteral("start")).toString(), Qt::ISODate);
        // One bad point rejects the whole data, not just that point.
        if (!start.isValid() || !hasNumbers(point, {"salesRevenue", "repairRevenue", "cost"})) {
            return std::nullopt;
        }
        data.series.points.append({start, point.value(QStringLiteral("salesRevenue")).toDouble(),
                                   point.value(QStringLiteral("repairRevenue")).toDouble(),
                                   point.value(QStringLiteral("cost")).toDouble()});
    }
    return data;
}

} // namespace kelvaro
