#pragma once

#include "platform/native_host.h"

#include <QByteArray>
#include <QString>

namespace vexlo {

// The name under which the browsers know this program as the extension's native-messaging host.
inline const QString NATIVE_HOST_NAME = QStringLiteral("vexlo.browser_bridge");
// The id of the shipped extension, fixed by the public key in its manifest; the only caller the host
// accepts.
inline const QString BROWSER_EXTENSION_ID = QStringLiteral("menpdibjifkbcchafjcaifehmfnbhjfe");

// The folder "browser-extension" next to the running executable: the extension as it is shipped, for the
// user to load into the browser. The program never writes into it.
QString browser_extension_directory();

// The host manifest the browsers read: name, description, `executable` as the host's path, the stdio
// type and the shipped extension as the one allowed origin.
QByteArray native_host_manifest(const QString& executable);

// Where the program keeps its copy of the manifest (in the data directory), which the Windows registry
// entries name.
QString native_host_manifest_file();

// Registers `executable` as the host with the user's browsers; run at every start. Files and registry
// entries are rewritten only when their content differs; what cannot be written is skipped.
NativeHostRegistration register_browser_host(const QString& executable);

} // namespace vexlo
