// Clipboard capture under X11 with a full history (2000 entries): how long from another process setting
// the clipboard until the entry is in the store, and until it is durable in the database file, for a
// short text and for an 800 x 600 PNG; and how many of 200 copies made at ~200 per second are kept.
//
// The same program, started with --writer, is the other process: it owns the clipboard and sets what
// the measuring side asks for on its standard input, printing the CLOCK_MONOTONIC time of each write.

#include "bench_util.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "controller/clipboard_capture.h"
#include "controller/controller_probes.h"
#include "analysis/text_classifier.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vexlo;

namespace {

qint64 monotonic_ns()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString sample_text(const QString& kind, int index)
{
    return QStringLiteral("%1 sample %2").arg(kind).arg(index);
}

// A screenshot-like picture: flat areas, text and some noise, different for every index.
QByteArray sample_png(int index)
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(236, 239, 244));
    QPainter painter(&image);
    painter.fillRect(0, 0, 800, 40, QColor(40, 44, 52));
    painter.fillRect(20, 60, 240, 520, QColor(250, 250, 250));
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < 40; ++i)
        painter.fillRect(280, 60 + i * 13, 200 + int(random->bounded(300)), 8, QColor(90, 100, 120));
    painter.setPen(Qt::black);
    painter.drawText(30, 100, QStringLiteral("Снимок %1").arg(index));
    painter.end();
    for (int i = 0; i < 4000; ++i)
        image.setPixel(int(random->bounded(800)), int(random->bounded(600)), random->generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

int run_writer(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    std::vector<QByteArray> images;
    const auto report = [](int index, qint64 at) {
        std::printf("t %d %lld\n", index, static_cast<long long>(at));
        std::fflush(stdout);
    };
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof(chunk));
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, got);
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words[0] == "prepare") {
                for (int i = 0; i < words[1].toInt(); ++i)
                    images.push_back(sample_png(i));
                std::puts("prepared");
                std::fflush(stdout);
            } else if (words[0] == "text") {
                const int index = words[1].toInt();
                const qint64 at = monotonic_ns();
                clipboard->setText(sample_text(QStringLiteral("text"), index));
                report(index, at);
            } else if (words[0] == "big") {
                // 5 MiB of text, different at its start for every index.
                const int index = words[1].toInt();
                static const QString body
                    = QStringLiteral("A long line of a log file, copied whole; ").repeated(5 * 1024 * 1024 / 42);
                const QString text = QStringLiteral("big text %1\n").arg(index) + body;
                const qint64 at = monotonic_ns();
                clipboard->setText(text);
                report(index, at);
            } else if (words[0] == "image") {
                const int index = words[1].toInt();
                auto* mime = new QMimeData;
                mime->setData(QStringLiteral("image/png"), images.at(std::size_t(index)));
                const qint64 at = monotonic_ns();
                clipboard->setMimeData(mime);
                report(index, at);
            } else if (words[0] == "burst") {
                // Copies on a fixed schedule, each at its due time however long the previous one took.
                const int count = words[1].toInt();
                const qint64 interval_ns = words[2].toLongLong() * 1000;
                const qint64 start = monotonic_ns();
                for (int i = 0; i < count; ++i) {
                    while (monotonic_ns() < start + i * interval_ns)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                    clipboard->setText(sample_text(QStringLiteral("burst"), i));
                }
                std::printf("burst %lld\n", static_cast<long long>(monotonic_ns() - start));
                std::fflush(stdout);
            } else if (words[0] == "quit") {
                QCoreApplication::quit();
            }
        }
    });
    return app.exec();
}

