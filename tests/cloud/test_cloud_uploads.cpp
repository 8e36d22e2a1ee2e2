// Uploads: the time formats, the multipart wire format as it reaches a server, the encrypted text body,
// the running and size rules, delivery of every kind to a second device of the account, and a 100 MiB
// attachment that streams from disk and back with steady memory.
#include "cloud/account_key.h"
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"
#include "common/iso_time.h"

#include "reference_service.h"
#include "settings/paths.h"
#include "test_env.h"
#include "transfer_test_util.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QtTest>

#include <ctime>
#include <memory>

using namespace vexlo;
using vexlo::test::Device;
using vexlo::test::HostileServer;
using vexlo::test::ReferenceService;

namespace {

const QByteArray FILE_RECORD = R"({"id":"c1","kind":"file","file_name":"0123456789abcdef0123456789abcdef.png"})";
const QByteArray ATTACHMENT_RECORD
    = R"({"id":"c2","kind":"attachment","file_name":"0123456789abcdef0123456789abcdef.pdf"})";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool MEMORY_IS_MEASURABLE = false; // the sanitizer's quarantine keeps freed buffers resident
#else
constexpr bool MEMORY_IS_MEASURABLE = true;
#endif

} // namespace

class TestCloudUploads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void iso_times_data();
    void iso_times();
    void multipart_wire_format_data();
    void multipart_wire_format();
    void text_body_is_encrypted_data();
    void text_body_is_encrypted();
    void running_and_size_rules();
    void every_kind_reaches_a_second_device();
    void large_attachment_streams_both_ways();
    void dropped_upload_is_a_failed_attempt_data();
    void dropped_upload_is_a_failed_attempt();

private:
    std::unique_ptr<ReferenceService> _service;
    QString _email = QStringLiteral("uploads@example.org");
};

void TestCloudUploads::initTestCase()
{
    // A fixed offset without daylight saving, so that local times are known.
    qputenv("TZ", "<+03>-3");
    tzset();
    _service = std::make_unique<ReferenceService>();
    QVERIFY(_service->start());
    QVERIFY(!_service->create_account(_email, vexlo::test::TEST_PASSWORD, new_encoded_account_key()).isEmpty());
}

void TestCloudUploads::iso_times_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("utc");
    QTest::newRow("quarter second") << 1766260000.25 << "2025-12-20T22:46:40.250000+03:00"
                                    << "2025-12-20T19:46:40.250000+00:00";
    QTest::newRow("whole second") << 1766260000.0 << "2025-12-20T22:46:40+03:00"
                                  << "2025-12-20T19:46:40+00:00";
    QTest::newRow("microseconds") << 1766260000.123456 << "2025-12-20T22:46:40.123456+03:00"
                                  << "2025-12-20T19:46:40.123456+00:00";
    QTest::newRow("one microsecond after the epoch") << 0.000001 << "1970-01-01T03:00:00.000001+03:00"
                                                     << "1970-01-01T00:00:00.000001+00:00";
}

void TestCloudUploads::iso_times()
{
    QFETCH(double, seconds);
    QFETCH(QString, local);
    QFETCH(QString, utc);
    QCOMPARE(local_iso_time(seconds), local);
    QCOMPARE(utc_iso_time(seconds), utc);
}

