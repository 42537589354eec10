// Resident memory of the program itself on a shop of a given size: start-up, sign-in, every
// screen opened, then a day's work in a loop (sales, intakes, payments, searches, an export and
// an automatic backup), beside the size of the database image.
//
//   kelvaro_bench_memory SIZE_MB [ROUNDS]
//
// The parent makes the shop's stored image in a child process of its own (or reuses the one
// named by KELVARO_BENCH_IMAGE, made there the first time), copies it into a fresh data folder,
// then starts itself as the program: a child that starts Kelvaro as main() does, headless, and
// is driven from inside through the screens (addresses, search fields) and the hooks the
// screens call. The child prints its resident memory (VmRSS) and peak (VmHWM) at each stage;
// the generator never runs in the measured process.
#include "BenchSupport.h"
#include "SyntheticShop.h"

#include "App/Application.h"
#include "App/Routes.h"
#include "components/ui/SearchInput.h"
#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/Migrations.h"
#include "db/SearchIndex.h"
#include "hooks/AutoBackup.h"
#include "hooks/Services.h"
#include "hooks/useDatabaseFile.h"
#include "hooks/useRepairIntake.h"
#include "hooks/useRepairs.h"
#include "hooks/useSales.h"
#include "pages/auth/LocalLoginPage.h"
#include "shell/MainWindow.h"
#include "store/InspectionChecklists.h"
#include "store/RepairStore.h"
#include "store/Router.h"
#include "utils/AtomicFile.h"
#include "utils/Crypto.h"
#include "utils/Identifiers.h"
#include "utils/MemoryAllocator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

// The generator stores these credentials for the admin user, and the application child types them
// into the login screen, so both processes must use the same values or sign-in fails.
const QString Email = QStringLiteral("owner@shop.tn");
const QString Password = QStringLiteral("secret1");

// Gives QCoreApplication the organisation and application names. The parent calls this before
// asking LocalDatabase for its default store root, and the application child calls it right after
// creating QApplication, so both derive names from the same identity.
void identify() {
    QCoreApplication::setOrganizationName(QStringLiteral("ostrevo"));
    QCoreApplication::setApplicationName(QStringLiteral("kelvaro"));
}

// VmRSS and VmHWM of this process, in MB.
std::pair<double, double> residentMb() {
    // Reads the kernel's status file for this process. When it cannot be opened, both figures stay
    // 0.
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0;
    double peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // A line reads like "VmRSS:   204800 kB". Both labels are six characters long, so
            // after skipping them and trimming, the first space-separated token is the kilobyte
            // count. Dividing by 1024 gives MB: 204800 kB becomes 200 MB.
            const auto kb = [&line] {
                return line.mid(6).trimmed().split(' ').value(0).toDouble();
            };
            if (line.startsWith("VmRSS:")) {
                rss = kb() / 1024.0;
            } else if (line.startsWith("VmHWM:")) {
                peak = kb() / 1024.0;
            }
        }
    }
    return {rss, peak};
}

// Prints one aligned line per stage and flushes at once. The parent forwards this child's output
// unbuffered, so stages appear as they happen, even if the child later dies.
void report(const QString& stage) {
    const auto [rss, peak] = residentMb();
    std::printf("%-44s rss %7.0f MB  peak %7.0f MB\n", qPrintable(stage), rss, peak);
    std::fflush(stdout);
}

// Waits up to timeoutMs for a descendant of window with that objectName to exist and be visible,
// and returns null on timeout. qWaitFor keeps the event loop running between checks so the screen
// can build the widget. The result of qWaitFor is discarded, so the condition is checked again on
// return.
template <typename T>
T* shown(QWidget* window, const char* name, int timeoutMs = 60000) {
    T* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            found = window->findChild<T*>(QLatin1String(name));
            return found != nullptr && found->isVisible();
        },
        timeoutMs);
    return found != nullptr && found->isVisible() ? found : nullptr;
}

// Lets the screen read and paint what it shows: the event loop runs for `ms`.
void settleFor(int ms) {
    QTest::qWait(ms);
}

