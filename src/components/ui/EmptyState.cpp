/*
 * The constructor builds one centred column: a stretch, the symbol disc, a gap, the title, the
 * description, and a closing stretch. The two equal stretches keep the group vertically centred.
 * The description stays hidden until it gets non-empty text. setAction inserts its widget just
 * above the closing stretch.
 */
#include "components/ui/EmptyState.h"

#include "components/ui/Style.h"
#include "components/ui/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kelvaro::ui {

namespace {

class SymbolDisc : public QWidget {
public:
    // A fixed 64-pixel grey circle with a 28-pixel symbol at offset 18, which centres it: 18 + 28
    // + 18 = 64.
    SymbolDisc(symbols::Symbol symbol, QWidget* parent)
        : QWidget(parent)
        , m_symbol(symbol) {
        setFixedSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::MutedBackground);
        p.drawEllipse(rect());
        symbols::paintSymbol(p, QRectF(18, 18, 28, 28), m_symbol, theme::Muted, layoutDirection());
    }

private:
    symbols::Symbol m_symbol;
};

} // namespace

EmptyState::EmptyState(symbols::Symbol symbol, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_description(new QLabel(this))
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("emptyState"));
    m_layout->setContentsMargins(24, 48, 24, 48);
    m_layout->setSpacing(8);
    m_layout->addStretch(1);
    m_layout->addWidget(new SymbolDisc(symbol, this), 0, Qt::AlignHCenter);
    m_layout->addSpacing(8);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_description->setObjectName(QStringLiteral("emptyStateDescription"));
    for (QLabel* label : {m_title, m_description}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        m_layout->addWidget(label);
    }
    setTextRole(m_title, TextRole::SectionTitle);
    setTextRole(m_description, TextRole::Muted);
    // Hidden until setDescription receives non-empty text.
    m_description->hide();
    m_layout->addStretch(1);
}

void EmptyState::setTitle(const QString& title) {
    m_title->setText(title);
}

void EmptyState::setDescription(const QString& description) {
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

void EmptyState::setAction(QWidget* action) {
    // Deleting a null m_action does nothing. Deleting a widget also removes it from the layout.
    delete m_action;
    m_action = action;
    if (action) {
        // count() - 1 is the closing stretch, so the action sits below the description and the
        // stretch stays last.
        m_layout->insertWidget(m_layout->count() - 1, action, 0, Qt::AlignHCenter);
    }
}

} // namespace kelvaro::ui
