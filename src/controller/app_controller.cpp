#include "controller/app_controller.h"

#include "analysis/display_format.h"
#include "cloud/cloud_sync.h"
#include "controller/attachment_transfers.h"
#include "common/constants.h"
#include "common/logging.h"
#include "controller/clear_current.h"
#include "controller/clipboard_capture.h"
#include "controller/cloud_merge.h"
#include "controller/copy_actions.h"
#include "controller/interface_sounds.h"
#include "controller/item_saver.h"
#include "controller/attachment_files.h"
#include "controller/browser_pdf_import.h"
#include "controller/hotkey_controller.h"
#include "controller/paste_automation.h"
#include "controller/smart_paste_sequence.h"
#include "controller/quick_paste.h"
#include "controller/rapid_copy_set.h"
#include "controller/smart_paste.h"
#include "controller/storage_notices.h"
#include "history/history_store.h"
#include "platform/clipboard_reader.h"
#include "platform/file_reveal.h"
#include "platform/printscreen_key.h"
#include "platform/unavailable_backends.h"
#include "settings/settings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace vexlo {

PlatformParts real_platform()
{
    PlatformParts parts;
    parts.clipboard = QGuiApplication::clipboard();
    parts.printscreen_key = open_printscreen_key();
    parts.clipboard_writer = open_clipboard_writer(parts.clipboard);
    parts.sound_player = open_sound_player();
    parts.file_reveal = open_file_reveal();
    parts.keyboard = std::make_unique<KeyboardParts>(real_keyboard_parts());
    parts.keyboard_layout = open_keyboard_layout();
    return parts;
}

AppController::AppController(HistoryStore& store, Settings& settings, QObject* parent)
    : AppController(store, settings, real_platform(), parent)
{
}

