#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace kelvaro::ui {

// A white panel with a border and rounded corners, optionally headed by a title; screens put
// their content in body().
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);
    explicit Card(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title); // empty hides the heading
    QString title() const;
    QVBoxLayout* body() const { return m_body; }

private:
    QLabel* m_title;
    QVBoxLayout* m_body;
};

} // namespace kelvaro::ui
