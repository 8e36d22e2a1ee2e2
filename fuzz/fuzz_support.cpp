#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace vexlo::fuzz {

void ensure_environment()
{
    static QTemporaryDir* home = nullptr;
    if (home)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // In memory where there is a place for it: the file readers write their input for every run.
    const QString base
        = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    qputenv("TMPDIR", QFile::encodeName(base));
    home = new QTemporaryDir(base + QStringLiteral("/vexlo-fuzz-XXXXXX"));
    QDir(home->path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home->path() + QStringLiteral("/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("LOCALAPPDATA", QFile::encodeName(home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->path() + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home->path() + QStringLiteral("/runtime")));
    // Warnings about bad input are expected by the million.
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false\n*.info=false\n*.debug=false"));
    static int argc = 1;
    static char name[] = "vexlo-fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

QByteArray bytes_of(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString text_of(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

void put_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace vexlo::fuzz