// Child: the image of the shop, made here so that its generator's memory stays out of the
// measured process.
int runGenerator(const QString& imagePath, int megabytes) {
    // Times the whole generation: migrations, filling, the admin account with its password hash,
    // export and write.
    QElapsedTimer timer;
    timer.start();
    // Starts from an empty database and migrates it from version 0, so the schema is the one the
    // program opens. It is then filled to the shape chosen for the requested size.
    auto db = db::Database::openEmpty();
    db::runMigrations(*db, 0);
    fillShop(*db, shapeForSize(megabytes));
    // Adds the admin account the application child signs in with. The password is hashed here, so
    // the stored hash is what the login screen checks the typed password against.
    db->run(QStringLiteral("INSERT INTO users (id, email, password_hash, full_name, role) "
                           "VALUES (?, ?, ?, 'Owner', 'admin')"),
            {newId(), Email, hashPasswordNow(Password)});
    // The exported image is the file the program later opens as its store. Its folder is created
    // first because the path may be new, for instance under a fresh KELVARO_BENCH_IMAGE folder.
    const QByteArray image = db->exportImage();
    QDir().mkpath(QFileInfo(imagePath).absolutePath());
    // writeFileAtomically returns an empty string on success and a message otherwise. Any message
    // makes the generator exit with 1, which the parent reports.
    const QString error = writeFileAtomically(imagePath, image);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "cannot store the image: %s\n", qPrintable(error));
        return 1;
    }
    // Sizes are in decimal MB (1e6 bytes), the same unit the parent and the application child use.
    std::printf("image made: %.1f MB in %.1f s\n", double(image.size()) / 1e6,
                msSince(timer) / 1000.0);
    return 0;
}

// The addresses of every screen, parameters filled in.
QStringList everyAddress(db::Database& db) {
    // The most recently created repair fills every :id parameter, so detail screens open on a
    // record that exists.
    const QString repair =
        db.scalar(QStringLiteral("SELECT id FROM repairs ORDER BY created_at DESC LIMIT 1"))
            .toString();
    QStringList addresses;
    // Gives one address per route in the table, with :id and :slug filled in. Patterns without
    // parameters pass through unchanged.
    for (const Route& route : routeTable()) {
        QString address = route.pattern;
        address.replace(QStringLiteral(":id"), repair);
        address.replace(QStringLiteral(":slug"), QStringLiteral("atelier-demo"));
        addresses.append(address);
    }
    // Settings tabs are chosen by query string, so the route table alone does not reach them. Each
    // tab is added as an address of its own.
    for (const char* tab : {"profile", "loyalty", "backup", "erpnext", "about"}) {
        addresses.append(QStringLiteral("/settings?tab=") + QLatin1String(tab));
    }
    return addresses;
}

// A day's searches typed into the screens' own search fields.
void searchOnScreens(Application& application, int settleMs) {
    QWidget* window = application.window();
    // Each entry is a route, the objectName of that screen's search field, and the texts typed
    // into it in turn.
    const QList<std::tuple<QString, const char*, QStringList>> searches{
        {QStringLiteral("/customers"),
         "customerSearch",
         {QStringLiteral("amine"), QStringLiteral("+216 2345")}},
        {QStringLiteral("/repairs"),
         "repairSearch",
         {QStringLiteral("98 000"), QStringLiteral("REP-26")}},
        {QStringLiteral("/sales"),
         "salesSearch",
         {QStringLiteral("TXN-2026"), QStringLiteral("Salma")}},
        {QStringLiteral("/admin/catalog"),
         "productSearch",
         {QStringLiteral("écran"), QStringLiteral("SKU-0001")}},
    };
    // Navigates, then waits up to 10 s for the field to show. A missing field is reported and that
    // screen is skipped, so the round goes on.
    for (const auto& [address, field, texts] : searches) {
        application.router().navigate(address);
        auto* input = shown<ui::SearchInput>(window, field, 10000);
        if (input == nullptr) {
            std::fprintf(stderr, "no search field %s on %s\n", field, qPrintable(address));
            continue;
        }
        // Each text replaces the previous one, and half the settle time lets the screen filter and
        // repaint. The field is cleared at the end so the screen's list is unfiltered again before
        // the next visit.
        for (const QString& text : texts) {
            input->setValue(text);
            settleFor(settleMs / 2);
        }
        input->setValue(QString());
        settleFor(settleMs / 4);
    }
}

