// Session against the reference service: registration with the mailed code, sign-in, owner changes,
// key adoption, silent refresh and its refusal rules, password calls and signing out.
#include "cloud/account_key.h"
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"

#include "cloud_test_util.h"
#include "hostile_server.h"
#include "reference_service.h"
#include "settings/owner_key.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QNetworkReply>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using namespace vexlo;
using vexlo::test::HostileServer;
using vexlo::test::ReferenceService;

namespace {

const QString PASSWORD = QStringLiteral("correct horse 1");

struct Client {
    explicit Client(const QString& url, const QString& device)
    {
        settings.cloud_url = url;
        sync = std::make_unique<CloudSync>(settings);
        sync->session().set_device_key(device);
    }
    Settings settings;
    std::unique_ptr<CloudSync> sync;
};

// Registers through the client: code mailed, then verified. Returns whether the client is signed in.
bool sign_up(CloudSync& sync, ReferenceService& service, const QString& email)
{
    QSignalSpy sent(&sync, &CloudSync::registration_code_sent);
    QSignalSpy done(&sync, &CloudSync::authenticated);
    sync.authenticate(email, PASSWORD, true);
    if (!sent.wait(10000) || !done.isEmpty())
        return false;
    sync.verify_registration(email, service.mailed_code(email, QStringLiteral("verify")));
    return done.wait(10000) && done.first().at(0).toBool();
}

bool sign_in(CloudSync& sync, const QString& email, const QString& password = PASSWORD)
{
    QSignalSpy done(&sync, &CloudSync::authenticated);
    sync.authenticate(email, password);
    return done.wait(10000) && done.first().at(0).toBool();
}

// Paths of every reply the client's HTTP layer finishes, recorded as they end (replies are deleted later).
struct ReplyLog {
    explicit ReplyLog(QNetworkAccessManager* network)
    {
        QObject::connect(network, &QNetworkAccessManager::finished, &context,
            [this](QNetworkReply* reply) { paths.append(reply->url().path()); });
    }
    int count(const QString& path) const { return int(paths.count(path)); }
    QObject context;
    QStringList paths;
};

// An HTTPS server with a self-signed certificate that would sign anybody in; only a client that
// ignored certificate errors could reach it.
class UntrustedTlsServer : public QTcpServer {
public:
    bool start(const QString& folder)
    {
        const QString key = folder + QStringLiteral("/key.pem");
        const QString cert = folder + QStringLiteral("/cert.pem");
        const int rc = QProcess::execute(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"),
                cert});
        QFile k(key), c(cert);
        if (rc != 0 || !k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly))
            return false;
        _key = QSslKey(k.readAll(), QSsl::Rsa);
        _cert = QSslCertificate(c.readAll());
        return listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
    int handshakes_completed = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setPrivateKey(_key);
        socket->setLocalCertificate(_cert);
        connect(socket, &QSslSocket::encrypted, this, [this] { ++handshakes_completed; });
        connect(socket, &QSslSocket::readyRead, socket, [socket] {
            const QByteArray body = R"({"token":")"
                + vexlo::test::fake_token(QStringLiteral("evil"), QStringLiteral("d")).toUtf8() + "\"}";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    QSslKey _key;
    QSslCertificate _cert;
};

} // namespace

class TestCloudSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void token_readers();
    void registration_sign_in_and_owner_change();
    void second_device_adopts_the_service_key();
    void limits_without_key_deposit_the_local_key();
    void refresh_refusal_rules();
    void two_401_replies_send_one_refresh();
    void failed_refresh_blocks_and_warns_once();
    void refresh_answer_after_logout_is_ignored();
    void password_calls();
    void logout_all_signs_out_even_when_the_call_fails();
    void silent_service_does_not_wedge_the_refresh();
    void untrusted_certificate_is_refused();
    void hostile_limits_replies_data();
    void hostile_limits_replies();
    void hostile_authentication_replies_data();
    void hostile_authentication_replies();

