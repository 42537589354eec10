#pragma once

#include "records/Product.h"

#include <QFuture>
#include <QList>

class QObject;

namespace kelvaro {
struct Services;
namespace db {
class LocalDatabase;
}
} // namespace kelvaro

namespace kelvaro::hooks {

// The active products, in storage order and without pictures, read a slice at a time on the
// interface thread (the one open database is never read from another thread) for a few
// milliseconds per pass of the event loop: 20 000 products take over 100 ms to read, far more
// than one event may hold the interface. The read stops when `owner` is destroyed.
QFuture<QList<Product>> readActiveProducts(db::LocalDatabase& database, QObject* owner);
QFuture<QList<Product>> readActiveProducts(const Services& services, QObject* owner);

} // namespace kelvaro::hooks
