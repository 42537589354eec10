#include "App/SingleInstance.h"

#include <QFile>
#include <QHostInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    // Two programs on one data folder would each apply their own changes to one stored file:
    // the second start asks the first to come forward instead.
    void aSecondStartOnTheSameFolderDefersToTheFirst() {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy asked(&first, &SingleInstance::activationRequested);

        SingleInstance second(folder.path());
        QVERIFY(!second.claim());
        QVERIFY(second.activateRunning());
        QTRY_COMPARE(asked.count(), 1);

        // Another folder holds another shop's data: a program of its own.
        QTemporaryDir other;
        SingleInstance elsewhere(other.path());
        QVERIFY(elsewhere.claim());
    }

    // A program that died keeps no folder: its lock is taken over, and its socket with it.
    void aDeadProgramsLockIsTakenOver() {
        QTemporaryDir folder;
        QFile lock(folder.filePath(QStringLiteral("kelvaro.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // QLockFile's own layout: process id, program name, host name.
        lock.write(QByteArray("2147483646\nkelvaro\n") + QHostInfo::localHostName().toUtf8() +
                   "\n");
        lock.close();
        SingleInstance next(folder.path());
        QVERIFY(next.claim());
        SingleInstance later(folder.path());
        QVERIFY(!later.claim());
    }

    // Nothing answers (the first program hangs or its socket is gone): the start says so.
    void noAnswerWhenNothingListens() {
        QTemporaryDir folder;
        SingleInstance lonely(folder.path());
        QVERIFY(!lonely.activateRunning(200));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
