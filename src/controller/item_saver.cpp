#include "controller/item_saver.h"

#include "common/file_replace.h"
#include "cloud/cloud_sync.h"
#include "controller/attachment_files.h"
#include "controller/copy_actions.h"
#include "controller/selection.h"
#include "settings/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lc_save, "vexlo.save", QtInfoMsg)

namespace vexlo {
namespace {

QDateTime created_time(const ClipItem& item)
{
    if (item.created <= 0)
        return QDateTime::currentDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(item.created * 1000.0)).toLocalTime();
}

ClipItems of_kind(const ClipItems& items, ClipKind kind)
{
    ClipItems kept;
    for (const ClipItemPtr& item : items)
        if (item && item->kind == kind)
            kept.append(item);
    return kept;
}

bool same_file(const QString& first, const QString& second)
{
    const QString a = QFileInfo(first).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(second).canonicalFilePath();
}

} // namespace

ItemSaver::ItemSaver(Selection& selection, CopyActions& copy_actions, CloudSync* cloud_sync, QObject* parent)
    : QObject(parent)
    , _selection(selection)
    , _copy_actions(copy_actions)
    , _cloud_sync(cloud_sync)
{
}

void ItemSaver::connect_cloud()
{
    if (!_cloud_sync)
        return;
    connect(_cloud_sync, &CloudSync::save_file_received, this, &ItemSaver::save_downloaded_image);
    connect(_cloud_sync, &CloudSync::save_attachment_received, this, &ItemSaver::save_downloaded_attachment);
}

QString ItemSaver::default_text_filename(const ClipItem& item)
{
    return QStringLiteral("Vexlo_") + created_time(item).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QStringLiteral(".txt");
}

QString ItemSaver::default_image_filename(const ClipItem& item, int index)
{
    const QString prefix
        = index > 0 ? QStringLiteral("vexlo-%1").arg(index, 2, 10, QLatin1Char('0')) : QStringLiteral("vexlo-image");
    const QString stamp = created_time(item).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString source = item.remote_file_name.isEmpty() ? item.content : item.remote_file_name;
    return prefix + QLatin1Char('-') + stamp + downloaded_image_suffix(source);
}

QString ItemSaver::default_attachment_filename(const ClipItem& item)
{
    // Names from other devices may carry folders; only the file's own name is ever used.
    QString name = file_name_part(item.original_name);
    if (name.isEmpty())
        name = file_name_part(item.content);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("file");
    return name;
}

QString ItemSaver::proposed(const QString& name) const
{
    QString folder = start_folder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(name);
}

void ItemSaver::remember_folder(const QString& path_or_folder, bool is_folder)
{
    start_folder = is_folder ? path_or_folder : QFileInfo(path_or_folder).absolutePath();
}

void ItemSaver::download_image_from_menu(const ClipItemPtr& item)
{
    if (!item)
        return;
    if (item->kind == ClipKind::text) {
        if (!dialogs.save_file)
            return;
        const QString target = dialogs.save_file(QStringLiteral("Скачать текст"),
            proposed(default_text_filename(*item)), QStringLiteral("Text files (*.txt);;All files (*.*)"));
        if (target.isEmpty())
            return;
        remember_folder(target, false);
        save_text_item(*item, target);
        return;
    }
    if (item->kind == ClipKind::attachment) {
        download_attachments({item});
        return;
    }
    if (item->kind != ClipKind::image)
        return;
    if (_selection.is_selected(*item)) {
        const ClipItems images = of_kind(_selection.selected_items(), ClipKind::image);
        if (images.size() > 1) {
            download_images(images);
            return;
        }
    }
    download_images({item});
}

void ItemSaver::download_selected_images()
{
    const ClipItems selected = _selection.selected_items();
    download_images(of_kind(selected, ClipKind::image));
    download_attachments(of_kind(selected, ClipKind::attachment));
}

void ItemSaver::download_images(const ClipItems& items)
{
    const ClipItems images = of_kind(items, ClipKind::image);
    if (images.isEmpty())
        return;
    if (images.size() == 1) {
        if (!dialogs.save_file)
            return;
        const QString target = dialogs.save_file(QStringLiteral("Скачать изображение"),
            proposed(default_image_filename(*images.first())),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif);;All files (*.*)"));
        if (target.isEmpty())
            return;
        remember_folder(target, false);
        save_image_item(images.first(), target);
        return;
    }
    if (!dialogs.folder)
        return;
    const QString folder = dialogs.folder(QStringLiteral("Выберите папку для изображений"), proposed({}));
    if (folder.isEmpty())
        return;
    remember_folder(folder, true);
    int number = 0;
    for (const ClipItemPtr& image : images)
        save_image_item(image, QDir(folder).filePath(default_image_filename(*image, ++number)));
}

void ItemSaver::save_image_item(const ClipItemPtr& item, const QString& target)
{
    if (!item || target.isEmpty())
        return;
    if (item->is_thumbnail && !item->remote_file_name.isEmpty()) {
        pending_save_targets.insert(item->remote_file_name, target);
        if (_cloud_sync)
            _cloud_sync->download_original_for_save(item->remote_file_name);
        return;
    }
    if (!QFileInfo(item->content).isFile())
        return; // nothing to save: the stored file is gone
    copy_file_with_times(item->content, target);
}

