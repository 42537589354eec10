/*
 * Builds a small modal calculator: a large right-aligned plain-text display above a four-by-four
 * key grid and a full-width equals key. Every key, clicked or typed, goes through press(). press()
 * hands the ASCII key string to the Calculator object and then copies that object's display() text
 * into the label, so the label only shows what Calculator reports. Keyboard input is caught by an
 * event filter on the content widget and on each button. The filter maps Return, Enter and "=" to
 * "=", Delete, Backspace and c to "C", digits, point and operators to themselves, and comma to
 * point.
 */
#include "pages/pos/CalculatorModal.h"

#include "components/ui/Style.h"
#include "i18n/I18n.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pos {

CalculatorModal::CalculatorModal(QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Sm) {
    setObjectName(QStringLiteral("calculatorModal"));
    setTitle(i18n().t(QStringLiteral("counter.calculator")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    m_display = new QLabel(m_calculator.display(), content);
    m_display->setObjectName(QStringLiteral("calculatorDisplay"));
    m_display->setTextFormat(Qt::PlainText);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Figures read left to right in every language.
    m_display->setLayoutDirection(Qt::LeftToRight);
    ui::setTextRole(m_display, ui::TextRole::Amount);
    QFont big = m_display->font();
    // Doubles the inherited point size, so a 10pt font becomes 20pt.
    big.setPointSizeF(big.pointSizeF() * 2);
    m_display->setFont(big);
    column->addWidget(m_display);

    auto* grid = new QGridLayout;
    // Laid out left to right like any calculator, whatever the screen's direction.
    auto* keys = new QWidget(content);
    keys->setLayoutDirection(Qt::LeftToRight);
    keys->setLayout(grid);
    // These ASCII strings are what press() and Calculator receive. The row index becomes the grid
    // row and the position in the row becomes the grid column.
    const QList<QStringList> rows{
        {"7", "8", "9", "/"}, {"4", "5", "6", "*"}, {"1", "2", "3", "-"}, {"0", ".", "C", "+"}};
    // Only the three operators get typographic glyphs, for the label and the accessible name. The
    // key passed to press() stays ASCII, so the × button still sends "*".
    const auto shown = [](const QString& key) {
        if (key == QLatin1String("/")) {
            return QStringLiteral("÷");
        }
        if (key == QLatin1String("*")) {
            return QStringLiteral("×");
        }
        if (key == QLatin1String("-")) {
            return QStringLiteral("−");
        }
        return key;
    };
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QString key = rows.at(r).at(c);
            auto* b = new QPushButton(shown(key), keys);
            // The object name uses the ASCII key, so the × button is named calculatorKey_*.
            b->setObjectName(QStringLiteral("calculatorKey_") + key);
            b->setAccessibleName(shown(key));
            b->setMinimumHeight(44);
            // The key is captured by value, so each button keeps its own string after the loop
            // variable is gone.
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(b, r, c);
        }
    }
    auto* equals = new QPushButton(QStringLiteral("="), keys);
    equals->setObjectName(QStringLiteral("calculatorKey_="));
    equals->setAccessibleName(QStringLiteral("="));
    equals->setMinimumHeight(44);
    ui::setButtonKind(equals, ui::ButtonKind::Primary);
    connect(equals, &QPushButton::clicked, this, [this] { press(QStringLiteral("=")); });
    // Equals goes in row rows.size(), which is 4, spanning one row and four columns below the
    // digits.
    grid->addWidget(equals, int(rows.size()), 0, 1, 4);
    column->addWidget(keys);
    setContent(content);
    // Key presses reach the focused widget first, so each button needs the filter as well as the
    // content. findChildren runs after every button, equals included, has been created.
    content->installEventFilter(this);
    for (QPushButton* b : keys->findChildren<QPushButton*>()) {
        b->installEventFilter(this);
    }
}

// Only KeyPress is handled here. Other events and unmatched keys go on to the Modal filter.
bool CalculatorModal::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            text == QLatin1String("=")) {
            press(QStringLiteral("="));
            return true;
        }
        // The comparison ignores case, so both "c" and "C" clear.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace ||
            text.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0) {
            press(QStringLiteral("C"));
            return true;
        }
        // The one-character test matters because a modifier key alone gives empty text, and every
        // string contains the empty string, so without it an empty key would be pressed.
        if (text.size() == 1 && QStringLiteral("0123456789.+-*/").contains(text)) {
            press(text);
            return true;
        }
        // Comma is accepted as the decimal point, for keyboards whose decimal key types a comma.
        if (text == QLatin1String(",")) {
            press(QStringLiteral("."));
            return true;
        }
    }
    return ui::Modal::eventFilter(watched, event);
}

// Public, so code outside the dialog can drive the calculator. The display is refreshed after
// every key.
void CalculatorModal::press(const QString& key) {
    m_calculator.press(key);
    m_display->setText(m_calculator.display());
}

} // namespace kelvaro::pos
