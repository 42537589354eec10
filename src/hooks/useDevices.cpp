/*
 * Serves the repair catalogue (brands, device models, defects, sale items) and its writes. Each
 * list query asks the current backend adapter through DevicesApi and falls back to the lists
 * OfflineStore cached from earlier good answers. It then reads the matching local rows on the
 * cache's thread and merges both on a worker thread. Writes pick their path by mode: the local
 * catalogue when syncsWithErp() is false, the offline queue when a device request gets no answer,
 * remote calls otherwise. Local catalogue edits turn the engine's constraint errors into plain
 * notices.
 */
#include "hooks/useDevices.h"

#include "api/BackendFactory.h"
#include "api/DevicesApi.h"
#include "api/HttpError.h"
#include "api/NetworkStatus.h"
#include "db/DbError.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "db/repositories/ProductRepository.h"
#include "db/repositories/RepositorySupport.h"
#include "hooks/CatalogLists.h"
#include "hooks/MutationNotices.h"
#include "hooks/ProductSlices.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "i18n/I18n.h"
#include "records/DeviceType.h"
#include "store/AuthStore.h"
#include "store/Notices.h"
#include "store/OfflineStore.h"

#include <QLocale>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace kelvaro::hooks {

namespace {

// The same codec as the customer hooks: JSON values are stored unchanged, and a stored value of
// the wrong type is read back as nullopt.
template <typename T>
QueryCodec<T> jsonCodec() {
    return {[](const T& value) { return QJsonValue(value); },
            [](const QJsonValue& json) -> std::optional<T> {
                if constexpr (std::is_same_v<T, QJsonArray>) {
                    return json.isArray() ? std::optional<T>(json.toArray()) : std::nullopt;
                } else {
                    return json.isObject() ? std::optional<T>(json.toObject()) : std::nullopt;
                }
            }};
}

// Calls the current adapter; a failure to even start the call becomes a failed future.
template <typename T>
QFuture<T> remoteCall(const std::function<QFuture<T>()>& call) {
    // call() can throw before it returns a future. Catching here keeps every failure on the
    // future, where the .then and .onFailed chains handle it.
    try {
        return call();
    } catch (...) {
        // A promise that is started, given the exception and finished at once yields an already
        // failed future of the right type.
        QPromise<T> promise;
        promise.start();
        promise.setException(std::current_exception());
        promise.finish();
        return promise.future();
    }
}

// The remote list, or `fallback` when the backend cannot give it; `remember` keeps a good
// answer for the next time it cannot.
QFuture<QJsonArray> remoteOrCached(QObject* context,
                                   const std::function<QFuture<QJsonArray>()>& call,
                                   std::function<void(const QJsonArray&)> remember,
                                   std::function<QJsonArray()> fallback, const char* what) {
    // Continuations run in `context` (the query cache), so remembering and falling back happen on
    // its thread. Qt drops them if the context is destroyed first.
    return remoteCall(call)
        .then(context,
              [remember](QJsonArray list) {
                  // A good answer is stored before it is passed on. An exception thrown by
                  // remember also reaches onFailed below and turns into the fallback.
                  remember(list);
                  return list;
              })
        .onFailed(context, [fallback, what]() {
            // An onFailed handler without a parameter catches every exception type. The reason is
            // logged and the cached list answers instead, so the remote part fails only if the
            // fallback throws.
            const QString reason = failureMessage(std::current_exception());
            qWarning("%s: %s", what, qPrintable(reason));
            return fallback();
        });
}

// Runs a merge of the catalogue lists on a worker thread, with the interface's locale.
template <typename Merge>
QFuture<QJsonArray> mergeOffThread(Merge merge) {
    // The locale is copied when the merge starts, so sorting and comparing on the worker use the
    // locale in force at that moment.
    return QtConcurrent::run(
        [merge = std::move(merge), locale = QLocale()] { return merge(locale); });
}

// Treats an empty text like no text. useBrands and useDevices then apply no type filter and put an
// empty string in the key either way.
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

QString text(const QJsonObject& record, const char* key, const QString& fallback = {}) {
    const QJsonValue value = record.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

// False without a credential store, which leaves the other checks to choose between local, queued
// and remote writes.
bool marketplaceMode(const Services& services) {
    return services.remoteAuth != nullptr &&
           services.remoteAuth->state().backendMode == QLatin1String("marketplace");
}

// The marketplace stores no catalogue: its adapter hands the fields back. Say so rather
// than claim a creation.
template <typename T>
QFuture<T> notStoredByMarketplace(QFuture<T> write, const QString& what) {
    // The info notice follows a success only; a failure passes through unchanged. The continuation
    // runs in the Notices object's context.
    return write.then(&Notices::instance(), [what](T value) {
        notify::info(what + QStringLiteral(" not saved: the marketplace keeps no catalogue"));
        return value;
    });
}

} // namespace

QueryKey brandsKey() {
    return {QStringLiteral("brands")};
}

QueryKey devicesKey() {
    return {QStringLiteral("devices")};
}

QueryKey deviceKey(const QString& id) {
    return {QStringLiteral("device"), id};
}

QueryKey defectsKey() {
    return {QStringLiteral("defects")};
}

// Queued devices are told apart by the "offline_" prefix of their identifier. A record without a
// string name never counts as offline.
bool isOfflineRecord(const QJsonObject& record) {
    return text(record, "name").startsWith(QLatin1String("offline_"));
}

QueryObserver* useBrands(const Services& services, const std::optional<QString>& deviceType,
                         QObject* owner) {
    // Copied by value: the fetch runs on every refetch, long after this call returns, and needs
    // only the pointers, not the caller's struct.
    const Services s = services;
    const std::optional<QString> type = nonEmpty(deviceType);
    auto fetch = [s, type] {
        api::DevicesApi remote(*s.backends);
        return remoteOrCached(
                   s.queryCache, [remote]() mutable { return remote.getBrands(); },
                   [s](const QJsonArray& brands) {
                       // Replaces the cached brand list with the last good answer.
                       s.offline->setCachedData({{QStringLiteral("brands"), brands}});
                   },
                   [s] { return s.offline->getCachedBrands(); },
                   "Remote brands fetch failed, using cache")
            .then(s.queryCache,
                  [s, type](const QJsonArray& remoteBrands) {
                      // A few dozen brands: read here, merged and sorted on a worker.
                      DeviceBrandRepository brands(*s.database);
                      // Local rows are filtered by the normalised device type when one is given;
                      // otherwise all brands are read.
                      const QList<DeviceBrand> local =
                          type ? brands.findByDeviceType(normalizeDeviceType(type))
                               : brands.findAll();
                      const QJsonArray cachedDevices = s.offline->getCachedDevices(QString());
                      // Returning a future from inside a continuation nests two futures; the
                      // unwrap below flattens them into the list future the cache expects.
                      return mergeOffThread(
                          [remoteBrands, local, type, cachedDevices](const QLocale& locale) {
                              return catalog::mergeBrands(remoteBrands, local, type, cachedDevices,
                                                          locale);
                          });
                  })
            .unwrap();
    };
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{brandsKey() << type.value_or(QString()), fetch,
                                 jsonCodec<QJsonArray>()},
        owner);
}

