#include "controller/sync_status.h"

#include "analysis/display_format.h"

#include <QFileInfo>

#include <algorithm>

namespace vexlo {

namespace {

qint64 item_size(const ClipItem& item)
{
    if (item.size_bytes > 0)
        return item.size_bytes;
    const QFileInfo file(item.content);
    return file.isFile() ? file.size() : 0;
}

} // namespace

QString describe_sync_status(const ClipItem& item, const SyncStatusContext& context)
{
    if (!item.server_id.isEmpty())
        return QStringLiteral("Запись синхронизирована и доступна на других устройствах");
    if (!context.signed_in)
        return QStringLiteral("Сохранено локально. Войдите в аккаунт для синхронизации");

    const bool is_file = item.kind == ClipKind::image || item.kind == ClipKind::attachment;
    if (is_file) {
        const qint64 size = item_size(item);
        const std::optional<qint64> limit
            = item.kind == ClipKind::image ? context.max_image_bytes : context.max_attachment_bytes;
        if (limit && size > *limit)
            return QStringLiteral("Только локально: размер превышает лимит сервера %1")
                .arg(format_bytes(double(*limit)));
        if (context.quota_bytes && context.used_bytes) {
            const qint64 free = std::max<qint64>(0, *context.quota_bytes - *context.used_bytes);
            if (size > free)
                return QStringLiteral("Не синхронизировано: в облаке свободно %1, нужно %2. Освободите место и "
                                      "нажмите «Обновить». Оригинал сохранён локально")
                    .arg(format_bytes(double(free)), format_bytes(double(size)));
        }
    }
    if (context.upload_notice) {
        const QString notice = context.upload_notice(item.digest);
        if (!notice.isEmpty())
            return notice;
    }
    return QStringLiteral("Ожидает загрузки на сервер. При доступном интернете отправится автоматически; кнопка "
                          "«Обновить» повторяет отправку");
}

} // namespace vexlo
