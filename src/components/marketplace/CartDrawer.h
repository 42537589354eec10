#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kelvaro::ui {
class Card;
class LoadingSpinner;
} // namespace kelvaro::ui

namespace kelvaro::marketplace {

// "Mon Panier": the cart, sliding in at the window's trailing side over a dimmed backdrop. It
// closes with its close button or a click outside. Confirming sends one order per vendor at
// once; when some vendors' orders go through and others fail, the lines of the vendors whose
// order was created leave the cart (so confirming again cannot order them twice) and the
// notice tells which orders went through and which did not.
class CartDrawer : public QWidget {
    Q_OBJECT
public:
    CartDrawer(const MarketplaceContext& context, QWidget* owner);

    void open();
    void close();
    bool isOpen() const { return isVisible(); }
    bool isSending() const { return m_pending > 0; }

    static constexpr int PanelWidth = 420;

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void place();
    void coverOwnersWindow();
    void confirm();
    void finishOrders();
    void retranslateUi();

    struct Sent {
        QString vendorId;
        QString vendorName;
        QString orderId; // empty when it failed
        QString failure; // the shown message of a failure
    };

    MarketplaceContext m_context;
    QPointer<QWidget> m_owner;
    ui::Card* m_panel;
    QLabel* m_title;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QWidget* m_lines = nullptr;
    QWidget* m_footer;
    QLabel* m_totalLabel;
    QLabel* m_total;
    QPushButton* m_confirm;
    ui::LoadingSpinner* m_spinner;
    QLabel* m_payment;
    int m_pending = 0;
    QList<Sent> m_sent;
};

} // namespace kelvaro::marketplace
