/*
 * Keeps repairs and their child rows (devices, defects, products, inspection items, marketplace
 * orders and status history) and ties them to sales and loyalty. Reads load repair rows, then
 * loadRelated fills the children of a whole page with one query per child table. Writes go through
 * repository::write and open a db::Transaction, so the repair row, its history rows, any sale and
 * any loyalty credit commit together, and amounts are checked before the first statement. Points
 * come from LoyaltyRepository: they count only while loyalty is enabled, at the earn rate of its
 * default plan. Search joins a scan of each column with the search index, which narrows the rows
 * when it is ready and the text is not found almost everywhere.
 */
#include "db/repositories/RepairRepository.h"

#include "db/DbError.h"
#include "db/LineTimes.h"
#include "db/LocalDatabase.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepositoryHelpers.h"
#include "db/repositories/RepositorySupport.h"
#include "db/SqlValue.h"
#include "db/Transaction.h"
#include "records/Sale.h"
#include "utils/Identifiers.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace kelvaro {

namespace {

// A text the search index finds in this many repairs (or devices) or more is matched row by
// row, newest first: the first page then comes after a few hundred rows. Below it, checking
// the rows the index names is faster, even at a fifth of ten years of repairs.
constexpr int DenseMatches = 20000;

using repo::optionalText;
using repo::textOrNull;

// The status a repair takes when a marketplace part is ordered; create and moveToWaitingForParts
// both set it.
const QString kWaitingForParts = QStringLiteral("Waiting for Parts");

// Helpers that read a column by name. A missing column gives empty text, and number() gives 0.
QString text(const QVariantMap& row, const char* column) {
    return row.value(QLatin1String(column)).toString();
}

std::optional<QString> maybe(const QVariantMap& row, const char* column) {
    return optionalText(row.value(QLatin1String(column)));
}

double number(const QVariantMap& row, const char* column) {
    return row.value(QLatin1String(column)).toDouble();
}

qint64 whole(const QVariantMap& row, const char* column) {
    return row.value(QLatin1String(column)).toLongLong(); // NULL reads as 0
}

// Maps a repairs row. The child lists stay empty until loadRelated fills them and sets
// relatedLoaded.
Repair repairFromRow(const QVariantMap& row) {
    Repair r;
    r.id = text(row, "id");
    r.tracking_id = text(row, "tracking_id");
    r.customer_id = maybe(row, "customer_id");
    r.customer_name = text(row, "customer_name");
    r.contact_number = maybe(row, "contact_number");
    r.email = maybe(row, "email");
    r.status = text(row, "status");
    r.priority = text(row, "priority");
    r.priority_charge = number(row, "priority_charge");
    r.additional_notes = maybe(row, "additional_notes");
    r.total_amount = number(row, "total_amount");
    r.paid_amount = number(row, "paid_amount");
    r.technician_id = maybe(row, "technician_id");
    r.technician_name = maybe(row, "technician_name");
    r.estimated_completion = maybe(row, "estimated_completion");
    r.completed_at = maybe(row, "completed_at");
    r.loyalty_points_earned = whole(row, "loyalty_points_earned");
    r.loyalty_points_used = whole(row, "loyalty_points_used");
    r.created_at = text(row, "created_at");
    r.updated_at = text(row, "updated_at");
    return r;
}

RepairDevice deviceFromRow(const QVariantMap& row) {
    // The values are given by position, so they must stay in the declaration order of
    // RepairDevice's members, as in the other row mappers below.
    return {text(row, "id"),
            text(row, "repair_id"),
            text(row, "brand"),
            maybe(row, "device_name"),
            text(row, "device_type"),
            maybe(row, "serial_number"),
            maybe(row, "device_password"),
            maybe(row, "device_model_id"),
            text(row, "created_at")};
}

RepairDefect defectFromRow(const QVariantMap& row) {
    return {text(row, "id"),
            text(row, "repair_id"),
            maybe(row, "repair_device_id"),
            maybe(row, "defect_id"),
            text(row, "defect_title"),
            maybe(row, "description"),
            number(row, "selling_price"),
            number(row, "cost_price"),
            text(row, "status"),
            maybe(row, "technician_notes"),
            text(row, "created_at")};
}

RepairProduct productFromRow(const QVariantMap& row) {
    return {text(row, "id"),        text(row, "repair_id"), maybe(row, "product_id"),
            text(row, "item_name"), whole(row, "quantity"), number(row, "rate"),
            number(row, "amount"),  text(row, "created_at")};
}

// The two flags count as true only when stored as 1.
RepairInspectionItem inspectionFromRow(const QVariantMap& row) {
    return {text(row, "id"),
            text(row, "repair_id"),
            maybe(row, "repair_device_id"),
            text(row, "item_name"),
            maybe(row, "category"),
            text(row, "status"),
            whole(row, "is_defective") == 1,
            whole(row, "is_mandatory") == 1,
            maybe(row, "notes"),
            text(row, "created_at")};
}

RepairMarketplaceOrder orderFromRow(const QVariantMap& row) {
    return {text(row, "id"),        text(row, "repair_id"),        text(row, "item_id"),
            text(row, "item_name"), number(row, "supplier_price"), number(row, "selling_price"),
            text(row, "status"),    text(row, "ordered_at"),       maybe(row, "received_at")};
}

// An absent amount counts as 0 with no check; a present one goes through repo::requireAmount and
// its result is returned.
double checkedAmount(std::optional<double> value, const QString& what) {
    return value ? repo::requireAmount(*value, what) : 0.0;
}

// Writes one status history row. oldStatus and the other QVariant fields can carry NULL, which
// creation uses for the old status.
void insertHistory(db::Database& db, const QString& repairId, const QVariant& oldStatus,
                   const QString& newStatus, const QVariant& changedBy, const QVariant& notes,
                   const QString& now) {
    db.run(
        QStringLiteral("INSERT INTO repair_status_history (id, repair_id, old_status, "
                       "new_status, changed_by, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {newId(), repairId, oldStatus, newStatus, changedBy, notes, now});
}

// One sale row and its single service line, as repair deposits and payments are recorded.
struct RepairSale {
    QString transactionId;
    // Borrowed, not owned: it points at a Repair that must outlive insertRepairSale, which reads
    // its customer id and name.
    const Repair* repair = nullptr;
    // The sale's value; it fills subtotal, total and paid_amount alike.
    double amount = 0;
    QString paymentMethod;
    QString paymentDetails;
    // Written as the sale's loyalty_points_earned.
    qint64 points = 0;
    // QVariant so that notes and the cashier fields can carry NULL.
    QVariant notes;
    QVariant cashierId;
    QVariant cashierName;
    QString itemName;
};

void insertRepairSale(db::Database& db, const RepairSale& sale, const QString& now) {
    // Writes a completed sale with no discount, no tax and no change, then a single service line
    // of quantity 1 at the same amount, and records that line's time through db::lineTimes.
    const QString saleId = newId();
    db.run(QStringLiteral(
               "INSERT INTO sales (id, transaction_id, customer_id, customer_name, subtotal, "
               "discount_type, discount_value, discount_amount, tax_rate, tax_amount, total, "
               "paid_amount, change_amount, payment_method, payment_details, "
               "loyalty_points_earned, loyalty_points_used, status, notes, cashier_id, "
               "cashier_name, created_at) VALUES (?, ?, ?, ?, ?, NULL, 0, 0, 0, 0, ?, ?, 0, ?, ?, "
               "?, 0, 'completed', ?, ?, ?, ?)"),
           {saleId, sale.transactionId, textOrNull(sale.repair->customer_id),
            textOrNull(sale.repair->customer_name), sale.amount, sale.amount, sale.amount,
            sale.paymentMethod, sale.paymentDetails, sale.points, sale.notes, sale.cashierId,
            sale.cashierName, now});
    const QString lineId = newId();
    db.run(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, item_type, item_name, "
                          "unit_price, quantity, total, created_at) VALUES (?, ?, NULL, 'service', "
                          "?, ?, 1, ?, ?)"),
           {lineId, saleId, sale.itemName, sale.amount, sale.amount, now});
    db::lineTimes::recordLineTime(db, db::lineTimes::Lines::SaleItems, lineId);
}

bool transactionIdIsFree(db::Database& db, const QString& candidate) {
    // True when no sale uses this transaction id yet.
    return !db.scalar(QStringLiteral("SELECT 1 FROM sales WHERE transaction_id = ?"), {candidate})
                .isValid();
}

} // namespace

RepairRepository::RepairRepository(db::LocalDatabase& database, LoyaltyRepository& loyalty)
    : m_database(database)
    , m_loyalty(loyalty) {}

QString RepairRepository::trackingIdFor(const QDate& localDate, int number) {
    // The local date goes in as yyMMdd and the number is padded to four digits: number 42 gives
    // REP-<yyMMdd>-0042.
    return QStringLiteral("REP-") + localDate.toString(QStringLiteral("yyMMdd")) +
           QLatin1Char('-') + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString RepairRepository::generateTrackingId(const QDate& localDate) {
    // Draws from 0 to 9999, so there are 10000 possible ids per day. create retries through
    // repo::drawUnique when one is taken.
    return trackingIdFor(localDate, int(QRandomGenerator::global()->bounded(10000)));
}

qint64 RepairRepository::pointsFor(double amount) const {
    // 0 while loyalty is off; otherwise repo::pointsFor scales the amount by the default plan's
    // earn rate.
    return m_loyalty.isLoyaltyEnabled() ? repo::pointsFor(amount, m_loyalty.rates().earnRate) : 0;
}

QFuture<Repair> RepairRepository::create(const CreateRepairData& data) {
    return repository::write(m_database, [&](db::Database&) -> Repair {
        // Check every amount before anything is written.
        const double priorityCharge =
            checkedAmount(data.priority_charge, QStringLiteral("Priority charge"));
        const double advance =
            checkedAmount(data.advance_payment, QStringLiteral("Advance payment"));
        // The total is the priority charge plus each defect's selling price and each product's
        // amount. Costs and marketplace prices are checked but not added. Example: charge 10,
        // defects of 30 and 20 and one product amount of 15 give a total of 75.
        double total = priorityCharge;
        for (const CreateRepairDefect& defect : data.defects) {
            total += checkedAmount(defect.selling_price, QStringLiteral("Defect price"));
            checkedAmount(defect.cost_price, QStringLiteral("Defect cost"));
        }
        for (const CreateRepairProduct& product : data.products) {
            // Quantity is checked but not multiplied; the product's own amount is what enters the
            // total.
            if (product.quantity < 1) {
                throw db::DbError(QStringLiteral("Quantity must be a whole number of 1 or more"));
            }
            repo::requireAmount(product.rate, QStringLiteral("Product price"));
            total += checkedAmount(product.amount, QStringLiteral("Product amount"));
        }
        for (const CreateMarketplaceOrder& order : data.marketplace_orders) {
            repo::requireAmount(order.supplier_price, QStringLiteral("Supplier price"));
            repo::requireAmount(order.selling_price, QStringLiteral("Selling price"));
        }

        db::Database& db = m_database.getDatabase();
        // Read once so that every points figure in this write uses the same switch and rate.
        const bool loyaltyEnabled = m_loyalty.isLoyaltyEnabled();
        const double earnRate = m_loyalty.rates().earnRate;
        const QString now = isoTimestamp();

        Repair repair;
        repair.id = newId();
        // The optional text fields go through textOrNull and back to an optional, so the record
        // holds what the INSERT stores.
        repair.customer_id = optionalText(textOrNull(data.customer_id));
        repair.customer_name = data.customer_name;
        repair.contact_number = optionalText(textOrNull(data.contact_number));
        repair.email = optionalText(textOrNull(data.email));
        repair.status = QStringLiteral("Pending Review");
        // An absent or empty priority becomes Normal.
        repair.priority =
            data.priority && !data.priority->isEmpty() ? *data.priority : QStringLiteral("Normal");
        repair.priority_charge = priorityCharge;
        repair.additional_notes = optionalText(textOrNull(data.additional_notes));
        repair.total_amount = total;
        repair.paid_amount = advance;
        repair.technician_id = optionalText(textOrNull(data.technician_id));
        repair.technician_name = optionalText(textOrNull(data.technician_name));
        // Points are earned on the whole total at creation, not only on what has been paid.
        repair.loyalty_points_earned = loyaltyEnabled ? repo::pointsFor(total, earnRate) : 0;
        repair.created_at = now;
        repair.updated_at = now;

        // The tracking id is drawn inside the transaction, so the free-id check and the insert see
        // the same data.
        db::Transaction transaction(db);
        const QDate today = QDate::currentDate();
        // drawUnique calls the generator with an attempt number until the check accepts a
        // candidate. The message is the error used when no free id is found.
        repair.tracking_id = repo::drawUnique(
            [&today](int) { return generateTrackingId(today); },
            [&db](const QString& candidate) {
                return !db.scalar(QStringLiteral("SELECT 1 FROM repairs WHERE tracking_id = ?"),
                                  {candidate})
                            .isValid();
            },
            QStringLiteral("Could not draw a free tracking id; try again"));

        // loyalty_points_used starts at 0, and completed_at and estimated_completion are left
        // unset.
        db.run(
            QStringLiteral(
                "INSERT INTO repairs (id, tracking_id, customer_id, customer_name, contact_number, "
                "email, status, priority, priority_charge, additional_notes, total_amount, "
                "paid_amount, technician_id, technician_name, loyalty_points_earned, "
                "loyalty_points_used, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, "
                "?, ?, ?, ?, ?, 0, ?, ?)"),
            {repair.id, repair.tracking_id, textOrNull(repair.customer_id), repair.customer_name,
             textOrNull(repair.contact_number), textOrNull(repair.email), repair.status,
             repair.priority, repair.priority_charge, textOrNull(repair.additional_notes),
             repair.total_amount, repair.paid_amount, textOrNull(repair.technician_id),
             textOrNull(repair.technician_name), repair.loyalty_points_earned, now, now});

        // An advance becomes its own completed sale, with transaction id RepairSalePrefix +
        // tracking id + "-INIT", so it counts in the sales figures.
        if (advance > 0) {
            RepairSale sale;
            sale.transactionId =
                QLatin1String(RepairSalePrefix) + repair.tracking_id + QStringLiteral("-INIT");
            sale.repair = &repair;
            sale.amount = advance;
            // An absent or empty payment method falls back to cash.
            sale.paymentMethod = data.payment_method && !data.payment_method->isEmpty()
                                     ? *data.payment_method
                                     : QStringLiteral("cash");
            sale.paymentDetails = QStringLiteral("Avance pour réparation ") + repair.tracking_id;
            // The sale earns points on the advance alone, apart from the repair's points on its
            // total.
            sale.points = loyaltyEnabled ? repo::pointsFor(advance, earnRate) : 0;
            sale.notes = QStringLiteral("Paiement initial (avance)");
            // The technician stands as the cashier of the advance.
            sale.cashierId = textOrNull(repair.technician_id);
            sale.cashierName = textOrNull(repair.technician_name);
            sale.itemName = QStringLiteral("Avance réparation ") + repair.tracking_id;
            insertRepairSale(db, sale, now);
        }

        const QString insertDevice = QStringLiteral(
            "INSERT INTO repair_devices (id, repair_id, brand, device_name, device_type, "
            "serial_number, device_password, device_model_id, created_at) VALUES (?, ?, ?, ?, ?, "
            "?, "
            "?, ?, ?)");
        // Ids of the stored devices in input order, so inspection items can point at one by index.
        QStringList deviceIds;
        // The device list wins. The single brand and device fields are used only when the list is
        // empty, and then only when both brand and type are non-empty.
        if (!data.devices.isEmpty()) {
            for (const CreateRepairDevice& device : data.devices) {
                deviceIds.append(newId());
                db.run(insertDevice,
                       {deviceIds.constLast(), repair.id, device.brand,
                        textOrNull(device.device_name), device.device_type,
                        textOrNull(device.serial_number), textOrNull(device.device_password),
                        textOrNull(device.device_model_id), now});
            }
        } else if (data.brand && !data.brand->isEmpty() && data.device_type &&
                   !data.device_type->isEmpty()) {
            // A device from the single fields has no model id, and its id is not added to
            // deviceIds, so no inspection item can point at it.
            db.run(insertDevice, {newId(), repair.id, *data.brand, textOrNull(data.device),
                                  *data.device_type, textOrNull(data.serial_number),
                                  textOrNull(data.device_password), db::sqlNull(), now});
        }

        for (const CreateRepairDefect& defect : data.defects) {
            // Title fallback: defect_title, then defect, then the fixed "Unknown Defect".
            QString title = defect.defect_title.value_or(QString());
            if (title.isEmpty()) {
                title = defect.defect.value_or(QString());
            }
            if (title.isEmpty()) {
                title = QStringLiteral("Unknown Defect");
            }
            const QString lineId = newId();
            db.run(QStringLiteral(
                       "INSERT INTO repair_defects (id, repair_id, defect_id, defect_title, "
                       "description, selling_price, cost_price, status, created_at) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, 'Pending', ?)"),
                   {lineId, repair.id, textOrNull(defect.defect_id), title,
                    textOrNull(defect.description), defect.selling_price.value_or(0),
                    defect.cost_price.value_or(0), now});
            // Each new defect and product line has its time recorded through db::lineTimes in the
            // same transaction.
            db::lineTimes::recordLineTime(db, db::lineTimes::Lines::RepairDefects, lineId);
        }

        for (const CreateRepairProduct& product : data.products) {
            const QString lineId = newId();
            db.run(QStringLiteral(
                       "INSERT INTO repair_products (id, repair_id, product_id, item_name, "
                       "quantity, rate, amount, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {lineId, repair.id, textOrNull(product.product_id), product.item_name,
                    product.quantity, product.rate, product.amount.value_or(0), now});
            db::lineTimes::recordLineTime(db, db::lineTimes::Lines::RepairProducts, lineId);
        }

        for (const CreateInspectionItem& item : data.device_inspection) {
            // Each item keeps the device it was checked on, so two phones' identical checks
            // read apart.
            const bool known = item.device_index && *item.device_index >= 0 &&
                               *item.device_index < deviceIds.size();
            db.run(QStringLiteral("INSERT INTO repair_inspection_items (id, repair_id, "
                                  "repair_device_id, item_name, category, status, is_defective, "
                                  "is_mandatory, notes, created_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {newId(), repair.id,
                    known ? QVariant(deviceIds.at(*item.device_index)) : db::sqlNull(),
                    item.item_name, textOrNull(item.category),
                    item.status && !item.status->isEmpty() ? *item.status
                                                           : QStringLiteral("Not Tested"),
                    item.is_defective, item.is_mandatory, textOrNull(item.notes), now});
        }

        for (const CreateMarketplaceOrder& order : data.marketplace_orders) {
            db.run(QStringLiteral(
                       "INSERT INTO repair_marketplace_orders (id, repair_id, item_id, "
                       "item_name, supplier_price, selling_price, status, ordered_at) VALUES "
                       "(?, ?, ?, ?, ?, ?, 'Ordered', ?)"),
                   {newId(), repair.id, order.item_id, order.item_name, order.supplier_price,
                    order.selling_price, now});
        }

        // Any marketplace order puts the new repair straight into Waiting for Parts, and the first
        // history row then records that status.
        const bool ordered = !data.marketplace_orders.isEmpty();
        if (ordered) {
            repair.status = kWaitingForParts;
            db.run(QStringLiteral("UPDATE repairs SET status = ? WHERE id = ?"),
                   {repair.status, repair.id});
        }
        // old_status is NULL for creation, and the technician is recorded as the one who made the
        // change.
        insertHistory(db, repair.id, db::sqlNull(), repair.status, textOrNull(repair.technician_id),
                      ordered ? QStringLiteral("Repair created with marketplace items")
                              : QStringLiteral("Repair created"),
                      now);

        // The customer is credited only when there is a customer id and loyalty is on: points grow
        // by the points earned, total_spent by the full total and visit_count by one.
        if (repair.customer_id && loyaltyEnabled) {
            db.run(QStringLiteral(
                       "UPDATE customers SET loyalty_points = COALESCE(loyalty_points, 0) + "
                       "?, total_spent = COALESCE(total_spent, 0) + ?, visit_count = "
                       "COALESCE(visit_count, 0) + 1, updated_at = ? WHERE id = ?"),
                   {repair.loyalty_points_earned, repair.total_amount, now, *repair.customer_id});
            // A customer id with no record behind it has no balance to credit.
            if (db.changes() > 0) {
                // Read after the update, so balance_after includes the points just added.
                const QVariant balance = db.scalar(
                    QStringLiteral("SELECT COALESCE(loyalty_points, 0) FROM customers WHERE "
                                   "id = ?"),
                    {*repair.customer_id});
                db.run(
                    QStringLiteral("INSERT INTO loyalty_transactions (id, customer_id, repair_id, "
                                   "repair_tracking_id, points, type, description, balance_after, "
                                   "created_at) VALUES (?, ?, ?, ?, ?, 'earned', ?, ?, ?)"),
                    {newId(), *repair.customer_id, repair.id, repair.tracking_id,
                     repair.loyalty_points_earned,
                     QString(QStringLiteral("Points gagnés pour la réparation ") +
                             repair.tracking_id),
                     balance, now});
            }
        }
        transaction.commit();
        return repair;
    });
}

std::optional<Repair> RepairRepository::findById(const QString& id) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT * FROM repairs WHERE id = ?"), {id});
    // A single repair loads its children through the same batched path as a list.
    return row ? std::optional(loadRelatedData(repairFromRow(*row))) : std::nullopt;
}

std::optional<Repair> RepairRepository::findByTrackingId(const QString& trackingId) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT * FROM repairs WHERE tracking_id = ?"), {trackingId});
    return row ? std::optional(loadRelatedData(repairFromRow(*row))) : std::nullopt;
}

