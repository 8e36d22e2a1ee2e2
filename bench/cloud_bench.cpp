// Cloud client against the reference service on loopback: a complete history pass over 2000 clips of
// every kind (wall time and the client's CPU time, decryption of the texts included), and the upload of
// a 100 MiB attachment streamed from disk (throughput and the client's resident memory).

#include "bench_util.h"
#include "cloud/account_key.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_sync.h"
#include "reference_service.h"
#include "settings/settings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace vexlo;

namespace {

constexpr int CLIPS_PER_KIND = 2000;
constexpr qint64 ATTACHMENT_BYTES = 100 * 1024 * 1024;
const QString PASSWORD = QStringLiteral("correct horse 1");

double cpu_seconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until `done` holds, checking every millisecond.
bool run_until(const std::function<bool()>& done, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > timeout_ms)
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

QByteArray png_bytes(int seed)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(seed & 0xff, (seed >> 8) & 0xff, 91));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Fills the account: texts encrypted with its key, images and attachments posted side by side.
bool fill_account(const QString& url, const QString& token)
{
    QNetworkAccessManager network;
    int pending = 0;
    int failed = 0;
    const auto post = [&](QNetworkReply* reply) {
        ++pending;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            --pending;
            failed += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200;
            reply->deleteLater();
        });
    };
    for (int i = 0; i < CLIPS_PER_KIND; ++i) {
        QNetworkRequest text_request(QUrl(url + QStringLiteral("/v1/clips/text")));
        text_request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        text_request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QJsonObject body = *encrypt_clip(token, QStringLiteral("запись номер %1 из истории").arg(i), QString());
        body.insert(QStringLiteral("content_hash"), QStringLiteral("h%1").arg(i));
        post(network.post(text_request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        for (const bool image : {true, false}) {
            auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            QHttpPart part;
            part.setRawHeader("Content-Disposition",
                "form-data; name=\"file\"; filename=\"" + QByteArray::number(i) + (image ? ".png\"" : ".txt\""));
            part.setBody(image ? png_bytes(i) : QByteArray::number(i));
            multipart->append(part);
            QNetworkRequest request(
                QUrl(url + (image ? QStringLiteral("/v1/clips/file") : QStringLiteral("/v1/clips/attachment"))));
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
            QNetworkReply* reply = network.post(request, multipart);
            multipart->setParent(reply);
            post(reply);
        }
        if (pending > 60 && !run_until([&] { return pending <= 30; }, 120000))
            return false;
    }
    return run_until([&] { return pending == 0; }, 120000) && failed == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // images are made for the account's content
    bench::print_header("cloud_bench");
    QTemporaryDir data;
    qputenv("LOCALAPPDATA", QFile::encodeName(data.path()));

    test::ReferenceService service;
    if (!service.start()) {
        std::fprintf(stderr, "the reference service did not start\n");
        return 1;
    }
    const QString email = QStringLiteral("bench@example.org");
    const QString key = new_encoded_account_key();
    const QString token = service.create_account(email, PASSWORD, key);
    save_account_key(token, key);

    Settings settings;
    settings.cloud_url = service.url();
    settings.cloud_token = token;
    CloudSync sync(settings);
    // Let the connection's own pass over the still empty account go by.
    run_until(
        [&] {
            return sync.realtime().socket()->state() == QAbstractSocket::ConnectedState
                && !sync.complete_history_running();
        },
        20000);

    // Upload of a 100 MiB attachment (sparse file, read from the page cache).
    const QString path = data.path() + QStringLiteral("/large.bin");
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.resize(ATTACHMENT_BYTES);
    }
    const qint64 rss_before = bench::status_kib("VmRSS:");
    qint64 rss_peak = rss_before;
    QObject::connect(&sync, &CloudSync::attachment_upload_progress, &sync,
        [&](const QString&, qint64, qint64) { rss_peak = std::max(rss_peak, bench::status_kib("VmRSS:")); });
    std::vector<double> upload_ms;
    for (int round = 0; round < 3; ++round) {
        bool finished = false;
        bool success = false;
        auto connection
            = QObject::connect(&sync, &CloudSync::attachment_upload_finished, &sync, [&](const QString&, bool ok) {
                  finished = true;
                  success = ok;
              });
        QElapsedTimer timer;
        timer.start();
        MediaUpload upload;
        upload.queued_digest = QStringLiteral("large-%1").arg(round);
        sync.send_attachment(path, upload);
        run_until([&] { return finished; }, 120000);
        upload_ms.push_back(timer.nsecsElapsed() / 1e6);
        QObject::disconnect(connection);
        if (!success) {
            std::fprintf(stderr, "the upload failed\n");
            return 1;
        }
    }
    std::sort(upload_ms.begin(), upload_ms.end());
    const double median_upload = upload_ms[upload_ms.size() / 2];
    bench::print_figure(QStringLiteral("upload 100 MiB attachment, median of 3"), median_upload, QStringLiteral("ms"));
    bench::print_figure(QStringLiteral("upload throughput"), 100.0 / (median_upload / 1000.0), QStringLiteral("MiB/s"));
    bench::print_figure(QStringLiteral("client RSS before the upload"), rss_before / 1024.0, QStringLiteral("MiB"));
    bench::print_figure(QStringLiteral("client peak RSS during the upload"), rss_peak / 1024.0, QStringLiteral("MiB"));
    bench::print_figure(
        QStringLiteral("client VmHWM after the uploads"), bench::status_kib("VmHWM:") / 1024.0, QStringLiteral("MiB"));

    // Complete pass over 2000 clips of every kind (the service deletes nothing in between).
    sync.delete_clips(QStringLiteral("attachment")); // the large uploads go again
    run_until([] { return false; }, 300);
    if (!fill_account(service.url(), token)) {
        std::fprintf(stderr, "filling the account failed\n");
        return 1;
    }
    std::vector<double> wall_ms;
    std::vector<double> cpu_ms;
    for (int round = 0; round < 5; ++round) {
        qsizetype records = 0;
        auto connection = QObject::connect(
            &sync, &CloudSync::history_received, &sync, [&](const QJsonArray& page) { records += page.size(); });
        const double cpu_start = cpu_seconds();
        QElapsedTimer timer;
        timer.start();
        sync.fetch_complete_history();
        run_until([&] { return !sync.complete_history_running(); }, 120000);
        wall_ms.push_back(timer.nsecsElapsed() / 1e6);
        cpu_ms.push_back((cpu_seconds() - cpu_start) * 1000.0);
        QObject::disconnect(connection);
        if (records != 3 * CLIPS_PER_KIND) {
            std::fprintf(stderr, "the pass delivered %lld records\n", qlonglong(records));
            return 1;
        }
    }
    std::sort(wall_ms.begin(), wall_ms.end());
    std::sort(cpu_ms.begin(), cpu_ms.end());
    bench::print_figure(QStringLiteral("complete pass, 3 x 2000 clips (120 pages), median wall time of 5"),
        wall_ms[wall_ms.size() / 2], QStringLiteral("ms"));
    bench::print_figure(QStringLiteral("complete pass, median client CPU time (all threads)"),
        cpu_ms[cpu_ms.size() / 2], QStringLiteral("ms"));
    return 0;
}
