/*
 * A Modal is a child of its owner's window. It covers the window with a backdrop and centres a
 * panel made of a title and close button, a divider, and a scroll area for the content. A static
 * list records open modals. While a modal is open, an application-wide event filter returns stray
 * focus to the innermost one. Filters on the window, the owner and the content holder re-place the
 * panel or follow the direction. The close button and backdrop clicks go through requestClose,
 * which honours setCloseEnabled; close() hides without emitting closeRequested.
 */
#include "components/ui/Modal.h"

#include "components/ui/NoticeArea.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::ui {

namespace {

// The gap kept on each side of the panel when the window is narrower than the panel's maximum.
constexpr int WindowMargin = 16;
constexpr int HeaderHeight = 56;

// Open modals, innermost last: only the innermost keeps the keyboard.
QList<Modal*>& openModals() {
    // Shared by every Modal; opening one moves it to the end of the list.
    static QList<Modal*> modals;
    return modals;
}

} // namespace

int Modal::maximumWidthFor(Size size) {
    // Unlisted values fall back to 448, the Md width.
    switch (size) {
    case Size::Sm:
        return 384;
    case Size::Md:
        return 448;
    case Size::Lg:
        return 512;
    case Size::Xl:
        return 576;
    case Size::Xl2:
        return 672;
    case Size::Xl3:
        return 768;
    case Size::Xl4:
        return 896;
    }
    return 448;
}

// The parent is the owner's window at construction. coverOwnersWindow may move the modal to a
// larger window later.
Modal::Modal(QWidget* owner, Size size)
    : QWidget(owner ? owner->window() : nullptr)
    , m_owner(owner)
    , m_maxWidth(maximumWidthFor(size))
    , m_panel(new QFrame(this))
    , m_title(new QLabel(m_panel))
    , m_close(new QToolButton(m_panel))
    , m_scroll(new QScrollArea(m_panel)) {
    setObjectName(QStringLiteral("modal"));
    // paintEvent fills the backdrop itself.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();

    m_panel->setObjectName(QStringLiteral("modalPanel"));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(m_panel);
    header->setFixedHeight(HeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 0, 12, 0);
    m_title->setObjectName(QStringLiteral("modalTitle"));
    m_title->setTextFormat(Qt::PlainText);
    headerRow->addWidget(m_title, 1);
    m_close->setObjectName(QStringLiteral("modalClose"));
    m_close->setIcon(symbols::icon(symbols::Symbol::Close, theme::Muted, 20));
    m_close->setIconSize(QSize(20, 20));
    m_close->setAutoRaise(true);
    setButtonKind(m_close, ButtonKind::Ghost);
    m_close->setFocusPolicy(Qt::StrongFocus);
    headerRow->addWidget(m_close);
    column->addWidget(header);

    auto* rule = new QFrame(m_panel);
    rule->setFixedHeight(1);
    setSurface(rule, Surface::Divider);
    column->addWidget(rule);

    m_scroll->setObjectName(QStringLiteral("modalScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);

    connect(m_close, &QToolButton::clicked, this, &Modal::requestClose);
    // Watching the parent's resizes keeps the backdrop and panel fitted to the window.
    if (parentWidget()) {
        parentWidget()->installEventFilter(this);
    }
    if (m_owner) {
        m_owner->installEventFilter(this);
        // The modal lives in the window but belongs to its owner: it goes when the owner goes
        // (a screen replaced, a reload), without calling anyone back.
        connect(m_owner, &QObject::destroyed, this, [this] {
            // hide() is called directly rather than through setOpen, so closed is not emitted.
            // deleteLater defers the destruction itself.
            hide();
            deleteLater();
        });
    }
    retranslateUi();
}

Modal::~Modal() {
    // The destructor removes the modal from the list and the application filter, so neither refers
    // to a deleted modal.
    openModals().removeAll(this);
    qApp->removeEventFilter(this);
}

void Modal::setTitle(const QString& title) {
    m_title->setText(title);
    m_panel->setAccessibleName(title);
}

QString Modal::title() const {
    return m_title->text();
}

void Modal::setContent(QWidget* content) {
    if (m_content) {
        m_content->removeEventFilter(this);
        // Deleting the old holder also deletes the previous content inside it.
        delete m_scroll->takeWidget();
    }
    m_content = content;
    if (content) {
        // The holder adds the 24/20/24/24 padding. The filter on it reports layout requests, so
        // the panel height follows content changes.
        auto* holder = new QWidget;
        auto* padding = new QVBoxLayout(holder);
        padding->setContentsMargins(24, 20, 24, 24);
        padding->addWidget(content);
        m_scroll->setWidget(holder);
        holder->installEventFilter(this);
    }
    place();
}

void Modal::setMaximumPanelWidth(int pixels) {
    m_maxWidth = pixels;
    place();
}

void Modal::setCloseEnabled(bool enabled) {
    m_closeEnabled = enabled;
    m_close->setEnabled(enabled);
}

void Modal::open() {
    setOpen(true);
}

void Modal::close() {
    setOpen(false);
}

void Modal::setOpen(bool open) {
    // Repeating the current state is ignored, so closed is emitted once per close.
    if (open == isVisible()) {
        return;
    }
    if (open) {
        coverOwnersWindow();
        if (m_owner) {
            setLayoutDirection(m_owner->layoutDirection());
        }
        // Removing and then appending makes this the innermost modal, even if it was already
        // listed.
        openModals().removeAll(this);
        openModals().append(this);
        // The application filter sees FocusIn for every widget, which lets eventFilter pull focus
        // back into the panel.
        qApp->installEventFilter(this);
        show();
        raise();
        // Notices already showing stay readable above the backdrop.
        if (auto* notices = parentWidget() ? parentWidget()->findChild<NoticeArea*>(
                                                 QString(), Qt::FindDirectChildrenOnly)
                                           : nullptr) {
            notices->raise();
        }
        place();
        // The first control of the content takes the keyboard, else the close button.
        QWidget* first = m_close;
        // The walk follows the focus chain from the content, stays within its subtree, and stops
        // at the first enabled, visible, tab-focusable widget.
        for (QWidget* w = m_content; w && (w == m_content || m_content->isAncestorOf(w));
             w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
                first = w;
                break;
            }
        }
        first->setFocus(Qt::PopupFocusReason);
    } else {
        openModals().removeAll(this);
        qApp->removeEventFilter(this);
        hide();
        // closed follows both close() and requestClose().
        emit closed();
    }
}

void Modal::coverOwnersWindow() {
    // Screens make their modals in their constructor, before the route view places them in the
    // window: the owner's window was then the screen itself, and a backdrop over the screen
    // alone would leave the sidebar clickable beside an open dialog.
    QWidget* host = m_owner ? m_owner->window() : nullptr;
    // Nothing to move when the owner's window is already the parent, or when there is no owner.
    if (host == nullptr || host == parentWidget()) {
        return;
    }
    if (parentWidget()) {
        parentWidget()->removeEventFilter(this);
    }
    // setParent leaves the widget hidden; setOpen shows it right afterwards.
    setParent(host);
    host->installEventFilter(this);
}

void Modal::requestClose() {
    // While closing is disabled, the close button and backdrop clicks do nothing.
    if (!m_closeEnabled) {
        return;
    }
    // closeRequested comes before closed, so listeners see the request first.
    emit closeRequested();
    setOpen(false);
}

bool Modal::isTopmost() const {
    return !openModals().isEmpty() && openModals().constLast() == this;
}

bool Modal::eventFilter(QObject* watched, QEvent* event) {
    // Four cases: parent resizes and content layout changes re-place the panel, owner direction
    // changes are copied, and stray focus is caught.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_owner && event->type() == QEvent::LayoutDirectionChange) {
        setLayoutDirection(m_owner->layoutDirection());
    } else if (m_content && watched == m_scroll->widget() &&
               event->type() == QEvent::LayoutRequest) {
        place();
    } else if (event->type() == QEvent::FocusIn && isVisible() && isTopmost()) {
        // Tab past the last control, or a click that slipped through, must not reach the page
        // behind: bring the focus back into the panel.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only widgets in this window but outside the panel are caught. For example, Tab from the
        // last field to a sidebar button sends focus back to the close button, and returning true
        // stops the event.
        if (widget && widget->window() == window() && !m_panel->isAncestorOf(widget)) {
            m_close->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Modal::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::Backdrop);
}

void Modal::mousePressEvent(QMouseEvent* event) {
    // Clicks on the panel that no control took arrive here too: only the backdrop closes.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        requestClose();
    }
    // Accepting the event keeps the press from reaching widgets under the backdrop.
    event->accept();
}

