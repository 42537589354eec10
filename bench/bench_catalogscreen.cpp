// Measures what the catalogue administration costs the interface thread on a large shop
// (20 000 products with pictures, 2 000 defects): opening each tab and typing in its search,
// as the longest single event the thread handled; then the demonstration catalogue on an empty
// database, against the same products created one by one through the repository.
//
//   kelvaro_bench_catalogscreen [PRODUCTS] [DEFECTS] [PICTURE_BYTES]
#include "BenchSupport.h"
#include "SyntheticShop.h"

#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "db/LocalDatabase.h"
#include "db/repositories/ProductRepository.h"
#include "db/repositories/SeedCatalogue.h"
#include "db/repositories/SeedRepository.h"
#include "db/repositories/UserRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "i18n/I18n.h"
#include "pages/catalog/CatalogPage.h"
#include "pages/catalog/DefectsTab.h"
#include "pages/catalog/DevicesTab.h"
#include "pages/catalog/ProductsTab.h"
#include "store/LocalAuthStore.h"
#include "utils/MemoryAllocator.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

// The CPU time of the calling thread: on a machine busy with other work, wall time counts the
// moments the thread waited for a core; this counts what the event itself cost.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times every event the interface thread handles from the event loop (nested deliveries count
// within the outer one), in thread CPU time.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const double start = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = threadCpuMs() - start;
        if (ms > longest) {
            longest = ms;
            longestWhat = QStringLiteral("%1 to %2")
                              .arg(int(event->type()))
                              .arg(QString::fromLatin1(receiver->metaObject()->className()));
        }
        return handled;
    }

    double longest = 0;
    QString longestWhat; // the longest event's type and receiver

private:
    int m_depth = 0;
};

template <typename Done>
double waitFor(TimedApplication& app, Done done) {
    app.longest = 0;
    QElapsedTimer wall;
    wall.start();
    (void)QTest::qWaitFor(done, 600000);
    QTest::qWait(50); // the paints that follow
    return msSince(wall);
}

// Types `text` a key at a time; returns the longest cost of one key (the key event and what
// it set off), the event loop having run between keys.
double typeInto(TimedApplication& app, QWidget* field, const QString& text) {
    double longest = 0;
    for (const QChar c : text) {
        app.longest = 0;
        const double start = threadCpuMs();
        QTest::keyClick(field, c.toLatin1());
        const double direct = threadCpuMs() - start;
        QTest::qWait(20);
        longest = std::max({longest, direct, app.longest});
    }
    return longest;
}

void report(const char* what, double longestMs, double wallMs = -1) {
    if (wallMs >= 0) {
        std::printf("%-46s longest event %7.2f ms CPU   wall %8.1f ms\n", what, longestMs, wallMs);
    } else {
        std::printf("%-46s longest event %7.2f ms CPU\n", what, longestMs);
    }
}

