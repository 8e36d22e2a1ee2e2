#pragma once

#include <QString>

namespace vexlo {

// Puts the file `from` in the place of `to` in one step, replacing what was there; when that fails
// (a full disk, another volume), `to` stays as it was and `from` is left for the caller.
bool replace_file(const QString& from, const QString& to);

// Copies `from` beside `to` and then puts the copy in its place, so a copy the disk cannot hold never
// costs the old `to`. Keeps the modification and access times of `from`.
bool copy_file_over(const QString& from, const QString& to);

} // namespace vexlo
