#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace kelvaro {
struct Services;
}

namespace kelvaro::pages {

// `/vendor`: the shop's figures as a marketplace vendor and the ways to its offers and its
// vendor profile. A failed request shows every figure as 0.
class VendorDashboard : public QWidget {
    Q_OBJECT
public:
    explicit VendorDashboard(const Services& services, QWidget* parent = nullptr);
    explicit VendorDashboard(const marketplace::MarketplaceContext& context,
                             QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    // The four figures as shown, in order.
    QStringList figures() const;

signals:
    void loaded();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyToken();
    void load();
    void showStats(const QJsonObject& stats);

    marketplace::MarketplaceContext m_context;
    marketplace::TokenChange m_token;
    bool m_loading = false;
    quint64 m_generation = 0;
    QStackedWidget* m_stack;
    QWidget* m_prompt;
    QWidget* m_loader;
    QWidget* m_content;
    QList<QLabel*> m_values;
    QLabel* m_welcome;
};

} // namespace kelvaro::pages