void TestCloudUploads::multipart_wire_format_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file_on_disk");
    QTest::addColumn<QString>("original_name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("favorite");
    QTest::addColumn<QVariant>("created_at");
    QTest::addColumn<QByteArrayList>("parts"); // "name=value" after the file part
    QTest::addColumn<QByteArray>("filename");

    QTest::newRow("screenshot, favourite, quotes in the path")
        << "file"
        << "shot \"one\".png"
        << ""
        << "screenshot" << true << QVariant(1766260000.25)
        << QByteArrayList {"category=screenshot", "favorite=true", "created_at=2025-12-20T19:46:40.250000+00:00"}
        << QByteArray("shot one.png");
    QTest::newRow("code image, no time, name from a path")
        << "file"
        << "a.png"
        << "dir/sub/orig\"x\".png"
        << "code" << false << QVariant() << QByteArrayList {"category=other", "favorite=false"}
        << QByteArray("origx.png");
    QTest::newRow("time 0 is left out") << "file"
                                        << "b.png"
                                        << ""
                                        << "other" << false << QVariant(0.0)
                                        << QByteArrayList {"category=other", "favorite=false"} << QByteArray("b.png");
    QTest::newRow("attachment, non-ASCII name")
        << "attachment"
        << "c.bin"
        << "Отчёт за год.pdf"
        << "" << true << QVariant(1766260000.0)
        << QByteArrayList {"favorite=true", "created_at=2025-12-20T19:46:40+00:00"}
        << QStringLiteral("Отчёт за год.pdf").toUtf8();
}

void TestCloudUploads::multipart_wire_format()
{
    QFETCH(QString, kind);
    QFETCH(QString, file_on_disk);
    QFETCH(QString, original_name);
    QFETCH(QString, category);
    QFETCH(bool, favorite);
    QFETCH(QVariant, created_at);
    QFETCH(QByteArrayList, parts);
    QFETCH(QByteArray, filename);

    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {200, kind == QLatin1String("file") ? FILE_RECORD : ATTACHMENT_RECORD});
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    const QString path = home.path(file_on_disk);
    const QByteArray content = vexlo::test::png_bytes(7) + QByteArray("\r\n--not-a-boundary\r\n", 20);
    QVERIFY(vexlo::test::write_file(path, content));
    const std::optional<double> when
        = created_at.isValid() ? std::optional<double>(created_at.toDouble()) : std::nullopt;
    QSignalSpy acknowledged(&sync, &CloudSync::upload_acknowledged);
    QSignalSpy limits_requests(&server, &HostileServer::request_received);
    if (kind == QLatin1String("file"))
        sync.send_file(path, vexlo::test::media_upload(QStringLiteral("d1"), original_name, category, favorite, when));
    else
        sync.send_attachment(path,
            vexlo::test::media_upload(QStringLiteral("d1"), original_name, QStringLiteral("other"), favorite, when));
    QTRY_COMPARE_WITH_TIMEOUT(acknowledged.size(), 1, 10000);
    // Every media upload is followed by a limits request, whatever its outcome.
    QTRY_COMPARE_WITH_TIMEOUT(vexlo::test::http_requests(server, "/v1/account/limits").size(), 1, 10000);

    const auto uploads = vexlo::test::http_requests(server, "/v1/clips/");
    QCOMPARE(uploads.size(), 1);
    const auto& request = uploads.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, "/v1/clips/" + kind.toLatin1());
    QCOMPARE(vexlo::test::header_value(request.headers, "Authorization"),
        "Bearer " + device->settings.cloud_token.toLatin1());
    const auto received = vexlo::test::multipart_parts(request);
    QCOMPARE(received.size(), parts.size() + 1);
    QCOMPARE(received.first().headers, "Content-Disposition: form-data; name=\"file\"; filename=\"" + filename + '"');
    QCOMPARE(received.first().body, content);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray name = parts.at(i).left(parts.at(i).indexOf('='));
        QCOMPARE(received.at(i + 1).headers, "Content-Disposition: form-data; name=\"" + name + '"');
        QCOMPARE(name + '=' + received.at(i + 1).body, parts.at(i));
    }
    QVERIFY(sync.outbox().read().isEmpty());
    QVERIFY(sync.outbox().inflight().isEmpty());
}

void TestCloudUploads::text_body_is_encrypted_data()
{
    QTest::addColumn<QVariant>("created_at");
    QTest::addColumn<QString>("sent_time"); // "" when the field must be absent
    QTest::newRow("no time") << QVariant() << "";
    QTest::newRow("time 0 is sent for a text") << QVariant(0.0) << "1970-01-01T03:00:00+03:00";
    QTest::newRow("fractional local time") << QVariant(1766260000.5) << "2025-12-20T22:46:40.500000+03:00";
}

