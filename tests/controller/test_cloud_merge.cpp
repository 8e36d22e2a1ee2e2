// The cloud merge on a real history in a temporary data folder: linking local entries to the clips they
// became, folding thumbnails and full files, the cloud's word on favourites, availability losses and
// re-uploads, paging, favourites and deletions; with real requests to the reference service on loopback.
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"
#include "controller/cloud_merge.h"
#include "history/history_store.h"
#include "history/image_files.h"
#include "settings/paths.h"
#include "settings/settings.h"

#include "cloud_test_util.h"
#include "reference_service.h"
#include "test_env.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using namespace vexlo;
using vexlo::test::ReferenceService;
using vexlo::test::TempDataHome;

namespace {

const QString PASSWORD = QStringLiteral("correct horse 1");
constexpr double BASE_TIME = 1766300000; // 2025-12-21 06:53:20 UTC

QString iso(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC).toString(Qt::ISODateWithMs);
}

QString sha(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray png(int seed)
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(seed * 40 % 256, 90, 30));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

QJsonArray parse_array(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

// The paths of every request the client sent, as the network layer finished them.
struct RequestLog {
    explicit RequestLog(QNetworkAccessManager* network)
    {
        QObject::connect(network, &QNetworkAccessManager::finished, &context, [this](QNetworkReply* reply) {
            const QByteArray verb = reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
            paths.append(QString::fromLatin1(verb.isEmpty() ? QByteArray() : verb + ' ') + reply->url().path()
                + (reply->url().hasQuery() ? QStringLiteral("?") + reply->url().query() : QString()));
        });
    }
    int count(const QString& needle) const
    {
        int n = 0;
        for (const QString& path : paths)
            n += path.contains(needle) ? 1 : 0;
        return n;
    }
    QObject context;
    QStringList paths;
};

} // namespace

class TestCloudMerge : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void merge_table_data();
    void merge_table();
    void merge_is_one_batch();
    void upload_reply_links_and_folds_copies();
    void attachment_favorite_is_pushed_back();
    void availability_losses_table_data();
    void availability_losses_table();
    void queue_offers_unsynced_entries();
    void local_original_path_candidates();
    void sync_status_texts_data();
    void sync_status_texts();
    void storage_display_and_signed_out_status();
    void paging_table_data();
    void paging_table();
    void paging_against_the_service();
    void favourites_table_data();
    void favourites_table();
    void deletions_table_data();
    void deletions_table();
    void two_clients_converge();

private:
    // A local entry made from a small JSON description (see `merge_table_data`).
    ClipItemPtr add_local(const QJsonObject& fields);
    QStringList summary() const;
    void make_parts(const QString& token = QString(), const QString& url = QStringLiteral("http://127.0.0.1:9"));

    std::unique_ptr<TempDataHome> _home;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<CloudSync> _cloud;
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<CloudMerge> _merge;
};

void TestCloudMerge::init()
{
    _home = std::make_unique<TempDataHome>();
}

void TestCloudMerge::cleanup()
{
    _merge.reset();
    _store.reset();
    _cloud.reset();
    _settings.reset();
    _home.reset();
}

void TestCloudMerge::make_parts(const QString& token, const QString& url)
{
    _merge.reset();
    _store.reset();
    _cloud.reset();
    _settings = std::make_unique<Settings>();
    _settings->cloud_url = url;
    _settings->cloud_token = token;
    _settings->device_name = QStringLiteral("Этот ПК");
    _cloud = std::make_unique<CloudSync>(*_settings);
    _cloud->realtime().reconnect_timer()->setInterval(3600000);
    HistoryStore::Options options;
    options.flush_delay_ms = 5;
    options.now = [] { return BASE_TIME + 100; };
    _store = std::make_unique<HistoryStore>(_cloud->owner(), options);
    _store->load();
    _merge = std::make_unique<CloudMerge>(*_store, *_cloud, *_settings);
}

ClipItemPtr TestCloudMerge::add_local(const QJsonObject& fields)
{
    const QString kind = fields.value(QLatin1String("kind")).toString();
    QString content = fields.value(QLatin1String("content")).toString();
    QString digest = fields.value(QLatin1String("digest")).toString();
    if (fields.contains(QLatin1String("png"))) {
        const QByteArray bytes = png(fields.value(QLatin1String("png")).toInt());
        content = images_dir() + QLatin1Char('/') + content;
        vexlo::test::write_file(content, bytes);
        if (digest.isEmpty())
            digest = sha(bytes);
    }
    if (kind == QLatin1String("attachment") && fields.contains(QLatin1String("bytes"))) {
        content = _home->path(QStringLiteral("docs/") + content);
        vexlo::test::write_file(content, QByteArray(fields.value(QLatin1String("bytes")).toInt(), 'a'));
    }
    if (digest.isEmpty())
        digest = sha(content.trimmed().toUtf8());
    auto item = make_clip_item(
        parse_clip_kind(kind).value(), content, BASE_TIME + fields.value(QLatin1String("at")).toDouble(), digest);
    item->server_id = fields.value(QLatin1String("server_id")).toString();
    item->is_favorite = fields.value(QLatin1String("favorite")).toBool();
    item->favorite_created = item->is_favorite ? item->created : 0;
    item->is_thumbnail = fields.value(QLatin1String("thumbnail")).toBool();
    item->original_name = fields.value(QLatin1String("name")).toString();
    item->size_bytes = fields.value(QLatin1String("size")).toInteger();
    item->source_device = fields.value(QLatin1String("source")).toString(QStringLiteral("Этот ПК"));
    _store->items.prepend(item);
    _store->save();
    return item;
}

