#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace kelvaro::db {
class LocalDatabase;
}

namespace kelvaro::hooks {

// Whether the changes made so far are on disk, for the window as a whole. A write that
// committed is done whatever this says; while saves fail the changes are kept in memory and
// the saves are retried, on a back-off and when the user asks.
class SaveStatus : public QObject {
    Q_OBJECT
public:
    enum class Problem { None, DiskFull, Other };

    explicit SaveStatus(db::LocalDatabase& database, QObject* parent = nullptr);

    Problem problem() const;
    bool failing() const { return problem() != Problem::None; }
    // The engine's or the file system's own words, for the cases without a name of ours.
    QString detail() const;
    // Why saving fails, as the user reads it: "Disk full" in the interface language, else
    // detail().
    QString reason() const;
    // Starts a save now.
    void retry();
    // Writes a copy of what memory holds to `filePath` (the backup path, which copies memory
    // when the stored image is behind it); `done` gets an empty text or the failure's.
    void saveCopy(const QString& filePath, QObject* context,
                  std::function<void(const QString& error)> done);

    // The kind of problem a save failure's message names.
    static Problem classify(const QString& message);

signals:
    void changed();

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro::hooks