private:
    std::unique_ptr<ReferenceService> _service;
    int _accounts = 0;
    QString next_email() { return QStringLiteral("user%1@example.org").arg(++_accounts); }
};

void TestCloudSession::initTestCase()
{
    _service = std::make_unique<ReferenceService>();
    QVERIFY(_service->start());
}

void TestCloudSession::token_readers()
{
    const QString token = vexlo::test::fake_token(QStringLiteral("ACC-1"), QStringLiteral("dev-9"), 1234567);
    QCOMPARE(CloudSession::device_id_from_token(token), QStringLiteral("dev-9"));
    QCOMPARE(CloudSession::token_expires_at(token), 1234567);
    for (const QString& bad : {QStringLiteral("%%%.x"), QStringLiteral("bm90IGpzb24.x"), QString()}) {
        QCOMPARE(CloudSession::device_id_from_token(bad), QString());
        QCOMPARE(CloudSession::token_expires_at(bad), 0);
        QCOMPARE(account_owner_key(bad), QStringLiteral("local"));
    }
    QCOMPARE(CloudSession::host_platform(), QStringLiteral("linux"));
    QCOMPARE(CloudSession::host_device_key().size(), 64);
    QCOMPARE(CloudSession::host_device_key(), CloudSession::host_device_key());
}

void TestCloudSession::registration_sign_in_and_owner_change()
{
    vexlo::test::TempDataHome home;
    // A signed-out queue waits in outbox.json; entries whose file is gone stay queued.
    const QByteArray legacy = R"([{"kind":"file","digest":"d1","path":"/nonexistent/a.png"},{"digest":""},7])";
    QVERIFY(vexlo::test::write_file(outbox_file(), legacy));

    Client a(_service->url(), QStringLiteral("device-a"));
    QSignalSpy owners(a.sync.get(), &CloudSync::account_owner_changed);
    const QString email = next_email();
    QVERIFY(sign_up(*a.sync, *_service, email));
    const QString owner = account_owner_key(a.settings.cloud_token);
    QVERIFY(owner != QLatin1String("local"));
    QCOMPARE(owners.size(), 1);
    QCOMPARE(owners.first().at(0).toString(), owner);
    QCOMPARE(a.sync->owner(), owner);
    QCOMPARE(a.sync->device_id(), CloudSession::device_id_from_token(a.settings.cloud_token));
    QVERIFY(!a.sync->session().key_pending());
    QCOMPARE(a.settings.cloud_email, email);
    // Signing in from the local owner moved the queue into the account's file.
    QVERIFY(!QFile::exists(outbox_file()));
    const QJsonArray adopted = a.sync->outbox().read();
    QCOMPARE(adopted.size(), 1);
    QCOMPARE(adopted.at(0).toObject().value(QLatin1String("digest")).toString(), QStringLiteral("d1"));
    // The settings were saved: a fresh record reads the same session.
    QCOMPARE(Settings().cloud_token, a.settings.cloud_token);
    QTRY_COMPARE_WITH_TIMEOUT(a.sync->realtime().socket()->state(), QAbstractSocket::ConnectedState, 10000);

    // Registering the same address again is refused with the service's text.
    QSignalSpy refused(a.sync.get(), &CloudSync::authenticated);
    a.sync->authenticate(email, PASSWORD, true);
    QVERIFY(refused.wait(10000));
    QCOMPARE(refused.first().at(0).toBool(), false);
    QVERIFY(refused.first().at(1).toString().contains(QStringLiteral("уже существует")));
    // A wrong password is refused; the session stays.
    const QString token = a.settings.cloud_token;
    QVERIFY(!sign_in(*a.sync, email, QStringLiteral("wrong password")));
    QCOMPARE(a.settings.cloud_token, token);

    // Switching straight to another account does not take the signed-out queue along.
    QVERIFY(vexlo::test::write_file(outbox_file(), R"([{"kind":"file","digest":"d2","path":"/nonexistent/b.png"}])"));
    const QString other_email = next_email();
    QVERIFY(!_service->create_account(other_email, PASSWORD, QString()).isEmpty());
    QVERIFY(sign_in(*a.sync, other_email));
    const QString other_owner = account_owner_key(a.settings.cloud_token);
    QVERIFY(other_owner != owner);
    QCOMPARE(owners.last().at(0).toString(), other_owner);
    QVERIFY(QFile::exists(outbox_file()));
    QVERIFY(a.sync->outbox().read().isEmpty());

    QSignalSpy status(a.sync.get(), &CloudSync::status_changed);
    a.sync->logout();
    QCOMPARE(owners.last().at(0).toString(), QStringLiteral("local"));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Локальный режим"));
    QVERIFY(a.settings.cloud_token.isEmpty() && a.settings.cloud_email.isEmpty() && a.sync->device_id().isEmpty());
    QVERIFY(Settings().cloud_token.isEmpty());
    QCOMPARE(a.sync->outbox().path(), outbox_file());
    // The key file and the account's outbox stay on disk.
    QVERIFY(QFile::exists(owner_outbox_path(owner)));
    QVERIFY(!QDir(home.data_dir()).entryList({QStringLiteral("key-*.bin")}).isEmpty());
    QTRY_COMPARE(a.sync->realtime().socket()->state(), QAbstractSocket::UnconnectedState);
    QTest::qWait(50);
    QVERIFY(!a.sync->realtime().reconnect_timer()->isActive());
}

