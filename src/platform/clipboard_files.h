#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace vexlo {

// The file URLs a clipboard content carries: its URL list ("text/uri-list"), else the file-manager lists
// "x-special/gnome-copied-files" and "x-special/mate-copied-files" (an operation line, then URIs).
QList<QUrl> clipboard_file_urls(const QMimeData& mime);

// The real local files a clipboard content names, in order, each once: its file URLs, or when it has
// none, the "file:" lines of its plain text. Paths are compared resolved to their absolute form (and
// without regard to case where the file system ignores case); directories and missing files are dropped.
// The paths keep the spelling they had on the clipboard.
QStringList clipboard_local_file_paths(const QMimeData& mime);

// Sets the URL list of the files, with the desktop's own file-list formats beside it.
void set_clipboard_file_urls(QMimeData& mime, const QList<QUrl>& urls);

} // namespace vexlo
