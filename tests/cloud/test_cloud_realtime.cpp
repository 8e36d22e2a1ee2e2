// Realtime channel: the websocket address, delivery of encrypted clips between two devices of one
// account, the order of message handling, and the reconnect loop across service restarts.
#include "cloud/account_key.h"
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"

#include "cloud_test_util.h"
#include "reference_service.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QJsonArray>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using namespace vexlo;
using vexlo::test::ReferenceService;

namespace {

const QString PASSWORD = QStringLiteral("correct horse 1");

struct Client {
    Client(const QString& url, const QString& device)
    {
        settings.cloud_url = url;
        settings.device_name = QStringLiteral("Ноутбук ") + device;
        sync = std::make_unique<CloudSync>(settings);
        sync->session().set_device_key(device);
    }
    bool sign_in(const QString& email)
    {
        QSignalSpy done(sync.get(), &CloudSync::authenticated);
        sync->authenticate(email, PASSWORD);
        return done.wait(10000) && done.first().at(0).toBool();
    }
    bool connected() const { return sync->realtime().socket()->state() == QAbstractSocket::ConnectedState; }
    Settings settings;
    std::unique_ptr<CloudSync> sync;
};

} // namespace

class TestCloudRealtime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void websocket_url_data();
    void websocket_url();
    void clips_travel_encrypted_between_devices();
    void message_handling_data();
    void message_handling();
    void reconnects_after_service_restart();
    void refused_upgrade_keeps_the_reconnect_loop();
    void expiring_token_is_refreshed_before_connecting();

private:
    std::unique_ptr<ReferenceService> _service;
    QString _email = QStringLiteral("realtime@example.org");
};

void TestCloudRealtime::initTestCase()
{
    _service = std::make_unique<ReferenceService>();
    QVERIFY(_service->start());
    QVERIFY(!_service->create_account(_email, PASSWORD, new_encoded_account_key()).isEmpty());
}

void TestCloudRealtime::websocket_url_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("http") << "http://127.0.0.1:8080"
                          << "ws://127.0.0.1:8080/v1/ws?token=a.b";
    QTest::newRow("https with path") << "https://sync.example.org/api"
                                     << "wss://sync.example.org/api/v1/ws?token=a.b";
}

void TestCloudRealtime::websocket_url()
{
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(CloudRealtime::websocket_url(base, QStringLiteral("a.b")).toString(QUrl::FullyEncoded), expected);
}