void ItemSaver::save_downloaded_image(const QByteArray& data, const QString& file_name)
{
    const auto it = pending_save_targets.find(file_name);
    if (it == pending_save_targets.end())
        return;
    const QString target = it.value();
    pending_save_targets.erase(it);
    write_bytes(data, target, false);
}

void ItemSaver::download_attachments(const ClipItems& items)
{
    const ClipItems attachments = of_kind(items, ClipKind::attachment);
    if (attachments.isEmpty())
        return;
    if (attachments.size() == 1) {
        if (!dialogs.save_file)
            return;
        const ClipItemPtr& item = attachments.first();
        const QString name = default_attachment_filename(*item);
        const QString target
            = dialogs.save_file(QStringLiteral("Скачать файл"), proposed(name), QStringLiteral("All files (*.*)"));
        if (target.isEmpty())
            return;
        remember_folder(target, false);
        save_attachment_to(item, target, name);
        return;
    }
    if (!dialogs.folder)
        return;
    const QString folder = dialogs.folder(QStringLiteral("Выберите папку для файлов"), proposed({}));
    if (folder.isEmpty())
        return;
    remember_folder(folder, true);
    for (const ClipItemPtr& item : attachments) {
        const QString target = QDir(folder).filePath(default_attachment_filename(*item));
        const QString download_name
            = item->original_name.isEmpty() ? QFileInfo(target).fileName() : item->original_name;
        save_attachment_to(item, target, download_name);
    }
}

void ItemSaver::save_attachment_to(const ClipItemPtr& item, const QString& target, const QString& download_name)
{
    const QString local = local_attachment_path(*item);
    if (!local.isEmpty()) {
        copy_file_with_times(local, target);
        return;
    }
    if (item->remote_file_name.isEmpty())
        return;
    pending_save_targets.insert(item->remote_file_name, target);
    if (_cloud_sync)
        _cloud_sync->download_attachment_for_save(item->remote_file_name, download_name);
}

void ItemSaver::save_downloaded_attachment(
    const QString& temporary, const QString& file_name, const QString& original_name)
{
    QString target = pending_save_targets.take(file_name);
    if (target.isEmpty()) {
        QString name = file_name_part(original_name.isEmpty() ? file_name : original_name);
        if (name.isEmpty())
            name = QStringLiteral("file");
        target = QDir(files_dir()).filePath(name);
    }
    if (same_file(temporary, target)) {
        _copy_actions.remember_attachment_local_path(file_name, target);
        emit item_saved(target);
        return;
    }
    const bool copied = copy_file_with_times(temporary, target);
    QFile::remove(temporary);
    if (copied)
        _copy_actions.remember_attachment_local_path(file_name, target);
}

bool ItemSaver::save_text_item(const ClipItem& item, const QString& target)
{
    return write_bytes(item.content.toUtf8(), target, true);
}

bool ItemSaver::prepare_folder(const QString& target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (QDir().mkpath(folder))
        return true;
    emit save_failed(QStringLiteral("Не удалось создать папку «%1».").arg(QDir::toNativeSeparators(folder)));
    return false;
}

void ItemSaver::report_write_failure(const QString& target)
{
    const QFileInfo info(target);
    qCInfo(lc_save) << "saving a file failed";
    emit save_failed(QStringLiteral("Не удалось сохранить файл «%1»: папка «%2» недоступна для записи.")
                         .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath())));
}

bool ItemSaver::write_bytes(const QByteArray& data, const QString& target, bool text)
{
    if (!prepare_folder(target))
        return false;
    QSaveFile file(target);
    // Text mode writes the platform's line breaks (CR LF on Windows).
    const QIODevice::OpenMode mode = text ? QIODevice::WriteOnly | QIODevice::Text : QIODevice::WriteOnly;
    if (!file.open(mode) || !write_and_commit(file, data)) {
        report_write_failure(target);
        return false;
    }
    emit item_saved(target);
    return true;
}

bool ItemSaver::copy_file_with_times(const QString& source, const QString& target)
{
    if (same_file(source, target)) {
        emit item_saved(target);
        return true;
    }
    if (!prepare_folder(target))
        return false;
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        emit save_failed(QStringLiteral("Не удалось прочитать файл «%1».").arg(QFileInfo(source).fileName()));
        return false;
    }
    // Through a temporary file beside the target, so a failed copy never leaves half a file in its place.
    QSaveFile output(target);
    bool ok = output.open(QIODevice::WriteOnly);
    while (ok && !input.atEnd()) {
        const QByteArray chunk = input.read(1 << 20);
        ok = input.error() == QFileDevice::NoError && output.write(chunk) == chunk.size();
    }
    if (!ok)
        output.cancelWriting();
    if (!ok || !commit_complete(output)) {
        report_write_failure(target);
        return false;
    }
    QFile written(target);
    if (written.open(QIODevice::ReadWrite)) {
        const QFileInfo from(source);
        written.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
        written.setFileTime(from.lastRead(), QFileDevice::FileAccessTime);
    }
    emit item_saved(target);
    return true;
}

} // namespace vexlo