// One line per entry in store order: kind, content (file name for files), server id, flags.
QStringList TestCloudMerge::summary() const
{
    QStringList lines;
    for (const ClipItemPtr& item : _store->items) {
        QString content = item->kind == ClipKind::text ? item->content : QFileInfo(item->content).fileName();
        if (item->kind == ClipKind::attachment && content.isEmpty())
            content = item->original_name;
        lines.append(QStringLiteral("%1|%2|%3%4%5")
                         .arg(clip_kind_name(item->kind), content, item->server_id,
                             item->is_favorite ? QStringLiteral("|fav") : QString(),
                             item->is_thumbnail ? QStringLiteral("|thumb") : QString()));
    }
    return lines;
}

void TestCloudMerge::merge_table_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("thumbnail_requests");

    const QString t = iso(BASE_TIME);
    const QString hash1 = sha(png(1));
    QTest::newRow("text linked by its trimmed digest before the upload reply")
        << R"([{"kind":"text","content":"привет"}])"
        << QStringLiteral(R"([{"id":"c1","kind":"text","text":"  привет\n","created_at":"%1"}])").arg(t)
        << QStringList {QStringLiteral("text|привет|c1")} << 0;
    QTest::newRow("image linked by content_hash, not downloaded again")
        << R"([{"kind":"image","content":"a.png","png":1}])"
        << QStringLiteral(R"([{"id":"c2","kind":"file","file_name":"f2.png","content_hash":"%1","created_at":"%2"}])")
               .arg(hash1, t)
        << QStringList {QStringLiteral("image|a.png|c2")} << 0;
    QTest::newRow("image linked by name, time and source")
        << R"([{"kind":"image","content":"b.png","png":2,"name":"Снимок.png","at":1}])"
        << QStringLiteral(R"([{"id":"c3","kind":"file","file_name":"f3.png","original_name":"снимок.PNG",)"
                          R"("source_device_name":"этот пк","created_at":"%1"}])")
               .arg(t)
        << QStringList {QStringLiteral("image|b.png|c3")} << 0;
    QTest::newRow("image of the same name from another device is not linked")
        << R"([{"kind":"image","content":"b.png","png":2,"name":"Снимок.png","at":1}])"
        << QStringLiteral(R"([{"id":"c3","kind":"file","file_name":"f3.png","original_name":"Снимок.png",)"
                          R"("source_device_name":"Телефон","created_at":"%1"}])")
               .arg(t)
        << QStringList {QStringLiteral("image|b.png|")} << 1;
    QTest::newRow("image outside the 3 s window is not linked")
        << R"([{"kind":"image","content":"b.png","png":2,"name":"Снимок.png","at":4}])"
        << QStringLiteral(R"([{"id":"c3","kind":"file","file_name":"f3.png","original_name":"Снимок.png",)"
                          R"("created_at":"%1"}])")
               .arg(t)
        << QStringList {QStringLiteral("image|b.png|")} << 1;
    QTest::newRow("thumbnail and full file fold into one entry with the full file")
        << R"([{"kind":"image","content":"thumb.png","png":3,"server_id":"c4","thumbnail":true,"digest":"t"},
              {"kind":"image","content":"full.png","png":1}])"
        << QStringLiteral(R"([{"id":"c4","kind":"file","file_name":"f4.png","content_hash":"%1","created_at":"%2"}])")
               .arg(hash1, t)
        << QStringList {QStringLiteral("image|full.png|c4")} << 0;
    QTest::newRow("the cloud wins on the favourite of a linked entry")
        << R"([{"kind":"text","content":"закреп","server_id":"c5","favorite":true}])"
        << QStringLiteral(R"([{"id":"c5","kind":"text","text":"закреп","is_favorite":false,"created_at":"%1"}])").arg(t)
        << QStringList {QStringLiteral("text|закреп|c5")} << 0;
    QTest::newRow("a new local match keeps its favourite")
        << R"([{"kind":"text","content":"моё","favorite":true}])"
        << QStringLiteral(R"([{"id":"c6","kind":"text","text":"моё","is_favorite":false,"created_at":"%1"}])").arg(t)
        << QStringList {QStringLiteral("text|моё|c6|fav")} << 0;
    QTest::newRow("clips of another device are added, oldest first")
        << R"([])"
        << QStringLiteral(R"([{"id":"n2","kind":"text","text":"новее","source_device_name":"Телефон","created_at":"%1"},
                              {"id":"n1","kind":"text","text":"старше","created_at":"%1"},
                              {"id":"n3","kind":"attachment","file_name":"srv.bin","original_name":"отчёт.pdf",
                               "size_bytes":10,"created_at":"%1"}])")
               .arg(t)
        << QStringList {QStringLiteral("text|новее|n2"), QStringLiteral("text|старше|n1"),
               QStringLiteral("attachment|отчёт.pdf|n3")}
        << 0;
    QTest::newRow("an image of another device waits for its thumbnail")
        << R"([])" << QStringLiteral(R"([{"id":"i1","kind":"file","file_name":"i1.png","created_at":"%1"}])").arg(t)
        << QStringList {} << 1;
    QTest::newRow("undecryptable texts, events without id and unknown kinds are skipped")
        << R"([])"
        << QStringLiteral(R"([{"id":"x1","kind":"text","decryption_error":true},{"kind":"text","text":"без id"},
                              {"id":"x2","kind":"video","file_name":"v"},{"id":"x3","kind":"file"}, 5, "text"])")
        << QStringList {} << 0;
    QTest::newRow("attachment linked by name, size and time")
        << R"([{"kind":"attachment","content":"Отчёт.PDF","bytes":10,"size":10,"name":"Отчёт.PDF"}])"
        << QStringLiteral(
               R"([{"id":"a1","kind":"attachment","file_name":"s.bin","original_name":"C:\\Docs\\отчёт.pdf",)"
               R"("size_bytes":10,"created_at":"%1"}])")
               .arg(t)
        << QStringList {QStringLiteral("attachment|Отчёт.PDF|a1")} << 0;
    QTest::newRow("the same clip twice in one page stays one entry")
        << R"([])"
        << QStringLiteral(R"([{"id":"d1","kind":"text","text":"раз","created_at":"%1"},
                              {"id":"d1","kind":"text","text":"раз","created_at":"%1"}])")
               .arg(t)
        << QStringList {QStringLiteral("text|раз|d1")} << 0;
}