void TestCloudUploads::text_body_is_encrypted()
{
    QFETCH(QVariant, created_at);
    QFETCH(QString, sent_time);
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {200, R"({"id":"t1","kind":"text"})"});
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    const std::optional<double> when
        = created_at.isValid() ? std::optional<double>(created_at.toDouble()) : std::nullopt;
    QSignalSpy acknowledged(&sync, &CloudSync::upload_acknowledged);
    const QString text = QStringLiteral("  пароль от Wi-Fi: \"x\"  ");
    sync.send_text(text, vexlo::test::text_upload(QStringLiteral("d1"), QString(), true, when, QStringLiteral("code")));
    QTRY_COMPARE_WITH_TIMEOUT(acknowledged.size(), 1, 10000);

    const auto request = vexlo::test::http_requests(server, "/v1/clips/text").value(0);
    QCOMPARE(vexlo::test::header_value(request.headers, "Content-Type"), QByteArray("application/json"));
    QVERIFY(!request.body.contains("Wi-Fi"));
    QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.value(QLatin1String("favorite")).toBool(), true);
    QCOMPARE(body.value(QLatin1String("category")).toString(), QStringLiteral("code"));
    QCOMPARE(body.value(QLatin1String("encryption_version")).toInt(), 1);
    QCOMPARE(body.contains(QLatin1String("created_at")), !sent_time.isEmpty());
    QCOMPARE(body.value(QLatin1String("created_at")).toString(), sent_time);
    const QString token = device->settings.cloud_token;
    QCOMPARE(body.value(QLatin1String("content_hash")).toString(),
        content_hash(*account_key(token, false), text, QString()));
    QVERIFY(!body.contains(QLatin1String("text")) && !body.contains(QLatin1String("html")));
    QCOMPARE(decrypt_clip(token, body).value(QLatin1String("text")).toString(), text);
}

void TestCloudUploads::dropped_upload_is_a_failed_attempt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("image") << "file";
    QTest::newRow("attachment") << "attachment";
}

void TestCloudUploads::dropped_upload_is_a_failed_attempt()
{
    // The service reads the whole request and closes the connection without a reply.
    QFETCH(QString, kind);
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer([](const HostileServer::Request& request) {
        return request.path.startsWith("/v1/clips/") ? HostileServer::Response {-1, {}}
                                                     : HostileServer::Response {200, "{}"};
    });
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    double monotonic = 1000;
    sync.transfers().set_monotonic_clock([&monotonic] { return monotonic; });
    // A kept-alive connection first, as the client has it after any earlier call.
    QSignalSpy limits(&server, &HostileServer::request_received);
    QSignalSpy errors(&sync, &CloudSync::operation_error);
    QSignalSpy finished(&sync, &CloudSync::attachment_upload_finished);
    const QString path = home.path(QStringLiteral("files/doc.png"));
    QVERIFY(vexlo::test::write_file(path, vexlo::test::png_bytes(5)));
    if (kind == QLatin1String("text"))
        sync.send_text(QStringLiteral("один раз"), vexlo::test::text_upload(QStringLiteral("d")));
    else if (kind == QLatin1String("file"))
        sync.send_file(path, vexlo::test::media_upload(QStringLiteral("d")));
    else
        sync.send_attachment(path, vexlo::test::media_upload(QStringLiteral("d")));

    // The loss is a failed attempt: counted, backed off, the entry kept; the request went out once.
    QTRY_COMPARE_WITH_TIMEOUT(sync.outbox().failure_counts().value(QStringLiteral("d")), 1, 10000);
    QCOMPARE(vexlo::test::http_requests(server, "/v1/clips/").size(), 1);
    QCOMPARE(sync.outbox().retry_times().value(QStringLiteral("d")), monotonic + 30);
    QCOMPARE(sync.outbox().read().size(), 1);
    QVERIFY(sync.outbox().inflight().isEmpty());
    if (kind != QLatin1String("text")) {
        QCOMPARE(errors.size(), 1); // the notice, once
        QVERIFY(errors.first().at(0).toString().contains(QStringLiteral("повторена автоматически")));
    }
    if (kind == QLatin1String("attachment")) {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toBool(), false);
    }
    // Not before its back-off; then once more, a text encrypted afresh.
    sync.retry_outbox();
    QCOMPARE(vexlo::test::http_requests(server, "/v1/clips/").size(), 1);
    monotonic += 31;
    sync.retry_outbox();
    QTRY_COMPARE_WITH_TIMEOUT(sync.outbox().failure_counts().value(QStringLiteral("d")), 2, 10000);
    const auto uploads = vexlo::test::http_requests(server, "/v1/clips/");
    QCOMPARE(uploads.size(), 2);
    QCOMPARE(sync.outbox().retry_times().value(QStringLiteral("d")), monotonic + 60);
    if (kind == QLatin1String("text")) {
        const QJsonObject first = QJsonDocument::fromJson(uploads.at(0).body).object();
        const QJsonObject second = QJsonDocument::fromJson(uploads.at(1).body).object();
        QVERIFY(!first.value(QLatin1String("encryption_nonce")).toString().isEmpty());
        QVERIFY(first.value(QLatin1String("encryption_nonce")) != second.value(QLatin1String("encryption_nonce")));
    }
}

