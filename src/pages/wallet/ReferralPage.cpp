/*
 * Shows a shop's referral screen: its code with copy buttons, progress towards a reward target,
 * the list of referred shops, the reward state with a claim button, and its marketplace credit. A
 * stack switches between a sign-in prompt, a loader and the scrolling content. load() sends four
 * requests together and fills everything through showData() once the last one answers. A failure
 * in any of them blanks every figure. showReward() rebuilds the reward card from m_rewardStatus,
 * so claim() can redraw it with a busy button or an error without reloading, and reloads only
 * after a successful claim. ReferralDelegate paints each list row, mirrored for right-to-left
 * layouts.
 */
#include "pages/wallet/ReferralPage.h"

#include "api/MarketplaceApi.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/EmptyState.h"
#include "components/ui/PageHeader.h"
#include "components/ui/PageLoader.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "pages/common/TextAlignment.h"
#include "pages/vendorportal/PortalLogic.h"
#include "store/AuthStore.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace kelvaro::pages {

using namespace marketplace;

namespace {

// Formats an amount with up to 12 significant digits and the DT suffix, so 12.5 gives "12.5 DT". A
// missing or non-numeric value reads as 0 and gives "0 DT".
QString figure(const QJsonValue& value) {
    return QString::number(value.toDouble(), 'g', 12) + QStringLiteral(" DT");
}

// One referral: its initial in a circle, its name and date, and its status badge.
class ReferralDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Trims the referee name and falls back to the translated generic user label when the name is
    // blank, so a row never shows an empty title.
    static QString name(const QJsonObject& r) {
        const QString n = r.value(QStringLiteral("refereeName")).toString().trimmed();
        return n.isEmpty() ? i18n().t(QStringLiteral("marketSettings.user")) : n;
    }
    // The first character of the trimmed name, upper-cased, for the avatar circle. A blank name
    // gives "?". left(1) takes one UTF-16 unit, not a whole grapheme.
    static QString initial(const QJsonObject& r) {
        const QString n = r.value(QStringLiteral("refereeName")).toString().trimmed();
        return n.isEmpty() ? QStringLiteral("?") : n.left(1).toUpper();
    }
    // Only the exact string "ACTIVE" counts as active. Any other status, or a missing one, is
    // shown with the pending badge.
    static bool active(const QJsonObject& r) {
        return r.value(QStringLiteral("status")).toString() == QLatin1String("ACTIVE");
    }

