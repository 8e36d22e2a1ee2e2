// The browser bridge's system part on Linux: POSIX reads and writes on descriptors 0 and 1, a detached start
// through posix_spawn in a new session with its streams on /dev/null, and manifest copies in the browsers' per-user
// folders.

#include "platform/native_host.h"

#include "common/file_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

namespace vexlo {
namespace {

// The browsers' configuration folders below the user's configuration folder.
const char* const BROWSER_FOLDERS[] = {"google-chrome", "chromium", "microsoft-edge"};

QString config_home()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    return xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : xdg;
}

} // namespace

QByteArray read_standard_input(qsizetype size)
{
    QByteArray out;
    if (size <= 0)
        return out;
    out.resize(size);
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(STDIN_FILENO, out.data() + filled, std::size_t(size - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    out.resize(filled);
    return out;
}

bool write_standard_output(const QByteArray& data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const std::size_t piece = std::size_t(qMin<qsizetype>(data.size() - written, 65536));
        const ssize_t done = ::write(STDOUT_FILENO, data.constData() + written, piece);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        written += done;
    }
    return true;
}

bool start_detached_background(const QString& program, const QStringList& arguments, const QString& working_directory)
{
    // A session of its own, the standard streams on /dev/null and nothing else of this process open: the
    // browser's pipes must not stay open in the started program, which outlives this host.
    const QByteArray path = QFile::encodeName(program);
    const QByteArray folder
        = QFile::encodeName(working_directory.isEmpty() ? QFileInfo(program).absolutePath() : working_directory);
    std::vector<QByteArray> encoded {path};
    for (const QString& argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int status = ::posix_spawn(&child, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0;
}

NativeHostRegistration register_native_messaging_host(const QString& host_name, const QString& manifest_path)
{
    NativeHostRegistration result;
    QFile source(manifest_path);
    if (host_name.isEmpty() || host_name.contains(QLatin1Char('/')) || !source.open(QIODevice::ReadOnly)) {
        result.failed = 1;
        return result;
    }
    const QByteArray manifest = source.readAll();
    for (const char* browser : BROWSER_FOLDERS) {
        const QString folder
            = config_home() + QLatin1Char('/') + QLatin1String(browser) + QStringLiteral("/NativeMessagingHosts");
        const QString target = folder + QLatin1Char('/') + host_name + QStringLiteral(".json");
        QFile existing(target);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == manifest) {
            ++result.unchanged;
            continue;
        }
        existing.close();
        QSaveFile out(target);
        if (QDir().mkpath(folder) && out.open(QIODevice::WriteOnly) && write_and_commit(out, manifest))
            ++result.written;
        else
            ++result.failed;
    }
    return result;
}

} // namespace vexlo
