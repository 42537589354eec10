#pragma once

#include "components/print/Receipt.h"

#include <QJsonObject>

namespace kelvaro::repair {

// The reprinted ticket of a repair in the repair-order form (hooks/RepairOrderForm.h), in its
// fixed English texts, named "Ticket " + its tracking id: header, the tracking id's barcode (the
// repair id's when it has none), order details led by the tracking id with the repair id in
// fine print, customer and device details, then notes, inspection results, services and parts
// only when the repair has some, the total and the footer. Every value prints as plain text.
print::Receipt repairTicket(const QJsonObject& repair);

// "05/03/26" in local time for an ISO date or timestamp; "-" when empty, the text as it is when
// it does not read as a date.
QString ticketDate(const QString& iso);

} // namespace kelvaro::repair
