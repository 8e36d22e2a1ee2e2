#pragma once

#include "common/tray_icon_kind.h"
#include "controller/paste_hotkeys.h"
#include "controller/selection.h"
#include "controller/view_model.h"
#include "history/clip_item.h"
#include "platform/clipboard_reader.h"
#include "platform/file_reveal.h"
#include "platform/clipboard_writer.h"
#include "platform/keyboard_layout.h"
#include "platform/printscreen_key.h"
#include "platform/sound_player.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QClipboard;

namespace vexlo {

class BrowserPdfImport;
class ClipboardCapture;
class AttachmentTransfers;
class CloudMerge;
class CloudSync;
class CopyActions;
class ItemSaver;
class QuickPaste;
class RapidCopySet;
class SmartPaste;
class StorageNotices;
class UiSounds;
class HistoryStore;
class Settings;

// The system services the controller works on. `real_platform()` gives the desktop's own; logic tests
// pass stand-ins and drive them without a window.
struct PlatformParts {
    // The clipboard whose change notifications are captured; null: none (the test drives the capture).
    QClipboard* clipboard = nullptr;
    // Reads the clipboard's content for capture; null: the platform's best reader of `clipboard`.
    std::unique_ptr<ClipboardReader> clipboard_reader;
    // Watches the PrintScreen key; null: the key is not watched.
    std::unique_ptr<PrintScreenKey> printscreen_key;
    // The one writer of the clipboard; null: the platform's writer of `clipboard`.
    std::unique_ptr<ClipboardWriter> clipboard_writer;
    // Plays the feedback sounds; null: the platform's player.
    std::unique_ptr<SoundPlayer> sound_player;
    // Shows files in the file manager; null: the platform's.
    std::unique_ptr<FileReveal> file_reveal;
    // Hotkeys, watched keys, synthetic keys and the focused window; null: no hotkeys, no pasting and no
    // smart paste.
    std::unique_ptr<KeyboardParts> keyboard;
    // Switches between the Russian and English layouts; null: no switch.
    std::unique_ptr<KeyboardLayout> keyboard_layout;
};
// The application's clipboard, the platform's reader and the PrintScreen watcher where there is one.
PlatformParts real_platform();

// The application without its windows: it refers to the history store and the settings record and owns
// the clipboard capture, the cloud client, the view model of the history, the selection and the retention
// sweep. Every feature is a widget-free class of its own in this folder that the controller owns and wires;
// windows are views over it: they call its intentions and repaint on its change signals. It never touches
// a widget.
//
// A feature (rapid copy, smart paste, hotkeys, transfers, the cloud merge...) is built by the constructor
// with references to what it needs, held as a member with an accessor, and wired there: whatever changes
// the history ends in `history_changed`. Views call its intentions through the accessor and connect its
// notifications for their own feedback.
class AppController : public QObject {
    Q_OBJECT

public:
    // Uses the desktop's own clipboard and keys.
    AppController(HistoryStore& store, Settings& settings, QObject* parent = nullptr);
    AppController(HistoryStore& store, Settings& settings, PlatformParts platform, QObject* parent = nullptr);
    ~AppController() override;

    HistoryStore& store() const { return _store; }
    Settings& settings() const { return _settings; }
    ViewModel& view_model() { return _view_model; }
    Selection& selection() { return _selection; }
    ClipboardCapture& capture() const { return *_capture; }
    // The client of the sync service, created first so that every later part can connect to it.
    CloudSync& cloud_sync() const { return *_cloud_sync; }
    // Keeps the history and the cloud account in agreement (favourites and deletions included).
    CloudMerge& cloud_merge() const { return *_cloud_merge; }
    // Attachments coming in, their uploads' progress, and revealing their files.
    AttachmentTransfers& transfers() const { return *_transfers; }
    ClipboardWriter& clipboard_writer() const { return *_clipboard_writer; }
    UiSounds& sounds() const { return *_sounds; }
    SmartPaste& smart_paste() const { return *_smart; }
    CopyActions& copy_actions() const { return *_copy_actions; }
    RapidCopySet& rapid_copy() const { return *_rapid_copy; }
    ItemSaver& item_saver() const { return *_item_saver; }
    // Hotkeys, the double tap, pasting and the smart paste; null without keyboard parts.
    PasteHotkeys* paste_hotkeys() const { return _paste_hotkeys.get(); }
    // The quick paste popup's actions and its layout button.
    QuickPaste& quick_paste() const { return *_quick_paste; }
    // The retention sweep, every minute.
    QTimer& cleanup_timer() { return _cleanup_timer; }

    // Starts watching the PrintScreen key and the clipboard, asks the service for the account limits,
    // starts the retention sweep and runs it once. The first view calls it once it listens; later calls
    // do nothing.
    void start();
    bool started() const { return _started; }
    // Only the clipboard watch of `start`, for a start that builds its view later: the first copy after
    // a start needs nothing else. `start` then leaves the watch as it is.
    void watch_clipboard();

    // --- Intentions ---