void TestCloudUploads::running_and_size_rules()
{
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {200, FILE_RECORD});
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    const QString image = home.path(QStringLiteral("images/a.png"));
    QVERIFY(vexlo::test::write_file(image, vexlo::test::png_bytes(1)));
    QSignalSpy acknowledged(&sync, &CloudSync::upload_acknowledged);
    QSignalSpy finished(&sync, &CloudSync::attachment_upload_finished);
    QSignalSpy errors(&sync, &CloudSync::operation_error);

    // A second direct call while the first runs sends nothing more and keeps one entry.
    sync.send_file(image, vexlo::test::media_upload(QStringLiteral("img")));
    QCOMPARE(sync.outbox().inflight(), QSet<QString> {QStringLiteral("img")});
    sync.send_file(image, vexlo::test::media_upload(QStringLiteral("img"), QString(), QStringLiteral("screenshot")));
    QCOMPARE(sync.outbox().read().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(acknowledged.size(), 1, 10000);
    QCOMPARE(vexlo::test::http_requests(server, "/v1/clips/").size(), 1);

    // An attachment above the limit: no request, no entry, no signal.
    const QString big = home.path(QStringLiteral("files/big.bin"));
    QVERIFY(vexlo::test::write_file(big, QByteArray(11, 'x')));
    sync.limits().max_attachment_bytes = 10;
    sync.send_attachment(big, vexlo::test::media_upload(QStringLiteral("big")));
    QVERIFY(sync.outbox().read().isEmpty());
    QVERIFY(finished.isEmpty() && errors.isEmpty());

    // A file that is not there cannot be opened.
    sync.send_attachment(
        home.path(QStringLiteral("files/none.bin")), vexlo::test::media_upload(QStringLiteral("none")));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Не удалось открыть файл"));
    QVERIFY(sync.outbox().read().isEmpty() && finished.isEmpty());

    // A refused attachment stays queued, says it failed, and the limits are asked for again.
    server.answer([](const HostileServer::Request& request) {
        if (request.path.startsWith("/v1/clips/"))
            return HostileServer::Response {413, R"({"detail":"Файл слишком большой"})"};
        return HostileServer::Response {200, "{}"};
    });
    sync.limits().max_attachment_bytes = 1000;
    const int limits_before = int(vexlo::test::http_requests(server, "/v1/account/limits").size());
    sync.send_attachment(big, vexlo::test::media_upload(QStringLiteral("refused")));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(errors.last().at(0).toString(),
        QStringLiteral("Файл слишком большой. Файл сохранён локально. После устранения причины нажмите «Обновить»"));
    QCOMPARE(sync.outbox().read().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(
        int(vexlo::test::http_requests(server, "/v1/account/limits").size()), limits_before + 1, 10000);
    sync.outbox().write({});
    finished.clear();

    // Signed out: both wait in the outbox; the attachment says it did not go out, on its resolved path.
    QTest::qWait(100);
    const int requests_before = int(vexlo::test::http_requests(server).size());
    device->settings.cloud_token.clear();
    QDir().mkpath(home.path(QStringLiteral("links")));
    const QString link = home.path(QStringLiteral("links/big-link.bin"));
    QVERIFY(QFile::link(big, link));
    sync.send_attachment(link, vexlo::test::media_upload(QStringLiteral("att")));
    sync.send_file(image, vexlo::test::media_upload(QStringLiteral("img2")));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toString(), QFileInfo(big).canonicalFilePath());
    QCOMPARE(finished.first().at(1).toBool(), false);
    const QJsonArray entries = sync.outbox().read();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).toObject().value(QLatin1String("original_name")).toString(), QStringLiteral("big-link.bin"));
    QCOMPARE(entries.at(1).toObject().value(QLatin1String("category")).toString(), QStringLiteral("other"));
    QTest::qWait(100);
    QCOMPARE(int(vexlo::test::http_requests(server).size()), requests_before);
}

