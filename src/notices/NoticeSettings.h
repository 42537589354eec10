#pragma once

#include "notices/CustomerNotice.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QUrl>

namespace kelvaro {
class SettingsStore;
}

// The shop's settings for customer notices, device labels and the ticket's WhatsApp code,
// each a JSON value in the settings store.
namespace kelvaro::notices {

inline constexpr auto DefaultCountryCodeKey = "kelvaro-default-country-code"; // "+216"
inline constexpr auto ShopWhatsAppKey = "kelvaro-shop-whatsapp";              // "" = none
inline constexpr auto ShopNameKey = "kelvaro-shop-name";                      // "Kelvaro"
inline constexpr auto ShopPhoneKey = "kelvaro-shop-phone";                    // ""
inline constexpr auto LabelSizeKey = "kelvaro-label-size";                    // "57x32"
// {"readyForPickup": {"en": "...", "fr": "...", "ar": "..."}, ...}; a missing or blank text
// is the built-in one.
inline constexpr auto NoticeTemplatesKey = "kelvaro-notice-templates";

QString defaultCountryCode(const SettingsStore& settings);
// Refuses (false, nothing stored) a code normaliseCountryCode does not accept.
bool setDefaultCountryCode(SettingsStore& settings, const QString& code);

// The shop's WhatsApp number as typed; empty when the shop has none.
QString shopWhatsApp(const SettingsStore& settings);
// Stores the number in international form; an empty text clears it. Refuses (false, nothing
// stored) a number that cannot be made international.
bool setShopWhatsApp(SettingsStore& settings, const QString& number);

// The link of a chat with the shop on WhatsApp, prefilled with `text`; empty while the shop has
// no WhatsApp number (or an unusable one).
QUrl shopWhatsAppChat(const SettingsStore& settings, const QString& text);

QString shopName(const SettingsStore& settings);
void setShopName(SettingsStore& settings, const QString& name);
// The shop's phone for messages; without one its WhatsApp number.
QString shopPhone(const SettingsStore& settings);
void setShopPhone(SettingsStore& settings, const QString& phone);

// Device label sizes in millimetres, the first the default.
struct LabelSize {
    QString id; // "57x32"
    QSizeF millimetres;
};
QList<LabelSize> labelSizes();
LabelSize labelSize(const SettingsStore& settings);
void setLabelSize(SettingsStore& settings, const QString& id);

// The shop's own template of `kind` in `language`; empty when it uses the built-in one.
QString storedTemplate(const SettingsStore& settings, NoticeKind kind, const QString& language);
// An empty or blank text goes back to the built-in template.
void setStoredTemplate(SettingsStore& settings, NoticeKind kind, const QString& language,
                       const QString& text);

} // namespace kelvaro::notices
