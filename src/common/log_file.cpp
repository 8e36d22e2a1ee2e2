#include "common/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>
#include <memory>

namespace vexlo {
namespace {

const char* level_name(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "warning";
}

// Qt may log from its own threads (network, image reading): one writer at a time.
QMutex& sink_mutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<LogFile>& installed_file()
{
    static std::unique_ptr<LogFile> file;
    return file;
}

QtMessageHandler& previous_handler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

bool& handler_installed()
{
    static bool installed = false;
    return installed;
}

void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        const QMutexLocker lock(&sink_mutex());
        if (const auto& file = installed_file())
            file->append(type, context.category, message);
    }
    if (QtMessageHandler previous = previous_handler()) {
        previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        std::fflush(stderr);
    }
}

} // namespace

LogFile::LogFile(QString path, qint64 max_bytes)
    : _path(std::move(path))
    , _max_bytes(std::max<qint64>(max_bytes, 256))
{
}

bool LogFile::append(QtMsgType type, const char* category, const QString& message)
{
    const QByteArray line = (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ')
        + QLatin1String(level_name(type)) + QLatin1Char(' ')
        + QLatin1String(category && *category ? category : "default") + QStringLiteral(": ")
        + QString(message).replace(QLatin1Char('\n'), QStringLiteral(" | ")) + QLatin1Char('\n'))
                                .toUtf8()
                                .left(_max_bytes - 1);
    const QFileInfo info(_path);
    if (info.exists() && info.size() + line.size() > _max_bytes) {
        QFile::remove(backup_path());
        QFile::rename(_path, backup_path());
    }
    QDir().mkpath(info.absolutePath());
    QFile file(_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(line) == line.size();
}

void install_log_file(const QString& path, qint64 max_bytes)
{
    {
        const QMutexLocker lock(&sink_mutex());
        installed_file() = std::make_unique<LogFile>(path, max_bytes);
    }
    if (!handler_installed()) {
        previous_handler() = qInstallMessageHandler(handle_message);
        handler_installed() = true;
    }
}

void uninstall_log_file()
{
    if (handler_installed()) {
        qInstallMessageHandler(previous_handler());
        previous_handler() = nullptr;
        handler_installed() = false;
    }
    const QMutexLocker lock(&sink_mutex());
    installed_file().reset();
}

} // namespace vexlo
