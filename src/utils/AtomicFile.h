#pragma once

#include <QByteArray>
#include <QString>

namespace kelvaro {

// Writes `data` to a temporary file beside `path`, flushes it to disk, renames it over `path`
// and syncs the folder, so a crash leaves either the old content or the new, never a mix.
// Returns an empty string on success, else the error text.
QString writeFileAtomically(const QString& path, const QByteArray& data);

// The same with the content of the file at `source`, copied a stretch at a time: a large file
// (a database) is never held in memory whole.
QString copyFileAtomically(const QString& source, const QString& path);

// fsync() on a folder so a rename inside it survives power loss.
bool syncDirectory(const QString& dirPath);

namespace testing {
// Tests only: while set, every atomic write fails after creating its temporary file, as on a
// full disk ("No space left on device"), and leaves the previous content in place.
void setAtomicWritesFail(bool fail);
} // namespace testing

} // namespace kelvaro