void TestCloudMerge::merge_table()
{
    QFETCH(QString, local);
    QFETCH(QString, events);
    QFETCH(QStringList, expected);
    QFETCH(int, thumbnail_requests);
    // A made-up session: thumbnails are asked for from a port where nothing listens.
    make_parts(vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev")));
    RequestLog log(_cloud->requests().network());
    for (const QJsonValue& fields : parse_array(local))
        add_local(fields.toObject());
    _store->flush_save();
    _cloud->outbox().write({QJsonObject {{QStringLiteral("digest"), sha(QByteArrayLiteral("привет"))},
        {QStringLiteral("kind"), QStringLiteral("text")}, {QStringLiteral("text"), QStringLiteral("привет")}}});

    _merge->merge_cloud_history(parse_array(events));
    QCOMPARE(summary(), expected);
    // The linked text left the outbox.
    if (QTest::currentDataTag() == QByteArray("text linked by its trimmed digest before the upload reply"))
        QVERIFY(_cloud->outbox().read().isEmpty());
    QTRY_COMPARE(log.count(QStringLiteral("/thumbnail")), thumbnail_requests);
    // Every file the entries name exists; folded files are gone.
    for (const ClipItemPtr& item : _store->items) {
        if (item->kind == ClipKind::image)
            QVERIFY2(QFileInfo(item->content).isFile(), qPrintable(item->content));
    }
    if (QTest::currentDataTag() == QByteArray("thumbnail and full file fold into one entry with the full file"))
        QVERIFY(!QFileInfo::exists(images_dir() + QStringLiteral("/thumb.png")));

    // What was merged is what the database holds.
    QVERIFY(_store->flush_save());
    HistoryStore reopened(_cloud->owner());
    reopened.load();
    QCOMPARE(reopened.items.size(), _store->items.size());
}

void TestCloudMerge::merge_is_one_batch()
{
    make_parts();
    _store->flush_save();
    QJsonArray events;
    for (int i = 0; i < 30; ++i)
        events.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("b%1").arg(i)},
            {QStringLiteral("kind"), QStringLiteral("text")},
            {QStringLiteral("text"), QStringLiteral("текст %1").arg(i)},
            {QStringLiteral("created_at"), iso(BASE_TIME + i)}});
    QSignalSpy flushed(_store.get(), &HistoryStore::flushed);
    QSignalSpy refreshes(_merge.get(), &CloudMerge::cloud_refresh_requested);
    _merge->merge_cloud_history(events);
    QVERIFY(flushed.wait(5000));
    QTest::qWait(50);
    QCOMPARE(flushed.size(), 1);
    QCOMPARE(_store->last_flush_writes(), 30);
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(_store->items.first()->content, QStringLiteral("текст 0")); // the newest on top
}

