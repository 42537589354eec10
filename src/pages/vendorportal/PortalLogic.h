#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QString>

#include <optional>

// The rules of the referral, wallet and vendor screens as plain functions: what a figure reads,
// which label a code has, how a typed number is read and what an offer form sends.
namespace kelvaro::pages::portal {

// Progress towards the referral reward. A target that is missing, not a number, 0 or below
// counts as 5 (a target of 0 would make the percentage infinite).
struct ReferralProgress {
    int active = 0;
    int target = 5;
    int percent = 0;    // active / target * 100, rounded
    int barPercent = 0; // the same, at most 100
    int remaining = 5;  // target - active (may be 0 or below)
};
ReferralProgress referralProgress(const QJsonValue& activeCount, const QJsonValue& target);
// "Encore {r} filleul actif pour débloquer votre récompense" ("filleuls actifs" above 1);
// empty when nothing remains.
QString remainingLine(int remaining);
// "Invitez {r} réparateur de plus pour débloquer" ("réparateurs" above 1).
QString lockedLine(int remaining);

// Day/month/year with two-digit day and month ("05/03/2025"), in local time; empty when the
// text is not a time.
QString frenchNumericDate(const QString& isoTime);

// Wallet figures.
bool isIncoming(const QString& type); // DEPOSIT, REWARD
QString transactionStatusLabel(const QString& status);
// "+ 12.500 DT" / "- 12.500 DT": the sign by the type, the amount without its own sign.
QString transactionAmount(const QJsonObject& transaction);
// `description`, else `provider`, else "Sans description".
QString transactionDetails(const QJsonObject& transaction);
// The local date and time in hours and minutes ("05/03/2025 14:20").
QString transactionTime(const QString& isoTime);
// The balance in the French (Tunisia) form with three decimals ("1 245,500").
QString balanceText(double balance);

// The locale numbers are typed in: the interface language's (Tunisian Arabic with Western
// digits for Arabic).
QLocale inputLocale();
// A number typed in `locale` ("12,5" in French), else in the plain form ("12.5"); group
// separators are refused, so "12,5" in English is not silently 125. Empty or unreadable
// texts give nullopt.
std::optional<double> readDecimal(const QString& typed, const QLocale& locale = inputLocale());
std::optional<int> readWhole(const QString& typed, const QLocale& locale = inputLocale());

// What the offer dialog holds, as typed.
struct OfferInput {
    QString canonicalPartId; // adding only
    QString quality = QStringLiteral("PREMIUM");
    QString price;
    QString stock;
    QString discount;
    QString sku;
};
// The body sent, or the message that refuses it. `adding` puts `canonicalPartId` in;
// `sku` and `discount` are left out when empty. Unreadable numbers are refused, never sent as 0.
struct OfferBody {
    QJsonObject body;
    QString refusal; // empty when the body can be sent
};
OfferBody offerBody(const OfferInput& input, bool adding, const QLocale& locale = inputLocale());

// The stock badge: "{n} en stock", plentiful above 10, low from 1 to 10, out at 0 or below.
enum class StockLevel { Plenty, Low, Out };
StockLevel stockLevel(int stock);

} // namespace kelvaro::pages::portal
