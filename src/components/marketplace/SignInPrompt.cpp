/*
 * Builds two centred notice panels from one card shape: a heading, a muted wrapping line and a
 * single primary button. SignInPrompt forwards its button's click as configureRequested for its
 * owner to handle. SessionExpiredPanel calls requestReload itself and takes its line from the
 * caller.
 */
#include "components/marketplace/SignInPrompt.h"

#include "components/ui/Card.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "store/Reload.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::marketplace {

namespace {

// The caller creates the button, and the card's layout reparents it. Its current text becomes its
// accessible name, so the text must be set before this call.
ui::Card* promptCard(QWidget* parent, const QString& heading, const QString& line,
                     QPushButton* action) {
    auto* card = new ui::Card(parent);
    card->setMaximumWidth(560);
    auto* title = new QLabel(heading, card);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    ui::setTextRole(title, ui::TextRole::SectionTitle);
    auto* text = new QLabel(line, card);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    ui::setTextRole(text, ui::TextRole::Muted);
    ui::setButtonKind(action, ui::ButtonKind::Primary);
    action->setAccessibleName(action->text());
    card->body()->setSpacing(12);
    card->body()->addWidget(title);
    card->body()->addWidget(text);
    card->body()->addWidget(action, 0, Qt::AlignCenter);
    return card;
}

// The stretches of 1 above and 2 below put the card a third of the way down the free height rather
// than at the exact middle.
void centre(QWidget* self, QWidget* card) {
    auto* layout = new QVBoxLayout(self);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addWidget(card, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

} // namespace

SignInPrompt::SignInPrompt(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("signInPrompt"));
    // Created without a parent; adding it to the card's layout in promptCard gives it one.
    auto* configure = new QPushButton(i18n().t(QStringLiteral("marketScreen.setUp")));
    configure->setObjectName(QStringLiteral("configureAccessButton"));
    connect(configure, &QPushButton::clicked, this, &SignInPrompt::configureRequested);
    centre(this, promptCard(this, i18n().t(QStringLiteral("marketScreen.reach")),
                            i18n().t(QStringLiteral("marketScreen.reachLine")), configure));
}

SessionExpiredPanel::SessionExpiredPanel(const QString& line, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sessionExpiredPanel"));
    // Unlike the sign-in button, this click goes to no signal: it asks for the reload directly.
    auto* reload = new QPushButton(i18n().t(QStringLiteral("marketScreen.reload")));
    reload->setObjectName(QStringLiteral("reloadButton"));
    connect(reload, &QPushButton::clicked, this, [] { requestReload(); });
    centre(this, promptCard(this, i18n().t(QStringLiteral("marketScreen.expired")), line, reload));
}

} // namespace kelvaro::marketplace
