#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

namespace kelvaro::ui {

// A dialog drawn inside the window: a dimmed backdrop over the whole window and a centred
// panel with a title, a close button and scrolling content, at most 90 % of the window high.
// The close button and a click on the backdrop request closing (closeRequested, then the modal
// closes unless closing is disabled); Escape does nothing. While open, the keyboard stays
// inside the panel and the page behind neither scrolls nor takes clicks.
//
//     auto* modal = new Modal(this, Modal::Size::Lg);
//     modal->setTitle(i18n().t("localAuth.createUser"));
//     modal->setContent(form);
//     modal->open();
class Modal : public QWidget {
    Q_OBJECT
public:
    enum class Size { Sm, Md, Lg, Xl, Xl2, Xl3, Xl4 };
    static int maximumWidthFor(Size size);

    // Drawn over `owner`'s window (the one it is in when the modal opens); its text direction
    // follows `owner`'s, and it is deleted when `owner` is.
    explicit Modal(QWidget* owner, Size size = Size::Md);
    ~Modal() override;

    void setTitle(const QString& title);
    QString title() const;
    // Takes ownership of `content`, replacing any previous content.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // An explicit maximum width instead of the size's.
    void setMaximumPanelWidth(int pixels);
    // While disabled (e.g. during a save) neither the close button nor the backdrop close.
    void setCloseEnabled(bool enabled);

    void open();
    void close();
    void setOpen(bool open);
    bool isOpen() const { return isVisible(); }

    // The panel, for tests and screenshots.
    QFrame* panel() const { return m_panel; }

signals:
    void closeRequested();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void requestClose();
    void coverOwnersWindow();
    void place();
    void retranslateUi();
    bool isTopmost() const;

    QPointer<QWidget> m_owner;
    int m_maxWidth;
    bool m_closeEnabled = true;
    QFrame* m_panel;
    QLabel* m_title;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
};

} // namespace kelvaro::ui
