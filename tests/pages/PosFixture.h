/*
 * Assembles a point-of-sale test shop from real parts: a repository fixture's database and
 * settings, a query cache, an in-memory credential vault behind the auth store, and both remote
 * clients plus the backend factory built on that auth store. A network tracker and an offline
 * store complete the set. The constructor wires them all into one Services value that page code
 * receives. A spy on the global Notices object records every notice posted while the fixture
 * lives. Helpers add products or defects and turn loyalty on through the repositories, and qFatal
 * ends the run when a write fails.
 */
#pragma once

#include "../repositories/RepositoryFixture.h"

#include "api/ApiClient.h"
#include "api/BackendFactory.h"
#include "api/MarketplaceClient.h"
#include "api/NetworkStatus.h"
#include "db/repositories/CategoryRepository.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/ProductRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/Notices.h"
#include "store/OfflineStore.h"

#include <QSignalSpy>

namespace kelvaro::test {

// A shop for the counter's screens: a fresh database, the query cache, and a remote side with
// no site configured (the merged catalogue lists are the local catalogue), every notice kept.
struct PosFixture {
    // Members are built in declaration order, not in this list's order, so db and vault already
    // exist when auth takes their settings and vault, and auth exists before the clients and the
    // factory that take it.
    PosFixture()
        : auth(db.settings, vault)
        , erp(auth)
        , marketplace(auth, QStringLiteral("http://127.0.0.1:9"))
        , backends(auth, erp, marketplace)
        , offline(db.settings)
        , notices(&Notices::instance(), &Notices::posted) {
        services.settings = &db.settings;
        services.database = &db.database;
        services.queryCache = &cache;
        services.remoteAuth = &auth;
        services.backends = &backends;
        services.network = &network;
        services.offline = &offline;
    }

    QString addProduct(const QString& name, const QString& sku, double price, int stock = 10,
                       const std::optional<QString>& category = {}) {
        CreateProductData data;
        data.name = name;
        data.sku = sku;
        data.price = price;
        data.stock = stock;
        data.categoryId = category;
        auto created = ProductRepository(db.database).create(data);
        // settle yields a failure text when the create did not succeed, and a failed setup ends
        // the run instead of letting tests continue on a half-built shop.
        if (const auto failure = settle(created)) {
            qFatal("creating a product failed: %s", qPrintable(*failure));
        }
        return created.result().id;
    }

    QString addDefect(const QString& name, double price) {
        CreateDefectData data;
        data.name = name;
        data.defaultPrice = price;
        auto created = DefectRepository(db.database).create(data);
        if (const auto failure = settle(created)) {
            qFatal("creating a defect failed: %s", qPrintable(*failure));
        }
        return created.result().id;
    }

    void enableLoyalty() {
        if (const auto failure = settle(LoyaltyRepository(db.database).setLoyaltyEnabled(true))) {
            qFatal("enabling loyalty failed: %s", qPrintable(*failure));
        }
    }

    // The table name is spliced straight into the query text, and the count comes back through
    // db.scalar as a 64-bit integer.
    qint64 count(const QString& table) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    bool noticed(const QString& text) const {
        // Each spy entry holds the posted signal's arguments, and the second one is compared as
        // the notice text, so only an exact match counts.
        for (const auto& notice : notices) {
            if (notice.at(1).toString() == text) {
                return true;
            }
        }
        return false;
    }

    RepositoryFixture db;
    hooks::QueryCache cache;
    MemoryCredentialVault vault;
    AuthStore auth;
    api::ApiClient erp;
    api::MarketplaceClient marketplace;
    api::BackendFactory backends;
    api::NetworkStatusTracker network;
    OfflineStore offline;
    Services services;
    QSignalSpy notices;
};

} // namespace kelvaro::test
