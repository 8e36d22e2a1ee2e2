// Adding figures: a new screenshot compared with 160 cached image entries, signing large JPEG files, a
// re-copied text with its flush, and the memory the store keeps after many images.

#include "bench_util.h"
#include "history/history_store.h"
#include "settings/paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace vexlo;

namespace {

// A desktop-like picture: a gradient backdrop, windows with title bars and lines of text; every variant
// differs in layout and colour, so no two look the same.
QImage screenshot(int variant, int width = 1920, int height = 1080)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient backdrop(0, 0, width, height);
    backdrop.setColorAt(0, QColor::fromHsv((variant * 37) % 360, 120, 200));
    backdrop.setColorAt(1, QColor::fromHsv((variant * 37 + 120) % 360, 160, 60));
    painter.fillRect(image.rect(), backdrop);
    QRandomGenerator random(quint32(variant) * 7919u + 1);
    for (int w = 0; w < 4; ++w) {
        const QRect frame(random.bounded(width / 2), random.bounded(height / 2), width / 3 + random.bounded(width / 3),
            height / 3 + random.bounded(height / 3));
        painter.fillRect(frame, QColor::fromHsv(random.bounded(360), 30, 250 - random.bounded(60)));
        painter.fillRect(
            QRect(frame.topLeft(), QSize(frame.width(), 28)), QColor::fromHsv(random.bounded(360), 180, 150));
        painter.setPen(QColor(30, 30, 40));
        for (int line = 0; line * 18 + 40 < frame.height(); ++line)
            painter.drawText(frame.left() + 12, frame.top() + 48 + line * 18,
                QStringLiteral("Строка %1 окна %2: clipboard history %3").arg(line).arg(w).arg(variant));
    }
    painter.end();
    return image;
}

// A photo-like picture: colour fields with sensor-like noise of up to `noise` levels; the noise decides
// the size of the JPEG and with it the share of entropy decoding, which no reduced decode can skip.
QImage photo(int width, int height, int noise)
{
    QImage image = screenshot(99, width, height);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(2 * noise + 1)) - noise;
            const QRgb p = row[x];
            row[x] = qRgb(
                std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255), std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

