// The intake wizard on a large shop: what one keystroke costs the interface thread in the
// customer search, the service search and the product picker, and how long a big repair takes
// to be created and durable on disk.
//
//   kelvaro_bench_intake [CUSTOMERS] [DEFECTS] [PRODUCTS] [RUNS]   (50 000, 2 000, 20 000, 20)
#include "BenchSupport.h"
#include "SqliteShell.h"
#include "SyntheticShop.h"

#include "api/RemoteServices.h"
#include "components/ui/SearchInput.h"
#include "db/LocalDatabase.h"
#include "db/repositories/CustomerRepository.h"
#include "hooks/CustomerSearch.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useRepairIntake.h"
#include "i18n/I18n.h"
#include "pages/intake/CustomerStep.h"
#include "pages/intake/RecordListView.h"
#include "pages/intake/ServicesStep.h"
#include "store/CredentialVault.h"
#include "store/InspectionChecklists.h"
#include "store/RepairStore.h"
#include "utils/MemoryAllocator.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

// Returns the calling thread's CPU time in ms as seconds times 1000 plus nanoseconds over a
// million, so 2 s and 500 000 ns gives 2000.5; only the difference between two readings is used.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times every event the interface thread handles from the event loop (nested deliveries count
// within the outer one), in wall time and in the thread's CPU time: on a machine busy with
// other work the wall time also counts the moments the thread waited for a core.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Only the outermost delivery is timed: m_depth counts notify calls in progress, so an event
    // delivered while another is being handled adds to the outer event's time and is not recorded
    // on its own. The depth is lowered on both paths, so the next top-level event again finds
    // zero.
    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        // These keep running maxima until resetLongest, and each is taken separately, so the
        // longest CPU and the longest wall may belong to two different events.
        longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
        longestWall = std::max(longestWall, msSince(wall));
        return handled;
    }

    // Called before each measured key, so the maxima cover that key and what it set off, not
    // earlier keys.
    void resetLongest() { longestCpu = longestWall = 0; }

    double longestCpu = 0;
    double longestWall = 0;

private:
    int m_depth = 0;
};

