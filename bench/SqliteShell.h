#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvaro::bench {

// The median time in ms of each statement, run `runs` times in the sqlite3 shell on the image
// at `imagePath` loaded into memory (`.open --deserialize`); a first untimed run of each warms
// the cache. The shell prints whole milliseconds.
QList<double> sqliteShellTimings(const QString& imagePath, const QStringList& statements, int runs);

// As sqliteShellTimings, with the shell's CPU time (user + system) beside its wall time.
struct ShellTime {
    double wall = 0;
    double cpu = 0;
};
QList<ShellTime> sqliteShellTimes(const QString& imagePath, const QStringList& statements,
                                  int runs);

} // namespace kelvaro::bench
