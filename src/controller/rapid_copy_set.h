#pragma once

#include "common/view_kind.h"
#include "history/clip_item.h"
#include "platform/mixed_clipboard.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace vexlo {

class ClipboardWriter;
class CloudSync;
class SmartPaste;
class UiSounds;

// The copy buttons of the cards collect the entries copied within two seconds of each other into one
// set, and the clipboard always holds the whole set. A tab switch during a set gives five seconds to add
// entries from the new tab. Originals that are only in the cloud are downloaded and join the clipboard
// when they arrive, also after the set has closed.
class RapidCopySet : public QObject {
    Q_OBJECT

public:
    // The window's side: the running borders of the copy buttons and tabs.
    struct Hooks {
        // Restart the border of every visible copy button of these entries from one start time (seconds of
        // the monotonic clock) for two seconds.
        std::function<void(const QStringList& item_keys, double started_at)> sync_rapid_copy_animations;
        std::function<void()> stop_kind_transition_animations;
        // Start the five-second border of the kind's tab; false when the kind has no tab.
        std::function<bool(ViewKind kind, double started_at)> start_kind_tab_animation;
        // The entry's storage key (created on first use); the key already on the entry when unset.
        std::function<QString(const ClipItem&)> item_key;
        // Seconds of a monotonic clock; the steady clock when unset.
        std::function<double()> monotonic_now;
    };

    // How long the set stays open after an addition, and after a tab switch.
    int set_window_ms = 2000;
    int tab_switch_window_ms = 5000;

    RapidCopySet(ClipboardWriter& writer, UiSounds& sounds, SmartPaste& smart_paste, CloudSync* cloud_sync,
        QObject* parent = nullptr);

    Hooks hooks;
    // Runs while the set is open; its expiry closes it.
    QTimer rapid_copy_timer;
    // Entries of the set by storage key, and the keys in the order they were first added.
    QHash<QString, ClipItemPtr> rapid_copy_items;
    QStringList rapid_copy_order;
    // Remote name → local file of the cloud originals of the set (empty optional while awaited).
    QHash<QString, std::optional<QString>> rapid_copy_image_downloads;
    QHash<QString, std::optional<QString>> rapid_copy_attachment_downloads;

    bool is_open() const { return rapid_copy_timer.isActive(); }
    double now() const;

    void queue_rapid_copy_item(const ClipItemPtr& item);
    // Called by the tab switch after the new view is shown.
    void start_kind_transition_animation(ViewKind kind);
    int rapid_copy_pending_count() const;
    void update_rapid_copy_clipboard();
    void finish_rapid_copy_session();

    // Arrivals of downloads of the set: true when the set awaited the name (and its clipboard was rebuilt).
    bool awaits_image(const QString& file_name) const { return rapid_copy_image_downloads.contains(file_name); }
    bool awaits_attachment(const QString& file_name) const
    {
        return rapid_copy_attachment_downloads.contains(file_name);
    }
    bool image_download_arrived(const QString& file_name, const QString& path);
    bool attachment_download_arrived(const QString& file_name, const QString& path);

    // The parts the last rebuild wrote, in set order, and whether it armed the smart paste (tests).
    QList<ClipboardPart> last_parts;
    bool smart_paste_armed = false;

private:
    ClipboardWriter& _writer;
    UiSounds& _sounds;
    SmartPaste& _smart_paste;
    CloudSync* _cloud_sync;
};

} // namespace vexlo
