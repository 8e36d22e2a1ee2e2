#pragma once

#include "common/preference_values.h"

#include <QString>

namespace vexlo {

// The one record of user preferences and of the cloud sign-in, kept in settings.json. Other parts read
// and assign the members directly and then call `save` (or rely on the main window's deferred save).
class Settings {
public:
    static const QString DEFAULT_CLOUD_URL;

    // Reads settings.json; every problem falls back to the defaults.
    Settings();

    // Writes all members to settings.json on one line, the session token only in protected form.
    // Returns false when the file could not be written (the members stay as they are).
    bool save() const;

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

private:
    void load();
};

} // namespace vexlo
