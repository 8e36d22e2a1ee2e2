// Account services: the limits rules, the requests of settings, devices, favourites, deletions and error
// reports, the pairing replies, and the whole set against the reference service, with the pairing code
// read back from its QR image.
#include "cloud/account_key.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"
#include "cloud/pairing_qr.h"

#include "reference_service.h"
#include "settings/settings.h"
#include "test_env.h"
#include "transfer_test_util.h"

#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace vexlo;
using vexlo::test::Device;
using vexlo::test::HostileServer;
using vexlo::test::ReferenceService;

namespace {

QByteArrayList request_lines(const HostileServer& server)
{
    QByteArrayList out;
    for (const auto& request : vexlo::test::http_requests(server))
        out.append(request.method + ' ' + request.path);
    return out;
}

// What a QR reader makes of a PNG image.
QString read_qr(const QByteArray& png, const QString& folder)
{
    const QString path = folder + QStringLiteral("/code.png");
    if (!vexlo::test::write_file(path, png))
        return {};
    QProcess reader;
    reader.start(
        QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("--nodbus"), path});
    if (!reader.waitForFinished(20000) || reader.exitCode() != 0)
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

} // namespace

class TestCloudAccount : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void limits_rules_data();
    void limits_rules();
    void requests_of_the_services_data();
    void requests_of_the_services();
    void pairing_replies_data();
    void pairing_replies();
    void qr_image_decodes();
    void services_on_the_reference_service();

private:
    std::unique_ptr<ReferenceService> _service;
    QString _email = QStringLiteral("account@example.org");
};

void TestCloudAccount::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg (zbar-tools) is needed to read QR codes back");
    _service = std::make_unique<ReferenceService>();
    QVERIFY(_service->start());
    QVERIFY(!_service->create_account(_email, vexlo::test::TEST_PASSWORD, QString()).isEmpty());
}

void TestCloudAccount::limits_rules_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<qint64>("attachment_limit");
    QTest::addColumn<qint64>("image_limit");
    QTest::addColumn<bool>("deposits_key");
    const QByteArray key = new_encoded_account_key().toLatin1();
    QTest::newRow("zero means one byte, key adopted")
        << 200 << QByteArray(R"({"max_attachment_bytes":0,"max_image_bytes":5,"encryption_key":")" + key + "\"}")
        << true << qint64(1) << qint64(5) << false;
    QTest::newRow("defaults, local key deposited")
        << 200 << QByteArray("{}") << true << qint64(104857600) << qint64(10485760) << true;
    QTest::newRow("unusable numbers")
        << 200 << QByteArray(R"({"max_attachment_bytes":"big","max_image_bytes":null,"encryption_key":""})") << true
        << qint64(104857600) << qint64(10485760) << true;
    QTest::newRow("refused") << 500 << QByteArray(R"({"max_attachment_bytes":5})") << false << qint64(7) << qint64(7)
                             << false;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << qint64(7) << qint64(7) << false;
}

void TestCloudAccount::limits_rules()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, applied);
    QFETCH(qint64, attachment_limit);
    QFETCH(qint64, image_limit);
    QFETCH(bool, deposits_key);
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer([&](const HostileServer::Request& request) {
        if (request.path.startsWith("/v1/account/encryption-key"))
            return HostileServer::Response {200, request.body}; // stores what it is given
        return HostileServer::Response {status, body};
    });
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    sync.limits().max_attachment_bytes = 7;
    sync.limits().max_image_bytes = 7;
    QSignalSpy limits(&sync, &CloudSync::limits_received);
    sync.fetch_limits();
    QTRY_VERIFY_WITH_TIMEOUT(!vexlo::test::http_requests(server, "/v1/account/limits").isEmpty(), 10000);
    if (applied)
        QTRY_COMPARE_WITH_TIMEOUT(limits.size(), 1, 10000);
    QTest::qWait(100);
    QCOMPARE(limits.size(), applied ? 1 : 0);
    QCOMPARE(sync.limits().max_attachment_bytes, attachment_limit);
    QCOMPARE(sync.limits().max_image_bytes, image_limit);
    const QString token = device->settings.cloud_token;
    if (deposits_key) {
        QTRY_COMPARE_WITH_TIMEOUT(vexlo::test::http_requests(server, "/v1/account/encryption-key").size(), 1, 10000);
        const QJsonObject sent
            = QJsonDocument::fromJson(vexlo::test::http_requests(server, "/v1/account/encryption-key").first().body)
                  .object();
        QCOMPARE(sent.value(QLatin1String("encryption_key")).toString(), *encoded_account_key(token));
    } else {
        QTest::qWait(100);
        QVERIFY(vexlo::test::http_requests(server, "/v1/account/encryption-key").isEmpty());
    }
    if (applied && !deposits_key) {
        const QString adopted
            = QJsonDocument::fromJson(body).object().value(QLatin1String("encryption_key")).toString();
        QCOMPARE(*account_key(token, false), *decode_account_key(adopted));
    }
}

