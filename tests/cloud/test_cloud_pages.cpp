// History pages: the complete pass (cursors, page and size limits, the end of a walk, one pass at a
// time) against a crafted history and against the reference service, single pages with their cursors,
// and the availability check in batches.
#include "cloud/account_key.h"
#include "cloud/cloud_sync.h"

#include "reference_service.h"
#include "settings/settings.h"
#include "test_env.h"
#include "transfer_test_util.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace vexlo;
using vexlo::test::Device;
using vexlo::test::HostileServer;
using vexlo::test::ReferenceService;

namespace {

const QStringList KINDS {QStringLiteral("text"), QStringLiteral("file"), QStringLiteral("attachment")};

// A history of crafted clips per kind, served newest first with offsets and cursors like the service.
struct CraftedHistory {
    QHash<QString, QJsonArray> clips;
    QHash<QString, int> failing_request; // kind → number of the request (1-based) answered 500
    QHash<QString, int> garbage_request; // kind → number of the request answered 200 with a body that is not JSON
    QHash<QString, int> requests;

    void fill(const QString& token, const QString& kind, int count)
    {
        QJsonArray list;
        for (int i = 0; i < count; ++i) {
            // Newest first; the times carry "+" and ":" that the cursor must escape.
            const QDateTime at = QDateTime(QDate(2026, 12, 20), QTime(12, 0), QTimeZone(3 * 3600)).addSecs(-i);
            QJsonObject clip {{QStringLiteral("id"), QStringLiteral("%1-%2").arg(kind).arg(i)},
                {QStringLiteral("kind"), kind}, {QStringLiteral("created_at"), at.toString(Qt::ISODate)},
                {QStringLiteral("server_sequence"), count - i}};
            if (kind == QLatin1String("text")) {
                const auto encrypted = encrypt_clip(token, QStringLiteral("текст %1").arg(i), QString());
                for (auto it = encrypted->begin(); it != encrypted->end(); ++it)
                    clip.insert(it.key(), it.value());
            } else {
                clip.insert(QStringLiteral("file_name"), QStringLiteral("%1.bin").arg(i));
            }
            list.append(clip);
        }
        clips.insert(kind, list);
    }

    HostileServer::Response answer(const HostileServer::Request& request)
    {
        const QUrlQuery query(QUrl(QString::fromLatin1(request.path)));
        const QString kind = query.queryItemValue(QStringLiteral("kind"));
        const int number = ++requests[kind];
        if (failing_request.value(kind) == number)
            return {500, R"({"detail":"сбой"})"};
        if (garbage_request.value(kind) == number)
            return {200, "[{\"id\":"};
        const QJsonArray list = clips.value(kind);
        const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
        int start = query.queryItemValue(QStringLiteral("offset")).toInt();
        if (query.hasQueryItem(QStringLiteral("before_sequence"))) {
            const QString before_at = query.queryItemValue(QStringLiteral("before_at"), QUrl::FullyDecoded);
            const int sequence = query.queryItemValue(QStringLiteral("before_sequence")).toInt();
            start = int(list.size());
            for (int i = 0; i < list.size(); ++i) {
                const QJsonObject clip = list.at(i).toObject();
                if (clip.value(QLatin1String("created_at")).toString() == before_at
                    && clip.value(QLatin1String("server_sequence")).toInt() == sequence)
                    start = i + 1;
            }
        }
        QJsonArray page;
        for (int i = start; i < list.size() && page.size() < limit; ++i)
            page.append(list.at(i));
        return {200, QJsonDocument(page).toJson(QJsonDocument::Compact)};
    }
};

QStringList ids_of(const QSignalSpy& history)
{
    QStringList ids;
    for (const auto& arguments : history) {
        for (const QJsonValue& record : arguments.at(0).toJsonArray())
            ids.append(record.toObject().value(QLatin1String("id")).toString());
    }
    return ids;
}

QList<QByteArray> queries_of(const HostileServer& server, const QString& kind)
{
    QList<QByteArray> out;
    for (const auto& request : vexlo::test::http_requests(server, "/v1/clips?kind=" + kind.toLatin1() + '&'))
        out.append(request.path.mid(request.path.indexOf('?') + 1));
    return out;
}

} // namespace

class TestCloudPages : public QObject {
    Q_OBJECT

private slots:
    void complete_pass_walks_data();
    void complete_pass_walks();
    void complete_pass_over_the_reference_service();
    void single_pages_and_cursors();
    void availability_in_batches_data();
    void availability_in_batches();
};

