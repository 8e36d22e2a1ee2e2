// The cloud merge: a page of 200 clips and a complete pass of 3 x 2000 clips merged into a 2000-entry
// history (time and database writes: one batch per array), and the latency from a copy on one client to
// the entry in the other client's history and on its clipboard, through the reference service on loopback
// (median and p95 of 50, and the part spent inside the two clients).

#include "bench_util.h"
#include "cloud/account_key.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"
#include "controller/cloud_merge.h"
#include "history/history_store.h"
#include "reference_service.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace vexlo;

namespace {

const QString PASSWORD = QStringLiteral("correct horse 1");

bool run_until(const std::function<bool()>& done, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > timeout_ms)
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

QString iso(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC).toString(Qt::ISODateWithMs);
}

// A history of 2000 texts, half of them linked to clips t0..t999.
void fill_history(HistoryStore& store)
{
    store.items.clear();
    for (int i = 0; i < 2000; ++i) {
        const QString text = QStringLiteral("запись %1").arg(i);
        auto item = make_clip_item(ClipKind::text, text, 1766000000 + i,
            QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex()));
        if (i < 1000)
            item->server_id = QStringLiteral("t%1").arg(i);
        store.items.prepend(item);
    }
    store.save();
    store.flush_save();
}

QJsonObject text_record(const QString& id, const QString& text, double at)
{
    return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("kind"), QStringLiteral("text")},
        {QStringLiteral("text"), text}, {QStringLiteral("created_at"), iso(at)},
        {QStringLiteral("source_device_name"), QStringLiteral("Телефон")}};
}

struct MergeFigures {
    double merge_ms = 0;
    double flush_ms = 0;
    int flushes = 0;
    int writes = 0;
};

MergeFigures merge_once(HistoryStore& store, CloudMerge& merge, const QList<QJsonArray>& arrays)
{
    fill_history(store);
    int flushes = 0;
    int writes = 0;
    const auto connection = QObject::connect(&store, &HistoryStore::flushed, [&] {
        ++flushes;
        writes += store.last_flush_writes();
    });
    QElapsedTimer timer;
    timer.start();
    for (const QJsonArray& array : arrays)
        merge.merge_cloud_history(array);
    MergeFigures figures;
    figures.merge_ms = timer.nsecsElapsed() / 1e6;
    timer.restart();
    store.flush_save();
    figures.flush_ms = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(connection);
    figures.flushes = flushes;
    figures.writes = writes;
    return figures;
}

void bench_merge()
{
    Settings settings;
    settings.cloud_url = QStringLiteral("http://127.0.0.1:9"); // thumbnails are asked for where nobody listens
    settings.cloud_token = QString();
    CloudSync cloud(settings);
    HistoryStore::Options options;
    options.flush_delay_ms = 0;
    HistoryStore store(QStringLiteral("bench"), options);
    store.load();
    CloudMerge merge(store, cloud, settings);

    // A page of 200: 100 new clips of another device, 100 known ones.
    QJsonArray page;
    for (int i = 0; i < 100; ++i)
        page.append(text_record(QStringLiteral("n%1").arg(i), QStringLiteral("новая %1").arg(i), 1766100000 + i));
    for (int i = 0; i < 100; ++i)
        page.append(text_record(QStringLiteral("t%1").arg(i), QStringLiteral("запись %1").arg(i), 1766000000 + i));
    // The complete pass: 2000 texts (1000 known, 1000 linked by digest), 2000 attachments, 2000 images.
    QJsonArray texts;
    QJsonArray attachments;
    QJsonArray images;
    for (int i = 0; i < 2000; ++i) {
        texts.append(text_record(i < 1000 ? QStringLiteral("t%1").arg(i) : QStringLiteral("u%1").arg(i),
            QStringLiteral("запись %1").arg(i), 1766000000 + i));
        attachments.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("a%1").arg(i)},
            {QStringLiteral("kind"), QStringLiteral("attachment")},
            {QStringLiteral("file_name"), QStringLiteral("f%1").arg(i)},
            {QStringLiteral("original_name"), QStringLiteral("файл %1.pdf").arg(i)},
            {QStringLiteral("size_bytes"), 1000 + i}, {QStringLiteral("created_at"), iso(1766000000 + i)}});
        images.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("i%1").arg(i)},
            {QStringLiteral("kind"), QStringLiteral("file")},
            {QStringLiteral("file_name"), QStringLiteral("i%1.png").arg(i)},
            {QStringLiteral("content_hash"), QStringLiteral("h%1").arg(i)},
            {QStringLiteral("created_at"), iso(1766000000 + i)}});
    }

    std::vector<MergeFigures> page_runs;
    std::vector<MergeFigures> pass_runs;
    for (int i = 0; i < 5; ++i)
        page_runs.push_back(merge_once(store, merge, {page}));
    for (int i = 0; i < 3; ++i)
        pass_runs.push_back(merge_once(store, merge, {texts, attachments, images}));
    const auto median = [](std::vector<MergeFigures> runs) {
        std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.merge_ms < b.merge_ms; });
        return runs[runs.size() / 2];
    };
    const MergeFigures p = median(page_runs);
    const MergeFigures c = median(pass_runs);
    std::printf("merge page of 200 into 2000: %.3f ms merge + %.3f ms write, %d flush(es), %d rows written\n",
        p.merge_ms, p.flush_ms, p.flushes, p.writes);
    std::printf("merge pass of 3 x 2000 into 2000: %.3f ms merge + %.3f ms write, %d flush(es), %d rows written\n",
        c.merge_ms, c.flush_ms, c.flushes, c.writes);
    std::fflush(stdout);
}

