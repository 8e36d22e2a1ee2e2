#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace vexlo {

// Marks with which other programs (password managers above all) keep their copies out of histories.
struct ClipboardPrivacy {
    bool exclude = false; // not to be recorded at all
    bool local_only = false; // may be kept on this device, never sent to the cloud
};

// The marks of the clipboard content just copied out into `content`. Linux: the content's
// "x-kde-passwordManagerHint" is "secret". Windows: the registered marker formats of the live clipboard.
ClipboardPrivacy clipboard_privacy(const QMimeData& content);

// Adds the desktop's own file-list formats beside the URL list (Linux: "x-special/gnome-copied-files",
// which the common file managers paste as files; Windows: nothing, Qt offers CF_HDROP for URL lists).
void add_desktop_file_list(QMimeData& mime, const QList<QUrl>& urls);

// Windows: replaces the clipboard with the CF_HDROP list of the files (resolved to absolute paths) and,
// when `text_payload` is not empty, that text; true on success. Elsewhere, or without paths: false.
bool set_windows_file_text_clipboard(const QStringList& paths, const QString& text_payload = {});

} // namespace vexlo
