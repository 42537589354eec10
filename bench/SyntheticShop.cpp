/*
 * Generates a reproducible shop database for the benchmarks. fillShop seeds one generator and
 * writes, inside one transaction, customers, the catalogue, products with random pictures, and
 * repairs with their history, devices, defects, inspection items and parts. It then writes sales
 * with their lines and marketplace orders. Every insert goes through Inserts, which prepares each
 * distinct SQL text once and reuses it. Values are drawn in a fixed order, so the same shape and
 * seed give the same rows. storeShop builds a migrated database, fills it, rebuilds the line-time
 * listings, applies optional extra SQL and writes the exported image to disk.
 */
#include "SyntheticShop.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/LineTimes.h"
#include "db/Migrations.h"
#include "db/SqlValue.h"
#include "db/Transaction.h"
#include "records/Sale.h"
#include "utils/AtomicFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QStringList>

#include <sqlite3.h>

namespace kelvaro::bench {

namespace {

const QStringList firstNames = {
    QStringLiteral("Amine"),  QStringLiteral("Salma"), QStringLiteral("Youssef"),
    QStringLiteral("Mariem"), QStringLiteral("Karim"), QStringLiteral("Ines"),
    QStringLiteral("Hedi"),   QStringLiteral("Nour"),  QStringLiteral("Claire"),
    QStringLiteral("Marc"),   QStringLiteral("Sofia"), QStringLiteral("Omar")};
const QStringList lastNames = {
    QStringLiteral("Ben Ali"), QStringLiteral("Trabelsi"), QStringLiteral("Gharbi"),
    QStringLiteral("Jebali"),  QStringLiteral("Martin"),   QStringLiteral("Haddad"),
    QStringLiteral("Mansour"), QStringLiteral("Dubois"),   QStringLiteral("Chaabane")};
const QStringList brands = {QStringLiteral("Apple"),  QStringLiteral("Samsung"),
                            QStringLiteral("Xiaomi"), QStringLiteral("Huawei"),
                            QStringLiteral("Oppo"),   QStringLiteral("Lenovo")};
const QStringList deviceTypes = {QStringLiteral("smartphone"), QStringLiteral("tablet"),
                                 QStringLiteral("laptop"), QStringLiteral("console"),
                                 QStringLiteral("smartwatch")};
const QStringList defectNames = {
    QStringLiteral("Écran cassé"),          QStringLiteral("Batterie faible"),
    QStringLiteral("Connecteur de charge"), QStringLiteral("Caméra arrière"),
    QStringLiteral("Haut-parleur"),         QStringLiteral("Bouton power")};
const QStringList statuses = {
    QStringLiteral("Pending Review"),    QStringLiteral("In Progress"),
    QStringLiteral("Waiting for Parts"), QStringLiteral("Ready for Pickup"),
    QStringLiteral("Completed"),         QStringLiteral("Delivered")};
const QStringList inspectionNames = {
    QStringLiteral("Screen"),        QStringLiteral("Touch"),    QStringLiteral("Battery"),
    QStringLiteral("Charging port"), QStringLiteral("Camera"),   QStringLiteral("Speaker"),
    QStringLiteral("Microphone"),    QStringLiteral("Wi-Fi"),    QStringLiteral("Buttons"),
    QStringLiteral("Face ID"),       QStringLiteral("SIM tray"), QStringLiteral("Vibration")};

// Each call draws one value from the generator, so every pick advances the sequence that all later
// rows depend on.
QString pick(QRandomGenerator& random, const QStringList& list) {
    return list.at(int(random.bounded(quint32(list.size()))));
}

// With prefix "cust" and n = 42 this gives cust0000-0000-4000-8000-000000000042: the prefix is
// padded with '0' to eight characters and n to twelve digits, so the ids sort in insertion order.
QString idFor(const char* prefix, int n) {
    // Deterministic ids in the UUID layout so reruns produce identical databases.
    return QStringLiteral("%1-0000-4000-8000-%2")
        .arg(QString::fromLatin1(prefix).leftJustified(8, QLatin1Char('0')))
        .arg(n, 12, 10, QLatin1Char('0'));
}

// The same id, scattered over the key space as random UUIDs are.
QString scatteredId(const char* prefix, int n) {
    // The key joins prefix and number, so each (prefix, n) pair hashes to its own digest, and the
    // same pair gives the same id on every run.
    const QByteArray key = QByteArray(prefix) + QByteArray::number(n);
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex();
    // The 32 hex digits are cut into the 8-4-4-4-12 layout, with the third group forced to start
    // with 4 and the fourth with 8; the digits at positions 12 and 16 are dropped to make room for
    // them.
    const QByteArray text = hash.left(8) + '-' + hash.mid(8, 4) + "-4" + hash.mid(13, 3) + "-8" +
                            hash.mid(17, 3) + '-' + hash.mid(20, 12);
    return QString::fromLatin1(text);
}

// Row `i` of `count`, spread evenly over the `maxDays` days before `base`, oldest first.
QString timestampInOrder(const QDateTime& base, int maxDays, int i, int count) {
    // Row i lands at base − span + span·(i+1)/count seconds, using integer division. For 365 days
    // the span is 31,536,000 s; with count = 4, row 0 falls 273.75 days before base and row 3
    // exactly at base. qMax keeps a zero count from dividing by zero.
    const qint64 span = qint64(maxDays) * 86400;
    return base.toUTC()
        .addSecs(-span + span * (i + 1) / qMax(1, count))
        .toString(Qt::ISODateWithMs);
}

// Draws a whole number of seconds below maxDays days and steps back that far from base, so the
// result does not depend on the row's position.
QString timestampDaysAgo(QRandomGenerator& random, const QDateTime& base, int maxDays) {
    const qint64 seconds = qint64(random.bounded(quint32(maxDays) * 86400u));
    return base.toUTC().addSecs(-seconds).toString(Qt::ISODateWithMs);
}

// The generator's inserts, each statement prepared once: a shop of ten years is millions of
// rows, and preparing a statement costs about as much as the insert itself.
class Inserts {
public:
    explicit Inserts(db::Database& db)
        : m_db(db.handle()) {}
    // Finalizes every statement in the cache; a failed prepare leaves a null entry, which
    // sqlite3_finalize accepts.
    ~Inserts() {
        for (sqlite3_stmt* statement : std::as_const(m_statements)) {
            sqlite3_finalize(statement);
        }
    }
    Inserts(const Inserts&) = delete;
    Inserts& operator=(const Inserts&) = delete;

