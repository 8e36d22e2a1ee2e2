// Outbox: the per-account queue file with its backup, merging of repeated offers, the retry walk, the
// acceptance rule for media uploads with back-off and notices, and adoption of the signed-out queue.
#include "cloud/account_key.h"
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"
#include "cloud/outbox_file.h"

#include "cloud_test_util.h"
#include "hostile_server.h"
#include "reference_service.h"
#include "settings/owner_key.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using namespace vexlo;
using vexlo::test::HostileServer;
using vexlo::test::ReferenceService;

namespace {

const QString CONNECTED = QStringLiteral("Облако подключено");
const QString GENERIC_NOTICE = QStringLiteral(
    "Сервер не подтвердил загрузку. Файл сохранён на устройстве; отправка будет повторена автоматически");

QJsonObject entry(const QString& digest, const QJsonObject& fields = {})
{
    QJsonObject out {{QStringLiteral("kind"), QStringLiteral("file")}, {QStringLiteral("digest"), digest}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QStringList digests(const QJsonArray& entries)
{
    QStringList out;
    for (const QJsonValue& value : entries)
        out.append(value.toObject().value(QLatin1String("digest")).toString());
    return out;
}

// A client whose session token is made up: enough for the outbox, which needs a token but no service.
struct OfflineClient {
    explicit OfflineClient(const QString& url = QString())
    {
        settings.cloud_url = url;
        settings.cloud_token = vexlo::test::fake_token(QStringLiteral("acc-1"), QStringLiteral("dev-1"));
        sync = std::make_unique<CloudSync>(settings);
        sync->transfers().set_monotonic_clock([this] { return monotonic; });
        sync->realtime().reconnect_timer()->setInterval(3600000);
    }
    Settings settings;
    std::unique_ptr<CloudSync> sync;
    double monotonic = 1000;
};

// Sends one media upload request to `url` and decides its acceptance as an upload reply.
bool finish_upload(CloudSync& sync, const QString& digest, const QString& kind)
{
    bool accepted = false;
    bool done = false;
    sync.requests().send(
        "POST", QStringLiteral("/v1/clips/") + kind, QByteArrayLiteral("--x--"), true,
        [&](QNetworkReply*, const CloudReply& result) {
            accepted = sync.transfers().finish_media_upload(result, digest, kind);
            done = true;
        },
        QByteArrayLiteral("multipart/form-data; boundary=x"));
    for (int i = 0; i < 2000 && !done; ++i)
        QTest::qWait(10);
    return done && accepted;
}

// The HTTP requests a hostile server received, without the websocket attempts of the client.
QList<HostileServer::Request> http_requests(const HostileServer& server)
{
    QList<HostileServer::Request> out;
    for (const auto& request : server.requests) {
        if (!request.path.startsWith("/v1/ws"))
            out.append(request);
    }
    return out;
}

} // namespace

class TestCloudOutbox : public QObject {
    Q_OBJECT

private slots:
    void survives_client_and_service_restarts();
    void damaged_file_falls_back_to_backup();
    void serializer_writes_what_outbox_json_writes();
    void queue_merges_repeated_offers_data();
    void queue_merges_repeated_offers();
    void queue_many_merges_with_one_write();
    void removing_writes_only_what_left();
    void retry_walk_capacity_and_skips();
    void media_acceptance_and_notices_data();
    void media_acceptance_and_notices();
    void backoff_sequence_and_notice_once();
    void legacy_outbox_adoption();
};

void TestCloudOutbox::survives_client_and_service_restarts()
{
    vexlo::test::TempDataHome home;
    ReferenceService service;
    QVERIFY(service.start());
    const QString email = QStringLiteral("outbox@example.org");
    QVERIFY(!service.create_account(email, QStringLiteral("correct horse 1"), new_encoded_account_key()).isEmpty());
    const QString image = home.path(QStringLiteral("missing.png"));
    {
        Settings settings;
        settings.cloud_url = service.url();
        CloudSync sync(settings);
        sync.session().set_device_key(QStringLiteral("device-a"));
        QSignalSpy done(&sync, &CloudSync::authenticated);
        sync.authenticate(email, QStringLiteral("correct horse 1"));
        QVERIFY(done.wait(10000));
        QVERIFY(done.first().at(0).toBool());

        service.stop();
        QTRY_VERIFY_WITH_TIMEOUT(sync.realtime().socket()->state() == QAbstractSocket::UnconnectedState, 10000);
        sync.send_text(QStringLiteral("в пути"),
            vexlo::test::text_upload(QStringLiteral("t1"), QString(), true, 1766000000.25, QStringLiteral("code")));
        QTRY_COMPARE_WITH_TIMEOUT(sync.outbox().read().size(), 1, 10000);
        sync.queue_many({entry(QStringLiteral("f1"), {{QStringLiteral("path"), image}})});
        const QByteArray bytes = vexlo::test::read_file(sync.outbox().path());
        QVERIFY(bytes.contains(QStringLiteral("\"text\":\"в пути\"").toUtf8())); // compact, unescaped
        QVERIFY(!bytes.contains(": ") && !bytes.contains(", "));
    }
    // A new process finds the queue, and drains it once the service is back.
    QVERIFY(service.start());
    Settings settings;
    QVERIFY(!settings.cloud_token.isEmpty());
    CloudSync sync(settings);
    QCOMPARE(digests(sync.outbox().read()), (QStringList {QStringLiteral("t1"), QStringLiteral("f1")}));
    QSignalSpy acknowledged(&sync, &CloudSync::upload_acknowledged);
    QTRY_COMPARE_WITH_TIMEOUT(acknowledged.size(), 1, 15000);
    QCOMPARE(acknowledged.first().at(0).toString(), QStringLiteral("t1"));
    const QJsonObject record = acknowledged.first().at(1).toJsonObject();
    QCOMPARE(record.value(QLatin1String("is_favorite")).toBool(), true);
    QCOMPARE(record.value(QLatin1String("category")).toString(), QStringLiteral("code"));
    QTRY_COMPARE(digests(sync.outbox().read()), QStringList {QStringLiteral("f1")}); // its file is missing: it waits
}

void TestCloudOutbox::damaged_file_falls_back_to_backup()
{
    vexlo::test::TempDataHome home;
    OfflineClient client;
    CloudSync& sync = *client.sync;
    QCOMPARE(sync.outbox().path(), owner_outbox_path(QStringLiteral("acc-1")));
    const QString path = sync.outbox().path();
    sync.outbox().queue(entry(QStringLiteral("a")));
    sync.outbox().queue(entry(QStringLiteral("b")));
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    QCOMPARE(digests(QJsonDocument::fromJson(vexlo::test::read_file(path + QStringLiteral(".bak"))).array()),
        QStringList {QStringLiteral("a")});

    // Another writer's file of the same size, a moment after this client's write, is what counts.
    QByteArray same_size = vexlo::test::read_file(path);
    QVERIFY(same_size.contains("\"digest\":\"b\""));
    same_size.replace("\"digest\":\"b\"", "\"digest\":\"x\"");
    QVERIFY(vexlo::test::write_file(path, same_size));
    QCOMPARE(digests(sync.outbox().read()), (QStringList {QStringLiteral("a"), QStringLiteral("x")}));

    QVERIFY(vexlo::test::write_file(path, "[{\"digest\":\"a\"},")); // cut short
    QCOMPARE(digests(sync.outbox().read()), QStringList {QStringLiteral("a")});
    // The next write keeps the damaged file as the backup and writes the new array as the file.
    sync.outbox().queue(entry(QStringLiteral("c")));
    QCOMPARE(vexlo::test::read_file(path + QStringLiteral(".bak")), QByteArray("[{\"digest\":\"a\"},"));
    QCOMPARE(digests(sync.outbox().read()), (QStringList {QStringLiteral("a"), QStringLiteral("c")}));

    QVERIFY(vexlo::test::write_file(path, "\xff\xfe garbage"));
    QVERIFY(vexlo::test::write_file(path + QStringLiteral(".bak"), "{\"digest\":"));
    QVERIFY(sync.outbox().read().isEmpty());
    QVERIFY(vexlo::test::write_file(path, "{\"digest\":\"x\"}")); // JSON, but not an array
    QVERIFY(sync.outbox().read().isEmpty());

    // Removing the last entry reports the cloud as caught up.
    QVERIFY(vexlo::test::write_file(path, "[{\"digest\":\"z\"}]"));
    QSignalSpy status(&sync, &CloudSync::status_changed);
    sync.outbox().remove(QStringLiteral("z"));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first().at(0).toString(), CONNECTED);
    QCOMPARE(vexlo::test::read_file(path), QByteArray("[]"));
}

void TestCloudOutbox::serializer_writes_what_outbox_json_writes()
{
    // Successive states of one queue, each written by the serializer that wrote the previous ones.
    const QJsonObject a = entry(QStringLiteral("a"), {{QStringLiteral("text"), QStringLiteral("Привет \"мир\"\n")}});
    const QJsonObject b = entry(QStringLiteral("b"), {{QStringLiteral("created_at"), 1700000000.25}});
    QJsonObject b_favorite = b;
    b_favorite.insert(QStringLiteral("favorite"), true);
    const QJsonObject no_digest {{QStringLiteral("kind"), QStringLiteral("text")}};
    const QList<QJsonArray> states = {
        {},
        {a},
        {a, b},
        {a, b_favorite}, // merged into: written anew
        {b_favorite}, // the first one left
        {b_favorite, no_digest, QJsonValue(7), b}, // no digest, not an object, a digest twice
        {a, b_favorite},
    };
    OutboxSerializer serializer;
    for (const QJsonArray& state : states)
        QCOMPARE(serializer.json(state), outbox_json(state));
}

void TestCloudOutbox::queue_merges_repeated_offers_data()
{
    QTest::addColumn<QJsonObject>("existing");
    QTest::addColumn<QJsonObject>("offer");
    QTest::addColumn<QJsonObject>("expected"); // the entry afterwards; an empty object: appended
    QTest::addColumn<bool>("written");

    const QString file = QStringLiteral("@FILE@");
    const QString gone = QStringLiteral("/nonexistent/old.png");
    const QJsonObject with_file = entry(QStringLiteral("d"), {{QStringLiteral("path"), file}});
    QTest::newRow("same offer") << with_file << with_file << with_file << false;
    QTest::newRow("favourite marks") << with_file << entry(QStringLiteral("d"), {{QStringLiteral("favorite"), true}})
                                     << entry(QStringLiteral("d"),
                                            {{QStringLiteral("path"), file}, {QStringLiteral("favorite"), true}})
                                     << true;
    QTest::newRow("favourite again still writes")
        << entry(QStringLiteral("d"), {{QStringLiteral("favorite"), true}})
        << entry(QStringLiteral("d"), {{QStringLiteral("favorite"), true}})
        << entry(QStringLiteral("d"), {{QStringLiteral("favorite"), true}}) << true;
    QTest::newRow("vanished path replaced")
        << entry(QStringLiteral("d"), {{QStringLiteral("path"), gone}}) << with_file << with_file << true;
    QTest::newRow("empty path replaced") << entry(QStringLiteral("d")) << with_file << with_file << true;
    QTest::newRow("existing path kept") << with_file
                                        << entry(QStringLiteral("d"),
                                               {{QStringLiteral("path"), file + QStringLiteral("2")}})
                                        << with_file << false;
    QTest::newRow("missing new path ignored")
        << entry(QStringLiteral("d"), {{QStringLiteral("path"), gone}})
        << entry(QStringLiteral("d"), {{QStringLiteral("path"), gone + QStringLiteral("2")}})
        << entry(QStringLiteral("d"), {{QStringLiteral("path"), gone}}) << false;
    QTest::newRow("names filled") << entry(QStringLiteral("d"))
                                  << entry(QStringLiteral("d"),
                                         {{QStringLiteral("original_name"), QStringLiteral("a.png")},
                                             {QStringLiteral("category"), QStringLiteral("screenshot")}})
                                  << entry(QStringLiteral("d"),
                                         {{QStringLiteral("original_name"), QStringLiteral("a.png")},
                                             {QStringLiteral("category"), QStringLiteral("screenshot")}})
                                  << true;
    QTest::newRow("names kept")
        << entry(QStringLiteral("d"), {{QStringLiteral("original_name"), QStringLiteral("a.png")}})
        << entry(QStringLiteral("d"), {{QStringLiteral("original_name"), QStringLiteral("b.png")}})
        << entry(QStringLiteral("d"), {{QStringLiteral("original_name"), QStringLiteral("a.png")}}) << false;
    QTest::newRow("other digest appended") << with_file << entry(QStringLiteral("e")) << QJsonObject() << true;
}

void TestCloudOutbox::queue_merges_repeated_offers()
{
    QFETCH(QJsonObject, existing);
    QFETCH(QJsonObject, offer);
    QFETCH(QJsonObject, expected);
    QFETCH(bool, written);
    vexlo::test::TempDataHome home;
    const QString file = home.path(QStringLiteral("images/d.png"));
    QVERIFY(vexlo::test::write_file(file, "png"));
    QVERIFY(vexlo::test::write_file(file + QStringLiteral("2"), "png"));
    const auto place = [&file](QJsonObject object) {
        if (object.value(QLatin1String("path")).toString().startsWith(QLatin1String("@FILE@")))
            object.insert(QStringLiteral("path"),
                object.value(QLatin1String("path")).toString().replace(QStringLiteral("@FILE@"), file));
        return object;
    };
    OfflineClient client;
    CloudSync& sync = *client.sync;
    sync.outbox().write({place(existing)});
    const QString backup = sync.outbox().path() + QStringLiteral(".bak");
    QFile::remove(backup);

    sync.outbox().queue(place(offer));
    QCOMPARE(QFile::exists(backup), written); // every write first copies the old file to the backup
    const QJsonArray entries = sync.outbox().read();
    if (expected.isEmpty()) {
        QCOMPARE(entries, (QJsonArray {place(existing), place(offer)}));
    } else {
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).toObject(), place(expected));
    }
}