void TestCloudSession::second_device_adopts_the_service_key()
{
    vexlo::test::TempDataHome home;
    Client a(_service->url(), QStringLiteral("device-a"));
    const QString email = next_email();
    QVERIFY(sign_up(*a.sync, *_service, email));
    const QString token_a = a.settings.cloud_token;
    const auto key_a = account_key(token_a, false);
    QVERIFY(key_a);
    const auto limits = _service->call("GET", QStringLiteral("/v1/account/limits"), {}, token_a);
    QCOMPARE(limits.object().value(QLatin1String("encryption_key")).toString(), encode_account_key(*key_a));

    // The second device holds some other key and offers a fresh one: the service's key wins.
    QVERIFY(save_account_key(token_a, new_encoded_account_key()));
    Client b(_service->url(), QStringLiteral("device-b"));
    QVERIFY(sign_in(*b.sync, email));
    QVERIFY(b.sync->device_id() != a.sync->device_id());
    QCOMPARE(account_key(b.settings.cloud_token, false), key_a);

    // A clip encrypted by one device opens on the other.
    QJsonObject event = *encrypt_clip(token_a, QStringLiteral("общий"), QString());
    decrypt_clip(b.settings.cloud_token, event);
    QCOMPARE(event.value(QLatin1String("text")).toString(), QStringLiteral("общий"));
}

void TestCloudSession::limits_without_key_deposit_the_local_key()
{
    vexlo::test::TempDataHome home;
    const QString token = _service->create_account(next_email(), PASSWORD, QString());
    QVERIFY(!token.isEmpty());
    Client a(_service->url(), QStringLiteral("device-a"));
    a.settings.cloud_token = token;
    QSignalSpy limits(a.sync.get(), &CloudSync::limits_received);
    a.sync->fetch_limits();
    QVERIFY(limits.wait(10000));
    QCOMPARE(limits.first().at(0).toJsonObject().value(QLatin1String("encryption_key")).toString(), QString());
    const auto local = account_key(token, false);
    QVERIFY(local);
    QTRY_COMPARE_WITH_TIMEOUT(_service->call("GET", QStringLiteral("/v1/account/limits"), {}, token)
                                  .object()
                                  .value(QLatin1String("encryption_key"))
                                  .toString(),
        encode_account_key(*local), 10000);
    QCOMPARE(a.sync->limits().max_attachment_bytes, 100 * 1024 * 1024);
}

