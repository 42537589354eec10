#include "records/Amounts.h"

#include <cmath>

namespace kelvaro::repo {

bool amountReaches(double amount, double target) {
    return amount >= target - 0.0005;
}

qint64 pointsFor(double amount, double earnRate) {
    const double points = amount * earnRate;
    if (!std::isfinite(points) || points <= 0) {
        return 0;
    }
    // A product such as 29.0 may come out as 28.999999999999996; that is still 29 points.
    return static_cast<qint64>(std::floor(points + 1e-9));
}

} // namespace kelvaro::repo
