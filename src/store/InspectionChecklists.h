#pragma once

#include "store/InspectionItem.h"

#include <QList>
#include <QString>

namespace kelvaro {

// A fresh copy of the built-in checklist for a device type ("Smartphone", "Tablet",
// "Gaming Console", "Laptop", "Desktop", "Smartwatch"); any other or no type gives the
// "Smartphone" list. Every item starts unchecked.
QList<InspectionItem> getDefaultInspectionChecklist(const QString& deviceType = {});

} // namespace kelvaro
