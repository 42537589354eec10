// Runs the marketplace test server with demo data, so a person can sign in from a development
// build (whose marketplace address defaults to http://127.0.0.1:8090) and try every screen.
#include "MarketplaceTestServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("marketplace-devserver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local marketplace server with demo data for Kelvaro development builds."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringList{QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Port to listen on (127.0.0.1)."),
                                        QStringLiteral("port"), QStringLiteral("8090"));
    parser.addOption(portOption);
    parser.process(app);

    kelvaro::test::MarketplaceTestServer server;
    // The data is seeded before listening, so no request can arrive before the server holds it.
    server.seedDemoData();
    // Text that is not a number reads as 0, which lets the system choose a free port;
    // server.address() prints the port actually bound.
    const auto port = static_cast<quint16>(parser.value(portOption).toUInt());
    if (!server.start(port)) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    std::printf("Marketplace demo server on %s/api\nSign in with %s / %s\n",
                qPrintable(server.address()),
                qPrintable(kelvaro::test::MarketplaceTestServer::demoEmail()),
                qPrintable(kelvaro::test::MarketplaceTestServer::demoPassword()));
    // Flushes so the banner appears right away even when stdout is a pipe and would otherwise be
    // buffered.
    std::fflush(stdout);
    // Prints each request's method and decoded path as it arrives, before any fault or route
    // answers it.
    QObject::connect(&server, &kelvaro::test::TestHttpServer::requestReceived, &server,
                     [](const QByteArray& method, const QString& path) {
                         std::printf("%s %s\n", method.constData(), qPrintable(path));
                         std::fflush(stdout);
                     });
    return app.exec();
}