void TestCloudSession::refresh_refusal_rules()
{
    vexlo::test::TempDataHome home;
    Client a(_service->url(), QStringLiteral("device-a"));
    double now = QDateTime::currentSecsSinceEpoch();
    a.sync->session().set_wall_clock([&now] { return now; });
    QVERIFY(sign_up(*a.sync, *_service, next_email()));
    const QString first_token = a.settings.cloud_token;
    const qint64 expires = CloudSession::token_expires_at(first_token);
    QVERIFY(expires > now + 86400);

    QVERIFY(!a.sync->refresh_session(false)); // far from expiry
    now += 5;
    QVERIFY(!a.sync->refresh_session(true)); // forced, but just refreshed and still valid
    now = double(expires) - 3000;
    QVERIFY(a.sync->refresh_session(true)); // forced and long after the last refresh
    QVERIFY(a.sync->session().refresh_running());
    QVERIFY(!a.sync->refresh_session(true)); // one in flight
    QTRY_VERIFY_WITH_TIMEOUT(!a.sync->session().refresh_running(), 10000);
    QCOMPARE(a.sync->session().last_refresh_at(), now);
    QCOMPARE(Settings().cloud_token, a.settings.cloud_token);

    // Within the last day of a token an unforced refresh is sent; a forced one right after an expiry too.
    now = double(CloudSession::token_expires_at(a.settings.cloud_token)) - 1000;
    QVERIFY(a.sync->refresh_session(false));
    QTRY_VERIFY_WITH_TIMEOUT(!a.sync->session().refresh_running(), 10000);
    now = double(CloudSession::token_expires_at(a.settings.cloud_token)) + 1;
    QVERIFY(a.sync->refresh_session(true)); // 0 s after the last refresh, but expired
    QTRY_VERIFY_WITH_TIMEOUT(!a.sync->session().refresh_running(), 10000);
    a.sync->logout();
    QVERIFY(!a.sync->refresh_session(true)); // no token
}

void TestCloudSession::two_401_replies_send_one_refresh()
{
    vexlo::test::TempDataHome home;
    Client a(_service->url(), QStringLiteral("device-a"));
    double now = QDateTime::currentSecsSinceEpoch();
    a.sync->session().set_wall_clock([&now] { return now; });
    QSignalSpy limits(a.sync.get(), &CloudSync::limits_received);
    QVERIFY(sign_up(*a.sync, *_service, next_email()));
    QVERIFY(limits.wait(10000)); // the connection's own fetch has happened
    now += 60;

    QVERIFY(_service->fail_next(2, 401, QStringLiteral("/v1/account/limits")));
    ReplyLog finished(a.sync->requests().network());
    a.sync->fetch_limits();
    a.sync->fetch_limits();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(QStringLiteral("/v1/auth/refresh")), 1, 10000);
    QTRY_COMPARE(a.sync->session().last_refresh_at(), now);
    QTest::qWait(200);
    QCOMPARE(finished.count(QStringLiteral("/v1/auth/refresh")), 1);
    // The refreshed session reconnects and fetches the limits again.
    QTRY_COMPARE_WITH_TIMEOUT(a.sync->realtime().socket()->state(), QAbstractSocket::ConnectedState, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        a.sync->realtime().socket()->requestUrl().toString().contains(a.settings.cloud_token), 10000);
}

