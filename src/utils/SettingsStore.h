#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace kelvaro {

// Small persistent entries, each a JSON text under a key, kept in one file of the user's data
// folder. Reads come from memory; every change schedules an atomic rewrite of the file on a
// background thread, so the interface thread never waits on the disk.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    // Loads `filePath`; a missing or unreadable file gives an empty store.
    explicit SettingsStore(QString filePath, QObject* parent = nullptr);
    ~SettingsStore() override;

    // The default location: settings.json in the application's data folder.
    static QString defaultPath();

    std::optional<QString> value(const QString& key) const;
    void setValue(const QString& key, const QString& jsonText);
    void remove(const QString& key);
    bool contains(const QString& key) const { return m_entries.contains(key); }

    // Blocks until every scheduled write has reached the disk (used at exit and by tests).
    bool flush(int msecs = 10000);

    QString filePath() const { return m_filePath; }

signals:
    void changed(const QString& key);

private:
    void scheduleWrite();

    QString m_filePath;
    QHash<QString, QString> m_entries;
    struct PendingWrite {
        QMutex mutex;
        QHash<QString, QString> entries; // turned into the file's text by the writer
        bool queued = false;
    };
    std::shared_ptr<PendingWrite> m_pending = std::make_shared<PendingWrite>();
    QThreadPool m_writer;
};

} // namespace kelvaro