double rss_mib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void new_screenshot_against_the_window()
{
    HistoryStore store;
    for (int i = 0; i < 160; ++i)
        store.add_image(screenshot(1000 + i, 480, 270));
    std::vector<QImage> incoming;
    for (int i = 0; i < 11; ++i)
        incoming.push_back(screenshot(i));
    // Interleaved, so both figures see the same machine state.
    std::vector<double> encode_samples;
    std::vector<double> add_samples;
    for (const QImage& image : incoming) {
        QElapsedTimer timer;
        timer.start();
        encode(image, "PNG");
        encode_samples.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        store.add_image(image);
        add_samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(encode_samples.begin(), encode_samples.end());
    std::sort(add_samples.begin(), add_samples.end());
    bench::print_ratio(QStringLiteral("add_image of a new 1920x1080 screenshot, 160 cached images"),
        add_samples[add_samples.size() / 2], encode_samples[encode_samples.size() / 2],
        QStringLiteral("its PNG encoding"), 1.3);
    store.flush_save();
}

// After a restart, the first new screenshot is compared with every stored image: it should cost what any
// later one costs, however many images the history holds.
void first_image_after_a_restart(int stored)
{
    QTemporaryDir home;
    const QByteArray previous = qgetenv("LOCALAPPDATA");
    qputenv("LOCALAPPDATA", QFile::encodeName(home.path()));
    {
        HistoryStore store;
        for (int i = 0; i < stored; ++i)
            store.add_image(screenshot(3000 + i, 800, 600));
        store.close();
    }
    std::vector<double> first, later;
    int decoded = 0;
    for (int round = 0; round < 3; ++round) {
        HistoryStore store; // a restart
        QElapsedTimer timer;
        timer.start();
        store.add_image(screenshot(7000 + round * 10, 800, 600));
        first.push_back(timer.nsecsElapsed() / 1e6);
        decoded += store.signatures_decoded();
        for (int i = 1; i < 4; ++i) {
            timer.restart();
            store.add_image(screenshot(7000 + round * 10 + i, 800, 600));
            later.push_back(timer.nsecsElapsed() / 1e6);
        }
        // The next restart finds the same history.
        for (int i = 0; i < 4 && !store.items.isEmpty(); ++i)
            store.remove(store.items.first());
        store.close();
    }
    std::sort(first.begin(), first.end());
    std::sort(later.begin(), later.end());
    bench::print_ratio(QStringLiteral("first 800x600 image after a restart, %1 images stored (%2 files decoded)")
                           .arg(stored)
                           .arg(decoded),
        first[first.size() / 2], later[later.size() / 2], QStringLiteral("a later image in the same run"), 1.3);
    qputenv("LOCALAPPDATA", previous);
}

void signing_large_jpegs(int noise, const QString& kind)
{
    HistoryStore store;
    const QByteArray jpeg = encode(photo(4000, 3000, noise), "JPEG", 90);
    QStringList files;
    for (int i = 0; i < 16; ++i) {
        files.append(images_dir() + QStringLiteral("/photo-%1.jpg").arg(i));
        QFile file(files.last());
        file.open(QIODevice::WriteOnly);
        file.write(jpeg);
    }
    const double full_ms = bench::median_ms(9, [&] { QImageReader(files.first()).read(); });
    const double reduced_ms = bench::median_ms(9, [&] {
        QImageReader reader(files.first());
        reader.setScaledSize(QSize(500, 375));
        reader.read();
    });
    // 160 signatures of files the cache does not know; an owner switch empties the cache between rounds.
    std::vector<double> samples;
    for (int round = 0; round < 10; ++round) {
        store.switch_owner(round % 2 ? QStringLiteral("local") : QStringLiteral("bench"));
        for (const QString& path : std::as_const(files)) {
            QElapsedTimer timer;
            timer.start();
            store.image_signature(path);
            samples.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::sort(samples.begin(), samples.end());
    const QString name = QStringLiteral("signing an uncached 4000x3000 JPEG, %1 (%2 KiB), 160 files")
                             .arg(kind)
                             .arg(jpeg.size() / 1024);
    bench::print_ratio(name, samples[samples.size() / 2], full_ms, QStringLiteral("decoding it at full size"), 0.25);
    bench::print_ratio(QStringLiteral("  the same, against the decoder's own eighth-size decode"),
        samples[samples.size() / 2], reduced_ms, QStringLiteral("decoding at 500x375"));
    store.switch_owner(QStringLiteral("local"));
    for (const QString& path : std::as_const(files))
        QFile::remove(path);
}

void text_recopy_with_flush()
{
    HistoryStore store;
    for (int i = 0; i < 2000; ++i)
        store.add_text(QStringLiteral("history entry number %1 with some words in it").arg(i));
    store.flush_save();
    int next = 0;
    const double ms = bench::median_ms(31, [&] {
        store.add_text(QStringLiteral("history entry number %1 with some words in it").arg(next++ * 61 % 2000));
        store.flush_save();
    });
    bench::print_figure(
        QStringLiteral("add_text re-copying an entry of 2000, with its flush"), ms, QStringLiteral("ms"));
}

void memory_after_many_images()
{
    HistoryStore store(QStringLiteral("memory"));
    const double before = rss_mib();
    for (int i = 0; i < 200; ++i)
        store.add_image(screenshot(5000 + i));
    store.flush_save();
    const double after = rss_mib();
    bench::print_figure(QStringLiteral("RSS after adding 200 1920x1080 images"), after, QStringLiteral("MiB"));
    bench::print_figure(QStringLiteral("RSS growth while adding them (one decoded image is 7.9 MiB)"), after - before,
        QStringLiteral("MiB"));
    bench::print_figure(QStringLiteral("entries kept"), double(store.items.size()), QString());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", QFile::encodeName(home.path()));
    QGuiApplication app(argc, argv); // fonts for the drawn text
    bench::print_header("history_add_bench");
    new_screenshot_against_the_window();
    for (const int stored : {50, 100, 150})
        first_image_after_a_restart(stored);
    signing_large_jpegs(2, QStringLiteral("smooth photo"));
    signing_large_jpegs(8, QStringLiteral("detailed photo"));
    text_recopy_with_flush();
    memory_after_many_images();
    return 0;
}
