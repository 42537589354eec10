#pragma once

#include "hooks/QueryCache.h"
#include "hooks/Services.h"

#include <QFuture>

namespace kelvaro::pages::catalog {

// The cached lists that show the local catalogue; a catalogue write marks them stale once it
// succeeds, so the devices screen, the intake and the counter show the change at once.
QList<hooks::QueryKey> catalogueKeys();

template <typename T>
QFuture<T> refreshCatalogue(const Services& services, QFuture<T> write) {
    return services.queryCache ? services.queryCache->mutation(write, catalogueKeys()) : write;
}

} // namespace kelvaro::pages::catalog
