#pragma once

#include <QString>

class QSaveFile;

namespace vexlo {

// Commits an open QSaveFile only when everything written so far reached the disk. QSaveFile buffers,
// and when only the final flush fails (a full disk) its commit() would still put the short file in
// place of the old one.
bool commit_complete(QSaveFile& file);
// Writes `bytes` into an open QSaveFile and commits it as above.
bool write_and_commit(QSaveFile& file, const QByteArray& bytes);

// Puts the file `from` in the place of `to` in one step, replacing what was there; when that fails
// (a full disk, another volume), `to` stays as it was and `from` is left for the caller.
bool replace_file(const QString& from, const QString& to);

// Gives the file `from` the second name `to` (a hard link), replacing what `to` was, for a file that is
// only ever replaced as a whole and never changed in place: then the link serves as a copy without
// copying the bytes. False where the file system has no links; `to` then stays as it was.
bool link_file_over(const QString& from, const QString& to);

// Copies `from` beside `to` and then puts the copy in its place, so a copy the disk cannot hold never
// costs the old `to`. Keeps the modification and access times of `from`.
bool copy_file_over(const QString& from, const QString& to);

} // namespace vexlo
