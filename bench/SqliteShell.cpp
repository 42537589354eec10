#include "SqliteShell.h"

#include "BenchSupport.h"

#include <QProcess>
#include <QRegularExpression>

namespace kelvaro::bench {

QList<double> sqliteShellTimings(const QString& imagePath, const QStringList& statements,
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
    static const QRegularExpression timing(QStringLiteral("Run Time: real ([0-9.]+)"));
    QList<double> all;
    for (auto it = timing.globalMatch(out); it.hasNext();) {
        all.append(it.next().captured(1).toDouble() * 1000.0);
    }
    QList<double> medians;
    for (qsizetype s = 0; s < statements.size(); ++s) {
        medians.append(median(all.mid(s * runs, runs)));
    }
    return medians;
}

} // namespace kelvaro::bench
