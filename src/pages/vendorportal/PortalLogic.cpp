/*
 * Turns server JSON and typed text into the figures, labels and request bodies of the referral,
 * wallet and vendor screens, holding no state. Numeric JSON goes through number(), which treats
 * anything but a finite number as absent so callers fall back with value_or. Counted labels pick a
 * singular or plural i18n key. offerBody chains readWhole, readDecimal and money::read and stops
 * at the first refusal, so a refused form never carries a body.
 */
#include "pages/vendorportal/PortalLogic.h"

#include "components/marketplace/MarketplaceFormat.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"

#include <cmath>

namespace kelvaro::pages::portal {

namespace {

// Strings, booleans, null, missing keys, NaN and infinities all give nullopt; a numeric string
// such as "5" is not parsed.
std::optional<double> number(const QJsonValue& value) {
    if (value.isDouble() && std::isfinite(value.toDouble())) {
        return value.toDouble();
    }
    return std::nullopt;
}

// Kept left to right inside right-to-left text, so "- 12.500 DT" never reads "DT 12.500 -".
QString leftToRight(const QString& text) {
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace

// Worked: active 3, target 4 gives percent 75, bar 75, remaining 1; active 7, target 5 gives
// percent 140, bar 100, remaining -2. A missing active count reads as 0.
ReferralProgress referralProgress(const QJsonValue& activeCount, const QJsonValue& target) {
    ReferralProgress p;
    p.active = int(std::lround(number(activeCount).value_or(0)));
    const double t = number(target).value_or(0);
    p.target = t > 0 ? int(std::lround(t)) : 5;
    if (p.target <= 0) {
        p.target = 5; // a target below one half rounds to 0
    }
    p.percent = int(std::lround(double(p.active) / p.target * 100));
    p.barPercent = std::clamp(p.percent, 0, 100);
    p.remaining = p.target - p.active;
    return p;
}

// 1 takes the singular key and 2 or more the plural, with the count passed as {n}.
QString remainingLine(int remaining) {
    if (remaining <= 0) {
        return {};
    }
    return i18n().t(remaining > 1 ? QStringLiteral("referral.remainingOther")
                                  : QStringLiteral("referral.remainingOne"),
                    {{QStringLiteral("n"), QString::number(remaining)}});
}

// There is no empty case here: any count of 1 or less, 0 and negatives included, takes the
// singular key.
QString lockedLine(int remaining) {
    return i18n().t(remaining > 1 ? QStringLiteral("referral.lockedOther")
                                  : QStringLiteral("referral.lockedOne"),
                    {{QStringLiteral("n"), QString::number(remaining)}});
}

// The parsed time is moved to local time before the date is taken, so the day shown can differ
// from the day in the source zone.
QString frenchNumericDate(const QString& isoTime) {
    const QDateTime t = marketplace::parseTime(isoTime);
    if (!t.isValid()) {
        return {};
    }
    return t.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

bool isIncoming(const QString& type) {
    return type == QLatin1String("DEPOSIT") || type == QLatin1String("REWARD");
}

// Unknown codes come back unchanged rather than blank; REJECTED and FAILED share one label.
QString transactionStatusLabel(const QString& status) {
    if (status == QLatin1String("COMPLETED")) {
        return i18n().t(QStringLiteral("walletScreen.txCompleted"));
    }
    if (status == QLatin1String("VERIFYING")) {
        return i18n().t(QStringLiteral("walletScreen.txVerifying"));
    }
    if (status == QLatin1String("PENDING")) {
        return i18n().t(QStringLiteral("walletScreen.txPending"));
    }
    if (status == QLatin1String("REJECTED") || status == QLatin1String("FAILED")) {
        return i18n().t(QStringLiteral("walletScreen.txRejected"));
    }
    return status;
}

QString transactionAmount(const QJsonObject& transaction) {
    // abs drops the stored sign, so only the type sets "+" or "-": amount -12.5 or 12.5 with any
    // type other than DEPOSIT or REWARD gives "- 12.500 DT".
    const double amount = std::abs(number(transaction.value(QStringLiteral("amount"))).value_or(0));
    const bool incoming = isIncoming(transaction.value(QStringLiteral("type")).toString());
    return leftToRight(QString(incoming ? QStringLiteral("+ ") : QStringLiteral("- ")) +
                       QString::number(amount, 'f', 3) + QStringLiteral(" DT"));
}

QString transactionDetails(const QJsonObject& transaction) {
    // Trimming makes a whitespace-only description count as empty, so it falls through to
    // provider.
    for (const char* key : {"description", "provider"}) {
        const QString text = transaction.value(QLatin1String(key)).toString().trimmed();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QStringLiteral("Sans description");
}

QString transactionTime(const QString& isoTime) {
    const QDateTime t = marketplace::parseTime(isoTime);
    if (!t.isValid()) {
        return {};
    }
    return t.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString balanceText(double balance) {
    return QLocale(QLocale::French, QLocale::Tunisia).toString(balance, 'f', 3);
}

QLocale inputLocale() {
    const QString code = i18n().displayLanguage();
    if (code == QLatin1String("ar")) {
        return QLocale(QLocale::Arabic, QLocale::Tunisia);
    }
    return QLocale(code);
}

// Negatives are allowed; only the amount of the money::read result is kept, so every refusal
// reason collapses to nullopt.
std::optional<double> readDecimal(const QString& typed, const QLocale& locale) {
    return money::read(typed, {.negative = true}, QLocale::languageToCode(locale.language()))
        .amount;
}

std::optional<int> readWhole(const QString& typed, const QLocale& locale) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // `each` is a copy, so the caller's locale keeps its own options. The text is tried in the
    // given locale, then in C, with group separators refused in both, so English "1,000" fails
    // rather than reading as 1000.
    for (QLocale each : {locale, QLocale::c()}) {
        each.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const int value = each.toInt(text, &ok);
        if (ok) {
            return value;
        }
    }
    return std::nullopt;
}

// The checks run in a fixed order and the first failure wins: part chosen (adding only), price and
// stock present, price readable, stock whole, stock not negative, then the optional discount.
OfferBody offerBody(const OfferInput& input, bool adding, const QLocale& locale) {
    OfferBody out;
    if (adding && input.canonicalPartId.isEmpty()) {
        out.refusal = i18n().t(QStringLiteral("vendorScreen.pleaseSelectPart"));
        return out;
    }
    if (input.price.trimmed().isEmpty() || input.stock.trimmed().isEmpty()) {
        out.refusal = i18n().t(QStringLiteral("vendorScreen.fillRequired"));
        return out;
    }
    const money::Reading price =
        money::read(input.price, money::Required, QLocale::languageToCode(locale.language()));
    if (!price.ok()) {
        out.refusal =
            money::refusalText(price.refusal, i18n().t(QStringLiteral("vendorScreen.priceField")));
        return out;
    }
    const std::optional<int> stock = readWhole(input.stock, locale);
    if (!stock) {
        out.refusal = i18n().t(
            QStringLiteral("catalogInput.notAWholeNumber"),
            {{QStringLiteral("field"), i18n().t(QStringLiteral("vendorScreen.stockField"))}});
        return out;
    }
    if (*stock < 0) {
        out.refusal = money::refusalText(money::Refusal::Negative,
                                         i18n().t(QStringLiteral("vendorScreen.stockField")));
        return out;
    }
    QJsonObject body;
    if (adding) {
        body.insert(QStringLiteral("canonicalPartId"), input.canonicalPartId);
    }
    body.insert(QStringLiteral("quality"), input.quality);
    body.insert(QStringLiteral("price"), *price.amount);
    body.insert(QStringLiteral("stock"), *stock);
    const QString sku = input.sku.trimmed();
    if (!sku.isEmpty()) {
        body.insert(QStringLiteral("sku"), sku);
    }
    if (!input.discount.trimmed().isEmpty()) {
        const std::optional<double> discount = readDecimal(input.discount, locale);
        if (!discount) {
            out.refusal = i18n().t(
                QStringLiteral("catalogInput.notANumber"),
                {{QStringLiteral("field"), i18n().t(QStringLiteral("vendorScreen.discount"))}});
            return out;
        }
        // Both 0 and 100 are accepted; a discount refusal returns before out.body is set, so the
        // body built so far is dropped.
        if (*discount < 0 || *discount > 100) {
            out.refusal = i18n().t(QStringLiteral("vendorPortal.discountRange"));
            return out;
        }
        body.insert(QStringLiteral("discount"), *discount);
    }
    out.body = body;
    return out;
}

StockLevel stockLevel(int stock) {
    if (stock <= 0) {
        return StockLevel::Out;
    }
    return stock > 10 ? StockLevel::Plenty : StockLevel::Low;
}

} // namespace kelvaro::pages::portal
