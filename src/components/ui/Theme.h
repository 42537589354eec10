#pragma once

#include "components/ui/Style.h"

#include <QColor>

// The colours every shared widget agrees on. The application style sheet (Style.cpp) is built
// from them; painted widgets (spinner, avatars, navigation) read them directly. Screens use
// neither: they mark widgets with roles.
namespace kelvaro::ui::theme {

// The main action, links, the current item, focus rings.
inline const QColor Primary{0x25, 0x63, 0xeb};
inline const QColor PrimaryHover{0x1d, 0x4e, 0xd8};
inline const QColor PrimaryPressed{0x1e, 0x40, 0xaf};
inline const QColor PrimaryDeep{0x1e, 0x3a, 0x8a}; // the far end of the brand panel's gradient
inline const QColor PrimarySoft{0xef, 0xf6, 0xff}; // the current item's background
inline const QColor PrimarySoftBorder{0xbf, 0xdb, 0xfe}; // text selection, soft outlines
inline const QColor FocusRing = Primary;
inline const QColor FocusRingOnPrimary{0x1e, 0x3a, 0x8a}; // around a focused primary button

// The product's own colour (its logo and name).
inline const QColor Brand{0x4f, 0x46, 0xe5};

inline const QColor Success{0x16, 0xa3, 0x4a};
inline const QColor SuccessSoft{0xdc, 0xfc, 0xe7};
inline const QColor SuccessText{0x15, 0x80, 0x3d};

inline const QColor Danger{0xdc, 0x26, 0x26};
inline const QColor DangerHover{0xb9, 0x1c, 0x1c};
inline const QColor DangerPressed{0x99, 0x1b, 0x1b};
inline const QColor DangerSoft{0xfe, 0xe2, 0xe2};
inline const QColor DangerText{0xb9, 0x1c, 0x1c};

inline const QColor Warning{0xd9, 0x77, 0x06};
inline const QColor WarningSoft{0xfe, 0xf3, 0xc7};
inline const QColor WarningText{0x92, 0x40, 0x0e};

inline const QColor Info = Primary;
inline const QColor InfoSoft{0xdb, 0xea, 0xfe};
inline const QColor InfoText{0x1e, 0x40, 0xaf};

inline const QColor Accent{0x7c, 0x3a, 0xed};
inline const QColor AccentSoft{0xed, 0xe9, 0xfe};
inline const QColor AccentText{0x6d, 0x28, 0xd9};

// Neutrals, lightest first.
inline const QColor White{0xff, 0xff, 0xff};           // cards, inputs, dialogs, the sidebar
inline const QColor Subtle{0xf9, 0xfa, 0xfb};          // table headers, alternate rows, read-only
inline const QColor Background{0xf3, 0xf4, 0xf6};      // the page behind the cards
inline const QColor MutedBackground{0xf3, 0xf4, 0xf6}; // neutral badges, hovered rows
inline const QColor Border{0xe5, 0xe7, 0xeb};          // cards, dividers
inline const QColor BorderStrong{0xd1, 0xd5, 0xdb};    // inputs and secondary buttons
inline const QColor BorderHover{0x9c, 0xa3, 0xaf};
inline const QColor Placeholder{0x9c, 0xa3, 0xaf}; // also disabled text
inline const QColor Muted{0x6b, 0x72, 0x80};       // secondary text
inline const QColor TextSecondary{0x37, 0x41, 0x51};
inline const QColor Text{0x11, 0x18, 0x27};
inline const QColor Backdrop{0x0f, 0x17, 0x2a, 0x80}; // behind a modal or the folded sidebar

inline constexpr int RadiusCard = 8;
inline constexpr int RadiusControl = 6;

// A tone's three shades: the tinted background of a badge or alert, its text, and the strong
// colour of a mark or a filled pill.
inline QColor toneBackground(Tone tone) {
    switch (tone) {
    case Tone::Info:
        return InfoSoft;
    case Tone::Success:
        return SuccessSoft;
    case Tone::Warning:
        return WarningSoft;
    case Tone::Danger:
        return DangerSoft;
    case Tone::Accent:
        return AccentSoft;
    case Tone::Neutral:
        break;
    }
    return Border; // shows on the grey page as on a white card
}

inline QColor toneText(Tone tone) {
    switch (tone) {
    case Tone::Info:
        return InfoText;
    case Tone::Success:
        return SuccessText;
    case Tone::Warning:
        return WarningText;
    case Tone::Danger:
        return DangerText;
    case Tone::Accent:
        return AccentText;
    case Tone::Neutral:
        break;
    }
    return TextSecondary;
}

inline QColor toneStrong(Tone tone) {
    switch (tone) {
    case Tone::Info:
        return Info;
    case Tone::Success:
        return Success;
    case Tone::Warning:
        return Warning;
    case Tone::Danger:
        return Danger;
    case Tone::Accent:
        return Accent;
    case Tone::Neutral:
        break;
    }
    return Muted;
}

} // namespace kelvaro::ui::theme
