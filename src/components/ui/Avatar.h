#pragma once

#include "components/ui/Style.h"

#include <QLabel>

namespace kelvaro::ui {

// A round mark holding the first letter of a name (a user, a customer), in a tone. It is a
// label, so its text() is the letter shown.
class Avatar : public QLabel {
    Q_OBJECT
public:
    explicit Avatar(int diameter = 40, QWidget* parent = nullptr);

    // Shows the first letter of `name`, upper case; `fallback` when the name is empty.
    void setName(const QString& name, const QString& fallback = QStringLiteral("?"));
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    // Filled in the tone's strong colour with a white letter, instead of tinted.
    void setSolid(bool solid);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone = Tone::Info;
    bool m_solid = false;
};

} // namespace kelvaro::ui
