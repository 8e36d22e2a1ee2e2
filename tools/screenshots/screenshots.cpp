// Renders the main window from a fixture history into PNG files: every theme in both layouts, and the
// empty state. Run it under a virtual X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/tests/ui/vexlo_screenshots docs/screenshots
// The program works in a private temporary data directory; it never touches the user's history.

#include "history/history_store.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/look/theme.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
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
    painter.drawPolygon(QPolygonF({QPointF(0, 400), QPointF(220, 190), QPointF(360, 320), QPointF(480, 230), QPointF(640, 400)}));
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
        auto item = make_clip_item(kind, content, now - age, QStringLiteral("%1").arg(++serial, 64, 10, QLatin1Char('0')));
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
    if (window.glass_theme() && window._liquid_screen_snapshot.isNull()) {
        // Offscreen platforms grab nothing: blur the stand-in desktop the way the window does.
        const QSize small(std::max(1, desktop.width() / 10), std::max(1, desktop.height() / 10));
        window._liquid_screen_snapshot = desktop.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                             .scaled(desktop.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        window._liquid_screen_geometry = QRect(QPoint(0, 0), desktop.size());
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
    return image.save(file);
}

}  // namespace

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
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().size() : QSize(1280, 1024);
    const QPixmap desktop = wallpaper(screen);
    QStringList written;
    bool ok = true;
    {
        HistoryStore store(QStringLiteral("local"));
        settings.theme = QStringLiteral("dark");
        app.setStyleSheet(app_style(settings.theme));
        MainWindow window(&app, store, settings);
        const QString file = output.filePath(QStringLiteral("empty-dark-compact.png"));
        ok = render(window, desktop, file) && ok;
        written << file;
    }
    HistoryStore store(QStringLiteral("local"));
    fill_history(store, home.root());
    for (const ThemeName& theme : theme_names()) {
        for (const bool expanded : {false, true}) {
            settings.theme = theme.name;
            settings.expanded_layout = expanded;
            app.setStyleSheet(app_style(theme.name));
            MainWindow window(&app, store, settings);
            const QString file = output.filePath(QStringLiteral("%1-%2.png").arg(theme.name, expanded ? "expanded" : "compact"));
            ok = render(window, desktop, file) && ok;
            written << file;
        }
    }
    QTextStream out(stdout);
    for (const QString& file : written)
        out << file << '\n';
    return ok ? 0 : 1;
}
