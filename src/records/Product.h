#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace kelvaro {

// Goods or a service sold at the counter or fitted during a repair. `stock` may fall below
// zero through sales; a service has no stock. `image` is the picture as a data address
// ("data:image/png;base64,...").
struct Product {
    QString id;
    std::optional<QString> sku;
    QString name;
    std::optional<QString> description;
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    double price = 0;
    double costPrice = 0;
    int stock = 0;
    int minStock = 0;
    bool isService = false;
    bool isActive = true;
    std::optional<QString> image;
    QString createdAt;
    QString updatedAt;

    // Where each column sits in a result row; -1 for a column the query left out.
    struct Columns {
        explicit Columns(const QStringList& names);
        int id, sku, name, description, categoryId, categoryName, price, costPrice, stock, minStock,
            isService, isActive, image, createdAt, updatedAt;
    };

    static Product fromRow(const QVariantMap& row);
    // Reads a row by position: long lists skip building a map per row.
    static Product fromValues(const Columns& columns, const QVariantList& values);

    friend bool operator==(const Product&, const Product&) = default;
};

struct CreateProductData {
    QString name;
    double price = 0;
    std::optional<QString> sku;
    std::optional<QString> description;
    std::optional<QString> categoryId;
    std::optional<double> costPrice;
    std::optional<int> stock;
    std::optional<int> minStock;
    bool isService = false;
    std::optional<QString> image;
};

// Only the fields that are present are written; an empty SKU, category or picture clears it.
struct UpdateProductData {
    std::optional<QString> name;
    std::optional<double> price;
    std::optional<QString> sku;
    std::optional<QString> description;
    std::optional<QString> categoryId;
    std::optional<double> costPrice;
    std::optional<int> stock;
    std::optional<int> minStock;
    std::optional<bool> isService;
    std::optional<bool> isActive;
    std::optional<QString> image;
};

} // namespace kelvaro