    void run(const QString& sql, const QVariantList& params) {
        // The reference points into the hash, so the first call for a SQL text inserts a null slot
        // that the prepare then fills in place. Later calls with the same text reuse the prepared
        // statement. Keys are the exact text, so two spellings of one statement are prepared
        // twice.
        sqlite3_stmt*& statement = m_statements[sql];
        if (statement == nullptr) {
            const QByteArray text = sql.toUtf8();
            // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept for many runs. On
            // failure the slot stays null, and the next call with that text tries to prepare it
            // again.
            if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()),
                                   SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
                throw db::DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
            }
        }
        // Parameters bind by position from 1. Bindings outlive sqlite3_reset, so a caller must
        // pass a value for every placeholder, or the previous row's value is reused.
        for (qsizetype i = 0; i < params.size(); ++i) {
            db::bindValue(statement, int(i) + 1, params.at(i));
        }
        const int status = sqlite3_step(statement);
        // Reset runs before the status check so the statement is ready for the next row even after
        // a failed step. Any result other than SQLITE_DONE, such as a returned row or a constraint
        // error, is thrown as a DbError.
        sqlite3_reset(statement);
        if (status != SQLITE_DONE) {
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
    }

private:
    sqlite3* m_db;
    QHash<QString, sqlite3_stmt*> m_statements;
};

} // namespace

// With 100 MB this gives 6,000 customers, 1,000 products, 11,000 repairs and 16,000 sales. The
// catalogue counts stay at zero and the shape is not chronological, so only these four tables and
// their children grow with the size.
ShopShape shapeForSize(int megabytes) {
    // About a third of the image is product pictures, the rest repairs and sales, as in a shop
    // that keeps a photographed catalogue.
    ShopShape shape;
    shape.customers = 60 * megabytes;
    shape.products = 10 * megabytes;
    shape.repairs = 110 * megabytes;
    shape.sales = 160 * megabytes;
    return shape;
}

