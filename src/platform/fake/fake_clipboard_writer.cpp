#include "platform/fake/fake_clipboard_writer.h"

namespace vexlo {

bool FakeClipboardWriter::put_mime(std::unique_ptr<QMimeData> mime)
{
    if (!succeed)
        return false;
    Write write;
    write.mime = std::shared_ptr<QMimeData>(mime.release());
    writes.push_back(std::move(write));
    return true;
}

bool FakeClipboardWriter::put_files(const QStringList& absolute_paths, const QString& text)
{
    if (!succeed)
        return false;
    Write write;
    write.kind = Write::Kind::files;
    write.paths = absolute_paths;
    write.text = text;
    writes.push_back(std::move(write));
    return true;
}

} // namespace vexlo
