#include "controller/copy_actions.h"

#include "cloud/cloud_sync.h"
#include "common/file_replace.h"
#include "common/sha256.h"
#include "controller/attachment_files.h"
#include "controller/interface_sounds.h"
#include "controller/rapid_copy_set.h"
#include "controller/selection.h"
#include "controller/smart_paste.h"
#include "history/history_store.h"
#include "platform/clipboard_writer.h"
#include "platform/mixed_clipboard.h"
#include "settings/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTimer>

Q_LOGGING_CATEGORY(lc_copy, "vexlo.copy", QtInfoMsg)

namespace vexlo {
namespace {

constexpr int paste_after_copy_ms = 100;

const QString text_joiner = QStringLiteral("\r\n\r\n");

bool same_file(const QString& first, const QString& second)
{
    const QString a = QFileInfo(first).canonicalFilePath();
    const QString b = QFileInfo(second).canonicalFilePath();
    return !a.isEmpty() && a == b;
}

} // namespace

bool several_images(const QStringList& paths)
{
    if (paths.size() < 2)
        return false;
    static const QStringList suffixes {QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg"),
        QStringLiteral("png"), QStringLiteral("jpeg"), QStringLiteral("webp")};
    for (const QString& path : paths)
        if (!suffixes.contains(QFileInfo(path).suffix().toLower()))
            return false;
    return true;
}

QString downloaded_image_suffix(const QString& file_name)
{
    const QString suffix = QFileInfo(file_name_part(file_name)).suffix().toLower();
    static const QStringList kept {QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("png"),
        QStringLiteral("jpeg"), QStringLiteral("webp")};
    return kept.contains(suffix) ? QLatin1Char('.') + suffix : QStringLiteral(".png");
}

CopyActions::CopyActions(HistoryStore& store, ClipboardWriter& writer, Selection& selection, UiSounds& sounds,
    SmartPaste& smart_paste, CloudSync* cloud_sync, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _writer(writer)
    , _selection(selection)
    , _sounds(sounds)
    , _smart_paste(smart_paste)
    , _cloud_sync(cloud_sync)
{
}

void CopyActions::connect_cloud()
{
    if (!_cloud_sync)
        return;
    connect(_cloud_sync, &CloudSync::multi_copy_file_received, this, &CopyActions::multi_copy_downloaded_image);
    connect(_cloud_sync, &CloudSync::copy_attachment_received, this, &CopyActions::copy_downloaded_attachment);
    connect(_cloud_sync, &CloudSync::copy_file_received, this, &CopyActions::copy_downloaded_image);
}

void CopyActions::finish_copy()
{
    _selection.clear_selection();
    _sounds.play_ui_sound(UiSound::copy);
}

bool CopyActions::set_mixed_clipboard(const QStringList& paths, const QString& text_payload)
{
    QStringList files;
    for (const QString& path : paths)
        if (!path.isEmpty() && QFileInfo(path).isFile())
            files.append(path);
    if (files.isEmpty() && text_payload.isEmpty())
        return false;

    if (!files.isEmpty() && !text_payload.isEmpty()) {
        _smart_paste.cancel_smart_paste();
        if (!_writer.write_mime(
                build_mixed_clipboard_mime(files, text_payload), ClipboardWriter::IgnoreReset::after_delay))
            return false;
        finish_copy();
        return true;
    }
    if (!files.isEmpty() && !several_images(files)) {
        if (_writer.write_files(files, {}, ClipboardWriter::IgnoreReset::after_delay)) {
            finish_copy();
            return true;
        }
        qCInfo(lc_copy) << "file list not written, offering the files as a mixed block";
    }
    if (!_writer.write_mime(build_mixed_clipboard_mime(files, text_payload)))
        return false;
    finish_copy();
    return true;
}

void CopyActions::copy_item(const ClipItemPtr& item)
{
    if (!item)
        return;
    if (item->kind == ClipKind::attachment) {
        const QString local = local_attachment_path(*item);
        if (!local.isEmpty()) {
            set_mixed_clipboard({local});
        } else if (!item->remote_file_name.isEmpty() && _cloud_sync) {
            const QString name
                = item->original_name.isEmpty() ? file_name_part(item->remote_file_name) : item->original_name;
            _cloud_sync->download_attachment_for_copy(item->remote_file_name, name);
        }
        return;
    }
    if (item->kind == ClipKind::image) {
        if (item->is_thumbnail && !item->remote_file_name.isEmpty()) {
            if (_cloud_sync)
                _cloud_sync->download_original_for_copy(item->remote_file_name);
            return;
        }
        QImageReader reader(item->content);
        reader.setAutoTransform(true);
        if (_writer.write_image(reader.read()))
            _sounds.play_ui_sound(UiSound::copy);
        return;
    }
    if (_writer.write_text(item->content, item->rich_html))
        _sounds.play_ui_sound(UiSound::copy);
}

void CopyActions::copy_selected_items()
{
    const ClipItems items = _selection.selected_items();
    if (items.isEmpty())
        return;
    QStringList texts;
    ClipItems images;
    for (const ClipItemPtr& item : items) {
        if (item->kind == ClipKind::text)
            texts.append(item->content.trimmed());
        else if (item->kind == ClipKind::image)
            images.append(item);
    }
    const QString text = texts.join(text_joiner);
    if (!images.isEmpty())
        copy_images_to_clipboard(images, text);
    else
        set_mixed_clipboard({}, text);
}

void CopyActions::copy_images_to_clipboard(const ClipItems& items, const QString& text_payload)
{
    ClipItems images;
    for (const ClipItemPtr& item : items)
        if (item && item->kind == ClipKind::image)
            images.append(item);
    if (images.isEmpty()) {
        set_mixed_clipboard({}, text_payload);
        return;
    }
    PendingMultiCopy pending;
    pending.text = text_payload;
    for (const ClipItemPtr& image : std::as_const(images)) {
        if (image->is_thumbnail && !image->remote_file_name.isEmpty()) {
            if (!pending.requested.contains(image->remote_file_name))
                pending.requested.append(image->remote_file_name);
        } else if (QFileInfo(image->content).isFile()) {
            pending.local_paths.append(image->content);
        }
    }
    if (pending.requested.isEmpty()) {
        pending_multi_copy.reset();
        set_mixed_clipboard(pending.local_paths, text_payload);
        return;
    }
    const QStringList requested = pending.requested;
    pending_multi_copy = std::move(pending);
    for (const QString& name : requested)
        if (_cloud_sync)
            _cloud_sync->download_original_for_multi_copy(name);
}

void CopyActions::multi_copy_downloaded_image(const QByteArray& data, const QString& file_name)
{
    QString stored;
    if (rapid_copy && rapid_copy->awaits_image(file_name)) {
        stored = cache_original_image(data, file_name);
        if (!stored.isEmpty())
            rapid_copy->image_download_arrived(file_name, stored);
    }
    if (!pending_multi_copy || !pending_multi_copy->awaits(file_name))
        return;
    if (stored.isEmpty())
        stored = cache_original_image(data, file_name);
    if (stored.isEmpty())
        return; // stays awaited, as a failed download would
    pending_multi_copy->arrived.insert(file_name, stored);
    if (!pending_multi_copy->complete())
        return;
    QStringList files = pending_multi_copy->local_paths;
    for (const QString& name : std::as_const(pending_multi_copy->requested))
        files.append(pending_multi_copy->arrived.value(name));
    const QString text = pending_multi_copy->text;
    pending_multi_copy.reset();
    set_mixed_clipboard(files, text);
}

QString CopyActions::cache_original_image(const QByteArray& data, const QString& file_name)
{
    const QString folder = images_dir();
    if (!QDir().mkpath(folder))
        return {};
    const QString hash = sha256_hex(data);
    const QString path = folder + QLatin1Char('/') + hash + downloaded_image_suffix(file_name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !write_and_commit(file, data)) {
        qCWarning(lc_copy) << "downloaded original cannot be stored";
        return {};
    }
    return path;
}

QString CopyActions::take_downloaded_attachment(
    const QString& temporary, const QString& file_name, const QString& original_name)
{
    QString name = file_name_part(original_name.isEmpty() ? file_name : original_name);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("file");
    const QString folder = files_dir();
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + name;
    if (same_file(temporary, target))
        return target; // the download already is the file; it must not be deleted
    // The download lies in the same folder: it takes the place of an older file in one step.
    const bool copied = replace_file(temporary, target) || copy_file_over(temporary, target);
    QFile::remove(temporary);
    if (!copied) {
        qCWarning(lc_copy) << "downloaded attachment cannot be stored";
        return {};
    }
    return target;
}

void CopyActions::copy_downloaded_attachment(
    const QString& temporary, const QString& file_name, const QString& original_name)
{
    const QString target = take_downloaded_attachment(temporary, file_name, original_name);
    if (target.isEmpty())
        return;
    remember_attachment_local_path(file_name, target);
    if (rapid_copy && rapid_copy->attachment_download_arrived(file_name, target))
        return;
    set_mixed_clipboard({target});
    if (quick_paste_attachment_after_copy) {
        quick_paste_attachment_after_copy = false;
        request_paste_keys();
    }
}

void CopyActions::copy_downloaded_image(const QByteArray& data, const QString& file_name)
{
    Q_UNUSED(file_name);
    const QImage image = QImage::fromData(data);
    if (image.isNull() || !_writer.write_image(image))
        return;
    if (quick_paste_download_after_copy) {
        quick_paste_download_after_copy = false;
        request_paste_keys();
        return;
    }
    _sounds.play_ui_sound(UiSound::copy);
}

void CopyActions::request_paste_keys()
{
    QTimer::singleShot(paste_after_copy_ms, this, &CopyActions::paste_keys_wanted);
}

void CopyActions::remember_attachment_local_path(const QString& file_name, const QString& target)
{
    if (file_name.isEmpty() || target.isEmpty())
        return;
    bool changed = false;
    for (const ClipItemPtr& item : _store.items) {
        if (item && item->kind == ClipKind::attachment && item->remote_file_name == file_name
            && item->content != target) {
            item->content = target;
            changed = true;
        }
    }
    if (changed) {
        _store.save();
        emit history_changed();
    }
}

} // namespace vexlo
