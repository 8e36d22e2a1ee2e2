#pragma once

#include <QList>
#include <QMimeData>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace vexlo {

// One piece of an ordered mixed block: ("text", the text) or ("image", a file path); other kinds are
// skipped.
using ClipboardPart = QPair<QString, QString>;

// The mixed clipboard block of files and text: the files' URL list when there is no text, the text, and
// an HTML form with the text and the image files inlined as data URLs. With `ordered_parts` the HTML
// follows those parts instead. Paths that are not existing regular files are left out.
std::unique_ptr<QMimeData> build_mixed_clipboard_mime(
    const QStringList& paths, const QString& text_payload, const QList<ClipboardPart>& ordered_parts = {});

// The MIME type of an image file by its suffix (".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"), or an
// empty string for any other file.
QString image_mime_type(const QString& path);

// Replaces &, <, >, " and ' by character references.
QString escape_html(const QString& text);

} // namespace vexlo
