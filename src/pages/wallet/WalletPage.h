/*
 * Declares the `/wallet` page widget. A stacked widget switches between the sign-in prompt and the
 * content, which holds the balance label, the latest transaction and the history grid. The page
 * keeps the fetched balance and transaction array itself, and exposes them with the loading flag
 * and the recharge modal through read-only accessors. Two constructors take either the whole
 * services bundle or a marketplace context.
 */
#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QWidget>

class QGridLayout;
class QLabel;
class QStackedWidget;

namespace kelvaro {
struct Services;
}

namespace kelvaro::pages {

class RechargeModal;

// `/wallet`: the marketplace wallet's balance, its ten latest transactions and the top-up
// dialog. Without a marketplace token it shows the sign-in prompt and asks nothing.
class WalletPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int HistoryLimit = 10;

    explicit WalletPage(const Services& services, QWidget* parent = nullptr);
    explicit WalletPage(const marketplace::MarketplaceContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    // Returns a reference to the member, so a caller holding it sees whatever array the page later
    // stores there.
    const QJsonArray& transactions() const { return m_transactions; }
    RechargeModal* rechargeModal() const { return m_recharge; }
    void openRecharge();

signals:
    void loaded();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void applyToken();
    void load();
    void showFigures();
    void showHistory();

    marketplace::MarketplaceContext m_context;
    marketplace::TokenChange m_token;
    bool m_loading = false;
    quint64 m_generation = 0;
    QJsonValue m_balance;
    QJsonArray m_transactions;

    QStackedWidget* m_stack;
    QWidget* m_prompt;
    QWidget* m_content;
    QLabel* m_balanceLabel;
    QLabel* m_lastTransaction;
    // These three start null while the widgets above have no initializer, so code using them must
    // allow for their absence until they are made.
    QWidget* m_history = nullptr;
    QGridLayout* m_historyGrid = nullptr;
    RechargeModal* m_recharge = nullptr;
};

} // namespace kelvaro::pages
