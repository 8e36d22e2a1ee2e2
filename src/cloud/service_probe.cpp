#include "cloud/service_probe.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>
#include <QUrl>

namespace vexlo {

namespace {

bool loopback_host(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString normalized_service_address(const QString& text)
{
    QString address = text.trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString service_address_problem(const QString& text)
{
    const QString address = normalized_service_address(text);
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty())
        return QStringLiteral("Введите адрес вида https://example.com");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http") && loopback_host(url.host()))
        return {};
    if (scheme == QLatin1String("http"))
        return QStringLiteral("Адрес без шифрования (http://) допустим только для этого компьютера");
    return QStringLiteral("Введите адрес вида https://example.com");
}

ServiceProbe::ServiceProbe(QObject* parent)
    : QObject(parent)
    , _network(new QNetworkAccessManager(this))
{
}

ServiceProbe::~ServiceProbe()
{
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
    }
}

void ServiceProbe::check(const QString& address)
{
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
    _certificate_error.clear();
    QNetworkRequest request(QUrl(normalized_service_address(address) + QStringLiteral("/v1/account/limits")));
    request.setTransferTimeout(timeout_ms);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = _network->get(request);
    _reply = reply;
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        // Not ignored: the reply then fails; only the reason is kept for the user.
        if (!errors.isEmpty() && _certificate_error.isEmpty())
            _certificate_error = errors.first().errorString();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (_reply == reply)
            _reply.clear();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument json = QJsonDocument::fromJson(reply->readAll());
        if (!_certificate_error.isEmpty()) {
            emit finished(false, QStringLiteral("Сертификат сервиса не принят: %1").arg(_certificate_error));
            return;
        }
        if (status == 0) {
            emit finished(false, QStringLiteral("Сервис недоступен: %1").arg(reply->errorString()));
            return;
        }
        // Without a session the service answers 401 with its JSON explanation.
        if ((status == 401 || status == 200) && json.isObject()) {
            emit finished(true, QStringLiteral("Сервис отвечает"));
            return;
        }
        emit finished(false, QStringLiteral("По этому адресу не отвечает сервис синхронизации"));
    });
}

} // namespace vexlo
