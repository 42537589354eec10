#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kelvaro {

// A row of `product_categories`; names need not be unique.
struct ProductCategory {
    QString id;
    QString name;
    std::optional<QString> description;
    QString createdAt;

    static ProductCategory fromRow(const QVariantMap& row);

    friend bool operator==(const ProductCategory&, const ProductCategory&) = default;
};

} // namespace kelvaro
