#pragma once

#include "SqliteShell.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QList>
#include <QString>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <type_traits>

namespace kelvaro::bench {

// One measured read: what the program calls, beside the main statement it runs (parameters
// written in) for the sqlite3 shell. `run` returns the number of records, so nothing is
// optimised away.
struct Case {
    const char* name;
    QString sql;
    std::function<qsizetype()> run;
};

// The shell's median of each case's statement on the image at `imagePath`.
inline QList<double> shellTimings(const QString& imagePath, const QList<Case>& cases, int runs) {
    QStringList statements;
    for (const Case& c : cases) {
        statements.append(c.sql);
    }
    return sqliteShellTimings(imagePath, statements, runs);
}

// Waits (processing events, so continuations run) for `future` and returns its result.
template <typename T>
T settle(QFuture<T> future) {
    (void)QTest::qWaitFor([&] { return future.isFinished(); }, 600000);
    if constexpr (std::is_void_v<T>) {
        future.waitForFinished();
    } else {
        return future.result();
    }
}

inline double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// CPU time used by the whole process (every thread), in milliseconds: on a loaded machine it
// tells the work done apart from the time spent waiting for a core.
inline double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

inline double median(QList<double> values) {
    if (values.isEmpty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

inline double maximum(const QList<double>& values) {
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Peak resident memory of this process so far, in MB.
inline double peakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace kelvaro::bench
