// The mixed block of text and files put on the clipboard: the input is split into the text and the
// ordered parts (kind and value on alternate lines after the first).
#include "fuzz_support.h"
#include "platform/mixed_clipboard.h"

#include <QMimeData>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    const QStringList lines = vexlo::fuzz::text_of(data, size).split(QLatin1Char('\n'));
    QList<vexlo::ClipboardPart> parts;
    for (qsizetype i = 1; i + 1 < lines.size(); i += 2)
        parts.append({lines[i], lines[i + 1]});
    const auto mime = vexlo::build_mixed_clipboard_mime({}, lines.value(0), parts);
    (void)vexlo::escape_html(lines.value(0));
    (void)vexlo::image_mime_type(lines.value(0));
    return mime ? 0 : 0;
}
