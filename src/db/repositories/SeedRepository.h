#pragma once

#include <QFuture>

namespace kelvaro {

namespace db {
class LocalDatabase;
}

// How many records a seeding run created, per list.
struct SeedCounts {
    int brands = 0;
    int models = 0;
    int defectCategories = 0;
    int defects = 0;
    int productCategories = 0;
    int products = 0;

    int total() const {
        return brands + models + defectCategories + defects + productCategories + products;
    }
    friend bool operator==(const SeedCounts&, const SeedCounts&) = default;
};

// Fills the local catalogue with the demonstration catalogue (seed::brands() and the other
// lists of SeedCatalogue.h). Each record is added only when an equivalent one is missing, so
// running it again adds nothing. Each step is one transaction saved once: a step that fails
// leaves nothing of itself behind, while the steps before it stay.
class SeedRepository {
public:
    explicit SeedRepository(db::LocalDatabase& database);

    // The six steps in order, then one more save; fails with the first step that fails.
    QFuture<SeedCounts> seedAll();

    // Brands missing by name, ignoring letter case.
    QFuture<int> seedBrands();
    // Models whose brand exists under exactly its seed name and that this brand lacks.
    QFuture<int> seedDeviceModels();
    // Categories missing by exact name.
    QFuture<int> seedDefectCategories();
    // Defects whose category exists by exact name and that no active defect already names.
    QFuture<int> seedDefects();
    QFuture<int> seedProductCategories();
    // Products whose SKU no product (inactive ones included) has yet.
    QFuture<int> seedProducts();

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
