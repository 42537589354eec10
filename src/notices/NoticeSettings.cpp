/*
 * Reads and writes the notice and label settings, each kept as one JSON value in text form under
 * its own key. storedValue and store are the pair that parse and write that text. The getters fall
 * back to built-in defaults when a value is absent or not usable, and the setters normalise or
 * check what they keep. The shop's WhatsApp number is kept in international form, using the
 * default country code current when it is set.
 */
#include "notices/NoticeSettings.h"

#include "utils/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kelvaro::notices {

namespace {

// The stored JSON value of `key`; undefined when absent or unreadable.
QJsonValue storedValue(const SettingsStore& settings, const char* key) {
    const std::optional<QString> stored = settings.value(QLatin1String(key));
    if (!stored) {
        return QJsonValue(QJsonValue::Undefined);
    }
    // The stored text is a JSON value, possibly a bare string. Wrapping it in brackets lets it
    // parse as a one-element array, and text that does not parse gives a non-array document and so
    // Undefined.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + stored->toUtf8() + QByteArray("]"));
    return document.isArray() ? document.array().at(0) : QJsonValue(QJsonValue::Undefined);
}

void store(SettingsStore& settings, const char* key, const QJsonValue& value) {
    // This is the inverse of storedValue: the value is written inside an array, and the first and
    // last bytes, the brackets, are cut off.
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    settings.setValue(QLatin1String(key), QString::fromUtf8(json.mid(1, json.size() - 2)));
}

QString storedText(const SettingsStore& settings, const char* key, const QString& fallback) {
    const QJsonValue value = storedValue(settings, key);
    return value.isString() ? value.toString() : fallback;
}

} // namespace

QString defaultCountryCode(const SettingsStore& settings) {
    const QString code = normaliseCountryCode(storedText(settings, DefaultCountryCodeKey, {}));
    // An absent, non-text or invalid stored code falls back to +216.
    return code.isEmpty() ? QStringLiteral("+216") : code;
}

bool setDefaultCountryCode(SettingsStore& settings, const QString& code) {
    const QString normalised = normaliseCountryCode(code);
    // An invalid code is refused, and the stored one stays.
    if (normalised.isEmpty()) {
        return false;
    }
    store(settings, DefaultCountryCodeKey, normalised);
    return true;
}

QString shopWhatsApp(const SettingsStore& settings) {
    return storedText(settings, ShopWhatsAppKey, {}).trimmed();
}

bool setShopWhatsApp(SettingsStore& settings, const QString& number) {
    // A blank number clears the setting by storing an empty string.
    if (number.trimmed().isEmpty()) {
        store(settings, ShopWhatsAppKey, QString());
        return true;
    }
    // The number is kept in international form, so a later change of default country code does not
    // alter it. A refused number leaves the old value in place.
    const PhoneNumber international = normalisePhone(number, defaultCountryCode(settings));
    if (!international.isValid()) {
        return false;
    }
    store(settings, ShopWhatsAppKey, international.international);
    return true;
}

QUrl shopWhatsAppChat(const SettingsStore& settings, const QString& text) {
    const PhoneNumber number = normalisePhone(shopWhatsApp(settings), defaultCountryCode(settings));
    // An empty or unusable stored number gives an empty URL.
    return number.isValid() ? whatsAppUrl(number.international, text) : QUrl();
}

QString shopName(const SettingsStore& settings) {
    const QString name = storedText(settings, ShopNameKey, {}).trimmed();
    return name.isEmpty() ? QStringLiteral("Kelvaro") : name;
}

void setShopName(SettingsStore& settings, const QString& name) {
    store(settings, ShopNameKey, name.trimmed());
}

QString shopPhone(const SettingsStore& settings) {
    const QString phone = storedText(settings, ShopPhoneKey, {}).trimmed();
    // When no shop phone is set, the WhatsApp number stands in.
    return phone.isEmpty() ? shopWhatsApp(settings) : phone;
}

void setShopPhone(SettingsStore& settings, const QString& phone) {
    store(settings, ShopPhoneKey, phone.trimmed());
}

QList<LabelSize> labelSizes() {
    return {{QStringLiteral("57x32"), QSizeF(57, 32)},
            {QStringLiteral("50x25"), QSizeF(50, 25)},
            {QStringLiteral("62x29"), QSizeF(62, 29)}};
}

LabelSize labelSize(const SettingsStore& settings) {
    const QString id = storedText(settings, LabelSizeKey, {});
    const QList<LabelSize> sizes = labelSizes();
    for (const LabelSize& size : sizes) {
        if (size.id == id) {
            return size;
        }
    }
    // An absent or unknown id gives the first size, 57x32.
    return sizes.first();
}

void setLabelSize(SettingsStore& settings, const QString& id) {
    // Only ids listed by labelSizes() are stored; any other id is ignored without notice.
    for (const LabelSize& size : labelSizes()) {
        if (size.id == id) {
            store(settings, LabelSizeKey, id);
            return;
        }
    }
}

QString storedTemplate(const SettingsStore& settings, NoticeKind kind, const QString& language) {
    // Templates live in one object keyed by kindId, each holding texts keyed by language. A
    // missing level reads as an empty object and so gives an empty text.
    const QJsonObject templates = storedValue(settings, NoticeTemplatesKey).toObject();
    const QString text = templates.value(kindId(kind)).toObject().value(language).toString();
    // A blank template reads as empty, so effectiveTemplate falls back to the built-in one.
    return text.trimmed().isEmpty() ? QString() : text;
}

void setStoredTemplate(SettingsStore& settings, NoticeKind kind, const QString& language,
                       const QString& text) {
    // The whole object is read, changed and written back. A blank text removes that language's
    // entry, and the kind's object is written even when it becomes empty.
    QJsonObject templates = storedValue(settings, NoticeTemplatesKey).toObject();
    QJsonObject texts = templates.value(kindId(kind)).toObject();
    if (text.trimmed().isEmpty()) {
        texts.remove(language);
    } else {
        texts.insert(language, text);
    }
    templates.insert(kindId(kind), texts);
    store(settings, NoticeTemplatesKey, templates);
}

} // namespace kelvaro::notices