// One day of the counter and the workshop through the hooks the screens call.
void dayOfWork(Application& application, const Services& services, db::Database& db, int round,
               const QString& exportDir) {
    // Offsets move with the round, so each round sells other products and serves other customers.
    // For example, round 2 reads product rows 81 to 120 and customer rows 21 to 30. Once an offset
    // passes the end of a table, that list is empty and the loops depending on it do nothing.
    const QList<QVariantMap> products =
        db.select(QStringLiteral("SELECT id, name, price FROM products WHERE is_service = 0 "
                                 "ORDER BY rowid LIMIT 40 OFFSET ?"),
                  {round * 40});
    const QList<QVariantMap> customers = db.select(
        QStringLiteral("SELECT id, customer_name FROM customers ORDER BY rowid LIMIT 10 OFFSET ?"),
        {round * 10});
    // Sales at the counter.
    for (int i = 0; i < 30 && !products.isEmpty(); ++i) {
        const QVariantMap product = products.at(i % products.size());
        CreateSaleData sale;
        if (i % 3 == 0 && !customers.isEmpty()) {
            sale.customerId = customers.at(i % customers.size()).value("id").toString();
        }
        sale.items.append({product.value("id").toString(), QStringLiteral("product"),
                           product.value("name").toString(), std::nullopt,
                           product.value("price").toDouble(), 1 + i % 2, std::nullopt, 0,
                           std::nullopt});
        sale.paymentMethod = i % 2 ? QStringLiteral("card") : QStringLiteral("cash");
        // Twice the price with 19% on top: a price of 100 gives a paid amount of 238.
        sale.paidAmount = 2 * product.value("price").toDouble() * 1.19;
        // settle blocks on each sale's future before the next one starts, so sales are stored
        // strictly one after another.
        settle(hooks::useCreateSale(services, sale));
    }
    // Repairs taken in, with their checklists.
    QStringList taken;
    for (int i = 0; i < 8 && !customers.isEmpty(); ++i) {
        // Intakes go through the same RepairStore that the intake screen fills. It is reset first
        // so nothing from the previous intake carries over.
        RepairStore& store = *services.repairStore;
        store.reset();
        const QVariantMap customer = customers.at(i % customers.size());
        store.setCustomer({{"name", customer.value("id").toString()},
                           {"customer_name", customer.value("customer_name").toString()}});
        store.setDeviceType(QStringLiteral("Smartphone"));
        store.setSelectedBrand(QStringLiteral("Samsung"));
        store.setSelectedDevice(QJsonObject{{"name", QStringLiteral("Galaxy A%1").arg(i)},
                                            {"device_name", QStringLiteral("Galaxy A%1").arg(i)}});
        // The serial joins round and index: round 3, intake 5 gives IMEI3535.
        store.setSerialNumber(QStringLiteral("IMEI35%1%2").arg(round).arg(i));
        // Every item of the default smartphone checklist is marked Pass. Then one defect priced at
        // 120 and an advance of 20 are added.
        QList<InspectionItem> checks = getDefaultInspectionChecklist(QStringLiteral("Smartphone"));
        for (InspectionItem& item : checks) {
            item.status = QStringLiteral("Pass");
        }
        store.setInspectionItems(checks);
        store.addDefect({{"name", QStringLiteral("Écran")},
                         {"defect_title", QStringLiteral("Écran cassé")},
                         {"selling_price", 120}});
        store.setAdvancePayment(20);
        // A failed intake is reported and the loop continues. Only intakes that succeeded are
        // named in `taken`, using the name the hook returns.
        try {
            taken.append(settle(hooks::useCreateIntakeRepair(services)).name);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "intake failed: %s\n", e.what());
        }
    }
    // Reset once more after the loop, so the store left to the screens holds no intake.
    services.repairStore->reset();
    // Payments: the rest of today's repairs and some older ones.
    QStringList paying = taken;
    for (const QVariantMap& row :
         db.select(QStringLiteral("SELECT id FROM repairs WHERE paid_amount = 0 ORDER BY rowid "
                                  "LIMIT 8 OFFSET ?"),
                   {round * 8})) {
        paying.append(row.value(QStringLiteral("id")).toString());
    }
    // Each repair gets a cash payment of 10. A failure is reported and the remaining payments
    // still run.
    for (const QString& id : paying) {
        try {
            settle(hooks::useProcessRepairPayment(
                services, id,
                QJsonObject{{QStringLiteral("payment_method"), QStringLiteral("cash")},
                            {QStringLiteral("amount"), 10.0}}));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "payment failed: %s\n", e.what());
        }
    }
    // Waits for the database's pending save, so the export and the backup start after the day's
    // writes.
    settle(application.database().whenSaved());
    // The export a shop keeps elsewhere, then the day's automatic backup.
    const QString exported = QDir(exportDir).filePath(QStringLiteral("export.db"));
    // The export is removed at once, so exports do not pile up in the folder across rounds.
    settle(hooks::useExportDatabase(services, exported, false, std::make_shared<Progress>()));
    QFile::remove(exported);
    // The backup's time is moved one day ahead per round, so each round's backup carries a
    // different date.
    settle(services.autoBackup->backupNow(QDateTime::currentDateTimeUtc().addDays(round)));
}

