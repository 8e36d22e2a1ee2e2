// View-model figures: matching and paging for a search keystroke over a full history (2000 entries) and
// over 100 000 entries (favourites are unlimited), cold (memo missed) and memo hit; and the icon caches:
// painting every icon kind once against serving it from the cache.

#include "bench_util.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "ui/look/icons.h"
#include "controller/view_model.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace vexlo;

namespace {

const QStringList WORDS = {"встреча", "отчёт", "Проект", "договор", "счёт", "ссылка", "Hello", "world", "release",
    "build", "заметка", "адрес", "телефон", "Москва", "data", "пятница", "Invoice", "draft"};

void fill(HistoryStore& store, int count)
{
    store.items.clear();
    store.items.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString text;
        for (int w = 0; w < 8 + i % 17; ++w)
            text += WORDS[(i * 7 + w * 3) % WORDS.size()] + QLatin1Char(' ');
        text += QString::number(i);
        const int bucket = i % 10;
        const QString kind = bucket < 8 ? QStringLiteral("text")
            : bucket == 8               ? QStringLiteral("image")
                                        : QStringLiteral("attachment");
        auto item = make_clip_item(parse_clip_kind(kind).value(),
            kind == QLatin1String("text") ? text : QStringLiteral("/data/files/file_%1.png").arg(i), 1.7e9 - i,
            QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0')));
        item->category = bucket == 7 ? QStringLiteral("code") : QStringLiteral("other");
        item->is_favorite = i % 50 == 0;
        if (kind == QLatin1String("attachment"))
            item->original_name = QStringLiteral("Отчёт_%1.pdf").arg(i);
        store.items.append(item);
    }
    ++store.revision;
}

// The floor: one plain case-insensitive substring scan over the texts, no sorting, no paging.
double plain_scan_ms(const HistoryStore& store, const QString& needle)
{
    return bench::median_ms(9, [&] {
        int hits = 0;
        for (const ClipItemPtr& item : store.items)
            hits += item->content.contains(needle, Qt::CaseInsensitive) ? 1 : 0;
        if (hits < 0)
            std::printf("impossible\n");
    });
}

void bench_history(ViewModel& view, HistoryStore& store, int count)
{
    fill(store, count);
    const QString label = QStringLiteral("%1 entries").arg(count);
    const int reps = count > 10000 ? 9 : 51;
    const QStringList keystrokes = {"о", "от", "отч", "отчё", "отчёт"};
    int turn = 0;
    const auto keystroke = [&] {
        view.set_search_text(keystrokes[turn++ % keystrokes.size()]);
        view.page_items_for_kind(ViewKind::all, view.matching_items_for_kind(ViewKind::all));
    };
    const double reference = plain_scan_ms(store, QStringLiteral("отчёт"));

    // A freshly opened history: nothing remembered, every searched text folded.
    const double fresh = bench::median_ms(reps, keystroke, [&] { view.reset_for_owner_change(); });
    bench::print_ratio(QStringLiteral("%1: first search of a freshly opened history (folds every text)").arg(label),
        fresh, reference, QStringLiteral("plain scan"));
    // After a new clip arrived at the front: the memo misses, the other entries keep their folded texts.
    keystroke();
    const double first = bench::median_ms(reps, keystroke, [&] {
        auto clip = make_clip_item(ClipKind::text, QStringLiteral("Новый отчёт %1").arg(turn), 1.8e9 + turn,
            QStringLiteral("new%1").arg(turn));
        store.items.prepend(clip);
        ++store.revision;
    });
    bench::print_ratio(QStringLiteral("%1: search after a new clip arrived (cold memo)").arg(label), first, reference,
        QStringLiteral("plain scan"));
    // Cold keystroke: a new search text misses the memo; the history is unchanged since the last one.
    const double cold = bench::median_ms(reps, keystroke);
    bench::print_ratio(
        QStringLiteral("%1: search keystroke (cold memo)").arg(label), cold, reference, QStringLiteral("plain scan"));
    // A filter change without search: matching and sorting only.
    view.set_search_text(QString());
    const double filter = bench::median_ms(reps, [&] {
        view.set_content_type_filter(turn++ % 2 ? QStringLiteral("text") : QStringLiteral("all"));
        view.page_items_for_kind(view.current_kind, view.matching_items_for_kind(view.current_kind));
    });
    bench::print_figure(QStringLiteral("%1: filter change without search (cold memo)").arg(label), filter, "ms");
    view.switch_kind(ViewKind::all);
    view.set_search_text(QStringLiteral("отчёт"));
    view.matching_items_for_kind(ViewKind::all);
    const double hit = bench::median_ms(
        reps, [&] { view.page_items_for_kind(ViewKind::all, view.matching_items_for_kind(ViewKind::all)); });
    bench::print_figure(QStringLiteral("%1: repeated refresh (memo hit)").arg(label), hit, "ms");
    const double goal = count <= 2000 ? 1.0 : 20.0;
    std::printf("%s: goal cold <= %.0f ms: %s (keystroke), %s (after a new clip), %s (freshly opened)\n",
        qPrintable(label), goal, cold <= goal ? "met" : "MISSED", first <= goal ? "met" : "MISSED",
        fresh <= goal ? "met" : "MISSED");
    view.cancel_page_transition();
    view.search_refresh_timer.stop();
}

void bench_icons()
{
    const QStringList ui_kinds = {"text", "file", "image", "star", "grid", "list", "more", "trash", "settings", "close",
        "copy", "upload", "download", "refresh", "search", "preview", "next", "previous", "filter"};
    const auto paint_all = [&] {
        for (const QString& kind : ui_kinds)
            make_ui_icon(kind, 22, QColor("#687087"), true);
        for (const char* kind : {"pin", "settings", "close", "expand_window", "compact_window"})
            make_titlebar_icon(kind, 22);
        for (const char* kind : {"copy", "check", "expand", "collapse"})
            make_action_icon(kind, 16);
        for (const char* name : {"a.pdf", "b.zip", "c.docx", "d.xlsx", "e.pptx", "f.md", "g.json", "h.exe", "i.bin"})
            make_file_type_icon(name, 48);
        for (const char* kind : {"text", "code", "image"})
            make_content_type_icon(kind, 48);
        for (const bool on : {true, false}) {
            make_favorite_icon(on, Theme::dark, 25);
            make_network_status_icon(on, Theme::dark, 13);
        }
        make_icon(64);
    };
    const double painted = bench::median_ms(21, paint_all, [] { clear_icon_caches(); });
    paint_all();
    const double cached = bench::median_ms(201, paint_all);
    bench::print_figure(QStringLiteral("icons: painting each of 47 kinds once"), painted, "ms");
    bench::print_ratio(
        QStringLiteral("icons: the same 47 from the caches"), cached, painted, QStringLiteral("painting"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::print_header("view_model_bench");
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", QFile::encodeName(home.path()));
    Settings settings;
    auto store = std::make_unique<HistoryStore>();
    ViewModel view(*store, settings);
    bench_history(view, *store, 2000);
    bench_history(view, *store, 100000);
    store->items.clear();
    ++store->revision;
    bench_icons();
    return 0;
}
