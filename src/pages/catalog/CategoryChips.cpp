/*
 * Shows chips in a wrapping flow layout and rebuilds every chip widget from the stored list
 * whenever the list, the editable flag or the language changes. Each chip is a framed label; while
 * editable it also gets a pencil and a trash button, which emit editRequested or deleteRequested
 * with the chip's id.
 */
#include "pages/catalog/CategoryChips.h"

#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "pages/common/FlowLayout.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kelvaro::pages::catalog {

CategoryChips::CategoryChips(QWidget* parent)
    : QWidget(parent)
    , m_flow(new FlowLayout(this, 8)) {}

void CategoryChips::setChips(const QList<Chip>& chips) {
    m_chips = chips;
    rebuild();
}

void CategoryChips::setEditable(bool editable) {
    m_editable = editable;
    rebuild();
}

void CategoryChips::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        rebuild(); // the buttons' hints
    }
    QWidget::changeEvent(event);
}

void CategoryChips::rebuild() {
    // Clears the flow first, so each rebuild starts from an empty layout.
    m_flow->clear();
    // The hint texts are looked up once per rebuild and shared by every chip.
    const QString edit = i18n().t(QStringLiteral("common.edit"));
    const QString remove = i18n().t(QStringLiteral("common.delete"));
    for (const Chip& chip : std::as_const(m_chips)) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("categoryChip"));
        frame->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(10, 2, 4, 2);
        row->setSpacing(2);
        auto* label = new QLabel(chip.label, frame);
        label->setObjectName(QStringLiteral("categoryChipLabel"));
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label);
        if (m_editable) {
            // The id is copied so the click handlers below keep it after a later setChips replaces
            // m_chips.
            const QString id = chip.id;
            // Capturing by reference works only because the helper runs right away, inside this
            // iteration.
            auto button = [&](const QString& symbol, const QColor& colour, const QString& hint,
                              const char* name) {
                auto* b = new QToolButton(frame);
                b->setObjectName(QLatin1String(name));
                b->setIcon(ui::symbols::icon(symbol, colour, 14));
                b->setAutoRaise(true);
                b->setToolTip(hint);
                // The chip's label is added so a screen reader can tell the many edit and delete
                // buttons apart.
                b->setAccessibleName(hint + QLatin1Char(' ') + chip.label);
                ui::setButtonKind(b, ui::ButtonKind::Ghost);
                row->addWidget(b);
                return b;
            };
            connect(button(QStringLiteral("pencil"), ui::theme::Muted, edit, "editChipButton"),
                    &QToolButton::clicked, this, [this, id] { emit editRequested(id); });
            connect(button(QStringLiteral("trash"), ui::theme::Danger, remove, "deleteChipButton"),
                    &QToolButton::clicked, this, [this, id] { emit deleteRequested(id); });
        }
        m_flow->addWidget(frame);
    }
    // The number of chips, and so the wrapped height, may have changed, so the size hint is
    // recomputed.
    updateGeometry();
}

} // namespace kelvaro::pages::catalog
