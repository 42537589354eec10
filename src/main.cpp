#include "App/Application.h"
#include "shell/AppIdentity.h"
#include "utils/MemoryAllocator.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    kelvaro::tuneMemoryAllocator();
    try {
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("ostrevo"));
        QCoreApplication::setApplicationName(QStringLiteral("kelvaro"));
        QCoreApplication::setApplicationVersion(kelvaro::identity::Version);
        QGuiApplication::setApplicationDisplayName(kelvaro::identity::ProductName);
        QGuiApplication::setDesktopFileName(kelvaro::identity::ApplicationId);

        kelvaro::Application application;
        application.start();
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
