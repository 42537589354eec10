/*
 * Display helpers for marketplace part data. Two fixed tables map quality-grade and part-category
 * codes to labels, and a shared linear lookup falls back to the raw code. A price formatter turns
 * a JSON price into text with the currency added.
 */
#include "api/MarketplaceLabels.h"

namespace kelvaro::api {

// A function-local static, so the table is built on first use and every call returns the same
// list.
const QList<std::pair<QString, QString>>& qualityGrades() {
    static const QList<std::pair<QString, QString>> grades{
        {QStringLiteral("OEM"), QStringLiteral("Original (OEM)")},
        {QStringLiteral("PREMIUM"), QStringLiteral("Premium")},
        {QStringLiteral("STANDARD"), QStringLiteral("Standard")},
        {QStringLiteral("ECONOMY"), QStringLiteral("Budget")}};
    return grades;
}

const QList<std::pair<QString, QString>>& partCategories() {
    static const QList<std::pair<QString, QString>> categories{
        {QStringLiteral("SCREEN"), QStringLiteral("Écran")},
        {QStringLiteral("BATTERY"), QStringLiteral("Batterie")},
        {QStringLiteral("CHARGING_PORT"), QStringLiteral("Port de charge")},
        {QStringLiteral("CAMERA"), QStringLiteral("Caméra")},
        {QStringLiteral("SPEAKER"), QStringLiteral("Haut-parleur")},
        {QStringLiteral("MOTHERBOARD"), QStringLiteral("Carte mère")}};
    return categories;
}

namespace {

// Scans the table in order and returns the first label whose code matches exactly, including case.
// Any other value, including an empty string, is returned as it came.
QString lookup(const QList<std::pair<QString, QString>>& table, const QString& code) {
    for (const auto& [key, label] : table) {
        if (key == code) {
            return label;
        }
    }
    return code;
}

} // namespace

QString qualityLabel(const QString& code) {
    return lookup(qualityGrades(), code);
}

QString categoryLabel(const QString& code) {
    return lookup(partCategories(), code);
}

// Numbers are written with up to 15 significant digits: 12.5 gives "12.5 TND" and 30.0 gives "30
// TND". A string price is used word for word. Null, missing or any other type gives "0 TND".
QString formatPrice(const QJsonValue& price) {
    QString number;
    if (price.isDouble()) {
        number = QString::number(price.toDouble(), 'g', 15);
    } else if (price.isString()) {
        number = price.toString();
    } else {
        number = QStringLiteral("0");
    }
    return number + QStringLiteral(" TND");
}

} // namespace kelvaro::api
