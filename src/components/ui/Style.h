#pragma once

class QAbstractButton;
class QApplication;
class QLabel;
class QWidget;

// The one visual style. Screens never set colours: they mark a widget with its role and the
// application style sheet (applyApplicationStyle) draws it. Roles are dynamic properties, so a
// widget can change role at run time (the helpers re-polish it).
namespace kelvaro::ui {

enum class ButtonKind {
    Primary,   // the screen's or dialog's main action
    Secondary, // every other action (the default look of a push button)
    Danger,    // deletes, cancels a repair, resets
    Ghost,     // low-emphasis, text-only actions and icon buttons
};
void setButtonKind(QAbstractButton* button, ButtonKind kind);

enum class TextRole {
    PageTitle,    // the screen's heading
    SectionTitle, // a card's or group's heading
    Body,
    Muted,  // secondary lines, hints, captions
    Strong, // a value that must stand out (a name, a total)
    Amount, // money and figures: tabular, bold
    Error,  // a field's error line
};
void setTextRole(QLabel* label, TextRole role);

// Tones shared by badges and status pills.
enum class Tone { Neutral, Info, Success, Warning, Danger, Accent };
const char* toneName(Tone tone);

// A card or frame whose edge is drawn in a tone (a late order's card in Danger); Neutral is the
// plain edge.
void setFrameTone(QWidget* frame, Tone tone);

// A busy button: disabled and saying so, until set back; the text is kept.
void setBusy(QAbstractButton* button, bool busy);

// Installs the palette and the application style sheet; called once at start-up and by tests
// and screenshots that want the real look.
void applyApplicationStyle(QApplication& app);

// Re-applies the style sheet rules after a dynamic property changed.
void repolish(QWidget* widget);

} // namespace kelvaro::ui