void TestCloudMerge::upload_reply_links_and_folds_copies()
{
    ReferenceService service;
    QVERIFY(service.start());
    make_parts(QString(), service.url());
    QVERIFY(!service.create_account(QStringLiteral("merge@example.com"), PASSWORD, QString()).isEmpty());
    QSignalSpy signed_in(_cloud.get(), &CloudSync::authenticated);
    _cloud->authenticate(QStringLiteral("merge@example.com"), PASSWORD);
    QVERIFY(signed_in.wait(10000));
    QVERIFY(signed_in.first().at(0).toBool());
    QTRY_COMPARE(_store->owner, _cloud->owner());

    // The local text; a copy of its clip arrived through the channel before the reply (a favourite there).
    QVERIFY(_store->add_text(QStringLiteral("загружено"), TextOptions {.source_device = _settings->device_name}).entry);
    const ClipItemPtr local = _store->items.first();
    QSignalSpy acknowledged(_cloud.get(), &CloudSync::upload_acknowledged);
    _cloud->send_text(local->content, vexlo::test::text_upload(local->digest));
    QVERIFY(acknowledged.wait(10000));
    const QJsonObject record = acknowledged.first().at(1).toJsonObject();
    QVERIFY(!record.value(QLatin1String("id")).toString().isEmpty());
    QTRY_COMPARE(local->server_id, record.value(QLatin1String("id")).toString());
    QCOMPARE(_store->items.size(), 1); // the page that followed the reply added nothing

    // A second acknowledgement when a copy with that id exists folds it in.
    auto copy = make_clip_item(ClipKind::text, QStringLiteral("копия"), BASE_TIME, QStringLiteral("x"));
    copy->server_id = local->server_id;
    copy->is_favorite = true;
    copy->favorite_created = BASE_TIME + 5;
    _store->items.prepend(copy);
    _merge->on_upload_acknowledged(local->digest, record);
    QCOMPARE(_store->items.size(), 1);
    QVERIFY(local->is_favorite);
    QCOMPARE(local->favorite_created, BASE_TIME + 5);
    // Nothing without digest or id.
    _merge->on_upload_acknowledged(QString(), record);
    _merge->on_upload_acknowledged(local->digest, QJsonObject());
    QCOMPARE(_store->items.size(), 1);
}

void TestCloudMerge::attachment_favorite_is_pushed_back()
{
    make_parts(vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev")));
    RequestLog log(_cloud->requests().network());
    add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("attachment")},
        {QStringLiteral("content"), QStringLiteral("план.txt")}, {QStringLiteral("bytes"), 7},
        {QStringLiteral("size"), 7}, {QStringLiteral("name"), QStringLiteral("план.txt")},
        {QStringLiteral("favorite"), true}});
    _merge->receive_attachment_event(QJsonObject {{QStringLiteral("id"), QStringLiteral("att-1")},
        {QStringLiteral("kind"), QStringLiteral("attachment")}, {QStringLiteral("file_name"), QStringLiteral("s1")},
        {QStringLiteral("original_name"), QStringLiteral("план.txt")}, {QStringLiteral("size_bytes"), 7},
        {QStringLiteral("is_favorite"), false}, {QStringLiteral("created_at"), iso(BASE_TIME)}});
    QCOMPARE(_store->items.size(), 1);
    QCOMPARE(_store->items.first()->server_id, QStringLiteral("att-1"));
    QVERIFY(_store->items.first()->is_favorite);
    QTRY_COMPARE(log.count(QStringLiteral("/v1/clips/att-1/favorite")), 1);
}

void TestCloudMerge::availability_losses_table_data()
{
    QTest::addColumn<double>("age_hours");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("favorite");
    QTest::addColumn<bool>("uploaded_again");

    QTest::newRow("own recent image is uploaded again") << 1.0 << "Этот ПК" << false << true;
    QTest::newRow("own image outside the retention window only turns local") << 30.0 << "Этот ПК" << false << false;
    QTest::newRow("image of another device only turns local") << 1.0 << "Телефон" << false << false;
    QTest::newRow("an old favourite is uploaded again as a favourite") << 30.0 << "Телефон" << true << true;
}

void TestCloudMerge::availability_losses_table()
{
    QFETCH(double, age_hours);
    QFETCH(QString, source);
    QFETCH(bool, favorite);
    QFETCH(bool, uploaded_again);
    make_parts(vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev")));
    const double at = 100 - age_hours * 3600;
    const ClipItemPtr lost = add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("image")},
        {QStringLiteral("content"), QStringLiteral("lost.png")}, {QStringLiteral("png"), 7},
        {QStringLiteral("server_id"), QStringLiteral("gone")}, {QStringLiteral("source"), source},
        {QStringLiteral("favorite"), favorite}, {QStringLiteral("at"), at}});
    const ClipItemPtr kept = add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("text")},
        {QStringLiteral("content"), QStringLiteral("на месте")},
        {QStringLiteral("server_id"), QStringLiteral("here")}});
    const ClipItemPtr unchecked = add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("text")},
        {QStringLiteral("content"), QStringLiteral("не спрашивали")},
        {QStringLiteral("server_id"), QStringLiteral("other")}});
    _merge->apply_cloud_limits(QJsonObject {{QStringLiteral("image_retention_hours"), 24},
        {QStringLiteral("image_quota_bytes"), 1000}, {QStringLiteral("image_used_bytes"), 10}});
    QSignalSpy changed(_merge.get(), &CloudMerge::history_changed);
    _merge->apply_cloud_availability(QJsonObject {{QStringLiteral("available_ids"), QJsonArray {"here"}},
        {QStringLiteral("checked_ids"), QJsonArray {"here", "gone"}}});
    QVERIFY(lost->server_id.isEmpty() && lost->remote_file_name.isEmpty());
    QCOMPARE(kept->server_id, QStringLiteral("here"));
    QCOMPARE(unchecked->server_id, QStringLiteral("other"));
    QCOMPARE(changed.size(), 1);
    // An upload started now is in the outbox before its request leaves.
    bool queued = false;
    for (const QJsonValue& entry : _cloud->outbox().read())
        queued = queued || entry.toObject().value(QLatin1String("digest")).toString() == lost->digest;
    QCOMPARE(queued, uploaded_again);
    // A second report of the same loss changes nothing.
    changed.clear();
    _merge->apply_cloud_availability(QJsonObject {{QStringLiteral("available_ids"), QJsonArray {"here"}},
        {QStringLiteral("checked_ids"), QJsonArray {"here", "gone"}}});
    QCOMPARE(changed.size(), 0);
}

