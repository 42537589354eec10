/*
 * Holds the program's fixed identity values as compile-time Latin-1 string views and integers; the
 * main window takes its title from ProductName and its first size from InitialWidth and
 * InitialHeight.
 */
#pragma once

#include <QColor>
#include <QLatin1StringView>

// The program's identity, fixed at build time.
namespace kelvaro::identity {

inline constexpr QLatin1StringView ProductName{"Kelvaro"};
inline constexpr QLatin1StringView Version{"1.0.0"};
inline constexpr QLatin1StringView Description{"Kelvaro Desktop"};
inline constexpr QLatin1StringView ApplicationId{"com.ostrevo.kelvaro"};
inline constexpr QLatin1StringView MainPageTitle{"Kelvaro - Repair Shop Manager"};
inline constexpr QLatin1StringView PageDescription{
    "Professional repair shop management system for mobile devices"};
inline constexpr QLatin1StringView ThemeColor{"#4f46e5"};
// Passed to resize() when the main window is built; the user can change the size afterwards.
inline constexpr int InitialWidth = 1200;
inline constexpr int InitialHeight = 800;

} // namespace kelvaro::identity
