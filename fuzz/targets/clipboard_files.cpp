// File lists on the clipboard in each format file managers use; the first byte picks the format.
#include "fuzz_support.h"
#include "platform/clipboard_files.h"

#include <QMimeData>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    if (size == 0)
        return 0;
    static const char* const formats[] = {"text/uri-list", "x-special/gnome-copied-files",
        "x-special/mate-copied-files", "application/x-kde-cutselection", "text/plain"};
    QMimeData mime;
    mime.setData(QString::fromLatin1(formats[data[0] % 5]), vexlo::fuzz::bytes_of(data + 1, size - 1));
    if (data[0] & 0x80)
        mime.setData(QStringLiteral("text/uri-list"), vexlo::fuzz::bytes_of(data + 1, size - 1));
    (void)vexlo::clipboard_file_urls(mime);
    (void)vexlo::clipboard_local_file_paths(mime);
    return 0;
}
