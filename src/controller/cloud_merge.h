#pragma once

#include "common/view_kind.h"
#include "history/add_options.h"
#include "history/clip_item.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QImage;

namespace vexlo {

class CloudSync;
class HistoryStore;
class Settings;

// What the paging of older cloud history needs to know about the view on screen.
struct PagingView {
    ViewKind view_kind = ViewKind::all;
    QString favorite_view_filter = QStringLiteral("all"); // the favourites' type filter: "text", "image"...
    bool refresh_running = false;
    QString search_text;
    QString category_filter;
    QString content_type_filter = QStringLiteral("all");
    int page_index = 0;
    int matching_count = 0; // items of the current view
};

// The footer's storage display.
struct StorageDisplay {
    QString label = QStringLiteral("Локально");
    QString tooltip = QStringLiteral("Облачный аккаунт не подключён");
    int bar = 0; // 0..1000
};

// Keeps the local history and the cloud account in agreement: it links local entries to the cloud clips
// they became, adds the clips of other devices, notices clips the service lost, keeps every unsynchronised
// entry queued for upload, carries favourites and deletions both ways, pages in older history for the
// view, and explains on each card why an entry is or is not synchronised. Widget-free; the windows repaint
// on its signals.
class CloudMerge : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The clipboard writer's writes (they arm the capture's ignore state first); unset: not written.
        std::function<bool(const QString& text, const QString& html)> write_text;
        std::function<bool(const QImage& image)> write_image;
        // Entries whose content asked never to leave this device.
        std::function<bool(const QString& digest)> is_local_only;
        // The view that pages in older history; unset: no paging.
        std::function<PagingView()> paging_view;
        // The user's home folder (its "Downloads" and "Desktop" hold originals of attachments).
        std::function<QString()> home_dir;
    };

    CloudMerge(HistoryStore& store, CloudSync& cloud, Settings& settings, QObject* parent = nullptr);

    Hooks hooks;

    // ---- receiving (cloud_merge.cpp) ----
    void receive_shared_text(const QString& text, const QString& source_device, const QJsonObject& event);
    void receive_shared_file(
        const QByteArray& data, const QString& file_name, const QString& source_device, const QJsonObject& event);
    void receive_thumbnail(
        const QByteArray& data, const QString& file_name, const QString& source_device, const QJsonObject& event);
    void receive_attachment_event(const QJsonObject& event);
    // The local entry without server id that `event` describes (newest first), or null.
    ClipItemPtr find_unsynced_cloud_match(const QJsonObject& event) const;
    // A page or pass of clip records, newest first, with one batched history write.
    void merge_cloud_history(const QJsonArray& events);
    void on_upload_acknowledged(const QString& digest, const QJsonObject& event);

    // ---- account state (cloud_merge_state.cpp) ----
    void apply_cloud_limits(const QJsonObject& limits);
    void apply_cloud_availability(const QJsonObject& result);
    void queue_unsynced_local_items();
    std::optional<QString> local_original_path(const ClipItem& item) const;
    QString describe_sync_status(const ClipItem& item) const;
    void update_cloud_status(const QString& message);
    void show_cloud_error(const QString& message);
    void switch_account_owner(const QString& owner);
    static QStringList cloud_kinds_for_view(ViewKind kind, const QString& favorite_view_filter = QStringLiteral("all"));
    void prefetch_nearby_cloud_page();
    void on_history_page_finished(const QString& api_kind, int offset, int limit, int received_count);
    void refresh_from_cloud();

    const QJsonObject& cloud_limits() const { return _cloud_limits; }
    const StorageDisplay& storage() const { return _storage; }
    QTimer& pending_sync_timer() { return _pending_sync_timer; }
    int requested_count(const QString& kind) const { return _requested_counts.value(kind); }
    bool has_more(const QString& kind) const { return _cloud_has_more.value(kind, true); }
    bool page_running(const QString& kind) const { return _cloud_page_requests.contains(kind); }
    static constexpr int page_size = 24;

    // ---- favourites and deletions (cloud_favorites.cpp) ----
    void set_favorite(const ClipItemPtr& item, bool favorite);
    bool sync_local_favorite(const ClipItemPtr& item);
    void on_favorite_result(const QString& event_id, bool favorite, bool success, const QString& message);
    void on_remote_favorite_changed(const QString& event_id, bool favorite, const QString& hotkey);
    void delete_item(const ClipItemPtr& item);
    void on_cloud_clip_deleted(const QString& event_id);
    void on_cloud_clips_deleted(const QJsonObject& event);
    const QSet<QString>& favorite_sync_pending() const { return _favorite_sync_pending; }

signals:
    // The history changed: views show the current state (`refresh`).
    void history_changed();
    // A burst of cloud changes: one coalesced refresh follows (`schedule_cloud_refresh`).
    void cloud_refresh_requested();
    // Favourites or their hotkeys changed: the favourite hotkeys are registered again.
    void favorite_hotkeys_changed();
    // A live clip was put on the clipboard: the tray icon flashes.
    void clip_received();
    void storage_changed();
    // A cloud error for the tray balloon ("Vexlo", warning, 4000 ms).
    void error_shown(const QString& message);
    // "success" or "remove".
    void sound_requested(const QString& name);
    // Entries left the history: selections drop what no longer exists.
    void items_removed();
    // Another account's history is open: views drop what they kept of the old one and refresh.
    void account_switched();

private:
    void _connect_cloud();
    ClipItemPtr _by_server_id(const QString& id) const;
    void _add_attachment_event(const QJsonObject& event);
    ImageBytesOptions _image_options(
        const QString& file_name, const QString& source_device, const QJsonObject& event, bool thumbnail) const;
    void _reset_paging();
    void _schedule_queue();
    double _now() const;

    HistoryStore& _store;
    CloudSync& _cloud;
    Settings& _settings;
    QJsonObject _cloud_limits;
    StorageDisplay _storage;
    bool _auto_sync_seeded = false;
    QSet<QString> _favorite_sync_pending;
    QTimer _pending_sync_timer;
    QHash<QString, int> _requested_counts;
    QHash<QString, bool> _cloud_has_more;
    QSet<QString> _cloud_page_requests;
};

} // namespace vexlo
