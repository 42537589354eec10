#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kelvaro {

// A repair service the shop sells, one default price for every device. `categoryName` comes
// from the joined category and is absent when the category is gone.
struct Defect {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    std::optional<int> estimatedTime; // whole minutes
    double defaultPrice = 0;
    bool isActive = true;
    QString createdAt;

    static Defect fromRow(const QVariantMap& row);

    friend bool operator==(const Defect&, const Defect&) = default;
};

struct CreateDefectData {
    QString name;
    std::optional<QString> description;
    std::optional<QString> categoryId;
    std::optional<int> estimatedTime;
    std::optional<double> defaultPrice;
};

// Only the fields that are present are written. An empty category text or an estimated time
// that is present but empty (or 0) clears the column.
struct UpdateDefectData {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> categoryId;
    std::optional<std::optional<int>> estimatedTime;
    std::optional<double> defaultPrice;
    std::optional<bool> isActive;
};

} // namespace kelvaro
