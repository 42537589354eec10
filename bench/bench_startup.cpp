// Time from process start to an interactive login screen on a shop database of a given size,
// beside the time to read and open the stored image alone, in the same run.
//
//   kelvaro_bench_startup SIZE_MB [RUNS]
//
// The parent makes a data folder with the shop's stored image and one account, then starts
// itself as a child program for each run: the child starts Kelvaro as main() does and prints
// once the login screen is shown and takes input. The time is measured by the parent from the
// moment it starts the child. A second kind of child only opens the stored image.
#include "BenchSupport.h"
#include "SyntheticShop.h"

#include "App/Application.h"
#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/Migrations.h"
#include "pages/auth/LocalLoginPage.h"
#include "shell/MainWindow.h"
#include "utils/AtomicFile.h"
#include "utils/Crypto.h"
#include "utils/Futures.h"
#include "utils/Identifiers.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

void identify() {
    QCoreApplication::setOrganizationName(QStringLiteral("ostrevo"));
    QCoreApplication::setApplicationName(QStringLiteral("kelvaro"));
}

// Child: the program's own start-up, until the login screen's e-mail field has the focus.
int runApplication(int argc, char* argv[]) {
    QApplication app(argc, argv);
    identify();
    Application application;
    application.start();
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        auto* login = application.window()->findChild<pages::LocalLoginPage*>();
        if (login != nullptr && login->isVisible()) {
            std::printf("ready\n");
            std::fflush(stdout);
            app.quit();
        }
    });
    poll.start();
    return app.exec();
}

// Child: only read and open the stored image (what the database layer does at start).
int runOpenOnly(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    identify();
    SettingsStore settings(SettingsStore::defaultPath());
    db::LocalDatabase database(&settings, db::LocalDatabase::defaultStoreRoot());
    // Waits in the event loop as the program does, leaving the cores to the loading thread.
    int status = 0;
    whenFinished(
        &app, database.initDatabase(),
        [&] {
            std::printf("ready\n");
            std::fflush(stdout);
            app.quit();
        },
        [&](const QString& message) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(message));
            status = 1;
            app.quit();
        });
    app.exec();
    return status;
}

double timeChild(const QString& mode, const QProcessEnvironment& environment) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        if (child.waitForReadyRead(60000) && child.readAll().contains("ready")) {
            const double elapsed = msSince(timer);
            child.waitForFinished(60000);
            return elapsed;
        }
        if (child.state() == QProcess::NotRunning) {
            break;
        }
    }
    std::fprintf(stderr, "child %s did not get ready\n", qPrintable(mode));
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 2 && std::strcmp(argv[1], "--app") == 0) {
        return runApplication(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--open") == 0) {
        return runOpenOnly(argc, argv);
    }
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SIZE_MB [RUNS]\n", argv[0]);
        return 1;
    }
    const int megabytes = std::atoi(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    // A data folder of its own, as a shop's would be after some use: the stored image of a
    // filled database with one administrator, and nobody logged in.
    QTemporaryDir home(QDir::temp().filePath(QStringLiteral("kelvaro-bench-XXXXXX")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    identify();
    const QString imagePath =
        db::LocalDatabase::defaultStoreRoot() + QStringLiteral("/database/db");
    QElapsedTimer setup;
    setup.start();
    {
        auto db = db::Database::openEmpty();
        db::runMigrations(*db, 0);
        fillShop(*db, shapeForSize(megabytes));
        db->run(QStringLiteral("INSERT INTO users (id, email, password_hash, full_name, role) "
                               "VALUES (?, 'owner@shop.tn', ?, 'Owner', 'admin')"),
                {newId(), hashPasswordNow(QStringLiteral("secret1"))});
        const QByteArray image = db->exportImage();
        QDir().mkpath(QFileInfo(imagePath).absolutePath());
        const QString error = writeFileAtomically(imagePath, image);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "cannot store the image: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("image: %.1f MB (made in %.1f s)\n", double(image.size()) / 1e6,
                    msSince(setup) / 1000.0);
    }

    QList<double> toLogin;
    QList<double> openOnly;
    // One warm-up of each, so every run reads the image from the page cache alike.
    timeChild(QStringLiteral("--open"), environment);
    timeChild(QStringLiteral("--app"), environment);
    for (int i = 0; i < runs; ++i) {
        openOnly.append(timeChild(QStringLiteral("--open"), environment));
        toLogin.append(timeChild(QStringLiteral("--app"), environment));
    }
    std::printf("process start to interactive login screen: median %.0f ms, max %.0f ms\n",
                median(toLogin), maximum(toLogin));
    std::printf("process start to stored image read and opened: median %.0f ms, max %.0f ms\n",
                median(openOnly), maximum(openOnly));
    return 0;
}