struct Sample {
    double stored_ms = 0;
    double durable_ms = 0;
    double notified_ms = 0;
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

class Harness {
public:
    Harness(HistoryStore& store, ClipboardCapture& capture, QProcess& writer)
        : _store(store)
        , _capture(capture)
        , _writer(writer)
    {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] {
            if (_notified_at == 0)
                _notified_at = monotonic_ns();
        });
        QObject::connect(&_capture, &ClipboardCapture::capture_finished, [this] {
            if (_stored_at == 0 && !_store.items.isEmpty() && _store.items.first()->digest != _before && _expect_match
                && _expect_match(_store.items.first()))
                _stored_at = monotonic_ns();
        });
        QObject::connect(&_store, &HistoryStore::flushed, [this] {
            if (_stored_at != 0 && _durable_at == 0)
                _durable_at = monotonic_ns();
        });
    }

    void send(const QByteArray& line)
    {
        _writer.write(line + '\n');
        _writer.waitForBytesWritten(1000);
    }

    QByteArray read_line(int timeout_ms = 60000)
    {
        wait_until([this] { return _writer.canReadLine(); }, timeout_ms);
        return _writer.readLine().trimmed();
    }

    // Sleeps between events as the program would: a spinning wait takes a core from the owner and the
    // X server, which on two cores slows down the very transfer being measured.
    static bool wait_until(const std::function<bool()>& done, int timeout_ms)
    {
        const QDeadlineTimer deadline(timeout_ms);
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(timeout_ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return done();
    }

    std::vector<Sample> measure(
        const QByteArray& command, int count, const std::function<bool(const ClipItemPtr&)>& match)
    {
        std::vector<Sample> samples;
        for (int i = 0; i < count; ++i) {
            _before = _store.items.isEmpty() ? QString() : _store.items.first()->digest;
            _notified_at = _stored_at = _durable_at = 0;
            _expect_match = match;
            send(command + ' ' + QByteArray::number(i));
            const QList<QByteArray> words = read_line().split(' ');
            if (words.size() != 3 || words[0] != "t")
                break;
            const qint64 written_at = words[2].toLongLong();
            if (!wait_until([this] { return _durable_at != 0; }, 10000)) {
                std::fprintf(stderr, "sample %d not captured\n", i);
                continue;
            }
            samples.push_back(
                {(_stored_at - written_at) / 1e6, (_durable_at - written_at) / 1e6, (_notified_at - written_at) / 1e6});
            wait_until([this] { return !_store.flush_scheduled(); }, 2000);
        }
        return samples;
    }

private:
    HistoryStore& _store;
    ClipboardCapture& _capture;
    QProcess& _writer;
    QString _before;
    std::function<bool(const ClipItemPtr&)> _expect_match;
    qint64 _notified_at = 0, _stored_at = 0, _durable_at = 0;
};

void report(const QString& name, const std::vector<Sample>& samples, double goal_ms)
{
    std::vector<double> stored, durable, notified;
    for (const Sample& sample : samples) {
        stored.push_back(sample.stored_ms);
        durable.push_back(sample.durable_ms);
        notified.push_back(sample.notified_ms);
    }
    const double median = percentile(stored, 0.5);
    std::printf("%s: %zu samples; in the store median %.2f ms, p95 %.2f ms (goal <= %.0f ms: %s); "
                "durable median %.2f ms, p95 %.2f ms; change notified after median %.2f ms\n",
        qPrintable(name), samples.size(), median, percentile(stored, 0.95), goal_ms,
        median <= goal_ms ? "met" : "MISSED", percentile(durable, 0.5), percentile(durable, 0.95),
        percentile(notified, 0.5));
    std::fflush(stdout);
}

