/*
 * A search field that is a QLineEdit with two side actions: a disabled magnifier at the leading
 * edge and a clear action at the trailing edge. The constructor finds the tool buttons QLineEdit
 * creates for those actions and names them. retranslateUi and the focus setup both look them up by
 * those names. Only user edits and the clear action emit valueChanged. setValue only updates the
 * text and the clear button's visibility. The clear action is hidden whenever the text is empty.
 * Labels are rebuilt on every language change unless the caller has set its own placeholder.
 */
#include "components/ui/SearchInput.h"

#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"

#include <QAction>
#include <QEvent>
#include <QToolButton>

namespace kelvaro::ui {

SearchInput::SearchInput(QWidget* parent)
    : QLineEdit(parent)
    , m_search(new QAction(symbols::icon(symbols::Symbol::Search, theme::Muted), QString(), this))
    , m_clear(new QAction(symbols::icon(symbols::Symbol::Close, theme::Muted), QString(), this)) {
    setObjectName(QStringLiteral("searchInput"));
    m_search->setEnabled(false); // a symbol, not a button
    m_clear->setObjectName(QStringLiteral("searchClear"));
    addAction(m_search, QLineEdit::LeadingPosition);
    addAction(m_clear, QLineEdit::TrailingPosition);
    // QLineEdit draws its side actions as tool buttons outside the tab order: the clear button
    // joins it, so the keyboard reaches it too.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        // QLineEdit gives each side action its own tool button with that action as its default
        // action, so matching on defaultAction tells the two buttons apart.
        if (button->defaultAction() == m_clear) {
            button->setObjectName(QStringLiteral("searchClearButton"));
            button->setFocusPolicy(Qt::TabFocus);
        } else if (button->defaultAction() == m_search) {
            button->setObjectName(QStringLiteral("searchSymbol"));
            button->setFocusPolicy(Qt::NoFocus);
        }
    }
    // textEdited fires only for user input, not for setText, which is why setValue emits nothing.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& value) {
        updateClearButton();
        emit valueChanged(value);
    });
    connect(m_clear, &QAction::triggered, this, [this] {
        // The button is hidden when the text is empty, but the action can still be triggered, and
        // this keeps a second "" from being emitted.
        if (text().isEmpty()) {
            return;
        }
        clear();
        updateClearButton();
        // Focus goes back to the field so the user can type again right away.
        setFocus();
        emit valueChanged(QString());
    });
    updateClearButton();
    retranslateUi();
}

void SearchInput::setValue(const QString& value) {
    // Setting identical text would still reset the cursor and selection, so an unchanged value is
    // left alone.
    if (value != text()) {
        setText(value);
    }
    // Runs even when the text is unchanged, so the clear button matches the current text after any
    // setValue.
    updateClearButton();
}

void SearchInput::setPlaceholder(const QString& placeholder) {
    // From here on retranslateUi leaves the placeholder and accessible name to the caller.
    m_placeholderSet = true;
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
}

void SearchInput::changeEvent(QEvent* event) {
    // The labels are rebuilt before the base class handles the event.
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QLineEdit::changeEvent(event);
}

void SearchInput::retranslateUi() {
    // The same translated word serves as the default placeholder stem and as the magnifier's
    // accessible name.
    const QString search = i18n().t(QStringLiteral("common.search"));
    if (!m_placeholderSet) {
        setPlaceholderText(search + QStringLiteral("..."));
        setAccessibleName(placeholderText());
    }
    // Screen readers list the side symbols as buttons: each says what it is.
    if (auto* symbol = findChild<QToolButton*>(QStringLiteral("searchSymbol"))) {
        symbol->setAccessibleName(search);
    }
    const QString clearText = i18n().t(QStringLiteral("common.clearSearch"));
    m_clear->setText(clearText);
    m_clear->setToolTip(clearText);
    if (auto* button = findChild<QToolButton*>(QStringLiteral("searchClearButton"))) {
        button->setAccessibleName(clearText);
    }
}

void SearchInput::updateClearButton() {
    // Hidden on empty text, so there is never a clear button with nothing to clear.
    m_clear->setVisible(!text().isEmpty());
}

} // namespace kelvaro::ui
