#pragma once

class QAbstractButton;
class QApplication;
class QLabel;
class QString;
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
    Link,      // inline text in the primary colour (a phone number, "show more")
};
void setButtonKind(QAbstractButton* button, ButtonKind kind);

enum class TextRole {
    PageTitle,    // the screen's heading
    SectionTitle, // a card's or group's heading
    Body,
    Muted,   // secondary lines, hints, captions
    Strong,  // a value that must stand out (a name, a total)
    Amount,  // money and figures: tabular, bold
    Error,   // a field's error line
    Display, // the product name above the sign-in and setup cards
    Brand,   // the product name in the sidebar and the narrow header
};
void setTextRole(QLabel* label, TextRole role);
// A label showing `text` as plain text, never as markup, in `role`.
QLabel* textLabel(const QString& text, QWidget* parent, TextRole role = TextRole::Body);

// Tones shared by badges and status pills.
enum class Tone { Neutral, Info, Success, Warning, Danger, Accent };
const char* toneName(Tone tone);
// Colours a toned widget: a badge, an alert panel, an avatar.
void setTone(QWidget* widget, Tone tone);

// A card or frame whose edge is drawn in a tone (a late order's card in Danger); Neutral is the
// plain edge.
void setFrameTone(QWidget* frame, Tone tone);

// What a container is, for the style sheet (the "role" property; ui::Card sets Card itself).
enum class Surface {
    Card,      // white, bordered, rounded: ui::Card
    Subtle,    // a light grey rounded area inside a card (a summary, a read-only block)
    Alert,     // a tinted, bordered, rounded panel in its tone (setTone): account notices
    Banner,    // a full-width tinted strip in its tone (setTone): offline, pending sync
    Sidebar,   // the navigation column: white, with an edge towards the content
    TopBar,    // a white bar with a rule below it
    BottomBar, // a white bar with a rule above it
    Divider,   // a one-pixel rule (give it a fixed height or width)
    Backdrop,  // the dimmed layer behind a modal or the folded sidebar
    Brand,     // a panel in the product's blue with white text (the sign-in's side panel)
    Badge,     // a pill holding a symbol and a label (setTone); ui::Badge for text only
};
void setSurface(QWidget* widget, Surface surface);
// Sidebars and bars draw their edge on the side facing the content; they are told which
// side that is when the layout mirrors (right to left puts the sidebar on the right).
void setMirrored(QWidget* widget, bool rightToLeft);

// A busy button: disabled and saying so (a small spinner at its leading side), until set
// back; the text is kept.
void setBusy(QAbstractButton* button, bool busy);
bool isBusy(const QAbstractButton* button);

// Installs the palette and the application style sheet; called once at start-up and by tests
// and screenshots that want the real look.
void applyApplicationStyle(QApplication& app);
// The application style sheet itself (built from ui::theme).
QString applicationStyleSheet();

// Re-applies the style sheet rules after a dynamic property changed, to the widget and its
// children.
void repolish(QWidget* widget);

} // namespace kelvaro::ui
