#include "reference_service.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

namespace vexlo::test {

ReferenceService::ReferenceService(QStringList extra_arguments)
    : _extra(std::move(extra_arguments))
    , _mail_log(_data.path() + QStringLiteral("/mail.log"))
{
}

ReferenceService::~ReferenceService()
{
    stop();
}

bool ReferenceService::running() const
{
    return _process && _process->state() == QProcess::Running;
}

bool ReferenceService::start()
{
    stop();
    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments {QStringLiteral(VEXLO_SOURCE_DIR "/server/vexlo_server.py"), QStringLiteral("--host"),
        QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(_port), QStringLiteral("--data"),
        _data.path() + QStringLiteral("/service"), QStringLiteral("--mail-log"), _mail_log,
        QStringLiteral("--enable-test-hooks")};
    arguments += _extra;
    _process->start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!_process->waitForStarted(10000))
        return false;
    for (int i = 0; i < 100 && !_process->canReadLine(); ++i) {
        if (!_process->waitForReadyRead(200) && _process->state() != QProcess::Running)
            return false;
    }
    const QString line = QString::fromUtf8(_process->readLine()).trimmed();
    const QUrl url(line);
    if (!url.isValid() || url.port() <= 0)
        return false;
    _url = line;
    _port = url.port();
    return true;
}

void ReferenceService::stop()
{
    if (!_process)
        return;
    if (_process->state() != QProcess::NotRunning) {
        _process->terminate();
        if (!_process->waitForFinished(10000)) {
            _process->kill();
            _process->waitForFinished(5000);
        }
    }
    _process.reset();
}

QString ReferenceService::mailed_code(const QString& email, const QString& purpose) const
{
    QFile file(_mail_log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString code;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.value(QLatin1String("email")).toString() == email.toLower()
            && entry.value(QLatin1String("purpose")).toString() == purpose)
            code = entry.value(QLatin1String("code")).toString();
    }
    return code;
}

ReferenceService::Reply ReferenceService::call(
    const QByteArray& verb, const QString& path, const QJsonObject& body, const QString& token) const
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(_url + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* reply = network.sendCustomRequest(request, verb, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.json = QJsonDocument::fromJson(reply->readAll());
    delete reply;
    return out;
}

bool ReferenceService::fail_next(int count, int status, const QString& path_prefix, const QString& detail)
{
    const Reply reply = call("POST", QStringLiteral("/v1/test/fail-next"),
        {{QStringLiteral("count"), count}, {QStringLiteral("status"), status},
            {QStringLiteral("path_prefix"), path_prefix}, {QStringLiteral("detail"), detail}});
    return reply.status == 200;
}

QString ReferenceService::create_account(const QString& email, const QString& password, const QString& encryption_key)
{
    QJsonObject body {{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
        {QStringLiteral("device_name"), QStringLiteral("helper")},
        {QStringLiteral("device_key"), QStringLiteral("helper-device")},
        {QStringLiteral("platform"), QStringLiteral("linux")}};
    if (!encryption_key.isEmpty())
        body.insert(QStringLiteral("encryption_key"), encryption_key);
    if (call("POST", QStringLiteral("/v1/auth/register"), body).status != 202)
        return {};
    const Reply verified = call("POST", QStringLiteral("/v1/auth/register/verify"),
        {{QStringLiteral("email"), email}, {QStringLiteral("code"), mailed_code(email, "verify")}});
    return verified.object().value(QLatin1String("token")).toString();
}

} // namespace vexlo::test
