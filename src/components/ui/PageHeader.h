#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace kelvaro::ui {

// A screen's heading: its title, an optional subtitle below, and its actions (buttons) at the
// far end of the row.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    explicit PageHeader(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle); // empty hides it
    // Takes ownership; actions line up in the order added.
    void addAction(QWidget* action);

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    QHBoxLayout* m_actions;
};

} // namespace kelvaro::ui
