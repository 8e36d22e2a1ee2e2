// The text and image preview popups: sizes from the window and the image, fit and 1:1 modes with their
// details, unreadable images, placement against the screen's edges, the copy button's pause and the
// favourite toggle; the rounded hover tip's text column.

#include "history/clip_item.h"
#include "test_env.h"
#include "ui/look/image_preview_popup.h"
#include "ui/look/popup_title_bar.h"
#include "ui/look/rounded_hover_tip.h"
#include "ui/look/text_preview_popup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;

namespace {

ClipItemPtr image_item(const QString& path, const QString& original_name = QString())
{
    auto item = make_clip_item(ClipKind::image, path, 1'700'000'000, QString(64, QLatin1Char('b')));
    item->original_name = original_name;
    item->size_bytes = 777;
    return item;
}

QString write_image(const test::TempDataHome& home, const QString& name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QString path = home.path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path))
        return {};
    return path;
}

QRect available_area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestPreviewPopups : public QObject {
    Q_OBJECT

private slots:
    void image_sizes_data();
    void image_sizes();
    void fit_and_actual_size_modes();
    void unreadable_image();
    void image_larger_than_screen_fills_the_area();
    void text_popup_size_data();
    void text_popup_size();
    void text_popup_placement();
    void copy_pauses_and_favourite_flips();
    void title_bar_drags_the_popup();
    void hover_tip_width_data();
    void hover_tip_width();

private:
    test::TempDataHome _home;
};

void TestPreviewPopups::image_sizes_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("preferred");
    QTest::newRow("large photo") << QSize(4000, 3000) << QSize(840, 700);
    QTest::newRow("small image") << QSize(200, 100) << QSize(320, 240);
    QTest::newRow("wide strip") << QSize(3000, 100) << QSize(1200, 240);
    QTest::newRow("unreadable") << QSize() << QSize(360, 280);
}

void TestPreviewPopups::image_sizes()
{
    QFETCH(QSize, image);
    QFETCH(QSize, preferred);
    QCOMPARE(image_preview_preferred_size(image), preferred);
}

void TestPreviewPopups::fit_and_actual_size_modes()
{
    const QString path = write_image(_home, QStringLiteral("images/photo.png"), QSize(2400, 1800));
    QVERIFY(!path.isEmpty());
    QWidget window;
    window.resize(620, 740);
    auto* popup = new ImagePreviewPopup(&window, image_item(path, QStringLiteral("Фото.png")), Theme::dark);
    QCOMPARE(popup->preferred_size, QSize(840, 700));
    QCOMPARE(popup->size(), QSize(840, 700));
    popup->show_near(&window);
    QTRY_VERIFY(popup->details->text().endsWith(QStringLiteral("  ·  вписано")));
    QVERIFY(popup->details->text().startsWith(QStringLiteral("2400×1800  ·  ")));
    QVERIFY(popup->details_base.endsWith(QStringLiteral("  ·  .PNG")));
    const QSize viewport = popup->scroll->viewport()->size() - QSize(4, 4);
    QVERIFY(popup->shown_image_size().width() <= viewport.width());
    QVERIFY(popup->shown_image_size().height() <= viewport.height());
    QCOMPARE(popup->zoom_button->toolTip(), QStringLiteral("Показать в исходном масштабе"));

    popup->zoom_button->setChecked(true);
    QCOMPARE(popup->shown_image_size(), QSize(2400, 1800));
    QCOMPARE(popup->canvas->size(), QSize(2400, 1800));
    QVERIFY(popup->details->text().endsWith(QStringLiteral("  ·  100%")));
    QCOMPARE(popup->zoom_button->toolTip(), QStringLiteral("Вписать изображение в окно"));

    popup->zoom_button->setChecked(false);
    QVERIFY(popup->shown_image_size().width() < 2400);
    QVERIFY(popup->details->text().endsWith(QStringLiteral("вписано")));

    // A small image stays at its own size in both modes; without a name the generated one is shown.
    const QString small_path = write_image(_home, QStringLiteral("images/small.png"), QSize(200, 100));
    auto* small = new ImagePreviewPopup(&window, image_item(small_path), Theme::light);
    QCOMPARE(small->size(), QSize(320, 240));
    small->show_near(&window);
    QTRY_COMPARE(small->shown_image_size(), QSize(200, 100));
    small->zoom_button->setChecked(true);
    QCOMPARE(small->shown_image_size(), QSize(200, 100));
    auto* title = small->findChild<QLabel*>(QStringLiteral("imageViewerTitle"));
    QVERIFY(title && title->text().startsWith(QStringLiteral("Изображение_")));
    QVERIFY(title->text().endsWith(QStringLiteral(".png")));
}

