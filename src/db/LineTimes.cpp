/*
 * Builds the SQL that keeps line_time_exceptions current. A Shape names, for each kind of line,
 * its kind label, its table, its parent table and the column pointing to the parent. listing()
 * turns a Shape into one INSERT OR REPLACE … SELECT statement, which recordLineTime() narrows to
 * one line and rebuildStatements() runs over every line.
 */
#include "db/LineTimes.h"

#include "db/Database.h"

namespace kelvaro::db::lineTimes {

namespace {

struct Shape {
    const char* kind;
    const char* table;
    const char* parentTable;
    const char* parentColumn;
};

Shape shapeOf(Lines lines) {
    switch (lines) {
    case Lines::SaleItems:
        return {"sale_item", "sale_items", "sales", "sale_id"};
    case Lines::RepairDefects:
        return {"repair_defect", "repair_defects", "repairs", "repair_id"};
    case Lines::RepairProducts:
        // The case breaks out so that the return after the switch serves it.
        break;
    }
    return {"repair_product", "repair_products", "repairs", "repair_id"};
}

// The lines of one table whose time is not their parent's (the parent's time NULL when it is
// gone), narrowed by `where`. Names are our own constants, never outside text.
QString listing(Lines lines, const char* where) {
    // `IS NOT` treats NULL as a value. A line whose parent is gone gets a NULL p.created_at from
    // the LEFT JOIN, so it is listed unless its own created_at is NULL too.
    const Shape s = shapeOf(lines);
    return QStringLiteral("INSERT OR REPLACE INTO line_time_exceptions (kind, line_id, parent_id, "
                          "parent_created_at, line_created_at) SELECT '%1', l.id, l.%4, "
                          "p.created_at, l.created_at FROM %2 l LEFT JOIN %3 p ON p.id = l.%4 "
                          "WHERE l.created_at IS NOT p.created_at%5")
        .arg(QLatin1String(s.kind), QLatin1String(s.table), QLatin1String(s.parentTable),
             QLatin1String(s.parentColumn), QLatin1String(where));
}

} // namespace

void recordLineTime(Database& db, Lines lines, const QString& lineId) {
    db.run(listing(lines, " AND l.id = ?"), {lineId});
}

void forgetRepair(Database& db, const QString& repairId) {
    // Only the repair kinds are matched; sale_item rows are never touched.
    db.run(QStringLiteral("DELETE FROM line_time_exceptions WHERE kind IN ('repair_defect', "
                          "'repair_product') AND parent_id = ?"),
           {repairId});
}

QStringList rebuildStatements() {
    // The DELETE comes first, so lines that now match their parent's time drop out before the
    // three listings run.
    return {QStringLiteral("DELETE FROM line_time_exceptions"), listing(Lines::SaleItems, ""),
            listing(Lines::RepairDefects, ""), listing(Lines::RepairProducts, "")};
}

} // namespace kelvaro::db::lineTimes
