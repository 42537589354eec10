#pragma once

class QAbstractItemView;

// How our widgets present themselves to assistive technology beyond Qt's defaults.
namespace kelvaro::ui {

// Installs, once, the accessible interfaces of our widgets: a checkable push button (New
// Customer, a device type, Pass/Fail) is a button with a pressed state, not a check box.
void installAccessibility();

// Keeps the rows of `view` from assistive technology while the view is not shown. Qt reports
// the rows of a hidden view as shown (a row counts as hidden only when it lies outside the
// view's rectangle), so a screen reader's search finds, say, the cards of a board while the
// list is on screen. While hidden the view holds no model; shown again, it gets back the model
// it had. Call it once the view has its model.
void hideRowsWhileHidden(QAbstractItemView* view);

} // namespace kelvaro::ui