void TestCloudAccount::requests_of_the_services_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QByteArray>("body"); // the first request's JSON body, "" when not checked

    QTest::newRow("delete images") << "delete_clips" << QStringList {"image"}
                                   << QByteArrayList {"DELETE /v1/clips?kind=file", "GET /v1/account/limits"}
                                   << QByteArray();
    QTest::newRow("delete all") << "delete_clips" << QStringList {"all"}
                                << QByteArrayList {"DELETE /v1/clips?kind=", "GET /v1/account/limits"} << QByteArray();
    QTest::newRow("delete texts") << "delete_clips" << QStringList {"text"}
                                  << QByteArrayList {"DELETE /v1/clips?kind=text", "GET /v1/account/limits"}
                                  << QByteArray();
    QTest::newRow("delete attachments") << "delete_clips" << QStringList {"attachment"}
                                        << QByteArrayList {"DELETE /v1/clips?kind=attachment", "GET /v1/account/limits"}
                                        << QByteArray();
    QTest::newRow("unknown kind") << "delete_clips" << QStringList {"file"} << QByteArrayList {} << QByteArray();
    QTest::newRow("delete one clip") << "delete_clip" << QStringList {"c 1/2"}
                                     << QByteArrayList {"DELETE /v1/clips/c%201%2F2", "GET /v1/account/limits"}
                                     << QByteArray();
    QTest::newRow("delete no clip") << "delete_clip" << QStringList {""} << QByteArrayList {} << QByteArray();
    QTest::newRow("rename another device")
        << "rename_device" << QStringList {"dev-2", "Телефон Бориса"} << QByteArrayList {"PATCH /v1/devices/dev-2"}
        << QStringLiteral(R"({"name":"Телефон Бориса"})").toUtf8();
    QTest::newRow("rename this device") << "rename_current_device" << QStringList {"Ноутбук"}
                                        << QByteArrayList {"PATCH /v1/devices/dev-1"} << QByteArray();
    QTest::newRow("disconnect a device") << "delete_device" << QStringList {"dev-2"}
                                         << QByteArrayList {"DELETE /v1/devices/dev-2", "GET /v1/devices"}
                                         << QByteArray();
    QTest::newRow("setting") << "update_setting" << QStringList {"rich_clipboard_enabled"}
                             << QByteArrayList {"PATCH /v1/account/settings", "GET /v1/account/limits"}
                             << QByteArray(R"({"rich_clipboard_enabled":true})");
    QTest::newRow("favourite without hotkey")
        << "set_favorite" << QStringList {"c1"} << QByteArrayList {"PATCH /v1/clips/c1/favorite"}
        << QByteArray(R"({"favorite":true,"hotkey":null})");
    QTest::newRow("favourite with hotkey")
        << "set_favorite" << QStringList {"c1", "Ctrl+Alt+1"} << QByteArrayList {"PATCH /v1/clips/c1/favorite"}
        << QByteArray(R"({"favorite":true,"hotkey":"Ctrl+Alt+1"})");
    QTest::newRow("report cut to 4000") << "report_error" << QStringList {QString(5000, QChar(0x044F))}
                                        << QByteArrayList {"POST /v1/diagnostics/error"}
                                        << (R"({"app_version":"1.4.50","message":")"
                                               + QString(4000, QChar(0x044F)).toUtf8()
                                               + R"(","platform":")"
                                               // the host's platform, as sign-in sends it
                                               + CloudSession::host_platform().toUtf8() + R"("})");
    QTest::newRow("empty report") << "report_error" << QStringList {""} << QByteArrayList {} << QByteArray();
}

