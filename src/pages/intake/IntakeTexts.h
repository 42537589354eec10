#pragma once

#include "i18n/Labels.h"

#include <QList>
#include <QString>

namespace kelvaro {
struct DeviceEntry;
}

// Texts the intake screens and its ticket share: device types, checklist names and amounts.
namespace kelvaro::pages::intake {

// The device types and the inspection's vocabulary are shared with the printed ticket.
using labels::DeviceType;
using labels::deviceTypeLabel;
using labels::deviceTypes;
using labels::inspectionCategoryLabel;
using labels::inspectionItemLabel;
using labels::inspectionStatusLabel;

// An entry's label on its tab and in summaries: the model's name, else its brand, else
// "Device <position>" (from 1).
QString entryLabel(const DeviceEntry& entry, int position);
// The model's name, else the brand (tabs of complete entries).
QString completeEntryLabel(const DeviceEntry& entry);

} // namespace kelvaro::pages::intake
