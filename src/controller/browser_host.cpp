#include "controller/browser_host.h"

#include "common/logging.h"
#include "settings/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vexlo {

QString browser_extension_directory()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/browser-extension");
}

QByteArray native_host_manifest(const QString& executable)
{
    const QJsonObject manifest {
        {QStringLiteral("name"), NATIVE_HOST_NAME},
        {QStringLiteral("description"), QStringLiteral("Vexlo: PDF из браузера в историю буфера обмена")},
        {QStringLiteral("path"), QDir::toNativeSeparators(QFileInfo(executable).absoluteFilePath())},
        {QStringLiteral("type"), QStringLiteral("stdio")},
        {QStringLiteral("allowed_origins"),
            QJsonArray {QStringLiteral("chrome-extension://%1/").arg(BROWSER_EXTENSION_ID)}},
    };
    return QJsonDocument(manifest).toJson(QJsonDocument::Indented);
}

QString native_host_manifest_file()
{
    return data_dir() + QLatin1Char('/') + NATIVE_HOST_NAME + QStringLiteral(".json");
}

NativeHostRegistration register_browser_host(const QString& executable)
{
    const QByteArray manifest = native_host_manifest(executable);
    const QString path = native_host_manifest_file();
    QFile existing(path);
    const bool same = existing.open(QIODevice::ReadOnly) && existing.readAll() == manifest;
    existing.close();
    if (!same) {
        QSaveFile out(path);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !out.open(QIODevice::WriteOnly)
            || out.write(manifest) != manifest.size() || !out.commit()) {
            qCWarning(log_controller) << "browser host manifest not written:" << path;
            NativeHostRegistration failed;
            failed.failed = 1;
            return failed;
        }
    }
    const NativeHostRegistration result = register_native_messaging_host(NATIVE_HOST_NAME, path);
    qCInfo(log_controller) << "browser host registration: written" << result.written << "unchanged" << result.unchanged
                           << "skipped" << result.failed;
    return result;
}

} // namespace vexlo