void TestCloudMerge::queue_offers_unsynced_entries()
{
    make_parts();
    add_local(QJsonObject {
        {QStringLiteral("kind"), QStringLiteral("text")}, {QStringLiteral("content"), QStringLiteral("офлайн")}});
    _merge->queue_unsynced_local_items();
    QVERIFY(_cloud->outbox().read().isEmpty()); // signed out: nothing

    make_parts(vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev")));
    const ClipItemPtr text = add_local(QJsonObject {
        {QStringLiteral("kind"), QStringLiteral("text")}, {QStringLiteral("content"), QStringLiteral("ждёт")}});
    const ClipItemPtr secret = add_local(QJsonObject {
        {QStringLiteral("kind"), QStringLiteral("text")}, {QStringLiteral("content"), QStringLiteral("пароль")}});
    const ClipItemPtr image = add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("image")},
        {QStringLiteral("content"), QStringLiteral("q.png")}, {QStringLiteral("png"), 9}});
    add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("image")},
        {QStringLiteral("content"), QStringLiteral("t.png")}, {QStringLiteral("png"), 8},
        {QStringLiteral("thumbnail"), true}});
    add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("attachment")},
        {QStringLiteral("content"), QStringLiteral("нет.bin")}, {QStringLiteral("size"), 5}});
    const ClipItemPtr big = add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("attachment")},
        {QStringLiteral("content"), QStringLiteral("big.bin")}, {QStringLiteral("bytes"), 50},
        {QStringLiteral("size"), 50}});
    const ClipItemPtr doc = add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("attachment")},
        {QStringLiteral("content"), QStringLiteral("doc.bin")}, {QStringLiteral("bytes"), 5},
        {QStringLiteral("size"), 5}});
    add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("text")},
        {QStringLiteral("content"), QStringLiteral("есть")}, {QStringLiteral("server_id"), QStringLiteral("s")}});
    _cloud->limits().max_attachment_bytes = 20;
    _merge->hooks.is_local_only = [&](const QString& digest) { return digest == secret->digest; };
    _merge->queue_unsynced_local_items();
    QStringList queued;
    for (const QJsonValue& entry : _cloud->outbox().read())
        queued.append(entry.toObject().value(QLatin1String("kind")).toString() + QLatin1Char(':')
            + entry.toObject().value(QLatin1String("digest")).toString());
    queued.sort();
    // The entry made while signed out was adopted by the account's history and waits too.
    QStringList expected {QStringLiteral("text:") + sha(QStringLiteral("офлайн").toUtf8()),
        QStringLiteral("text:") + text->digest, QStringLiteral("file:") + image->digest,
        QStringLiteral("attachment:") + doc->digest};
    expected.sort();
    QCOMPARE(queued, expected);

    Q_UNUSED(big);
}

void TestCloudMerge::local_original_path_candidates()
{
    make_parts();
    const QString home = _home->path(QStringLiteral("home"));
    _merge->hooks.home_dir = [home] { return home; };
    auto item = make_clip_item(ClipKind::attachment, _home->path(QStringLiteral("moved/a.txt")), BASE_TIME, "d");
    item->original_name = QStringLiteral("a.txt");
    item->size_bytes = 4;
    QVERIFY(!_merge->local_original_path(*item));
    vexlo::test::write_file(home + QStringLiteral("/Desktop/a.txt"), "1234");
    QCOMPARE(_merge->local_original_path(*item).value_or(QString()),
        QFileInfo(home + QStringLiteral("/Desktop/a.txt")).canonicalFilePath());
    vexlo::test::write_file(home + QStringLiteral("/Downloads/a.txt"), "12345"); // wrong size: skipped
    QCOMPARE(_merge->local_original_path(*item).value_or(QString()),
        QFileInfo(home + QStringLiteral("/Desktop/a.txt")).canonicalFilePath());
    vexlo::test::write_file(item->content, "abcd");
    QCOMPARE(_merge->local_original_path(*item).value_or(QString()), QFileInfo(item->content).canonicalFilePath());
}