QueryObserver* useDevices(const Services& services, const std::optional<QString>& brand,
                          const std::optional<QString>& deviceType, QObject* owner) {
    const Services s = services;
    const QString b = brand.value_or(QString());
    const std::optional<QString> type = nonEmpty(deviceType);
    auto fetch = [s, b, type] {
        api::DevicesApi remote(*s.backends);
        // Fallback: an empty list when no brand is given, else that brand's cached models.
        return remoteOrCached(
                   s.queryCache, [remote, b]() mutable { return remote.getDevices(b); },
                   [s, b](const QJsonArray& devices) {
                       // Keeps the other brands' cached lists by reading the cached devices
                       // object, setting this brand's entry and writing it back. With {A: [...]}
                       // cached and brand B fetched, the cache becomes {A: [...], B: devices}.
                       QJsonObject cached = s.offline->state()
                                                .cachedData.value_or(QJsonObject{})
                                                .value(QStringLiteral("devices"))
                                                .toObject();
                       cached.insert(b, devices);
                       s.offline->setCachedData({{QStringLiteral("devices"), cached}});
                   },
                   [s, b] { return b.isEmpty() ? QJsonArray{} : s.offline->getCachedDevices(b); },
                   "Remote devices fetch failed, using cache")
            .then(s.queryCache,
                  [s, b, type](const QJsonArray& remoteDevices) {
                      // One brand's models: read here, merged and sorted on a worker.
                      QList<DeviceModel> local;
                      // Local models are merged only for a named brand that exists locally. With
                      // no brand, or an unknown one, the remote or cached list is merged with
                      // nothing.
                      if (!b.isEmpty()) {
                          if (const auto found = DeviceBrandRepository(*s.database).findByName(b)) {
                              DeviceModelRepository models(*s.database);
                              local = type ? models.findByBrandAndType(found->id,
                                                                       normalizeDeviceType(type))
                                           : models.findByBrand(found->id);
                          }
                      }
                      return mergeOffThread([remoteDevices, local, b, type](const QLocale& locale) {
                          return catalog::mergeDevices(remoteDevices, local, b, type, locale);
                      });
                  })
            .unwrap();
    };
    // Keyed by brand and type. An absent brand and an empty brand both put an empty string in the
    // key.
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{devicesKey() << b << type.value_or(QString()), fetch,
                                 jsonCodec<QJsonArray>()},
        owner);
}

