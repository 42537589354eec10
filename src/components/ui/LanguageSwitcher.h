#pragma once

#include <QToolButton>

class QMenu;

namespace kelvaro::ui {

// A button with a globe and the current language's flag; its menu lists English, Français and
// العربية, each with its flag, the current one checked. Choosing one changes the language.
// While shown, and on every change, it sets its window's layout direction to the language's
// (screens outside the main layout, which has the switcher, set left to right themselves).
class LanguageSwitcher : public QToolButton {
    Q_OBJECT
public:
    explicit LanguageSwitcher(QWidget* parent = nullptr);

    // The offered language whose flag is shown: the current language's primary subtag when
    // offered, else "en".
    QString shownLanguage() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslateUi();
    void refresh();
    void applyDirection();

    QMenu* m_menu;
};

} // namespace kelvaro::ui
