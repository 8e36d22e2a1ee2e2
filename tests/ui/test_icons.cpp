#include "test_env.h"
#include "ui/look/icons.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace vexlo;

namespace {

// The image of an icon at the render ratio (2 here: the offscreen screen has ratio 1).
QImage icon_image(const QIcon& icon, int size)
{
    return sharp_icon_pixmap(icon, size).toImage();
}

// The device pixel at a point given in fractions of the logical size.
QColor at(const QImage& image, qreal x, qreal y)
{
    return image.pixelColor(
        qMin(image.width() - 1, int(x * image.width())), qMin(image.height() - 1, int(y * image.height())));
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void init() { clear_icon_caches(); }

    void render_ratio()
    {
        QCOMPARE(hidpi_render_ratio(), 2.0);
        const QPixmap pixmap = hidpi_pixmap(22, 7.3);
        QCOMPARE(pixmap.size(), QSize(44, 15));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        QCOMPARE(icon_image(make_ui_icon("close", 22), 22).size(), QSize(44, 44));
    }

    // Points that each glyph must cover (opaque, in its colour) or leave clear.
    void glyph_pixels_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QColor>("expected"); // transparent for "nothing painted here"
        const QColor clear = Qt::transparent;
        const QColor ink("#112233");
        QTest::newRow("ui close centre") << "ui"
                                         << "close" << QPointF(0.5, 0.5) << ink;
        QTest::newRow("ui close corner") << "ui"
                                         << "close" << QPointF(0.05, 0.5) << clear;
        QTest::newRow("ui grid gap") << "ui"
                                     << "grid" << QPointF(0.48, 0.48) << clear;
        QTest::newRow("ui grid square edge") << "ui"
                                             << "grid" << QPointF(0.165, 0.3) << ink;
        QTest::newRow("ui more dot") << "ui"
                                     << "more" << QPointF(0.5, 0.27) << ink;
        QTest::newRow("ui more between dots") << "ui"
                                              << "more" << QPointF(0.5, 0.39) << clear;
        QTest::newRow("ui search handle") << "ui"
                                          << "search" << QPointF(0.75, 0.75) << ink;
        QTest::newRow("ui search inside lens") << "ui"
                                               << "search" << QPointF(0.4, 0.4) << clear;
        QTest::newRow("ui refresh arrow head") << "ui"
                                               << "refresh" << QPointF(0.78, 0.29) << ink;
        QTest::newRow("title pin body") << "titlebar"
                                        << "pin" << QPointF(0.5, 0.3) << ink;
        QTest::newRow("title pin beside") << "titlebar"
                                          << "pin" << QPointF(0.15, 0.3) << clear;
        QTest::newRow("title gear hole") << "titlebar"
                                         << "settings" << QPointF(0.5, 0.5) << clear;
        QTest::newRow("title gear tooth") << "titlebar"
                                          << "settings" << QPointF(0.5, 0.1) << ink;
        QTest::newRow("title gear between teeth")
            << "titlebar"
            << "settings" << QPointF(0.5 + 0.42 * 0.3827, 0.5 - 0.42 * 0.9239) << clear;
        QTest::newRow("action check stroke") << "action"
                                             << "check" << QPointF(6.0 / 16, 10.9 / 16) << ink;
        QTest::newRow("action copy inside") << "action"
                                            << "copy" << QPointF(0.55, 0.6) << clear;
    }

    void glyph_pixels()
    {
        QFETCH(QString, family);
        QFETCH(QString, kind);
        QFETCH(QPointF, point);
        QFETCH(QColor, expected);
        const QColor ink("#112233");
        const QIcon icon = family == "ui" ? make_ui_icon(kind, 22, ink, true)
            : family == "titlebar"        ? make_titlebar_icon(kind, 22, ink)
                                          : make_action_icon(kind, 16, ink);
        const QColor actual = at(icon_image(icon, family == "action" ? 16 : 22), point.x(), point.y());
        if (expected.alpha() == 0) {
            QCOMPARE(actual.alpha(), 0);
        } else {
            QCOMPARE(actual.alpha(), 255);
            QCOMPARE(actual.rgb(), expected.rgb());
        }
    }