    // Removes entries older than the retention period when retention is switched on.
    void cleanup_expired();
    // "Очистить текущий раздел": asks `confirm_clear`, then the service deletes what the current view holds
    // on every device and the view is cleared locally (favourites stay).
    void clear_current();
    // Asks before clearing anything; null means never confirmed. Windows set a themed dialog.
    std::function<bool(const QString& title, const QString& text)> confirm_clear;
    // The signed-in account changed: opens that owner's history and starts every view of it afresh.
    void switch_account_owner(const QString& owner);
    // The footer's "Обновить": waiting uploads are retried at once, the whole history and the limits are
    // asked for again, and the views show the current state.
    void refresh_from_cloud();
    // A card's pin or unpin (uploading what the service does not have yet) and its deletion, here and on
    // the service; a favourite is refused with a message.
    void set_favorite(const ClipItemPtr& item, bool favorite);
    void delete_item(const ClipItemPtr& item);
    // The browser extension's PDF import; answers with the import's result object.
    QJsonObject import_browser_pdf(const QJsonObject& request);
    // The widget-free half of quitting: pending history changes are written and the database is closed,
    // a pending settings save is done.
    void shut_down();

    // Every write of the program goes through `clipboard_writer()`, which arms its ignore state just
    // before writing; the capture skips the change that write causes. These read and clear that state.
    bool ignoring_clipboard() const;
    void reset_clipboard_ignore();

    // Getting entries back out: a card's copy joins the rapid-copy set; the quick paste's copy is a
    // single copy; the selection bar copies and saves the chosen entries; a card's download saves one.
    void queue_rapid_copy_item(const ClipItemPtr& item);
    void copy_item(const ClipItemPtr& item);
    void copy_selected_items();
    void download_image_from_menu(const ClipItemPtr& item);
    void download_selected_images();
    void start_multi_select(const ClipItemPtr& item);
    void toggle_item_selection(const ClipItemPtr& item, bool selected);
    void clear_selection();
    // The tab switch of a view, after the new view is shown: a running rapid-copy set stays open longer.
    void start_kind_transition_animation(ViewKind kind);
    // Plays a feedback sound ("copy", "remove", "success") when sounds are switched on.
    void play_ui_sound(const QString& kind);

    // The entry's lifelong storage key (its identity in selections and views).
    QString item_key(const ClipItem& item) const;
    void schedule_settings_save() { _view_model.schedule_settings_save(); }
    void schedule_cloud_refresh() { _view_model.schedule_cloud_refresh(); }

signals:
    // The history or what the views show of it changed: every view shows the current state again.
    void history_changed();
    // A foreign copy became a history entry (after `history_changed`): the tray icon flashes.
    void clip_captured();
    // Another account's history is open and every widget-free view state is reset: views drop what they
    // cached of the old one and show the new one.
    void account_switched();
    // A short notice for the tray (title, text, display time in milliseconds, its icon).
    void tray_message(const QString& title, const QString& text, int milliseconds, TrayIcon icon);
    // Saving or copying could not write a file: a message for the user.
    void message_for_user(const QString& title, const QString& text);
    // "Очистить текущий раздел" was confirmed; emitted before the local removal (any view but the
    // favourites; for texts the server ids of the texts that go).
    void current_view_clear_confirmed(vexlo::ViewKind kind, const QStringList& text_server_ids);
    // A live clip of another device is on the clipboard now: the tray icon flashes.
    void clip_received();
    // A cloud error for the tray balloon.
    void cloud_error(const QString& message);
    // The footer's storage display changed (`cloud_merge().storage()`).
    void storage_changed();

private:
    void connect_capture();
    void connect_cloud();
    void connect_paste();
    void build_copy_back();
    void build_quick_paste();

    HistoryStore& _store;
    Settings& _settings;
    PlatformParts _platform;
    CloudSync* _cloud_sync = nullptr;
    ClipboardCapture* _capture = nullptr;
    CloudMerge* _cloud_merge = nullptr;
    std::unique_ptr<FileReveal> _file_reveal;
    AttachmentTransfers* _transfers = nullptr;
    ViewModel _view_model;
    Selection _selection;
    std::unique_ptr<ClipboardWriter> _clipboard_writer;
    std::unique_ptr<SoundPlayer> _sound_player;
    std::unique_ptr<UiSounds> _sounds;
    std::unique_ptr<SmartPaste> _smart_paste; // the stand-in that never arms, without keyboard parts
    std::unique_ptr<PasteHotkeys> _paste_hotkeys; // uses the writer and sounds above it
    SmartPaste* _smart = nullptr; // the one of the two in use
    CopyActions* _copy_actions = nullptr;
    RapidCopySet* _rapid_copy = nullptr;
    ItemSaver* _item_saver = nullptr;
    StorageNotices* _storage_notices = nullptr;
    BrowserPdfImport* _browser_import = nullptr;
    std::unique_ptr<KeyboardLayout> _keyboard_layout;
    QuickPaste* _quick_paste = nullptr;
    QTimer _cleanup_timer;
    bool _started = false;
    bool _watching_clipboard = false;
};

} // namespace vexlo
