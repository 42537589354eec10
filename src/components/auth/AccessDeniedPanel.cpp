/*
 * Shows a centred notice that the current page is not allowed: a 48-pixel shield symbol in the
 * danger colour above a title and an explanation. The texts are set in retranslateUi(), at
 * construction and again on each language change.
 */
#include "components/auth/AccessDeniedPanel.h"

#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "pages/auth/AuthForms.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvaro::auth {

AccessDeniedPanel::AccessDeniedPanel(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("accessDeniedPanel"));
    auto* layout = new QVBoxLayout(this);
    // Equal stretches above and below keep the symbol and both labels vertically centred as the
    // panel grows.
    layout->addStretch(1);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(pages::shieldIcon(ui::theme::Danger, 48).pixmap(48, 48));
    symbol->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("accessDeniedTitle"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("accessDeniedText"));
    ui::setTextRole(m_title, ui::TextRole::PageTitle);
    ui::setTextRole(m_text, ui::TextRole::Muted);
    // Both labels show plain text, centred and wrapped, so long translations do not widen the
    // panel.
    for (QLabel* label : {m_title, m_text}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    layout->addWidget(symbol);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    layout->addStretch(1);
    retranslateUi();
}

void AccessDeniedPanel::changeEvent(QEvent* event) {
    // Only the two text labels are updated here; the shield pixmap is drawn once at construction
    // and does not change with the language.
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void AccessDeniedPanel::retranslateUi() {
    m_title->setText(
        i18n().t(QStringLiteral("localAuth.accessDenied"), QStringLiteral("Accès refusé")));
    m_text->setText(i18n().t(QStringLiteral("localAuth.noPermission"),
                             QStringLiteral("Vous n'avez pas les permissions nécessaires pour "
                                            "accéder à cette page.")));
}

} // namespace kelvaro::auth