void TestPreviewPopups::unreadable_image()
{
    const QString path = _home.path(QStringLiteral("images/broken.jpg"));
    QVERIFY(test::write_file(path, "not an image at all"));
    QWidget window;
    auto* popup = new ImagePreviewPopup(&window, image_item(path), Theme::dark);
    QCOMPARE(popup->size(), QSize(360, 280));
    QCOMPARE(popup->canvas->objectName(), QStringLiteral("imageViewerError"));
    QCOMPARE(popup->canvas->text(), QStringLiteral("Не удалось открыть изображение"));
    QVERIFY(popup->canvas->minimumWidth() >= 300 && popup->canvas->minimumHeight() >= 190);
    popup->zoom_button->setChecked(true); // zooming does nothing
    QCoreApplication::processEvents();
    QCOMPARE(popup->details->text(), QStringLiteral(".JPG"));

    // A missing file reads no size from disk; the details still name only the extension.
    auto* missing = new ImagePreviewPopup(&window, image_item(_home.path("gone")), Theme::dark);
    QCOMPARE(missing->details->text(), QStringLiteral(".IMG"));
}

void TestPreviewPopups::image_larger_than_screen_fills_the_area()
{
    const QRect area = available_area();
    const QString path = write_image(_home, QStringLiteral("images/huge.png"), QSize(area.width() * 3, area.height()));
    QWidget window;
    window.resize(340, 650);
    window.show();
    auto* popup = new ImagePreviewPopup(&window, image_item(path), Theme::dark);
    if (popup->preferred_size.width() <= area.width() && popup->preferred_size.height() <= area.height())
        QSKIP("the screen holds the largest popup");
    popup->show_near(&window);
    QCOMPARE(popup->geometry(), area);
    popup->close();
}

void TestPreviewPopups::text_popup_size_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("popup");
    QTest::newRow("compact") << QSize(340, 650) << QSize(316, 360);
    QTest::newRow("expanded") << QSize(620, 740) << QSize(420, 360);
    QTest::newRow("tiny") << QSize(200, 200) << QSize(300, 230);
}

void TestPreviewPopups::text_popup_size()
{
    QFETCH(QSize, window);
    QFETCH(QSize, popup);
    QWidget main;
    main.resize(window);
    auto item = make_clip_item(ClipKind::text, QStringLiteral("строка\n\tс табуляцией 😀"), 1, {});
    auto* preview = new TextPreviewPopup(&main, item, Theme::dark);
    QCOMPARE(preview->size(), popup);
    QCOMPARE(preview->viewer->toPlainText(), item->content);
    QVERIFY(preview->viewer->isReadOnly());
    QCOMPARE(preview->count_label->text(), QStringLiteral("22 симв.")); // the emoji is one character
    QCOMPARE(preview->windowTitle(), QStringLiteral("Полный текст"));
}

void TestPreviewPopups::text_popup_placement()
{
    const QRect area = available_area();
    QWidget window;
    window.setGeometry(area.x() + 100, area.y() + 50, 340, 650);
    auto* anchor = new QWidget(&window);
    window.show();
    auto item = make_clip_item(ClipKind::text, QStringLiteral("текст"), 1, {});

    // Near the bottom of the screen the popup opens above the anchor.
    anchor->setGeometry(100, 0, 120, 40);
    window.move(area.x() + 100, area.bottom() - 60);
    QTRY_COMPARE(window.pos().y(), area.bottom() - 60);
    auto* above = new TextPreviewPopup(&window, item, Theme::dark);
    above->show_near(anchor);
    const int anchor_top = anchor->mapToGlobal(QPoint(0, 0)).y();
    QVERIFY(above->geometry().bottom() < anchor_top);
    QVERIFY(above->y() >= area.top() + 8);
    above->close();

    // At the left edge it keeps 8 px from the edge; otherwise right edges align below the anchor.
    window.move(area.x(), area.y() + 20);
    QTRY_COMPARE(window.pos(), QPoint(area.x(), area.y() + 20));
    anchor->setGeometry(0, 10, 40, 30);
    auto* left = new TextPreviewPopup(&window, item, Theme::light);
    left->show_near(anchor);
    QCOMPARE(left->x(), area.left() + 8);
    QCOMPARE(left->y(), anchor->mapToGlobal(QPoint(0, anchor->height() + 5)).y());
    QCOMPARE(left->focusWidget(), left->viewer);
    left->close();

    anchor->setGeometry(330, 10, 10, 10);
    window.move(area.x() + 400, area.y() + 20);
    QTRY_COMPARE(window.pos(), QPoint(area.x() + 400, area.y() + 20));
    auto* right = new TextPreviewPopup(&window, item, Theme::light);
    right->show_near(anchor);
    QCOMPARE(right->x() + right->width(), anchor->mapToGlobal(QPoint(anchor->width(), 0)).x());
    right->close();
}

