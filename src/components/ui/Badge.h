#pragma once

#include "components/ui/Style.h"

#include <QLabel>

namespace kelvaro::ui {

// A small rounded pill of plain text in one of the shared tones: statuses, counts, tags.
class Badge : public QLabel {
    Q_OBJECT
public:
    explicit Badge(QWidget* parent = nullptr);
    Badge(const QString& text, Tone tone, QWidget* parent = nullptr);

    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    // Filled in the tone's strong colour with white text (counts that must catch the eye).
    void setSolid(bool solid);

private:
    Tone m_tone = Tone::Neutral;
};

} // namespace kelvaro::ui
