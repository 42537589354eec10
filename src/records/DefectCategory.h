#pragma once

#include <QString>
#include <QVariantMap>

namespace kelvaro {

// A row of `defect_categories`; names need not be unique.
struct DefectCategory {
    QString id;
    QString name;
    QString createdAt;

    static DefectCategory fromRow(const QVariantMap& row);

    friend bool operator==(const DefectCategory&, const DefectCategory&) = default;
};

} // namespace kelvaro
