#pragma once

#include "records/Sale.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace kelvaro::db {
class LocalDatabase;
}

namespace kelvaro {

class LoyaltyRepository;

// What the counter sells: whole sales, held carts, the figures of a day and the customers'
// loyalty figures. Reads are synchronous. A write runs all its statements in one transaction
// (a sale's row, lines, stock, loyalty balance and history are stored together or not at all)
// and returns a future that resolves once the change is durable; a write that is refused or
// whose statement fails gives a failed future (DbError) and leaves nothing behind.
class SalesRepository {
public:
    SalesRepository(db::LocalDatabase& database, LoyaltyRepository& loyalty);

    // "POS-" + UTC date YYYYMMDD + "-" + local time HHMM + "-" + four characters of 0-9A-Z.
    static QString generateTransactionId(const QDateTime& now = QDateTime::currentDateTime());

    // The totals rule: line discounts, then cart and loyalty discounts, then tax on what is
    // left (never below 0). Throws DbError for input that cannot be a sale (negative prices or
    // discounts, quantities below 1, no line).
    static SaleTotals computeSaleTotals(const CreateSaleData& data, double redeemRate);

    // Refuses points used beyond the customer's balance ("Not enough loyalty points: ...").
    QFuture<Sale> create(const CreateSaleData& data);

    std::optional<Sale> findById(const QString& id) const;
    std::optional<Sale> findByTransactionId(const QString& transactionId) const;
    QList<SaleItem> getItems(const QString& saleId) const;
    QList<Sale> findToday() const;
    // Both dates (YYYY-MM-DD, UTC days) included, newest first, without lines.
    QList<Sale> findByDateRange(const QString& startDate, const QString& endDate) const;
    DailySummary getDailySummary(const QString& date = {}) const;

    // The history's reads over a filter: its figures, and its sales newest first, a page at a
    // time (both read only the rows of the filter's days through the created_at index).
    SalesFigures summarize(const SalesFilter& filter) const;
    QList<Sale> findFiltered(const SalesFilter& filter, int limit, int offset = 0) const;
    // The same order read in chunks: each call returns the next `limit` sales after `cursor`
    // (start with a default cursor) and moves the cursor past them.
    QList<Sale> findFilteredAfter(const SalesFilter& filter, int limit, SalesCursor& cursor) const;

    // Stores `cart` (its id, subtotal and time are made here) and returns it as stored.
    QFuture<HeldCart> holdCart(const HeldCart& cart);
    QList<HeldCart> getHeldCarts() const;
    std::optional<HeldCart> getHeldCart(const QString& id) const;
    QFuture<void> deleteHeldCart(const QString& id);

    CustomerLoyalty getCustomerLoyalty(const QString& customerId) const;
    QList<LoyaltyHistoryEntry> getLoyaltyHistory(const QString& customerId, int limit = 20) const;
    // Adds signed points with an "adjusted" history entry. Refuses an unknown customer and an
    // adjustment that would leave a negative balance.
    QFuture<void> adjustLoyaltyPoints(const QString& customerId, qint64 points,
                                      const QString& reason);

private:
    QList<Sale> salesBetween(const QString& startDate, const QString& endDate) const;

    db::LocalDatabase& m_database;
    LoyaltyRepository& m_loyalty;
};

} // namespace kelvaro
