#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace kelvaro::db {
class Database;
}

namespace kelvaro::bench {

// What a synthetic shop holds. The defaults are scaled by fillShop() to reach a target size.
struct ShopShape {
    int customers = 0;
    int products = 0;         // each with a base64 picture of `pictureBytes`
    int pictureBytes = 30000; // size of the raw picture before base64
    int repairs = 0;          // each with devices, defects, products and inspection items
    int inspectionItemsPerRepair = 10;
    int sales = 0;             // each with 1 to 4 lines
    int marketplaceOrders = 0; // parts ordered for random repairs, a tenth of them cancelled
    // Repairs and sales are spread over the year before this instant.
    QDateTime newest = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    // As a shop writes its rows: repairs and sales inserted oldest first, ids random. Without
    // it, times are random and ids follow the insertion order.
    bool chronological = false;
    // A sale for each repair paid, as the repair repository records the money taken on it.
    bool repairSales = false;
    // The catalogue: device brands with their models, defect categories with defects, and
    // product categories (products are spread over them).
    int deviceBrands = 0;
    int modelsPerBrand = 0;
    int defects = 0;
    int categories = 0;
};

// The shape of a shop whose database image is about `megabytes` MB.
ShopShape shapeForSize(int megabytes);

// Fills a migrated database with deterministic, believable shop data (same seed, same rows).
void fillShop(db::Database& db, const ShopShape& shape, quint32 seed = 1);

// Makes a migrated database filled with `shape` and stores its image at `imagePath` the way the
// program keeps it. Returns an empty string on success, else the error.
QString storeShop(const ShopShape& shape, const QString& imagePath);

// The size of the database image in bytes.
qint64 imageSize(db::Database& db);

} // namespace kelvaro::bench