void TestCloudAccount::requests_of_the_services()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArrayList, requests);
    QFETCH(QByteArray, body);
    vexlo::test::TempDataHome home;
    HostileServer server;
    // Limits with a key, so that no key deposit follows them.
    const QByteArray limits = R"({"encryption_key":")" + new_encoded_account_key().toLatin1() + "\"}";
    server.answer([limits](const HostileServer::Request& request) {
        return HostileServer::Response {200, request.path.startsWith("/v1/account/limits") ? limits : QByteArray("{}")};
    });
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    const QString first = arguments.value(0);
    if (operation == QLatin1String("delete_clips"))
        sync.delete_clips(first);
    else if (operation == QLatin1String("delete_clip"))
        sync.delete_clip(first);
    else if (operation == QLatin1String("rename_device"))
        sync.rename_device(first, arguments.value(1));
    else if (operation == QLatin1String("rename_current_device"))
        sync.rename_current_device(first);
    else if (operation == QLatin1String("delete_device"))
        sync.delete_device(first);
    else if (operation == QLatin1String("update_setting"))
        sync.update_setting(first, true);
    else if (operation == QLatin1String("set_favorite"))
        sync.set_favorite(first, true, arguments.size() > 1 ? std::optional<QString>(arguments.at(1)) : std::nullopt);
    else if (operation == QLatin1String("report_error"))
        sync.report_error(first);
    if (requests.isEmpty()) {
        QTest::qWait(200);
        QCOMPARE(request_lines(server), QByteArrayList());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(request_lines(server).size(), requests.size(), 10000);
    QCOMPARE(request_lines(server), requests);
    const auto sent = vexlo::test::http_requests(server).first();
    QCOMPARE(
        vexlo::test::header_value(sent.headers, "Authorization"), "Bearer " + device->settings.cloud_token.toLatin1());
    if (!body.isEmpty())
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(), QJsonDocument::fromJson(body).object());
}

void TestCloudAccount::pairing_replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("seconds"); // of pairing_ready, 0 when an error is expected
    QTest::addColumn<QString>("message");
    QTest::newRow("no expiry: 300 s") << 200 << QByteArray(R"({"pair_token":"p1"})") << 300 << "";
    QTest::newRow("given expiry") << 200 << QByteArray(R"({"pair_token":"p1","expires_in":120})") << 120 << "";
    QTest::newRow("no token") << 200 << QByteArray(R"({"expires_in":300})") << 0 << "Сервер вернул повреждённый QR-код";
    QTest::newRow("expiry as text") << 200 << QByteArray(R"({"pair_token":"p1","expires_in":"soon"})") << 0
                                    << "Сервер вернул повреждённый QR-код";
    QTest::newRow("negative expiry") << 200 << QByteArray(R"({"pair_token":"p1","expires_in":-5})") << 0
                                     << "Сервер вернул повреждённый QR-код";
    QTest::newRow("not JSON") << 200 << QByteArray("garbage") << 0 << "Сервер вернул повреждённый QR-код";
    QTest::newRow("refused") << 403 << QByteArray(R"({"detail":"Подключение запрещено"})") << 0
                             << "Подключение запрещено";
}

