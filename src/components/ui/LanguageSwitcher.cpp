/*
 * The menu gets one checkable action per entry of I18n::languages(), grouped so only one action is
 * checked, and triggering an action sets the language. On languageChanged, refresh() re-checks the
 * matching action and redraws the globe-and-flag icon, and applyDirection() sets the window's
 * layout direction. The LanguageChange event only updates the translated tooltip and title.
 * showEvent applies the direction again, since the window may differ once the button is placed and
 * shown.
 */
#include "components/ui/LanguageSwitcher.h"

#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"

#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QPainter>

namespace kelvaro::ui {

namespace {

QString primarySubtag(const QString& code) {
    // Keeps the part before the first '-' or '_': "fr-CA" gives "fr", "ar_EG" gives "ar".
    return code.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
}

QIcon buttonIcon(const QString& languageCode) {
    QIcon icon;
    // One pixmap at ratio 1 and one at ratio 2, so the icon stays sharp on dense screens. The
    // globe fills x 0 to 18 and the flag x 22 to 43, within the 44 by 20 icon size.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(44, 20) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        symbols::paintSymbol(painter, QRectF(0, 1, 18, 18), symbols::Symbol::Globe, theme::Muted);
        symbols::paintFlag(painter, QRectF(22, 3, 21, 14), languageCode);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

LanguageSwitcher::LanguageSwitcher(QWidget* parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("languageSwitcher"));
    // A click opens the menu directly; there is no separate default action.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(44, 20));
    setFocusPolicy(Qt::StrongFocus);
    setMenu(m_menu);
    // The globe already says "choose": the style sheet draws no arrow over the flag.

    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const I18n::Language& language : I18n::languages()) {
        QAction* action = m_menu->addAction(QIcon(symbols::flag(language.code, QSize(21, 14), 2.0)),
                                            language.name);
        action->setObjectName(QStringLiteral("language-") + language.code);
        action->setData(language.code);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [code = language.code] { i18n().setLanguage(code); });
    }
    connect(&i18n(), &I18n::languageChanged, this, [this] {
        refresh();
        applyDirection();
    });
    refresh();
    retranslateUi();
}

QString LanguageSwitcher::shownLanguage() const {
    const QString primary = primarySubtag(i18n().language());
    for (const I18n::Language& language : I18n::languages()) {
        // A current language whose primary subtag is not in languages() falls back to "en".
        if (language.code == primary) {
            return primary;
        }
    }
    return QStringLiteral("en");
}

void LanguageSwitcher::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QToolButton::changeEvent(event);
}

void LanguageSwitcher::showEvent(QShowEvent* event) {
    applyDirection();
    QToolButton::showEvent(event);
}

void LanguageSwitcher::retranslateUi() {
    const QString title = i18n().t(QStringLiteral("language.title"));
    setToolTip(title);
    setAccessibleName(title);
    m_menu->setTitle(title);
}

void LanguageSwitcher::refresh() {
    const QString primary = primarySubtag(i18n().language());
    for (QAction* action : m_menu->actions()) {
        // Matching on the primary subtag lets a regional code check its base language. An
        // unoffered language checks no action, while the icon shows the "en" flag.
        action->setChecked(action->data().toString() == primary);
    }
    setIcon(buttonIcon(shownLanguage()));
}

void LanguageSwitcher::applyDirection() {
    if (QWidget* top = window()) {
        // The direction goes to the whole top-level window, not just this button.
        top->setLayoutDirection(i18n().layoutDirection());
    }
}

} // namespace kelvaro::ui