// Runs the event loop until `settled` holds, then once more for the paints it set off.
void runUntil(const std::function<bool()>& settled) {
    QTimer wake; // WaitForMoreEvents returns at least this often
    wake.start(20);
    QElapsedTimer limit;
    limit.start();
    // Stops after 60 s even if settled never holds, so a list that never answers ends the wait;
    // that key's answer time then reads about 60 000 ms.
    while (!settled() && limit.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // One more pass that does not block, to handle what arrived with the answer, such as the
    // list's repaint.
    QCoreApplication::processEvents();
}

// What one keystroke cost: the longest single event the interface thread handled from the key
// press until the screen showed the answer (CPU and wall), and the wall time until then.
struct KeyCost {
    double eventCpu;
    double eventWall;
    // Wall ms from the key press until runUntil returned, so unlike the two event fields it
    // includes time spent waiting for a background search.
    double answer;
};

// Types `text` into `field` one key at a time, then empties it (the whole list comes back).
QList<KeyCost> keystrokes(TimedApplication& app, QWidget* field, const QString& text,
                          const std::function<bool()>& settled) {
    QList<KeyCost> costs;
    field->setFocus();
    const auto measure = [&](const std::function<void()>& press) {
        app.resetLongest();
        QElapsedTimer timer;
        timer.start();
        press();
        runUntil(settled);
        costs.append({app.longestCpu, app.longestWall, msSince(timer)});
    };
    for (const QChar c : text) {
        // A character with no Latin-1 form, for which toLatin1 gives 0, is typed as 'e', so every
        // character still sends exactly one key.
        measure([&] { QTest::keyClick(field, c.toLatin1() != 0 ? c.toLatin1() : 'e'); });
    }
    // The clearing key is measured as well: select all, then one Backspace. The list therefore
    // holds text.size() + 1 costs, for example 6 for "amine".
    measure([&] {
        static_cast<QLineEdit*>(field)->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    });
    return costs;
}

// Prints one row per search: `shown` as passed by the caller, then the median and maximum of the
// longest event's CPU, of its wall time, and of the answer time, over every key of every repeat.
void report(const char* name, const QList<KeyCost>& costs, qsizetype shown) {
    QList<double> cpu;
    QList<double> wall;
    QList<double> answer;
    for (const KeyCost& c : costs) {
        cpu.append(c.eventCpu);
        wall.append(c.eventWall);
        answer.append(c.answer);
    }
    std::printf("%-34s %6lld %7.2f %7.2f %7.2f %7.2f %8.1f %8.1f\n", name,
                static_cast<long long>(shown), median(cpu), maximum(cpu), median(wall),
                maximum(wall), median(answer), maximum(answer));
}

void printLoad(const char* when) {
    double load[3] = {0, 0, 0};
    // Prints only when getloadavg fills all three averages (1, 5 and 15 minutes); otherwise the
    // line is left out.
    if (getloadavg(load, 3) == 3) {
        std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
    }
}

// Takes the first `count` items of the type's default checklist. Every third item, starting at
// index 0, is marked "Pass" and the rest "N/A"; for 5 items, indices 0 and 3 pass. A shorter
// checklist gives fewer items.
QList<InspectionItem> items(const QString& type, int count) {
    QList<InspectionItem> list = getDefaultInspectionChecklist(type).mid(0, count);
    for (qsizetype i = 0; i < list.size(); ++i) {
        list[i].status = i % 3 == 0 ? QStringLiteral("Pass") : QStringLiteral("N/A");
    }
    return list;
}

// 3 devices, 40 inspection items, 5 services, 5 products, for an existing customer.
void fillBigIntake(RepairStore& store) {
    // Starts with reset(), so each of main's runs fills the store the same way.
    store.reset();
    store.setCustomer({{"name", "cust-00000042"}, {"customer_name", "Amine Trabelsi"}});
    const QList<std::pair<QString, int>> devices{{QStringLiteral("Smartphone"), 20},
                                                 {QStringLiteral("Laptop"), 15},
                                                 {QStringLiteral("Smartwatch"), 5}};
    for (qsizetype d = 0; d < devices.size(); ++d) {
        // The first device fills the store's current device. Each later one is added first, so the
        // three pairs give three devices with 20 + 15 + 5 = 40 inspection items.
        if (d > 0) {
            store.addDevice();
        }
        store.setDeviceType(devices.at(d).first);
        store.setSelectedBrand(QStringLiteral("Apple"));
        store.setSelectedDevice(QJsonObject{{"name", QStringLiteral("Model %1").arg(d)},
                                            {"device_name", QStringLiteral("Model %1").arg(d)}});
        store.setSerialNumber(QStringLiteral("SN-%1").arg(d));
        store.setInspectionItems(items(devices.at(d).first, devices.at(d).second));
    }
    for (int s = 0; s < 5; ++s) {
        // The five services go to devices 0, 1, 2, 0, 1 (s % 3), priced 40 to 44.
        store.setCurrentDevice(s % 3);
        store.addDefect({{"name", QStringLiteral("Service %1").arg(s)},
                         {"defect_title", QStringLiteral("Service %1").arg(s)},
                         {"selling_price", 40 + s}});
    }
    for (int p = 0; p < 5; ++p) {
        // Product names are padded to 8 digits, so p = 3 gives "prod-00000003". Prices run from
        // 12.5 to 62.5 in steps of 12.5.
        store.addProduct({{"name", QStringLiteral("prod-%1").arg(p, 8, 10, QLatin1Char('0'))},
                          {"item_name", QStringLiteral("Pièce %1").arg(p)},
                          {"standard_rate", 12.5 * (p + 1)}});
    }
    store.setAdvancePayment(50);
}

} // namespace