void TestCloudAccount::pairing_replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, seconds);
    QFETCH(QString, message);
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {status, body});
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    QSignalSpy ready(&sync, &CloudSync::pairing_ready);
    QSignalSpy errors(&sync, &CloudSync::operation_error);
    sync.create_pairing();
    QTRY_COMPARE_WITH_TIMEOUT(ready.size() + errors.size(), 1, 10000);
    const auto request = vexlo::test::http_requests(server).first();
    QCOMPARE(request.method + ' ' + request.path, QByteArray("POST /v1/pairing/create"));
    QCOMPARE(request.body, QByteArray("{}"));
    if (seconds == 0) {
        QCOMPARE(errors.first().at(0).toString(), message);
        return;
    }
    QCOMPARE(ready.first().at(1).toInt(), seconds);
    const QString key = *encoded_account_key(device->settings.cloud_token);
    QCOMPARE(read_qr(ready.first().at(0).toByteArray(), home.root()), QStringLiteral("vexlo://pair/p1?key=") + key);
}

void TestCloudAccount::qr_image_decodes()
{
    vexlo::test::TempDataHome home;
    const QString code = pairing_code(QStringLiteral("abc-DEF_123"), new_encoded_account_key());
    const QByteArray png = qr_png(code);
    QVERIFY(png.startsWith("\x89PNG"));
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.width(), image.height());
    // White quiet zone of 4 modules (8 pixels each) around the code.
    for (int i = 0; i < image.width(); ++i)
        QVERIFY(qGray(image.pixel(i, 31)) == 255 && qGray(image.pixel(31, i)) == 255);
    QCOMPARE(qGray(image.pixel(32, 32)), 0); // the corner of a finder pattern
    QCOMPARE(read_qr(png, home.root()), code);
}

