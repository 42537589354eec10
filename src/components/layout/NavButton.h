#pragma once

#include <QAbstractButton>
#include <QIcon>

namespace kelvaro::layout {

// One navigation entry: its symbol and label side by side (sidebar) or stacked (bottom bar),
// marked when current, with an optional unread badge. Reached with Tab, activated with Enter or
// Space, and drawn with a visible focus ring.
class NavButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { Row, Stacked };

    NavButton(QString path, QString symbol, Shape shape, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    void setBadgeText(const QString& text);
    QString badgeText() const { return m_badge; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_path;
    QString m_symbol;
    Shape m_shape;
    bool m_current = false;
    QString m_badge;
};

} // namespace kelvaro::layout
