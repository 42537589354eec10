// The dashboard and the insights screen over a shop with a month of sales and repairs.
#include "Shots.h"

#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "pages/dashboard/DashboardPage.h"
#include "pages/insights/InsightsPage.h"
#include "store/LocalAuthStore.h"
#include "utils/Identifiers.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace kelvaro::shots {

namespace {

// Turns a minute offset into a local timestamp counted from 09:00 on that day: 20 gives 09:20 and
// 479 gives 16:59. The offsets used here stay under 500, so the time never crosses midnight.
QString at(const QDate& day, int minutes) {
    return isoTimestamp(QDateTime(day, QTime(9, 0).addSecs(60 * minutes), Qt::LocalTime));
}

// Six weeks of a small shop: counter sales with catalogue products, repairs with their
// services and parts, a few marketplace parts, customers; the newest repairs are believable
// enough to show by name.
void fillShop(db::Database& db) {
    // A fixed seed gives the same draws on every run, so counts and amounts repeat while the dates
    // follow today.
    QRandomGenerator random(7);
    // Each pair is a cost price; the selling price is 2.2 times it, so the 11 charger sells at
    // 24.2.
    const QList<std::pair<const char*, double>> products{
        {"Verre trempé", 2.5},   {"Coque silicone", 4},      {"Chargeur 20W", 11},
        {"Câble USB-C", 3},      {"Écouteurs", 14},          {"Batterie externe", 22},
        {"Écran iPhone 12", 95}, {"Batterie Galaxy S21", 28}};
    for (qsizetype i = 0; i < products.size(); ++i) {
        db.run(QStringLiteral("INSERT INTO products (id, name, price, cost_price, stock) VALUES "
                              "(?, ?, ?, ?, 20)"),
               {QStringLiteral("prod-%1").arg(i), QString::fromUtf8(products.at(i).first),
                products.at(i).second * 2.2, products.at(i).second});
    }
    const QStringList people{QStringLiteral("Amira Ben Salah"), QStringLiteral("Karim Trabelsi"),
                             QStringLiteral("Salma Gharbi"),    QStringLiteral("Youssef Jebali"),
                             QStringLiteral("Mariem Haddad"),   QStringLiteral("Hedi Mansour"),
                             QStringLiteral("Omar Chaabane"),   QStringLiteral("Ines Ben Ali")};
    // Forty-two rows, cust-0 to cust-41, with names cycling through the eight people: cust-8 is
    // Amira Ben Salah again.
    for (qsizetype i = 0; i < 42; ++i) {
        db.run(QStringLiteral("INSERT INTO customers (id, customer_name) VALUES (?, ?)"),
               {QStringLiteral("cust-%1").arg(i), people.at(i % people.size())});
    }
    const QStringList devices{QStringLiteral("iPhone 12"), QStringLiteral("Galaxy S21"),
                              QStringLiteral("Redmi Note 11"), QStringLiteral("iPad Air"),
                              QStringLiteral("MacBook Air M1")};
    const QStringList statuses{
        QStringLiteral("Pending Review"),    QStringLiteral("In Progress"),
        QStringLiteral("Waiting for Parts"), QStringLiteral("Ready for Pickup"),
        QStringLiteral("Completed"),         QStringLiteral("Delivered")};
    const QDate today = QDate::currentDate();
    int n = 0;
    // Both ends are included, so the loop covers 43 days.
    for (QDate day = today.addDays(-42); day <= today; day = day.addDays(1)) {
        const bool sunday = day.dayOfWeek() == 7;
        // Sunday (day 7) has a single sale; other days have 3 to 8, as bounded(6) yields 0 to 5.
        const int sales = sunday ? 1 : 3 + int(random.bounded(6));
        // n is shared by sales and repairs and never resets, so every sale and repair id is
        // distinct, and the repairs' modulo choices below follow it.
        for (int s = 0; s < sales; ++s, ++n) {
            const QString id = QStringLiteral("sale-%1").arg(n);
            const qsizetype product = random.bounded(int(products.size()));
            const int quantity = 1 + int(random.bounded(2));
            // Price times quantity: two Écouteurs give 14 × 2.2 × 2 = 61.6, written as subtotal,
            // total and paid amount alike.
            const double total = products.at(product).second * 2.2 * quantity;
            // Sales fall between 09:20 and 17:19.
            const QString when = at(day, 20 + int(random.bounded(480)));
            db.run(QStringLiteral("INSERT INTO sales (id, transaction_id, subtotal, total, "
                                  "paid_amount, payment_method, created_at) VALUES "
                                  "(?, ?, ?, ?, ?, 'cash', ?)"),
                   {id, id, total, total, total, when});
            // One item per sale, its id the sale id with -1 appended.
            db.run(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, item_type, "
                                  "item_name, unit_price, quantity, total) VALUES "
                                  "(?, ?, ?, 'product', ?, ?, ?, ?)"),
                   {QString(id + QStringLiteral("-1")), id, QStringLiteral("prod-%1").arg(product),
                    QString::fromUtf8(products.at(product).first),
                    products.at(product).second * 2.2, quantity, total});
        }
        // No repairs on Sunday, one to three on other days.
        const int repairs = sunday ? 0 : 1 + int(random.bounded(3));
        for (int r = 0; r < repairs; ++r, ++n) {
            const QString id = QStringLiteral("repair-%1").arg(n);
            // Recent means today or the three days before it, since daysTo counts whole days.
            const bool recent = day.daysTo(today) < 4;
            // Recent repairs take one of the first four statuses by n (n = 10 gives Waiting for
            // Parts); older ones end as Completed or Delivered at random, so only the newest are
            // in the first four states.
            const QString status = recent ? statuses.at(n % 4) : statuses.at(4 + random.bounded(2));
            // Totals run from 60 to 300 in steps of 10.
            const double total = 60 + 10 * random.bounded(25);
            const QString when = at(day, int(random.bounded(480)));
            // Due two days after the intake day, at 18:00.
            const QString due =
                isoTimestamp(QDateTime(day.addDays(2), QTime(18, 0), Qt::LocalTime));
            // Nothing is paid yet, and created_at equals updated_at.
            db.run(QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name, status, "
                                  "total_amount, paid_amount, estimated_completion, created_at, "
                                  "updated_at) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                   {id, QStringLiteral("REP-%1").arg(n), people.at(n % people.size()), status,
                    total, due, when, when});
            db.run(QStringLiteral("INSERT INTO repair_devices (id, repair_id, brand, device_name, "
                                  "device_type) VALUES (?, ?, 'Apple', ?, 'Smartphone')"),
                   {QString(id + QStringLiteral("-d")), id, devices.at(n % devices.size())});
            // The defect's cost is 35% of its price: a 200 repair costs 70.
            db.run(QStringLiteral("INSERT INTO repair_defects (id, repair_id, defect_title, "
                                  "selling_price, cost_price) VALUES (?, ?, 'Écran', ?, ?)"),
                   {QString(id + QStringLiteral("-f")), id, total, total * 0.35});
            // A marketplace order goes on every repair whose n is a multiple of 9, and on recent
            // repairs with even n; recent orders are still Ordered, older ones Received.
            if (n % 9 == 0 || (recent && n % 2 == 0)) {
                db.run(QStringLiteral("INSERT INTO repair_marketplace_orders (id, repair_id, "
                                      "item_id, item_name, supplier_price, selling_price, status, "
                                      "ordered_at) VALUES (?, ?, 'm', 'Écran OLED', 70, 110, ?, "
                                      "?)"),
                       {QString(id + QStringLiteral("-m")), id,
                        recent ? QStringLiteral("Ordered") : QStringLiteral("Received"), when});
            }
        }
    }
}