AppController::AppController(HistoryStore& store, Settings& settings, PlatformParts platform, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _settings(settings)
    , _platform(std::move(platform))
    , _view_model(store, settings)
    , _selection(store)
{
    _cloud_sync = new CloudSync(settings, this);
    _capture = new ClipboardCapture(store, settings, this);
    _cloud_merge = new CloudMerge(store, *_cloud_sync, settings, this);
    _file_reveal = _platform.file_reveal ? std::move(_platform.file_reveal) : open_file_reveal();
    _transfers = new AttachmentTransfers(store, *_cloud_sync, settings, _file_reveal.get(), this);
    _cleanup_timer.setInterval(60000);
    connect(&_cleanup_timer, &QTimer::timeout, this, &AppController::cleanup_expired);
    connect(&_view_model, &ViewModel::refresh_requested, this, &AppController::history_changed);
    _storage_notices = new StorageNotices(store, settings, this);
    connect(_storage_notices, &StorageNotices::tray_message, this, &AppController::tray_message);
    connect_capture();
    connect_cloud();
    build_copy_back();
    build_quick_paste();
}

AppController::~AppController()
{
    // They use the writer, player, sounds and layout held below them: they go first.
    delete _quick_paste;
    delete _item_saver;
    delete _rapid_copy;
    delete _copy_actions;
}

void AppController::build_copy_back()
{
    _clipboard_writer = _platform.clipboard_writer ? std::move(_platform.clipboard_writer)
                                                   : open_clipboard_writer(_platform.clipboard);
    _sound_player = _platform.sound_player ? std::move(_platform.sound_player) : open_sound_player();
    _sounds = std::make_unique<UiSounds>(_settings, *_sound_player);
    // The capture asks the writer about each change, so the program's own writes are not recorded.
    _capture->set_clipboard_writer(_clipboard_writer.get());
    if (_platform.keyboard) {
        _paste_hotkeys = std::make_unique<PasteHotkeys>(
            _store, _settings, _cloud_sync, *_capture, *_clipboard_writer, std::move(*_platform.keyboard));
        _platform.keyboard.reset();
        _smart = &_paste_hotkeys->smart_paste();
    } else {
        _smart_paste = std::make_unique<SmartPaste>();
        _smart = _smart_paste.get();
    }
    _copy_actions = new CopyActions(_store, *_clipboard_writer, _selection, *_sounds, *_smart, _cloud_sync, this);
    _rapid_copy = new RapidCopySet(*_clipboard_writer, *_sounds, *_smart, _cloud_sync, this);
    if (_paste_hotkeys)
        connect_paste();
    _rapid_copy->hooks.item_key = [this](const ClipItem& item) { return item_key(item); };
    _copy_actions->rapid_copy = _rapid_copy;
    _item_saver = new ItemSaver(_selection, *_copy_actions, _cloud_sync, this);
    _copy_actions->connect_cloud();
    _item_saver->connect_cloud();

    connect(&_selection, &Selection::changed, this, &AppController::history_changed);
    connect(_copy_actions, &CopyActions::history_changed, this, &AppController::history_changed);
    connect(&_view_model, &ViewModel::kind_switched, this, &AppController::start_kind_transition_animation);
    _browser_import = new BrowserPdfImport(_store, _settings, *_clipboard_writer, this);
    _browser_import->hooks.start_attachment_upload = [this](const ClipItemPtr& item) {
        MediaUpload upload;
        upload.queued_digest = item->digest;
        upload.original_name = item->original_name;
        upload.favorite = item->is_favorite;
        _cloud_sync->send_attachment(item->content, upload);
    };
    _browser_import->hooks.max_attachment_bytes = [this] { return _cloud_sync->limits().max_attachment_bytes; };
    _browser_import->hooks.show_local_attachment_warning = [this](const ClipItemPtr& item) {
        const double limit = double(_cloud_sync->limits().max_attachment_bytes);
        emit tray_message(APP_NAME,
            QStringLiteral("%1: больше %2 — добавлен локально и не отправлялся на сервер")
                .arg(item->original_name, format_bytes(limit)),
            5000, TrayIcon::warning);
    };
    connect(_browser_import, &BrowserPdfImport::history_changed, this, &AppController::history_changed);
    connect(_browser_import, &BrowserPdfImport::balloon_requested, this,
        [this](const QString& title, const QString& text, int ms) {
            emit tray_message(title, text, ms, TrayIcon::information);
        });
    connect(_item_saver, &ItemSaver::save_failed, this,
        [this](const QString& text) { emit message_for_user(QStringLiteral("Не удалось сохранить"), text); });
}

void AppController::connect_paste()
{
    PasteAutomation& paste = _paste_hotkeys->paste();
    paste.hooks.play_copy_sound = [this] { _sounds->play_ui_sound(UiSound::copy); };
    paste.hooks.local_attachment_path = [](const ClipItem& item) { return local_attachment_path(item); };
    // The copy of the awaited download writes the clipboard and asks for the keys 100 ms later.
    paste.hooks.await_download_paste = [this](bool image) {
        if (image)
            _copy_actions->quick_paste_download_after_copy = true;
        else
            _copy_actions->quick_paste_attachment_after_copy = true;
    };
    connect(_copy_actions, &CopyActions::paste_keys_wanted, &paste, &PasteAutomation::send_paste_keys);
}

void AppController::build_quick_paste()
{
    _keyboard_layout
        = _platform.keyboard_layout ? std::move(_platform.keyboard_layout) : make_unavailable_keyboard_layout();
    _quick_paste = new QuickPaste(_store, *_cloud_sync, *_sounds, *_keyboard_layout, this);
    _quick_paste->hooks.copy_item = [this](const ClipItemPtr& item) { copy_item(item); };
    if (_paste_hotkeys) {
        PasteAutomation& paste = _paste_hotkeys->paste();
        _quick_paste->hooks.paste_item = [&paste](const ClipItemPtr& item) { paste.quick_paste_item(item); };
        _quick_paste->hooks.restore_focus = [&paste] { paste.restore_focus(); };
    }
    connect(_quick_paste, &QuickPaste::history_changed, this, &AppController::history_changed);
    // A favourite pinned or unpinned there, or all cleared: the favourite hotkeys follow.
    if (_paste_hotkeys)
        connect(_quick_paste, &QuickPaste::history_changed, this,
            [this] { _paste_hotkeys->hotkeys().setup_favorite_hotkeys(); });
}

void AppController::queue_rapid_copy_item(const ClipItemPtr& item)
{
    _rapid_copy->queue_rapid_copy_item(item);
}

void AppController::copy_item(const ClipItemPtr& item)
{
    _copy_actions->copy_item(item);
}

void AppController::copy_selected_items()
{
    _copy_actions->copy_selected_items();
}

void AppController::download_image_from_menu(const ClipItemPtr& item)
{
    _item_saver->download_image_from_menu(item);
}

void AppController::download_selected_images()
{
    _item_saver->download_selected_images();
}

void AppController::start_multi_select(const ClipItemPtr& item)
{
    _selection.start_multi_select(item);
}

void AppController::toggle_item_selection(const ClipItemPtr& item, bool selected)
{
    _selection.toggle_item_selection(item, selected);
}

void AppController::clear_selection()
{
    _selection.clear_selection();
}

void AppController::start_kind_transition_animation(ViewKind kind)
{
    _rapid_copy->start_kind_transition_animation(kind);
}

void AppController::play_ui_sound(const QString& kind)
{
    _sounds->play_ui_sound(kind);
}

void AppController::start()
{
    if (_started)
        return;
    _started = true;
    _storage_notices->start();
    _capture->_setup_printscreen_tracking(std::move(_platform.printscreen_key));
    watch_clipboard();
    if (_paste_hotkeys)
        _paste_hotkeys->start();
    _cloud_sync->fetch_limits();
    _cleanup_timer.start();
    cleanup_expired();
}

void AppController::watch_clipboard()
{
    if (_watching_clipboard)
        return;
    _watching_clipboard = true;
    if (_platform.clipboard || _platform.clipboard_reader)
        _capture->_connect_clipboard(_platform.clipboard, std::move(_platform.clipboard_reader));
}

void AppController::connect_capture()
{
    connect(_capture, &ClipboardCapture::clip_captured, this, [this] {
        emit history_changed();
        emit clip_captured();
    });
}

void AppController::connect_cloud()
{
    _capture->connect_uploads(*_cloud_sync);
    // Deleted, cleared and expired entries leave the upload queue in the same step, signed in or not:
    // otherwise the next sign-in would upload what the user removed.
    connect(&_store, &HistoryStore::entries_removed, _cloud_sync, &CloudSync::withdraw_queued);

    // Asked before the local removal: the service deletes what this view held on every device.
    connect(this, &AppController::current_view_clear_confirmed, _cloud_sync,
        [this](ViewKind kind, const QStringList& text_server_ids) {
            if (kind == ViewKind::text) {
                for (const QString& id : text_server_ids)
                    _cloud_sync->delete_clip(id);
            } else {
                _cloud_sync->delete_clips(view_kind_name(kind));
            }
        });
    // The merge switches the history on an account change (and resets its paging).
    connect(_cloud_merge, &CloudMerge::account_switched, this, [this] {
        // The old account's pages, memos and chosen entries mean nothing in the new history.
        _view_model.reset_for_owner_change();
        _selection.clear();
        if (_paste_hotkeys) {
            // The old account's favourites must not paste any more; an armed set belongs to the old history.
            _paste_hotkeys->smart_paste().cancel_smart_paste();
            _paste_hotkeys->hotkeys().setup_favorite_hotkeys();
        }
        emit account_switched();
    });
    connect(_cloud_merge, &CloudMerge::history_changed, this, &AppController::history_changed);
    connect(_cloud_merge, &CloudMerge::cloud_refresh_requested, this, &AppController::schedule_cloud_refresh);
    connect(_cloud_merge, &CloudMerge::items_removed, this, [this] { _selection.keep_present(_store); });
    connect(_cloud_merge, &CloudMerge::clip_received, this, &AppController::clip_received);
    connect(_cloud_merge, &CloudMerge::error_shown, this, &AppController::cloud_error);
    connect(_cloud_merge, &CloudMerge::storage_changed, this, &AppController::storage_changed);
    connect(_cloud_merge, &CloudMerge::sound_requested, this, &AppController::play_ui_sound);
    // Favourites pinned, unpinned or re-keyed here or on another device paste with their hotkeys at once.
    connect(_cloud_merge, &CloudMerge::favorite_hotkeys_changed, this, [this] {
        if (_paste_hotkeys)
            _paste_hotkeys->hotkeys().setup_favorite_hotkeys();
    });
    connect(_transfers, &AttachmentTransfers::sound_requested, this, &AppController::play_ui_sound);
    connect(_transfers, &AttachmentTransfers::history_changed, this, &AppController::history_changed);
    // Copied files become attachments and are uploaded like dropped ones.
    _capture->hooks.upload_attachment_path = [this](const QString& path) { _transfers->upload_attachment_path(path); };

    CloudMerge::Hooks& hooks = _cloud_merge->hooks;
    // Received clips go on the clipboard as the program's own write, which the capture skips.
    // Received clips go on the clipboard through the writer, whose own writes the capture skips.
    hooks.write_text
        = [this](const QString& text, const QString& html) { return _clipboard_writer->write_text(text, html); };
    hooks.write_image = [this](const QImage& image) { return _clipboard_writer->write_image(image); };
    hooks.is_local_only = [this](const QString& digest) { return _capture->is_local_only(digest); };
    hooks.paging_view = [this] {
        PagingView view;
        view.view_kind = _view_model.current_kind;
        view.favorite_view_filter = _view_model.favorite_view_filter;
        view.search_text = _view_model.search_text();
        const QString category = _view_model.current_category_value();
        view.category_filter = category == QLatin1String("all") ? QString() : category;
        view.content_type_filter = _view_model.content_type_filter;
        view.page_index = _view_model.page_index(view.view_kind);
        view.matching_count = int(_view_model.matching_items_for_kind(view.view_kind).size());
        return view;
    };
    // The text is the service's, which may name the account: only the fact is logged.
    connect(_cloud_sync, &CloudSync::operation_error, this,
        [] { qCWarning(log_cloud) << "a cloud operation failed (the user was told)"; });
}

void AppController::refresh_from_cloud()
{
    _cloud_merge->refresh_from_cloud();
}

void AppController::set_favorite(const ClipItemPtr& item, bool favorite)
{
    _cloud_merge->set_favorite(item, favorite);
}

void AppController::delete_item(const ClipItemPtr& item)
{
    if (item && item->is_favorite) {
        emit message_for_user(QStringLiteral("Удаление записи"),
            QStringLiteral("Сначала уберите запись из избранного, затем удалите её"));
        return;
    }
    _cloud_merge->delete_item(item);
}

void AppController::cleanup_expired()
{
    if (!_settings.retention_enabled)
        return;
    if (_store.remove_expired(_settings.retention_hours) > 0)
        emit history_changed();
}

void AppController::clear_current()
{
    const ClearPlan plan = plan_clear_current(_view_model, _store);
    if (!plan.ask)
        return;
    if (!confirm_clear || !confirm_clear(QStringLiteral("Очистить историю"), clear_question(plan.label)))
        return;
    emit current_view_clear_confirmed(plan.kind, plan.text_server_ids);
    apply_clear_plan(plan, _store);
    emit history_changed();
}

void AppController::switch_account_owner(const QString& owner)
{
    _cloud_merge->switch_account_owner(owner);
}

QJsonObject AppController::import_browser_pdf(const QJsonObject& request)
{
    return _browser_import->import_browser_pdf(request);
}

void AppController::shut_down()
{
    if (_paste_hotkeys)
        _paste_hotkeys->shut_down();
    _store.close();
    _settings.save_if_pending();
}

void AppController::reset_clipboard_ignore()
{
    _clipboard_writer->reset_clipboard_ignore();
}

bool AppController::ignoring_clipboard() const
{
    return _clipboard_writer->ignoring();
}

QString AppController::item_key(const ClipItem& item) const
{
    return _store.storage_key_of(const_cast<ClipItem&>(item));
}

} // namespace vexlo
