/*
 * Label whose look comes from the stylesheet matching its role, tone and solid properties. Each
 * setter repolishes the label so the style is applied again.
 */
#include "components/ui/Badge.h"

namespace kelvaro::ui {

Badge::Badge(QWidget* parent)
    : Badge(QString(), Tone::Neutral, parent) {}

Badge::Badge(const QString& text, Tone tone, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setProperty("role", QStringLiteral("badge"));
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setTone(tone);
}

void Badge::setSolid(bool solid) {
    setProperty("solid", solid);
    repolish(this);
}

void Badge::setTone(Tone tone) {
    m_tone = tone;
    // The tone is exposed to the stylesheet by its name, not its number.
    setProperty("tone", QString::fromLatin1(toneName(tone)));
    repolish(this);
}

} // namespace kelvaro::ui
