/*
 * Connects the counter's and the sales history's calls to the sales and loyalty repositories on
 * the shared database. Each read builds fresh repositories inside a readOrLog or readOrNotify
 * wrapper, which turns a failed read into nullopt. The sale write goes through the query cache's
 * mutation, which refreshes dependent cached results once the write succeeds. Holding and deleting
 * carts call the repository directly.
 */
#include "hooks/useSales.h"

#include "db/DbError.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/SalesRepository.h"
#include "hooks/Cashier.h"
#include "hooks/QueryCache.h"
#include "hooks/ScreenReads.h"
#include "hooks/Services.h"
#include "hooks/useAnalytics.h"
#include "hooks/useCustomers.h"
#include "hooks/useRepairs.h"

namespace kelvaro::hooks {

namespace {

// The sales repository needs the loyalty one beside it.
class Sales {
public:
    // Member order matters: m_loyalty is declared before m_sales, so it is built first and the
    // sales repository receives a reference to a live object. Swapping the declarations would hand
    // it an unconstructed one.
    explicit Sales(const Services& services)
        : m_loyalty(*services.database)
        , m_sales(*services.database, m_loyalty) {}
    // Lets a caller write Sales(services)->getHeldCarts(). The temporary, with both repositories
    // in it, lives until the end of that full expression.
    SalesRepository* operator->() { return &m_sales; }

private:
    LoyaltyRepository m_loyalty;
    SalesRepository m_sales;
};

} // namespace

std::optional<SaleTotals> saleTotals(const CreateSaleData& data, double redeemRate) {
    try {
        // Only db::DbError becomes nullopt; any other exception from the computation still reaches
        // the caller.
        return SalesRepository::computeSaleTotals(data, redeemRate);
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

std::optional<LoyaltySettings> readLoyaltySettings(const Services& services) {
    return readOrLog("Error loading loyalty settings", [&] {
        LoyaltyRepository loyalty(*services.database);
        return LoyaltySettings{loyalty.isLoyaltyEnabled(), loyalty.rates()};
    });
}

std::optional<qint64> readLoyaltyBalance(const Services& services, const QString& customerId) {
    return readOrLog("Error loading loyalty points",
                     [&] { return Sales(services)->getCustomerLoyalty(customerId).points; });
}

std::optional<QList<HeldCart>> readHeldCarts(const Services& services) {
    return readOrLog("Error loading held carts", [&] { return Sales(services)->getHeldCarts(); });
}

std::optional<DailySummary> readDailySummary(const Services& services) {
    return readOrNotify("Error loading day figures",
                        [&] { return Sales(services)->getDailySummary(); });
}

std::optional<SalesFigures> readSalesFigures(const Services& services, const SalesFilter& filter) {
    return readOrLog("Error loading sales", [&] { return Sales(services)->summarize(filter); });
}

std::optional<QList<Sale>> readSalesPage(const Services& services, const SalesFilter& filter,
                                         int limit, int offset) {
    return readOrLog("Error loading sales",
                     [&] { return Sales(services)->findFiltered(filter, limit, offset); });
}

std::optional<QList<Sale>> readSalesAfter(const Services& services, const SalesFilter& filter,
                                          int limit, SalesCursor& cursor) {
    // The lambda captures `cursor` by reference, so when findFilteredAfter moves the cursor, the
    // caller's own cursor moves and is ready for the next chunk.
    return readOrLog("Error loading sales",
                     [&] { return Sales(services)->findFilteredAfter(filter, limit, cursor); });
}

std::optional<QList<SaleItem>> readSaleItems(const Services& services, const QString& saleId) {
    return readOrLog("Error loading sale lines", [&] { return Sales(services)->getItems(saleId); });
}

QFuture<Sale> useCreateSale(const Services& services, const CreateSaleData& data) {
    // A copy, so the cashier can be filled in without touching the caller's data.
    CreateSaleData sale = data;
    // With no cashier id given, the signed-in cashier's id and name are stamped on the sale. A
    // given id is kept, and its name is left as supplied.
    if (!sale.cashierId) {
        const Cashier cashier = signedInCashier(services);
        sale.cashierId = cashier.id;
        sale.cashierName = cashier.name;
    }
    LoyaltyRepository loyalty(*services.database);
    QFuture<Sale> write = SalesRepository(*services.database, loyalty).create(sale);
    // The key list (sales, customers, the single-customer results and products) passes through
    // withFigures before the cache receives it with the pending write.
    return services.queryCache->mutation(write, withFigures({salesKey(),
                                                             customersKey(),
                                                             {QStringLiteral("customer")},
                                                             {QStringLiteral("products")}}));
}

QFuture<HeldCart> useHoldCart(const Services& services, const HeldCart& cart) {
    LoyaltyRepository loyalty(*services.database);
    // Not routed through the query cache, so no cached result is marked stale. Held carts are read
    // directly by readHeldCarts.
    return SalesRepository(*services.database, loyalty).holdCart(cart);
}

QFuture<void> useDeleteHeldCart(const Services& services, const QString& id) {
    LoyaltyRepository loyalty(*services.database);
    return SalesRepository(*services.database, loyalty).deleteHeldCart(id);
}

} // namespace kelvaro::hooks