void TestCloudPages::complete_pass_walks_data()
{
    QTest::addColumn<int>("clips");
    QTest::addColumn<QString>("damage"); // "", "no sequence", "no time", "fail 2"
    QTest::addColumn<int>("requests"); // per kind
    QTest::addColumn<int>("received"); // per kind
    QTest::newRow("120 per kind") << 120 << "" << 3 << 120;
    QTest::newRow("exactly 50: an empty second page") << 50 << "" << 2 << 50;
    QTest::newRow("at most 40 pages") << 2100 << "" << 40 << 2000;
    QTest::newRow("last clip without server_sequence") << 120 << "no sequence" << 1 << 50;
    QTest::newRow("last clip without created_at") << 120 << "no time" << 1 << 50;
    QTest::newRow("second page fails") << 120 << "fail 2" << 2 << 50;
    QTest::newRow("second page is not JSON") << 120 << "garbage 2" << 2 << 50;
}

void TestCloudPages::complete_pass_walks()
{
    QFETCH(int, clips);
    QFETCH(QString, damage);
    QFETCH(int, requests);
    QFETCH(int, received);
    vexlo::test::TempDataHome home;
    HostileServer server;
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    CraftedHistory history;
    for (const QString& kind : KINDS) {
        history.fill(device->settings.cloud_token, kind, clips);
        QJsonObject last = history.clips[kind].at(49).toObject();
        if (damage == QLatin1String("no sequence"))
            last.remove(QStringLiteral("server_sequence"));
        else if (damage == QLatin1String("no time"))
            last.insert(QStringLiteral("created_at"), QString());
        history.clips[kind].replace(49, last);
        if (damage == QLatin1String("fail 2"))
            history.failing_request.insert(kind, 2);
        if (damage == QLatin1String("garbage 2"))
            history.garbage_request.insert(kind, 2);
    }
    server.answer([&history](const HostileServer::Request& request) {
        return request.path.startsWith("/v1/clips?") ? history.answer(request) : HostileServer::Response {404, "{}"};
    });
    QSignalSpy pages(&sync, &CloudSync::history_received);

    sync.fetch_complete_history();
    QVERIFY(sync.complete_history_running());
    sync.fetch_complete_history(); // one pass at a time
    QTRY_VERIFY_WITH_TIMEOUT(!sync.complete_history_running(), 20000);

    const QStringList ids = ids_of(pages);
    QCOMPARE(ids.size(), 3 * received);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    for (const auto& arguments : pages)
        QVERIFY(!arguments.at(0).toJsonArray().isEmpty()); // empty pages are not emitted
    for (const QString& kind : KINDS) {
        const auto queries = queries_of(server, kind);
        QCOMPARE(queries.size(), requests);
        QCOMPARE(queries.first(), "kind=" + kind.toLatin1() + "&limit=50&offset=0");
        if (queries.size() > 1) {
            // The cursor of the 50th clip, its time escaped in full.
            const QJsonObject last = history.clips[kind].at(49).toObject();
            QCOMPARE(queries.at(1),
                "kind=" + kind.toLatin1() + "&limit=50&before_at="
                    + QUrl::toPercentEncoding(last.value(QLatin1String("created_at")).toString())
                    + "&before_sequence=" + QByteArray::number(last.value(QLatin1String("server_sequence")).toInt()));
            QVERIFY(queries.at(1).contains("%2B03%3A00"));
        }
    }
    // Texts arrive decrypted.
    for (const auto& arguments : pages) {
        for (const QJsonValue& value : arguments.at(0).toJsonArray()) {
            const QJsonObject record = value.toObject();
            if (record.value(QLatin1String("kind")).toString() == QLatin1String("text"))
                QVERIFY(record.value(QLatin1String("text")).toString().startsWith(QStringLiteral("текст ")));
        }
    }
    // A new pass may start once the last one has ended.
    sync.fetch_complete_history();
    QVERIFY(sync.complete_history_running());
}