Repair RepairRepository::loadRelatedData(Repair repair) const {
    // Wraps one repair in a list to reuse loadRelated, then hands it back.
    QList<Repair> one{std::move(repair)};
    loadRelated(one);
    return one.takeFirst();
}

void RepairRepository::loadRelated(QList<Repair>& repairs) const {
    // An empty page returns at once, which also avoids an IN () with no values.
    if (repairs.isEmpty()) {
        return;
    }
    // One select per child table for the whole page, rather than five per repair.
    QHash<QString, Repair*> byId;
    QVariantList ids;
    QStringList marks;
    for (Repair& repair : repairs) {
        // Every child list is cleared first, so loading a repair twice does not duplicate its
        // rows.
        byId.insert(repair.id, &repair);
        ids.append(repair.id);
        marks.append(QStringLiteral("?"));
        repair.relatedLoaded = true;
        repair.devices.clear();
        repair.defects.clear();
        repair.products.clear();
        repair.inspection_items.clear();
        repair.marketplace_orders.clear();
    }
    db::Database& db = m_database.getDatabase();
    // The table name is spliced into the SQL, so only the fixed names below are passed. Rows come
    // in rowid order, which keeps the insertion order within each repair.
    const auto rowsOf = [&](const char* table) {
        return db.select(QStringLiteral("SELECT * FROM ") + QLatin1String(table) +
                             QStringLiteral(" WHERE repair_id IN (") +
                             marks.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY rowid"),
                         ids);
    };
    for (const QVariantMap& row : rowsOf("repair_devices")) {
        // byId holds pointers into `repairs`, so the list must not change size while these loops
        // run. Each row's repair_id is one of the queried ids, so the lookup finds a repair.
        byId.value(text(row, "repair_id"))->devices.append(deviceFromRow(row));
    }
    for (const QVariantMap& row : rowsOf("repair_defects")) {
        byId.value(text(row, "repair_id"))->defects.append(defectFromRow(row));
    }
    for (const QVariantMap& row : rowsOf("repair_products")) {
        byId.value(text(row, "repair_id"))->products.append(productFromRow(row));
    }
    for (const QVariantMap& row : rowsOf("repair_inspection_items")) {
        byId.value(text(row, "repair_id"))->inspection_items.append(inspectionFromRow(row));
    }
    for (const QVariantMap& row : rowsOf("repair_marketplace_orders")) {
        byId.value(text(row, "repair_id"))->marketplace_orders.append(orderFromRow(row));
    }
}