    // A fixed row size. The view uses uniform item sizes, so this one hint sets every row's
    // height: 56 pixels, of which 48 remain after the 4-pixel top and bottom insets in paint().
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {320, 56};
    }

    // Lays the row out from both ends inward. The avatar goes at the leading edge and the badge
    // pill at the trailing edge, and the name and date fill the gap between them. Every x position
    // is mirrored when the option's direction is right-to-left.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QJsonObject r = index.data(ui::RecordListModel::RecordRole).toJsonObject();
        // The painter's pen, brush and font are changed freely below; save/restore hands the
        // painter back unchanged for the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool rtl = option.direction == Qt::RightToLeft;
        // Shrinks the row by 4 pixels top and bottom so adjacent rows have a visible gap and the
        // focus ring stays inside the item rect.
        const QRect row = option.rect.adjusted(0, 4, 0, -4);
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(ui::theme::FocusRing, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 6, 6);
        }
        const int edge = 36;
        // Vertically centres the 36-pixel circle in the 48-pixel row: top = row.top() + (48 - 36)
        // / 2 = row.top() + 6. The x position is set on the next line.
        QRect circle(0, row.top() + (row.height() - edge) / 2, edge, edge);
        circle.moveLeft(rtl ? row.right() - 8 - edge : row.left() + 8);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ui::theme::toneBackground(ui::Tone::Accent));
        painter->drawEllipse(circle);
        // Bold copy of the item font, used for the initial and later for the name. The plain
        // option.font is kept for the badge and the date.
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(ui::theme::toneText(ui::Tone::Accent));
        painter->drawText(circle, Qt::AlignCenter, initial(r));

        const bool on = active(r);
        const QString badge = on ? i18n().t(QStringLiteral("referral.activeBadge"))
                                 : i18n().t(QStringLiteral("marketScreen.pending2"));
        // Measures the badge with the non-bold item font, the same font it is drawn with below, so
        // the pill width matches the text.
        const QFontMetrics small(option.font);
        // 10 pixels of padding on each side of the badge text. The pill is 22 high with an 11
        // radius, which gives fully rounded ends.
        const int badgeWidth = small.horizontalAdvance(badge) + 20;
        QRect pill(0, row.top() + (row.height() - 22) / 2, badgeWidth, 22);
        pill.moveLeft(rtl ? row.left() + 8 : row.right() - 8 - badgeWidth);
        const ui::Tone tone = on ? ui::Tone::Success : ui::Tone::Warning;
        painter->setPen(Qt::NoPen);
        painter->setBrush(ui::theme::toneBackground(tone));
        painter->drawRoundedRect(pill, 11, 11);
        painter->setFont(option.font);
        painter->setPen(ui::theme::toneText(tone));
        painter->drawText(pill, Qt::AlignCenter, badge);

        // The text area is what remains between avatar and pill, with 12 pixels of gap on each
        // side. In right-to-left the avatar is on the right, so the bounds swap.
        QRect text = row;
        if (rtl) {
            text.setRight(circle.left() - 12);
            text.setLeft(pill.right() + 12);
        } else {
            text.setLeft(circle.right() + 12);
            text.setRight(pill.left() - 12);
        }
        // AlignAbsolute keeps Left/Right literal: the direction is already handled by choosing
        // Right for right-to-left rows, and Qt must not flip it a second time.
        const Qt::Alignment align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const QFontMetrics bold(font);
        painter->setFont(font);
        painter->setPen(ui::theme::Text);
        // The name fills the upper half, bottom-aligned, and the date fills the lower half,
        // top-aligned, so the two lines sit close to the row's middle. The name is elided with
        // bold metrics because it is drawn bold. The elided text is then wrapped in U+2068/U+2069
        // (Unicode first-strong isolate and pop) so a name in the opposite script direction does
        // not reorder the surrounding text.
        painter->drawText(QRect(text.left(), text.top() + 2, text.width(), text.height() / 2),
                          align | Qt::AlignBottom,
                          QChar(0x2068) + bold.elidedText(name(r), Qt::ElideRight, text.width()) +
                              QChar(0x2069));
        painter->setFont(option.font);
        painter->setPen(ui::theme::Muted);
        painter->drawText(
            QRect(text.left(), text.center().y() + 2, text.width(), text.height() / 2),
            align | Qt::AlignTop, frenchNumeric(r.value(QStringLiteral("createdAt")).toString()));
        painter->restore();
    }

private:
    // Shared date formatting from the portal helpers, also used by the list model's display text.
    static QString frenchNumeric(const QString& iso) { return portal::frenchNumericDate(iso); }
};

} // namespace

// Builds the context from the global services and delegates to the context constructor.
ReferralPage::ReferralPage(const Services& services, QWidget* parent)
    : ReferralPage(MarketplaceContext::fromServices(services), parent) {}