// Child: the program as main() starts it, driven through a day's work `rounds` times.
int runApplication(int argc, char* argv[], int rounds, int settleMs) {
    // Called first, before QApplication exists, in the order main() uses.
    tuneMemoryAllocator(); // as main() does
    QApplication app(argc, argv);
    identify();
    // The first figure: the process with Qt started, before Application builds anything.
    report(QStringLiteral("process started"));
    Application application;
    application.start();
    QWidget* window = application.window();
    // A fixed size keeps layouts and the rows the lists paint the same from run to run.
    window->resize(1280, 800);
    // The login screen gets up to ten minutes, since start-up on a large image can be slow. The
    // password field then gets the default 60 s.
    auto* email = shown<QLineEdit>(window, "emailInput", 600000);
    auto* password = shown<QLineEdit>(window, "passwordInput");
    if (email == nullptr || password == nullptr) {
        std::fprintf(stderr, "no login screen\n");
        return 1;
    }
    (void)QTest::qWaitFor([&] { return application.database().isOpen(); }, 600000);
    report(QStringLiteral("login screen, database open"));
    email->setText(Email);
    password->setText(Password);
    QTest::mouseClick(shown<QPushButton>(window, "loginButton"), Qt::LeftButton);
    // A visible sidebar within 60 s is taken as a successful sign-in.
    if (shown<QWidget>(window, "sidebar") == nullptr) {
        std::fprintf(stderr, "no sign-in\n");
        return 1;
    }
    report(QStringLiteral("signed in"));
    QElapsedTimer indexTimer;
    indexTimer.start();
    (void)QTest::qWaitFor(
        [&] {
            // A null search index counts as complete, so the wait ends at once when there is none.
            const db::SearchIndex* index = application.database().searchIndex();
            return index == nullptr || index->isComplete();
        },
        600000);
    report(QStringLiteral("search index complete"));

    db::Database& db = application.database().getDatabase();
    // The image size in decimal MB is the basis of the final peak-to-image ratio.
    const double image = double(bench::imageSize(db)) / 1e6;
    std::printf("image: %.0f MB\n", image);
    // Each screen is opened in turn and given settleMs to load and paint. The pending save is
    // awaited before the report, so its cost falls inside this stage.
    for (const QString& address : everyAddress(db)) {
        application.router().navigate(address);
        settleFor(settleMs);
    }
    settle(application.database().whenSaved());
    report(QStringLiteral("every screen opened"));

    // Exports and backups go to a temporary folder outside the data folder. It is deleted when
    // `exports` goes out of scope.
    QTemporaryDir exports(QDir::temp().filePath(QStringLiteral("kelvaro-bench-export-XXXXXX")));
    const Services services = application.services();
    services.autoBackup->setFolder(exports.filePath(QStringLiteral("backups")));
    QDir().mkpath(exports.filePath(QStringLiteral("backups")));
    // Each round runs the counter, the day's work, the searches and four summary screens, then
    // awaits the save and reports. The round lines show whether resident memory and peak keep
    // climbing.
    for (int round = 0; round < rounds; ++round) {
        application.router().navigate(QStringLiteral("/pos"));
        settleFor(settleMs / 2);
        dayOfWork(application, services, db, round, exports.path());
        searchOnScreens(application, settleMs);
        for (const char* address : {"/", "/repairs", "/sales", "/insights"}) {
            application.router().navigate(QLatin1String(address));
            settleFor(settleMs);
        }
        settle(application.database().whenSaved());
        report(QStringLiteral("round %1").arg(round + 1));
    }
    // The peak is VmHWM over the whole process. A peak of 600 MB on an image of 200 MB prints 3.00
    // x image.
    const auto [rss, peak] = residentMb();
    std::printf("result: image %.0f MB, peak %.0f MB (%.2f x image), last rss %.0f MB\n", image,
                peak, peak / image, rss);
    std::fflush(stdout);
    application.window()->close();
    return 0;
}

