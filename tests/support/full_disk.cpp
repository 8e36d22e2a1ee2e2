#include "full_disk.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vexlo::test {
namespace {

constexpr const char* FILLER = "/.filler";

void limit_file_size(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

FullDisk::FullDisk(const QString& folder)
    : _folder(folder)
{
    QDir().mkpath(folder);
    if (qEnvironmentVariableIsSet("VEXLO_TEST_NO_MOUNT") || geteuid() != 0)
        return;
    _mounted
        = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m,mode=0700")
        == 0;
}

FullDisk::~FullDisk()
{
    free_space();
    if (_mounted)
        ::umount2(QFile::encodeName(_folder).constData(), MNT_DETACH);
}

void FullDisk::fill()
{
    if (_full)
        return;
    _full = true;
    if (!_mounted) {
        limit_file_size(0);
        return;
    }
    QFile filler(_folder + QLatin1String(FILLER));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(65536, 'x');
    while (filler.write(block) > 0) { }
    // The last partial block: byte by byte up to the very end.
    while (filler.write("x", 1) == 1) { }
}

void FullDisk::free_space()
{
    if (!_full)
        return;
    _full = false;
    if (_mounted)
        QFile::remove(_folder + QLatin1String(FILLER));
    else
        limit_file_size(RLIM_INFINITY);
}

std::function<void()> FullDisk::child_setup() const
{
    if (_mounted || !_full)
        return {};
    return [] { limit_file_size(0); };
}

} // namespace vexlo::test