QueryObserver* useAllDefects(const Services& services, QObject* owner) {
    const Services s = services;
    auto fetch = [s] {
        api::DevicesApi remote(*s.backends);
        return remoteOrCached(
                   s.queryCache, [remote]() mutable { return remote.getAllDefects(); },
                   [s](const QJsonArray& defects) {
                       // Replaces the cached defect list with the last good answer.
                       s.offline->setCachedData({{QStringLiteral("defects"), defects}});
                   },
                   [s] { return s.offline->getCachedDefects(); },
                   "Remote defects fetch failed, using cache")
            .then(s.queryCache,
                  [s](const QJsonArray& remoteDefects) {
                      // Hundreds of defects: read here, merged and sorted on a worker.
                      const QList<Defect> local = DefectRepository(*s.database).findAll();
                      return mergeOffThread([remoteDefects, local](const QLocale& locale) {
                          return catalog::mergeDefects(remoteDefects, local, locale);
                      });
                  })
            .unwrap();
    };
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{{QStringLiteral("allDefects")}, fetch, jsonCodec<QJsonArray>()},
        owner);
}

QueryObserver* useAllItems(const Services& services, QObject* owner) {
    const Services s = services;
    auto fetch = [s] {
        api::DevicesApi remote(*s.backends);
        // Good item answers are not remembered here; the remember step is empty. The fallback
        // turns each cached item into a record with cachedItemRecord.
        return remoteOrCached(
                   s.queryCache, [remote]() mutable { return remote.getAllItems(); },
                   [](const QJsonArray&) {},
                   [s] {
                       QJsonArray items;
                       for (const QJsonValue& item : s.offline->getCachedItems()) {
                           items.append(catalog::cachedItemRecord(item.toObject()));
                       }
                       return items;
                   },
                   "Remote items fetch failed, using cache")
            .then(s.queryCache,
                  [s](const QJsonArray& remoteItems) {
                      // Tens of thousands of products: read in slices between other events,
                      // then turned into items, merged and sorted on a worker.
                      return readActiveProducts(*s.database, s.queryCache)
                          .then(QtFuture::Launch::Async,
                                [remoteItems, locale = QLocale()](const QList<Product>& products) {
                                    // Runs on the thread pool (Launch::Async). The locale was
                                    // captured when this continuation was attached, on the cache's
                                    // thread.
                                    return catalog::mergeItems(remoteItems, products, locale);
                                });
                  })
            .unwrap();
    };
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{{QStringLiteral("allItems")}, fetch, jsonCodec<QJsonArray>()},
        owner);
}

