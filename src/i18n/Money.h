#pragma once

#include <QString>

#include <optional>

// How every amount is read from a field and shown: one reader, one formatter, so "12,5" typed
// at the counter, at intake or in a dialog means the same, and a figure reads the same on every
// screen and receipt.
namespace kelvaro::money {

// What a field accepts besides an amount above 0. Each amount field states its own rule.
struct Rule {
    bool emptyIsZero = false; // an empty field is 0 (an optional amount); else it is refused
    bool zero = true;         // 0 is an amount
    bool negative = false;    // a leading minus sign is accepted
};

// Optional amounts that may be 0 (a price, an advance, a discount).
inline constexpr Rule Optional{.emptyIsZero = true};
// A required amount that may be 0 (a price that must be typed).
inline constexpr Rule Required{};
// A required amount above 0 (a payment, a top-up).
inline constexpr Rule Positive{.zero = false};

enum class Refusal { None, Empty, NotANumber, Zero, Negative };

struct Reading {
    std::optional<double> amount; // set when the text was read and the rule allows it
    Refusal refusal = Refusal::None;
    bool ok() const { return amount.has_value(); }
};

// Reads a typed amount. A comma or a point is the decimal mark; Arabic-Indic digits and the
// Arabic decimal separator read as their Western forms; blanks around the text are ignored.
// The group separator of `language` ("en" ",", "fr" a blank, "ar" the Arabic thousands
// separator) is accepted between groups of three digits; any other separator, letters, a plus
// sign, an exponent, "inf" or "nan" refuse the text. `language` empty: the interface's.
Reading read(const QString& text, Rule rule = Optional, const QString& language = {});

// The message for a refused amount, naming the field ("Prix: enter a number"); empty for
// Refusal::None.
QString refusalText(Refusal refusal, const QString& field);

enum class Currency {
    Code,      // " TND": the fixed French screens, receipts and tickets
    Interface, // the interface's currency text (common.currency)
    None,      // the figure alone
};

// An amount as shown: rounded to `decimals` (2, or 3 for wallet amounts), a point as decimal
// mark, Western digits as the shops write them in every language, never "-0.00".
QString format(double amount, Currency currency = Currency::Code, int decimals = 2);

// An amount as a request or a stored text carries it: a plain decimal number with a point, at
// most three decimals, no trailing zeros, no exponent ("12.5", "1000000", "0.125").
QString plain(double amount);

} // namespace kelvaro::money
