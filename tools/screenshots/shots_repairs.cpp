// The repair list (board and list), its reprint ticket, and the sourcing screen.
#include "Shots.h"

#include "components/repair/RepairTicketModal.h"
#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/SqlValue.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useRepairs.h"
#include "pages/repairs/RepairsPage.h"
#include "pages/sourcing/SourcingPage.h"
#include "pages/sourcing/SourcingTable.h"
#include "utils/Identifiers.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonObject>
#include <QTimer>

namespace kelvaro::shots {

namespace {

// Two dozen repairs of the last days in every status, some urgent, some with serial numbers
// and marketplace parts.
void fillRepairs(db::Database& db) {
    // Each list is indexed with n modulo its size, so with 24 repairs and six customers every name
    // comes back four times, and every sixth repair repeats the same device.
    const QStringList people{QStringLiteral("Amira Ben Salah"), QStringLiteral("Karim Trabelsi"),
                             QStringLiteral("Salma Gharbi"),    QStringLiteral("Youssef Jebali"),
                             QStringLiteral("Mariem Haddad"),   QStringLiteral("Hedi Mansour")};
    const QList<std::pair<const char*, const char*>> devices{
        {"Apple", "iPhone 12"}, {"Samsung", "Galaxy S21"}, {"Xiaomi", "Redmi Note 11"},
        {"Apple", "iPad Air"},  {"Huawei", "P30 Lite"},    {"Sony", "PlayStation 5"}};
    // The empty last entry gives no defect to every repair with n % 4 == 3 (3, 7, 11 and so on),
    // because the defect insert below is skipped when the title is empty.
    const QStringList defects{QStringLiteral("Écran cassé"), QStringLiteral("Batterie"),
                              QStringLiteral("Connecteur de charge"), QString()};
    // "Normal" is listed twice on purpose: indexed by n % 5, repairs 0 and 1 of every five get
    // Normal, 2 gets Urgent, 3 High and 4 Express.
    const QStringList priorities{QStringLiteral("Normal"), QStringLiteral("Normal"),
                                 QStringLiteral("Urgent"), QStringLiteral("High"),
                                 QStringLiteral("Express")};
    // Indexed by (n * 3) % 8 below. Since 3 and 8 share no factor, repairs 0 to 7 take all eight
    // statuses in the order 0, 3, 6, 1, 4, 7, 2, 5, and the same cycle repeats three times over
    // the 24 repairs.
    const QStringList statuses{
        QStringLiteral("Pending Review"),   QStringLiteral("Waiting for Parts"),
        QStringLiteral("In Progress"),      QStringLiteral("On Hold"),
        QStringLiteral("Ready for Pickup"), QStringLiteral("Completed"),
        QStringLiteral("Delivered"),        QStringLiteral("Cancelled")};
    const QDateTime now = QDateTime::currentDateTime();
    // Each repair is dated seven hours before the one before it, so the 24 rows span 23 × 7 = 161
    // hours back from now.
    for (int n = 0; n < 24; ++n) {
        // The index is zero-padded to twelve digits in the last id group, so repair 1 ends in
        // 000000000001. The ticket shot below reads that exact id back.
        const QString id =
            QStringLiteral("a1b2c3d4-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
        const QString when = isoTimestamp(now.addSecs(-3600 * 7 * n));
        // n % 7 steps the total by 17.5 over seven values: 45, 62.5, 80 and so on up to 150 for n
        // = 6, 13 and 20.
        const double total = 45 + 17.5 * (n % 7);
        const QString status = statuses.at((n * 3) % statuses.size());
        // The contact number is put into the SQL text with .arg(n), while the nine ? placeholders
        // are bound in list order. The tracking id joins today's yyMMdd date with 4100 + 37n (n =
        // 2 gives 4174). Estimated completion is creation plus two days, and created_at equals
        // updated_at.
        db.run(
            QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name, contact_number, "
                           "status, priority, total_amount, paid_amount, estimated_completion, "
                           "created_at, updated_at) VALUES (?, ?, ?, '+216 20 555 0%1', ?, ?, ?, "
                           "0, ?, ?, ?)")
                .arg(n),
            {id,
             QStringLiteral("REP-%1-%2")
                 .arg(now.date().toString(QStringLiteral("yyMMdd")))
                 .arg(4100 + n * 37),
             people.at(n % people.size()), status, priorities.at(n % priorities.size()), total,
             isoTimestamp(now.addSecs(-3600 * 7 * n + 2 * 86400)), when, when});
        // Only repairs with n % 3 == 0 get a serial number (0, 3, …, 21, eight in all); the rest
        // bind SQL NULL.
        const auto& device = devices.at(n % devices.size());
        db.run(QStringLiteral("INSERT INTO repair_devices (id, repair_id, brand, device_name, "
                              "device_type, serial_number) VALUES (?, ?, ?, ?, 'Smartphone', ?)"),
               {QString(id + QStringLiteral("-d")), id, QString::fromLatin1(device.first),
                QString::fromLatin1(device.second),
                n % 3 == 0 ? QVariant(QStringLiteral("35%1829104").arg(n)) : db::sqlNull()});
        const QString defect = defects.at(n % defects.size());
        if (!defect.isEmpty()) {
            db.run(QStringLiteral("INSERT INTO repair_defects (id, repair_id, defect_title, "
                                  "selling_price, cost_price) VALUES (?, ?, ?, ?, 0)"),
                   {QString(id + QStringLiteral("-f")), id, defect, total});
        }
        // This holds for n = 1, 5, 9, 13, 17 and 21. n % 3 then gives Ordered, Shipped, Received,
        // Ordered, Shipped, Received, so there are two of each. Only the Received ones get
        // received_at. Selling price is 1.5 × supplier price; for n = 5 that is 45 and 67.5.
        if (n % 4 == 1) {
            db.run(QStringLiteral("INSERT INTO repair_marketplace_orders (id, repair_id, item_id, "
                                  "item_name, supplier_price, selling_price, status, ordered_at, "
                                  "received_at) VALUES (?, ?, 'offer-%1', ?, ?, ?, ?, ?, ?)")
                       .arg(n),
                   {QString(id + QStringLiteral("-m")), id,
                    QStringLiteral("Écran OLED %1 (OEM)").arg(QString::fromLatin1(device.second)),
                    40.0 + n, (40.0 + n) * 1.5,
                    n % 3 == 0
                        ? QStringLiteral("Received")
                        : (n % 3 == 1 ? QStringLiteral("Ordered") : QStringLiteral("Shipped")),
                    when, n % 3 == 0 ? QVariant(when) : db::sqlNull()});
        }
    }
}

// Every call inserts the same 24 ids again, so each shot that needs this data calls it once. The
// cache is parented to the shot's window, which therefore owns it.
Services repairServices(ShotContext& c) {
    fillRepairs(c.database().getDatabase());
    Services services;
    services.database = &c.database();
    services.queryCache = new hooks::QueryCache(nullptr, {}, &c.window);
    return services;
}

// Gives queued events and zero-delay timers twenty passes of the event loop before the page is
// handed back, so work posted while the page was built has a chance to run.
QWidget* settled(QWidget* page) {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    return page;
}

const Registration board{"repairs-board", [](ShotContext& c) -> QWidget* {
                             return settled(new pages::RepairsPage(repairServices(c)));
                         }};

const Registration list{
    "repairs-list", [](ShotContext& c) -> QWidget* {
        auto* page = new pages::RepairsPage(repairServices(c));
        // Switches to the list view by clicking the button with this object name. If no such
        // button is found, the page stays in its default view.
        if (auto* button = page->findChild<QAbstractButton*>(QStringLiteral("listViewButton"))) {
            button->click();
        }
        return settled(page);
    }};

const Registration overdue{
    "repairs-overdue", [](ShotContext& c) -> QWidget* {
        // The second argument passes the overdue filter as a query string; the view is then
        // switched to the list in the same way as the list shot.
        auto* page = new pages::RepairsPage(repairServices(c), QStringLiteral("filter=overdue"));
        if (auto* button = page->findChild<QAbstractButton*>(QStringLiteral("listViewButton"))) {
            button->click();
        }
        return settled(page);
    }};

const Registration ticket{"repairs-ticket", [](ShotContext& c) -> QWidget* {
                              Services services = repairServices(c);
                              auto* page = new pages::RepairsPage(services);
                              QJsonObject repair;
                              // Reads back repair n = 1 from fillRepairs: a Galaxy S21 with a
                              // battery defect and an Ordered marketplace part. Extra notes are
                              // added before the ticket is built.
                              auto future = hooks::readRepairOrder(
                                  services, QStringLiteral("a1b2c3d4-0000-4000-8000-000000000001"));
                              repair = future.result();
                              repair.insert(QStringLiteral("additional_notes"),
                                            QStringLiteral("Client souhaite garder la coque."));
                              auto* modal = new repair::RepairTicketModal(repair, page);
                              // The modal is opened from a zero-delay timer, so it opens during
                              // settled's event passes rather than before the page exists. The
                              // page, not the modal, is returned.
                              QTimer::singleShot(0, modal, [modal] { modal->open(); });
                              return settled(page);
                          }};

const Registration sourcingPage{"sourcing-page", [](ShotContext& c) -> QWidget* {
                                    return settled(new pages::SourcingPage(repairServices(c)));
                                }};

const Registration sourcingEmpty{"sourcing-empty", [](ShotContext& c) -> QWidget* {
                                     // Built like repairServices but without fillRepairs, so this
                                     // shot inserts no repairs.
                                     Services services;
                                     services.database = &c.database();
                                     services.queryCache =
                                         new hooks::QueryCache(nullptr, {}, &c.window);
                                     return settled(new pages::SourcingPage(services));
                                 }};

const Registration reception{"sourcing-reception", [](ShotContext& c) -> QWidget* {
                                 auto* page = new pages::SourcingPage(repairServices(c));
                                 // The page is settled first so its model has rows before the
                                 // scan. The loop keeps the last row whose status is Shipped; if
                                 // none matches, line stays an empty object.
                                 settled(page);
                                 QJsonObject line;
                                 for (int row = 0; row < page->model()->rowCount(); ++row) {
                                     if (page->model()->line(row).value("status") == "Shipped") {
                                         line = page->model()->line(row);
                                     }
                                 }
                                 // The reception dialog is queued with the page as timer context,
                                 // and the page is returned without a second settle.
                                 QTimer::singleShot(0, page,
                                                    [page, line] { page->openReception(line); });
                                 return page;
                             }};

} // namespace

} // namespace kelvaro::shots
