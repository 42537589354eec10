#pragma once

#include "records/LoyaltyPlan.h"
#include "records/Sale.h"

#include <QFuture>
#include <QList>

#include <optional>

namespace kelvaro {
struct Services;
}

// The counter's writes through the query cache: once stored, the results that show sales,
// customers (balance, spending) and products (stock) are read again. The counter's and the
// history's reads are short and synchronous (an index each, or a page or chunk of rows); a
// failed one is logged and gives nullopt, so the screen keeps what it shows.
namespace kelvaro::hooks {

// The totals rule of a sale (line discounts, then cart and loyalty discounts, then tax), as the
// sale will be stored; nullopt for lines that cannot be a sale (no line, no name, negative
// prices or discounts, quantities below 1).
std::optional<SaleTotals> saleTotals(const CreateSaleData& data, double redeemRate);

// Whether the loyalty programme is on, and the default plan's rates.
struct LoyaltySettings {
    bool enabled = false;
    LoyaltyRates rates;
};
std::optional<LoyaltySettings> readLoyaltySettings(const Services& services);
// A customer's points balance.
std::optional<qint64> readLoyaltyBalance(const Services& services, const QString& customerId);

// The carts on hold, newest first.
std::optional<QList<HeldCart>> readHeldCarts(const Services& services);
// Today's figures; a failure is also shown as an error notice.
std::optional<DailySummary> readDailySummary(const Services& services);

// The history: a filter's figures, one page of its sales, the rest of them a chunk at a time
// (`cursor` moves past each chunk), and one sale's lines.
std::optional<SalesFigures> readSalesFigures(const Services& services, const SalesFilter& filter);
std::optional<QList<Sale>> readSalesPage(const Services& services, const SalesFilter& filter,
                                         int limit, int offset);
std::optional<QList<Sale>> readSalesAfter(const Services& services, const SalesFilter& filter,
                                          int limit, SalesCursor& cursor);
std::optional<QList<SaleItem>> readSaleItems(const Services& services, const QString& saleId);

QFuture<Sale> useCreateSale(const Services& services, const CreateSaleData& data);
QFuture<HeldCart> useHoldCart(const Services& services, const HeldCart& cart);
QFuture<void> useDeleteHeldCart(const Services& services, const QString& id);

} // namespace kelvaro::hooks
