// Autostart on Linux follows the freedesktop convention: a desktop entry in $XDG_CONFIG_HOME/autostart.

#include "platform/autostart.h"

#include "common/file_replace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QTextStream>

namespace vexlo {
namespace {

QString autostart_file()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/vexlo.desktop");
}

// Desktop entries escape backslashes in values and double percent signs in Exec.
QString escape_exec_value(QString command)
{
    command.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    command.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return command;
}

QString read_exec_line(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5).trimmed();
    }
    return {};
}

} // namespace

QString executable_command()
{
    return QLatin1Char('"') + QDir::toNativeSeparators(QCoreApplication::applicationFilePath())
        + QStringLiteral("\" --background");
}

bool is_autostart_enabled()
{
    return !read_exec_line(autostart_file()).isEmpty();
}

void set_autostart(bool enabled)
{
    const QString path = autostart_file();
    if (!enabled) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Vexlo\n"
                                         "Comment=Clipboard history\nExec=%1\nTerminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(escape_exec_value(executable_command()));
    // A full disk keeps the old entry rather than leaving a cut one.
    write_and_commit(file, entry.toUtf8());
}

} // namespace vexlo
