#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vexlo {

// What the browser bridge needs of the system: the raw standard streams of the native-messaging host, the
// background start of the tray application, and the registration of the host with the browsers.

// Reads standard input until `size` bytes have arrived, the input ends or a read fails; may return fewer.
// The bytes are read raw (Windows: ReadFile on the standard handle), untouched by any text translation.
QByteArray read_standard_input(qsizetype size);
// Writes all bytes to standard output, raw, in pieces of at most 65536 bytes; false when a write fails or
// writes nothing.
bool write_standard_output(const QByteArray& data);

// Starts `program` in the background and does not wait for it: detached from this process's console and
// process group (Windows: CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS), inheriting no
// handles or standard streams, in `working_directory` (the program's folder when empty). False when it
// could not be started.
bool start_detached_background(
    const QString& program, const QStringList& arguments, const QString& working_directory = {});

// Registers the host manifest file `manifest_path` (the JSON the browsers read: name, path of the
// executable, allowed origins) under `host_name` for the user's Google Chrome, Chromium and Microsoft Edge.
// Windows: the default value of HKEY_CURRENT_USER\<browser>\NativeMessagingHosts\<host_name> is the
// manifest's path. Linux: a copy of the manifest as <config>/<browser>/NativeMessagingHosts/<host_name>.json.
// Each entry is rewritten only when it differs, so a start of the program normally touches nothing.
struct NativeHostRegistration {
    int written = 0; // entries created or changed
    int unchanged = 0; // entries that already held the manifest
    int failed = 0;
    bool ok() const { return failed == 0 && written + unchanged > 0; }
};
NativeHostRegistration register_native_messaging_host(const QString& host_name, const QString& manifest_path);

} // namespace vexlo
