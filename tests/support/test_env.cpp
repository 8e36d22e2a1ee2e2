#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vexlo::test {

TempDataHome::TempDataHome()
    : _dir(std::make_unique<QTemporaryDir>())
    , _saved_local_app_data(qgetenv("LOCALAPPDATA"))
    , _saved_xdg_config(qgetenv("XDG_CONFIG_HOME"))
    , _saved_xdg_runtime(qgetenv("XDG_RUNTIME_DIR"))
{
    QDir(_dir->path()).mkpath(QStringLiteral("config"));
    QDir(_dir->path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(
        _dir->path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("LOCALAPPDATA", QFile::encodeName(_dir->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(_dir->path() + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(_dir->path() + QStringLiteral("/runtime")));
}

TempDataHome::~TempDataHome()
{
    qputenv("LOCALAPPDATA", _saved_local_app_data);
    qputenv("XDG_CONFIG_HOME", _saved_xdg_config);
    qputenv("XDG_RUNTIME_DIR", _saved_xdg_runtime);
}

QString TempDataHome::root() const
{
    return _dir->path();
}

QString TempDataHome::data_dir() const
{
    return _dir->path() + QStringLiteral("/Vexlo");
}

QString TempDataHome::path(const QString& relative) const
{
    return data_dir() + QLatin1Char('/') + relative;
}

bool write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace vexlo::test
