#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace vexlo {

// Facts of the operating system this program runs on.

// "linux" or "windows": the platform name this device reports to the cloud service.
QString host_platform_name();
// Bytes that identify this machine for the life of its installation (not secret, not hashed): Linux the
// machine id, else the host name; Windows the computer name. Never empty.
QByteArray host_identity();
// The per-user folder under which the data folder lives when LOCALAPPDATA is not set: Linux
// $XDG_DATA_HOME or ~/.local/share, Windows the home folder.
QString default_user_data_base();

// How this platform's file systems compare file names: Windows ignores case, Linux does not.
Qt::CaseSensitivity file_name_case_sensitivity();
// Writes the file's buffered data and makes the system put it on the disk before returning (fsync,
// _commit); false on any failure.
bool sync_file_to_disk(QFile& file);

} // namespace vexlo
