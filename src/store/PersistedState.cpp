/*
 * Restores and writes one state entry in the settings store. restore reads the stored text and
 * parses it as JSON, then checks the version, calling the migration when it differs, and lays the
 * stored fields over the defaults. persist wraps the state with its version, writes it as compact
 * JSON and then signals the change. PersistedStore calls restore once from its constructor and
 * persist after each change.
 */
#include "store/PersistedState.h"

#include "utils/SettingsStore.h"

#include <QJsonDocument>

namespace kelvaro {

PersistedState::PersistedState(SettingsStore& settings, QString key, int version, Migration migrate,
                               QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_key(std::move(key))
    , m_version(version)
    , m_migrate(std::move(migrate)) {}

QJsonObject PersistedState::restore(const QJsonObject& defaults) const {
    const std::optional<QString> text = m_settings.value(m_key);
    if (!text) {
        return defaults;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        !doc.object().value(QLatin1String("state")).isObject()) {
        qWarning("Stored state %s unreadable, using defaults", qPrintable(m_key));
        return defaults;
    }
    QJsonObject stored = doc.object().value(QLatin1String("state")).toObject();
    // A missing or non-numeric version reads as 0, the same as PersistedStore's default version,
    // so such an entry needs no migration there.
    const int storedVersion = doc.object().value(QLatin1String("version")).toInt(0);
    if (storedVersion != m_version) {
        std::optional<QJsonObject> migrated;
        // Without a migration, any version mismatch falls back to the defaults.
        if (m_migrate) {
            migrated = m_migrate(stored, storedVersion);
        }
        if (!migrated) {
            qWarning("Stored state %s has version %d, expected %d; using defaults",
                     qPrintable(m_key), storedVersion, m_version);
            return defaults;
        }
        stored = *migrated;
    }

    QJsonObject merged = defaults;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        const QJsonValue fallback = defaults.value(it.key());
        // A key the defaults lack, or a null on either side, is accepted as it is. For example, a
        // stored "count": "3" over a default "count": 0 is rejected (string against number), while
        // a stored null over a number is kept.
        const bool typeFits = fallback.isUndefined() || fallback.isNull() || it.value().isNull() ||
                              fallback.type() == it.value().type();
        if (typeFits) {
            merged.insert(it.key(), it.value());
        } else {
            qWarning("Stored state %s: field %s has the wrong type, using its default",
                     qPrintable(m_key), qPrintable(it.key()));
        }
    }
    return merged;
}

void PersistedState::persist(const QJsonObject& state) {
    const QJsonObject entry{{QStringLiteral("state"), state},
                            {QStringLiteral("version"), m_version}};
    m_settings.setValue(m_key,
                        QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
    // Emitted only after setValue returns, so a handler that reads the settings store sees the new
    // entry.
    emit changed();
}

} // namespace kelvaro
