#pragma once

#include <QString>

namespace kelvaro {

class SettingsStore;

// The shop's own details printed on its tickets. The web address under a ticket's header is
// kept in the settings store under ShopWebsiteKey as a JSON string; until the shop sets one
// the program's default prints, and an empty address prints no line.
inline constexpr auto ShopWebsiteKey = "kelvaro-shop-website";

QString defaultShopWebsite();
QString shopWebsite(const SettingsStore& settings);
void setShopWebsite(SettingsStore& settings, const QString& address);

} // namespace kelvaro
