/*
 * Turns typed amounts into doubles, and doubles into shown or stored text. read trims the text and
 * brings Arabic digits and the Arabic decimal separator to Western form. It then decides which
 * point or comma is the decimal mark and which characters group, checks the grouping with
 * wellGrouped, converts with the C locale and applies the field's Rule. refusalText maps each
 * Refusal to a translated message, and format and plain round a double for display and for
 * storage.
 */
#include "i18n/Money.h"

#include "i18n/I18n.h"

#include <QLocale>

#include <cmath>

namespace kelvaro::money {

namespace {

// Blanks that may sit around a figure or, in French, between its digit groups: space, no-break
// space, narrow no-break space and tab.
bool isBlank(char16_t u) {
    return u == u' ' || u == 0x00A0 || u == 0x202F || u == u'\t';
}

// The separators a language writes between groups of three digits.
bool isGroupSeparator(char16_t u, const QString& language) {
    if (language == QLatin1String("fr")) {
        return isBlank(u);
    }
    if (language == QLatin1String("ar")) {
        return u == 0x066C;
    }
    return u == u',';
}

// Groups of three digits after a first group of one to three: "1 234 567".
bool wellGrouped(qsizetype length, const QList<qsizetype>& separators) {
    // `separators` hold positions in the text as written, with separators counted. `previous`
    // starts before the first character, so the first group's width is its own position. Trace "1
    // 234 567": positions 1 and 5 give groups of 1 and 3, and a length of 9 leaves 3 after the
    // last.
    qsizetype previous = -1;
    for (const qsizetype at : separators) {
        const qsizetype digits = at - previous - 1;
        if (previous < 0 ? (digits < 1 || digits > 3) : digits != 3) {
            return false;
        }
        previous = at;
    }
    // The last group, up to the decimal mark or the end, must also hold exactly three digits, so
    // "12 34" is refused.
    return length - previous - 1 == 3;
}

} // namespace

Reading read(const QString& typed, Rule rule, const QString& languageCode) {
    const QString language = [&] {
        // Only the part before the first dash counts: "fr-CA" reads as "fr".
        const QString code = languageCode.isEmpty() ? i18n().displayLanguage() : languageCode;
        return code.section(QLatin1Char('-'), 0, 0);
    }();

    // Blanks around the text, then digits in their Western form.
    qsizetype first = 0;
    qsizetype last = typed.size();
    while (first < last && (typed.at(first).isSpace() || isBlank(typed.at(first).unicode()))) {
        ++first;
    }
    while (last > first &&
           (typed.at(last - 1).isSpace() || isBlank(typed.at(last - 1).unicode()))) {
        --last;
    }
    // For text of blanks only, a rule that takes both empty and zero gives 0. Under an
    // empty-as-zero rule that refuses 0, the refusal is Zero rather than Empty.
    if (first == last) {
        if (rule.emptyIsZero && rule.zero) {
            return {0.0, Refusal::None};
        }
        return {std::nullopt, rule.emptyIsZero ? Refusal::Zero : Refusal::Empty};
    }

    bool negative = false;
    QString text;
    text.reserve(last - first);
    for (qsizetype i = first; i < last; ++i) {
        const char16_t u = typed.at(i).unicode();
        // A minus sign, ASCII or U+2212, is only taken as the first character after trimming;
        // anywhere else it is kept and later refuses the text.
        if (i == first && (u == u'-' || u == 0x2212)) {
            negative = true;
        } else if (u >= 0x0660 && u <= 0x0669) { // Arabic-Indic digits
            text.append(QChar(u'0' + (u - 0x0660)));
        } else if (u >= 0x06F0 && u <= 0x06F9) { // Extended Arabic-Indic digits
            text.append(QChar(u'0' + (u - 0x06F0)));
        } else if (u == 0x066B) { // Arabic decimal separator
            text.append(QLatin1Char('.'));
        } else {
            text.append(QChar(u));
        }
    }

    // The decimal mark: the one point or comma that is not the language's group separator.
    // English writes "1,234.50": with a point present, its commas group; a single comma alone
    // is a decimal mark ("12,5"), several group ("1,234,567").
    const bool commaGroups = language != QLatin1String("fr") && language != QLatin1String("ar");
    const bool hasPoint = text.contains(QLatin1Char('.'));
    const qsizetype commas = text.count(QLatin1Char(','));
    qsizetype mark = -1;
    QList<qsizetype> separators;
    QString digits;
    digits.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= u'0' && u <= u'9') {
            digits.append(QChar(u));
            continue;
        }
        // Outside French and Arabic, a comma groups only beside a point or with another comma.
        // "1,234,567" groups, while "12,5" and also "1,234" read the comma as a decimal mark
        // (1.234).
        const bool groups = u == u',' && commaGroups && (hasPoint || commas > 1);
        if ((u == u'.' || u == u',') && !groups) {
            // A second decimal mark, as in "1.2.3" or French "1,2.3", refuses the text.
            if (mark >= 0) {
                return {std::nullopt, Refusal::NotANumber};
            }
            mark = digits.size();
            continue;
        }
        // Group separators count only before the decimal mark. One after it, as the comma in
        // English "1.234,5", falls through and refuses the text.
        if (isGroupSeparator(u, language) && mark < 0) {
            // The stored position is the digits so far plus the separators so far, that is, its
            // index in the text as written, which is what wellGrouped expects.
            separators.append(digits.size() + separators.size());
            continue;
        }
        return {std::nullopt, Refusal::NotANumber};
    }
    // A text of signs only, such as "-" or ",", holds no digit.
    if (digits.isEmpty()) {
        return {std::nullopt, Refusal::NotANumber};
    }
    if (!separators.isEmpty()) {
        // Separator positions count the separators before them, as written.
        const qsizetype wholeDigits = mark < 0 ? digits.size() : mark;
        if (!wellGrouped(wholeDigits + separators.size(), separators)) {
            return {std::nullopt, Refusal::NotANumber};
        }
    }
    if (mark >= 0) {
        digits.insert(mark, QLatin1Char('.'));
    }
    bool ok = false;
    // By now `digits` holds only ASCII digits and at most one point, so the C locale reads it the
    // same in every language. A result that is not finite is refused.
    double amount = QLocale::c().toDouble(digits, &ok);
    if (!ok || !std::isfinite(amount)) {
        return {std::nullopt, Refusal::NotANumber};
    }
    // "-0" reads as 0 without a Negative refusal and then meets the zero check.
    if (negative && amount != 0) {
        if (!rule.negative) {
            return {std::nullopt, Refusal::Negative};
        }
        amount = -amount;
    }
    if (amount == 0 && !rule.zero) {
        return {std::nullopt, Refusal::Zero};
    }
    return {amount + 0.0, Refusal::None};
}

