#pragma once

#include <QString>

namespace kelvaro::repair {

// The catalogue text of `key` in `language` (else English) with its placeholders as they are:
// a customer's message is written in the customer's language, whatever the interface's.
QString catalogueText(const QString& language, const QString& key);

} // namespace kelvaro::repair
