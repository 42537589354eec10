/*
 * Adds the demonstration catalogue from SeedCatalogue.h to the local database in six steps, each
 * step one transaction run through repository::write. Every step first reads what is stored and
 * builds a lookup of names, ids or SKUs. It then walks its seed list in order and inserts only the
 * entries that are missing, adding each insert to the lookup so a repeated seed entry is added
 * once. Models need brands, defects need defect categories, and products optionally need product
 * categories, each found by exact name. seedAll therefore runs the steps in that dependency order,
 * chaining each one on the previous step's future.
 */
#include "db/repositories/SeedRepository.h"

#include "db/repositories/CategoryRepository.h"
#include "db/repositories/DefectCategoryRepository.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "db/repositories/ProductRepository.h"
#include "db/repositories/RepositoryHelpers.h"
#include "db/repositories/SeedCatalogue.h"
#include "db/Transaction.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace kelvaro {

namespace {

// Runs one step's inserts in one transaction and saves once.
template <typename Fn>
QFuture<int> seedStep(db::LocalDatabase& local, Fn&& inserts) {
    // The lambda's return value becomes the future's value. commit is reached only after every
    // insert has returned, so an exception from any insert skips it.
    return repository::write(local, [&](db::Database& db) {
        db::Transaction transaction(db);
        const int created = inserts(db);
        transaction.commit();
        return created;
    });
}

// Every comparison key and every inserted text passes through this one conversion, so stored names
// and lookup keys are built the same way from the UTF-8 literals.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

SeedRepository::SeedRepository(db::LocalDatabase& database)
    : m_database(database) {}

QFuture<int> SeedRepository::seedBrands() {
    // No local set here: each seed name is checked with findByName on a repository over the same
    // database, and only missing names are inserted through the step's db handle.
    return seedStep(m_database, [this](db::Database& db) {
        const DeviceBrandRepository brands(m_database);
        int created = 0;
        for (const char* name : seed::brands()) {
            if (!brands.findByName(text(name))) {
                DeviceBrandRepository::insert(db, text(name));
                ++created;
            }
        }
        return created;
    });
}

QFuture<int> SeedRepository::seedDeviceModels() {
    return seedStep(m_database, [this](db::Database& db) {
        // If two stored brands share a name, the one findAll returns later overwrites the earlier,
        // so the models attach to that brand.
        QHash<QString, QString> brandIds; // exact name -> id
        for (const DeviceBrand& brand : DeviceBrandRepository(m_database).findAll()) {
            brandIds.insert(brand.name, brand.id);
        }
        // Keyed by brand id and name, so the same model name under a different brand is still
        // added.
        QSet<std::pair<QString, QString>> existing; // (brand id, model name)
        for (const DeviceModel& model : DeviceModelRepository(m_database).findAll()) {
            existing.insert({model.brandId, model.name});
        }
        int created = 0;
        for (const seed::SeedModel& model : seed::models()) {
            const auto brand = brandIds.constFind(text(model.brand));
            // A seed brand with no stored brand of exactly this name, for example one renamed
            // after seeding, has all its models skipped without error.
            if (brand == brandIds.constEnd()) {
                continue;
            }
            const std::pair<QString, QString> key{*brand, text(model.name)};
            if (existing.contains(key)) {
                continue;
            }
            DeviceModelRepository::insert(db, key.first, key.second, text(model.deviceType));
            // Recording the new key keeps a pair that repeats later in the seed list from being
            // inserted a second time.
            existing.insert(key);
            ++created;
        }
        return created;
    });
}

QFuture<int> SeedRepository::seedDefectCategories() {
    return seedStep(m_database, [this](db::Database& db) {
        QSet<QString> existing;
        for (const DefectCategory& category : DefectCategoryRepository(m_database).findAll()) {
            existing.insert(category.name);
        }
        int created = 0;
        for (const char* name : seed::defectCategories()) {
            if (!existing.contains(text(name))) {
                DefectCategoryRepository::insert(db, text(name));
                existing.insert(text(name));
                ++created;
            }
        }
        return created;
    });
}

QFuture<int> SeedRepository::seedDefects() {
    return seedStep(m_database, [this](db::Database& db) {
        QHash<QString, QString> categoryIds;
        for (const DefectCategory& category : DefectCategoryRepository(m_database).findAll()) {
            // Unlike the brand lookup above, the first category found under a duplicated name wins
            // here.
            if (!categoryIds.contains(category.name)) {
                categoryIds.insert(category.name, category.id);
            }
        }
        QSet<QString> active;
        for (const Defect& defect : DefectRepository(m_database).findAll()) {
            active.insert(defect.name);
        }
        int created = 0;
        for (const seed::SeedDefect& defect : seed::defects()) {
            const auto category = categoryIds.constFind(text(defect.category));
            // A defect whose category is missing is skipped entirely. A defect whose name already
            // exists counts as present, whatever category it is in.
            if (category == categoryIds.constEnd() || active.contains(text(defect.name))) {
                continue;
            }
            CreateDefectData data;
            data.name = text(defect.name);
            data.categoryId = *category;
            data.defaultPrice = defect.defaultPrice;
            data.estimatedTime = defect.estimatedTime;
            data.description = text(defect.description);
            DefectRepository::insert(db, data);
            active.insert(data.name);
            ++created;
        }
        return created;
    });
}

QFuture<int> SeedRepository::seedProductCategories() {
    return seedStep(m_database, [this](db::Database& db) {
        QSet<QString> existing;
        for (const ProductCategory& category : CategoryRepository(m_database).findAll()) {
            existing.insert(category.name);
        }
        int created = 0;
        for (const char* name : seed::productCategories()) {
            if (!existing.contains(text(name))) {
                CategoryRepository::insert(db, text(name));
                existing.insert(text(name));
                ++created;
            }
        }
        return created;
    });
}

QFuture<int> SeedRepository::seedProducts() {
    return seedStep(m_database, [this](db::Database& db) {
        QHash<QString, QString> categoryIds;
        for (const ProductCategory& category : CategoryRepository(m_database).findAll()) {
            if (!categoryIds.contains(category.name)) {
                categoryIds.insert(category.name, category.id);
            }
        }
        QSet<QString> skus;
        for (const Product& product :
             ProductRepository(m_database).findAll(true, ProductRepository::Pictures::Omitted)) {
            // Products with no SKU add nothing to the set, so they can never block a seed entry.
            if (product.sku) {
                skus.insert(*product.sku);
            }
        }
        int created = 0;
        for (const seed::SeedProduct& product : seed::products()) {
            if (skus.contains(text(product.sku))) {
                continue;
            }
            CreateProductData data;
            data.name = text(product.name);
            data.sku = text(product.sku);
            data.price = product.price;
            data.costPrice = product.costPrice;
            data.stock = product.stock;
            // A category that is not found does not skip the product: categoryId is simply left
            // unset.
            if (const auto category = categoryIds.constFind(text(product.category));
                category != categoryIds.constEnd()) {
                data.categoryId = *category;
            }
            ProductRepository::insert(db, data);
            skus.insert(*data.sku);
            ++created;
        }
        return created;
    });
}

QFuture<SeedCounts> SeedRepository::seedAll() {
    // Each step starts once the previous one has committed; a failed step fails the whole run
    // and the steps after it never start.
    db::LocalDatabase* local = &m_database;
    // Shared by every continuation, so each can fill its own field after seedAll has returned and
    // the counts outlive this object.
    auto counts = std::make_shared<SeedCounts>();
    // Turns a counter field and the following step into a continuation. It stores the finished
    // step's count, then starts the next step on a fresh SeedRepository built from the saved
    // database pointer, so the chain captures neither this nor any temporary. For example,
    // next(&SeedCounts::brands, …) stores the brands count, then runs seedDeviceModels.
    auto next = [local, counts](int SeedCounts::*field, QFuture<int> (SeedRepository::*step)()) {
        return [local, counts, field, step](int created) {
            (*counts).*field = created;
            return (SeedRepository(*local).*step)();
        };
    };
    // Each then yields a future of a future; unwrap flattens it so the next then receives the
    // step's int. Passing local as the context makes each continuation run in that object's
    // thread.
    return seedBrands()
        .then(local, next(&SeedCounts::brands, &SeedRepository::seedDeviceModels))
        .unwrap()
        .then(local, next(&SeedCounts::models, &SeedRepository::seedDefectCategories))
        .unwrap()
        .then(local, next(&SeedCounts::defectCategories, &SeedRepository::seedDefects))
        .unwrap()
        .then(local, next(&SeedCounts::defects, &SeedRepository::seedProductCategories))
        .unwrap()
        .then(local, next(&SeedCounts::productCategories, &SeedRepository::seedProducts))
        .unwrap()
        .then(local, [counts](int created) {
            // On an empty database the result holds each list's size, brands 26 for instance; an
            // immediate second run finds everything present and returns all zeros, so total() is
            // 0.
            counts->products = created;
            return *counts;
        });
}

} // namespace kelvaro
