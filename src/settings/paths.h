#pragma once

#include <QString>

namespace vexlo {

// The per-user data directory: the folder "Vexlo" in LOCALAPPDATA when that is set; otherwise the
// user's home directory on Windows and the freedesktop data home ($XDG_DATA_HOME, default
// ~/.local/share) elsewhere. Read at every call, so a changed environment takes effect at once.
QString data_dir();
QString images_dir();
QString files_dir();
QString sounds_dir();
QString history_file(); // history.json (older versions, read only)
QString history_db_file(); // history.sqlite3 (owner "local")
QString settings_file(); // settings.json
QString outbox_file(); // outbox.json (owner "local")
QString owner_migration_file(); // history-owner-migration.json

QString owner_history_path(const QString& owner);
QString owner_outbox_path(const QString& owner);

// The computer's name for the default device name: COMPUTERNAME, else the host name, else "Windows PC".
QString default_device_name();

} // namespace vexlo
