/*
 * Draws a pager row: a muted summary label, a stretch, then a previous arrow, a pool of seven page
 * buttons and a next arrow. setPages stores the state, and rebuild maps pageButtons' list onto the
 * pool, hiding the buttons it doesn't need. retranslateUi sets the arrows' names and
 * direction-aware icons. Clicks only emit pageChanged; the page moves when the owner calls
 * setPages.
 */
#include "components/ui/Pagination.h"

#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kelvaro::ui {

namespace {
// Seven is the longest list pageButtons returns: 1, ellipsis, three pages, ellipsis, last.
constexpr int MaxPageButtons = 7;
}

QList<int> Pagination::pageButtons(int current, int pages) {
    QList<int> buttons;
    // Examples for 10 pages: current 2 gives 1 2 3 4 … 10, current 9 gives 1 … 7 8 9 10, and
    // current 5 gives 1 … 4 5 6 … 10. Five pages or fewer are all listed.
    if (pages <= 5) {
        for (int page = 1; page <= pages; ++page) {
            buttons << page;
        }
    } else if (current <= 3) {
        buttons << 1 << 2 << 3 << 4 << Ellipsis << pages;
    } else if (current >= pages - 2) {
        buttons << 1 << Ellipsis << pages - 3 << pages - 2 << pages - 1 << pages;
    } else {
        buttons << 1 << Ellipsis << current - 1 << current << current + 1 << Ellipsis << pages;
    }
    return buttons;
}

QString Pagination::summary(int current, int itemsPerPage, int totalItems) {
    // With 10 per page and 23 items, page 2 gives 11 to 20, and page 3 gives 21 to min(30, 23) =
    // 23.
    const int first = (current - 1) * itemsPerPage + 1;
    const int last = std::min(current * itemsPerPage, totalItems);
    // Plain digits in every language, as shop tills and receipts print them.
    return i18n().t(QStringLiteral("pagination.summary"),
                    {{QStringLiteral("first"), QString::number(first)},
                     {QStringLiteral("last"), QString::number(last)},
                     {QStringLiteral("total"), QString::number(totalItems)}});
}

Pagination::Pagination(QWidget* parent)
    : QWidget(parent)
    , m_summary(new QLabel(this))
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this)) {
    setObjectName(QStringLiteral("pagination"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    m_summary->setObjectName(QStringLiteral("paginationSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    setTextRole(m_summary, TextRole::Muted);
    row->addWidget(m_summary);
    row->addStretch(1);

    m_previous->setObjectName(QStringLiteral("pagePrevious"));
    m_next->setObjectName(QStringLiteral("pageNext"));
    row->addWidget(m_previous);
    for (int i = 0; i < MaxPageButtons; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("pageButton"));
        button->setCheckable(true);
        button->setMinimumSize(36, 32);
        connect(button, &QToolButton::clicked, this, [this, button] {
            // A checkable button toggles itself on click; this sets its check back to match the
            // current page until the owner calls setPages.
            button->setChecked(button->property("page").toInt() == m_current);
            const int page = button->property("page").toInt();
            // The ellipsis (0) and the page already shown emit nothing.
            if (page != Pagination::Ellipsis && page != m_current) {
                emit pageChanged(page);
            }
        });
        m_pageButtons << button;
        row->addWidget(button);
    }
    row->addWidget(m_next);
    for (QToolButton* arrow : {m_previous, m_next}) {
        arrow->setFocusPolicy(Qt::StrongFocus);
        arrow->setMinimumSize(32, 32);
    }
    // They are emitted only while enabled, and rebuild enables them only for targets within 1 to
    // m_pages.
    connect(m_previous, &QToolButton::clicked, this, [this] { emit pageChanged(m_current - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { emit pageChanged(m_current + 1); });
    retranslateUi();
    rebuild();
}

void Pagination::setPages(int current, int pages, int totalItems, int itemsPerPage) {
    m_current = current;
    m_pages = pages;
    m_totalItems = totalItems;
    // A non-positive page size falls back to 10, so the summary's arithmetic keeps a real page
    // size.
    m_itemsPerPage = itemsPerPage > 0 ? itemsPerPage : 10;
    rebuild();
}

void Pagination::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        retranslateUi(); // the arrows point the other way
    }
    QWidget::changeEvent(event);
}

void Pagination::rebuild() {
    // One page or none hides the whole row and skips the rest.
    setVisible(m_pages > 1);
    if (m_pages <= 1) {
        return;
    }
    m_summary->setVisible(m_totalItems > 0);
    if (m_totalItems > 0) {
        m_summary->setText(summary(m_current, m_itemsPerPage, m_totalItems));
    }
    m_previous->setEnabled(m_current > 1);
    m_next->setEnabled(m_current < m_pages);
    const QList<int> pages = pageButtons(m_current, m_pages);
    // Entry i of the list goes to pool button i; buttons past the end of the list are hidden.
    for (int i = 0; i < m_pageButtons.size(); ++i) {
        QToolButton* button = m_pageButtons.at(i);
        if (i >= pages.size()) {
            button->hide();
            continue;
        }
        const int page = pages.at(i);
        const bool ellipsis = page == Ellipsis;
        button->setProperty("page", page);
        // The object name switches between pageButton and pageEllipsis, and the ellipsis is drawn
        // flat and left out of the tab order.
        button->setObjectName(ellipsis ? QStringLiteral("pageEllipsis")
                                       : QStringLiteral("pageButton"));
        button->setText(ellipsis ? QStringLiteral("...") : QString::number(page));
        button->setAccessibleName(button->text());
        button->setChecked(page == m_current);
        button->setAutoRaise(ellipsis);
        button->setFocusPolicy(ellipsis ? Qt::NoFocus : Qt::StrongFocus);
        button->show();
    }
}

void Pagination::retranslateUi() {
    const QString previous = i18n().t(QStringLiteral("pagination.previous"));
    const QString next = i18n().t(QStringLiteral("pagination.next"));
    m_previous->setAccessibleName(previous);
    m_previous->setToolTip(previous);
    m_next->setAccessibleName(next);
    m_next->setToolTip(next);
    // The icons are drawn for the current layout direction, so a change of direction needs them
    // built again.
    m_previous->setIcon(
        symbols::icon(symbols::Symbol::ChevronStart, theme::Text, 16, layoutDirection()));
    m_next->setIcon(symbols::icon(symbols::Symbol::ChevronEnd, theme::Text, 16, layoutDirection()));
    // These are the same conditions as in rebuild, so no summary text is set while it is hidden.
    if (m_pages > 1 && m_totalItems > 0) {
        m_summary->setText(summary(m_current, m_itemsPerPage, m_totalItems));
    }
}

} // namespace kelvaro::ui