db::SearchCondition RepairRepository::searchCondition(const QString& query, bool* dense) const {
    using db::SearchIndex;
    using db::SearchTable;
    // Builds a WHERE fragment on alias r. When the index is missing, not ready for both tables, or
    // the query cannot be indexed, the plain scan is returned. When either table's candidate list
    // is absent, *dense is set and the scan is returned too. Otherwise the index's rowids are put
    // in front of the scan.
    db::Database& db = m_database.getDatabase();
    // A repair matches on its own columns or on one of its devices'.
    const db::SearchCondition own = SearchIndex::containsScan(
        db, QStringLiteral("r"), SearchIndex::columns(SearchTable::Repairs), query);
    const db::SearchCondition device = SearchIndex::containsScan(
        db, QStringLiteral("d"), SearchIndex::columns(SearchTable::RepairDevices), query);
    // own.params come before device.params, matching the order of the two fragments in the SQL.
    db::SearchCondition match{QStringLiteral("(") + own.sql +
                                  QStringLiteral(" OR EXISTS (SELECT 1 FROM repair_devices AS d "
                                                 "WHERE d.repair_id = r.id AND ") +
                                  device.sql + QStringLiteral("))"),
                              own.params};
    match.params.append(device.params);
    const SearchIndex* index = m_database.searchIndex();
    if (index == nullptr || !index->isReady(SearchTable::Repairs) ||
        !index->isReady(SearchTable::RepairDevices) || !SearchIndex::isIndexable(query)) {
        return match;
    }
    // candidates gives no list for a text found in DenseMatches rows or more. Devices are asked
    // only when the repairs gave a list.
    const auto repairs = index->candidates(SearchTable::Repairs, query, DenseMatches);
    const auto devices =
        repairs ? index->candidates(SearchTable::RepairDevices, query, DenseMatches) : std::nullopt;
    if (!repairs || !devices) {
        if (dense != nullptr) {
            *dense = true;
        }
        return match; // found almost everywhere
    }
    // The repairs the index names, plus the repairs of the devices it names, bound r.rowid. The
    // full match still follows, so every row is still checked on its text. Parameters follow the
    // same order: repair candidates, device candidates, then the match.
    db::SearchCondition narrowed{
        QStringLiteral("r.rowid IN (") + repairs->sql +
            QStringLiteral(" UNION SELECT x.rowid FROM repair_devices AS y JOIN repairs AS x ON "
                           "x.id = y.repair_id WHERE y.rowid IN (") +
            devices->sql + QStringLiteral(")) AND ") + match.sql,
        repairs->params};
    narrowed.params.append(devices->params);
    narrowed.params.append(match.params);
    return narrowed;
}