void fillShop(db::Database& db, const ShopShape& shape, quint32 seed) {
    // Every draw below comes from this one generator in a fixed order, so adding, removing or
    // reordering a draw changes every row after it. Braced argument lists are evaluated left to
    // right, which fixes the order of the draws inside each insert.
    QRandomGenerator random(seed);
    // Chronological shops get scattered ids and others sequential ones. Both are pure functions of
    // prefix and n, so a reference such as id("cust", k) rebuilds exactly the key its parent row
    // received.
    const auto id = [&shape](const char* prefix, int n) {
        return shape.chronological ? scatteredId(prefix, n) : idFor(prefix, n);
    };
    // The status history draws from its own generator, so every other row stays as it was
    // before the history was added.
    QRandomGenerator historyRandom(seed + 1);
    // All rows go into one transaction, and the commit at the end is reached only if no insert
    // threw. Inserts is declared after the transaction, so its statements are finalized before the
    // transaction is destroyed.
    db::Transaction transaction(db);
    Inserts insert(db);

    for (int i = 0; i < shape.customers; ++i) {
        const QString name = pick(random, firstNames) + QLatin1Char(' ') + pick(random, lastNames);
        // Registered one every ten minutes up to the base date, oldest first, as a shop grows.
        const QString registered = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC)
                                       .addSecs(-600LL * (shape.customers - i))
                                       .toString(Qt::ISODateWithMs);
        // Phone numbers fall in 20000000 to 99999998, loyalty points in 0 to 499, total spent in 0
        // to 2999.99 and visits in 0 to 19. The e-mail carries the row number, so a search for it
        // hits known rows. With 6,000 customers, customer 0 is registered 3,600,000 s (about 41.7
        // days) before the base instant and the last one 600 s before it.
        insert.run(QStringLiteral("INSERT INTO customers (id, customer_name, mobile_no, email_id, "
                                  "address, loyalty_points, total_spent, visit_count, created_at, "
                                  "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id("cust", i), name,
                    QStringLiteral("+216 %1").arg(20000000 + random.bounded(79999999)),
                    QStringLiteral("client%1@example.tn").arg(i),
                    QStringLiteral("%1 rue de la République, Tunis").arg(1 + random.bounded(200)),
                    int(random.bounded(500)), double(random.bounded(300000)) / 100.0,
                    int(random.bounded(20)), registered, registered});
    }

    // Each index makes one product category and one defect category, so both tables hold
    // shape.categories rows for defects and products to spread over with i % categories.
    for (int i = 0; i < shape.categories; ++i) {
        insert.run(QStringLiteral("INSERT INTO product_categories (id, name) VALUES (?, ?)"),
                   {id("pcat", i), QStringLiteral("Catégorie %1").arg(i)});
        insert.run(QStringLiteral("INSERT INTO defect_categories (id, name) VALUES (?, ?)"),
                   {id("dcat", i), QStringLiteral("Service %1").arg(i)});
    }
    for (int b = 0; b < shape.deviceBrands; ++b) {
        // The first brands take their names from the fixed list in order; past its end a brand is
        // named "Brand" followed by its index.
        const QString brand = b < brands.size() ? brands.at(b) : QStringLiteral("Brand %1").arg(b);
        insert.run(QStringLiteral("INSERT INTO device_brands (id, name) VALUES (?, ?)"),
                   {id("brnd", b), brand});
        for (int m = 0; m < shape.modelsPerBrand; ++m) {
            // Model ids run b·modelsPerBrand + m, so with 150 models per brand, brand 2's models
            // are 300 to 449 and no two brands share an id.
            insert.run(QStringLiteral("INSERT INTO device_models (id, brand_id, name, device_type) "
                                      "VALUES (?, ?, ?, ?)"),
                       {id("modl", b * shape.modelsPerBrand + m), id("brnd", b),
                        QStringLiteral("%1 Model %2").arg(brand).arg(m),
                        pick(random, deviceTypes)});
        }
    }
    // Defects cycle over the defect categories: with 20 categories, defect 25 goes to category 5.
    // Without categories the column is NULL.
    for (int i = 0; i < shape.defects; ++i) {
        insert.run(
            QStringLiteral("INSERT INTO defects (id, name, description, category_id, "
                           "estimated_time, default_price) VALUES (?, ?, ?, ?, ?, ?)"),
            {id("dfct", i), QStringLiteral("%1 %2").arg(pick(random, defectNames)).arg(i),
             QStringLiteral("Remplacement et test"),
             shape.categories > 0 ? QVariant(id("dcat", i % shape.categories)) : db::sqlNull(),
             15 + int(random.bounded(120)), double(1000 + random.bounded(30000)) / 100.0});
    }

    // One buffer is refilled with fresh random bytes for each product, so every picture differs
    // and none compresses. A 30,000-byte picture becomes 40,000 base64 characters after the
    // data-URL prefix.
    QByteArray picture(shape.pictureBytes, Qt::Uninitialized);
    for (int i = 0; i < shape.products; ++i) {
        for (char& c : picture) {
            c = char(random.bounded(256));
        }
        const QString image =
            QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(picture.toBase64());
        // One product in ten (i % 10 == 0) is a service. Price runs from 5.00 to 504.99 and cost
        // price from 2.00 to 201.99.
        insert.run(
            QStringLiteral("INSERT INTO products (id, sku, name, description, price, "
                           "cost_price, stock, min_stock, is_service, image, category_id) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id("prod", i), QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')),
             QStringLiteral("%1 %2 %3").arg(pick(random, defectNames), pick(random, brands)).arg(i),
             QStringLiteral("Pièce de rechange d'origine"),
             double(500 + random.bounded(50000)) / 100.0,
             double(200 + random.bounded(20000)) / 100.0, int(random.bounded(50)), 2, i % 10 == 0,
             image,
             shape.categories > 0 ? QVariant(id("pcat", i % shape.categories)) : db::sqlNull()});
    }

    for (int i = 0; i < shape.repairs; ++i) {
        const QString repairId = id("repr", i);
        const QString customer = id("cust", int(random.bounded(quint32(qMax(1, shape.customers)))));
        // Chronological shapes place repair i by its index, so the rows go in oldest first.
        // Otherwise the time is a random draw, which uses up a generator value that the
        // chronological path does not.
        const QString created = shape.chronological
                                    ? timestampInOrder(shape.newest, 365, i, shape.repairs)
                                    : timestampDaysAgo(random, shape.newest, 365);
        const double total = double(2000 + random.bounded(60000)) / 100.0;
        // Drawn in the order the row's values always were, so a shape gives the same rows.
        const QString name = pick(random, firstNames);
        const QString status = pick(random, statuses);
        // A coin flip makes each repair either fully paid or unpaid, never partly paid.
        const double paid = random.bounded(2) ? total : 0.0;
        // The tracking id takes the created date's digits without the century, then the row number
        // padded to six digits, so it stays unique even when two repairs share a day.
        const QString trackingId = QStringLiteral("REP-%1-%2")
                                       .arg(created.left(10).remove(QLatin1Char('-')).mid(2))
                                       .arg(i, 6, 10, QLatin1Char('0'));
        insert.run(
            QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_id, customer_name, "
                           "contact_number, status, priority, total_amount, paid_amount, "
                           "additional_notes, created_at, updated_at) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {repairId, trackingId, customer, name, QStringLiteral("+216 98 000 000"), status,
             QStringLiteral("Normal"), total, paid, QStringLiteral("Client signale une chute."),
             created, created});
        // A sale is written only when repairSales is set and the repair was paid. The whole amount
        // goes into subtotal, total and paid alike, at a tax rate of 0.
        if (shape.repairSales && paid > 0) {
            // The money taken, as the repair repository records it: a sale of one service line.
            const QString saleId = id("rsal", i);
            insert.run(
                QStringLiteral("INSERT INTO sales (id, transaction_id, customer_id, "
                               "customer_name, subtotal, tax_rate, total, paid_amount, "
                               "payment_method, status, created_at) VALUES (?, ?, ?, ?, ?, 0, "
                               "?, ?, 'cash', 'completed', ?)"),
                {saleId,
                 QString(QLatin1String(RepairSalePrefix) + trackingId + QStringLiteral("-INIT")),
                 customer, name, paid, paid, paid, created});
            insert.run(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, item_type, "
                                      "item_name, unit_price, quantity, total, created_at) VALUES "
                                      "(?, ?, NULL, 'service', ?, ?, 1, ?, ?)"),
                       {id("rsln", i), saleId, QString(QStringLiteral("Réparation ") + trackingId),
                        paid, paid, created});
        }
        // A repair's history: its birth, then one row per status change that led to where it is.
        const int changes = int(historyRandom.bounded(4));
        // changes is 0 to 3, giving 1 to 4 rows. The first row has no old status and carries the
        // creation note; row h moves from statuses[h−1] to statuses[h], so the history walks the
        // status list in order. Ids i·4 + h leave room for the four rows a repair can have.
        for (int h = 0; h <= changes; ++h) {
            insert.run(
                QStringLiteral("INSERT INTO repair_status_history (id, repair_id, old_status, "
                               "new_status, notes, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                {id("hist", i * 4 + h), repairId,
                 h == 0 ? db::sqlNull() : QVariant(statuses.at(h - 1)), statuses.at(h),
                 h == 0 ? QVariant(QStringLiteral("Repair created")) : db::sqlNull(), created});
        }
        // A repair has one or two devices, and each device has one to three defects. Defect ids
        // are i·8 + d·4 + f, so device 1's defects start four ids after device 0's.
        const int devices = 1 + int(random.bounded(2));
        for (int d = 0; d < devices; ++d) {
            const QString deviceId = id("rdev", i * 2 + d);
            insert.run(
                QStringLiteral("INSERT INTO repair_devices (id, repair_id, brand, device_name, "
                               "device_type, serial_number, device_password) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?)"),
                {deviceId, repairId, pick(random, brands),
                 QStringLiteral("Model %1").arg(random.bounded(40)), pick(random, deviceTypes),
                 QStringLiteral("SN%1").arg(random.bounded(99999999)), QStringLiteral("1234")});
            const int defects = 1 + int(random.bounded(3));
            for (int f = 0; f < defects; ++f) {
                insert.run(
                    QStringLiteral("INSERT INTO repair_defects (id, repair_id, repair_device_id, "
                                   "defect_title, selling_price, cost_price, created_at) VALUES "
                                   "(?, ?, ?, ?, ?, ?, ?)"),
                    {id("rdef", i * 8 + d * 4 + f), repairId, deviceId, pick(random, defectNames),
                     double(random.bounded(30000)) / 100.0, double(random.bounded(10000)) / 100.0,
                     created});
            }
            // Inspection items are shared among the devices by integer division: the default 10
            // gives 10 rows for one device and 5 for each of two. Ids i·32 + d·16 + k reserve 16
            // per device.
            for (int k = 0; k < shape.inspectionItemsPerRepair / devices; ++k) {
                insert.run(QStringLiteral("INSERT INTO repair_inspection_items (id, repair_id, "
                                          "repair_device_id, item_name, category, status, "
                                          "is_defective) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {id("insp", i * 32 + d * 16 + k), repairId, deviceId,
                            inspectionNames.at(k % inspectionNames.size()),
                            QStringLiteral("Hardware"), QStringLiteral("OK"), 0});
            }
        }
        // The coin is drawn before products is checked, so the draw happens even in a shop without
        // products, and the sequence does not shift with the catalogue.
        if (random.bounded(2) && shape.products > 0) {
            const double rate = double(random.bounded(20000)) / 100.0;
            // Lines are written at their repair's time; one repair in five gets its part a few
            // days after it was taken in, as a part ordered for it does.
            const QString added = i % 5 == 0 ? QDateTime::fromString(created, Qt::ISODateWithMs)
                                                   .addDays(1 + i % 7)
                                                   .toString(Qt::ISODateWithMs)
                                             : created;
            // For a late part the delay is 1 + i % 7 days: repair 0 gets its part 1 day late,
            // repair 5 six days late and repair 10 four days late.
            insert.run(
                QStringLiteral("INSERT INTO repair_products (id, repair_id, product_id, "
                               "item_name, quantity, rate, amount, created_at) VALUES (?, ?, ?, "
                               "?, ?, ?, ?, ?)"),
                {id("rprd", i), repairId, id("prod", int(random.bounded(quint32(shape.products)))),
                 QStringLiteral("Pièce"), 1, rate, rate, added});
        }
    }

    for (int i = 0; i < shape.sales; ++i) {
        const QString saleId = id("sale", i);
        const QString created = shape.chronological
                                    ? timestampInOrder(shape.newest, 365, i, shape.sales)
                                    : timestampDaysAgo(random, shape.newest, 365);
        // Each sale has 1 to 4 lines with ids i·4 + l. Unit price runs from 1.00 to 200.99 and
        // quantity from 1 to 3, and the subtotal sums price × quantity over the lines.
        const int lines = 1 + int(random.bounded(4));
        double subtotal = 0;
        for (int l = 0; l < lines; ++l) {
            const double price = double(100 + random.bounded(20000)) / 100.0;
            const int quantity = 1 + int(random.bounded(3));
            subtotal += price * quantity;
            // A product is drawn only when products exist, so a shop without products makes one
            // draw fewer per line.
            insert.run(
                QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, item_type, "
                               "item_name, sku, unit_price, quantity, total, created_at) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id("line", i * 4 + l), saleId,
                 shape.products > 0
                     ? QVariant(id("prod", int(random.bounded(quint32(shape.products)))))
                     : db::sqlNull(),
                 QStringLiteral("product"), pick(random, defectNames),
                 QStringLiteral("SKU-%1").arg(l), price, quantity, price * quantity, created});
        }
        // Tax is 19% of the subtotal and the sale is paid in full: a subtotal of 100.00 gives tax
        // 19.00, and total and paid of 119.00.
        const double tax = subtotal * 0.19;
        // The transaction id joins the full eight-digit date with the row number padded to seven
        // digits. The refund test marks rows 7, 57, 107 and so on.
        insert.run(QStringLiteral(
                       "INSERT INTO sales (id, transaction_id, customer_id, customer_name, "
                       "subtotal, tax_rate, tax_amount, total, paid_amount, payment_method, "
                       "cashier_name, created_at, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?)"),
                   {saleId,
                    QStringLiteral("TXN-%1-%2")
                        .arg(created.left(10).remove(QLatin1Char('-')))
                        .arg(i, 7, 10, QLatin1Char('0')),
                    id("cust", int(random.bounded(quint32(qMax(1, shape.customers))))),
                    pick(random, firstNames), subtotal, 19, tax, subtotal + tax, subtotal + tax,
                    random.bounded(2) ? QStringLiteral("cash") : QStringLiteral("card"),
                    QStringLiteral("Admin"), created,
                    // One sale in fifty was refunded later.
                    i % 50 == 7 ? QStringLiteral("refunded") : QStringLiteral("completed")});
    }
    const QStringList orderStatuses = {QStringLiteral("Ordered"), QStringLiteral("Shipped"),
                                       QStringLiteral("Received")};
    // The loop needs at least one repair to attach orders to. Every tenth order (i % 10 == 0) is
    // cancelled without drawing a status, while the others draw one of the three. The selling
    // price is 1.4 times the supplier price, and order times are random even in chronological
    // shapes.
    for (int i = 0; i < shape.marketplaceOrders && shape.repairs > 0; ++i) {
        const double supplier = double(1000 + random.bounded(20000)) / 100.0;
        insert.run(QStringLiteral("INSERT INTO repair_marketplace_orders (id, repair_id, item_id, "
                                  "item_name, supplier_price, selling_price, status, ordered_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id("mkto", i), id("repr", int(random.bounded(quint32(shape.repairs)))),
                    QStringLiteral("part-%1").arg(i), pick(random, defectNames), supplier,
                    supplier * 1.4,
                    i % 10 == 0 ? QStringLiteral("Cancelled") : pick(random, orderStatuses),
                    timestampDaysAgo(random, shape.newest, 365)});
    }
    transaction.commit();
}

