/*
 * Starts the desktop program. It tunes the memory allocator, sets the names Qt uses for paths and
 * windows, and lets only one process own the data folder. It then builds the Application, wires a
 * second start to raising its window and runs the event loop. A second process either hands over
 * to the first or shows a translated notice, and exits with 0.
 */
#include "App/Application.h"
#include "App/SingleInstance.h"
#include "i18n/I18n.h"
#include "shell/AppIdentity.h"
#include "utils/MemoryAllocator.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <exception>

namespace {

// The first program holds the folder but did not answer: say so, in the chosen language, without
// touching the settings the first program owns.
void showAlreadyOpen() {
    kelvaro::I18n texts(nullptr);
    QStringList languages = kelvaro::I18n::systemLanguages();
    kelvaro::SettingsStore settings(kelvaro::SettingsStore::defaultPath());
    if (const auto stored = settings.value(QLatin1String(kelvaro::I18n::ChoiceKey))) {
        // The stored value is JSON text. Wrapping it in brackets lets a bare string parse as the
        // first element of an array, and only a string choice is put at the head of the system
        // languages passed to init.
        const QJsonValue choice =
            QJsonDocument::fromJson(QByteArray("[") + stored->toUtf8() + "]").array().at(0);
        if (choice.isString()) {
            languages.prepend(choice.toString());
        }
    }
    texts.init(languages);
    QMessageBox box(QMessageBox::Information, kelvaro::identity::ProductName,
                    texts.t(QStringLiteral("app.alreadyOpen")));
    // Plain text keeps the translated message from being read as markup, and the layout direction
    // follows the chosen language.
    box.setTextFormat(Qt::PlainText);
    box.setLayoutDirection(texts.layoutDirection());
    box.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    kelvaro::tuneMemoryAllocator();
    try {
        QApplication app(argc, argv);
        // These names must be set before the data folder is looked up below, since Qt builds
        // AppDataLocation from the organization and application names.
        QCoreApplication::setOrganizationName(QStringLiteral("ostrevo"));
        QCoreApplication::setApplicationName(QStringLiteral("kelvaro"));
        QCoreApplication::setApplicationVersion(kelvaro::identity::Version);
        QGuiApplication::setApplicationDisplayName(kelvaro::identity::ProductName);
        QGuiApplication::setDesktopFileName(kelvaro::identity::ApplicationId);

        // One program per data folder: a second start brings the first window forward.
        kelvaro::SingleInstance instance(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // claim fails when another process holds the folder. That process is asked to come
        // forward, and this one shows the notice only if it does not answer. Either way this
        // process exits with 0 without building the Application.
        if (!instance.claim()) {
            if (!instance.activateRunning()) {
                showAlreadyOpen();
            }
            return 0;
        }

        kelvaro::Application application;
        QObject::connect(&instance, &kelvaro::SingleInstance::activationRequested,
                         application.window(), [&application] {
                             kelvaro::MainWindow* window = application.window();
                             // The window can be absent when the signal arrives; then the request
                             // is ignored.
                             if (window == nullptr) {
                                 return;
                             }
                             if (window->isMinimized()) {
                                 window->showNormal();
                             }
                             window->raise();
                             window->activateWindow();
                         });
        application.start();
        // A nonzero status from the event loop is reported on stderr and returned as the exit
        // code. An exception escaping startup or the loop gives 1 instead.
        const int status = app.exec();
        if (status != 0) {
            std::fprintf(stderr,
                         "An error occurred while running the application: event loop "
                         "ended with status %d\n",
                         status);
        }
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "An error occurred while running the application: %s\n", e.what());
        return 1;
    }
}