QList<Repair> RepairRepository::findAll(const RepairFilters& filters, int limit, int offset) const {
    // Filters combine with AND. Status and customer are exact matches, and the search comes from
    // searchCondition.
    QStringList conditions;
    QVariantList params;
    if (filters.status) {
        conditions.append(QStringLiteral("status = ?"));
        params.append(*filters.status);
    }
    if (filters.customerId) {
        conditions.append(QStringLiteral("customer_id = ?"));
        params.append(*filters.customerId);
    }
    // Set by searchCondition when the index finds the text almost everywhere; it decides the
    // ordering below.
    bool dense = false;
    if (filters.search && !filters.search->isEmpty()) {
        const db::SearchCondition match = searchCondition(*filters.search, &dense);
        conditions.append(match.sql);
        params.append(match.params);
    }
    QString sql = QStringLiteral("SELECT * FROM repairs AS r");
    if (!conditions.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    // Without a search, walking the created_at index stops after `limit` rows. A search can
    // match few rows or none, and walking the index then visits every row in index order; one
    // pass over the table with a top-N sort is several times faster, and sorting the few rows
    // the search index names faster still. A text the index finds almost everywhere (a phone
    // prefix, a month's tracking ids) has its first page among the newer repairs: walking the
    // index stops there, where a pass over ten years of repairs checked every one.
    sql += filters.search && !filters.search->isEmpty() && !dense
               ? QStringLiteral(" ORDER BY +created_at DESC LIMIT ? OFFSET ?")
               : QStringLiteral(" ORDER BY created_at DESC LIMIT ? OFFSET ?");
    // The unary + on created_at in the search ordering keeps SQLite from using the created_at
    // index for the sort, which gives the single pass and top-N sort described above. limit and
    // offset bind last, after every filter parameter.
    params << limit << offset;
    QList<Repair> repairs;
    for (const QVariantMap& row : m_database.getDatabase().select(sql, params)) {
        repairs.append(repairFromRow(row));
    }
    // The children are loaded in one batch for the whole page.
    loadRelated(repairs);
    return repairs;
}

QList<RepairSummary> RepairRepository::findSummaries(int limit) const {
    // The newest rows come from the created_at index; each one's first device and first defect
    // are one index probe each, so the cost follows `limit`, not the number of repairs.
    static const QString sql = QStringLiteral(
        "SELECT r.id, r.tracking_id, r.customer_name, r.status, r.priority, r.total_amount, "
        "r.paid_amount, r.estimated_completion, r.created_at, d.brand, d.device_name, "
        "d.device_type, d.serial_number, (SELECT f.defect_title FROM repair_defects f WHERE "
        "f.repair_id = r.id ORDER BY f.rowid LIMIT 1) AS first_defect "
        "FROM (SELECT * FROM repairs ORDER BY created_at DESC LIMIT ?) r "
        "LEFT JOIN repair_devices d ON d.rowid = (SELECT MIN(x.rowid) FROM repair_devices x "
        "WHERE x.repair_id = r.id) ORDER BY r.created_at DESC");
    QList<RepairSummary> summaries;
    // Device and defect columns are read with maybe(), as the LEFT JOIN and the subquery give NULL
    // for a repair with no device or no defect.
    for (const QVariantMap& row : m_database.getDatabase().select(sql, {limit})) {
        RepairSummary s;
        s.id = text(row, "id");
        s.tracking_id = text(row, "tracking_id");
        s.customer_name = text(row, "customer_name");
        s.status = text(row, "status");
        s.priority = text(row, "priority");
        s.total_amount = number(row, "total_amount");
        s.paid_amount = number(row, "paid_amount");
        s.estimated_completion = maybe(row, "estimated_completion");
        s.created_at = text(row, "created_at");
        s.brand = maybe(row, "brand");
        s.device_name = maybe(row, "device_name");
        s.device_type = maybe(row, "device_type");
        s.serial_number = maybe(row, "serial_number");
        s.first_defect = maybe(row, "first_defect");
        summaries.append(std::move(s));
    }
    return summaries;
}

QFuture<std::optional<Repair>> RepairRepository::updateStatus(const QString& id,
                                                              const QString& status,
                                                              const std::optional<QString>& userId,
                                                              const std::optional<QString>& notes) {
    // An unknown id gives nullopt with no write. The new status is not checked against any list,
    // and a history row is written even when the status stays the same.
    return repository::write(m_database, [&](db::Database&) -> std::optional<Repair> {
        db::Database& db = m_database.getDatabase();
        // The old status is read before the transaction so the history row can record it.
        const QVariant oldStatus =
            db.scalar(QStringLiteral("SELECT status FROM repairs WHERE id = ?"), {id});
        if (!oldStatus.isValid()) {
            return std::nullopt;
        }
        const QString now = isoTimestamp();
        db::Transaction transaction(db);
        // Leaving a completed status forgets the completion time.
        db.run(
            QStringLiteral("UPDATE repairs SET status = ?, completed_at = ?, updated_at = ? WHERE "
                           "id = ?"),
            {status, repair::isCompletedStatus(status) ? QVariant(now) : db::sqlNull(), now, id});
        insertHistory(db, id, oldStatus, status, textOrNull(userId), textOrNull(notes), now);
        transaction.commit();
        // Reloads the repair with its children after the commit.
        return findById(id);
    });
}

QFuture<std::optional<Repair>> RepairRepository::update(const QString& id,
                                                        const RepairChanges& changes) {
    // Builds the SET list from the fields present only. Text fields are written as given, so an
    // empty string is stored as empty text rather than NULL. Status, points and child rows are not
    // touched here.
    return repository::write(m_database, [&](db::Database&) -> std::optional<Repair> {
        QStringList sets;
        QVariantList params;
        const auto setText = [&](const char* column, const std::optional<QString>& value) {
            if (value) {
                sets.append(QLatin1String(column) + QStringLiteral(" = ?"));
                params.append(*value);
            }
        };
        // Each amount is checked as it is added, so a bad amount throws before any statement runs.
        const auto setAmount = [&](const char* column, const std::optional<double>& value,
                                   const QString& what) {
            if (value) {
                sets.append(QLatin1String(column) + QStringLiteral(" = ?"));
                params.append(repo::requireAmount(*value, what));
            }
        };
        setText("customer_name", changes.customer_name);
        setText("contact_number", changes.contact_number);
        setText("email", changes.email);
        setText("priority", changes.priority);
        setAmount("priority_charge", changes.priority_charge, QStringLiteral("Priority charge"));
        setText("additional_notes", changes.additional_notes);
        setAmount("total_amount", changes.total_amount, QStringLiteral("Total amount"));
        setAmount("paid_amount", changes.paid_amount, QStringLiteral("Paid amount"));
        setText("technician_id", changes.technician_id);
        setText("technician_name", changes.technician_name);
        setText("estimated_completion", changes.estimated_completion);
        // With nothing to change, the repair is returned as it is, with no write and updated_at
        // untouched; an unknown id then gives nullopt from findById.
        if (sets.isEmpty()) {
            return findById(id);
        }
        db::Database& db = m_database.getDatabase();
        // Checked before the UPDATE, so an unknown id resolves to nullopt rather than an UPDATE
        // that matches nothing.
        if (!db.scalar(QStringLiteral("SELECT 1 FROM repairs WHERE id = ?"), {id}).isValid()) {
            return std::nullopt;
        }
        sets.append(QStringLiteral("updated_at = ?"));
        // updated_at's value and then the id bind last, matching the end of the SET list and the
        // WHERE.
        params << isoTimestamp() << id;
        db.run(QStringLiteral("UPDATE repairs SET ") + sets.join(QStringLiteral(", ")) +
                   QStringLiteral(" WHERE id = ?"),
               params);
        return findById(id);
    });
}

QFuture<std::optional<Repair>> RepairRepository::addProduct(const QString& id,
                                                            const AddRepairProduct& product) {
    // Checks the line, adds it, and raises the repair's total by quantity × rate. Example: a total
    // of 50 plus 2 × 12.5 gives 75, and while loyalty is on the points are worked out again on 75.
    return repository::write(m_database, [&](db::Database&) -> std::optional<Repair> {
        if (product.quantity < 1) {
            throw db::DbError(QStringLiteral("Quantity must be a whole number of 1 or more"));
        }
        repo::requireAmount(product.rate, QStringLiteral("Product price"));
        if (product.item_name.trimmed().isEmpty()) {
            throw db::DbError(QStringLiteral("Item name is required"));
        }
        db::Database& db = m_database.getDatabase();
        // COALESCE turns a NULL total into 0. An invalid result means no repair has this id.
        const QVariant total = db.scalar(
            QStringLiteral("SELECT COALESCE(total_amount, 0) FROM repairs WHERE id = ?"), {id});
        if (!total.isValid()) {
            return std::nullopt;
        }
        const double amount = double(product.quantity) * product.rate;
        const double newTotal = total.toDouble() + amount;
        const QString now = isoTimestamp();
        db::Transaction transaction(db);
        const QString lineId = newId();
        db.run(
            QStringLiteral("INSERT INTO repair_products (id, repair_id, product_id, item_name, "
                           "quantity, rate, amount, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {lineId, id, textOrNull(product.product_id), product.item_name, product.quantity,
             product.rate, amount, now});
        db::lineTimes::recordLineTime(db, db::lineTimes::Lines::RepairProducts, lineId);
        // With loyalty off, the NULL makes COALESCE keep the stored points. With it on, the points
        // are replaced by a new count on the whole new total, not added to the old one.
        db.run(QStringLiteral("UPDATE repairs SET total_amount = ?, loyalty_points_earned = "
                              "COALESCE(?, loyalty_points_earned), updated_at = ? WHERE id = ?"),
               {newTotal,
                m_loyalty.isLoyaltyEnabled() ? QVariant(pointsFor(newTotal)) : db::sqlNull(), now,
                id});
        transaction.commit();
        return findById(id);
    });
}

QFuture<std::optional<Repair>> RepairRepository::addDefect(const QString& id,
                                                           const AddRepairDefect& defect) {
    // Same shape as addProduct. The selling price is added to the total, the cost is stored but
    // not added, and an absent cost stores 0.
    return repository::write(m_database, [&](db::Database&) -> std::optional<Repair> {
        repo::requireAmount(defect.selling_price, QStringLiteral("Defect price"));
        const double cost = checkedAmount(defect.cost_price, QStringLiteral("Defect cost"));
        if (defect.defect_title.trimmed().isEmpty()) {
            throw db::DbError(QStringLiteral("Defect title is required"));
        }
        db::Database& db = m_database.getDatabase();
        const QVariant total = db.scalar(
            QStringLiteral("SELECT COALESCE(total_amount, 0) FROM repairs WHERE id = ?"), {id});
        if (!total.isValid()) {
            return std::nullopt;
        }
        const double newTotal = total.toDouble() + defect.selling_price;
        const QString now = isoTimestamp();
        db::Transaction transaction(db);
        const QString lineId = newId();
        // This path stores no defect_id and links no device, unlike the defects written by create.
        db.run(QStringLiteral(
                   "INSERT INTO repair_defects (id, repair_id, defect_title, description, "
                   "selling_price, cost_price, status, created_at) VALUES (?, ?, ?, ?, ?, ?, "
                   "'Pending', ?)"),
               {lineId, id, defect.defect_title, textOrNull(defect.description),
                defect.selling_price, cost, now});
        db::lineTimes::recordLineTime(db, db::lineTimes::Lines::RepairDefects, lineId);
        db.run(QStringLiteral("UPDATE repairs SET total_amount = ?, loyalty_points_earned = "
                              "COALESCE(?, loyalty_points_earned), updated_at = ? WHERE id = ?"),
               {newTotal,
                m_loyalty.isLoyaltyEnabled() ? QVariant(pointsFor(newTotal)) : db::sqlNull(), now,
                id});
        transaction.commit();
        return findById(id);
    });
}

void RepairRepository::moveToWaitingForParts(const Repair& repair, const QString& note,
                                             const QString& now) {
    // Only Pending Review, In Progress and On Hold move. Any other status, Waiting for Parts
    // included, leaves the repair and its history untouched. It runs inside the caller's
    // transaction and records no user on the history row.
    static const QStringList movable{QStringLiteral("Pending Review"),
                                     QStringLiteral("In Progress"), QStringLiteral("On Hold")};
    if (!movable.contains(repair.status)) {
        return;
    }
    db::Database& db = m_database.getDatabase();
    db.run(QStringLiteral("UPDATE repairs SET status = ?, updated_at = ? WHERE id = ?"),
           {kWaitingForParts, now, repair.id});
    insertHistory(db, repair.id, repair.status, kWaitingForParts, db::sqlNull(), note, now);
}

QFuture<std::optional<Repair>>
RepairRepository::addMarketplaceOrder(const QString& id, const CreateMarketplaceOrder& order) {
    return repository::write(m_database, [&](db::Database&) -> std::optional<Repair> {
        repo::requireAmount(order.supplier_price, QStringLiteral("Supplier price"));
        repo::requireAmount(order.selling_price, QStringLiteral("Selling price"));
        db::Database& db = m_database.getDatabase();
        // The full row is read so moveToWaitingForParts can see the status from before this order.
        const auto row = db.selectOne(QStringLiteral("SELECT * FROM repairs WHERE id = ?"), {id});
        // An order for a repair that does not exist would be an orphan row: nothing is written.
        if (!row) {
            return std::nullopt;
        }
        const QString now = isoTimestamp();
        db::Transaction transaction(db);
        db.run(QStringLiteral(
                   "INSERT INTO repair_marketplace_orders (id, repair_id, item_id, "
                   "item_name, supplier_price, selling_price, status, ordered_at) VALUES (?, "
                   "?, ?, ?, ?, ?, 'Ordered', ?)"),
               {newId(), id, order.item_id, order.item_name, order.supplier_price,
                order.selling_price, now});
        // Runs in the same transaction as the order insert, so the order and the status change
        // commit together.
        moveToWaitingForParts(repairFromRow(*row), QStringLiteral("Marketplace part ordered"), now);
        transaction.commit();
        return findById(id);
    });
}

QFuture<void> RepairRepository::updateMarketplaceOrder(const QString& orderId,
                                                       const QString& status,
                                                       std::optional<double> sellingPrice) {
    // An unknown order id does nothing. Otherwise the order's status and price are always
    // rewritten. Ordered moves the repair to Waiting for Parts, and the first Received turns the
    // part into a product line.
    return repository::write(m_database, [&](db::Database&) -> void {
        if (sellingPrice) {
            repo::requireAmount(*sellingPrice, QStringLiteral("Selling price"));
        }
        db::Database& db = m_database.getDatabase();
        const auto orderRow = db.selectOne(
            QStringLiteral("SELECT * FROM repair_marketplace_orders WHERE id = ?"), {orderId});
        if (!orderRow) {
            return;
        }
        const RepairMarketplaceOrder order = orderFromRow(*orderRow);
        // An absent price keeps the order's stored one, and the same price goes on the product
        // line.
        const double price = sellingPrice.value_or(order.selling_price);
        // The repair may be gone. repairRow is then empty, the repair steps are skipped, and the
        // order itself is still updated.
        const auto repairRow =
            db.selectOne(QStringLiteral("SELECT * FROM repairs WHERE id = ?"), {order.repair_id});
        const QString now = isoTimestamp();

        db::Transaction transaction(db);
        if (status == QLatin1String("Ordered") && repairRow) {
            moveToWaitingForParts(repairFromRow(*repairRow),
                                  QStringLiteral("Marketplace part status updated to Ordered"),
                                  now);
        }
        // received_at keeps its stored value unless this call sets Received, which moves it to
        // now, even on a later Received.
        QVariant receivedAt = order.received_at ? QVariant(*order.received_at) : db::sqlNull();
        if (status == QLatin1String("Received")) {
            receivedAt = now;
            // Only the first reception ever adds the part, whatever statuses came in between.
            if (!order.received_at && repairRow) {
                const Repair repair = repairFromRow(*repairRow);
                const QString lineId = newId();
                // One unit at the order's price. The total grows by that price from the value read
                // before the transaction, and while loyalty is on the points are worked out again
                // on the new total.
                db.run(QStringLiteral(
                           "INSERT INTO repair_products (id, repair_id, product_id, "
                           "item_name, quantity, rate, amount, created_at) VALUES (?, ?, ?, "
                           "?, 1, ?, ?, ?)"),
                       {lineId, repair.id, order.item_id, order.item_name, price, price, now});
                db::lineTimes::recordLineTime(db, db::lineTimes::Lines::RepairProducts, lineId);
                const double newTotal = repair.total_amount + price;
                db.run(
                    QStringLiteral(
                        "UPDATE repairs SET total_amount = ?, loyalty_points_earned = "
                        "COALESCE(?, loyalty_points_earned), updated_at = ? WHERE id = ?"),
                    {newTotal,
                     m_loyalty.isLoyaltyEnabled() ? QVariant(pointsFor(newTotal)) : db::sqlNull(),
                     now, repair.id});
            }
        }
        db.run(QStringLiteral("UPDATE repair_marketplace_orders SET status = ?, selling_price = ?, "
                              "received_at = ? WHERE id = ?"),
               {status, price, receivedAt, orderId});
        transaction.commit();
    });
}

QList<RepairMarketplaceOrder> RepairRepository::getAllMarketplaceOrders() const {
    QList<RepairMarketplaceOrder> orders;
    // rowid DESC breaks ties between orders placed at the same time, newest insert first.
    for (const QVariantMap& row : m_database.getDatabase().select(QStringLiteral(
             "SELECT * FROM repair_marketplace_orders ORDER BY ordered_at DESC, rowid DESC"))) {
        orders.append(orderFromRow(row));
    }
    return orders;
}

RepairRepository::MarketplaceOrderPage
RepairRepository::findMarketplaceOrders(const QString& search, const QString& status,
                                        int limit) const {
    // Two passes: a cursor walks rowid, item name and repair id in display order and keeps the
    // rowids that match, then the kept rows are loaded in full. Finding one match past `limit`
    // sets `more` and stops the walk.
    db::Database& db = m_database.getDatabase();
    const QString needle = search.trimmed();
    QVariantList params;
    QString sql =
        QStringLiteral("SELECT rowid, item_name, repair_id FROM repair_marketplace_orders");
    if (!status.isEmpty()) {
        sql += QStringLiteral(" WHERE status = ?");
        params.append(status);
    }
    sql += QStringLiteral(" ORDER BY ordered_at DESC, rowid DESC");
    // Matched here rather than by LIKE: case is ignored beyond ASCII ("écran" finds "ÉCRAN").
    MarketplaceOrderPage page;
    QVariantList kept;
    db::Cursor cursor = db.cursor(sql, params);
    while (cursor.next()) {
        // cursor.text gives bytes, decoded as UTF-8 before comparing. An empty needle keeps every
        // row.
        if (!needle.isEmpty() &&
            !QString::fromUtf8(cursor.text(1)).contains(needle, Qt::CaseInsensitive) &&
            !QString::fromUtf8(cursor.text(2)).contains(needle, Qt::CaseInsensitive)) {
            continue;
        }
        // The check comes after the match, so `more` means another matching row exists. With limit
        // 0 the first match sets more and nothing is kept.
        if (kept.size() == limit) {
            page.more = true;
            break;
        }
        kept.append(cursor.integer(0));
    }
    if (kept.isEmpty()) {
        return page;
    }
    // The second query sorts again by the same keys, since IN returns rows in no fixed order.
    QStringList marks(kept.size(), QStringLiteral("?"));
    for (const QVariantMap& row :
         db.select(QStringLiteral("SELECT * FROM repair_marketplace_orders WHERE rowid IN (%1) "
                                  "ORDER BY ordered_at DESC, rowid DESC")
                       .arg(marks.join(QLatin1Char(','))),
                   kept)) {
        page.orders.append(orderFromRow(row));
    }
    return page;
}

QFuture<std::optional<Repair>> RepairRepository::processPayment(const QString& id,
                                                                const RepairPayment& payment) {
    // Adds a positive payment to paid_amount, records it as its own sale, and completes the repair
    // once the paid amount reaches the total. An unknown id gives nullopt with no write.
    return repository::write(m_database, [&](db::Database&) -> std::optional<Repair> {
        repo::requirePositiveAmount(payment.amount, QStringLiteral("Payment amount"));
        db::Database& db = m_database.getDatabase();
        const auto row = db.selectOne(QStringLiteral("SELECT * FROM repairs WHERE id = ?"), {id});
        if (!row) {
            return std::nullopt;
        }
        const Repair repair = repairFromRow(*row);
        const QDateTime nowTime = QDateTime::currentDateTimeUtc();
        const QString now = isoTimestamp(nowTime);
        // Example: 60 already paid plus a payment of 40 stores 100. repo::amountReaches then
        // compares that with the total.
        const double paid = repair.paid_amount + payment.amount;
        const bool paidInFull = repo::amountReaches(paid, repair.total_amount);
        // When paid in full the repair becomes Completed with completed_at set to now; otherwise
        // the status and completed_at keep their stored values.
        const QString status = paidInFull ? QStringLiteral("Completed") : repair.status;

        db::Transaction transaction(db);
        db.run(
            QStringLiteral("UPDATE repairs SET paid_amount = ?, status = ?, completed_at = ?, "
                           "updated_at = ? WHERE id = ?"),
            {paid, status, paidInFull ? QVariant(now) : textOrNull(repair.completed_at), now, id});
        // A history row is written only when the status changes, so a payment on a repair that is
        // already Completed adds none.
        if (status != repair.status) {
            insertHistory(db, id, repair.status, status, textOrNull(payment.cashier_id),
                          QStringLiteral("Payment received"), now);
        }
        RepairSale sale;
        const qint64 millis = nowTime.toMSecsSinceEpoch();
        // The sale number is RepairSalePrefix + tracking id + "-" + four digits: a clock at 1234
        // ms past a multiple of ten seconds gives 1234, and 7 gives 0007.
        sale.transactionId = repo::drawUnique(
            [&](int attempt) -> QString {
                // The first suffix is the clock's last four digits; a clash draws a random one.
                const qint64 suffix =
                    attempt == 0 ? millis % 10000 : QRandomGenerator::global()->bounded(10000);
                return QLatin1String(RepairSalePrefix) + repair.tracking_id + QLatin1Char('-') +
                       QStringLiteral("%1").arg(suffix, 4, 10, QLatin1Char('0'));
            },
            [&db](const QString& candidate) { return transactionIdIsFree(db, candidate); },
            QStringLiteral("Could not draw a free sale number for the payment"));
        sale.repair = &repair;
        sale.amount = payment.amount;
        sale.paymentMethod = payment.payment_method;
        sale.paymentDetails = QStringLiteral("Paiement pour réparation ") + repair.tracking_id;
        // Points on this payment come from pointsFor, so they are 0 while loyalty is off. No
        // customer balance changes here.
        sale.points = pointsFor(payment.amount);
        sale.notes = textOrNull(payment.notes);
        sale.cashierId = textOrNull(payment.cashier_id);
        sale.cashierName = textOrNull(payment.cashier_name);
        sale.itemName = QStringLiteral("Réparation ") + repair.tracking_id;
        insertRepairSale(db, sale, now);
        transaction.commit();
        return findById(id);
    });
}

QFuture<bool> RepairRepository::remove(const QString& id) {
    // Deletes the rows of every listed child table, forgets the repair's line times, then the
    // repair itself, all in one transaction. It resolves to true even for an unknown id. Sales and
    // loyalty transactions tied to the repair are not deleted.
    return repository::write(m_database, [&](db::Database&) -> bool {
        db::Database& db = m_database.getDatabase();
        db::Transaction transaction(db);
        for (const char* table :
             {"repair_devices", "repair_defects", "repair_products", "repair_inspection_items",
              "repair_marketplace_orders", "repair_status_history"}) {
            db.run(QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                       QStringLiteral(" WHERE repair_id = ?"),
                   {id});
        }
        db::lineTimes::forgetRepair(db, id);
        db.run(QStringLiteral("DELETE FROM repairs WHERE id = ?"), {id});
        transaction.commit();
        return true;
    });
}

qint64 RepairRepository::count(const std::optional<QString>& status) const {
    db::Database& db = m_database.getDatabase();
    // With a status only the repairs holding exactly that status are counted; without one, every
    // repair.
    return status ? db.scalar(QStringLiteral("SELECT COUNT(*) FROM repairs WHERE status = ?"),
                              {*status})
                        .toLongLong()
                  : db.scalar(QStringLiteral("SELECT COUNT(*) FROM repairs")).toLongLong();
}

QMap<QString, qint64> RepairRepository::getStatusCounts() const {
    // Only statuses that occur get a key; a status with no repairs is absent rather than 0.
    QMap<QString, qint64> counts;
    for (const QVariantMap& row : m_database.getDatabase().select(
             QStringLiteral("SELECT status, COUNT(*) AS n FROM repairs GROUP BY status"))) {
        counts.insert(text(row, "status"), whole(row, "n"));
    }
    return counts;
}

QList<Repair> RepairRepository::getRecentRepairs(int limit) const {
    // The newest repairs with no filter, their children loaded.
    return findAll({}, limit, 0);
}

DashboardStats RepairRepository::getDashboardStats() const {
    db::Database& db = m_database.getDatabase();
    DashboardStats stats;
    const QDateTime now = QDateTime::currentDateTime();
    // Daily revenue sums completed sales from today's date up to tomorrow's, compared as text with
    // created_at. Monthly revenue sums from the start of the local month, with no upper bound.
    const QString today = utcDate(now);
    // tomorrow is today plus one day in ISO form, the exclusive upper bound. A timestamp on
    // today's date sorts at or after today's bare date text and before tomorrow's.
    const QString tomorrow = QDate::fromString(today, Qt::ISODate).addDays(1).toString(Qt::ISODate);
    stats.dailyRevenue =
        db.scalar(QStringLiteral("SELECT COALESCE(SUM(total), 0) FROM sales WHERE status = "
                                 "'completed' AND created_at >= ? AND created_at < ?"),
                  {today, tomorrow})
            .toDouble();
    // The month starts at local midnight of its first day.
    const QDateTime monthStart(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    stats.monthlyRevenue =
        db.scalar(QStringLiteral("SELECT COALESCE(SUM(total), 0) FROM sales WHERE status = "
                                 "'completed' AND created_at >= ?"),
                  {isoTimestamp(monthStart)})
            .toDouble();
    // Only active customers are counted.
    stats.customerCount =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE is_active = 1"))
            .toLongLong();
    // Orders still in the Ordered status count as pending.
    stats.marketplacePending =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM repair_marketplace_orders WHERE status = "
                                 "'Ordered'"))
            .toLongLong();
    stats.repairs = getStatusCounts();
    return stats;
}

} // namespace kelvaro