Services shopServices(ShotContext& c) {
    // Fills the database on every call, so each shot writes its own six weeks of data before the
    // page reads it.
    fillShop(c.database().getDatabase());
    Services services;
    services.database = &c.database();
    services.queryCache = new hooks::QueryCache(nullptr, {}, &c.window);
    // A signed-in administrator is set in the local auth store, which is parented to the window
    // like the cache.
    auto* localAuth = new LocalAuthStore(c.settings, {});
    localAuth->setParent(&c.window);
    LocalUser user;
    user.id = QStringLiteral("u1");
    user.fullName = QStringLiteral("Sami Ben Youssef");
    user.email = QStringLiteral("sami@atelier.tn");
    user.role = UserRole::Admin;
    localAuth->setLocalUser(user, QStringLiteral("session"));
    services.localAuth = localAuth;
    return services;
}

// The figures arrive through the event loop (the insights a few days per pass).
template <typename Page>
Page* loaded(Page* page) {
    // Pumps the event loop until the page reports loaded, at most 500 passes; after that the page
    // is returned as it stands.
    for (int i = 0; i < 500 && !page->isLoaded(); ++i) {
        QCoreApplication::processEvents();
    }
    return page;
}

// The lower half of a screen: its scroll area at the end, once the window has laid it out.
QWidget* scrolledDown(QWidget* page) {
    // A zero-delay timer runs on a later pass of the loop, after the window has laid the page out,
    // so the maximum reflects the full content. Only the first scroll area found is moved, and
    // nothing happens if there is none.
    QTimer::singleShot(0, page, [page] {
        if (auto* scroll = page->findChild<QScrollArea*>()) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        }
    });
    return page;
}

const Registration dashboard{"dashboard-home", [](ShotContext& c) -> QWidget* {
                                 return loaded(new pages::DashboardPage(shopServices(c)));
                             }};

const Registration insights{"insights-month", [](ShotContext& c) -> QWidget* {
                                return loaded(new pages::InsightsPage(shopServices(c)));
                            }};

} // namespace

} // namespace kelvaro::shots

namespace kelvaro::shots {
namespace {

// Same page and data as dashboard-home, shown from its bottom.
const Registration dashboardLower{"dashboard-home-lower", [](ShotContext& c) -> QWidget* {
                                      return scrolledDown(
                                          loaded(new pages::DashboardPage(shopServices(c))));
                                  }};

const Registration insightsLower{"insights-month-lower", [](ShotContext& c) -> QWidget* {
                                     return scrolledDown(
                                         loaded(new pages::InsightsPage(shopServices(c))));
                                 }};

// A year: one bar per month.
const Registration insightsYear{"insights-year", [](ShotContext& c) -> QWidget* {
                                    // The page first loads with its default range; the start date
                                    // is then moved a year back.
                                    auto* page = loaded(new pages::InsightsPage(shopServices(c)));
                                    page->findChild<QDateEdit*>(QStringLiteral("startDate"))
                                        ->setDate(QDate::currentDate().addDays(-365));
                                    // A fixed 500 passes rather than loaded(), so whatever the
                                    // date change starts gets to run before the page is returned.
                                    for (int i = 0; i < 500; ++i) {
                                        QCoreApplication::processEvents();
                                    }
                                    return page;
                                }};

} // namespace
} // namespace kelvaro::shots
