#pragma once

// How our widgets present themselves to assistive technology beyond Qt's defaults.
namespace kelvaro::ui {

// Installs, once, the accessible interfaces of our widgets: a checkable push button (New
// Customer, a device type, Pass/Fail) is a button with a pressed state, not a check box.
void installAccessibility();

} // namespace kelvaro::ui
