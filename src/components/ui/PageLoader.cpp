/*
 * Centres one large LoadingSpinner in a widget kept at least 400 pixels high, the placeholder for
 * a screen's first load.
 */
#include "components/ui/PageLoader.h"

#include "components/ui/LoadingSpinner.h"

#include <QVBoxLayout>

namespace kelvaro::ui {

PageLoader::PageLoader(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pageLoader"));
    setMinimumHeight(400);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new LoadingSpinner(LoadingSpinner::Size::Lg, this), 0, Qt::AlignCenter);
}

} // namespace kelvaro::ui
