#pragma once

#include <QString>

namespace kelvaro {

// The form every search compares: lower case, accents and Arabic vowel marks dropped
// (decomposed, then non-spacing marks and the Arabic stretching character removed), so
// "Amélie" finds "amelie" and "مُحَمَّد" finds "محمد". Safe to call from any thread.
QString foldText(const QString& text);

} // namespace kelvaro
