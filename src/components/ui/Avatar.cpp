/*
 * Label painted as a filled circle in its tone, holding a single letter. setName sets the label's
 * text, which paintEvent draws itself. setTone and setSolid store their value and repaint.
 */
#include "components/ui/Avatar.h"

#include "components/ui/Theme.h"

#include <QPainter>

namespace kelvaro::ui {

Avatar::Avatar(int diameter, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFixedSize(diameter, diameter);
}

void Avatar::setName(const QString& name, const QString& fallback) {
    const QString trimmed = name.trimmed();
    // "  anne " shows "A"; an empty or all-blank name shows the fallback.
    setText(trimmed.isEmpty() ? fallback : trimmed.left(1).toUpper());
}

void Avatar::setTone(Tone tone) {
    m_tone = tone;
    update();
}

void Avatar::setSolid(bool solid) {
    m_solid = solid;
    update();
}

void Avatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_solid ? theme::toneStrong(m_tone) : theme::toneBackground(m_tone));
    painter.drawEllipse(rect());
    QFont letter = font();
    letter.setWeight(QFont::DemiBold);
    // The letter is two fifths of the height, never under 10 px: 40 gives 16, while 20 gives 8,
    // which is raised to 10.
    letter.setPixelSize(qMax(10, height() * 2 / 5));
    painter.setFont(letter);
    painter.setPen(m_solid ? theme::White : theme::toneText(m_tone));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace kelvaro::ui
