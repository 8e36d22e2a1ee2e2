// Time from a favourite hotkey press to its text arriving in another application (X11, a window manager
// and the test suite's target program), median of 20, split into the fixed delay before the keys and
// the rest. The press moment is the raw key event of the hotkey's key; the arrival is the target's own
// report, both on CLOCK_MONOTONIC. A quick paste of an entry (85 ms + 100 ms fixed) is timed the same way.

#include "bench_util.h"
#include "controller/controller_probes.h"
#include "controller/hotkey_controller.h"
#include "controller/paste_automation.h"
#include "controller/paste_hotkeys.h"
#include "controller/smart_paste_sequence.h"
#include "desktop_session.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vexlo;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::print_header("paste_bench");
    test::WindowManager wm;
    test::TempDataHome home;
    HistoryStore store;
    ClipItemPtr item = make_clip_item(ClipKind::text, QStringLiteral("Favourite text"), 1, QString());
    item->is_favorite = true;
    item->favorite_hotkey = QStringLiteral("Ctrl+Alt+1");
    store.items.append(item);
    Settings settings;

    KeyboardParts parts = real_keyboard_parts();
    const std::unique_ptr<ClipboardWriter> writer = open_clipboard_writer();
    RawKeyObserver* observer = parts.key_observer.get();
    if (!parts.keys->available() || !parts.hotkeys->available() || !observer->available()) {
        std::printf("paste_bench: no X11 keys here, skipped\n");
        return 0;
    }
    auto paste = std::make_unique<PasteAutomation>(*writer, *parts.keys, *parts.focus, nullptr);
    auto smart = std::make_unique<SmartPasteSequence>(*writer, *parts.keys, *parts.hotkeys, *parts.focus);
    HotkeyController hotkeys(store, settings, *parts.hotkeys, *observer, *parts.focus, *paste, *smart, nullptr);
    HotkeyControllerProbe {hotkeys}.setup_hotkey();

    test::PasteTarget target;
    if (!wm.running() || !target.start()) {
        std::printf("paste_bench: no window manager or target, skipped\n");
        return 1;
    }

    qint64 pressed_at = 0;
    QObject::connect(observer, &RawKeyObserver::key_event, &app, [&](const RawKeyEvent& event) {
        if (event.down && !event.synthetic && event.key == Qt::Key_1)
            pressed_at = test::monotonic_ns();
    });

    qint64 triggered_at = 0, keys_sent_at = 0;
    QObject::connect(
        parts.hotkeys.get(), &GlobalHotkeys::triggered, &app, [&] { triggered_at = test::monotonic_ns(); });
    QObject::connect(paste.get(), &PasteAutomation::paste_sent, &app, [&] { keys_sent_at = test::monotonic_ns(); });

    constexpr int rounds = 20;
    std::vector<double> hotkey_ms, quick_ms, to_trigger_ms, to_keys_ms, to_arrival_ms;
    for (int i = 0; i < rounds; ++i) {
        target.clear();
        pressed_at = 0;
        test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+1")});
        if (!test::wait_until([&] { return !target.pastes.isEmpty() && pressed_at != 0; }, 10000)) {
            std::printf("paste_bench: a hotkey paste did not arrive\n");
            return 1;
        }
        const qint64 arrived_at = target.pastes.constFirst().at_ns;
        hotkey_ms.push_back((arrived_at - pressed_at) / 1e6);
        to_trigger_ms.push_back((triggered_at - pressed_at) / 1e6);
        to_keys_ms.push_back((keys_sent_at - triggered_at) / 1e6);
        to_arrival_ms.push_back((arrived_at - keys_sent_at) / 1e6);
    }
    for (int i = 0; i < rounds; ++i) {
        target.clear();
        const qint64 chosen_at = test::monotonic_ns();
        paste->quick_paste_item(item);
        if (!test::wait_until([&] { return !target.pastes.isEmpty(); }, 10000)) {
            std::printf("paste_bench: a quick paste did not arrive\n");
            return 1;
        }
        quick_ms.push_back((target.pastes.constFirst().at_ns - chosen_at) / 1e6);
    }
    hotkeys.unregister_hotkeys();

    const double fixed_hotkey = PasteAutomation::paste_keys_delay_ms;
    const double fixed_quick = PasteAutomation::quick_paste_delay_ms + PasteAutomation::paste_keys_delay_ms;
    const double hotkey = median(hotkey_ms), quick = median(quick_ms);
    std::printf("favourite hotkey press to text in the target (median of %d): %.3f ms = %.0f ms fixed delay + %.3f ms "
                "rest, goal rest < 15 ms: %s\n",
        rounds, hotkey, fixed_hotkey, hotkey - fixed_hotkey, hotkey - fixed_hotkey < 15 ? "met" : "MISSED");
    std::printf("  of the rest: key event to hotkey %.3f ms; hotkey to keys sent %.3f ms beyond the fixed delay; keys "
                "sent to text shown %.3f ms (medians)\n",
        median(to_trigger_ms), median(to_keys_ms) - fixed_hotkey, median(to_arrival_ms));
    std::printf("quick paste of an entry to text in the target (median of %d): %.3f ms = %.0f ms fixed delays + "
                "%.3f ms rest, goal rest < 15 ms: %s\n",
        rounds, quick, fixed_quick, quick - fixed_quick, quick - fixed_quick < 15 ? "met" : "MISSED");
    std::fflush(stdout);
    return 0;
}