QueryObserver* useDevice(const Services& services, const QString& id, QObject* owner) {
    // An empty id starts no query.
    if (id.isEmpty()) {
        return nullptr;
    }
    const Services s = services;
    return services.queryCache->watch(
        QueryOptions<QJsonObject>{deviceKey(id),
                                  [s, id] {
                                      api::DevicesApi remote(*s.backends);
                                      // The lambda holds `remote` by reference; remoteCall invokes
                                      // it before returning, while `remote` still exists. There is
                                      // no cached fallback, so a failure fails the query.
                                      return remoteCall<QJsonObject>(
                                          [&remote, id] { return remote.getDevice(id); });
                                  },
                                  jsonCodec<QJsonObject>()},
        owner);
}

QueryObserver* useDefects(const Services& services, const QString& device, const QString& brand,
                          QObject* owner) {
    // No query until a device or a brand is given; either one alone is enough.
    if (device.isEmpty() && brand.isEmpty()) {
        return nullptr;
    }
    const Services s = services;
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{defectsKey() << device << brand,
                                 [s, device, brand] {
                                     api::DevicesApi remote(*s.backends);
                                     return remoteCall<QJsonArray>([&remote, device, brand] {
                                         return remote.getDefects(device, brand);
                                     });
                                 },
                                 jsonCodec<QJsonArray>()},
        owner);
}

QueryObserver* useLocalBrands(const Services& services, QObject* owner) {
    db::LocalDatabase* database = services.database;
    // Only the local table, without a codec, held as DeviceBrand values rather than JSON.
    return services.queryCache->watch(
        QueryOptions<QList<DeviceBrand>>{{QStringLiteral("localBrands")},
                                         [database] {
                                             return readNow([database] {
                                                 return DeviceBrandRepository(*database).findAll();
                                             });
                                         }},
        owner);
}

QueryObserver* useLocalDeviceModels(const Services& services, QObject* owner) {
    db::LocalDatabase* database = services.database;
    return services.queryCache->watch(
        QueryOptions<QList<DeviceModel>>{{QStringLiteral("localDeviceModels")},
                                         [database] {
                                             return readNow([database] {
                                                 return DeviceModelRepository(*database).findAll();
                                             });
                                         }},
        owner);
}

