// Renders the main window from a fixture history into PNG files: every theme in both layouts, and the
// empty state. Run it under a virtual X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/tests/ui/vexlo_screenshots docs/screenshots
// The program works in a private temporary data directory; it never touches the user's history.

#include "controller/app_controller.h"
#include "controller/attachment_transfers.h"
#include "controller/selection.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/card_factory.h"
#include "ui/clip_card.h"
#include "ui/history_view_cache.h"
#include "ui/look/monotonic_clock.h"
#include "ui/look/theme.h"
#include "ui/look/animated_copy_button.h"
#include "ui/main_window.h"
#include "ui/main_window_probe.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QTextStream>

#include <cstdio>

using namespace vexlo;

namespace {

// A colourful stand-in desktop, so the glass theme has something to blur and shadows have a ground.
QPixmap wallpaper(const QSize& size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient ground(0, 0, size.width(), size.height());
    ground.setColorAt(0, QColor("#1F4E79"));
    ground.setColorAt(0.5, QColor("#3E7CB1"));
    ground.setColorAt(1, QColor("#8CC0A8"));
    painter.fillRect(picture.rect(), ground);
    painter.setRenderHint(QPainter::Antialiasing);
    const struct {
        QPointF centre;
        qreal radius;
        QColor colour;
    } blobs[] = {{{size.width() * 0.8, size.height() * 0.55}, 260, QColor(255, 196, 120, 200)},
        {{size.width() * 0.95, size.height() * 0.95}, 300, QColor(236, 110, 160, 170)},
        {{size.width() * 0.62, size.height() * 0.85}, 200, QColor(120, 230, 200, 170)}};
    for (const auto& blob : blobs) {
        QRadialGradient light(blob.centre, blob.radius);
        light.setColorAt(0, blob.colour);
        light.setColorAt(1, QColor(blob.colour.red(), blob.colour.green(), blob.colour.blue(), 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(light);
        painter.drawEllipse(blob.centre, blob.radius, blob.radius);
    }
    return picture;
}

QString write_image(const QString& dir, const QString& name, const QColor& top, const QColor& bottom)
{
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, top);
    sky.setColorAt(1, bottom);
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(470, 110), 50, 50);
    painter.setBrush(QColor(30, 60, 50));
    painter.drawPolygon(
        QPolygonF({QPointF(0, 400), QPointF(220, 190), QPointF(360, 320), QPointF(480, 230), QPointF(640, 400)}));
    painter.end();
    const QString path = dir + QLatin1Char('/') + name;
    image.save(path);
    return path;
}

void fill_history(HistoryStore& store, const QString& image_dir)
{
    const double now = QDateTime::currentSecsSinceEpoch();
    int serial = 0;
    const auto add = [&](const QString& kind, const QString& content, double age, const QString& category,
                         bool favorite = false, const QString& name = QString(), qint64 size = 0) {
        auto item = make_clip_item(parse_clip_kind(kind).value(), content, now - age,
            QStringLiteral("%1").arg(++serial, 64, 10, QLatin1Char('0')));
        item->category = category;
        item->is_favorite = favorite;
        item->favorite_created = favorite ? now - age / 2 : 0;
        item->original_name = name;
        item->size_bytes = size;
        store.items.append(item);
    };
    add("text", "Встреча перенесена на четверг, 15:00. Не забудь презентацию и отчёт по продажам.", 60, "other", true);
    add("text", "https://example.com/docs/getting-started#install", 300, "link");
    add("image", write_image(image_dir, "sunset.png", QColor("#F6A96B"), QColor("#7B4B94")), 900, "screenshot");
    add("text", "def greet(name: str) -> str:\n    return f\"Привет, {name}!\"\n\nprint(greet(\"мир\"))", 1500, "code");
    add("attachment", "/tmp/Отчёт_за_квартал.pdf", 2400, "other", false, "Отчёт_за_квартал.pdf", 2457600);
    add("text", "+7 (912) 345-67-89", 4000, "phone");
    add("image", write_image(image_dir, "lake.png", QColor("#7FC8F8"), QColor("#2E6F95")), 7000, "other", true);
    add("text", "team@example.org", 9000, "email");
    add("attachment", "/tmp/design-assets.zip", 12000, "other", false, "design-assets.zip", 18350080);
    add("text", "Иван Петров", 20000, "name");
    add("text",
        "Длинная заметка: список дел на неделю — обновить зависимости, проверить сборку, подготовить выпуск, "
        "написать заметки к выпуску и разослать их команде.",
        40000, "long_text");
    add("text", "SELECT id, name FROM users WHERE active = 1 ORDER BY name;", 90000, "code");
    store.save();
}

bool render(MainWindow& window, const QPixmap& desktop, const QString& file)
{
    window.show_and_raise();
    const MainWindowProbe probe(window);
    if (window.glass_theme() && probe.liquid_screen_snapshot().isNull()) {
        // Offscreen platforms grab nothing: blur the stand-in desktop the way the window does.
        const QSize small(std::max(1, desktop.width() / 10), std::max(1, desktop.height() / 10));
        probe.liquid_screen_snapshot() = desktop.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                             .scaled(desktop.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        probe.liquid_screen_geometry() = QRect(QPoint(0, 0), desktop.size());
    }
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    window.apply_theme_effects();
    window.update_liquid_backdrop_from_snapshot();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QRect frame = window.geometry();
    QImage image = desktop.copy(frame).toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, window.grab());
    painter.end();
    window.hide();
    // The next glass window grabs the screen: the desktop behind this one is repainted first, or the
    // picture of this window would show through the next one's blurred backdrop.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    return image.save(file);
}

// A popup window composed over the desktop behind it, as it appears on screen.
bool render_popup(QWidget* popup, const QPixmap& desktop, const QString& file)
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    QImage image = desktop.copy(popup->geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, popup->grab());
    painter.end();
    popup->close();
    return image.save(file);
}

