#include "controller/rapid_copy_set.h"

#include "cloud/cloud_sync.h"
#include "controller/attachment_files.h"
#include "controller/smart_paste.h"
#include "controller/interface_sounds.h"
#include "platform/clipboard_writer.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <chrono>

namespace vexlo {
namespace {

constexpr double tab_animation_seconds = 5.0;

double steady_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool is_file(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

RapidCopySet::RapidCopySet(
    ClipboardWriter& writer, UiSounds& sounds, SmartPaste& smart_paste, CloudSync* cloud_sync, QObject* parent)
    : QObject(parent)
    , _writer(writer)
    , _sounds(sounds)
    , _smart_paste(smart_paste)
    , _cloud_sync(cloud_sync)
{
    rapid_copy_timer.setSingleShot(true);
    connect(&rapid_copy_timer, &QTimer::timeout, this, &RapidCopySet::finish_rapid_copy_session);
}

double RapidCopySet::now() const
{
    return hooks.monotonic_now ? hooks.monotonic_now() : steady_seconds();
}

void RapidCopySet::queue_rapid_copy_item(const ClipItemPtr& item)
{
    if (!item)
        return;
    if (!is_open()) {
        _smart_paste.cancel_smart_paste();
        smart_paste_armed = false;
        rapid_copy_items.clear();
        rapid_copy_order.clear();
        rapid_copy_image_downloads.clear();
        rapid_copy_attachment_downloads.clear();
    }
    const QString key = hooks.item_key ? hooks.item_key(*item) : item->storage_key;
    if (!rapid_copy_items.contains(key))
        rapid_copy_order.append(key);
    rapid_copy_items.insert(key, item);

    const double started_at = now();
    if (hooks.stop_kind_transition_animations)
        hooks.stop_kind_transition_animations();
    rapid_copy_timer.start(set_window_ms);
    if (hooks.sync_rapid_copy_animations)
        hooks.sync_rapid_copy_animations(rapid_copy_order, started_at);
    update_rapid_copy_clipboard();
    _sounds.play_ui_sound(UiSound::copy);
}

void RapidCopySet::start_kind_transition_animation(ViewKind kind)
{
    if (!is_open() || rapid_copy_items.isEmpty())
        return;
    if (hooks.stop_kind_transition_animations)
        hooks.stop_kind_transition_animations();
    if (!hooks.start_kind_tab_animation || !hooks.start_kind_tab_animation(kind, now()))
        return;
    rapid_copy_timer.start(tab_switch_window_ms);
}

int RapidCopySet::rapid_copy_pending_count() const
{
    int pending = 0;
    for (const std::optional<QString>& path : rapid_copy_image_downloads)
        pending += path ? 0 : 1;
    for (const std::optional<QString>& path : rapid_copy_attachment_downloads)
        pending += path ? 0 : 1;
    return pending;
}

void RapidCopySet::update_rapid_copy_clipboard()
{
    if (rapid_copy_order.isEmpty())
        return;
    QStringList texts;
    QStringList files;
    QList<ClipboardPart> parts;
    for (const QString& key : std::as_const(rapid_copy_order)) {
        const ClipItemPtr item = rapid_copy_items.value(key);
        if (!item)
            continue;
        if (item->kind == ClipKind::text) {
            texts.append(item->content);
            parts.append({QStringLiteral("text"), item->content});
        } else if (item->kind == ClipKind::image) {
            QString path;
            if (item->is_thumbnail && !item->remote_file_name.isEmpty()) {
                const QString& name = item->remote_file_name;
                if (!rapid_copy_image_downloads.contains(name)) {
                    rapid_copy_image_downloads.insert(name, std::nullopt);
                    if (_cloud_sync)
                        _cloud_sync->download_original_for_multi_copy(name);
                }
                path = rapid_copy_image_downloads.value(name).value_or(QString());
            } else {
                path = item->content;
            }
            if (is_file(path)) {
                files.append(path);
                parts.append({QStringLiteral("image"), path});
            }
        } else if (item->kind == ClipKind::attachment) {
            QString path = local_attachment_path(*item);
            if (path.isEmpty() && !item->remote_file_name.isEmpty()) {
                const QString& name = item->remote_file_name;
                if (!rapid_copy_attachment_downloads.contains(name)) {
                    rapid_copy_attachment_downloads.insert(name, std::nullopt);
                    if (_cloud_sync)
                        _cloud_sync->download_attachment_for_copy(
                            name, item->original_name.isEmpty() ? file_name_part(name) : item->original_name);
                }
                path = rapid_copy_attachment_downloads.value(name).value_or(QString());
            }
            if (is_file(path)) {
                files.append(path);
                parts.append({QStringLiteral("file"), path});
            }
        }
    }
    QStringList trimmed;
    for (const QString& text : std::as_const(texts))
        trimmed.append(text.trimmed());
    const QString text_payload = trimmed.join(QStringLiteral("\r\n\r\n"));
    last_parts = parts;

    const ClipItemPtr single
        = rapid_copy_order.size() == 1 ? rapid_copy_items.value(rapid_copy_order.first()) : nullptr;
    const auto reset = ClipboardWriter::IgnoreReset::after_delay;
    if (single && single->kind == ClipKind::text) {
        _writer.write_text(single->content, single->rich_html, reset);
    } else if (single && single->kind == ClipKind::image && !files.isEmpty()) {
        QImageReader reader(files.first());
        reader.setAutoTransform(true);
        _writer.write_image(reader.read(), reset);
    } else if (!files.isEmpty() || !text_payload.isEmpty()) {
        _writer.write_mime(build_mixed_clipboard_mime(files, text_payload, parts), reset);
    }

    if (rapid_copy_pending_count() > 0)
        return;
    QList<ClipboardPart> sequence;
    bool has_text = false;
    bool has_image = false;
    for (const ClipboardPart& part : std::as_const(parts)) {
        has_text = has_text || part.first == QLatin1String("text");
        has_image = has_image || part.first == QLatin1String("image");
        sequence.append(part);
    }
    if (has_text && has_image)
        smart_paste_armed = _smart_paste.prepare_smart_paste_sequence(sequence);
}

void RapidCopySet::finish_rapid_copy_session()
{
    rapid_copy_timer.stop();
}

bool RapidCopySet::image_download_arrived(const QString& file_name, const QString& path)
{
    if (!rapid_copy_image_downloads.contains(file_name))
        return false;
    rapid_copy_image_downloads.insert(file_name, path);
    update_rapid_copy_clipboard();
    return true;
}

bool RapidCopySet::attachment_download_arrived(const QString& file_name, const QString& path)
{
    if (!rapid_copy_attachment_downloads.contains(file_name))
        return false;
    rapid_copy_attachment_downloads.insert(file_name, path);
    update_rapid_copy_clipboard();
    return true;
}

} // namespace vexlo