QString refusalText(Refusal refusal, const QString& field) {
    const QVariantMap values{{QStringLiteral("field"), field}};
    switch (refusal) {
    case Refusal::None:
        return {};
    case Refusal::Empty:
    // An empty field and an unreadable one share the "not a number" message. Each message gets the
    // field's name as its `field` value.
    case Refusal::NotANumber:
        return i18n().t(QStringLiteral("catalogInput.notANumber"), values);
    case Refusal::Zero:
        return i18n().t(QStringLiteral("catalogInput.notAboveZero"), values);
    case Refusal::Negative:
        return i18n().t(QStringLiteral("catalogInput.negative"), values);
    }
    return {};
}

QString format(double amount, Currency currency, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // The amount is rounded at `decimals` places, and a value that is not finite becomes 0. Trace
    // -0.004 with 2 decimals: -0.4 rounds to -0, and divided back it is -0.0, which compares equal
    // to 0 and is replaced, so the text is "0.00".
    double rounded = std::isfinite(amount) ? std::round(amount * scale) / scale : 0.0;
    if (rounded == 0) {
        rounded = 0; // never "-0.00"
    }
    const QString figure = QString::number(rounded, 'f', decimals);
    switch (currency) {
    // Code always appends the fixed " TND"; Interface appends the translated common.currency text.
    case Currency::Code:
        return figure + QStringLiteral(" TND");
    case Currency::Interface:
        return figure + QLatin1Char(' ') +
               i18n().t(QStringLiteral("common.currency"), QStringLiteral("TND"));
    case Currency::None:
        return figure;
    }
    return figure;
}

QString plain(double amount) {
    if (!std::isfinite(amount)) {
        return QStringLiteral("0");
    }
    // The amount is rounded to three decimals and written with exactly three, so trimming zeros
    // always stops at the point and never eats the whole part. 12.5 gives "12.500" then "12.5",
    // and 1000000 gives "1000000.000" then "1000000".
    QString text = QString::number(std::round(amount * 1000) / 1000 + 0.0, 'f', 3);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace kelvaro::money