ClipCard* card_of(MainWindow& window, const ClipItemPtr& item)
{
    for (ClipCard* card : MainWindowProbe(window).view_cache()->shown_host()->findChildren<ClipCard*>())
        if (card->item == item)
            return card;
    return nullptr;
}

ClipItemPtr first_of_kind(const HistoryStore& store, ClipKind kind, const QString& category = QString())
{
    for (const ClipItemPtr& item : store.items)
        if (item->kind == kind && (category.isEmpty() || item->category == category))
            return item;
    return nullptr;
}

// One card of the page is selected, so every picture shows the selection too.
void select_one(MainWindow& window, const HistoryStore& store)
{
    Selection& selection = window.controller().selection();
    selection.clear();
    selection.set_mode(true);
    selection.insert(window.item_key(*store.items.at(1)));
    window.refresh();
}

// The selection bar with texts and an image chosen, and a rapid-copy set of two cards whose borders are
// half way round (their clocks held one second after the set's start).
bool render_copy_back(QApplication& app, HistoryStore& store, Settings& settings, const QPixmap& desktop,
    const QDir& output, QStringList& written)
{
    bool ok = true;
    for (const auto& [theme, expanded] : {std::pair {Theme::dark, false}, std::pair {Theme::light, true}}) {
        settings.theme = theme;
        settings.expanded_layout = expanded;
        settings.view_mode = ViewMode::grid;
        app.setStyleSheet(app_style(theme));
        AppController controller(store, settings);
        MainWindow window(controller);
        ClipItems chosen;
        for (const ClipKind kind : {ClipKind::text, ClipKind::image})
            for (const ClipItemPtr& item : store.items)
                if (item->kind == kind && chosen.size() < (kind == ClipKind::text ? 2 : 3))
                    chosen.append(item);
        controller.start_multi_select(chosen.first());
        for (const ClipItemPtr& item : chosen)
            controller.toggle_item_selection(item, true);
        const QString file = output.filePath(
            QStringLiteral("selection-%1-%2.png").arg(theme_name(theme), expanded ? "expanded" : "compact"));
        ok = render(window, desktop, file) && ok;
        written << file;
    }

    settings.theme = Theme::dark;
    settings.expanded_layout = true;
    app.setStyleSheet(app_style(settings.theme));
    AppController controller(store, settings);
    MainWindow window(controller);
    window.show_and_raise();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const MainWindowProbe probe(window);
    QStringList keys;
    for (const ClipItemPtr& item : store.items) {
        ClipCard* card = card_of(window, item);
        if (!card || keys.size() == 2)
            continue;
        card->copy_button->click();
        keys << window.item_key(*item);
    }
    for (const QString& key : keys)
        for (AnimatedCopyButton* button : probe.card_factory()->copy_buttons_for(key)) {
            const double held = button->animation_started_at() + 1.0;
            button->set_clock([held] { return held; });
            button->advance_animation();
        }
    const QString file = output.filePath(QStringLiteral("rapid-copy-dark-expanded.png"));
    ok = keys.size() == 2 && render(window, desktop, file) && ok;
    written << file;
    return ok;
}

