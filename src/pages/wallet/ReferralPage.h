#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kelvaro {
struct Services;
}

namespace kelvaro::ui {
class Card;
class RecordListModel;
} // namespace kelvaro::ui

namespace kelvaro::pages {

// `/referral`: the shop's referral code, the shops it brought in, its progress towards the
// reward, the reward to claim and the marketplace credit. The four figures are asked together;
// when one fails none is used. Without a marketplace token only a sign-in line shows.
class ReferralPage : public QWidget {
    Q_OBJECT
public:
    explicit ReferralPage(const Services& services, QWidget* parent = nullptr);
    explicit ReferralPage(const marketplace::MarketplaceContext& context,
                          QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isClaiming() const { return m_claiming; }
    QString code() const { return m_code; }
    ui::RecordListModel* referrals() const { return m_referrals; }

    // "Partager": the desktop has no share sheet, so it copies like "Copier".
    void copyCode();

signals:
    void loaded();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void applyToken();
    void load();
    void showData(const QJsonValue& code, const QJsonValue& referrals, const QJsonValue& reward,
                  const QJsonValue& credit);
    void showReward();
    void claim();

    marketplace::MarketplaceContext m_context;
    marketplace::TokenChange m_token;
    bool m_loading = false;
    bool m_claiming = false;
    quint64 m_generation = 0;
    QString m_code;
    QJsonObject m_rewardStatus;
    QJsonObject m_credit;
    QString m_claimError;

    QStackedWidget* m_stack;
    QWidget* m_prompt;
    QWidget* m_loader;
    QScrollArea* m_scroll;
    QLabel* m_codeLabel;
    QPushButton* m_copy;
    QPushButton* m_share;
    QLabel* m_progressLine;
    QLabel* m_percent;
    QProgressBar* m_bar;
    QLabel* m_remaining;
    QListView* m_referralView;
    ui::RecordListModel* m_referrals;
    QWidget* m_noReferrals;
    ui::Card* m_rewardCard;
    QWidget* m_rewardBody = nullptr;
    ui::Card* m_creditCard;
    QLabel* m_creditTotal;
    QLabel* m_creditUsed;
    QLabel* m_creditRemaining;
};

} // namespace kelvaro::pages
