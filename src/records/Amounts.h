#pragma once

#include <QtGlobal>

// The shop's money rules that screens and repositories share.
namespace kelvaro::repo {

// Money is compared at the currency's precision (three decimals): amounts within half a
// millime are equal, so 40.30 + 9.80 pays a total of 50.10.
bool amountReaches(double amount, double target);

// Points for an amount at an earn rate, always rounded down to a whole number.
qint64 pointsFor(double amount, double earnRate);

} // namespace kelvaro::repo
