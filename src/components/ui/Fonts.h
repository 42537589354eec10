#pragma once

namespace kelvaro::ui {

// Latin text keeps the system's interface font; Arabic text is drawn with a face made for
// interfaces (Noto Sans Arabic, from scripts/deps.sh) instead of the system's first fallback,
// which on Debian is DejaVu Sans. Where that face is missing the system's fallback remains.
// The Arabic face is part of the application font only while the shown language is written
// right to left: its tall line spacing would otherwise loosen every Latin line and control.
// Call once, after the QApplication exists; it follows every language change.
void applyApplicationFont();

} // namespace kelvaro::ui