    void badges_and_tiles()
    {
        const QImage pdf = icon_image(make_file_type_icon("Report.PDF", 48), 48);
        QCOMPARE(at(pdf, 0.5, 0.06).name(), QStringLiteral("#fde8ea"));
        QCOMPARE(at(pdf, 0.45, 0.3).name(), QStringLiteral("#ef4444"));
        QCOMPARE(at(pdf, 0.66, 0.22).name(), QStringLiteral("#fde8ea")); // the cut corner
        // Pixel font: font pixels of 2 logical px, "PDF" 22 px wide, centred on the badge.
        const qreal top = (0.56 + 0.145) * 48 - 5;
        QCOMPARE(pdf.pixelColor(int(14 * 2), int((top + 1) * 2)).name(), QStringLiteral("#ef4444")); // P, row 0, col 0
        QCOMPARE(pdf.pixelColor(int(17 * 2), int((top + 1) * 2)).name(), QStringLiteral("#ffffff")); // P, row 0, col 2
        QCOMPARE(pdf.pixelColor(int(12 * 2), int((top + 1) * 2)).name(), QStringLiteral("#ffffff")); // left of the text

        const QImage archive = icon_image(make_file_type_icon("archive.tar.gz", 48), 48);
        QCOMPARE(at(archive, 0.5, 0.06).name(), QStringLiteral("#eef0f4"));
        const QImage image_tile = icon_image(make_content_type_icon("image", 48), 48);
        QCOMPARE(at(image_tile, 0.315, 0.295).name(), QStringLiteral("#35a853"));
        QCOMPARE(at(image_tile, 0.5, 0.1).name(), QStringLiteral("#e4f7e8"));
        const QImage code_tile = icon_image(make_content_type_icon("code", 48), 48);
        QCOMPARE(at(code_tile, 0.5, 0.5).name(), QStringLiteral("#5f49e8")); // the slash

        const QImage app = sharp_icon_pixmap(make_icon(64), 64).toImage();
        QCOMPARE(at(app, 0.5, 0.6).name(), QStringLiteral("#f8fafc")); // board
        QCOMPARE(at(app, 0.5, 0.26).name(), QStringLiteral("#7c5cfc")); // clip
        QCOMPARE(at(app, 0.1, 0.5).name(), QStringLiteral("#7c5cfc")); // ground
        QCOMPARE(at(app, 0.005, 0.5).alpha(), 0); // 2 px margin
        const QImage flash = sharp_icon_pixmap(make_icon(64, QColor("#F8FAFC"), QColor("#22C55E")), 64).toImage();
        QCOMPARE(at(flash, 0.1, 0.5).name(), QStringLiteral("#22c55e"));

        QVERIFY(at(icon_image(make_favorite_icon(true, Theme::dark, 25), 25), 0.5, 0.5).alpha() == 255);
        QCOMPARE(at(icon_image(make_favorite_icon(false, Theme::dark, 25), 25), 0.5, 0.5).alpha(), 0);
        const QImage globe = make_network_status_icon(true, Theme::dark, 13).toImage();
        QCOMPARE(globe.size(), QSize(26, 26));
        const QColor fill = at(globe, 0.25, 0.3);
        QVERIFY2(fill.alpha() > 30 && fill.alpha() < 60, qPrintable(QString::number(fill.alpha())));
    }

    void badge_text_rules_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower case") << "gz"
                                    << "GZ";
        QTest::newRow("four at most") << "jpeg"
                                      << "JPEG";
        QTest::newRow("cut to four") << "torrent"
                                     << "TORR";
        QTest::newRow("drops symbols") << "c++"
                                       << "C";
        QTest::newRow("digits kept") << "7z"
                                     << "7Z";
        QTest::newRow("nothing left") << "++"
                                      << "FILE";
        QTest::newRow("empty") << ""
                               << "FILE";
        QTest::newRow("not in the font") << "ёж"
                                         << "FILE";
    }

    void badge_text_rules()
    {
        QFETCH(QString, label);
        QTEST(badge_text(label), "expected");
    }

    void caches_bounded()
    {
        const quint64 before = icon_cache_stats("ui").paints;
        for (int i = 0; i < 300; ++i)
            make_ui_icon("text", 22, QColor::fromRgb(i % 256, i / 256, 0));
        IconCacheStats stats = icon_cache_stats("ui");
        QCOMPARE(stats.entries, 256);
        QCOMPARE(stats.capacity, 256);
        QCOMPARE(stats.paints - before, quint64(300));
        make_ui_icon("text", 22, QColor::fromRgb(299 % 256, 1, 0)); // the newest: a hit
        QCOMPARE(icon_cache_stats("ui").paints - before, quint64(300));
        make_ui_icon("text", 22, QColor::fromRgb(0, 0, 0)); // evicted: painted again
        QCOMPARE(icon_cache_stats("ui").paints - before, quint64(301));
        for (int i = 0; i < 40; ++i)
            make_titlebar_icon("close", 10 + i);
        QCOMPARE(icon_cache_stats("titlebar").entries, 24);
        for (int i = 0; i < 20; ++i)
            make_network_status_icon(i % 2, Theme::dark, 10 + i);
        QCOMPARE(icon_cache_stats("network_status").entries, 12);
    }

    void image_previews()
    {
        vexlo::test::TempDataHome home;
        const QString path = home.root() + "/wide.png";
        QImage source(400, 200, QImage::Format_RGB32);
        source.fill(QColor("#336699"));
        QVERIFY(source.save(path));
        ImagePreview preview = cached_image_preview(path, 1000, 1, 100, 100);
        QCOMPARE(preview.original_width, 400);
        QCOMPARE(preview.original_height, 200);
        QCOMPARE(preview.pixmap.size(), QSize(200, 100)); // fits 100 × 100 logical at ratio 2
        QCOMPARE(preview.pixmap.devicePixelRatio(), 2.0);
        QCOMPARE(icon_cache_stats("image_preview").paints, quint64(1));
        cached_image_preview(path, 1000, 1, 100, 100);
        QCOMPARE(icon_cache_stats("image_preview").paints, quint64(1));

        QImage replaced(50, 100, QImage::Format_RGB32); // a new file at the same path
        replaced.fill(Qt::red);
        QVERIFY(replaced.save(path));
        preview = cached_image_preview(path, 900, 2, 100, 100);
        QCOMPARE(icon_cache_stats("image_preview").paints, quint64(2));
        QCOMPARE(preview.original_width, 50);
        QCOMPARE(preview.pixmap.size(), QSize(100, 200));

        QVERIFY(vexlo::test::write_file(home.root() + "/broken.png", "not an image at all"));
        preview = cached_image_preview(home.root() + "/broken.png", 19, 1, 100, 100);
        QVERIFY(preview.pixmap.isNull());
        QCOMPARE(preview.original_width, 0);
        preview = cached_image_preview(home.root() + "/missing.png", 0, 0, 100, 100);
        QVERIFY(preview.pixmap.isNull());
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