// The text and image previews a card opens, and a file card while its upload runs.
bool render_card_extras(QApplication& app, HistoryStore& store, Settings& settings, const QPixmap& desktop,
    const QDir& output, QStringList& written)
{
    bool ok = true;
    for (const ThemeName& theme : theme_names()) {
        settings.theme = theme.theme;
        settings.expanded_layout = false;
        settings.view_mode = ViewMode::grid;
        app.setStyleSheet(app_style(theme.theme));
        AppController controller(store, settings);
        MainWindow window(controller);
        window.show_and_raise();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();

        const ClipItemPtr text = first_of_kind(store, ClipKind::text, QStringLiteral("long_text"));
        const ClipItemPtr image = first_of_kind(store, ClipKind::image);
        for (const auto& [item, name] :
            {std::pair {text, QStringLiteral("text")}, std::pair {image, QStringLiteral("image")}}) {
            ClipCard* card = item ? card_of(window, item) : nullptr;
            if (!card) {
                ok = false;
                continue;
            }
            if (name == QLatin1String("text"))
                card->show_text_preview(card);
            else
                card->show_image_preview(card);
            QWidget* popup = name == QLatin1String("text") ? static_cast<QWidget*>(card->text_preview())
                                                           : static_cast<QWidget*>(card->image_preview());
            const QString file
                = output.filePath(QStringLiteral("preview-%1-%2.png").arg(name, theme_name(theme.theme)));
            ok = popup && render_popup(popup, desktop, file) && ok;
            written << file;
        }
        window.hide();
        for (int i = 0; i < 10; ++i) // the desktop repaints before the window grabs it again
            QApplication::processEvents();

        // An upload at 45 % that began long enough ago for the line to have caught up.
        const MainWindowProbe probe(window);
        probe.tab(ViewKind::attachment)->click();
        const ClipItemPtr file_item = first_of_kind(store, ClipKind::attachment);
        TransferState state;
        state.total = file_item ? file_item->size_bytes : 0;
        state.done = state.total * 45 / 100;
        state.started_at = monotonic_seconds() - 5;
        const QString key = file_item ? attachment_transfer_key(*file_item) : QString();
        controller.transfers().update_attachment_transfer(key, state); // reaches every card of the key
        const QString file = output.filePath(QStringLiteral("upload-%1-compact.png").arg(theme_name(theme.theme)));
        ok = render(window, desktop, file) && ok;
        written << file;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: vexlo_screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QDir output(arguments[1]);
    if (!QDir().mkpath(output.absolutePath())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(output.absolutePath()));
        return 1;
    }

    vexlo::test::TempDataHome home;
    Settings settings;
    const QSize screen
        = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().size() : QSize(1280, 1024);
    const QPixmap desktop = wallpaper(screen);
    // On a real X server the stand-in desktop is put on the screen, so the glass window blurs what it
    // actually grabs; offscreen platforms grab nothing and get the same picture handed over instead.
    QLabel desktop_window;
    desktop_window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    desktop_window.setPixmap(desktop);
    desktop_window.setGeometry(QRect(QPoint(0, 0), screen));
    desktop_window.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    QStringList written;
    bool ok = true;
    {
        HistoryStore store(QStringLiteral("local"));
        settings.theme = Theme::dark;
        app.setStyleSheet(app_style(settings.theme));
        AppController controller(store, settings);
        MainWindow window(controller);
        const QString file = output.filePath(QStringLiteral("empty-dark-compact.png"));
        ok = render(window, desktop, file) && ok;
        written << file;
    }
    HistoryStore store(QStringLiteral("local"));
    fill_history(store, home.root());
    for (const ThemeName& theme : theme_names()) {
        for (const bool expanded : {false, true}) {
            for (const ViewMode mode : {ViewMode::grid, ViewMode::list}) {
                settings.theme = theme.theme;
                settings.expanded_layout = expanded;
                settings.view_mode = mode;
                app.setStyleSheet(app_style(theme.theme));
                AppController controller(store, settings);
                MainWindow window(controller);
                select_one(window, store);
                const QString file
                    = output.filePath(QStringLiteral("%1-%2%3.png")
                                          .arg(theme_name(theme.theme), expanded ? "expanded" : "compact",
                                              mode == ViewMode::list ? "-list" : ""));
                ok = render(window, desktop, file) && ok;
                written << file;
            }
        }
    }
    ok = render_card_extras(app, store, settings, desktop, output, written) && ok;
    ok = render_copy_back(app, store, settings, desktop, output, written) && ok;
    QTextStream out(stdout);
    for (const QString& file : written)
        out << file << '\n';
    return ok ? 0 : 1;
}
