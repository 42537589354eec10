/*
 * Builds a Customer from a query row keyed by column name. Optional contact texts go through
 * optionalText and is_active through flag. A null or missing loyalty_points reads as 0.
 */
#include "records/Customer.h"

#include "db/repositories/RepositoryHelpers.h"

namespace kelvaro {

using repository::optionalText;

Customer Customer::fromRow(const QVariantMap& row) {
    Customer c;
    c.id = row.value(QStringLiteral("id")).toString();
    c.customer_name = row.value(QStringLiteral("customer_name")).toString();
    c.mobile_no = optionalText(row.value(QStringLiteral("mobile_no")));
    c.email_id = optionalText(row.value(QStringLiteral("email_id")));
    c.whatsapp_number = optionalText(row.value(QStringLiteral("whatsapp_number")));
    c.address = optionalText(row.value(QStringLiteral("address")));
    c.notes = optionalText(row.value(QStringLiteral("notes")));
    c.is_active = repository::flag(row.value(QStringLiteral("is_active")));
    c.created_at = row.value(QStringLiteral("created_at")).toString();
    c.updated_at = row.value(QStringLiteral("updated_at")).toString();
    c.loyalty_points = row.value(QStringLiteral("loyalty_points")).toLongLong();
    return c;
}

} // namespace kelvaro