// The record model is created in the initialiser list because build() hands it to the list view.
ReferralPage::ReferralPage(const MarketplaceContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_referrals(new ui::RecordListModel(this)) {
    setObjectName(QStringLiteral("referralPage"));
    build();
    if (m_context.auth != nullptr) {
        // Re-evaluates sign-in and reloads whenever the auth store changes, for example after a
        // sign-in or sign-out. Without an auth store, only the first applyToken() below runs.
        connect(m_context.auth, &AuthStore::changed, this, &ReferralPage::applyToken);
    }
    // Runs once at construction to pick the prompt or start the first load, because no change
    // signal has fired yet.
    applyToken();
    alignLabelsToStart(this);
}

// Creates the three stack pages in a fixed order (prompt, loader, scroll). load() and applyToken()
// switch between them with setCurrentWidget, not by index.
void ReferralPage::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    auto* prompt = new ui::EmptyState(ui::symbols::Symbol::People, m_stack);
    prompt->setObjectName(QStringLiteral("referralSignIn"));
    prompt->setTitle(i18n().t(QStringLiteral("referral.signIn")));
    prompt->setDescription(i18n().t(QStringLiteral("referral.signInLine")));
    m_prompt = prompt;
    m_stack->addWidget(m_prompt);

    m_loader = new ui::PageLoader(m_stack);
    m_loader->setObjectName(QStringLiteral("referralLoader"));
    m_stack->addWidget(m_loader);

    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("referralScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* header = new ui::PageHeader(page);
    header->setTitle(i18n().t(QStringLiteral("referral.title")));
    header->setSubtitle(i18n().t(QStringLiteral("referral.subtitle")));
    column->addWidget(header);

    auto* codeCard = new ui::Card(i18n().t(QStringLiteral("referral.code")), page);
    codeCard->setObjectName(QStringLiteral("codeCard"));
    auto* codeRow = new QHBoxLayout;
    m_codeLabel = ui::textLabel({}, codeCard, ui::TextRole::PageTitle);
    m_codeLabel->setObjectName(QStringLiteral("referralCode"));
    m_codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codeRow->addWidget(m_codeLabel, 1);
    m_copy = new QPushButton(i18n().t(QStringLiteral("referral.copy")), codeCard);
    m_copy->setObjectName(QStringLiteral("copyCodeButton"));
    m_copy->setAccessibleName(m_copy->text());
    codeRow->addWidget(m_copy);
    m_share = new QPushButton(i18n().t(QStringLiteral("referral.share")), codeCard);
    m_share->setObjectName(QStringLiteral("shareCodeButton"));
    m_share->setAccessibleName(m_share->text());
    codeRow->addWidget(m_share);
    codeCard->body()->addLayout(codeRow);
    column->addWidget(codeCard);
    connect(m_copy, &QPushButton::clicked, this, &ReferralPage::copyCode);
    // The share button does the same as copy, because the desktop has no share sheet.
    connect(m_share, &QPushButton::clicked, this, &ReferralPage::copyCode);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    auto* progressCard = new ui::Card(i18n().t(QStringLiteral("referral.progress")), page);
    progressCard->setObjectName(QStringLiteral("progressCard"));
    auto* progressRow = new QHBoxLayout;
    m_progressLine = ui::textLabel({}, progressCard, ui::TextRole::Strong);
    m_progressLine->setObjectName(QStringLiteral("progressLine"));
    progressRow->addWidget(m_progressLine, 1);
    m_percent = ui::textLabel({}, progressCard, ui::TextRole::Amount);
    m_percent->setObjectName(QStringLiteral("progressPercent"));
    progressRow->addWidget(m_percent);
    progressCard->body()->addLayout(progressRow);
    m_bar = new QProgressBar(progressCard);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);
    progressCard->body()->addWidget(m_bar);
    m_remaining = ui::textLabel({}, progressCard, ui::TextRole::Muted);
    m_remaining->setObjectName(QStringLiteral("remainingLine"));
    m_remaining->setWordWrap(true);
    progressCard->body()->addWidget(m_remaining);
    m_referralView = new QListView(progressCard);
    m_referralView->setObjectName(QStringLiteral("referralList"));
    m_referralView->setAccessibleName(i18n().t(QStringLiteral("referral.referrals")));
    m_referralView->setFrameShape(QFrame::NoFrame);
    m_referralView->setUniformItemSizes(true);
    // The delegate is parented to the view, so it is destroyed with it.
    m_referralView->setItemDelegate(new ReferralDelegate(m_referralView));
    m_referralView->viewport()->setAutoFillBackground(false);
    // Gives the model a plain-text line per record: name, date and the same badge word the
    // delegate paints. The row's meaning is then available as text, not only as pixels.
    m_referrals->setDisplay([](const QJsonObject& r) {
        return QStringLiteral("%1, %2, %3")
            .arg(ReferralDelegate::name(r),
                 portal::frenchNumericDate(r.value(QStringLiteral("createdAt")).toString()),
                 ReferralDelegate::active(r) ? i18n().t(QStringLiteral("referral.activeBadge"))
                                             : i18n().t(QStringLiteral("marketScreen.pending2")));
    });
    m_referralView->setModel(m_referrals);
    m_referralView->setMinimumHeight(180);
    progressCard->body()->addWidget(m_referralView, 1);
    m_noReferrals = new QWidget(progressCard);
    auto* noColumn = new QVBoxLayout(m_noReferrals);
    auto* none = ui::textLabel(i18n().t(QStringLiteral("referral.none")), m_noReferrals,
                               ui::TextRole::Strong);
    none->setObjectName(QStringLiteral("noReferrals"));
    none->setAlignment(Qt::AlignCenter);
    noColumn->addWidget(none);
    auto* noHint = ui::textLabel(i18n().t(QStringLiteral("referral.noneLine")), m_noReferrals,
                                 ui::TextRole::Muted);
    noHint->setAlignment(Qt::AlignCenter);
    noColumn->addWidget(noHint);
    progressCard->body()->addWidget(m_noReferrals);
    cards->addWidget(progressCard, 3);

    auto* side = new QVBoxLayout;
    side->setSpacing(16);
    m_rewardCard = new ui::Card(i18n().t(QStringLiteral("referral.rewardTitle")), page);
    m_rewardCard->setObjectName(QStringLiteral("rewardCard"));
    side->addWidget(m_rewardCard);
    m_creditCard = new ui::Card(i18n().t(QStringLiteral("referral.balance")), page);
    m_creditCard->setObjectName(QStringLiteral("creditCard"));
    auto* creditRow = new QHBoxLayout;
    // Adds one centred amount above a muted caption as an equal-width column of the credit row,
    // and returns the amount label so showData() can fill it.
    const auto addFigure = [&](const QString& caption, const char* name) {
        auto* box = new QVBoxLayout;
        auto* value = ui::textLabel({}, m_creditCard, ui::TextRole::Amount);
        value->setObjectName(QLatin1String(name));
        value->setAlignment(Qt::AlignCenter);
        box->addWidget(value);
        auto* label = ui::textLabel(caption, m_creditCard, ui::TextRole::Muted);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(label);
        creditRow->addLayout(box, 1);
        return value;
    };
    m_creditTotal = addFigure(i18n().t(QStringLiteral("common.total")), "creditTotal");
    m_creditUsed = addFigure(i18n().t(QStringLiteral("referral.used")), "creditUsed");
    m_creditRemaining = addFigure(i18n().t(QStringLiteral("referral.left")), "creditRemaining");
    m_creditCard->body()->addLayout(creditRow);
    side->addWidget(m_creditCard);
    side->addStretch(1);
    cards->addLayout(side, 2);
    column->addLayout(cards, 1);
    m_scroll->setWidget(page);
    // Fills the widgets with empty answers so the first frame is consistent before any load. The
    // copy and share buttons start disabled, the credit card starts hidden (its total is 0), and
    // the "no referrals" block is shown.
    showData({}, {}, {}, {});
}

