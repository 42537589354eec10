// The main layout around an empty screen: wide and narrow, for an administrator and a
// technician.
#include "Shots.h"

#include "components/layout/Layout.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kelvaro::shots {

namespace {

// Builds one shot: a holder widget with the main layout at a fixed width, signed in as a local
// user of the given role and routed to "/repairs". The holder is the parent of the auth store, the
// router and the layout, so they are all deleted together.
QWidget* frame(ShotContext& context, UserRole role, int width, bool sidebarOpen) {
    auto* holder = new QWidget;
    // The empty braces fill the store's second constructor argument with a default value; the
    // holder is its parent.
    auto* auth = new LocalAuthStore(context.settings, {}, holder);
    LocalUser user;
    user.id = QStringLiteral("u1");
    user.email = QStringLiteral("amira@atelier.tn");
    user.fullName = role == UserRole::Admin ? QStringLiteral("Amira Ben Salah")
                                            : QStringLiteral("Karim Trabelsi");
    user.role = role;
    // The user must be set before the layout is built, so the layout starts with this role and
    // full name; the second argument is the session id.
    auth->setLocalUser(user, QStringLiteral("s1"));
    auto* router = new Router(QStringLiteral("/repairs"), holder);
    layout::LayoutContext layoutContext;
    layoutContext.localAuth = auth;
    layoutContext.router = router;
    // The empty screen is a plain-text QLabel with no parent of its own; it is handed to the
    // layout, which places it as its content.
    auto* screen = new QLabel;
    screen->setTextFormat(Qt::PlainText);
    auto* main = new layout::Layout(layoutContext, screen, holder);
    main->setFixedWidth(width);
    main->setSidebarOpen(sidebarOpen);
    // The layout has a fixed width, so the stretch after it takes up the holder's extra space and
    // keeps the layout at the leading edge.
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(main);
    row->addStretch(1);
    return holder;
}

// Four shots: 1200 and 800 pixels wide, for each role, with the sidebar open only in the narrow
// technician shot.
const Registration adminWide{"layout-admin-wide",
                             [](ShotContext& c) { return frame(c, UserRole::Admin, 1200, false); }};
const Registration technicianWide{"layout-technician-wide", [](ShotContext& c) {
                                      return frame(c, UserRole::Technicien, 1200, false);
                                  }};
const Registration adminNarrow{
    "layout-admin-narrow", [](ShotContext& c) { return frame(c, UserRole::Admin, 800, false); }};
const Registration technicianNarrowOpen{"layout-technician-narrow-open", [](ShotContext& c) {
                                            return frame(c, UserRole::Technicien, 800, true);
                                        }};

} // namespace

} // namespace kelvaro::shots
