/*
 * A QVariantAnimation runs from 0 to 360 once per second and loops without end. Each value is
 * stored in m_angle and triggers a repaint. paintEvent draws a full track ring, then a quarter arc
 * starting at that angle. The animation starts on show and stops on hide, so a hidden spinner
 * costs no repaints.
 */
#include "components/ui/LoadingSpinner.h"

#include "components/ui/Theme.h"
#include "i18n/I18n.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace kelvaro::ui {

LoadingSpinner::LoadingSpinner(Size size, QWidget* parent)
    : QWidget(parent)
    , m_pixels(pixels(size))
    , m_rotation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("loadingSpinner"));
    setFixedSize(m_pixels, m_pixels);
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(1000);
    // A loop count of -1 repeats until stop().
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
    retranslateUi();
}

int LoadingSpinner::pixels(Size size) {
    // Md, and any value not listed, gives 32 pixels.
    switch (size) {
    case Size::Sm:
        return 16;
    case Size::Lg:
        return 48;
    case Size::Md:
        break;
    }
    return 32;
}

QSize LoadingSpinner::sizeHint() const {
    return {m_pixels, m_pixels};
}

void LoadingSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Sizes 32 and 48 get a 4-pixel pen; 16 gets 2.
    const qreal pen = m_pixels >= 32 ? 4.0 : 2.0;
    // The ring is inset by half the pen so the stroke stays inside the widget. For example, at 32
    // pixels with a 4-pixel pen, the ring spans 2 to 30.
    const QRectF ring = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    // Inside a busy button the ring takes the button's text colour, so it shows on a blue
    // button as on a white one.
    QColor arc = theme::Primary;
    QColor track = theme::Border;
    if (auto* button = qobject_cast<QAbstractButton*>(parentWidget())) {
        arc = button->palette().color(QPalette::ButtonText);
        track = arc;
        // The track is the arc colour at 30% opacity.
        track.setAlphaF(0.3f);
    }
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(arc, pen, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, and positive angles run counter-clockwise. Negating
    // m_angle makes the arc travel clockwise as the value grows; 90 * 16 is a quarter turn.
    painter.drawArc(ring, qRound(-m_angle * 16), 90 * 16);
}

void LoadingSpinner::showEvent(QShowEvent* event) {
    m_rotation->start();
    QWidget::showEvent(event);
}

void LoadingSpinner::hideEvent(QHideEvent* event) {
    m_rotation->stop();
    QWidget::hideEvent(event);
}

void LoadingSpinner::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void LoadingSpinner::retranslateUi() {
    setAccessibleName(i18n().t(QStringLiteral("common.loading")));
}

} // namespace kelvaro::ui
