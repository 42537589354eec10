#pragma once

#include <QString>

namespace kelvaro {

// Whether `text` is a valid e-mail address as an HTML e-mail input field accepts it: a local
// part of letters, digits and .!#$%&'*+/=?^_`{|}~- , "@", and dot-separated labels of letters,
// digits and inner hyphens, each at most 63 characters.
bool isValidEmail(const QString& text);

} // namespace kelvaro
