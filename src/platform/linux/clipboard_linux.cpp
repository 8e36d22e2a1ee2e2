// Clipboard conventions of the Linux desktops.

#include "platform/clipboard_platform.h"

#include <QMimeData>

namespace vexlo {

ClipboardPrivacy clipboard_privacy(const QMimeData& content)
{
    ClipboardPrivacy marks;
    // Password managers (KeePassXC and others) put this format beside every secret they copy.
    const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    if (content.hasFormat(hint))
        marks.exclude = content.data(hint).trimmed() == "secret";
    return marks;
}

void add_desktop_file_list(QMimeData& mime, const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    // Nautilus, Nemo, Thunar and PCManFM-Qt paste files from this format: the operation, then one URI a line.
    QByteArray list("copy");
    for (const QUrl& url : urls)
        list += '\n' + url.toEncoded();
    mime.setData(QStringLiteral("x-special/gnome-copied-files"), list);
}

bool set_windows_file_text_clipboard(const QStringList& paths, const QString& text_payload)
{
    Q_UNUSED(paths);
    Q_UNUSED(text_payload);
    return false;
}

} // namespace vexlo
