#pragma once

#include <QColor>

// The few colours every shared widget agrees on.
namespace kelvaro::ui::theme {

inline const QColor Primary{0x25, 0x63, 0xeb};
inline const QColor Success{0x16, 0xa3, 0x4a};
inline const QColor Danger{0xdc, 0x26, 0x26};
inline const QColor Border{0xe5, 0xe7, 0xeb};
inline const QColor Muted{0x6b, 0x72, 0x80};
inline const QColor MutedBackground{0xf3, 0xf4, 0xf6};
inline const QColor Text{0x11, 0x18, 0x27};

} // namespace kelvaro::ui::theme