void TestCloudMerge::sync_status_texts_data()
{
    QTest::addColumn<bool>("signed_in");
    QTest::addColumn<QString>("server_id");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("expected");
    QTest::newRow("synchronised") << true << "s1" << 0 << ""
                                  << "Запись синхронизирована и доступна на других устройствах";
    QTest::newRow("signed out") << false << "" << 0 << ""
                                << "Сохранено локально. Войдите в аккаунт для синхронизации";
    QTest::newRow("over the limit") << true << "" << 300 << ""
                                    << "Только локально: размер превышает лимит сервера 200 Б";
    QTest::newRow("over the free space") << true << "" << 150 << ""
                                         << "Не синхронизировано: в облаке свободно 100 Б, нужно 150 Б. Освободите "
                                            "место и нажмите «Обновить». Оригинал сохранён локально";
    QTest::newRow("the last notice") << true << "" << 10 << "Отказ"
                                     << "Отказ";
    QTest::newRow("waiting") << true << "" << 10 << ""
                             << "Ожидает загрузки на сервер. При доступном интернете отправится автоматически; "
                                "кнопка «Обновить» повторяет отправку";
}

void TestCloudMerge::sync_status_texts()
{
    QFETCH(bool, signed_in);
    QFETCH(QString, server_id);
    QFETCH(int, size);
    QFETCH(QString, notice);
    QFETCH(QString, expected);
    make_parts(signed_in ? vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev")) : QString());
    _cloud->limits().max_attachment_bytes = 200;
    _merge->apply_cloud_limits(
        QJsonObject {{QStringLiteral("image_quota_bytes"), 300}, {QStringLiteral("image_used_bytes"), 200}});
    auto item = make_clip_item(ClipKind::attachment, QStringLiteral("x.bin"), BASE_TIME, QStringLiteral("dg"));
    item->server_id = server_id;
    item->size_bytes = size;
    if (!notice.isEmpty()) {
        CloudReply refused;
        refused.status = 403;
        refused.json = QJsonDocument(QJsonObject {{QStringLiteral("detail"), QStringLiteral("нельзя")}});
        refused.json_ok = true;
        _cloud->outbox().show_failure_notice(QStringLiteral("dg"), refused);
        expected = _cloud->outbox().notices().value(QStringLiteral("dg"));
        QVERIFY(expected.startsWith(QStringLiteral("нельзя")));
    }
    QCOMPARE(_merge->describe_sync_status(*item), expected);
}

void TestCloudMerge::storage_display_and_signed_out_status()
{
    make_parts(vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev")));
    QSignalSpy storage(_merge.get(), &CloudMerge::storage_changed);
    _merge->apply_cloud_limits(
        QJsonObject {{QStringLiteral("image_quota_bytes"), 2048}, {QStringLiteral("image_used_bytes"), 1024}});
    QCOMPARE(_merge->storage().bar, 500);
    QCOMPARE(_merge->storage().label, QStringLiteral("1.0 КБ / 2.0 КБ"));
    QCOMPARE(_merge->storage().tooltip, QStringLiteral("Облачное хранилище: занято 1.0 КБ из 2.0 КБ"));
    _merge->apply_cloud_limits(
        QJsonObject {{QStringLiteral("image_quota_bytes"), 0}, {QStringLiteral("image_used_bytes"), -5}});
    QCOMPARE(_merge->storage().bar, 0);
    _merge->apply_cloud_limits(
        QJsonObject {{QStringLiteral("image_quota_bytes"), 10}, {QStringLiteral("image_used_bytes"), 50}});
    QCOMPARE(_merge->storage().bar, 1000);
    _merge->update_cloud_status(QStringLiteral("Локальный режим"));
    QCOMPARE(_merge->storage().label, QStringLiteral("Локально"));
    QCOMPARE(_merge->storage().tooltip, QStringLiteral("Облачный аккаунт не подключён"));
    QCOMPARE(_merge->storage().bar, 0);
    QVERIFY(_merge->cloud_limits().isEmpty());
    QCOMPARE(storage.size(), 4);
}

void TestCloudMerge::paging_table_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("matching");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("requested");
    QTest::newRow("all kinds of the whole history") << "all" << 10 << "" << QStringList {"text", "file", "attachment"};
    QTest::newRow("favourite images only") << "favorite image" << 0 << "" << QStringList {"file"};
    QTest::newRow("favourite code is text") << "favorite code" << 0 << "" << QStringList {"text"};
    QTest::newRow("enough stored locally") << "text" << 49 << "" << QStringList {};
    QTest::newRow("a search is running") << "all" << 0 << "слово" << QStringList {};
}

void TestCloudMerge::paging_table()
{
    QFETCH(QString, view);
    QFETCH(int, matching);
    QFETCH(QString, search);
    QFETCH(QStringList, requested);
    make_parts(vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev")));
    RequestLog log(_cloud->requests().network());
    _merge->hooks.paging_view = [&] {
        PagingView paging;
        paging.view_kind = parse_view_kind(view.section(QLatin1Char(' '), 0, 0)).value();
        paging.favorite_view_filter = view.section(QLatin1Char(' '), 1, 1);
        if (paging.favorite_view_filter.isEmpty())
            paging.favorite_view_filter = QStringLiteral("all");
        paging.matching_count = matching;
        paging.search_text = search;
        return paging;
    };
    _merge->prefetch_nearby_cloud_page();
    QHash<QString, int> counts_while_running;
    for (const QString& kind : {QStringLiteral("text"), QStringLiteral("image"), QStringLiteral("attachment")})
        counts_while_running.insert(kind, _merge->requested_count(kind));
    QTRY_COMPARE(log.paths.size(), int(requested.size()));
    QStringList kinds;
    for (const QString& path : log.paths) {
        QVERIFY(path.contains(QStringLiteral("limit=24")));
        kinds.append(QUrlQuery(path.section(QLatin1Char('?'), 1)).queryItemValue(QStringLiteral("kind")));
    }
    QCOMPARE(kinds, requested);
    if (requested.isEmpty())
        return;
    // A running request is not repeated; a failed page (unreachable here) rolls the count back.
    const QString first = requested.first() == QLatin1String("file") ? QStringLiteral("image") : requested.first();
    QCOMPARE(counts_while_running.value(first), (first == QLatin1String("image") ? 6 : 20) + 24);
    QTRY_VERIFY(!_merge->page_running(first));
    QCOMPARE(_merge->requested_count(first), first == QLatin1String("image") ? 6 : 20);
    QVERIFY(_merge->has_more(first));
    // A short page stops the kind; an account switch starts paging afresh.
    _merge->on_history_page_finished(requested.first(), 20, 24, 3);
    QVERIFY(!_merge->has_more(first));
    QCOMPARE(_merge->requested_count(first), 23);
    _merge->switch_account_owner(QStringLiteral("другой"));
    QVERIFY(_merge->has_more(first));
    QCOMPARE(_merge->requested_count(first), first == QLatin1String("image") ? 6 : 20);
}

void TestCloudMerge::paging_against_the_service()
{
    ReferenceService service;
    QVERIFY(service.start());
    const QString token = service.create_account(QStringLiteral("pages@example.com"), PASSWORD, QString());
    QVERIFY(!token.isEmpty());
    make_parts(token, service.url());
    _merge->hooks.paging_view = [] { return PagingView(); };
    QSignalSpy finished(_cloud.get(), &CloudSync::history_page_finished);
    _merge->prefetch_nearby_cloud_page();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 10000);
    for (const QString& kind : {QStringLiteral("text"), QStringLiteral("image"), QStringLiteral("attachment")})
        QVERIFY2(!_merge->has_more(kind), qPrintable(kind)); // an empty account: every page is short
    finished.clear();
    _merge->prefetch_nearby_cloud_page();
    QTest::qWait(100);
    QCOMPARE(finished.size(), 0);
}

void TestCloudMerge::favourites_table_data()
{
    QTest::addColumn<bool>("signed_in");
    QTest::addColumn<QString>("server_id");
    QTest::addColumn<bool>("pin");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("favorite_after");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("outbox_entries");
    QTest::newRow("pinning an unsynchronised entry while signed out is refused")
        << false << "" << true << 1 << false << "" << 0;
    QTest::newRow("unpinning an entry without server id stays local") << true << "" << false << 1 << false << "" << 0;
    QTest::newRow("pinning the same unsynchronised text twice starts one upload")
        << true << "" << true << 2 << true << "/v1/clips/text" << 1;
    QTest::newRow("a synchronised entry's pin goes to the service")
        << true << "s9" << true << 1 << true << "/v1/clips/s9/favorite" << 0;
}

void TestCloudMerge::favourites_table()
{
    QFETCH(bool, signed_in);
    QFETCH(QString, server_id);
    QFETCH(bool, pin);
    QFETCH(int, times);
    QFETCH(bool, favorite_after);
    QFETCH(QString, request);
    QFETCH(int, outbox_entries);
    make_parts(signed_in ? vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev")) : QString());
    RequestLog log(_cloud->requests().network());
    const ClipItemPtr item = add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("text")},
        {QStringLiteral("content"), QStringLiteral("закрепить")}, {QStringLiteral("server_id"), server_id},
        {QStringLiteral("favorite"), !pin}});
    QSignalSpy changed(_merge.get(), &CloudMerge::history_changed);
    for (int i = 0; i < times; ++i)
        _merge->set_favorite(item, pin);
    QCOMPARE(item->is_favorite, favorite_after);
    QCOMPARE(changed.size(), times);
    if (!pin)
        QCOMPARE(item->favorite_created, 0.0);
    QTest::qWait(200);
    // Besides the one request, only the report of its failure (nothing listens here) may go out.
    QCOMPARE(log.count(QStringLiteral("/v1/clips")), request.isEmpty() ? 0 : 1);
    if (!request.isEmpty())
        QCOMPARE(log.count(request), 1);
    QCOMPARE(int(_cloud->outbox().read().size()), outbox_entries);
}

