#pragma once

#include "components/print/Receipt.h"
#include "hooks/useRepairIntake.h"

#include <QUrl>

namespace kelvaro::pages::intake {

// The intake ticket of a created repair, in the current language: header with the shop's web
// address, the tracking id's barcode, order details led by the tracking id (the repair id in
// fine print), customer, each device with its checks and services, products, totals and footer.
// Every value prints as plain text. With a `chatLink` (the shop's WhatsApp chat) a QR code of it
// prints under the barcode.
print::Receipt intakeTicket(const hooks::RepairTicketData& ticket, const QString& website,
                            Qt::LayoutDirection direction, const QUrl& chatLink = {});

} // namespace kelvaro::pages::intake
