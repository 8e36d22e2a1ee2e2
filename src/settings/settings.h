#pragma once

#include "common/preference_values.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace vexlo {

// The one record of user preferences and of the cloud sign-in, kept in settings.json. Other parts read
// the members directly and change them through the setters, which announce the change (`changed` with
// the setting's key in the file) and save 180 ms later; bursts of changes are written once.
class Settings : public QObject {
    Q_OBJECT

public:
    static const QString DEFAULT_CLOUD_URL;
    static constexpr int SAVE_DELAY_MS = 180;

    // Reads settings.json; every problem falls back to the defaults.
    explicit Settings(QObject* parent = nullptr);

    // Writes all members to settings.json on one line, the session token only in protected form, and
    // cancels a pending delayed save. Returns false when the file could not be written (the members stay
    // as they are; the next save tries again).
    bool save();
    // Saves SAVE_DELAY_MS from now, after the last of a burst of calls.
    void schedule_save();
    bool save_pending() const { return _save_timer.isActive(); }
    // A pending delayed save is done now (at quit).
    void save_if_pending();

    void set_hotkey(const QString& value);
    void set_menu_hotkey(const QString& value);
    void set_quick_menu_trigger(QuickMenuTrigger value);
    void set_expanded_hotkey(const QString& value);
    void set_expanded_layout(bool value);
    void set_view_mode(ViewMode value);
    void set_theme(Theme value);
    // Trimmed and cut to 80 characters; an empty name keeps the current one.
    void set_device_name(const QString& value);
    void set_retention_enabled(bool value);
    void set_retention_hours(int value); // clamped to 1..8760
    void set_sounds_enabled(bool value);
    void set_cloud_email(const QString& value);
    void set_cloud_token(const QString& value);

    // A settings.json that could not be read is never overwritten: it is renamed to
    // settings-broken-{seconds}.json before the defaults are written. The kept file's path, or empty.
    const QString& broken_file_kept() const { return _broken_file_kept; }

    QString hotkey = QStringLiteral("Ctrl+Alt+V");
    QString menu_hotkey = QStringLiteral("Ctrl+Alt+X");
    QuickMenuTrigger quick_menu_trigger = QuickMenuTrigger::double_ctrl;
    QString expanded_hotkey = QStringLiteral("Ctrl+Alt+E");
    bool expanded_layout = false;
    ViewMode view_mode = ViewMode::grid;
    Theme theme = Theme::dark;
    QString device_name;
    bool retention_enabled = false;
    int retention_hours = 24;
    bool sounds_enabled = false;
    QString cloud_url = DEFAULT_CLOUD_URL;
    QString cloud_email;
    QString cloud_token; // the clear token in memory; on disk only protected

signals:
    // A setter changed a member; `key` is its key in settings.json ("theme", "cloud_token", ...).
    void changed(const QString& key);

private:
    void load();
    // Renames an unreadable settings.json aside; when that fails, saves stay off so it is not replaced.
    void keep_broken_file();
    template<typename T> void assign(T& member, const T& value, const char* key);

    QTimer _save_timer;
    bool _write_failing = false; // warned once per run of failures
    QString _broken_file_kept;
    bool _broken_file_in_place = false;
};

} // namespace vexlo