void TestCloudMerge::deletions_table_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("favorite");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<int>("delete_requests");
    QTest::newRow("deleting a synchronised entry here") << "local" << false << true << 1;
    QTest::newRow("deleting a favourite here is refused") << "local" << true << false << 0;
    QTest::newRow("a single deletion elsewhere removes a favourite") << "remote" << true << true << 0;
    QTest::newRow("a bulk deletion elsewhere spares a favourite") << "bulk" << true << false << 0;
    QTest::newRow("a bulk deletion elsewhere removes the rest") << "bulk" << false << true << 0;
}

void TestCloudMerge::deletions_table()
{
    QFETCH(QString, how);
    QFETCH(bool, favorite);
    QFETCH(bool, removed);
    QFETCH(int, delete_requests);
    make_parts(vexlo::test::fake_token(QStringLiteral("acc"), QStringLiteral("dev")));
    RequestLog log(_cloud->requests().network());
    const ClipItemPtr item = add_local(QJsonObject {{QStringLiteral("kind"), QStringLiteral("text")},
        {QStringLiteral("content"), QStringLiteral("удалить")}, {QStringLiteral("server_id"), QStringLiteral("del-1")},
        {QStringLiteral("favorite"), favorite}});
    QSignalSpy gone(_merge.get(), &CloudMerge::items_removed);
    if (how == QLatin1String("local"))
        _merge->delete_item(item);
    else if (how == QLatin1String("remote"))
        _merge->on_cloud_clip_deleted(QStringLiteral("del-1"));
    else
        _merge->on_cloud_clips_deleted(QJsonObject {
            {QStringLiteral("ids"), QJsonArray {"del-1", 5}}, {QStringLiteral("kind"), QStringLiteral("text")}});
    QCOMPARE(_store->items.isEmpty(), removed); // at once, whatever the service answers
    QCOMPARE(gone.size(), removed ? 1 : 0);
    QTRY_COMPARE(log.count(QStringLiteral("DELETE /v1/clips/del-1")), delete_requests);
    // A remote favourite change for a clip not stored here pages the clip in.
    _merge->on_remote_favorite_changed(QStringLiteral("unknown"), true, QString());
    QTRY_COMPARE(log.count(QStringLiteral("/v1/clips?kind=")), 3);
}