void TestPreviewPopups::copy_pauses_and_favourite_flips()
{
    QWidget window;
    auto item = make_clip_item(ClipKind::text, QStringLiteral("текст"), 1, {});
    item->is_favorite = true;
    QPointer<TextPreviewPopup> popup = new TextPreviewPopup(&window, item, Theme::dark);
    QSignalSpy copies(popup.data(), &PreviewPopup::copy_requested);
    QSignalSpy favourites(popup.data(), &PreviewPopup::favorite_requested);

    popup->copy_button->click();
    popup->copy_button->click(); // disabled for 900 ms: no second copy
    QCOMPARE(copies.count(), 1);
    QTRY_VERIFY(popup->copy_button->isEnabled());
    popup->copy_button->click();
    QCOMPARE(copies.count(), 2);

    QVERIFY(popup->favorite_state);
    QCOMPARE(popup->favorite_button->toolTip(), QStringLiteral("Убрать из избранного"));
    popup->favorite_button->click();
    QCOMPARE(favourites.count(), 1);
    QCOMPARE(favourites.at(0).at(0).toBool(), false);
    QCOMPARE(popup->favorite_button->toolTip(), QStringLiteral("В избранное"));
    QVERIFY(item->is_favorite); // the popup only asks

    // A popup closed while its copy pause runs is gone before the pause ends: nothing touches it.
    popup->copy_button->click();
    popup->close();
    QTRY_VERIFY(popup.isNull());
    QTest::qWait(50);

    auto* no_favourites = new TextPreviewPopup(&window, item, Theme::dark, false);
    QVERIFY(!no_favourites->favorite_button);
}

void TestPreviewPopups::title_bar_drags_the_popup()
{
    QWidget window;
    window.resize(340, 650);
    auto* popup
        = new TextPreviewPopup(&window, make_clip_item(ClipKind::text, QStringLiteral("текст"), 1, {}), Theme::dark);
    popup->move(100, 100);
    popup->show();
    QTRY_VERIFY(popup->isVisible());
    auto* bar = popup->findChild<PopupTitleBar*>(QStringLiteral("textPreviewHeader"));
    QVERIFY(bar);
    QCOMPARE(bar->height(), 40);
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(!bar->drag_offset()); // other buttons pass on
    QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(20, 20));
    const QPoint start = popup->pos();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 20));
    if (!bar->drag_offset())
        QSKIP("the platform moves the window itself");
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), bar->mapToGlobal(QPointF(50, 45)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QCOMPARE(popup->pos(), start + QPoint(30, 25));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(50, 45));
    QVERIFY(!bar->drag_offset());
    popup->close();
}

void TestPreviewPopups::hover_tip_width_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("short") << QStringLiteral("Скоро") << 190;
    QTest::newRow("long") << QString(QStringLiteral("Запись пока не синхронизирована. ")).repeated(4) << 430;
}

void TestPreviewPopups::hover_tip_width()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QWidget owner;
    RoundedHoverTip tip(&owner, text, Theme::dark);
    QCOMPARE(tip.label->width(), width);
    QCOMPARE(tip.label->wordWrap(), true);
    if (width == 430)
        QVERIFY(tip.label->heightForWidth(430) > tip.label->fontMetrics().height() * 2);
}

QTEST_MAIN(TestPreviewPopups)
#include "test_preview_popups.moc"
