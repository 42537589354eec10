#include "hooks/useSales.h"

#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/SalesRepository.h"
#include "hooks/Cashier.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useAnalytics.h"
#include "hooks/useCustomers.h"
#include "hooks/useRepairs.h"

namespace kelvaro::hooks {

QFuture<Sale> useCreateSale(const Services& services, const CreateSaleData& data) {
    CreateSaleData sale = data;
    if (!sale.cashierId) {
        const Cashier cashier = signedInCashier(services);
        sale.cashierId = cashier.id;
        sale.cashierName = cashier.name;
    }
    LoyaltyRepository loyalty(*services.database);
    QFuture<Sale> write = SalesRepository(*services.database, loyalty).create(sale);
    return services.queryCache->mutation(write, withFigures({salesKey(),
                                                             customersKey(),
                                                             {QStringLiteral("customer")},
                                                             {QStringLiteral("products")}}));
}

QFuture<HeldCart> useHoldCart(const Services& services, const HeldCart& cart) {
    LoyaltyRepository loyalty(*services.database);
    return SalesRepository(*services.database, loyalty).holdCart(cart);
}

QFuture<void> useDeleteHeldCart(const Services& services, const QString& id) {
    LoyaltyRepository loyalty(*services.database);
    return SalesRepository(*services.database, loyalty).deleteHeldCart(id);
}

} // namespace kelvaro::hooks
