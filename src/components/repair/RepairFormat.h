#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// How the repair screens and dialogs read and write amounts, statuses and times of a repair
// order (the JSON form every screen reads a repair in). Plain functions, no widgets.
namespace kelvaro::repair {

// What is left to pay, at the currency's precision: within half a millime of the total counts
// as paid, so 40.30 + 9.80 paid on 50.10 leaves 0.
double balanceOf(const QJsonObject& order);
// The paid amount has not reached the total (the "Payer" button shows).
bool owesMoney(const QJsonObject& order);

// An amount as a field presets it: three decimals at most, two at least ("70.00", "12.345").
QString amountText(double amount);

// A stored time as "Mar 5, 2026, 2:30 PM" in local time; empty when it is not a time.
QString dateTimeText(const QString& isoTime);

} // namespace kelvaro::repair