struct Client {
    Client(const QString& url, const QString& device)
    {
        settings.cloud_url = url;
        settings.device_name = device;
        cloud = std::make_unique<CloudSync>(settings);
        cloud->session().set_device_key(device);
    }
    Settings settings;
    std::unique_ptr<CloudSync> cloud;
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<CloudMerge> merge;
};

void bench_latency()
{
    test::ReferenceService service;
    if (!service.start()) {
        std::fprintf(stderr, "the reference service did not start\n");
        return;
    }
    const QString email = QStringLiteral("latency@example.org");
    service.create_account(email, PASSWORD, QString());
    Client a(service.url(), QStringLiteral("A"));
    Client b(service.url(), QStringLiteral("B"));
    for (Client* client : {&a, &b}) {
        bool done = false;
        QObject::connect(client->cloud.get(), &CloudSync::authenticated, [&done] { done = true; });
        client->cloud->authenticate(email, PASSWORD);
        run_until([&] { return done; }, 10000);
        client->store = std::make_unique<HistoryStore>(client->cloud->owner());
        client->store->load();
        client->merge = std::make_unique<CloudMerge>(*client->store, *client->cloud, client->settings);
        run_until(
            [&] {
                return client->cloud->realtime().socket()->state() == QAbstractSocket::ConnectedState
                    && !client->cloud->complete_history_running();
            },
            10000);
    }
    qint64 clipboard_at = 0;
    QElapsedTimer clock;
    clock.start();
    b.merge->hooks.write_text = [&](const QString&, const QString&) {
        clipboard_at = clock.nsecsElapsed();
        return true;
    };
    // Time inside B: from the arrival of the event to the entry in the history.
    qint64 inside_b = 0;
    QObject::connect(
        b.cloud.get(), &CloudSync::text_received, b.merge.get(),
        [&](const QString&, const QString&, const QJsonObject&) { inside_b = clock.nsecsElapsed(); },
        Qt::DirectConnection);

    std::vector<double> totals;
    std::vector<double> inside;
    for (int i = 0; i < 50; ++i) {
        const QString text = QStringLiteral("задержка %1").arg(i);
        const int before = int(b.store->items.size());
        clipboard_at = 0;
        const qint64 start = clock.nsecsElapsed();
        a.store->add_text(text, TextOptions {.source_device = QStringLiteral("A")});
        TextUpload upload;
        upload.queued_digest = a.store->items.first()->digest;
        a.cloud->send_text(text, upload);
        const qint64 sent = clock.nsecsElapsed(); // A's part: adding and encrypting, until the request leaves
        if (!run_until([&] { return b.store->items.size() > before && clipboard_at > 0; }, 10000)) {
            std::fprintf(stderr, "clip %d did not arrive\n", i);
            return;
        }
        const qint64 arrived = clock.nsecsElapsed();
        totals.push_back((arrived - start) / 1e6);
        // B's part: the slot that receives the event put it on the clipboard and into the history; the rest
        // of the handler chain up to that slot is measured from the connection that sees it first.
        inside.push_back((sent - start) / 1e6 + std::max<qint64>(0, arrived - inside_b) / 1e6);
    }
    std::sort(totals.begin(), totals.end());
    std::sort(inside.begin(), inside.end());
    const auto p95
        = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, size_t(v.size() * 95 / 100))]; };
    std::printf("copy on A to B's history and clipboard: median %.3f ms, p95 %.3f ms (goal p95 < 1000 ms: %s)\n",
        totals[totals.size() / 2], p95(totals), p95(totals) < 1000 ? "met" : "MISSED");
    std::printf("of it inside the two clients: median %.3f ms, p95 %.3f ms (goal < 50 ms: %s)\n",
        inside[inside.size() / 2], p95(inside), p95(inside) < 50 ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    bench::print_header("cloud_merge_bench");
    QTemporaryDir data;
    qputenv("LOCALAPPDATA", QFile::encodeName(data.path()));
    bench_merge();
    bench_latency();
    return 0;
}
