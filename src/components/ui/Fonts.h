#pragma once

namespace kelvaro::ui {

// Latin text keeps the system's interface font; Arabic text is drawn with a face made for
// interfaces (Noto Sans Arabic, from scripts/deps.sh) instead of the system's first fallback,
// which on Debian is DejaVu Sans. Where that face is missing the system's fallback remains.
// Call once, after the QApplication exists.
void applyApplicationFont();

} // namespace kelvaro::ui