void TestCloudRealtime::clips_travel_encrypted_between_devices()
{
    vexlo::test::TempDataHome home;
    Client a(_service->url(), QStringLiteral("device-a"));
    Client b(_service->url(), QStringLiteral("device-b"));
    QVERIFY(a.sign_in(_email));
    QVERIFY(b.sign_in(_email));
    QTRY_VERIFY_WITH_TIMEOUT(a.connected() && b.connected(), 10000);
    QSignalSpy a_texts(a.sync.get(), &CloudSync::text_received);
    QSignalSpy b_texts(b.sync.get(), &CloudSync::text_received);
    QSignalSpy acknowledged(a.sync.get(), &CloudSync::upload_acknowledged);
    QSignalSpy a_history(a.sync.get(), &CloudSync::history_received);

    const QString text = QStringLiteral("Секрет № 1 — \"quoted\"");
    a.sync->send_text(text, vexlo::test::text_upload(QStringLiteral("digest-1"), QStringLiteral("<b>Секрет</b>")));
    QVERIFY(b_texts.wait(10000));
    QCOMPARE(b_texts.first().at(0).toString(), text);
    QCOMPARE(b_texts.first().at(1).toString(), a.settings.device_name);
    const QJsonObject event = b_texts.first().at(2).toJsonObject();
    QCOMPARE(event.value(QLatin1String("html")).toString(), QStringLiteral("<b>Секрет</b>"));
    QCOMPARE(event.value(QLatin1String("source_device_id")).toString(), a.sync->device_id());

    // The uploader got its record back, decrypted, and ignores its own clip on the channel.
    QTRY_COMPARE_WITH_TIMEOUT(acknowledged.size(), 1, 10000);
    QCOMPARE(acknowledged.first().at(0).toString(), QStringLiteral("digest-1"));
    QTRY_COMPARE(a_history.size(), 1);
    QCOMPARE(a_history.first().at(0).toJsonArray().at(0).toObject().value(QLatin1String("text")).toString(), text);
    QTest::qWait(200);
    QVERIFY(a_texts.isEmpty());

    // The service stores only the encrypted form.
    const auto page = _service->call("GET", QStringLiteral("/v1/clips?kind=text&limit=5"), {}, a.settings.cloud_token);
    const QJsonObject stored = page.json.array().at(0).toObject();
    QVERIFY(!stored.value(QLatin1String("encrypted_payload")).toString().isEmpty());
    QVERIFY(!stored.contains(QLatin1String("text")) || stored.value(QLatin1String("text")).toString().isEmpty());
    QCOMPARE(stored.value(QLatin1String("content_hash")).toString(),
        content_hash(*account_key(a.settings.cloud_token, false), text, QStringLiteral("<b>Секрет</b>")));

    // A deletion notice from the other device arrives; the uploader's own notice does not.
    QSignalSpy a_deleted(a.sync.get(), &CloudSync::clip_deleted);
    QSignalSpy b_deleted(b.sync.get(), &CloudSync::clip_deleted);
    const QString id = stored.value(QLatin1String("id")).toString();
    QCOMPARE(_service->call("DELETE", QStringLiteral("/v1/clips/") + id, {}, a.settings.cloud_token).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(b_deleted.size(), 1, 10000); // may arrive while the helper call waits
    QCOMPARE(b_deleted.first().at(0).toString(), id);
    QTest::qWait(200);
    QVERIFY(a_deleted.isEmpty());
}

void TestCloudRealtime::message_handling_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("signal"); // the one signal expected, or "" for none
    QTest::addColumn<QVariantList>("arguments");

    QTest::newRow("not JSON") << QByteArray("{oops") << "" << QVariantList();
    QTest::newRow("array") << QByteArray(R"([{"kind":"text","text":"x"}])") << "" << QVariantList();
    QTest::newRow("deep nesting") << QByteArray(100000, '[') << "" << QVariantList();
    QTest::newRow("own deletion") << QByteArray(R"({"type":"clip_deleted","id":"c1","source_device_id":"me"})") << ""
                                  << QVariantList();
    QTest::newRow("own text") << QByteArray(R"({"kind":"text","text":"x","source_device_id":"me"})") << ""
                              << QVariantList();
    QTest::newRow("deletion") << QByteArray(R"({"type":"clip_deleted","id":"c1","source_device_id":"other"})")
                              << "clip_deleted" << QVariantList {QStringLiteral("c1")};
    QTest::newRow("bulk deletion") << QByteArray(R"({"type":"clips_deleted","ids":[],"kind":""})") << "clips_deleted"
                                   << QVariantList();
    QTest::newRow("favourite") << QByteArray(R"({"type":"favorite_changed","id":"c2","favorite":true,"hotkey":null})")
                               << "favorite_changed" << QVariantList {QStringLiteral("c2"), true, QString()};
    QTest::newRow("favourite hotkey") << QByteArray(
        R"({"type":"favorite_changed","id":"c2","favorite":false,"hotkey":"Ctrl+1"})")
                                      << "favorite_changed"
                                      << QVariantList {QStringLiteral("c2"), false, QStringLiteral("Ctrl+1")};
    QTest::newRow("text") << QByteArray(R"({"kind":"text","text":"hi","source_device_name":"Ноутбук"})")
                          << "text_received" << QVariantList {QStringLiteral("hi"), QStringLiteral("Ноутбук")};
    QTest::newRow("text, unnamed device")
        << QByteArray(R"({"kind":"text","text":"hi","source_device_name":""})") << "text_received"
        << QVariantList {QStringLiteral("hi"), QStringLiteral("Неизвестное устройство")};
    QTest::newRow("unknown type is a clip")
        << QByteArray(R"({"type":"new_thing","kind":"text","text":"hi"})") << "text_received"
        << QVariantList {QStringLiteral("hi"), QStringLiteral("Неизвестное устройство")};
    QTest::newRow("empty text") << QByteArray(R"({"kind":"text","text":""})") << "" << QVariantList();
    QTest::newRow("text not a string") << QByteArray(R"({"kind":"text","text":{"a":1}})") << "" << QVariantList();
    QTest::newRow("undecryptable text") << QByteArray(
        R"({"kind":"text","text":"stale","encrypted_payload":"AAAA","encryption_nonce":"AAAA"})")
                                        << "" << QVariantList();
    QTest::newRow("attachment") << QByteArray(R"({"kind":"attachment","file_name":"f.bin"})") << "attachment_received"
                                << QVariantList();
    QTest::newRow("attachment without file") << QByteArray(R"({"kind":"attachment"})") << "" << QVariantList();
    QTest::newRow("file without file name") << QByteArray(R"({"kind":"file","file_name":""})") << "" << QVariantList();
    QTest::newRow("kind not a string") << QByteArray(R"({"kind":7,"text":"x"})") << "" << QVariantList();
}

void TestCloudRealtime::message_handling()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    vexlo::test::TempDataHome home;
    Settings settings;
    settings.cloud_url.clear(); // no connection attempts
    settings.cloud_token = vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("me"));
    CloudSync sync(settings);
    QVERIFY(account_key(settings.cloud_token)); // the key exists, so "undecryptable" really fails
    QCOMPARE(sync.device_id(), QStringLiteral("me"));

    QSignalSpy texts(&sync, &CloudSync::text_received);
    QSignalSpy attachments(&sync, &CloudSync::attachment_received);
    QSignalSpy deleted(&sync, &CloudSync::clip_deleted);
    QSignalSpy bulk(&sync, &CloudSync::clips_deleted);
    QSignalSpy favourites(&sync, &CloudSync::favorite_changed);
    const QMap<QString, QSignalSpy*> spies {{QStringLiteral("text_received"), &texts},
        {QStringLiteral("attachment_received"), &attachments}, {QStringLiteral("clip_deleted"), &deleted},
        {QStringLiteral("clips_deleted"), &bulk}, {QStringLiteral("favorite_changed"), &favourites}};
    sync.realtime().handle_message(QString::fromUtf8(message));
    for (auto it = spies.begin(); it != spies.end(); ++it)
        QCOMPARE(it.value()->size(), it.key() == signal ? 1 : 0);
    if (!signal.isEmpty() && !arguments.isEmpty())
        QCOMPARE(spies.value(signal)->first().mid(0, arguments.size()), arguments);
}

