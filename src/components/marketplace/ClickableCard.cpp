/*
 * Turns a card into a focusable, pointer-cursor target that emits clicked() on a left-button
 * release inside it or on Return, Enter or Space, and passes every other mouse release or key to
 * the card.
 */
#include "components/marketplace/ClickableCard.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kelvaro::marketplace {

ClickableCard::ClickableCard(QWidget* parent)
    : ui::Card(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty("clickable", true);
}

void ClickableCard::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the card before release falls through to the card, so it does
    // not click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        event->accept();
        return;
    }
    ui::Card::mouseReleaseEvent(event);
}

void ClickableCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        emit clicked();
        event->accept();
        return;
    }
    ui::Card::keyPressEvent(event);
}

} // namespace kelvaro::marketplace
