// History card figures: building a page of 24 mixed cards and the cache hit when switching back; scrolling a
// list page from top to bottom (cards created and destroyed, frame time); memory with a page of 24 image cards
// on screen.

#include "bench_util.h"
#include "history/clip_item.h"
#include "controller/app_controller.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "ui/card_factory.h"
#include "ui/clip_card.h"
#include "ui/history_view_cache.h"
#include "ui/look/theme.h"
#include "ui/main_window.h"
#include "ui/main_window_probe.h"
#include "ui/virtualized_items_host.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace vexlo;

namespace {

QString write_photo(const QString& dir, int index)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((index * 37 + 120) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const QString path = dir + QStringLiteral("/photo-%1.png").arg(index);
    image.save(path);
    return path;
}

ClipItemPtr item_of(const QString& kind, const QString& content, int index)
{
    auto item = make_clip_item(
        parse_clip_kind(kind).value(), content, 1'700'000'000 - index * 60, QString(64, QLatin1Char('a')));
    item->storage_key = QStringLiteral("%1").arg(index, 32, 10, QLatin1Char('0'));
    return item;
}

ClipItems mixed_page(const QStringList& photos)
{
    ClipItems items;
    for (int i = 0; i < 24; ++i) {
        ClipItemPtr item;
        switch (i % 4) {
        case 0:
            item = item_of(QStringLiteral("text"), QStringLiteral("Заметка номер %1: ").arg(i).repeated(12), i);
            break;
        case 1:
            item = item_of(QStringLiteral("text"),
                QStringLiteral("def handler_%1(event):\n    return event.get('value', 0) * 2\n").arg(i).repeated(8), i);
            item->category = QStringLiteral("code");
            break;
        case 2:
            item = item_of(QStringLiteral("image"), photos.value(i % photos.size()), i);
            break;
        default:
            item = item_of(QStringLiteral("attachment"), QStringLiteral("/data/files/отчёт-%1.pdf").arg(i), i);
            item->original_name = QStringLiteral("отчёт-%1.pdf").arg(i);
            item->size_bytes = 180000 + i * 1000;
        }
        item->is_favorite = i % 5 == 0;
        items.append(item);
    }
    return items;
}

CardFactory::Sources card_sources(ViewMode mode)
{
    CardFactory::Sources sources;
    sources.item_key = [](const ClipItem& item) { return item.storage_key; };
    sources.is_selected = [](const QString&) { return false; };
    sources.compact_layout = [] { return false; };
    sources.view_mode = [mode] { return mode; };
    sources.theme = [] { return Theme::dark; };
    sources.sync_message = [](const ClipItem&) { return QString(); };
    return sources;
}

void drain()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir data_home; // the window's history and settings live here, never in the user's
    qputenv("LOCALAPPDATA", data_home.path().toUtf8());
    QApplication app(argc, argv);
    bench::print_header("cards_bench");
    app.setStyleSheet(app_style(Theme::dark));
    QTemporaryDir dir;
    QStringList photos;
    for (int i = 0; i < 6; ++i)
        photos << write_photo(dir.path(), i);
    const long rss_start = bench::status_kib("VmRSS:");

    // Memory with the main window shown on a page of 24 image cards (24 different photos), measured first,
    // before any other card or thumbnail exists.
    {
        QStringList page_photos;
        for (int i = 0; i < 24; ++i)
            page_photos << write_photo(dir.path(), 100 + i);
        HistoryStore store;
        for (int i = 0; i < 24; ++i)
            store.items.append(item_of(QStringLiteral("image"), page_photos[i], 100 + i));
        store.revision++;
        Settings settings;
        settings.expanded_layout = true;
        const long before = bench::status_kib("VmRSS:");
        AppController controller(store, settings);
        MainWindow window(controller);
        window.show_and_raise();
        drain();
        window.repaint();
        QScrollBar* bar = MainWindowProbe(window).scroll()->verticalScrollBar();
        bar->setValue(bar->maximum());
        drain();
        window.repaint();
        const long after = bench::status_kib("VmRSS:");
        const auto* host = qobject_cast<VirtualizedItemsHost*>(MainWindowProbe(window).view_cache()->shown_host());
        bench::print_figure(QStringLiteral("RSS with the window shown on a page of 24 image cards (%1 live cards)")
                                .arg(host ? host->materialized_count() : 0),
            after / 1024.0, QStringLiteral("MiB"));
        bench::print_figure(
            QStringLiteral("RSS growth for window and page"), (after - before) / 1024.0, QStringLiteral("MiB"));
        bench::print_figure(
            QStringLiteral("RSS of the program before the window"), rss_start / 1024.0, QStringLiteral("MiB"));
    }

    // A page of 24 mixed cards in the expanded grid, tall enough that every card is built.
    {
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.resize(600, 520); // the expanded window's history viewport
        scroll.show();
        CardFactory factory(card_sources(ViewMode::grid));
        ViewState state;
        state.expanded_layout = true;
        QHash<ViewKind, ClipItems> pages;
        pages[ViewKind::all] = mixed_page(photos);
        pages[ViewKind::text] = mixed_page(photos).mid(0, 12);
        HistoryViewCache::Sources sources;
        sources.scroll = &scroll;
        sources.view_state = [&state](ViewKind) { return state; };
        sources.page_items = [&pages](ViewKind kind) { return pages.value(kind); };
        sources.card_factory
            = [&factory](const ClipItemPtr& item) -> QWidget* { return factory.make_card_for_item(item); };
        auto refresh = [&](HistoryViewCache& cache, ViewKind kind) {
            const CardHostView view = cache.cached_items_host(kind, pages.value(kind));
            cache.replace_scroll_widget_preserving_position(
                &scroll, view.host, scroll.verticalScrollBar()->value(), view.key);
            drain();
            scroll.viewport()->repaint();
        };
        {
            HistoryViewCache warm(sources); // icons, thumbnails and highlighting are memoised after this
            refresh(warm, ViewKind::all);
        }
        int cards = 0;
        const double build = bench::median_ms(15, [&] {
            HistoryViewCache cache(sources);
            const int before = factory.cards_made();
            refresh(cache, ViewKind::all);
            cards = factory.cards_made() - before;
        });
        bench::print_figure(QStringLiteral("page of 24 mixed cards built (%1 cards, caches warm)").arg(cards), build,
            QStringLiteral("ms"));

        HistoryViewCache cache(sources);
        refresh(cache, ViewKind::all);
        refresh(cache, ViewKind::text);
        bool flip = false;
        const double hit = bench::median_ms(31, [&] {
            flip = !flip;
            refresh(cache, flip ? ViewKind::all : ViewKind::text);
        });
        bench::print_ratio(
            QStringLiteral("switching back to a cached view"), hit, build, QStringLiteral("building it"));
    }

    // Scrolling a list page from top to bottom in the compact window's viewport, one wheel step at a time.
    {
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.resize(330, 430);
        scroll.show();
        CardFactory factory(card_sources(ViewMode::list));
        const CardLayoutMetrics metrics = card_layout_metrics(false, ViewMode::list);
        auto* host = new VirtualizedItemsHost(
            mixed_page(photos), &scroll,
            [&factory](const ClipItemPtr& item) -> QWidget* { return factory.make_card_for_item(item); },
            metrics.columns, metrics.spacing, metrics.margins,
            [](const ClipItem& item) {
                return item.category == QLatin1String("code") ? 106 : item.kind == ClipKind::image ? 82 : 90;
            });
        scroll.setWidget(host);
        drain();
        const int initial = host->cards_created();
        std::vector<double> frames;
        QScrollBar* bar = scroll.verticalScrollBar();
        for (int value = 0; value <= bar->maximum(); value += 28) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(value);
            drain();
            scroll.viewport()->repaint();
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(frames.begin(), frames.end());
        bench::print_figure(QStringLiteral("scroll top to bottom: cards at the top"), initial, QStringLiteral("cards"));
        bench::print_figure(QStringLiteral("scroll top to bottom: cards created"), host->cards_created() - initial,
            QStringLiteral("cards"));
        bench::print_figure(
            QStringLiteral("scroll top to bottom: cards destroyed"), host->cards_released(), QStringLiteral("cards"));
        bench::print_figure(QStringLiteral("scroll top to bottom: live cards at the bottom"),
            host->materialized_count(), QStringLiteral("cards"));
        bench::print_figure(QStringLiteral("scroll frame time, median of %1 steps").arg(frames.size()),
            frames[frames.size() / 2], QStringLiteral("ms"));
        bench::print_figure(QStringLiteral("scroll frame time, slowest"), frames.back(), QStringLiteral("ms"));
    }

    return 0;
}