void ReferralPage::applyToken() {
    // The token-change helper receives the generation counter and loading flag along with the
    // stack and prompt, and load() is passed as the action it may run.
    m_token.followScreen(m_context, m_generation, m_loading, m_stack, m_prompt, [this] { load(); });
}

void ReferralPage::load() {
    // Without a token or an API there is nothing to fetch, so only the sign-in prompt shows.
    if (!m_context.hasToken() || m_context.api == nullptr) {
        m_stack->setCurrentWidget(m_prompt);
        return;
    }
    // Each load takes a new generation number. Answers from an older load still count down their
    // own Pending, but the check in settle stops them from touching the page.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_stack->setCurrentWidget(m_loader);
    // Shared state for the four answers. It is held by a shared_ptr captured in every callback, so
    // it lives until the last one has answered, whichever order they come in.
    struct Pending {
        int left = 4;
        std::optional<QString> failure;
        std::array<QJsonValue, 4> answers;
    };
    auto pending = std::make_shared<Pending>();
    const auto settle = [this, generation, pending] {
        // Runs on every answer and acts only on the last one (left reaches 0), and only if no
        // newer load has started since.
        if (--pending->left > 0 || generation != m_generation) {
            return;
        }
        m_loading = false;
        // Any single failure discards all four answers. The page then shows the empty state rather
        // than a mix of fresh and missing figures.
        if (pending->failure) {
            qWarning("Error loading referral data: %s", qPrintable(*pending->failure));
            showData({}, {}, {}, {});
        } else {
            const auto& a = pending->answers;
            showData(a[0], a[1], a[2], a[3]);
        }
        // The token may have been removed while the requests were in flight. In that case the
        // stack is left on whatever the token handling chose.
        if (m_context.hasToken()) {
            m_stack->setCurrentWidget(m_scroll);
        }
        // Emitted after every completed load of the current generation, failed or not.
        emit loaded();
    };
    // The array order (code, referrals, reward, credit) is the order of showData()'s parameters.
    // The index i captured below maps each answer back to its slot.
    const std::array<QFuture<QJsonValue>, 4> requests{
        m_context.api->getReferralCode(), m_context.api->getMyReferrals(),
        m_context.api->getMyReward(), m_context.api->getMyCredit()};
    for (size_t i = 0; i < requests.size(); ++i) {
        whenAnswered(
            this, requests[i],
            [pending, settle, i](const QJsonValue& answer) {
                pending->answers[i] = answer;
                settle();
            },
            [pending, settle](const api::HttpError& error) {
                // Keeps only the first error message. Later failures still count down, but they do
                // not overwrite it.
                if (!pending->failure) {
                    pending->failure = error.message();
                }
                settle();
            });
    }
}