db::LocalDatabase* openStored(const QString& root, SettingsStore* settings) {
    auto* local = new db::LocalDatabase(settings, root);
    auto opened = local->initDatabase();
    (void)QTest::qWaitFor([&] { return opened.isFinished(); }, 600000);
    opened.waitForFinished();
    return local;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does; KELVARO_BENCH_STOCK_MALLOC=1 measures without it.
    if (!qEnvironmentVariableIsSet("KELVARO_BENCH_STOCK_MALLOC")) {
        tuneMemoryAllocator();
    }
    TimedApplication app(argc, argv);
    ui::applyApplicationStyle(app);
    const QStringList args = app.arguments();
    ShopShape shape;
    shape.products = args.size() > 1 ? args.at(1).toInt() : 20000;
    shape.defects = args.size() > 2 ? args.at(2).toInt() : 2000;
    shape.pictureBytes = args.size() > 3 ? args.at(3).toInt() : 10000;
    shape.deviceBrands = 6;
    shape.modelsPerBrand = 100;
    shape.categories = 18;

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    I18n i18n(&settings);
    i18n.init({QStringLiteral("fr")});
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
    if (const QString error = storeShop(shape, QDir(root).filePath(QStringLiteral("database/db")));
        !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::unique_ptr<db::LocalDatabase> local(openStored(root, &settings));
    std::printf("%d products (pictures of %d bytes), %d defects, %d models, image %.1f MB\n",
                shape.products, shape.pictureBytes, shape.defects,
                shape.deviceBrands * shape.modelsPerBrand,
                double(imageSize(local->getDatabase())) / 1e6);

    LocalAuthStore auth(settings);
    LocalUser admin;
    admin.id = QStringLiteral("admin");
    admin.role = UserRole::Admin;
    auth.setLocalUser(admin, QStringLiteral("session"));
    hooks::QueryCache cache;
    Services services;
    services.database = local.get();
    services.queryCache = &cache;
    services.localAuth = &auth;

    QWidget window;
    window.resize(1200, 800);
    auto* page = new pages::CatalogPage(services, &window);
    page->resize(window.size());
    app.longest = 0;
    const double showStart = threadCpuMs();
    window.show();
    const double shown = threadCpuMs() - showStart;
    double wall = waitFor(app, [&] { return page->productsTab()->isLoaded(); });
    report("products tab: open and read", std::max(shown, app.longest), wall + shown);
    report("products tab: type \"ecran 15\"",
           typeInto(app, page->productsTab()->findChild<ui::SearchInput*>(), "ecran 15"));
    page->tabs()->setCurrentIndex(1);
    wall = waitFor(app, [&] { return page->devicesTab()->isLoaded(); });
    report("devices tab: open and read", app.longest, wall);
    report("devices tab: type \"galaxy\"",
           typeInto(app, page->devicesTab()->findChild<ui::SearchInput*>(), "galaxy"));
    page->tabs()->setCurrentIndex(2);
    wall = waitFor(app, [&] { return page->defectsTab()->isLoaded(); });
    report("defects tab: open and read", app.longest, wall);
    report("defects tab: type \"batterie\"",
           typeInto(app, page->defectsTab()->findChild<ui::SearchInput*>(), "batterie"));
    page->tabs()->setCurrentIndex(0);
    QTest::qWait(100);
    // Ten times, since the longest event varies from one read to the next.
    QList<double> rereadCpu;
    QList<double> rereadWall;
    QString rereadWhat;
    double rereadLongest = 0;
    for (int r = 0; r < 10; ++r) {
        page->productsTab()->reload();
        rereadWall.append(waitFor(app, [&] { return !page->productsTab()->isLoading(); }));
        rereadCpu.append(app.longest);
        if (app.longest > rereadLongest) {
            rereadLongest = app.longest;
            rereadWhat = app.longestWhat;
        }
    }
    std::printf("%-46s longest event %7.2f ms CPU (median of 10 %.2f)   wall %8.1f ms\n",
                "products tab: read again after a save", maximum(rereadCpu), median(rereadCpu),
                median(rereadWall));
    std::printf("  (the longest: event type %s)\n", qPrintable(rereadWhat));
    delete page;

    // The demonstration catalogue on an empty database, saved to disk for real.
    QTemporaryDir seedDir;
    SettingsStore seedSettings(seedDir.filePath(QStringLiteral("settings.json")));
    std::unique_ptr<db::LocalDatabase> empty(
        openStored(seedDir.filePath(QStringLiteral("kelvaro-local-db")), &seedSettings));
    QElapsedTimer seedTimer;
    seedTimer.start();
    auto seeded = SeedRepository(*empty).seedAll();
    (void)QTest::qWaitFor([&] { return seeded.isFinished(); }, 600000);
    const double seedMs = msSince(seedTimer);
    seeded.waitForFinished();
    std::printf("%-46s %8.1f ms (%d records, 7 saves)\n", "seedAll on an empty database", seedMs,
                seeded.result().total());

    // For comparison: the 88 products created one by one, each awaiting its own save.
    QTemporaryDir oneDir;
    SettingsStore oneSettings(oneDir.filePath(QStringLiteral("settings.json")));
    std::unique_ptr<db::LocalDatabase> oneByOne(
        openStored(oneDir.filePath(QStringLiteral("kelvaro-local-db")), &oneSettings));
    QElapsedTimer oneTimer;
    oneTimer.start();
    ProductRepository products(*oneByOne);
    for (const seed::SeedProduct& product : seed::products()) {
        CreateProductData data;
        data.name = QString::fromUtf8(product.name);
        data.sku = QString::fromUtf8(product.sku);
        data.price = product.price;
        auto created = products.create(data);
        (void)QTest::qWaitFor([&] { return created.isFinished(); }, 60000);
    }
    std::printf("%-46s %8.1f ms (88 records, 88 saves)\n", "88 products one save each",
                msSince(oneTimer));
    std::printf("peak memory %.0f MB\n", peakMemoryMb());
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) {
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }
    return 0;
}
