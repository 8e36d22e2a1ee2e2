#include "platform/clipboard_files.h"

#include "platform/clipboard_platform.h"

#include <QFileInfo>
#include <QMimeData>
#include <QSet>

namespace vexlo {
namespace {

QList<QUrl> parse_uri_lines(const QByteArray& data, bool skip_operation_line)
{
    QList<QUrl> urls;
    QList<QByteArray> lines = data.split('\n');
    if (skip_operation_line && !lines.isEmpty())
        lines.removeFirst(); // "copy" or "cut"
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line);
        if (url.isValid())
            urls.append(url);
    }
    return urls;
}

QString comparison_key(const QString& path)
{
    const QFileInfo info(path);
    QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty())
        resolved = info.absoluteFilePath();
#ifdef Q_OS_WIN
    // The Windows file systems ignore case: "C:\A.txt" and "c:\a.TXT" are one file.
    return resolved.toCaseFolded();
#else
    return resolved;
#endif
}

} // namespace

QList<QUrl> clipboard_file_urls(const QMimeData& mime)
{
    QList<QUrl> urls = mime.urls();
    if (!urls.isEmpty())
        return urls;
    for (const char* format : {"x-special/gnome-copied-files", "x-special/mate-copied-files"}) {
        const QString name = QString::fromLatin1(format);
        if (mime.hasFormat(name)) {
            urls = parse_uri_lines(mime.data(name), true);
            if (!urls.isEmpty())
                return urls;
        }
    }
    return urls;
}

QStringList clipboard_local_file_paths(const QMimeData& mime)
{
    QStringList candidates;
    for (const QUrl& url : clipboard_file_urls(mime)) {
        if (url.isLocalFile())
            candidates.append(url.toLocalFile());
    }
    // A plain text made of file: URLs (some programs copy files that way) names those files. The lines are
    // visited in place: a case-insensitive search or a split of a long log costs tens of milliseconds.
    const QString text = candidates.isEmpty() && mime.hasText() ? mime.text() : QString();
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            continue;
        const QUrl url(trimmed.toString());
        if (url.isLocalFile())
            candidates.append(url.toLocalFile());
    }

    QStringList paths;
    QSet<QString> seen;
    for (const QString& candidate : candidates) {
        const QString key = comparison_key(candidate);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (QFileInfo(candidate).isFile())
            paths.append(candidate);
    }
    return paths;
}

void set_clipboard_file_urls(QMimeData& mime, const QList<QUrl>& urls)
{
    mime.setUrls(urls);
    add_desktop_file_list(mime, urls);
}

} // namespace vexlo
