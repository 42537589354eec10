#pragma once

#include <QString>

#include <optional>

namespace kelvaro {

// One row of loyalty_plans. The default plan's rates apply to every customer.
struct LoyaltyPlan {
    QString id;
    QString name;
    double earnRate = 1.0;    // points per unit of currency spent
    double redeemRate = 0.01; // currency value of one point
    bool isActive = true;
    bool isDefault = false;
    QString createdAt;
    QString updatedAt;
};

// The fields a plan update may change; absent ones keep their value.
struct LoyaltyPlanChanges {
    std::optional<QString> name;
    std::optional<double> earnRate;
    std::optional<double> redeemRate;
    std::optional<bool> isActive;
    std::optional<bool> isDefault;
};

// The rates in use: those of the default plan, or 1.0 and 0.01 when there is no plan.
struct LoyaltyRates {
    double earnRate = 1.0;
    double redeemRate = 0.01;
};

} // namespace kelvaro
