#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

namespace kelvaro::api {

// Quality grades in display order (code, label): OEM "Original (OEM)", PREMIUM "Premium",
// STANDARD "Standard", ECONOMY "Budget".
const QList<std::pair<QString, QString>>& qualityGrades();
// Part categories in display order (code, label), labels in French as the server's catalogue.
const QList<std::pair<QString, QString>>& partCategories();

// The label of a grade or category; a value outside the list is shown as it comes.
QString qualityLabel(const QString& code);
QString categoryLabel(const QString& code);

// The common price display: the number as it comes, a blank and "TND".
QString formatPrice(const QJsonValue& price);

} // namespace kelvaro::api
