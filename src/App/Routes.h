#pragma once

#include "hooks/Services.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kelvaro {

// An address matched against a route: the `:name` parts of its pattern and the query.
struct RouteMatch {
    QString pattern;
    QHash<QString, QString> params;
    QString query;
};

// One address of the interface and its screen.
struct Route {
    QString pattern;        // "/repairs/:id"
    QString screen;         // "RepairDetailPage"
    bool inLayout = true;   // inside the main layout (all but the marketplace sign-in)
    bool adminOnly = false; // behind the role guard, administrators only
    // Builds the screen; empty while the screen is not built yet (an empty content area).
    std::function<QWidget*(const Services&, const RouteMatch&)> build = nullptr;
};

// Every route, in matching order.
const QList<Route>& routeTable();

// The first route matching `path` (no query), with its parameters; nullopt for an address
// without a route.
std::optional<std::pair<const Route*, RouteMatch>> matchRoute(const QString& path,
                                                              const QString& query = {});

} // namespace kelvaro