void TestCloudOutbox::queue_many_merges_with_one_write()
{
    vexlo::test::TempDataHome home;
    const QString file = home.path(QStringLiteral("images/n.png"));
    QVERIFY(vexlo::test::write_file(file, "png"));
    OfflineClient client;
    CloudSync& sync = *client.sync;
    sync.outbox().write({entry(QStringLiteral("a"), {{QStringLiteral("created_at"), QJsonValue::Null}}),
        entry(QStringLiteral("b"), {{QStringLiteral("favorite"), true}, {QStringLiteral("created_at"), 5.5}})});
    QSignalSpy status(&sync, &CloudSync::status_changed);
    const QString backup = sync.outbox().path() + QStringLiteral(".bak");

    // Nothing new: no write at all.
    QFile::remove(backup);
    sync.queue_many(
        {entry(QStringLiteral("b"), {{QStringLiteral("favorite"), true}, {QStringLiteral("created_at"), 9.0}}),
            entry(QString())});
    QVERIFY(!QFile::exists(backup));

    sync.queue_many({entry(QStringLiteral("a"),
                         {{QStringLiteral("created_at"), 7.25}, {QStringLiteral("favorite"), true},
                             {QStringLiteral("path"), file}, {QStringLiteral("category"), QStringLiteral("other")}}),
        entry(QStringLiteral("c")), entry(QStringLiteral("c"), {{QStringLiteral("favorite"), true}}),
        entry(QString(), {{QStringLiteral("path"), file}})});
    const QJsonArray entries = sync.outbox().read();
    QCOMPARE(digests(entries), (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    const QJsonObject a = entries.at(0).toObject();
    QCOMPARE(a.value(QLatin1String("created_at")).toDouble(), 7.25);
    QCOMPARE(a.value(QLatin1String("favorite")).toBool(), true);
    QCOMPARE(a.value(QLatin1String("path")).toString(), file);
    QCOMPARE(a.value(QLatin1String("category")).toString(), QStringLiteral("other"));
    QCOMPARE(entries.at(1).toObject().value(QLatin1String("created_at")).toDouble(), 5.5);
    QCOMPARE(entries.at(2).toObject().value(QLatin1String("favorite")).toBool(), true);
    QVERIFY(status.isEmpty());
    // The previous content is the backup: one write for the whole batch.
    QCOMPARE(digests(QJsonDocument::fromJson(vexlo::test::read_file(backup)).array()),
        (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
}

void TestCloudOutbox::removing_writes_only_what_left()
{
    vexlo::test::TempDataHome home;
    OfflineClient client;
    CloudOutbox& outbox = client.sync->outbox();
    outbox.write({entry(QStringLiteral("a")), entry(QStringLiteral("b")), entry(QStringLiteral("c"))});
    const QString backup = outbox.path() + QStringLiteral(".bak");

    // Digests that are not queued leave the file alone.
    QFile::remove(backup);
    outbox.remove_many({QStringLiteral("x"), QStringLiteral("y")});
    outbox.remove(QStringLiteral("z"));
    QVERIFY(!QFile::exists(backup));

    // Several at once: one write.
    outbox.remove_many({QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("x")});
    QCOMPARE(digests(outbox.read()), QStringList {QStringLiteral("b")});
    QCOMPARE(digests(QJsonDocument::fromJson(vexlo::test::read_file(backup)).array()),
        (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

void TestCloudOutbox::retry_walk_capacity_and_skips()
{
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {200, "not a record"});
    OfflineClient client(server.url());
    CloudSync& sync = *client.sync;
    QCOMPARE(sync.transfers().retry_timer()->interval(), 15000);
    QVERIFY(sync.transfers().retry_timer()->isActive());
    const QString big = home.path(QStringLiteral("files/big.bin"));
    QVERIFY(vexlo::test::write_file(big, QByteArray(10, 'x')));
    sync.limits().max_attachment_bytes = 9;
    const auto text = [](const QString& digest) {
        return QJsonObject {{QStringLiteral("kind"), QStringLiteral("text")}, {QStringLiteral("digest"), digest},
            {QStringLiteral("text"), QStringLiteral("текст ") + digest}};
    };
    sync.outbox().write({QJsonObject {{QStringLiteral("kind"), QStringLiteral("text")}},
        entry(QStringLiteral("gone"), {{QStringLiteral("path"), home.path(QStringLiteral("none.png"))}}),
        entry(QStringLiteral("big"),
            {{QStringLiteral("kind"), QStringLiteral("attachment")}, {QStringLiteral("path"), big}}),
        text(QStringLiteral("later")), text(QStringLiteral("t1")), text(QStringLiteral("t2"))});
    sync.outbox().defer(QStringLiteral("later"), client.monotonic + 30);

    // A running upload (for example a direct image upload) takes the only slot.
    sync.outbox().mark_inflight(QStringLiteral("direct"));
    sync.retry_outbox();
    QCOMPARE(sync.outbox().inflight(), QSet<QString> {QStringLiteral("direct")});
    sync.outbox().release(QStringLiteral("direct"));

    sync.retry_outbox();
    QCOMPARE(sync.outbox().inflight(), QSet<QString> {QStringLiteral("t1")});
    // A text answered 200 counts as accepted even without a record; the walk then goes on to the next.
    QTRY_COMPARE_WITH_TIMEOUT(http_requests(server).size(), 2, 10000);
    const auto sent_text = [&](int i) {
        QJsonObject body = QJsonDocument::fromJson(http_requests(server).at(i).body).object();
        return decrypt_clip(client.settings.cloud_token, body).value(QLatin1String("text")).toString();
    };
    const auto first = http_requests(server).first();
    QCOMPARE(QString::fromLatin1(first.path), QStringLiteral("/v1/clips/text"));
    QVERIFY(!QJsonDocument::fromJson(first.body).object().contains(QLatin1String("text"))); // only encrypted
    QVERIFY(first.headers.contains("Authorization: Bearer " + client.settings.cloud_token.toUtf8()));
    QCOMPARE(sent_text(0), QStringLiteral("текст t1"));
    QCOMPARE(sent_text(1), QStringLiteral("текст t2"));
    QTRY_COMPARE(digests(sync.outbox().read()),
        (QStringList {QString(), QStringLiteral("gone"), QStringLiteral("big"), QStringLiteral("later")}));
    client.monotonic += 31;
    sync.retry_outbox();
    QTRY_COMPARE_WITH_TIMEOUT(http_requests(server).size(), 3, 10000);
    QTRY_COMPARE(
        digests(sync.outbox().read()), (QStringList {QString(), QStringLiteral("gone"), QStringLiteral("big")}));
    QVERIFY(sync.outbox().inflight().isEmpty());

    // Signed out, nothing is retried.
    sync.logout();
    sync.outbox().write({text(QStringLiteral("local"))});
    sync.retry_outbox();
    QVERIFY(sync.outbox().inflight().isEmpty());
}

void TestCloudOutbox::media_acceptance_and_notices_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("notice"); // "" for none

    const QByteArray image = R"({"id":"c1","kind":"file","file_name":"f.png"})";
    QTest::newRow("image accepted") << "file" << 200 << image << true << "";
    QTest::newRow("attachment accepted") << "attachment" << 200
                                         << QByteArray(R"({"id":"c2","kind":"attachment","file_name":"f.bin"})") << true
                                         << "";
    QTest::newRow("200 not JSON") << "file" << 200 << QByteArray("<html>") << false << GENERIC_NOTICE;
    QTest::newRow("200 array") << "file" << 200 << QByteArray("[" + image + "]") << false << GENERIC_NOTICE;
    QTest::newRow("200 without file name")
        << "file" << 200 << QByteArray(R"({"id":"c1","kind":"file"})") << false << GENERIC_NOTICE;
    QTest::newRow("200 other kind") << "file" << 200 << QByteArray(R"({"id":"c1","kind":"attachment","file_name":"f"})")
                                    << false << GENERIC_NOTICE;
    QTest::newRow("200 id not text") << "file" << 200 << QByteArray(R"({"id":{},"kind":"file","file_name":"f"})")
                                     << false << GENERIC_NOTICE;
    QTest::newRow("200 huge") << "file" << 200 << QByteArray(24 * 1024 * 1024, ' ') << false << GENERIC_NOTICE;
    QTest::newRow("200 deep") << "file" << 200 << QByteArray(200000, '[') << false << GENERIC_NOTICE;
    QTest::newRow("201 record") << "file" << 201 << image << false << GENERIC_NOTICE;
    QTest::newRow("403 quota")
        << "file" << 403 << QByteArray(R"({"detail":"Квота исчерпана"})") << false
        << "Квота исчерпана. Файл сохранён локально. После устранения причины нажмите «Обновить»";
    QTest::newRow("413") << "attachment" << 413 << QByteArray(R"({"detail":"Слишком большой"})") << false
                         << "Слишком большой. Файл сохранён локально. После устранения причины нажмите «Обновить»";
    QTest::newRow("500") << "file" << 500 << QByteArray(R"({"detail":"Ошибка диска"})") << false
                         << "Ошибка диска. Файл сохранён локально; отправка будет повторена автоматически";
    QTest::newRow("503 says retry") << "file" << 503 << QByteArray(R"({"detail":"ПОВТОРИТЕ позже"})") << false
                                    << "ПОВТОРИТЕ позже";
    QTest::newRow("parse error text") << "file" << 422
                                      << QByteArray(R"({"detail":"There was an error parsing the body"})") << false
                                      << GENERIC_NOTICE;
    QTest::newRow("detail not text") << "file" << 500 << QByteArray(R"({"detail":["x"]})") << false << GENERIC_NOTICE;
    QTest::newRow("401") << "file" << 401 << QByteArray(R"({"detail":"Сессия"})") << false << "";
}

void TestCloudOutbox::media_acceptance_and_notices()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    QFETCH(QString, notice);
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {status, body});
    OfflineClient client(server.url());
    CloudSync& sync = *client.sync;
    sync.outbox().write({entry(QStringLiteral("m"), {{QStringLiteral("kind"), kind}})});
    sync.outbox().mark_inflight(QStringLiteral("m"));
    QSignalSpy acknowledged(&sync, &CloudSync::upload_acknowledged);
    QSignalSpy history(&sync, &CloudSync::history_received);
    QSignalSpy attachments(&sync, &CloudSync::attachment_received);
    QSignalSpy errors(&sync, &CloudSync::operation_error);
    QSignalSpy status_spy(&sync, &CloudSync::status_changed);

    QCOMPARE(finish_upload(sync, QStringLiteral("m"), kind), accepted);
    QVERIFY(!sync.outbox().inflight().contains(QStringLiteral("m")));
    if (accepted) {
        QCOMPARE(acknowledged.size(), 1);
        QCOMPARE(acknowledged.first().at(0).toString(), QStringLiteral("m"));
        QCOMPARE(history.size(), kind == QLatin1String("file") ? 1 : 0);
        QCOMPARE(attachments.size(), kind == QLatin1String("attachment") ? 1 : 0);
        QVERIFY(sync.outbox().read().isEmpty());
        QCOMPARE(status_spy.size(), 1);
        QVERIFY(!sync.outbox().failure_counts().contains(QStringLiteral("m")));
        QVERIFY(!sync.outbox().retry_times().contains(QStringLiteral("m")));
        return;
    }
    QVERIFY(acknowledged.isEmpty() && history.isEmpty() && attachments.isEmpty());
    QCOMPARE(digests(sync.outbox().read()), QStringList {QStringLiteral("m")}); // never lost
    QCOMPARE(sync.outbox().failure_counts().value(QStringLiteral("m")), 1);
    QCOMPARE(sync.outbox().retry_times().value(QStringLiteral("m")), client.monotonic + 30);
    if (notice.isEmpty()) {
        // 401 asks for a new session instead of showing an upload notice; the only message possible is
        // the refused refresh's own warning (this server refuses that too).
        QVERIFY(!sync.outbox().notices().contains(QStringLiteral("m")));
        QTRY_VERIFY_WITH_TIMEOUT(http_requests(server).size() >= 2, 10000);
        QCOMPARE(QString::fromLatin1(http_requests(server).at(1).path), QStringLiteral("/v1/auth/refresh"));
        QTRY_VERIFY_WITH_TIMEOUT(!sync.session().refresh_running(), 10000);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Сессия"));
    } else {
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(0).toString(), notice);
        QCOMPARE(sync.outbox().notices().value(QStringLiteral("m")), notice);
    }
}

void TestCloudOutbox::backoff_sequence_and_notice_once()
{
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {200, R"({"id":"c1","kind":"file"})"});
    OfflineClient client(server.url());
    CloudSync& sync = *client.sync;
    sync.outbox().write({entry(QStringLiteral("m"))});
    QSignalSpy errors(&sync, &CloudSync::operation_error);

    const QList<double> delays {30, 60, 120, 240, 300, 300, 300};
    for (double delay : delays) {
        client.monotonic += 1000;
        QVERIFY(!finish_upload(sync, QStringLiteral("m"), QStringLiteral("file")));
        QCOMPARE(sync.outbox().retry_times().value(QStringLiteral("m")) - client.monotonic, delay);
    }
    QCOMPARE(sync.outbox().failure_counts().value(QStringLiteral("m")), 7);
    QCOMPARE(errors.size(), 1); // the same notice for the same digest is shown once
    QCOMPARE(CloudOutbox::backoff_seconds(1000), 300.0);

    server.answer(HostileServer::Response {500, R"({"detail":"Диск заполнен"})"});
    QVERIFY(!finish_upload(sync, QStringLiteral("m"), QStringLiteral("file")));
    QCOMPARE(errors.size(), 2);
    server.answer(HostileServer::Response {200, R"({"id":"c1","kind":"file"})"});
    QVERIFY(!finish_upload(sync, QStringLiteral("m"), QStringLiteral("file")));
    QCOMPARE(errors.size(), 3); // a different notice again
    QVERIFY(!finish_upload(sync, QStringLiteral("n"), QStringLiteral("file")));
    QCOMPARE(errors.size(), 4); // another digest has its own memory
    QCOMPARE(sync.outbox().retry_times().value(QStringLiteral("n")) - client.monotonic, 30.0);

    server.answer(HostileServer::Response {200, R"({"id":"c1","kind":"file","file_name":"a.png"})"});
    QVERIFY(finish_upload(sync, QStringLiteral("m"), QStringLiteral("file")));
    QVERIFY(!sync.outbox().failure_counts().contains(QStringLiteral("m"))
        && !sync.outbox().notices().contains(QStringLiteral("m")));
    QVERIFY(sync.outbox().read().isEmpty());
}

void TestCloudOutbox::legacy_outbox_adoption()
{
    vexlo::test::TempDataHome home;
    const QString owner = QStringLiteral("acc-1");
    const QString account_file = owner_outbox_path(owner);
    const QByteArray legacy
        = QStringLiteral(R"([{"digest":"e1","kind":"text","text":"ё"},{"digest":"e2","kind":"file"},)"
                         R"({"digest":""},5,{"kind":"file"},{"digest":"e3","kind":"file"}])")
              .toUtf8();
    {
        // Signed out, or without a signed-out queue: nothing happens.
        Settings settings;
        CloudSync sync(settings);
        QVERIFY(vexlo::test::write_file(outbox_file(), legacy));
        sync.outbox().adopt_legacy(QStringLiteral("local"));
        QVERIFY(QFile::exists(outbox_file()));
        // A damaged account file stops the adoption and leaves both files alone.
        QVERIFY(vexlo::test::write_file(account_file, "[{"));
        sync.outbox().adopt_legacy(owner);
        QCOMPARE(vexlo::test::read_file(outbox_file()), legacy);
        QCOMPARE(vexlo::test::read_file(account_file), QByteArray("[{"));
        // So does a damaged signed-out queue.
        QVERIFY(vexlo::test::write_file(outbox_file(), "[1,"));
        QFile::remove(account_file);
        sync.outbox().adopt_legacy(owner);
        QVERIFY(QFile::exists(outbox_file()));
        QVERIFY(!QFile::exists(account_file));
    }

    QVERIFY(vexlo::test::write_file(outbox_file(), legacy));
    QVERIFY(vexlo::test::write_file(account_file, R"([{"digest":"e2","kind":"file","path":"/x"}])"));
    // Constructed with a stored session, the client adopts the signed-out queue into that account.
    Settings settings;
    settings.cloud_url.clear();
    settings.cloud_token = vexlo::test::fake_token(owner, QStringLiteral("dev"));
    CloudSync sync(settings);
    QVERIFY(!QFile::exists(outbox_file()));
    QVERIFY(!QFile::exists(home.path(QStringLiteral("outbox-acc-1.tmp"))));
    const QByteArray bytes = vexlo::test::read_file(account_file);
    QVERIFY(bytes.contains("\"digest\": \"e1\"")); // this file is written with spaced separators
    QVERIFY(bytes.contains(QStringLiteral("\"ё\"").toUtf8()));
    const QJsonArray merged = sync.outbox().read();
    QCOMPARE(digests(merged), (QStringList {QStringLiteral("e2"), QStringLiteral("e1"), QStringLiteral("e3")}));
    QCOMPARE(merged.at(0).toObject().value(QLatin1String("path")).toString(), QStringLiteral("/x"));

    // Once moved, the queue never moves again from this account to another.
    sync.outbox().adopt_legacy(QStringLiteral("acc-2"));
    QVERIFY(!QFile::exists(owner_outbox_path(QStringLiteral("acc-2"))));
}

QTEST_GUILESS_MAIN(TestCloudOutbox)
#include "test_cloud_outbox.moc"