void ReferralPage::showData(const QJsonValue& code, const QJsonValue& referrals,
                            const QJsonValue& reward, const QJsonValue& credit) {
    // The code comes from the object's "referralCode" field. Any other shape gives an empty code,
    // and that disables copy and share.
    m_code = code.toObject().value(QStringLiteral("referralCode")).toString();
    m_codeLabel->setText(m_code);
    m_codeLabel->setAccessibleName(m_code);
    m_copy->setEnabled(!m_code.isEmpty());
    m_share->setEnabled(!m_code.isEmpty());

    m_rewardStatus = reward.toObject();
    // Progress is derived from the reward status's "activeCount" and "target". showReward()
    // computes it again from the same object for the locked line.
    const portal::ReferralProgress progress =
        portal::referralProgress(m_rewardStatus.value(QStringLiteral("activeCount")),
                                 m_rewardStatus.value(QStringLiteral("target")));
    m_progressLine->setText(
        i18n().t(QStringLiteral("referral.active")).arg(progress.active).arg(progress.target));
    m_percent->setText(QString::number(progress.percent) + QLatin1Char('%'));
    m_bar->setValue(progress.barPercent);
    m_bar->setAccessibleName(m_percent->text());
    const QString remaining = portal::remainingLine(progress.remaining);
    m_remaining->setText(remaining);
    // Hides the remaining line when the helper returns no text, so no empty row is left in the
    // card.
    m_remaining->setVisible(!remaining.isEmpty());

    QList<QJsonObject> records;
    // Non-object entries in the array are skipped. A missing or non-array value gives no records,
    // which shows the "no referrals" block instead of the list.
    for (const QJsonValue& v : referrals.toArray()) {
        if (v.isObject()) {
            records.append(v.toObject());
        }
    }
    m_referrals->setRecords(records);
    m_referralView->setVisible(!records.isEmpty());
    m_noReferrals->setVisible(records.isEmpty());

    m_credit = credit.toObject();
    const double total = m_credit.value(QStringLiteral("credit")).toDouble();
    // The credit card shows only when the total credit is above zero. A missing field reads as 0,
    // so the card stays hidden.
    m_creditCard->setVisible(total > 0);
    m_creditTotal->setText(figure(m_credit.value(QStringLiteral("credit"))));
    m_creditUsed->setText(figure(m_credit.value(QStringLiteral("used"))));
    m_creditRemaining->setText(figure(m_credit.value(QStringLiteral("remaining"))));
    // Rebuilds the reward card after m_rewardStatus is replaced, since its contents depend on the
    // reward state.
    showReward();
}

