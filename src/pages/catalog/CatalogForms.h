#pragma once

#include <QString>

#include <optional>

class QLineEdit;

// What the catalogue forms share: reading typed numbers, the fixed texts of the catalogue
// screens, and how amounts and durations are shown.
namespace kelvaro::pages::catalog {

// A catalogue text: "catalog.<key>", which no catalogue holds, so the French text shows.
QString text(const char* key, const char* french);

// A number typed in a form, "12,5" or "12.5"; an empty field reads as 0. Anything else (text,
// infinities) is nullopt: the form says so rather than saving 0.
std::optional<double> readDecimal(const QString& typed);
// A whole number, as readDecimal; "2.5" is not one.
std::optional<int> readWhole(const QString& typed);
// How a stored number is put back in a field: "12.5", "12", "0".
QString numberText(double value);

// Checks a field of a form and posts the error notice when it cannot be read or is negative
// (with `negativeMessage`, or the generic one when empty). Returns the value when it is fine.
std::optional<double> takeDecimal(QLineEdit* field, const QString& label,
                                  const QString& negativeMessage = {});
std::optional<int> takeWhole(QLineEdit* field, const QString& label,
                             const QString& negativeMessage = {}, bool allowNegative = false);

// "-" for none or 0, "45 min", "1h 30min", "2h".
QString duration(const std::optional<int>& minutes);

// True for the engine's refusal of a duplicate in `column` ("products.sku").
bool isUniqueViolation(const QString& message, const char* column);

} // namespace kelvaro::pages::catalog
