#pragma once

#include <QString>

namespace kelvaro {

// One line of an intake checklist as the intake and the remote backends exchange it.
struct InspectionItem {
    QString item_name;
    QString category;
    QString status; // empty until checked; then "Pass", "Fail", "N/A" or "Not Tested"
    bool is_defective = false;
    bool is_mandatory = false;
    QString notes;

    bool operator==(const InspectionItem&) const = default;
};

} // namespace kelvaro
