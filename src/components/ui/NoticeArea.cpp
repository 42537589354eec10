/*
 * Shows posted notices as a column of framed rows pinned to a window's top right, each deleted
 * after DurationMs. Notices::posted reaches showNotice, which appends a Notice to the column, arms
 * its deletion timer and places the area. The window's resize and child-added events, seen through
 * an event filter, and each notice's destruction place the area again. Once the column is empty
 * the area hides.
 */
#include "components/ui/NoticeArea.h"

#include "components/ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvaro::ui {

namespace {

constexpr int Margin = 16;
constexpr int NoticeWidth = 360;

// The round mark at the start of a notice: a tick, a cross or an "i" in the kind's colour.
class NoticeMark : public QWidget {
public:
    NoticeMark(NoticeKind kind, QWidget* parent)
        : QWidget(parent)
        , m_kind(kind) {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = m_kind == NoticeKind::Success ? theme::Success
                              : m_kind == NoticeKind::Error ? theme::Danger
                                                            : theme::Primary;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Inset by one pixel so the antialiased rim isn't clipped by the 20 × 20 box.
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (m_kind == NoticeKind::Success) {
            // Coordinates are in that 20-pixel box, around its centre at (10, 10).
            p.drawPolyline(QPolygonF({{5.5, 10.5}, {8.5, 13.5}, {14.5, 7}}));
        } else if (m_kind == NoticeKind::Error) {
            p.drawLine(QPointF(7, 7), QPointF(13, 13));
            p.drawLine(QPointF(13, 7), QPointF(7, 13));
        } else {
            p.drawPoint(QPointF(10, 6));
            p.drawLine(QPointF(10, 9), QPointF(10, 14));
        }
    }

private:
    NoticeKind m_kind;
};

class Notice : public QFrame {
public:
    Notice(NoticeKind kind, const QString& text, QWidget* parent)
        : QFrame(parent) {
        setObjectName(QStringLiteral("notice"));
        // The dynamic property kind holds "success", "error" or "info", beside the object name
        // notice.
        setProperty("kind", kind == NoticeKind::Success ? "success"
                            : kind == NoticeKind::Error ? "error"
                                                        : "info");
        setAccessibleName(text);
        setFixedWidth(NoticeWidth);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        // The mark stays at the top beside wrapped text, and the label takes the rest of the 360
        // pixels.
        row->addWidget(new NoticeMark(kind, this), 0, Qt::AlignTop);
        m_label = new QLabel(text, this);
        m_label->setObjectName(QStringLiteral("noticeText"));
        m_label->setTextFormat(Qt::PlainText);
        m_label->setWordWrap(true);
        row->addWidget(m_label, 1);
    }

    QString text() const { return m_label->text(); }

private:
    QLabel* m_label;
};

} // namespace

NoticeArea::NoticeArea(QWidget* window)
    : QWidget(window)
    , m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("noticeArea"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // With a fixed-size constraint the area's size follows its column's size hint, which place
    // reads through adjustSize.
    m_column->setSizeConstraint(QLayout::SetFixedSize);
    // Watching the window lets the area follow its resizes and stay above children added later.
    window->installEventFilter(this);
    connect(&Notices::instance(), &Notices::posted, this, &NoticeArea::showNotice);
    hide();
}

// Layout items come in the order added, so oldest first; the cast skips any item that isn't a
// Notice.
QStringList NoticeArea::texts() const {
    QStringList result;
    for (int i = 0; i < m_column->count(); ++i) {
        if (auto* notice = dynamic_cast<Notice*>(m_column->itemAt(i)->widget())) {
            result.append(notice->text());
        }
    }
    return result;
}

bool NoticeArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        // A new central widget or overlay would otherwise cover the notices.
        QTimer::singleShot(0, this, [this] {
            place();
            raise();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void NoticeArea::showNotice(NoticeKind kind, const QString& text) {
    auto* notice = new Notice(kind, text, this);
    m_column->addWidget(notice);
    // The check waits one more pass so that the layout no longer counts the destroyed notice: the
    // last one gone hides the area, otherwise the shorter column is placed again.
    connect(notice, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_column->count() == 0) {
                hide();
            }
            place();
        });
    });
    // The notice is the timer's context, so the timer is dropped if the notice goes first.
    QTimer::singleShot(DurationMs, Qt::PreciseTimer, notice, &QObject::deleteLater);
    show();
    raise();
    place();
}

void NoticeArea::place() {
    adjustSize();
    if (QWidget* window = parentWidget()) {
        // Example: in a 1200-pixel-wide window the 360-pixel column goes to x = 1200 − 360 − 16 =
        // 824, y = 16.
        move(window->width() - width() - Margin, Margin);
    }
}

} // namespace kelvaro::ui