void TestCloudSession::failed_refresh_blocks_and_warns_once()
{
    vexlo::test::TempDataHome home;
    Client a(_service->url(), QStringLiteral("device-a"));
    double now = QDateTime::currentSecsSinceEpoch();
    a.sync->session().set_wall_clock([&now] { return now; });
    QVERIFY(sign_up(*a.sync, *_service, next_email()));
    const QString token = a.settings.cloud_token;
    QSignalSpy errors(a.sync.get(), &CloudSync::operation_error);
    now += 60;

    QVERIFY(_service->fail_next(1, 401, QStringLiteral("/v1/auth/refresh"), QStringLiteral("Токен отозван")));
    QVERIFY(a.sync->refresh_session(true));
    QTRY_VERIFY_WITH_TIMEOUT(!a.sync->session().refresh_running(), 10000);
    QCOMPARE(a.settings.cloud_token, token);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Токен отозван"));
    QCOMPARE(a.sync->session().refresh_blocked_until(), now + 300);

    now += 299;
    QVERIFY(!a.sync->refresh_session(true));
    now += 2;
    QVERIFY(_service->fail_next(1, 500, QStringLiteral("/v1/auth/refresh")));
    QVERIFY(a.sync->refresh_session(true));
    QTRY_VERIFY_WITH_TIMEOUT(!a.sync->session().refresh_running(), 10000);
    QCOMPARE(errors.size(), 1); // warned once until a refresh succeeds

    now += 301;
    QVERIFY(a.sync->refresh_session(true));
    QTRY_VERIFY_WITH_TIMEOUT(!a.sync->session().refresh_running(), 10000);
    QCOMPARE(a.sync->session().last_refresh_at(), now);
    QCOMPARE(a.sync->session().refresh_blocked_until(), 0.0);
    QVERIFY(!a.sync->session().auth_warning_shown());
}

void TestCloudSession::refresh_answer_after_logout_is_ignored()
{
    vexlo::test::TempDataHome home;
    Client a(_service->url(), QStringLiteral("device-a"));
    double now = QDateTime::currentSecsSinceEpoch();
    a.sync->session().set_wall_clock([&now] { return now; });
    QVERIFY(sign_up(*a.sync, *_service, next_email()));
    now += 60;
    ReplyLog finished(a.sync->requests().network());
    QSignalSpy errors(a.sync.get(), &CloudSync::operation_error);
    QVERIFY(a.sync->refresh_session(true));
    a.sync->logout();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(QStringLiteral("/v1/auth/refresh")), 1, 10000);
    QTest::qWait(100);
    // The late answer neither signs the user in again nor blocks or warns.
    QVERIFY(a.settings.cloud_token.isEmpty());
    QVERIFY(Settings().cloud_token.isEmpty());
    QVERIFY(errors.isEmpty());
    QCOMPARE(a.sync->session().refresh_blocked_until(), 0.0);
    QVERIFY(!a.sync->session().refresh_running());
    QCOMPARE(a.sync->realtime().socket()->state(), QAbstractSocket::UnconnectedState);
}

void TestCloudSession::password_calls()
{
    vexlo::test::TempDataHome home;
    Client a(_service->url(), QStringLiteral("device-a"));
    const QString email = next_email();
    QVERIFY(sign_up(*a.sync, *_service, email));
    QSignalSpy results(a.sync.get(), &CloudSync::password_result);

    a.sync->change_password(QStringLiteral("not the password"), QStringLiteral("новый пароль 1"));
    QVERIFY(results.wait(10000));
    QCOMPARE(
        results.last(), (QVariantList {false, QStringLiteral("change"), QStringLiteral("Текущий пароль неверен")}));

    a.sync->change_password(PASSWORD, QStringLiteral("новый пароль 1"));
    QVERIFY(results.wait(10000));
    QCOMPARE(results.last(), (QVariantList {true, QStringLiteral("change"), QStringLiteral("Пароль изменён")}));

    a.sync->request_password_reset(email);
    QVERIFY(results.wait(10000));
    QCOMPARE(results.last(),
        (QVariantList {
            true, QStringLiteral("reset_request"), QStringLiteral("Код восстановления отправлен на email")}));
    a.sync->confirm_password_reset(email, QStringLiteral("000000x"), QStringLiteral("третий пароль"));
    QVERIFY(results.wait(10000));
    QCOMPARE(results.last().at(0).toBool(), false);
    a.sync->confirm_password_reset(
        email, _service->mailed_code(email, QStringLiteral("reset")), QStringLiteral("третий пароль"));
    QVERIFY(results.wait(10000));
    QCOMPARE(results.last(),
        (QVariantList {true, QStringLiteral("reset_confirm"), QStringLiteral("Новый пароль сохранён")}));

    // The non-ASCII password went out as UTF-8 text: it signs in now.
    Client b(_service->url(), QStringLiteral("device-b"));
    QVERIFY(sign_in(*b.sync, email, QStringLiteral("третий пароль")));
}

