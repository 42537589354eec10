/*
 * Builds one cart row: the name and amount on top, and below them the detail text with the minus,
 * quantity, plus, discount and remove controls, followed by a hidden discount editor. The widget
 * keeps no cart logic. It emits quantityRequested, removeRequested, editorToggled and
 * discountChosen, and the owner applies the change and pushes the new state back through setLine,
 * together with the line's computed discount and amount. Between calls it keeps only the line id,
 * the quantity and the chosen editor type. setLine refreshes these but leaves the quantity field
 * and the editor alone while the user is working in them.
 */
#include "pages/pos/CartLineWidget.h"

#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/pos/PosLogic.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pos {

namespace {

// The tooltip and the accessible name share the hint, so buttons showing only a symbol still have
// a readable name. StrongFocus makes them reachable by both Tab and click.
QToolButton* smallButton(const QString& text, const QString& hint, const char* name,
                         QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoRaise(true);
    return button;
}

// Plain text, so names coming from data are never read as rich text.
QLabel* plainLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CartLineWidget::CartLineWidget(QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("cartLine"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    m_name = plainLabel("cartLineName", this);
    m_name->setWordWrap(true);
    ui::setTextRole(m_name, ui::TextRole::Strong);
    m_amount = plainLabel("cartLineAmount", this);
    ui::setTextRole(m_amount, ui::TextRole::Amount);
    top->addWidget(m_name, 1);
    top->addWidget(m_amount);
    column->addLayout(top);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    m_detail = plainLabel("cartLineDetail", this);
    ui::setTextRole(m_detail, ui::TextRole::Muted);
    m_minus = smallButton(QStringLiteral("−"), QStringLiteral("−"), "cartLineMinus", this);
    m_quantityField = new QLineEdit(this);
    m_quantityField->setObjectName(QStringLiteral("cartLineQuantity"));
    m_quantityField->setAccessibleName(i18n().t(QStringLiteral("counter.qty")));
    m_quantityField->setFixedWidth(48);
    m_quantityField->setAlignment(Qt::AlignCenter);
    m_plus = smallButton(QStringLiteral("+"), QStringLiteral("+"), "cartLinePlus", this);
    m_discount = smallButton(QStringLiteral("%"), i18n().t(QStringLiteral("counter.lineDiscount")),
                             "cartLineDiscount", this);
    m_remove = smallButton(QStringLiteral("✕"), i18n().t(QStringLiteral("common.delete")),
                           "cartLineRemove", this);
    bottom->addWidget(m_detail, 1);
    bottom->addWidget(m_minus);
    bottom->addWidget(m_quantityField);
    bottom->addWidget(m_plus);
    bottom->addWidget(m_discount);
    bottom->addWidget(m_remove);
    column->addLayout(bottom);

    m_editor = new QFrame(this);
    m_editor->setObjectName(QStringLiteral("cartLineEditor"));
    auto* editor = new QVBoxLayout(m_editor);
    editor->setContentsMargins(8, 6, 8, 6);
    auto* editorTitle = plainLabel("cartLineEditorTitle", m_editor);
    editorTitle->setText(i18n().t(QStringLiteral("counter.lineDiscountLong")));
    ui::setTextRole(editorTitle, ui::TextRole::Muted);
    editor->addWidget(editorTitle);
    auto* editorRow = new QHBoxLayout;
    m_percent = new QPushButton(QStringLiteral("%"), m_editor);
    m_percent->setObjectName(QStringLiteral("lineDiscountPercent"));
    m_fixed = new QPushButton(QStringLiteral("TND"), m_editor);
    m_fixed->setObjectName(QStringLiteral("lineDiscountFixed"));
    // Both buttons are checkable. chooseEditorType keeps at most one of them checked.
    for (QPushButton* b : {m_percent, m_fixed}) {
        b->setCheckable(true);
        b->setAccessibleName(b->text());
        ui::setButtonKind(b, ui::ButtonKind::Secondary);
    }
    m_value = new QLineEdit(m_editor);
    m_value->setObjectName(QStringLiteral("lineDiscountValue"));
    m_value->setAccessibleName(i18n().t(QStringLiteral("counter.lineDiscountLong")));
    m_ok = new QPushButton(QStringLiteral("OK"), m_editor);
    m_ok->setObjectName(QStringLiteral("lineDiscountOk"));
    m_ok->setAccessibleName(m_ok->text());
    ui::setButtonKind(m_ok, ui::ButtonKind::Primary);
    editorRow->addWidget(m_percent);
    editorRow->addWidget(m_fixed);
    editorRow->addWidget(m_value, 1);
    editorRow->addWidget(m_ok);
    editor->addLayout(editorRow);
    column->addWidget(m_editor);
    // The editor starts hidden. isEditorOpen reads isHidden, so it reports this explicit state
    // even while the row itself is not on screen.
    m_editor->hide();

    // The widget does not clamp, so minus at quantity 1 requests 0 and the owner decides what
    // follows.
    connect(m_minus, &QToolButton::clicked, this,
            [this] { emit quantityRequested(m_quantity - 1); });
    connect(m_plus, &QToolButton::clicked, this,
            [this] { emit quantityRequested(m_quantity + 1); });
    // The parsed number is truncated by the qint64 conversion, so 2.7 becomes 2. Nothing is
    // emitted when the result equals the current quantity, so leaving the field untouched sends no
    // request.
    connect(m_quantityField, &QLineEdit::editingFinished, this, [this] {
        const auto typed = qint64(parseNumber(m_quantityField->text()));
        if (typed != m_quantity) {
            emit quantityRequested(typed);
        }
    });
    connect(m_remove, &QToolButton::clicked, this, &CartLineWidget::removeRequested);
    // The button does not show the editor itself. It only emits editorToggled, and visibility
    // changes when the owner calls setEditorOpen.
    connect(m_discount, &QToolButton::clicked, this, &CartLineWidget::editorToggled);
    connect(m_percent, &QPushButton::clicked, this,
            [this] { chooseEditorType(QStringLiteral("percentage")); });
    connect(m_fixed, &QPushButton::clicked, this,
            [this] { chooseEditorType(QStringLiteral("fixed")); });
    // Nothing is emitted until a type has been chosen. The same handler serves the OK click and
    // Return in the value field.
    const auto confirm = [this] {
        if (!m_editorType.isEmpty()) {
            emit discountChosen(m_editorType, parseAmount(m_value->text()));
        }
    };
    connect(m_ok, &QPushButton::clicked, this, confirm);
    connect(m_value, &QLineEdit::returnPressed, this, confirm);
}

// Stores the id and quantity that the buttons and field use for their later requests.
void CartLineWidget::setLine(const CartItemData& line, double discount, double amount) {
    m_id = line.id;
    m_quantity = line.quantity;
    m_name->setText(line.name);
    QString detail = money::format(line.price, money::Currency::None) + QStringLiteral(" TND x ") +
                     QString::number(line.quantity);
    // A discount of 0.005 or less is treated as none and is left out of the detail text.
    if (discount > 0.005) {
        detail += QStringLiteral(" (-") + money::format(discount, money::Currency::None) +
                  QLatin1Char(')');
    }
    m_detail->setText(detail);
    m_amount->setText(money::format(amount, money::Currency::None) + QStringLiteral(" TND"));
    // The field is not overwritten while it has focus, so a refresh that arrives while someone is
    // typing does not replace their input.
    if (!m_quantityField->hasFocus()) {
        m_quantityField->setText(QString::number(line.quantity));
    }
    // While the editor is visible, the pending type and value are kept. When it is hidden, both
    // reload from the line: the type, or empty if there is none, and the value only when it is
    // above zero.
    if (!m_editor->isVisible()) {
        m_editorType = line.discountType.value_or(QString());
        m_value->setText(line.discountValue && *line.discountValue > 0
                             ? QString::number(*line.discountValue)
                             : QString());
    }
}

// An empty type unchecks both buttons and hides the value field and OK, leaving only the type
// choice. The placeholder is "10" for percentage and "5.00" for any other type.
void CartLineWidget::chooseEditorType(const QString& type) {
    m_editorType = type;
    m_percent->setChecked(type == QLatin1String("percentage"));
    m_fixed->setChecked(type == QLatin1String("fixed"));
    m_value->setPlaceholderText(type == QLatin1String("percentage") ? QStringLiteral("10")
                                                                    : QStringLiteral("5.00"));
    m_value->setVisible(!type.isEmpty());
    m_ok->setVisible(!type.isEmpty());
    if (!type.isEmpty()) {
        m_value->setFocus();
    }
}

// Opening reapplies the stored type, so the buttons and value field match the line's discount.
// setDown keeps the % button drawn pressed while the editor is open.
void CartLineWidget::setEditorOpen(bool open) {
    if (open) {
        chooseEditorType(m_editorType); // opened with the line's current discount
    }
    m_editor->setVisible(open);
    m_discount->setDown(open);
}

bool CartLineWidget::isEditorOpen() const {
    return !m_editor->isHidden();
}

} // namespace kelvaro::pos