int main(int argc, char** argv) {
    tuneMemoryAllocator(); // as the program does
    TimedApplication app(argc, argv);
    // Qt's test mode sends standard paths to a test location, so the run leaves the user's real
    // directories alone.
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    ShopShape shape;
    shape.customers = args.size() > 1 ? args.at(1).toInt() : 50000;
    shape.defects = args.size() > 2 ? args.at(2).toInt() : 2000;
    shape.products = args.size() > 3 ? args.at(3).toInt() : 20000;
    // `runs` sets the number of big repairs and of sqlite3 shell timings. Each search text is
    // typed 3 times whatever its value.
    const int runs = args.size() > 4 ? args.at(4).toInt() : 20;
    shape.pictureBytes = 2000;
    shape.deviceBrands = 6;
    shape.modelsPerBrand = 50;
    shape.categories = 20;

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
    const QString imagePath = QDir(root).filePath(QStringLiteral("database/db"));
    if (const QString error = storeShop(shape, imagePath); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    I18n i18n(&settings);
    i18n.init({QStringLiteral("en")});
    db::LocalDatabase local(&settings, root);
    // initDatabase gives a future. qWaitFor keeps events flowing while it opens, for up to 600 s,
    // and waitForFinished then blocks in case that wait ran out.
    auto opened = local.initDatabase();
    (void)QTest::qWaitFor([&] { return opened.isFinished(); }, 600000);
    opened.waitForFinished();
    std::printf("%d customers, %d defects, %d products, image %.1f MB\n", shape.customers,
                shape.defects, shape.products, double(imageSize(local.getDatabase())) / 1e6);

    hooks::QueryCache cache;
    // Remote services get an in-memory credential vault, so nothing is read from a stored vault.
    api::RemoteServices remote(settings, std::make_unique<MemoryCredentialVault>());
    RepairStore store;
    Services services;
    services.settings = &settings;
    services.database = &local;
    services.queryCache = &cache;
    services.backends = &remote.backends();
    services.offline = &remote.offline();
    services.remoteAuth = &remote.auth();
    services.repairStore = &store;
    // Every list's first load has no server to ask; the local catalogue answers.

    printLoad("before the keystrokes");
    std::printf("\nper keystroke: the longest event on the interface thread (CPU, wall) and the "
                "wall time until the list showed the answer, in ms\n");
    std::printf("%-34s %6s %7s %7s %7s %7s %8s %8s\n", "keystroke", "shown", "cpu med", "cpu max",
                "wall med", "wall max", "ans med", "ans max");
    {
        pages::intake::CustomerStep step(services, store);
        step.resize(900, 800);
        step.show();
        auto* search = step.findChild<ui::SearchInput*>(QStringLiteral("customerSearch"));
        auto* list = step.findChild<pages::intake::RecordListView*>(QStringLiteral("customerList"));
        auto* searcher = step.findChild<hooks::CustomerSearch*>();
        // A customer key counts as answered once the search hook is no longer running.
        const auto answered = [searcher] { return !searcher->isRunning(); };
        for (const QString& text :
             {QStringLiteral("amine"), QStringLiteral("+216 2345"), QStringLiteral("zzqx")}) {
            QList<KeyCost> all;
            for (int r = 0; r < 3; ++r) {
                cache.clear(); // the newest customers are read afresh too
                all += keystrokes(app, search, text, answered);
            }
            // After the timed keys, the whole text is set at once and valueChanged is emitted by
            // hand. The reported count is therefore the list's rows for the full text, not for the
            // emptied field.
            search->setValue(text);
            emit search->valueChanged(text);
            runUntil(answered);
            report(qPrintable(QStringLiteral("customer search '%1'").arg(text)), all,
                   list->records()->rowCount());
        }
    }
    {
        // The services step is shown over the full three-device intake, so typing happens with
        // that whole repair in the store.
        fillBigIntake(store);
        pages::intake::ServicesStep step(services, store);
        step.resize(900, 2400);
        step.show();
        auto* services = step.findChild<ui::SearchInput*>(QStringLiteral("serviceSearch"));
        auto* serviceList =
            step.findChild<pages::intake::RecordListView*>(QStringLiteral("serviceList"));
        (void)QTest::qWaitFor([&] { return serviceList->records()->totalCount() > 0; }, 60000);
        // The product picker's list and search field are looked up only after its toggle button
        // has been clicked.
        step.findChild<QPushButton*>(QStringLiteral("toggleProductsButton"))->click();
        auto* products = step.findChild<ui::SearchInput*>(QStringLiteral("productSearch"));
        auto* productList =
            step.findChild<pages::intake::RecordListView*>(QStringLiteral("productList"));
        (void)QTest::qWaitFor([&] { return productList->records()->totalCount() > 0; }, 60000);
        std::printf("(services listed: %d, products listed: %d)\n",
                    serviceList->records()->totalCount(), productList->records()->totalCount());
        const auto now = [] { return true; }; // these lists filter in the keystroke's event
        for (const QString& text : {QStringLiteral("batterie"), QStringLiteral("zzqx")}) {
            QList<KeyCost> all;
            for (int r = 0; r < 3; ++r) {
                all += keystrokes(app, services, text, now);
            }
            report(qPrintable(QStringLiteral("service search '%1'").arg(text)), all,
                   serviceList->records()->totalCount());
        }
        for (const QString& text : {QStringLiteral("camera arriere"), QStringLiteral("zzqx")}) {
            QList<KeyCost> all;
            for (int r = 0; r < 3; ++r) {
                all += keystrokes(app, products, text, now);
            }
            report(qPrintable(QStringLiteral("product filter '%1'").arg(text)), all,
                   productList->records()->totalCount());
        }
    }

    // A big repair: the interface thread's part, and until it is durable in the stored image.
    printLoad("before the big repair");
    QList<double> onThread;
    QList<double> durable;
    for (int r = 0; r < runs; ++r) {
        fillBigIntake(store);
        QElapsedTimer timer;
        timer.start();
        // onThread counts only the time until useCreateIntakeRepair returns its future; the rest
        // of the work appears in `durable`.
        QFuture<hooks::RepairTicketData> created = hooks::useCreateIntakeRepair(services);
        onThread.append(msSince(timer));
        {
            // Not qWaitFor: it sleeps 10 ms between looks, which would be measured too.
            QTimer wake;
            wake.start(5);
            while (!created.isFinished()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            // Created at commit; durable once its save has finished.
            const QFuture<void> saved = local.whenSaved();
            while (!saved.isFinished()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        }
        // Measured from the same start as onThread, so `durable` includes the interface thread's
        // part plus waiting for commit and save.
        durable.append(msSince(timer));
        created.waitForFinished();
    }
    std::printf("\nrepair with 3 devices, 40 inspection items, 5 services, 5 products (%d runs)\n",
                runs);
    std::printf("  interface thread     median %6.2f ms  max %6.2f ms\n", median(onThread),
                maximum(onThread));
    std::printf("  until durable        median %6.2f ms  max %6.2f ms\n", median(durable),
                maximum(durable));

    // The customer search as one plain statement, with %1 replaced by a LIKE pattern such as
    // '%amine%', which matches anywhere in the four columns. It runs in the sqlite3 shell on the
    // same image, for comparison with the program's search.
    const QString search = QStringLiteral(
        "SELECT * FROM customers WHERE is_active = 1 AND (customer_name LIKE '%1' OR mobile_no "
        "LIKE '%1' OR email_id LIKE '%1' OR whatsapp_number LIKE '%1') ORDER BY customer_name "
        "ASC LIMIT 20");
    // QList::value gives 0 for an index with no timing, so a missing result prints as 0 ms.
    const QList<double> shell = sqliteShellTimings(
        imagePath, {search.arg(QStringLiteral("%amine%")), search.arg(QStringLiteral("%zzqx%"))},
        runs);
    std::printf("\nsqlite3 shell, the customer search statement: 'amine' %.0f ms, 'zzqx' %.0f ms\n",
                shell.value(0), shell.value(1));
    std::printf("peak memory %.0f MB\n", peakMemoryMb());
    printLoad("at the end");
    // Waits for saves still pending, so `local` is destroyed with nothing left to write.
    local.waitForPendingSaves();
    return 0;
}
