#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vexlo {

// SHA-256 through OpenSSL, which uses the processor's SHA instructions where there are any: a 5 MiB text
// is digested in a few milliseconds instead of the ~50 ms of a portable implementation, on the GUI thread.
QByteArray sha256(QByteArrayView bytes);
// The same digest as 64 lower-case hex digits, the form entries and files are named by.
QString sha256_hex(QByteArrayView bytes);

} // namespace vexlo
