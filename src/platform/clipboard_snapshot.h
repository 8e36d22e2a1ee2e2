#pragma once

#include <QMimeData>
#include <QStringList>

#include <memory>

namespace vexlo {

// The names of real MIME types among a clipboard's formats. X11 owners also list protocol atoms
// ("TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", ...), which are no content.
QStringList content_formats(const QStringList& formats);

// Copies what capture reads out of the live clipboard content at once: the owner of foreign content may
// exit a moment later, taking the data with it. Taken, in this order: the password-manager hint, the
// file lists, one image (decoded), the plain text, and the HTML when there is no image. Once the reads
// have taken `patience_ms` (an owner that stopped answering), the rest is not asked for.
std::unique_ptr<QMimeData> copy_clipboard_content(const QMimeData& source, int patience_ms = 1000);

} // namespace vexlo
