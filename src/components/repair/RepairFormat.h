#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// How the repair screens and dialogs read and write amounts, statuses and times of a repair
// order (the JSON form every screen reads a repair in). Plain functions, no widgets.
namespace kelvaro::repair {

// Two decimals and the currency: "120.50 TND" (never "-0.00").
QString tnd(double amount);

// What is left to pay, at the currency's precision: within half a millime of the total counts
// as paid, so 40.30 + 9.80 paid on 50.10 leaves 0.
double balanceOf(const QJsonObject& order);
// The paid amount has not reached the total (the "Payer" button shows).
bool owesMoney(const QJsonObject& order);

// A typed amount: an empty field reads 0; "12,5" and "12.5" read 12.5 (a comma is the decimal
// separator when no point is typed; with both, the last one is), Arabic-Indic digits and the
// Arabic decimal separator too. Text that is not a number, and negative or non-finite
// amounts, read as nothing.
std::optional<double> readAmount(const QString& text);
// An amount as a field presets it: three decimals at most, two at least ("70.00", "12.345").
QString amountText(double amount);

// A stored time as "Mar 5, 2026, 2:30 PM" in local time; empty when it is not a time.
QString dateTimeText(const QString& isoTime);

} // namespace kelvaro::repair