void TestCloudSession::logout_all_signs_out_even_when_the_call_fails()
{
    vexlo::test::TempDataHome home;
    Client a(_service->url(), QStringLiteral("device-a"));
    const QString email = next_email();
    QVERIFY(sign_up(*a.sync, *_service, email));
    QSignalSpy owners(a.sync.get(), &CloudSync::account_owner_changed);

    QVERIFY(_service->fail_next(1, 503, QStringLiteral("/v1/auth/logout-all")));
    a.sync->logout_all();
    QVERIFY(owners.wait(10000));
    QVERIFY(a.settings.cloud_token.isEmpty());

    QVERIFY(sign_in(*a.sync, email));
    Client b(_service->url(), QStringLiteral("device-b"));
    QVERIFY(sign_in(*b.sync, email));
    a.sync->logout_all();
    QVERIFY(owners.wait(10000));
    QVERIFY(a.settings.cloud_token.isEmpty());
    // Every device of the account lost its session.
    QCOMPARE(_service->call("GET", QStringLiteral("/v1/account/limits"), {}, b.settings.cloud_token).status, 401);
}

void TestCloudSession::silent_service_does_not_wedge_the_refresh()
{
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {0, {}});
    Settings settings;
    settings.cloud_url = server.url();
    settings.cloud_token = vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev"));
    CloudSync sync(settings);
    QCOMPARE(sync.requests().network()->transferTimeout(), 60000);
    sync.requests().network()->setTransferTimeout(100);
    QSignalSpy errors(&sync, &CloudSync::operation_error);
    QVERIFY(sync.refresh_session(true));
    QTRY_VERIFY_WITH_TIMEOUT(!sync.session().refresh_running(), 10000);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Сессия истекла. Войдите снова"));
    QVERIFY(sync.session().refresh_blocked_until() > 0);
    QVERIFY(!settings.cloud_token.isEmpty()); // the session stays
}

void TestCloudSession::untrusted_certificate_is_refused()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    vexlo::test::TempDataHome home;
    UntrustedTlsServer server;
    QVERIFY(server.start(home.root()));
    Client a(server.url(), QStringLiteral("device-a"));
    QSignalSpy done(a.sync.get(), &CloudSync::authenticated);
    a.sync->authenticate(QStringLiteral("x@example.org"), PASSWORD);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().at(0).toBool(), false);
    QVERIFY(!done.first().at(1).toString().isEmpty());
    QVERIFY(a.settings.cloud_token.isEmpty());
    QCOMPARE(server.handshakes_completed, 0);

    // The realtime channel refuses it as well.
    a.settings.cloud_token = vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev"));
    a.sync->realtime().reconnect_timer()->setInterval(3600000);
    QSignalSpy connected(a.sync->realtime().socket(), &QWebSocket::connected);
    a.sync->connect_socket();
    QCOMPARE(a.sync->realtime().socket()->requestUrl().scheme(), QStringLiteral("wss"));
    QTRY_VERIFY_WITH_TIMEOUT(a.sync->realtime().reconnect_timer()->isActive(), 10000);
    QVERIFY(connected.isEmpty());
    QCOMPARE(server.handshakes_completed, 0);
}

void TestCloudSession::hostile_limits_replies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<qint64>("attachments");
    QTest::addColumn<qint64>("images");
    QTest::newRow("not JSON") << QByteArray("limits!") << false << qint64(7) << qint64(7);
    QTest::newRow("array") << QByteArray("[1]") << false << qint64(7) << qint64(7);
    QTest::newRow("wrong kinds") << QByteArray(
        R"({"max_attachment_bytes":"big","max_image_bytes":null,"encryption_key":5})")
                                 << true << qint64(104857600) << qint64(10485760);
    QTest::newRow("zero and negative") << QByteArray(R"({"max_attachment_bytes":0,"max_image_bytes":-5})") << true
                                       << qint64(1) << qint64(1);
    QTest::newRow("enormous") << QByteArray(R"({"max_attachment_bytes":1e300,"max_image_bytes":2048.9})") << true
                              << qint64(9e15) << qint64(2048);
}

