#pragma once

#include "db/SearchIndex.h"
#include "records/Repair.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace kelvaro::db {
class LocalDatabase;
}

namespace kelvaro {

class LoyaltyRepository;

// The only code that writes repair orders and their child records. Reads are synchronous. Each
// write runs its statements in one transaction (a payment's paid amount, status, history row
// and sale are stored together or not at all) and returns a future that resolves once the
// change is durable. An unknown repair id gives an empty result, never an error; input that
// cannot be stored (negative or non-numeric amounts) fails (DbError) before anything is written.
class RepairRepository {
public:
    RepairRepository(db::LocalDatabase& database, LoyaltyRepository& loyalty);

    // "REP-" + local date as YYMMDD + "-" + a random number of four digits.
    static QString generateTrackingId(const QDate& localDate = QDate::currentDate());
    static QString trackingIdFor(const QDate& localDate, int number);

    // Stores the repair with its total, children, advance sale and loyalty credit. A tracking
    // id that is already taken is drawn again.
    QFuture<Repair> create(const CreateRepairData& data);

    std::optional<Repair> findById(const QString& id) const;
    std::optional<Repair> findByTrackingId(const QString& trackingId) const;
    Repair loadRelatedData(Repair repair) const;
    // Newest first; `search` matches tracking id, customer name, phone or a device's brand,
    // name or serial number (IMEI), in any case, accents and vowel marks aside (`%` and `_` are
    // plain characters); each repair with its related lists.
    QList<Repair> findAll(const RepairFilters& filters = {}, int limit = 50, int offset = 0) const;
    // The `limit` newest repairs as the lists show them: one statement, no other child rows.
    QList<RepairSummary> findSummaries(int limit = 50) const;

    QFuture<std::optional<Repair>> updateStatus(const QString& id, const QString& status,
                                                const std::optional<QString>& userId = {},
                                                const std::optional<QString>& notes = {});
    QFuture<std::optional<Repair>> update(const QString& id, const RepairChanges& changes);
    QFuture<std::optional<Repair>> addProduct(const QString& id, const AddRepairProduct& product);
    QFuture<std::optional<Repair>> addDefect(const QString& id, const AddRepairDefect& defect);
    QFuture<std::optional<Repair>> addMarketplaceOrder(const QString& id,
                                                       const CreateMarketplaceOrder& order);
    // The first reception adds the part to the repair's products and total; an order that was
    // ever received (it has received_at) is never added again.
    QFuture<void> updateMarketplaceOrder(const QString& orderId, const QString& status,
                                         std::optional<double> sellingPrice = {});
    QList<RepairMarketplaceOrder> getAllMarketplaceOrders() const;
    // The `limit` newest lines (by order time) whose part name or repair id holds `search`,
    // ignoring case, in `status` (empty: any); `more` says whether further lines match. Only
    // the lines kept are read whole.
    struct MarketplaceOrderPage {
        QList<RepairMarketplaceOrder> orders;
        bool more = false;
    };
    MarketplaceOrderPage findMarketplaceOrders(const QString& search, const QString& status,
                                               int limit) const;
    // Records the payment as a sale; reaching the total (at currency precision) completes the
    // repair.
    QFuture<std::optional<Repair>> processPayment(const QString& id, const RepairPayment& payment);
    // Deletes the repair and its child rows; true whether or not it existed.
    QFuture<bool> remove(const QString& id);

    qint64 count(const std::optional<QString>& status = {}) const;
    QMap<QString, qint64> getStatusCounts() const;
    QList<Repair> getRecentRepairs(int limit = 10) const;
    DashboardStats getDashboardStats() const;

private:
    // `dense` (when given) is set when the index finds the text almost everywhere.
    db::SearchCondition searchCondition(const QString& query, bool* dense = nullptr) const;
    void loadRelated(QList<Repair>& repairs) const;
    void moveToWaitingForParts(const Repair& repair, const QString& note, const QString& now);
    qint64 pointsFor(double amount) const;

    db::LocalDatabase& m_database;
    LoyaltyRepository& m_loyalty;
};

} // namespace kelvaro
