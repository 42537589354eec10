#pragma once

#include "components/ui/Symbols.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kelvaro::ui {

// The panel a list shows when it has nothing to show: a symbol in a grey circle, a title, an
// optional description and an optional action (usually a button) below, all centred.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(symbols::Symbol symbol, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDescription(const QString& description); // empty hides it
    // Takes ownership of `action`; replaces any previous one.
    void setAction(QWidget* action);

private:
    QLabel* m_title;
    QLabel* m_description;
    QVBoxLayout* m_layout;
    QWidget* m_action = nullptr;
};

} // namespace kelvaro::ui
