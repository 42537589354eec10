/*
 * Reads and writes the shop's website address under ShopWebsiteKey as a JSON string literal. A
 * fixed default is used when nothing is stored or the stored text is not a JSON string.
 */
#include "store/ShopSettings.h"

#include "utils/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kelvaro {

QString defaultShopWebsite() {
    return QStringLiteral("www.kelvaro.tn");
}

QString shopWebsite(const SettingsStore& settings) {
    const std::optional<QString> stored = settings.value(QLatin1String(ShopWebsiteKey));
    if (!stored) {
        return defaultShopWebsite();
    }
    // A JSON string; anything else written there is not an address.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + stored->toUtf8() + QByteArray("]"));
    const QJsonValue value = document.array().at(0);
    return value.isString() ? value.toString().trimmed() : defaultShopWebsite();
}

void setShopWebsite(SettingsStore& settings, const QString& address) {
    const QByteArray json =
        QJsonDocument(QJsonArray{address.trimmed()}).toJson(QJsonDocument::Compact);
    settings.setValue(QLatin1String(ShopWebsiteKey),
                      QString::fromUtf8(json.mid(1, json.size() - 2)));
}

} // namespace kelvaro
