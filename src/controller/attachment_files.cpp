#include "controller/attachment_files.h"

#include "settings/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace vexlo {

QString file_name_part(const QString& name)
{
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? name : name.mid(slash + 1);
}

QString local_attachment_path(const ClipItem& item)
{
    if (item.kind != ClipKind::attachment)
        return {};
    QStringList candidates;
    if (!item.content.isEmpty())
        candidates.append(item.content);
    const QDir files(files_dir());
    for (const QString& name : {item.original_name, item.remote_file_name, item.content}) {
        const QString part = file_name_part(name);
        if (!part.isEmpty())
            candidates.append(files.filePath(part));
    }
    QSet<QString> tried;
    for (const QString& candidate : std::as_const(candidates)) {
        const QString folded = candidate.toCaseFolded();
        if (tried.contains(folded))
            continue;
        tried.insert(folded);
        const QFileInfo info(candidate);
        if (!info.isFile())
            continue;
        if (item.size_bytes > 0 && info.size() != item.size_bytes)
            continue;
        return candidate;
    }
    return {};
}

} // namespace vexlo