void TestCloudRealtime::reconnects_after_service_restart()
{
    vexlo::test::TempDataHome home;
    Client a(_service->url(), QStringLiteral("device-a"));
    Client b(_service->url(), QStringLiteral("device-b"));
    QCOMPARE(a.sync->realtime().reconnect_timer()->interval(), 1200);
    a.sync->realtime().reconnect_timer()->setInterval(50);
    b.sync->realtime().reconnect_timer()->setInterval(50);
    QVERIFY(a.sign_in(_email));
    QVERIFY(b.sign_in(_email));
    QTRY_VERIFY_WITH_TIMEOUT(a.connected() && b.connected(), 10000);
    QSignalSpy status(b.sync.get(), &CloudSync::status_changed);
    QSignalSpy limits(b.sync.get(), &CloudSync::limits_received);

    _service->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!a.connected() && !b.connected(), 10000);
    QTest::qWait(300); // several attempts fail while the service is down
    QVERIFY(_service->start());
    QTRY_VERIFY_WITH_TIMEOUT(a.connected() && b.connected(), 20000);
    // A reconnection is a new connection: it reports the cloud and fetches the limits again.
    QTRY_VERIFY_WITH_TIMEOUT(status.contains(QVariantList {QStringLiteral("Облако подключено")}), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!limits.isEmpty(), 10000);

    QSignalSpy b_texts(b.sync.get(), &CloudSync::text_received);
    a.sync->send_text(QStringLiteral("после перезапуска"));
    QVERIFY(b_texts.wait(10000));
    QCOMPARE(b_texts.first().at(0).toString(), QStringLiteral("после перезапуска"));
}

void TestCloudRealtime::refused_upgrade_keeps_the_reconnect_loop()
{
    vexlo::test::TempDataHome home;
    Settings settings;
    settings.cloud_url = _service->url();
    settings.cloud_token
        = vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev")); // not signed by the service
    CloudSync sync(settings);
    sync.realtime().reconnect_timer()->setInterval(30);
    int attempts = 0;
    connect(sync.realtime().socket(), &QWebSocket::stateChanged, this,
        [&attempts](QAbstractSocket::SocketState state) { attempts += state == QAbstractSocket::ConnectingState; });
    QTRY_VERIFY_WITH_TIMEOUT(attempts >= 3, 10000);
    QCOMPARE(sync.realtime().socket()->state() == QAbstractSocket::ConnectedState, false);

    // After sign-out nothing is scheduled any more.
    sync.logout();
    QTest::qWait(100);
    const int after_logout = attempts;
    QTest::qWait(200);
    QCOMPARE(attempts, after_logout);
    QVERIFY(!sync.realtime().reconnect_timer()->isActive());
}

void TestCloudRealtime::expiring_token_is_refreshed_before_connecting()
{
    vexlo::test::TempDataHome home;
    Client a(_service->url(), QStringLiteral("device-a"));
    QVERIFY(a.sign_in(_email));
    QTRY_VERIFY_WITH_TIMEOUT(a.connected(), 10000);
    const QString token = a.settings.cloud_token;
    const double expires = double(CloudSession::token_expires_at(token));

    // An hour before expiry the client refreshes instead of connecting, then connects with the new token.
    a.sync->realtime().socket()->abort();
    a.sync->realtime().reconnect_timer()->stop();
    double now = expires - 3600;
    a.sync->session().set_wall_clock([&now] { return now; });
    a.sync->connect_socket();
    QVERIFY(a.sync->session().refresh_running());
    QCOMPARE(a.sync->realtime().socket()->state(), QAbstractSocket::UnconnectedState);
    now = QDateTime::currentSecsSinceEpoch();
    QTRY_VERIFY_WITH_TIMEOUT(!a.sync->session().refresh_running(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(a.connected(), 10000);

    // While refreshes are blocked, no connection is attempted.
    a.sync->realtime().socket()->abort();
    a.sync->realtime().reconnect_timer()->stop();
    now = double(CloudSession::token_expires_at(a.settings.cloud_token)) - 10;
    a.sync->session().block_refresh_until(now + 300);
    a.sync->connect_socket();
    QVERIFY(!a.sync->session().refresh_running());
    QCOMPARE(a.sync->realtime().socket()->state(), QAbstractSocket::UnconnectedState);
}

QTEST_GUILESS_MAIN(TestCloudRealtime)
#include "test_cloud_realtime.moc"