void TestCloudUploads::every_kind_reaches_a_second_device()
{
    vexlo::test::TempDataHome home;
    Device a(_service->url(), QStringLiteral("device-a"));
    Device b(_service->url(), QStringLiteral("device-b"));
    QVERIFY(a.sign_in(_email));
    QVERIFY(b.sign_in(_email));
    QTRY_VERIFY_WITH_TIMEOUT(a.sync->realtime().socket()->state() == QAbstractSocket::ConnectedState
            && b.sync->realtime().socket()->state() == QAbstractSocket::ConnectedState,
        10000);
    QSignalSpy texts(b.sync.get(), &CloudSync::text_received);
    QSignalSpy images(b.sync.get(), &CloudSync::file_received);
    QSignalSpy attachments(b.sync.get(), &CloudSync::attachment_received);
    QSignalSpy acknowledged(a.sync.get(), &CloudSync::upload_acknowledged);
    QSignalSpy finished(a.sync.get(), &CloudSync::attachment_upload_finished);
    QSignalSpy limits(a.sync.get(), &CloudSync::limits_received);

    a.sync->send_text(QStringLiteral("привет"), vexlo::test::text_upload(QStringLiteral("t")));
    const QString image = home.path(QStringLiteral("images/shot.png"));
    const QByteArray image_bytes = vexlo::test::png_bytes(42, 32);
    QVERIFY(vexlo::test::write_file(image, image_bytes));
    a.sync->send_file(image,
        vexlo::test::media_upload(QStringLiteral("i"), QString(), QStringLiteral("screenshot"), true, 1766260000.5));
    const QString document = home.path(QStringLiteral("files/отчёт.pdf"));
    QVERIFY(vexlo::test::write_file(document, QByteArray(5000, 'p')));
    a.sync->send_attachment(document, vexlo::test::media_upload(QStringLiteral("f")));

    QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, 10000);
    QCOMPARE(texts.first().at(0).toString(), QStringLiteral("привет"));
    QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, 10000);
    QCOMPARE(images.first().at(0).toByteArray(), image_bytes);
    const QJsonObject image_event = images.first().at(3).toJsonObject();
    QCOMPARE(image_event.value(QLatin1String("category")).toString(), QStringLiteral("screenshot"));
    QCOMPARE(image_event.value(QLatin1String("is_favorite")).toBool(), true);
    QCOMPARE(
        image_event.value(QLatin1String("created_at")).toString(), QStringLiteral("2025-12-20T19:46:40.500000+00:00"));
    QTRY_COMPARE_WITH_TIMEOUT(attachments.size(), 1, 10000);
    const QJsonObject attachment = attachments.first().at(0).toJsonObject();
    QCOMPARE(attachment.value(QLatin1String("original_name")).toString(), QStringLiteral("отчёт.pdf"));
    QCOMPARE(attachment.value(QLatin1String("size_bytes")).toInt(), 5000);

    QTRY_COMPARE_WITH_TIMEOUT(acknowledged.size(), 3, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(finished.first().at(0).toString(), QFileInfo(document).canonicalFilePath());
    QCOMPARE(finished.first().at(1).toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(limits.size() >= 2, 10000); // after each media upload
    QVERIFY(a.sync->outbox().read().isEmpty());
}

void TestCloudUploads::large_attachment_streams_both_ways()
{
    vexlo::test::TempDataHome home;
    Device a(_service->url(), QStringLiteral("device-a"));
    QVERIFY(a.sign_in(_email));
    constexpr qint64 size = 100 * 1024 * 1024;
    const QString path = home.path(QStringLiteral("files/large.bin"));
    QVERIFY(vexlo::test::write_file(path, QByteArray()));
    {
        QFile file(path);
        QVERIFY(file.resize(size)); // sparse: made at once, read back as zeros
    }
    // Memory is sampled on every turn of the event loop while the transfers run.
    qint64 baseline = vexlo::test::resident_bytes();
    qint64 peak = baseline;
    QTimer sampler;
    sampler.setInterval(0);
    connect(&sampler, &QTimer::timeout, this, [&] { peak = std::max(peak, vexlo::test::resident_bytes()); });
    sampler.start();
    QList<qint64> sent;
    connect(a.sync.get(), &CloudSync::attachment_upload_progress, this,
        [&](const QString&, qint64 done, qint64) { sent.append(done); });
    QSignalSpy progress(a.sync.get(), &CloudSync::attachment_upload_progress);
    QSignalSpy finished(a.sync.get(), &CloudSync::attachment_upload_finished);
    QSignalSpy received(a.sync.get(), &CloudSync::attachment_received);
    a.sync->send_attachment(path, vexlo::test::media_upload(QStringLiteral("large"), QStringLiteral("large.bin")));
    // A real event loop: the network layer asks it for every piece of the body.
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().at(1).toBool(), true);
    QVERIFY(progress.size() >= 2);
    QCOMPARE(progress.first().at(0).toString(), QFileInfo(path).canonicalFilePath());
    QVERIFY(std::is_sorted(sent.begin(), sent.end()));
    QVERIFY(progress.last().at(1).toLongLong() > size); // the whole body, parts and headers included
    QCOMPARE(progress.last().at(1), progress.last().at(2));
    QCOMPARE(received.size(), 1);
    const QJsonObject record = received.first().at(0).toJsonObject();
    QCOMPARE(record.value(QLatin1String("size_bytes")).toDouble(), double(size));
    if (MEMORY_IS_MEASURABLE)
        QVERIFY2(
            peak - baseline < 32 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(peak - baseline)));

    // And back: streamed into a temporary file beside the attachments.
    baseline = vexlo::test::resident_bytes();
    peak = baseline;
    QSignalSpy downloaded(a.sync.get(), &CloudSync::save_attachment_received);
    QSignalSpy download_progress(a.sync.get(), &CloudSync::attachment_download_progress);
    a.sync->download_attachment_for_save(
        record.value(QLatin1String("file_name")).toString(), QStringLiteral("large.bin"));
    QVERIFY(downloaded.wait(60000));
    const QString temporary = downloaded.first().at(0).toString();
    QCOMPARE(QFileInfo(temporary).absolutePath(), QFileInfo(files_dir()).absoluteFilePath());
    QVERIFY(QFileInfo(temporary).fileName().startsWith(QLatin1String(".download-")));
    QCOMPARE(QFileInfo(temporary).size(), size);
    QVERIFY(!download_progress.isEmpty());
    QCOMPARE(download_progress.last().at(0).toString(), QStringLiteral("large.bin"));
    QCOMPARE(download_progress.last().at(1).toLongLong(), size);
    if (MEMORY_IS_MEASURABLE)
        QVERIFY2(
            peak - baseline < 32 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(peak - baseline)));
    QFile::remove(temporary);
}

QTEST_MAIN(TestCloudUploads)
#include "test_cloud_uploads.moc"
