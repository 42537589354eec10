// Measures the counter's catalogue reads on a large shop: customer search, product search and
// the local side of the merged catalogue lists, each beside the same SQL run in the sqlite3
// shell on the same image (loaded into memory with `.open --deserialize`).
//
//   kelvaro_bench_catalog [CUSTOMERS] [PRODUCTS] [PICTURE_BYTES] [RUNS]
#include "BenchSupport.h"
#include "SqliteShell.h"
#include "SyntheticShop.h"

#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/Migrations.h"
#include "db/repositories/CustomerRepository.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "db/repositories/ProductRepository.h"
#include "hooks/CatalogLists.h"
#include "utils/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

// Makes an SQL string literal for the shell statements by doubling each single quote, so it's
// becomes 'it''s'.
QString quoted(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

// Positional arguments override the customer count, product count, picture size and run count; a
// non-numeric argument reads as 0 through toInt. The catalogue counts are fixed so that the merged
// brand, device and defect lists have rows.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ShopShape shape;
    shape.customers = args.size() > 1 ? args.at(1).toInt() : 50000;
    shape.products = args.size() > 2 ? args.at(2).toInt() : 20000;
    shape.pictureBytes = args.size() > 3 ? args.at(3).toInt() : 10000;
    const int runs = args.size() > 4 ? args.at(4).toInt() : 20;
    shape.deviceBrands = 6;
    shape.modelsPerBrand = 150;
    shape.defects = 300;
    shape.categories = 20;

    // The directory and the image in it are removed when dir goes out of scope at the end of main.
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
    // The image is written under root, the same directory the local database is given below, so
    // the program opens the shop just stored.
    const QString imagePath = QDir(root).filePath(QStringLiteral("database/db"));
    if (const QString error = storeShop(shape, imagePath); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    db::LocalDatabase local(nullptr, root);
    // The load average is printed beside the results because a busy machine stretches wall times.
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) {
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }
    QElapsedTimer opening;
    opening.start();
    // settle processes events while it waits, so the opening future's continuations run, and
    // openMs covers the whole open.
    settle(local.initDatabase());
    const double openMs = msSince(opening);
    // The search index is built after opening, a few milliseconds per pass of the event loop.
    // KELVARO_SEARCH_INDEX=0 opens without the search index: the searches scan.
    if (qEnvironmentVariable("KELVARO_SEARCH_INDEX") != QLatin1String("0")) {
        (void)QTest::qWaitFor([&] { return local.isSearchIndexed(); }, 600000);
    }
    // The second figure is the time from the end of opening until the index was ready; the wait
    // lasts at most 600,000 ms.
    std::printf("opened in %.0f ms; search index built %.0f ms later\n", openMs,
                msSince(opening) - openMs);
    std::printf("%d customers, %d products (pictures of %d bytes), image %.1f MB, %d runs each\n",
                shape.customers, shape.products, shape.pictureBytes,
                double(imageSize(local.getDatabase())) / 1e6, runs);

    CustomerRepository customers(local);
    ProductRepository products(local);
    DeviceBrandRepository brands(local);
    DeviceModelRepository models(local);
    DefectRepository defects(local);

    const QString customerSearch = QStringLiteral(
        "SELECT * FROM customers WHERE is_active = 1 AND (customer_name LIKE %1 OR mobile_no "
        "LIKE %1 OR email_id LIKE %1 OR whatsapp_number LIKE %1) ORDER BY customer_name ASC "
        "LIMIT 20");
    const QString productSearch = QStringLiteral(
        "SELECT p.*, c.name AS category_name FROM products p LEFT JOIN product_categories c ON "
        "c.id = p.category_id WHERE p.is_active = 1 AND (p.name LIKE %1 OR p.sku LIKE %1 OR "
        "p.description LIKE %1) ORDER BY p.name");
    const QString productColumns = QStringLiteral(
        "SELECT p.id, p.sku, p.name, p.description, p.category_id, p.price, p.cost_price, "
        "p.stock, p.min_stock, p.is_service, p.is_active, p.created_at, p.updated_at, c.name AS "
        "category_name FROM products p LEFT JOIN product_categories c ON c.id = p.category_id ");
    // The light variant lists columns without image, so the base64 pictures are not read; the case
    // labelled "the same with pictures" uses p.* to show what they cost.
    const QString productSearchLight =
        productColumns + QStringLiteral("WHERE p.is_active = 1 AND (p.name LIKE %1 OR p.sku LIKE "
                                        "%1 OR p.description LIKE %1) ORDER BY p.name");
    auto like = [](const QString& q) { return quoted(QLatin1Char('%') + q + QLatin1Char('%')); };

    // Fetched once up front, so the "merging and sorting alone" case times the merge on a ready
    // list, apart from the read.
    const QList<Product> productList =
        products.findAll(false, ProductRepository::Pictures::Omitted);
    // Each case pairs a repository call with SQL that does the same work; like() fills %1 with the
    // term wrapped in % and quoted. With the default 50,000 customers, 'client4999' matches
    // client4999 and client49990 to client49999, eleven e-mails.
    const QList<Case> cases = {
        {"customer search, name 'amine'", customerSearch.arg(like(QStringLiteral("amine"))),
         [&] { return customers.search(QStringLiteral("amine")).size(); }},
        {"customer search, phone '+216 2345'",
         customerSearch.arg(like(QStringLiteral("+216 2345"))),
         [&] { return customers.search(QStringLiteral("+216 2345")).size(); }},
        {"customer search, e-mail 'client4999'",
         customerSearch.arg(like(QStringLiteral("client4999"))),
         [&] { return customers.search(QStringLiteral("client4999")).size(); }},
        {"customer search, no match", customerSearch.arg(like(QStringLiteral("zzqx"))),
         [&] { return customers.search(QStringLiteral("zzqx")).size(); }},
        {"customer list, 50 newest",
         QStringLiteral(
             "SELECT c.* FROM (SELECT rowid AS r, created_at AS k FROM customers WHERE is_active "
             "= 1 ORDER BY created_at DESC, rowid DESC LIMIT 50 OFFSET 0) AS newest JOIN "
             "customers c ON c.rowid = newest.r ORDER BY newest.k DESC, newest.r DESC"),
         [&] { return customers.findAll(50).size(); }},
        {"product search, SKU 'SKU-01999'",
         productSearchLight.arg(like(QStringLiteral("SKU-01999"))),
         [&] {
             return products
                 .search(QStringLiteral("SKU-01999"), ProductRepository::Pictures::Omitted)
                 .size();
         }},
        {"product search, name 'Caméra'", productSearchLight.arg(like(QStringLiteral("Caméra"))),
         [&] {
             return products.search(QStringLiteral("Caméra"), ProductRepository::Pictures::Omitted)
                 .size();
         }},
        {"  the same with pictures", productSearch.arg(like(QStringLiteral("Caméra"))),
         [&] { return products.search(QStringLiteral("Caméra")).size(); }},
        {"merged brands (local side)",
         QStringLiteral("SELECT * FROM device_brands ORDER BY name ASC"),
         [&] {
             // The local brands are merged with empty remote lists, so the time is the local read
             // plus the merge.
             return hooks::catalog::mergeBrands({}, brands.findAll(), std::nullopt, {}).size();
         }},
        {"merged devices of 'apple' (local side)",
         QStringLiteral(
             "SELECT m.*, b.name AS brand_name FROM device_models m LEFT JOIN "
             "device_brands b ON b.id = m.brand_id WHERE m.brand_id = (SELECT id FROM "
             "device_brands WHERE LOWER(name) = LOWER('apple') LIMIT 1) ORDER BY m.name"),
         [&] {
             // The optional is dereferenced unchecked, so this case needs the searched brand to be
             // among the generated ones, which the six brands from the fixed list provide.
             const auto brand = brands.findByName(QStringLiteral("apple"));
             return hooks::catalog::mergeDevices({}, models.findByBrand(brand->id),
                                                 QStringLiteral("apple"), std::nullopt)
                 .size();
         }},
        {"merged defects (local side)",
         QStringLiteral("SELECT d.*, c.name AS category_name FROM defects d LEFT JOIN "
                        "defect_categories c ON c.id = d.category_id WHERE d.is_active = 1 "
                        "ORDER BY d.name"),
         [&] { return hooks::catalog::mergeDefects({}, defects.findAll()).size(); }},
        {"  product list alone (repository)",
         productColumns + QStringLiteral("WHERE p.is_active = 1 ORDER BY p.name"),
         [&] { return products.findAll(false, ProductRepository::Pictures::Omitted).size(); }},
        {"  merging and sorting alone", QStringLiteral("SELECT 1"),
         [&] { return hooks::catalog::mergeItems({}, productList).size(); }},
        {"merged items (local side)",
         productColumns + QStringLiteral("WHERE p.is_active = 1 ORDER BY p.name"),
         [&] {
             // Times the read and the merge together; comparing it with the two cases above
             // separates their costs.
             return hooks::catalog::mergeItems(
                        {}, products.findAll(false, ProductRepository::Pictures::Omitted))
                 .size();
         }},
    };

    // The shell runs all cases before the program times them, so both sides see the same image. A
    // case without a shell figure prints 0 through value().
    const QList<double> shell = shellTimings(imagePath, cases, runs);
    std::printf("%-42s %8s %8s %8s %12s\n", "read", "records", "median", "max", "sqlite3 shell");
    for (int c = 0; c < cases.size(); ++c) {
        QList<double> timings;
        qsizetype records = 0;
        // One untimed call per case warms caches, as the shell's untimed first run does; records
        // keeps the last timed run's count.
        cases[c].run(); // warm-up
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            records = cases[c].run();
            timings.append(msSince(timer));
        }
        // The median is the upper middle of the sorted timings and max is the slowest run.
        std::printf("%-42s %8lld %6.2f ms %6.2f ms %9.0f ms\n", cases[c].name,
                    static_cast<long long>(records), median(timings), maximum(timings),
                    shell.value(c));
    }
    // Peak resident memory covers the whole process life, so it includes generating the shop as
    // well as the reads.
    std::printf("peak memory %.0f MB\n", peakMemoryMb());
    return 0;
}