void TestCloudMerge::two_clients_converge()
{
    // Two clients of one account, each with its own history and merge, on the reference service.
    ReferenceService service;
    QVERIFY(service.start());
    const QString token_a = service.create_account(QStringLiteral("two@example.com"), PASSWORD, QString());
    QVERIFY(!token_a.isEmpty());
    make_parts(token_a, service.url());
    // The second device signs in to the same account.
    TempDataHome* home_a = _home.get();
    Q_UNUSED(home_a);
    Settings settings_b;
    settings_b.cloud_url = service.url();
    settings_b.device_name = QStringLiteral("Второй");
    CloudSync cloud_b(settings_b);
    cloud_b.session().set_device_key(QStringLiteral("device-b"));
    QSignalSpy b_in(&cloud_b, &CloudSync::authenticated);
    cloud_b.authenticate(QStringLiteral("two@example.com"), PASSWORD);
    QVERIFY(b_in.wait(10000));
    QVERIFY(b_in.first().at(0).toBool());
    HistoryStore store_b(cloud_b.owner());
    store_b.load();
    CloudMerge merge_b(store_b, cloud_b, settings_b);
    QString clipboard_b;
    merge_b.hooks.write_text = [&](const QString& text, const QString&) {
        clipboard_b = text;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(cloud_b.realtime().socket()->state() == QAbstractSocket::ConnectedState, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(_cloud->realtime().socket()->state() == QAbstractSocket::ConnectedState, 10000);

    // A text on A reaches B's history and clipboard once.
    QVERIFY(_store->add_text(QStringLiteral("с первого"), TextOptions {.source_device = _settings->device_name}).entry);
    const ClipItemPtr on_a = _store->items.first();
    _cloud->send_text(on_a->content, vexlo::test::text_upload(on_a->digest));
    QTRY_COMPARE_WITH_TIMEOUT(clipboard_b, QStringLiteral("с первого"), 10000);
    QTRY_VERIFY(!on_a->server_id.isEmpty());
    QCOMPARE(store_b.items.size(), 1);
    QCOMPARE(store_b.items.first()->server_id, on_a->server_id);

    // B unpins nothing yet: B pins it, A follows; B deletes it, A follows.
    merge_b.set_favorite(store_b.items.first(), true);
    QTRY_VERIFY_WITH_TIMEOUT(on_a->is_favorite, 10000);
    merge_b.set_favorite(store_b.items.first(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!on_a->is_favorite, 10000);
    merge_b.delete_item(store_b.items.first());
    QTRY_VERIFY_WITH_TIMEOUT(_store->items.isEmpty(), 10000);

    // A complete pass on a fresh connection adds nothing twice.
    QVERIFY(
        _store->add_text(QStringLiteral("второй раз"), TextOptions {.source_device = _settings->device_name}).entry);
    _cloud->send_text(QStringLiteral("второй раз"), vexlo::test::text_upload(_store->items.first()->digest));
    QTRY_COMPARE_WITH_TIMEOUT(store_b.items.size(), 1, 10000);
    QSignalSpy pass(&cloud_b, &CloudSync::history_received);
    cloud_b.fetch_complete_history();
    QTRY_VERIFY_WITH_TIMEOUT(!cloud_b.complete_history_running(), 10000);
    QCOMPARE(store_b.items.size(), 1);
    QCOMPARE(_store->items.size(), 1);
}

QTEST_GUILESS_MAIN(TestCloudMerge)
#include "test_cloud_merge.moc"