QFuture<QJsonObject> useCreateDevice(const Services& services, const QJsonObject& fields) {
    const Services s = services;
    const QString name = text(fields, "device_name");
    const QString brand = text(fields, "brand");
    // device_type defaults to "Smartphone" when absent or not a string.
    const QString type = text(fields, "device_type", QStringLiteral("Smartphone"));
    // The offline path: the device waits in the queue under an offline identifier.
    auto queued = [s, name, brand, type] {
        // Puts the device in the offline queue and answers with a record shaped like a created
        // device, using the queue's identifier as its name.
        const QString id = s.offline->addPendingDevice(name, brand, type);
        return QJsonObject{{QStringLiteral("name"), id},
                           {QStringLiteral("device_name"), name},
                           {QStringLiteral("brand"), brand},
                           {QStringLiteral("device_type"), type},
                           {QStringLiteral("is_active"), 1}};
    };
    QFuture<QJsonObject> write;
    // The injected tracker when there is one, otherwise the process-wide status.
    const bool online = s.network ? s.network->isOnline() : api::getNetworkStatus();
    const bool marketplace = marketplaceMode(services);
    api::DevicesApi remote(*s.backends);
    // The checks run in this order: local catalogue (not marketplace, a credential store present,
    // syncsWithErp() false), then marketplace, then offline, then the online remote call. Without
    // a credential store the local branch is skipped.
    if (!marketplace && s.remoteAuth != nullptr && !s.remoteAuth->syncsWithErp()) {
        // No site to send to: the model belongs in the shop's own catalogue. Queued, it would
        // wait for a server that does not exist and never reach the catalogue.
        auto local = DeviceModelRepository(*s.database)
                         .createUnderBrand(brand, name, normalizeDeviceType(type))
                         .then([](const DeviceModel& model) {
                             return QJsonObject{
                                 {QStringLiteral("name"), model.name},
                                 {QStringLiteral("device_name"), model.name},
                                 {QStringLiteral("brand"), model.brandName.value_or(QString())},
                                 {QStringLiteral("device_type"), model.deviceType},
                                 {QStringLiteral("is_active"), 1}};
                         });
        // A new model can show up in the catalogue lists and in both local lists, so all four keys
        // are marked stale.
        local = services.queryCache->mutation(local, {devicesKey(),
                                                      brandsKey(),
                                                      {QStringLiteral("localBrands")},
                                                      {QStringLiteral("localDeviceModels")}});
        return withNotices(local, QStringLiteral("Device created successfully"),
                           QStringLiteral("Failed to create device"));
    }
    if (marketplace) {
        // Nothing to queue: the marketplace keeps no devices, and queued records are dropped
        // outside the ERPNext mode anyway.
        write = remoteCall<QJsonObject>([&remote, fields] { return remote.createDevice(fields); });
    } else if (!online) {
        // Offline: no request is tried, and the future is ready at once with the queued record.
        write = QtFuture::makeReadyFuture(queued());
    } else {
        // This typed handler catches only HttpError; any other exception passes through and fails
        // the write.
        write = remoteCall<QJsonObject>([&remote, fields] {
                    return remote.createDevice(fields);
                }).onFailed(s.queryCache, [queued](const api::HttpError& e) {
            // Only a request that got no answer is queued; a server that answered
            // refused the device, and its message is what the user must see.
            if (e.kind() != api::HttpError::Kind::Network) {
                // Example: a server that refuses the fields answers with a kind other than
                // Network, so the error is rethrown and its message reaches the failure notice. A
                // request with no answer has kind Network and queues the device.
                throw e;
            }
            qWarning("Device creation failed, queued offline: %s", qPrintable(e.message()));
            return queued();
        });
    }
    // Only the device lists are marked stale on the marketplace, queued and remote paths.
    write = services.queryCache->mutation(write, {devicesKey()});
    if (marketplace) {
        // No success notice in marketplace mode: the success text is empty, and
        // notStoredByMarketplace adds its info notice.
        return notStoredByMarketplace(
            withNotices(write, QString(), i18n().t(QStringLiteral("notices.deviceCreateFailed"))),
            QStringLiteral("Device"));
    }
    // The success text is chosen from the result: isOfflineRecord tells a queued device from one
    // the server created.
    return withNotices(write, QString(), i18n().t(QStringLiteral("notices.deviceCreateFailed")))
        .then(&Notices::instance(), [](QJsonObject device) {
            notify::success(isOfflineRecord(device)
                                ? i18n().t(QStringLiteral("notices.deviceSavedOffline"))
                                : i18n().t(QStringLiteral("notices.deviceCreated")));
            return device;
        });
}