void ReferralPage::showReward() {
    if (m_rewardBody != nullptr) {
        // Later: the claim button that asked for this may still be inside its click.
        m_rewardBody->hide();
        m_rewardBody->deleteLater();
    }
    // A new body widget is built on every call, so the card holds exactly one body at a time.
    m_rewardBody = new QWidget(m_rewardCard);
    auto* column = new QVBoxLayout(m_rewardBody);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QJsonObject reward = m_rewardStatus.value(QStringLiteral("reward")).toObject();
    const QString status = reward.value(QStringLiteral("status")).toString();
    const portal::ReferralProgress progress =
        portal::referralProgress(m_rewardStatus.value(QStringLiteral("activeCount")),
                                 m_rewardStatus.value(QStringLiteral("target")));
    const auto line = [&](const QString& text, ui::TextRole role, const char* name) {
        auto* label = ui::textLabel(text, m_rewardBody, role);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        column->addWidget(label);
        return label;
    };
    // One branch per known reward status. An unknown non-empty status leaves the body empty but
    // the card visible. An empty status hides the whole card (see below).
    if (status == QLatin1String("LOCKED")) {
        line(i18n().t(QStringLiteral("referral.locked")), ui::TextRole::Strong, "rewardTitle");
        line(portal::lockedLine(progress.remaining), ui::TextRole::Muted, "rewardLine");
    } else if (status == QLatin1String("AVAILABLE")) {
        // The deadline line appears only when the formatted date is non-empty. A missing or
        // unparseable claimDeadline skips it.
        const QString deadline =
            portal::frenchNumericDate(reward.value(QStringLiteral("claimDeadline")).toString());
        if (!deadline.isEmpty()) {
            line(i18n().t(QStringLiteral("referral.expires"), {{QStringLiteral("date"), deadline}}),
                 ui::TextRole::Muted, "rewardDeadline");
        }
        line(i18n().t(QStringLiteral("referral.choose")), ui::TextRole::Strong, "rewardTitle");
        auto* choice = new QPushButton(i18n().t(QStringLiteral("referral.reward")), m_rewardBody);
        choice->setObjectName(QStringLiteral("claimButton"));
        choice->setAccessibleName(i18n().t(QStringLiteral("referral.rewardName")));
        ui::setButtonKind(choice, ui::ButtonKind::Primary);
        // Shows the button as busy while a claim is in flight. claim() redraws the card through
        // showReward() so this takes effect.
        ui::setBusy(choice, m_claiming);
        connect(choice, &QPushButton::clicked, this, &ReferralPage::claim);
        column->addWidget(choice);
        // The error from the last failed claim is shown under the button until the next claim
        // clears it.
        if (!m_claimError.isEmpty()) {
            line(m_claimError, ui::TextRole::Error, "claimError");
        }
    } else if (status == QLatin1String("CLAIMED")) {
        line(i18n().t(QStringLiteral("referral.claimed")), ui::TextRole::Strong, "rewardTitle");
        line(i18n().t(QStringLiteral("referral.claimedLine")), ui::TextRole::Muted, "rewardLine");
    } else if (status == QLatin1String("EXPIRED")) {
        line(i18n().t(QStringLiteral("referral.expired")), ui::TextRole::Strong, "rewardTitle");
        line(i18n().t(QStringLiteral("referral.expiredLine")), ui::TextRole::Muted, "rewardLine");
    }
    m_rewardCard->body()->addWidget(m_rewardBody);
    m_rewardCard->setVisible(!status.isEmpty());
    // The labels are new on every rebuild, so start alignment is applied again to this body.
    alignLabelsToStart(m_rewardBody);
}

void ReferralPage::claim() {
    // Ignores a click while a claim is already running, or when there is no API.
    if (m_claiming || m_context.api == nullptr) {
        return;
    }
    m_claiming = true;
    m_claimError.clear();
    // Redraws at once so the claim button shows its busy state while the request runs.
    showReward();
    whenAnswered(
        this, m_context.api->claimReward(QStringLiteral("MARKETPLACE_CREDIT")),
        [this](const QJsonValue&) {
            m_claiming = false;
            load();
        },
        [this](const api::HttpError& error) {
            m_claiming = false;
            qWarning("Claim error: %s", qPrintable(error.message()));
            // Prefers the server's own message. When the server sent none, a generic translated
            // claim error is used.
            m_claimError = error.serverMessage().isEmpty()
                               ? i18n().t(QStringLiteral("referral.claimError"))
                               : error.serverMessage();
            showReward();
        });
}

// Does nothing when no code is loaded. Otherwise it copies the code and shows a "copied" label on
// the copy button for two seconds.
void ReferralPage::copyCode() {
    if (m_code.isEmpty()) {
        return;
    }
    QApplication::clipboard()->setText(m_code);
    m_copy->setText(i18n().t(QStringLiteral("referral.copiedMark")));
    m_copy->setAccessibleName(i18n().t(QStringLiteral("referral.copied")));
    // The timer uses the copy button as its context object, so Qt drops the reset if the button is
    // destroyed before the 2000 ms elapse.
    QTimer::singleShot(2000, m_copy, [copy = m_copy] {
        copy->setText(i18n().t(QStringLiteral("referral.copy")));
        copy->setAccessibleName(copy->text());
    });
}

// A layout direction switch changes which side is the start, so every label's alignment is
// recomputed before the base handler runs.
void ReferralPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignLabelsToStart(this);
    }
    QWidget::changeEvent(event);
}

} // namespace kelvaro::pages
