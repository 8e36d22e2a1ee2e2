#pragma once

#include <QString>
#include <QtGlobal>

namespace vexlo {

// Warnings and errors of every logging category, appended as one line each to a file of at most
// `max_bytes`; a full file becomes "{path}.1" (replacing an older one) and a new file is started, so at
// most twice the cap is ever kept. Messages go to standard error as before as well.
class LogFile {
public:
    static constexpr qint64 DEFAULT_MAX_BYTES = 1024 * 1024;

    explicit LogFile(QString path, qint64 max_bytes = DEFAULT_MAX_BYTES);

    const QString& path() const { return _path; }
    QString backup_path() const { return _path + QStringLiteral(".1"); }
    // Appends "{UTC time} {level} {category}: {message}"; false when the file could not be written.
    bool append(QtMsgType type, const char* category, const QString& message);

private:
    QString _path;
    qint64 _max_bytes;
};

// Installs a message handler that hands every message to the handler in place before (Qt's own, which
// prints to standard error) and also appends warnings and above to `path`. A later call replaces the
// file; `uninstall_log_file` restores the previous handler.
void install_log_file(const QString& path, qint64 max_bytes = LogFile::DEFAULT_MAX_BYTES);
void uninstall_log_file();

} // namespace vexlo