QFuture<int> useAdoptQueuedDevices(const Services& services) {
    // Adoption needs a credential store whose syncsWithErp() is false, plus the queue and the
    // database. Otherwise the result is 0 and nothing is touched.
    if (services.remoteAuth == nullptr || services.remoteAuth->syncsWithErp() ||
        services.offline == nullptr || services.database == nullptr) {
        return QtFuture::makeReadyFuture(0);
    }
    QList<DeviceModelRepository::Queued> models;
    QStringList ids;
    for (const QJsonValue& value : services.offline->state().pendingDevices) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(QStringLiteral("device_name")).toString().trimmed();
        const QString brand = entry.value(QStringLiteral("brand")).toString().trimmed();
        // Entries missing a name or a brand after trimming are skipped, and their ids are not
        // collected, so they stay queued. Example: three pending devices, one without a brand,
        // give two models and two ids to remove.
        if (name.isEmpty() || brand.isEmpty()) {
            continue; // the catalogue holds a model only under a brand
        }
        models.append({brand, name,
                       normalizeDeviceType(entry.value(QStringLiteral("device_type")).toString())});
        ids.append(entry.value(QStringLiteral("id")).toString());
    }
    if (models.isEmpty()) {
        return QtFuture::makeReadyFuture(0);
    }
    OfflineStore* offline = services.offline;
    QFuture<int> adopted = DeviceModelRepository(*services.database)
                               .adoptQueued(models)
                               .then(offline, [offline, ids](int added) {
                                   for (const QString& id : ids) {
                                       offline->removePendingDevice(id);
                                   }
                                   return added;
                               });
    // Without a cache the adoption still runs, but nothing is marked stale.
    if (services.queryCache == nullptr) {
        return adopted;
    }
    return services.queryCache->mutation(adopted, {devicesKey(),
                                                   brandsKey(),
                                                   {QStringLiteral("localBrands")},
                                                   {QStringLiteral("localDeviceModels")}});
}

QFuture<QJsonObject> useUpdateDevice(const Services& services, const QString& id,
                                     const QJsonObject& fields) {
    api::DevicesApi remote(*services.backends);
    QFuture<QJsonObject> write =
        remoteCall<QJsonObject>([&remote, id, fields] { return remote.updateDevice(id, fields); });
    // In marketplace mode the success text is empty, and the info notice below stands in for it.
    write = withNotices(
        services.queryCache->mutation(write, {devicesKey(), deviceKey(id)}),
        marketplaceMode(services) ? QString() : i18n().t(QStringLiteral("notices.deviceUpdated")),
        i18n().t(QStringLiteral("notices.deviceUpdateFailed")));
    // marketplaceMode is read a second time here; both reads agree as long as the backend mode
    // does not change in between.
    return marketplaceMode(services) ? notStoredByMarketplace(write, QStringLiteral("Device"))
                                     : write;
}

QFuture<QJsonObject> useCreateDefect(const Services& services, const QJsonObject& fields) {
    api::DevicesApi remote(*services.backends);
    QFuture<QJsonObject> write =
        remoteCall<QJsonObject>([&remote, fields] { return remote.createDefect(fields); });
    write = withNotices(
        services.queryCache->mutation(write, {defectsKey()}),
        marketplaceMode(services) ? QString() : i18n().t(QStringLiteral("notices.defectCreated")),
        i18n().t(QStringLiteral("notices.defectCreateFailed")));
    return marketplaceMode(services) ? notStoredByMarketplace(write, QStringLiteral("Defect"))
                                     : write;
}

QFuture<QJsonObject> useCreateBrand(const Services& services, const QString& name) {
    api::DevicesApi remote(*services.backends);
    QFuture<QJsonObject> write =
        remoteCall<QJsonObject>([&remote, name] { return remote.createBrand(name); });
    // A new brand marks only the brand lists stale.
    write = withNotices(
        services.queryCache->mutation(write, {brandsKey()}),
        marketplaceMode(services) ? QString() : i18n().t(QStringLiteral("notices.brandCreated")),
        i18n().t(QStringLiteral("notices.brandCreateFailed")));
    return marketplaceMode(services) ? notStoredByMarketplace(write, QStringLiteral("Brand"))
                                     : write;
}