void TestCloudAccount::services_on_the_reference_service()
{
    vexlo::test::TempDataHome home;
    Device a(_service->url(), QStringLiteral("device-a"));
    Device b(_service->url(), QStringLiteral("device-b"));
    QVERIFY(a.sign_in(_email));
    QVERIFY(b.sign_in(_email));
    CloudSync& sync = *a.sync;

    // Settings come back in the limits record.
    QSignalSpy limits(&sync, &CloudSync::limits_received);
    const auto evicting = [&limits] {
        return std::any_of(limits.begin(), limits.end(), [](const QVariantList& arguments) {
            return arguments.at(0).toJsonObject().value(QLatin1String("auto_evict_images")).toBool();
        });
    };
    sync.update_setting(QStringLiteral("auto_evict_images"), true);
    QTRY_VERIFY_WITH_TIMEOUT(evicting(), 10000);

    // Devices: list, rename the other one and this one, disconnect the other.
    QSignalSpy devices(&sync, &CloudSync::devices_received);
    sync.fetch_devices();
    QVERIFY(devices.wait(10000));
    QJsonArray list = devices.last().at(0).toJsonArray();
    QCOMPARE(list.size(), 3); // the helper that made the account, and the two devices
    QString current;
    for (const QJsonValue& value : list) {
        if (value.toObject().value(QLatin1String("is_current")).toBool())
            current = value.toObject().value(QLatin1String("id")).toString();
    }
    QCOMPARE(current, sync.device_id());
    sync.rename_device(b.sync->device_id(), QStringLiteral("Телефон Бориса"));
    sync.rename_current_device(QStringLiteral("Мой ноутбук"));
    QTest::qWait(300);
    sync.fetch_devices();
    QVERIFY(devices.wait(10000));
    QStringList names;
    for (const QJsonValue& value : devices.last().at(0).toJsonArray())
        names.append(value.toObject().value(QLatin1String("name")).toString());
    QVERIFY(names.contains(QStringLiteral("Телефон Бориса")) && names.contains(QStringLiteral("Мой ноутбук")));
    sync.delete_device(b.sync->device_id());
    QVERIFY(devices.wait(10000)); // the list is reloaded after the disconnection
    QCOMPARE(devices.last().at(0).toJsonArray().size(), 2);

    // Pairing: the code read from the image names a token the service accepts once, and the key.
    QSignalSpy ready(&sync, &CloudSync::pairing_ready);
    sync.create_pairing();
    QVERIFY(ready.wait(10000));
    QCOMPARE(ready.first().at(1).toInt(), 300);
    const QString code = read_qr(ready.first().at(0).toByteArray(), home.root());
    const QString prefix = QStringLiteral("vexlo://pair/");
    QVERIFY2(code.startsWith(prefix), qPrintable(code));
    const QString pair_token = code.mid(prefix.size(), code.indexOf(QLatin1Char('?')) - prefix.size());
    QCOMPARE(code.mid(code.indexOf(QLatin1Char('?'))),
        QStringLiteral("?key=") + *encoded_account_key(a.settings.cloud_token));
    const QJsonObject claim {{QStringLiteral("pair_token"), pair_token},
        {QStringLiteral("device_name"), QStringLiteral("Pixel")},
        {QStringLiteral("device_key"), QStringLiteral("phone-1")},
        {QStringLiteral("platform"), QStringLiteral("android")}};
    QCOMPARE(_service->call("POST", QStringLiteral("/v1/pairing/claim"), claim).status, 200);

    // Favourites: accepted, and refused with the service's reason.
    QSignalSpy acknowledged(&sync, &CloudSync::upload_acknowledged);
    sync.send_text(QStringLiteral("избранное"), vexlo::test::text_upload(QStringLiteral("fav")));
    QVERIFY(acknowledged.wait(10000));
    const QString id = acknowledged.first().at(1).toJsonObject().value(QLatin1String("id")).toString();
    QSignalSpy favorites(&sync, &CloudSync::favorite_result);
    QSignalSpy errors(&sync, &CloudSync::operation_error);
    sync.set_favorite(id, true, QStringLiteral("Ctrl+Alt+1"));
    QVERIFY(favorites.wait(10000));
    QCOMPARE(favorites.last(), (QVariantList {id, true, true, QString()}));
    const auto page = _service->call("GET", QStringLiteral("/v1/clips?kind=text&limit=5"), {}, a.settings.cloud_token);
    QCOMPARE(page.json.array().at(0).toObject().value(QLatin1String("favorite_hotkey")).toString(),
        QStringLiteral("Ctrl+Alt+1"));
    sync.set_favorite(QStringLiteral("00000000-0000-0000-0000-000000000000"), false);
    QVERIFY(favorites.wait(10000));
    QCOMPARE(favorites.last().at(2).toBool(), false);
    QVERIFY(!favorites.last().at(3).toString().isEmpty());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toString(), favorites.last().at(3).toString());

    // Deletion of the clip, then of every text; the limits follow each.
    limits.clear();
    sync.delete_clip(id);
    QTRY_VERIFY_WITH_TIMEOUT(!limits.isEmpty(), 10000);
    QCOMPARE(_service
                 ->call("POST", QStringLiteral("/v1/clips/availability"), {{QStringLiteral("ids"), QJsonArray {id}}},
                     a.settings.cloud_token)
                 .object()
                 .value(QLatin1String("available_ids"))
                 .toArray(),
        QJsonArray());
    sync.send_text(QStringLiteral("ещё"), vexlo::test::text_upload(QStringLiteral("more")));
    QVERIFY(acknowledged.wait(10000));
    limits.clear();
    sync.delete_clips(QStringLiteral("text"));
    QTRY_VERIFY_WITH_TIMEOUT(!limits.isEmpty(), 10000);
    QCOMPARE(_service->call("GET", QStringLiteral("/v1/clips?kind=text&limit=5"), {}, a.settings.cloud_token)
                 .json.array()
                 .size(),
        0);

    // Signed out: the device list and pairing say why nothing happens.
    a.sync->logout();
    QSignalSpy device_errors(&sync, &CloudSync::devices_error);
    sync.fetch_devices();
    QCOMPARE(device_errors.size(), 1);
    QCOMPARE(device_errors.first().at(0).toString(), QStringLiteral("Сначала войдите в аккаунт"));
    sync.create_pairing();
    QCOMPARE(errors.last().at(0).toString(), QStringLiteral("Сначала войдите в аккаунт на Windows"));
}

QTEST_MAIN(TestCloudAccount)
#include "test_cloud_account.moc"
