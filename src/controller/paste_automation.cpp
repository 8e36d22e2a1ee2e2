#include "controller/paste_automation.h"

#include "cloud/cloud_sync.h"
#include "platform/clipboard_writer.h"
#include "platform/focused_window.h"
#include "platform/key_injector.h"

#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace vexlo {

namespace {
Q_LOGGING_CATEGORY(lc_paste, "vexlo.paste", QtInfoMsg)
}

PasteAutomation::PasteAutomation(
    ClipboardWriter& writer, KeyInjector& keys, FocusedWindow& focus, CloudSync* cloud_sync, QObject* parent)
    : QObject(parent)
    , _writer(writer)
    , _keys(keys)
    , _focus(focus)
    , _cloud_sync(cloud_sync)
{
}

void PasteAutomation::quick_paste_item(const ClipItemPtr& item)
{
    if (hooks.close_quick_paste_popup)
        hooks.close_quick_paste_popup();
    if (!item)
        return;
    QTimer::singleShot(quick_paste_delay_ms, Qt::PreciseTimer, this, [this, item] { _perform_quick_paste_item(item); });
}

void PasteAutomation::_perform_quick_paste_item(const ClipItemPtr& item)
{
    if (hooks.play_copy_sound)
        hooks.play_copy_sound();
    if (item->kind == ClipKind::text) {
        paste_text(item->content); // the plain text only, also when HTML is stored
        return;
    }
    if (item->kind == ClipKind::attachment) {
        const QString local = local_attachment(*item);
        if (!local.isEmpty()) {
            if (write_file(local))
                paste_written_clipboard();
            return;
        }
        if (!item->remote_file_name.isEmpty() && _cloud_sync) {
            const QString name
                = item->original_name.isEmpty() ? QFileInfo(item->remote_file_name).fileName() : item->original_name;
            if (hooks.await_download_paste) {
                hooks.await_download_paste(false);
            } else {
                quick_paste_attachment_after_copy = true;
                _awaited_attachment = item->remote_file_name;
            }
            _focus.restore();
            _cloud_sync->download_attachment_for_copy(item->remote_file_name, name);
        }
        return;
    }
    if (item->kind == ClipKind::image)
        quick_paste_image(item);
}

bool PasteAutomation::restore_focus()
{
    return _focus.restore();
}

void PasteAutomation::quick_paste_image(const ClipItemPtr& item)
{
    if (item->is_thumbnail && !item->remote_file_name.isEmpty()) {
        if (!_cloud_sync)
            return;
        if (hooks.await_download_paste) {
            hooks.await_download_paste(true);
        } else {
            quick_paste_download_after_copy = true;
            _awaited_image = item->remote_file_name;
        }
        _focus.restore();
        _cloud_sync->download_original_for_copy(item->remote_file_name);
        return;
    }
    const QImage image(item->content);
    if (image.isNull())
        return;
    if (_writer.write_image(image))
        paste_written_clipboard();
}

bool PasteAutomation::paste_text(const QString& text)
{
    if (!_writer.write_text(text)) {
        qCWarning(lc_paste) << "the clipboard could not be written; nothing pasted";
        return false;
    }
    paste_written_clipboard();
    return true;
}

void PasteAutomation::paste_written_clipboard()
{
    // The window manager gets the keys' delay to hand the focus back. Precise timers: a coarse one may
    // fire 5 % late, which the user would feel as lag.
    _focus.restore();
    QTimer::singleShot(paste_keys_delay_ms, Qt::PreciseTimer, this, &PasteAutomation::send_paste_keys);
}

void PasteAutomation::send_paste_keys()
{
    emit paste_keys_starting();
    _keys.send_paste([this](bool sent) { emit paste_sent(sent); });
}

bool PasteAutomation::paste_after_download(const QString& file_name)
{
    if (quick_paste_download_after_copy && file_name == _awaited_image) {
        quick_paste_download_after_copy = false;
        _awaited_image.clear();
    } else if (quick_paste_attachment_after_copy && file_name == _awaited_attachment) {
        quick_paste_attachment_after_copy = false;
        _awaited_attachment.clear();
    } else {
        return false;
    }
    paste_written_clipboard();
    return true;
}

QString PasteAutomation::local_attachment(const ClipItem& item) const
{
    if (hooks.local_attachment_path)
        return hooks.local_attachment_path(item);
    return QFileInfo(item.content).isFile() ? item.content : QString();
}

bool PasteAutomation::write_file(const QString& path)
{
    if (_writer.write_files({path}))
        return true;
    // Where the desktop's file list cannot be written, the file goes out as its URL.
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls({QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())});
    return _writer.write_mime(std::move(mime));
}

} // namespace vexlo
