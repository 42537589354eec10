/*
 * Holds string JSON entries in memory, loaded once from a file holding a JSON object. After each
 * real change it rewrites the whole file with writeFileAtomically on a one-thread pool. setValue
 * and remove update the hash, schedule a write and emit changed. The snapshot is shared with the
 * writer task through a shared_ptr, so at most one task waits unstarted, and it writes the newest
 * entries. The destructor calls flush, which waits for the pool so pending writes finish before
 * the store goes away.
 */
#include "utils/SettingsStore.h"

#include "utils/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace kelvaro {

SettingsStore::SettingsStore(QString filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(std::move(filePath)) {
    // One thread keeps writes in order, so an older snapshot never lands after a newer one.
    m_writer.setMaxThreadCount(1);
    QFile file(m_filePath);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Settings store unreadable, using defaults: %s", qPrintable(file.errorString()));
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning("Settings store corrupt, using defaults: %s", qPrintable(error.errorString()));
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        // Non-string values are dropped on load, since every entry is JSON text held in a string.
        if (it.value().isString()) {
            m_entries.insert(it.key(), it.value().toString());
        }
    }
}

SettingsStore::~SettingsStore() {
    flush();
}

QString SettingsStore::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("settings.json"));
}

std::optional<QString> SettingsStore::value(const QString& key) const {
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend()) {
        return std::nullopt;
    }
    return *it;
}

void SettingsStore::setValue(const QString& key, const QString& jsonText) {
    const auto it = m_entries.constFind(key);
    // Unchanged text returns early, with no write and no changed signal.
    if (it != m_entries.cend() && *it == jsonText) {
        return;
    }
    m_entries.insert(key, jsonText);
    scheduleWrite();
    emit changed(key);
}

void SettingsStore::remove(const QString& key) {
    // Removing an absent key changes nothing and emits nothing.
    if (m_entries.remove(key) > 0) {
        scheduleWrite();
        emit changed(key);
    }
}

bool SettingsStore::flush(int msecs) {
    return m_writer.waitForDone(msecs);
}

void SettingsStore::scheduleWrite() {
    // Writes coalesce: a pending write always takes the newest snapshot when it runs. The
    // snapshot shares the entries; the writer makes the text, so a large entry (the persisted
    // query cache) costs the interface thread nothing here.
    auto pending = m_pending;
    {
        const QMutexLocker lock(&pending->mutex);
        pending->entries = m_entries;
        // A task already queued will read this newer snapshot when it runs, so no second task is
        // started.
        if (pending->queued) {
            return;
        }
        pending->queued = true;
    }
    const QString path = m_filePath;
    (void)QtConcurrent::run(&m_writer, [path, pending] {
        QHash<QString, QString> entries;
        {
            const QMutexLocker lock(&pending->mutex);
            entries = pending->entries;
            // Cleared under the lock after copying, so a change made after this point queues a new
            // task.
            pending->queued = false;
        }
        QJsonObject root;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            root.insert(it.key(), it.value());
        }
        const QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Compact);
        const QString error = writeFileAtomically(path, data);
        if (!error.isEmpty()) {
            qWarning("Settings store save failed: %s", qPrintable(error));
        }
    });
}

} // namespace kelvaro