// Median wall time of xclip setting (with input) or reading (without) the clipboard, in ms.
double xclip_ms(const QStringList& arguments, const QByteArray& input, int repetitions)
{
    std::vector<double> samples;
    for (int i = 0; i < repetitions; ++i) {
        QProcess xclip;
        QElapsedTimer timer;
        timer.start();
        xclip.start(QStringLiteral("xclip"), arguments);
        if (!xclip.waitForStarted(5000))
            return 0;
        if (!input.isEmpty())
            xclip.write(input);
        xclip.closeWriteChannel();
        // Setting: xclip's foreground process ends once it owns the clipboard; its background copy
        // serves the content until the next owner takes over.
        xclip.waitForFinished(10000);
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    return percentile(samples, 0.5);
}

double median_of(const std::vector<Sample>& samples)
{
    std::vector<double> stored;
    for (const Sample& sample : samples)
        stored.push_back(sample.stored_ms);
    return percentile(stored, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--writer")
        return run_writer(argc, argv);

    QApplication app(argc, argv);
    bench::print_header("capture_bench");
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", QFile::encodeName(home.path()));

    Settings settings;
    settings.device_name = QStringLiteral("BENCH-PC");
    HistoryStore store;
    store.begin_batch();
    for (int i = 0; i < 2000; ++i)
        store.add_text(QStringLiteral("stored entry %1 with some words in it").arg(i),
            TextOptions {.source_device = settings.device_name});
    store.end_batch();
    store.flush_save();

    // References, with no manager running: xclip setting the clipboard to the same contents.
    const QByteArray reference_png = sample_png(9999);
    const QByteArray reference_big
        = "big text\n" + QByteArray("A long line of a log file, copied whole; ").repeated(5 * 1024 * 1024 / 42);
    const QStringList set_clipboard = {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")};
    const double xclip_text_ms = xclip_ms(set_clipboard, "short reference text", 15);
    const double xclip_png_ms
        = xclip_ms(set_clipboard + QStringList {QStringLiteral("-t"), QStringLiteral("image/png")}, reference_png, 15);
    const double xclip_big_ms = xclip_ms(set_clipboard, reference_big, 7);
    // A bare read of a short text through X (the stretch goal of a text capture).
    const double xclip_read_ms
        = xclip_ms({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}, {}, 15);

    ClipboardCapture capture(store, settings);
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer")});
    if (!writer.waitForStarted(5000))
        return 1;
    // The harness sees each change notification before capture handles it.
    Harness harness(store, capture, writer);
    std::vector<double> capture_ms;
    qint64 capture_started = 0;
    QObject::connect(
        QGuiApplication::clipboard(), &QClipboard::dataChanged, &app, [&] { capture_started = monotonic_ns(); });
    ClipboardCaptureProbe {capture}.connect_clipboard(QGuiApplication::clipboard());
    QObject::connect(&capture, &ClipboardCapture::capture_finished, &app, [&] {
        if (capture_started)
            capture_ms.push_back((monotonic_ns() - capture_started) / 1e6);
        capture_started = 0;
    });
    const auto capture_cost = [&](const char* name) {
        std::printf("  %s: from the change notification to the end of capture median %.2f ms, p95 %.2f ms\n", name,
            percentile(capture_ms, 0.5), percentile(capture_ms, 0.95));
        capture_ms.clear();
    };
    const int samples = qEnvironmentVariableIntValue("VEXLO_BENCH_SAMPLES") > 0
        ? qEnvironmentVariableIntValue("VEXLO_BENCH_SAMPLES")
        : 40;
    harness.send("prepare " + QByteArray::number(samples));
    if (harness.read_line(120000) != "prepared")
        return 1;

    const auto text_samples
        = harness.measure("text", samples, [](const ClipItemPtr& item) { return item->kind == ClipKind::text; });
    report(QStringLiteral("short text"), text_samples, 9);
    bench::print_ratio(QStringLiteral("short text copied -> entry in memory"), median_of(text_samples), xclip_text_ms,
        QStringLiteral("xclip setting it, no manager"));
    bench::print_ratio(QStringLiteral("short text copied -> entry in memory"), median_of(text_samples), xclip_read_ms,
        QStringLiteral("xclip -o reading it"), 2.0);
    capture_cost("text");
    const auto image_samples
        = harness.measure("image", samples, [](const ClipItemPtr& item) { return item->kind == ClipKind::image; });
    report(QStringLiteral("800x600 PNG"), image_samples, 55);
    bench::print_ratio(QStringLiteral("800x600 PNG copied -> entry in memory"), median_of(image_samples), xclip_png_ms,
        QStringLiteral("xclip setting it, no manager"));
    capture_cost("image");

    // 5 MiB texts, and the longest the event loop went without a turn meanwhile (a 2 ms timer's gaps).
    {
        QElapsedTimer since_tick;
        double longest_stall_ms = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
            longest_stall_ms = std::max(longest_stall_ms, since_tick.nsecsElapsed() / 1e6 - 2);
            since_tick.restart();
        });
        since_tick.start();
        ticker.start();
        const auto big_samples = harness.measure("big", std::min(samples, 8),
            [](const ClipItemPtr& item) { return item->kind == ClipKind::text && item->content.size() > 5000000; });
        ticker.stop();
        report(QStringLiteral("5 MiB text"), big_samples, 106);
        bench::print_ratio(QStringLiteral("5 MiB text copied -> entry in memory"), median_of(big_samples), xclip_big_ms,
            QStringLiteral("xclip setting it, no manager"));
        std::printf("5 MiB text: longest event-loop stall during the captures %.1f ms (goal < 100 ms: %s)\n",
            longest_stall_ms, longest_stall_ms < 100 ? "met" : "MISSED");
        std::fflush(stdout);
        capture_cost("5 MiB text");
    }

    // 200 copies at ~200 per second; count the distinct ones that reached the history.
    harness.send("burst 200 5000");
    const QByteArray done = harness.read_line();
    harness.wait_until(
        [&] { return !store.items.isEmpty() && store.items.first()->content == QLatin1String("burst sample 199"); },
        5000);
    int kept = 0;
    std::vector<int> captured_order; // oldest first
    for (const ClipItemPtr& item : store.items) {
        if (item->content.startsWith(QLatin1String("burst sample "))) {
            ++kept;
            captured_order.insert(captured_order.begin(), item->content.mid(13).toInt());
        }
    }
    int out_of_order = 0;
    for (std::size_t i = 1; i < captured_order.size(); ++i)
        out_of_order += captured_order[i] < captured_order[i - 1] ? 1 : 0;
    std::printf("burst: %d of 200 copies kept (goal >= 180: %s), %d pairs out of copy order (goal 0: %s), last one "
                "kept: %s, written in %.0f ms\n",
        kept, kept >= 180 ? "met" : "MISSED", out_of_order, out_of_order == 0 ? "met" : "MISSED",
        store.items.first()->content == QLatin1String("burst sample 199") ? "yes" : "NO",
        done.split(' ').value(1).toDouble() / 1e6);
    std::fflush(stdout);
    capture_cost("burst");

    // Where the time of an image goes: decoding the PNG that arrived, and the store's add_image (PNG
    // encoding for the digest, the file, the signature and the comparison with recent images).
    {
        std::vector<double> decode, encode, add;
        for (int i = 0; i < 10; ++i) {
            const QByteArray png = sample_png(1000 + i);
            QElapsedTimer timer;
            timer.start();
            const QImage image = QImage::fromData(png);
            decode.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            QByteArray encoded;
            QBuffer buffer(&encoded);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            encode.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            store.add_image(image, ImageOptions {.source_device = settings.device_name});
            add.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("  800x600 PNG: decoding median %.2f ms; add_image median %.2f ms, of which the PNG encoding that "
                    "gives the digest alone takes %.2f ms\n",
            percentile(decode, 0.5), percentile(add, 0.5), percentile(encode, 0.5));
        std::vector<double> flushes;
        for (int i = 0; i < 15; ++i) {
            store.items.first()->category = i % 2 ? QStringLiteral("other") : QStringLiteral("code");
            store.save();
            QElapsedTimer timer;
            timer.start();
            store.flush_save();
            flushes.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("  flush of one changed entry among 2000: median %.2f ms (after the store's 180 ms delay)\n",
            percentile(flushes, 0.5));
        // Where the time of a 5 MiB text goes: classification, the store's add_text, and its flush.
        {
            const QString big = QStringLiteral("timing text\n")
                + QStringLiteral("A long line of a log file, copied whole; ").repeated(5 * 1024 * 1024 / 42);
            QElapsedTimer timer;
            timer.start();
            const QString category = classify_text(big);
            const double classify_ms = timer.nsecsElapsed() / 1e6;
            timer.restart();
            store.add_text(big, {.source_device = settings.device_name, .category = category});
            const double add_ms = timer.nsecsElapsed() / 1e6;
            timer.restart();
            store.flush_save();
            const double flush_ms = timer.nsecsElapsed() / 1e6;
            std::printf("  5 MiB text: classify_text %.2f ms; add_text %.2f ms; its flush %.2f ms\n", classify_ms,
                add_ms, flush_ms);
        }
    }

    harness.send("quit");
    writer.waitForFinished(3000);
    store.close();
    return 0;
}
