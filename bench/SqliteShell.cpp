/*
 * Times statements in an external sqlite3 process. sqliteShellTimes writes one script that loads
 * the image into memory and runs each statement once untimed, then `runs` times under the shell's
 * timer. It reads the timer lines back from standard output and takes each statement's median wall
 * and CPU time. sqliteShellTimings keeps only the wall medians.
 */
#include "SqliteShell.h"

#include "BenchSupport.h"

#include <QProcess>
#include <QRegularExpression>

namespace kelvaro::bench {

QList<ShellTime> sqliteShellTimes(const QString& imagePath, const QStringList& statements,
                                  int runs) {
    QString script = QStringLiteral(".open --deserialize ") + imagePath +
                     QStringLiteral("\n.output /dev/null\n");
    for (const QString& sql : statements) {
        script += sql + QStringLiteral(";\n.timer on\n");
        for (int i = 0; i < runs; ++i) {
            script += sql + QStringLiteral(";\n");
        }
        script += QStringLiteral(".timer off\n");
    }
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    static const QRegularExpression timing(
        QStringLiteral("Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)"));
    QList<double> walls;
    QList<double> cpus;
    for (auto it = timing.globalMatch(out); it.hasNext();) {
        const auto match = it.next();
        walls.append(match.captured(1).toDouble() * 1000.0);
        cpus.append((match.captured(2).toDouble() + match.captured(3).toDouble()) * 1000.0);
    }
    QList<ShellTime> medians;
    // Timer lines arrive in script order, `runs` per statement, so statement s owns entries s·runs
    // to s·runs + runs − 1: with runs = 20 the second statement (s = 1) takes entries 20 to 39. A
    // short or missing slice gives a median of 0.
    for (qsizetype s = 0; s < statements.size(); ++s) {
        medians.append({median(walls.mid(s * runs, runs)), median(cpus.mid(s * runs, runs))});
    }
    return medians;
}

QList<double> sqliteShellTimings(const QString& imagePath, const QStringList& statements,
                                 int runs) {
    QList<double> walls;
    for (const ShellTime& time : sqliteShellTimes(imagePath, statements, runs)) {
        walls.append(time.wall);
    }
    return walls;
}

} // namespace kelvaro::bench
