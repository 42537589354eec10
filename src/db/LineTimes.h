#pragma once

#include <QString>
#include <QStringList>

namespace kelvaro::db {

class Database;

// Lines (sale lines, repair defects, repair products) normally carry their parent's
// created_at, written in the same transaction. The figures of a period read lines by their own
// time from an index, which is a contiguous range instead of one look-up per parent; the lines
// whose time differs from their parent's (a product added to a repair a week later, a line
// whose parent is gone) are listed in line_time_exceptions, so that they are counted on their
// parent's day instead. Every writer of a line calls recordLineTime() after inserting it.
namespace lineTimes {

enum class Lines { SaleItems, RepairDefects, RepairProducts };

// Lists the line `lineId` when its time is not its parent's.
void recordLineTime(Database& db, Lines lines, const QString& lineId);

// Drops what is listed for the lines of a repair being removed.
void forgetRepair(Database& db, const QString& repairId);

// Lists every line whose time is not its parent's, from scratch (a migration, an import).
QStringList rebuildStatements();

} // namespace lineTimes

} // namespace kelvaro::db
