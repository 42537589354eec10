/*
 * Builds, for each test, a shop database with its settings, a query cache, remote services whose
 * credentials live in memory, a router opened at the repair list, and the loyalty and repair
 * repositories. It then puts pointers to all of them into one Services bundle that pages and
 * modals take. Tests create repairs through addRepair, read them back with reread and query tables
 * with count. postedTexts turns a spy on posted notices into their texts.
 */
#pragma once

#include "../repositories/RepositoryFixture.h"

#include "api/RemoteServices.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "i18n/I18n.h"
#include "store/CredentialVault.h"
#include "store/Notices.h"
#include "store/Router.h"

#include <QSignalSpy>

#include <memory>

namespace kelvaro::test {

// A shop's database, cache and services for the repair screens, with the remote side made but
// pointing nowhere (the catalogue lists then fall back to the local catalogue).
struct RepairFixture {
    // Declared first because every later member is built from its settings or database; members
    // are built in declaration order, so moving this down would hand them unbuilt objects.
    RepositoryFixture db;
    hooks::QueryCache cache;
    api::RemoteServices remote{db.settings, std::make_unique<MemoryCredentialVault>()};
    Router router{QStringLiteral("/repairs")};
    LoyaltyRepository loyalty{db.database};
    // Takes the loyalty repository, which is why loyalty is declared just above it.
    RepairRepository repairs{db.database, loyalty};
    Services services;

    // The bundle holds pointers into this fixture, so it must not be used after the fixture is
    // gone.
    RepairFixture() {
        services.settings = &db.settings;
        services.database = &db.database;
        services.queryCache = &cache;
        services.backends = &remote.backends();
        services.offline = &remote.offline();
        services.remoteAuth = &remote.auth();
        services.router = &router;
    }

    // A repair of `total` (one service line) of which `advance` is paid; returns it.
    Repair addRepair(double total, double advance = 0, const QString& notes = {},
                     const QString& phone = {}, const QString& email = {}) {
        CreateRepairData data;
        data.customer_name = QStringLiteral("Amel Ben Salah");
        data.brand = QStringLiteral("Apple");
        data.device = QStringLiteral("iPhone 13");
        data.device_type = QStringLiteral("Smartphone");
        data.serial_number = QStringLiteral("356789104455667");
        // A total of 0 stores no defect line at all, so the repair has no priced service.
        if (total > 0) {
            data.defects = {
                CreateRepairDefect{{}, QStringLiteral("Remplacement écran"), {}, {}, total, 0.0}};
        }
        // The payment method is set only together with an advance; an advance of 0 leaves both
        // unset.
        if (advance > 0) {
            data.advance_payment = advance;
            data.payment_method = QStringLiteral("cash");
        }
        if (!notes.isEmpty()) {
            data.additional_notes = notes;
        }
        if (!phone.isEmpty()) {
            data.contact_number = phone;
        }
        if (!email.isEmpty()) {
            data.email = email;
        }
        QFuture<Repair> created = repairs.create(data);
        // settle waits for the future and yields a failure message when it failed; qFatal then
        // ends the whole test run.
        if (const auto failure = settle(created)) {
            qFatal("repair not created: %s", qPrintable(*failure));
        }
        return created.result();
    }

    // Expects an id that exists in the database.
    Repair reread(const QString& id) { return *repairs.findById(id); }

    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return db.scalar(sql, params).toLongLong();
    }
};

// The texts of the notices posted while `spy` watched.
inline QStringList postedTexts(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy) {
        // Argument 1 of each recorded emission is the notice's text.
        out.append(args.at(1).toString());
    }
    return out;
}

} // namespace kelvaro::test
