// Quick paste popup figures on the X server: the time from the quick menu trigger to the end of the
// popup's first painted frame with a history of 2000 entries (texts, code, images, files), the first
// opening (previews decoded) apart from the median of 20 later ones, and the memory the open popup adds.

#include "bench_util.h"
#include "controller/app_controller.h"
#include "controller/hotkey_controller.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "ui/look/theme.h"
#include "ui/main_window.h"
#include "ui/quick_paste_popup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <vector>

using namespace vexlo;

namespace {

constexpr int entries = 2000;
constexpr int repetitions = 20;

QString write_photo(const QString& dir, int index)
{
    QImage image(1600, 900, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1600, 900);
    gradient.setColorAt(0, QColor::fromHsv((index * 41) % 360, 150, 220));
    gradient.setColorAt(1, QColor::fromHsv((index * 41 + 140) % 360, 200, 110));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const QString path = dir + QStringLiteral("/photo-%1.png").arg(index);
    image.save(path);
    return path;
}

// Newest first: every 5th an image, every 7th a file, every 3rd text code, the rest prose.
void fill_history(HistoryStore& store, const QString& dir)
{
    QStringList photos;
    for (int i = 0; i < 8; ++i)
        photos.append(write_photo(dir, i));
    for (int i = 0; i < entries; ++i) {
        const double created = 1'700'000'000.0 - i * 30;
        const QString digest = QStringLiteral("%1").arg(i, 64, 10, QLatin1Char('0'));
        ClipItemPtr item;
        if (i % 5 == 1) {
            item = make_clip_item(ClipKind::image, photos.at(i % photos.size()), created, digest);
        } else if (i % 7 == 2) {
            item = make_clip_item(ClipKind::attachment, dir + QStringLiteral("/report-%1.pdf").arg(i), created, digest);
            item->size_bytes = 40'000 + i;
        } else if (i % 3 == 0) {
            item = make_clip_item(ClipKind::text,
                QStringLiteral("def handler_%1(event):\n    return event.get('value', 0) * 2\n").arg(i), created,
                digest);
            item->category = QStringLiteral("code");
        } else {
            item = make_clip_item(ClipKind::text,
                QStringLiteral("Заметка номер %1 о встрече и планах на неделю. ").arg(i).repeated(6), created, digest);
        }
        item->source_device = QStringLiteral("Laptop-%1").arg(i % 3);
        store.items.append(item);
    }
}

// Watches the popup's window: the end of the first expose or update that painted the popup.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(MainWindow& window)
        : _window(window)
    {
    }

    // Starts watching; `clock` runs from the trigger.
    void arm(const QElapsedTimer* clock)
    {
        _clock = clock;
        _painted = false;
        _done = false;
    }
    bool done() const { return _done; }
    // Nanoseconds from the trigger to the end of the first frame.
    qint64 done_ns = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QuickPastePopup* popup = _window.quick_paste_popup();
        if (_done || !popup)
            return false;
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == popup) {
            _painted = true;
            return false;
        }
        if (!_inside && (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)
            && watched == popup->windowHandle()) {
            // The window handles it here, so that the time is taken when its frame is painted and flushed.
            _inside = true;
            const bool handled = watched->event(event);
            _inside = false;
            if (_painted && _clock) {
                _done = true;
                done_ns = _clock->nsecsElapsed();
            }
            return handled;
        }
        return false;
    }

private:
    MainWindow& _window;
    const QElapsedTimer* _clock = nullptr;
    bool _painted = false;
    bool _done = false;
    bool _inside = false;
};

bool turn_until(const std::function<bool()>& condition, int timeout_ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::print_header("quick_paste_bench");
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", home.path().toUtf8());
    QTemporaryDir files;
    Settings settings;
    settings.theme = Theme::dark;
    app.setStyleSheet(app_style(settings.theme));
    HistoryStore store;
    fill_history(store, files.path());
    AppController controller(store, settings);
    MainWindow window(controller);
    if (!controller.paste_hotkeys()) {
        std::printf("no hotkeys on this platform\n");
        return 1;
    }
    HotkeyController& trigger = controller.paste_hotkeys()->hotkeys();
    FirstFrame frame(window);
    app.installEventFilter(&frame);

    // One opening: closes what is open, waits `pause_ms` (the window builds the next popup ahead 400 ms
    // after one closed), then triggers; the time to the first frame and the memory the popup added.
    const auto open_once = [&](int pause_ms, double* ms, long* kib) {
        QPointer<QuickPastePopup> previous = window.quick_paste_popup();
        if (previous)
            previous->close();
        turn_until([&] { return !previous; });
        settle(pause_ms);
        const long before = bench::status_kib("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        frame.arm(&timer);
        trigger.handle_quick_menu_trigger();
        if (!turn_until([&] { return frame.done(); }))
            return false;
        *ms = double(frame.done_ns) / 1e6;
        settle(60);
        *kib = bench::status_kib("VmRSS:") - before;
        return true;
    };

    // The very first opening, before the window had a turn of its event loop to build one ahead.
    double first_ms = 0;
    long first_kib = 0;
    bool ok = open_once(0, &first_ms, &first_kib);
    std::vector<double> ahead, on_the_spot;
    std::vector<long> added;
    for (int run = 0; ok && run < repetitions; ++run) {
        double ms = 0;
        long kib = 0;
        ok = open_once(700, &ms, &kib); // the popup built ahead
        ahead.push_back(ms);
        ok = ok && open_once(10, &ms, &kib); // a trigger right after: built on the spot
        on_the_spot.push_back(ms);
        added.push_back(kib);
    }
    if (!ok) {
        std::printf("the popup never painted\n");
        return 1;
    }
    const auto median = [](auto values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    bench::print_figure(QStringLiteral("quick paste trigger to first frame, 2000 entries, first opening"), first_ms,
        QStringLiteral("ms"));
    bench::print_figure(QStringLiteral("quick paste trigger to first frame, 2000 entries, built ahead, median of 20"),
        median(ahead), QStringLiteral("ms"));
    bench::print_figure(
        QStringLiteral("quick paste trigger to first frame, 2000 entries, built on the spot, median of 20"),
        median(on_the_spot), QStringLiteral("ms"));
    bench::print_figure(
        QStringLiteral("memory added by the open popup, first opening"), double(first_kib), QStringLiteral("KiB"));
    bench::print_figure(
        QStringLiteral("memory added by an open popup, median of 20"), double(median(added)), QStringLiteral("KiB"));
    if (window.quick_paste_popup())
        window.quick_paste_popup()->close();
    controller.shut_down();
    return 0;
}
