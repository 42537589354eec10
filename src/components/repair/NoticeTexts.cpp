/*
 * Reads a dotted key such as "notices.subject" from a per-language JSON catalogue in the Qt
 * resources, and falls back to the English catalogue when the text is missing or empty.
 */
#include "components/repair/NoticeTexts.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace kelvaro::repair {

namespace {

// One catalogue read once: "a.b.c" looked up through its nested objects.
const QJsonObject& catalogue(const QString& language) {
    // Each language is loaded once and never dropped; a file that fails to open or parse is kept
    // as an empty object, so it is not read again.
    static QHash<QString, QJsonObject> loaded;
    auto it = loaded.find(language);
    if (it == loaded.end()) {
        QFile file(QStringLiteral(":/i18n/locales/%1.json").arg(language));
        QJsonObject root;
        if (file.open(QIODevice::ReadOnly)) {
            root = QJsonDocument::fromJson(file.readAll()).object();
        }
        it = loaded.insert(language, root);
    }
    return *it;
}

QString lookup(const QJsonObject& root, const QString& key) {
    QJsonObject node = root;
    const QStringList parts = key.split(QLatin1Char('.'));
    // Every part but the last is a nested object; a missing step gives an empty object, which
    // makes the result an empty string.
    for (qsizetype i = 0; i < parts.size() - 1; ++i) {
        node = node.value(parts.at(i)).toObject();
    }
    return node.value(parts.constLast()).toString();
}

} // namespace

QString catalogueText(const QString& language, const QString& key) {
    const QString text = lookup(catalogue(language), key);
    return text.isEmpty() ? lookup(catalogue(QStringLiteral("en")), key) : text;
}

} // namespace kelvaro::repair