namespace {

// In the language shown when the refusal happens.
QString brandTaken() {
    // Translated when the refusal is raised, so it follows a language change made while the write
    // ran.
    return i18n().t(QStringLiteral("notices.brandExists"));
}

// The engine's own words never reach a notice: its duplicate error on a brand's name reads
// `brandTaken()`, any other constraint it enforces the write's plain failure text. Refusals
// of our own (a brand that still has models) pass unchanged.
template <typename T>
QFuture<T> plainEngineErrors(QFuture<T> write, const QString& failure) {
    // Only DbError is handled here; other exception types pass through untouched.
    return write.onFailed(&Notices::instance(), [failure](const db::DbError& error) -> T {
        const QString message = error.message();
        // Checked before the general case below, because this message also contains "constraint
        // failed".
        if (message.contains(QLatin1String("UNIQUE constraint failed: device_brands.name"))) {
            throw db::DbError(brandTaken());
        }
        // Any other constraint the engine enforces, such as a foreign key, becomes the write's
        // failure text; the engine's words go only to the log.
        if (message.contains(QLatin1String("constraint failed"))) {
            qWarning("Catalogue write refused by the engine: %s", qPrintable(message));
            throw db::DbError(failure);
        }
        // Messages without "constraint failed" are rethrown unchanged.
        throw error;
    });
}

} // namespace

QFuture<std::optional<DeviceBrand>> useUpdateBrand(const Services& services, const QString& id,
                                                   const QString& name) {
    // A rename keeps the brand's logo: the repository writes exactly the address it is given.
    db::LocalDatabase* database = services.database;
    // When no brand has this id, the logo passed is nullopt and the repository's update decides
    // the outcome, returned as its optional.
    auto write = repo::guarded([database, &id, &name] {
        DeviceBrandRepository brands(*database);
        const std::optional<DeviceBrand> current = brands.findById(id);
        return brands.update(id, name, current ? current->logoUrl : std::nullopt);
    });
    const QString failed = i18n().t(QStringLiteral("notices.changeFailed"));
    // Marks the brand lists, the device lists and the local brand list stale; the device lists are
    // keyed by brand name, which a rename changes.
    return withNotices(
        services.queryCache->mutation(plainEngineErrors(write, failed),
                                      {brandsKey(), devicesKey(), {QStringLiteral("localBrands")}}),
        i18n().t(QStringLiteral("notices.brandChanged")), failed);
}

QFuture<void> useDeleteBrand(const Services& services, const QString& id) {
    // The vendor screen's delete error text serves as the plain failure for constraint refusals.
    const QString failed = i18n().t(QStringLiteral("vendorScreen.deleteError"));
    return withNotices(
        services.queryCache->mutation(
            plainEngineErrors(DeviceBrandRepository(*services.database).remove(id), failed),
            {brandsKey(), devicesKey(), {QStringLiteral("localBrands")}}),
        i18n().t(QStringLiteral("notices.brandDeleted")), failed);
}

QFuture<std::optional<DeviceModel>> useUpdateDeviceModel(const Services& services,
                                                         const QString& id, const QString& brandId,
                                                         const QString& name,
                                                         const QString& deviceType) {
    const QString failed = i18n().t(QStringLiteral("notices.changeFailed"));
    // The device type is stored lowercased, so "Smartphone" becomes "smartphone". Only the device
    // lists and the local model list are marked stale, not the brands.
    return withNotices(services.queryCache->mutation(
                           plainEngineErrors(DeviceModelRepository(*services.database)
                                                 .update(id, brandId, name, deviceType.toLower()),
                                             failed),
                           {devicesKey(), {QStringLiteral("localDeviceModels")}}),
                       i18n().t(QStringLiteral("notices.deviceChanged")), failed);
}

QFuture<void> useDeleteDeviceModel(const Services& services, const QString& id) {
    const QString failed = i18n().t(QStringLiteral("vendorScreen.deleteError"));
    // Marks the same keys as a model update: the device lists and the local model list.
    return withNotices(
        services.queryCache->mutation(
            plainEngineErrors(DeviceModelRepository(*services.database).remove(id), failed),
            {devicesKey(), {QStringLiteral("localDeviceModels")}}),
        i18n().t(QStringLiteral("notices.deviceDeleted")), failed);
}

} // namespace kelvaro::hooks
