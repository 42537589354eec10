#pragma once

#include "components/ui/Card.h"

namespace kelvaro::marketplace {

// A card that acts as one button: a click, Enter or Space emits clicked(). It takes the
// keyboard focus and carries an accessible name like any button.
class ClickableCard : public ui::Card {
    Q_OBJECT
public:
    explicit ClickableCard(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kelvaro::marketplace