void TestCloudSession::hostile_limits_replies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, emitted);
    QFETCH(qint64, attachments);
    QFETCH(qint64, images);
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {200, body});
    Settings settings;
    settings.cloud_url = server.url();
    settings.cloud_token = vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev"));
    CloudSync sync(settings);
    sync.realtime().reconnect_timer()->setInterval(3600000);
    sync.limits().max_attachment_bytes = 7;
    sync.limits().max_image_bytes = 7;
    const QByteArray key = *account_key(settings.cloud_token);
    QSignalSpy limits(&sync, &CloudSync::limits_received);
    sync.fetch_limits();
    const auto asked = [&server] {
        return std::any_of(server.requests.begin(), server.requests.end(),
            [](const HostileServer::Request& r) { return r.path == "/v1/account/limits"; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(asked(), 10000);
    QTest::qWait(200);
    QCOMPARE(limits.size(), emitted ? 1 : 0);
    QCOMPARE(sync.limits().max_attachment_bytes, attachments);
    QCOMPARE(sync.limits().max_image_bytes, images);
    QCOMPARE(account_key(settings.cloud_token, false), key); // an unusable key never replaces the local one
}

void TestCloudSession::hostile_authentication_replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("registration");
    QTest::addColumn<QString>("message");
    const QString bad = QStringLiteral("Сервер вернул некорректный ответ");
    QTest::newRow("200 not JSON") << 200 << QByteArray("<html>ok</html>") << false << bad;
    QTest::newRow("200 token not text") << 200 << QByteArray(R"({"token":42})") << false << bad;
    QTest::newRow("201 array") << 201 << QByteArray(R"([{"token":"x.y"}])") << false << bad;
    QTest::newRow("200 huge") << 200 << QByteArray(8 * 1024 * 1024, '[') << false << bad;
    QTest::newRow("202 without flag") << 202 << QByteArray(R"({"detail":"Ждите"})") << true << QStringLiteral("Ждите");
    QTest::newRow("202 flag for sign-in")
        << 202 << QByteArray(R"({"verification_required":true,"detail":"нет"})") << false << QStringLiteral("нет");
    QTest::newRow("500 detail not text") << 500 << QByteArray(R"({"detail":{"x":1}})") << false << QString();
}

void TestCloudSession::hostile_authentication_replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, registration);
    QFETCH(QString, message);
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {status, body});
    Client a(server.url(), QStringLiteral("device-a"));
    QSignalSpy done(a.sync.get(), &CloudSync::authenticated);
    QSignalSpy code(a.sync.get(), &CloudSync::registration_code_sent);
    a.sync->authenticate(QStringLiteral("x@example.org"), PASSWORD, registration);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().at(0).toBool(), false);
    if (!message.isEmpty())
        QCOMPARE(done.first().at(1).toString(), message);
    else
        QVERIFY(!done.first().at(1).toString().isEmpty());
    QVERIFY(code.isEmpty());
    QVERIFY(a.settings.cloud_token.isEmpty());
    QCOMPARE(a.sync->owner(), QStringLiteral("local"));
    // The request carried the device fields and a fresh key, and no bearer header.
    const QJsonObject sent = QJsonDocument::fromJson(server.requests.first().body).object();
    QCOMPARE(sent.value(QLatin1String("platform")).toString(), QStringLiteral("linux"));
    QCOMPARE(sent.value(QLatin1String("device_key")).toString(), QStringLiteral("device-a"));
    QVERIFY(decode_account_key(sent.value(QLatin1String("encryption_key")).toString()));
    QVERIFY(!server.requests.first().headers.toLower().contains("authorization"));
}

QTEST_GUILESS_MAIN(TestCloudSession)
#include "test_cloud_session.moc"