QString storeShop(const ShopShape& shape, const QString& imagePath) {
    auto db = db::Database::openEmpty();
    db::runMigrations(*db, 0);
    // Filled with the default seed 1, so equal shapes give equal images unless the extra SQL below
    // differs.
    fillShop(*db, shape);
    // The lines written at another time than their parent's are listed, as every writer of
    // the program lists them.
    for (const QString& statement : db::lineTimes::rebuildStatements()) {
        db->run(statement);
    }
    // Statements to try on the shop before it is stored, such as an index the schema lacks:
    // the program and the sqlite3 shell then both see them.
    const QString extra = qEnvironmentVariable("KELVARO_BENCH_SQL");
    // An unset or empty variable adds nothing. The statement runs before the export, so whatever
    // it creates is in the stored image.
    if (!extra.isEmpty()) {
        db->run(extra);
    }
    // Passes on writeFileAtomically's result, which the caller reads as empty on success and as
    // the error otherwise.
    return writeFileAtomically(imagePath, db->exportImage());
}

// page_count × page_size is the database's size as SQLite lays it out, free pages included: 25,000
// pages of 4,096 bytes give 102,400,000 bytes.
qint64 imageSize(db::Database& db) {
    return db
        .scalar(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), "
                               "pragma_page_size()"))
        .toLongLong();
}

} // namespace kelvaro::bench