// Runs a child of this program with `arguments` in `environment`, its output shown as it comes.
int runChild(const QStringList& arguments, const QProcessEnvironment& environment) {
    // ForwardedChannels sends the child's output straight to this process's terminal, which is why
    // the children flush after each line.
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child is this same executable, and main picks its role from the first argument.
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Waits with no time limit. A crash, or a child that never starts, gives 1; otherwise the
    // child's own exit code is returned.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        return 1;
    }
    return child.exitCode();
}

} // namespace

int main(int argc, char* argv[]) {
    // "--generate PATH MB" makes the image under a bare QCoreApplication. "--app ROUNDS SETTLE_MS"
    // runs the program. Both need at least three arguments after the program name, and any other
    // command line makes this the parent.
    if (argc >= 4 && std::strcmp(argv[1], "--generate") == 0) {
        QCoreApplication app(argc, argv);
        return runGenerator(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    if (argc >= 4 && std::strcmp(argv[1], "--app") == 0) {
        // runApplication creates its own QApplication, so none is made here.
        return runApplication(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]));
    }
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SIZE_MB [ROUNDS]\n", argv[0]);
        return 1;
    }
    const int megabytes = std::atoi(argv[1]);
    // The defaults are 5 rounds and, unless KELVARO_BENCH_SETTLE_MS is set, 1500 ms of settling
    // per screen.
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int settleMs = qEnvironmentVariableIsSet("KELVARO_BENCH_SETTLE_MS")
                             ? qEnvironmentVariableIntValue("KELVARO_BENCH_SETTLE_MS")
                             : 1500;

    // A fresh home holds both data and config for the children, so the program starts with new
    // settings and a new store. The folder is deleted with `home` when main returns.
    QTemporaryDir home(QDir::temp().filePath(QStringLiteral("kelvaro-bench-XXXXXX")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    // The offscreen platform is used unless the caller chose one, so the program child runs
    // without a display.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    // The parent sets XDG_DATA_HOME in its own environment too, so defaultStoreRoot below resolves
    // inside the same temporary home the children see.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    identify();
    const QString storePath =
        db::LocalDatabase::defaultStoreRoot() + QStringLiteral("/database/db");

    // The image is made once per path and size (KELVARO_BENCH_IMAGE), in a process of its own.
    QString imagePath = qEnvironmentVariable("KELVARO_BENCH_IMAGE");
    // Without KELVARO_BENCH_IMAGE, the image is generated straight into the store path and no copy
    // is needed.
    if (imagePath.isEmpty()) {
        imagePath = storePath;
    }
    // An existing file at the path is reused whatever size it was made for. The size argument only
    // counts when the image is generated.
    if (!QFile::exists(imagePath) &&
        runChild({QStringLiteral("--generate"), imagePath, QString::number(megabytes)},
                 environment) != 0) {
        std::fprintf(stderr, "the image could not be made\n");
        return 1;
    }
    if (imagePath != storePath) {
        QDir().mkpath(QFileInfo(storePath).absolutePath());
        // The fresh store holds no file yet, so QFile::copy, which refuses to overwrite, finds
        // nothing in the way.
        if (!QFile::copy(imagePath, storePath)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(imagePath));
            return 1;
        }
    }
    // The stored size on disk is printed before the program child starts, to stand beside the
    // image size the child prints from inside.
    std::printf("stored image: %.0f MB (%s)\n", double(QFileInfo(storePath).size()) / 1e6,
                qPrintable(imagePath));
    std::fflush(stdout);
    // The parent's exit code is the application child's.
    return runChild({QStringLiteral("--app"), QString::number(rounds), QString::number(settleMs)},
                    environment);
}
