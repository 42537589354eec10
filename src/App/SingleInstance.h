#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace kelvaro {

// One program per data folder: two processes would each keep their own copy of the database in
// memory and apply their changes to one stored file. The first start holds a lock file in the
// data folder and listens on a local socket named after the folder; a later start finds the
// lock taken, asks the first to bring its window forward, and stops.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder: true when this process is now its only program.
    bool claim();
    // For a start that could not claim the folder: asks the program holding it to come
    // forward; true when it answered.
    bool activateRunning(int timeoutMs = 2000) const;

    QString serverName() const { return m_serverName; }

signals:
    // A later start on the same folder asked this one to come forward.
    void activationRequested();

private:
    QString m_serverName;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace kelvaro