void Modal::keyPressEvent(QKeyEvent* event) {
    // Escape (and every other key that reaches the backdrop) does nothing.
    event->accept();
}

void Modal::wheelEvent(QWheelEvent* event) {
    event->accept(); // the page behind does not scroll
}

void Modal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void Modal::retranslateUi() {
    const QString close = i18n().t(QStringLiteral("common.close"));
    m_close->setAccessibleName(close);
    m_close->setToolTip(close);
}

void Modal::place() {
    QWidget* host = parentWidget();
    if (!host) {
        return;
    }
    setGeometry(host->rect());
    // Worked examples: a 448 maximum in a 400-pixel window gives 400 - 32 = 368; a window narrower
    // than 32 pixels gives 0.
    const int width = std::max(0, std::min(m_maxWidth, host->width() - 2 * WindowMargin));
    // The panel never takes more than 90% of the window height.
    const int maxHeight = host->height() * 9 / 10;
    int contentHeight = 0;
    if (QWidget* holder = m_scroll->widget()) {
        // heightForWidth is used when the holder supports it, so wrapped text is measured at the
        // panel's actual width.
        contentHeight = holder->hasHeightForWidth() ? holder->heightForWidth(width)
                                                    : holder->sizeHint().height();
    }
    // Worked example: 300 pixels of content gives 56 + 1 + 300 = 357. In a 300-pixel window that
    // is capped at 270, and the scroll area scrolls the rest.
    const int height = std::min(maxHeight, HeaderHeight + 1 + contentHeight); // + the rule
    // The panel is centred in both directions within the host window.
    m_panel->setGeometry((host->width() - width) / 2, (host->height() - height) / 2, width, height);
}

} // namespace kelvaro::ui
