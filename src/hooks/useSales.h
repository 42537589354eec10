#pragma once

#include "db/repositories/Sale.h"

#include <QFuture>

namespace kelvaro {
struct Services;
}

// The counter's writes through the query cache: once stored, the results that show sales,
// customers (balance, spending) and products (stock) are read again.
namespace kelvaro::hooks {

QFuture<Sale> useCreateSale(const Services& services, const CreateSaleData& data);
QFuture<HeldCart> useHoldCart(const Services& services, const HeldCart& cart);
QFuture<void> useDeleteHeldCart(const Services& services, const QString& id);

} // namespace kelvaro::hooks
