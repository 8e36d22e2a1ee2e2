// Operations whose requests are not built yet. Each moves to the file of its concern when it is built;
// until then they keep the outbox consistent: a media entry stays queued and is never left marked as
// running, so it cannot block the queue.
#include "cloud/cloud_sync.h"

#include <QFileInfo>

namespace vexlo {

namespace {

QJsonObject media_entry(const QString& kind, const QString& path, const QString& digest, const QString& name,
                        const QString& category, bool favorite, std::optional<double> created_at)
{
    QJsonObject entry{
        {QStringLiteral("kind"), kind},
        {QStringLiteral("digest"), digest},
        {QStringLiteral("path"), path},
        {QStringLiteral("original_name"), name.isEmpty() ? QFileInfo(path).fileName() : name},
        {QStringLiteral("favorite"), favorite},
        {QStringLiteral("created_at"), created_at ? QJsonValue(*created_at) : QJsonValue(QJsonValue::Null)},
    };
    if (!category.isNull())
        entry.insert(QStringLiteral("category"), category);
    return entry;
}

}  // namespace

void CloudSync::send_file(const QString& path, bool, const QString& queued_digest, const QString& original_name,
                          const QString& category, bool favorite, std::optional<double> created_at)
{
    if (queued_digest.isEmpty())
        return;
    _outbox_inflight.remove(queued_digest);
    _queue(media_entry(QStringLiteral("file"), path, queued_digest, original_name, category, favorite, created_at));
}

void CloudSync::send_attachment(const QString& path, bool, const QString& queued_digest, const QString& original_name,
                                bool favorite, std::optional<double> created_at)
{
    if (queued_digest.isEmpty())
        return;
    _outbox_inflight.remove(queued_digest);
    _queue(media_entry(QStringLiteral("attachment"), path, queued_digest, original_name, QString(), favorite,
                       created_at));
}

void CloudSync::fetch_complete_history() {}

}  // namespace vexlo