void TestCloudPages::complete_pass_over_the_reference_service()
{
    vexlo::test::TempDataHome home;
    ReferenceService service;
    QVERIFY(service.start());
    const QString email = QStringLiteral("pages@example.org");
    const QString key = new_encoded_account_key();
    const QString token = service.create_account(email, vexlo::test::TEST_PASSWORD, key);
    QVERIFY(!token.isEmpty());
    QVERIFY(save_account_key(token, key));
    constexpr int per_kind = 120;
    // Texts straight to the service; images and attachments through an uploading device.
    for (int i = 0; i < per_kind; ++i) {
        QJsonObject body = *encrypt_clip(token, QStringLiteral("запись %1").arg(i), QString());
        body.insert(QStringLiteral("content_hash"), QStringLiteral("hash-%1").arg(i));
        QCOMPARE(service.call("POST", QStringLiteral("/v1/clips/text"), body, token).status, 200);
    }
    // Images and attachments posted side by side, straight to the service.
    QNetworkAccessManager network;
    int stored = 0;
    for (int i = 0; i < 2 * per_kind; ++i) {
        const bool image = i % 2 == 0;
        auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setRawHeader("Content-Disposition",
            "form-data; name=\"file\"; filename=\"" + QByteArray::number(i) + (image ? ".png\"" : ".txt\""));
        part.setBody(image ? vexlo::test::png_bytes(i) : QByteArray::number(i));
        body->append(part);
        QNetworkRequest request(
            QUrl(service.url() + (image ? QStringLiteral("/v1/clips/file") : QStringLiteral("/v1/clips/attachment"))));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply* reply = network.post(request, body);
        body->setParent(reply);
        connect(reply, &QNetworkReply::finished, this, [reply, &stored] {
            stored += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
            reply->deleteLater();
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(stored, 2 * per_kind, 60000);

    // A second device signs in; its connection starts the complete pass.
    Device reader(service.url(), QStringLiteral("reader"));
    QSignalSpy pages(reader.sync.get(), &CloudSync::history_received);
    QVERIFY(reader.sign_in(email));
    QTRY_VERIFY_WITH_TIMEOUT(ids_of(pages).size() >= 3 * per_kind, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!reader.sync->complete_history_running(), 30000);
    QTest::qWait(100);
    QHash<QString, QSet<QString>> ids;
    QSet<QString> texts;
    for (const auto& arguments : pages) {
        for (const QJsonValue& value : arguments.at(0).toJsonArray()) {
            const QJsonObject record = value.toObject();
            ids[record.value(QLatin1String("kind")).toString()].insert(record.value(QLatin1String("id")).toString());
            if (record.value(QLatin1String("kind")).toString() == QLatin1String("text"))
                texts.insert(record.value(QLatin1String("text")).toString());
        }
    }
    for (const QString& kind : KINDS)
        QCOMPARE(ids.value(kind).size(), per_kind);
    QCOMPARE(ids_of(pages).size(), 3 * per_kind); // no clip twice
    QVERIFY(texts.contains(QStringLiteral("запись 0")) && texts.contains(QStringLiteral("запись 119")));
    QCOMPARE(texts.size(), per_kind);
}

void TestCloudPages::single_pages_and_cursors()
{
    vexlo::test::TempDataHome home;
    HostileServer server;
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    CraftedHistory history;
    for (const QString& kind : KINDS)
        history.fill(device->settings.cloud_token, kind, 60);
    bool broken = false;
    server.answer([&](const HostileServer::Request& request) {
        if (broken)
            return HostileServer::Response {200, "{\"not\":\"an array\"}"};
        return history.answer(request);
    });
    QSignalSpy finished(&sync, &CloudSync::history_page_finished);
    QSignalSpy pages(&sync, &CloudSync::history_received);
    const auto page_ends = [&](const QString& kind, int offset, int limit, int count) {
        if (!finished.wait(10000))
            return false;
        return finished.last() == QVariantList {kind, offset, limit, count};
    };

    sync.fetch_history_page(QStringLiteral("text"), 0, 24);
    QVERIFY(page_ends(QStringLiteral("text"), 0, 24, 24));
    QCOMPARE(sync.history_cursors().value(QStringLiteral("text")).value(QLatin1String("offset")).toInt(), 24);
    QCOMPARE(pages.last().at(0).toJsonArray().at(0).toObject().value(QLatin1String("text")).toString(),
        QStringLiteral("текст 0"));
    // The next page continues after the cursor; any other offset is asked for as such.
    sync.fetch_history_page(QStringLiteral("text"), 24, 24);
    QVERIFY(page_ends(QStringLiteral("text"), 24, 24, 24));
    QVERIFY(queries_of(server, QStringLiteral("text"))
                .last()
                .contains("&before_at=2026-12-20T11%3A59%3A37%2B03%3A00&before_sequence=37"));
    QCOMPARE(pages.last().at(0).toJsonArray().at(0).toObject().value(QLatin1String("id")).toString(),
        QStringLiteral("text-24"));
    sync.fetch_history_page(QStringLiteral("text"), 30, 24);
    QVERIFY(page_ends(QStringLiteral("text"), 30, 24, 24));
    QCOMPARE(queries_of(server, QStringLiteral("text")).last(), QByteArray("kind=text&limit=24&offset=30"));
    // The end of the history: an empty page is still delivered.
    sync.fetch_history_page(QStringLiteral("file"), 60, 24);
    QVERIFY(page_ends(QStringLiteral("file"), 60, 24, 0));
    QCOMPARE(pages.last().at(0).toJsonArray(), QJsonArray());

    // The first pages of every kind forget the cursors.
    QVERIFY(sync.history_cursors().contains(QStringLiteral("text")));
    sync.fetch_history();
    QVERIFY(sync.history_cursors().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 7, 10000);
    QVERIFY(queries_of(server, QStringLiteral("file")).contains("kind=file&limit=6&offset=0"));
    QVERIFY(queries_of(server, QStringLiteral("attachment")).contains("kind=attachment&limit=20&offset=0"));
    QVERIFY(queries_of(server, QStringLiteral("text")).contains("kind=text&limit=20&offset=0"));

    // A failed page reports -1 and leaves the cursor alone.
    const QJsonObject cursor = sync.history_cursors().value(QStringLiteral("text"));
    history.failing_request.insert(QStringLiteral("text"), history.requests.value(QStringLiteral("text")) + 1);
    sync.fetch_history_page(QStringLiteral("text"), 20, 20);
    QVERIFY(page_ends(QStringLiteral("text"), 20, 20, -1));
    broken = true;
    sync.fetch_history_page(QStringLiteral("text"), 20, 20);
    QVERIFY(page_ends(QStringLiteral("text"), 20, 20, -1));
    QCOMPARE(sync.history_cursors().value(QStringLiteral("text")), cursor);

    // Signed out: nothing is asked.
    const qsizetype asked = server.requests.size();
    device->settings.cloud_token.clear();
    sync.fetch_history_page(QStringLiteral("text"), 0, 24);
    sync.fetch_complete_history();
    QVERIFY(!sync.complete_history_running());
    QTest::qWait(100);
    QCOMPARE(server.requests.size(), asked);
}

void TestCloudPages::availability_in_batches_data()
{
    QTest::addColumn<int>("failing"); // bit i: batch i fails
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("available");
    QTest::newRow("all batches answer") << 0 << 1200 << 600;
    QTest::newRow("second batch fails") << 2 << 700 << 350;
    QTest::newRow("every batch fails") << 7 << 0 << 0;
}

void TestCloudPages::availability_in_batches()
{
    QFETCH(int, failing);
    QFETCH(int, checked);
    QFETCH(int, available);
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer([failing](const HostileServer::Request& request) {
        const QJsonArray ids = QJsonDocument::fromJson(request.body).object().value(QLatin1String("ids")).toArray();
        const int batch = ids.first().toString().mid(3).toInt() / 500;
        if (failing & (1 << batch))
            return HostileServer::Response {503, R"({"detail":"занято"})"};
        QJsonArray present {QStringLiteral("id-never-asked")};
        for (qsizetype i = 0; i < ids.size(); i += 2)
            present.append(ids.at(i));
        return HostileServer::Response {
            200, QJsonDocument(QJsonObject {{QStringLiteral("available_ids"), present}}).toJson()};
    });
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    QSignalSpy results(&sync, &CloudSync::availability_received);
    QStringList ids;
    for (int i = 0; i < 1200; ++i)
        ids.append(QStringLiteral("id-%1").arg(i, 4, 10, QLatin1Char('0')));
    // Repeats and empty ids are dropped before the batches are cut.
    ids.insert(10, QStringLiteral("id-0003"));
    ids.insert(700, QString());
    sync.check_availability(ids);
    QTRY_COMPARE_WITH_TIMEOUT(vexlo::test::http_requests(server, "/v1/clips/availability").size(), 3, 10000);
    const auto requests = vexlo::test::http_requests(server, "/v1/clips/availability");
    QList<int> sizes;
    for (const auto& request : requests)
        sizes.append(int(QJsonDocument::fromJson(request.body).object().value(QLatin1String("ids")).toArray().size()));
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<int> {200, 500, 500}));
    if (checked == 0) {
        QTest::qWait(200);
        QVERIFY(results.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 10000);
    const QJsonObject record = results.first().at(0).toJsonObject();
    QCOMPARE(record.value(QLatin1String("checked_ids")).toArray().size(), checked);
    QCOMPARE(record.value(QLatin1String("available_ids")).toArray().size(), available);
    QVERIFY(!record.value(QLatin1String("available_ids")).toArray().contains(QStringLiteral("id-never-asked")));
    QTest::qWait(100);
    QCOMPARE(results.size(), 1);

    // Nothing to ask: no request.
    sync.check_availability({QString(), QString()});
    sync.check_availability({});
    QTest::qWait(100);
    QCOMPARE(vexlo::test::http_requests(server, "/v1/clips/availability").size(), 3);
}

QTEST_MAIN(TestCloudPages)
#include "test_cloud_pages.moc"
