// The clip card: texts, sizes, properties and object names per kind and mode, previews cut at their limits,
// the context menu's entries, copy feedback, selection by click, the hover button, transfer states, the card
// factory's registries and connections, and the sync explanation.

#include "analysis/display_format.h"
#include "history/clip_item.h"
#include "test_env.h"
#include "ui/card_factory.h"
#include "ui/card_time_label.h"
#include "ui/card_title_label.h"
#include "ui/clip_card.h"
#include "ui/clip_card_texts.h"
#include "ui/look/animated_copy_button.h"
#include "ui/look/card_transfer_overlay.h"
#include "ui/look/hover_info_label.h"
#include "controller/sync_status.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;

namespace {

ClipItemPtr make_item(const QString& kind, const QString& content, const QString& category = QStringLiteral("other"))
{
    auto item = make_clip_item(parse_clip_kind(kind).value(), content, 1'700'000'000, QString(64, QLatin1Char('c')));
    item->category = category;
    item->storage_key = QString(32, QLatin1Char('1'));
    return item;
}

// Words of five letters and a space: no run is long enough for wrap points.
QString words(int characters)
{
    QString text;
    while (text.size() < characters)
        text += QStringLiteral("слово ");
    return text.left(characters);
}

QStringList menu_entries(QMenu* menu)
{
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            entries << QStringLiteral("—");
        else
            entries << (action->isEnabled() ? action->text() : QStringLiteral("(%1)").arg(action->text()));
    }
    return entries;
}

ViewMode mode_named(const QString& name)
{
    return parse_view_mode(name).value();
}

ClipCard* card_for(const ClipItemPtr& item, const QString& mode = QStringLiteral("grid"), bool compact = false)
{
    return new ClipCard(item, true, false, compact, mode_named(mode), Theme::dark, std::nullopt, QString());
}

} // namespace

class TestClipCard : public QObject {
    Q_OBJECT

private slots:
    void texts_and_heights_data();
    void texts_and_heights();
    void image_card_parts_data();
    void image_card_parts();
    void title_shows_whole_lines();
    void code_preview_shows_no_cut_line();
    void time_line_fits_at_words_data();
    void time_line_fits_at_words();
    void properties_and_object_names();
    void time_line_and_sync_mark();
    void context_menu_entries_data();
    void context_menu_entries();
    void copy_clicks_within_two_seconds_copy_once();
    void selection_by_click();
    void hover_button_only_for_cut_previews();
    void transfer_states();
    void factory_builds_and_registers();
    void sync_status_texts_data();
    void sync_status_texts();

private:
    test::TempDataHome _home;
};

void TestClipCard::texts_and_heights_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("meta");
    QTest::addColumn<bool>("cut");

    const QString text280 = words(280);
    const QString text281 = words(281);
    QTest::newRow("280 characters, grid") << "text"
                                          << "other" << text280 << "grid" << 132 << text280 << "280 симв." << false;
    QString cut280 = text281.left(280);
    while (cut280.endsWith(' '))
        cut280.chop(1);
    QTest::newRow("281 characters, grid")
        << "text"
        << "other" << text281 << "grid" << 132 << cut280 + QChar(0x2026) << "281 симв." << true;
    QString cut150 = text281.left(150);
    while (cut150.endsWith(' '))
        cut150.chop(1);
    QTest::newRow("281 characters, list")
        << "text"
        << "long_text" << text281 << "list" << 90 << cut150 + QChar(0x2026) << "281 симв." << true;
    QTest::newRow("150 characters, list")
        << "text"
        << "other" << words(150) << "list" << 90 << words(150) << "150 симв." << false;
    const QString code700 = QStringLiteral("int x = 1;\n").repeated(64).left(700);
    QTest::newRow("700 characters of code, grid")
        << "text"
        << "code" << code700 << "grid" << 170 << QString() << "700 симв." << false;
    QTest::newRow("700 characters of code, list")
        << "text"
        << "code" << code700 << "list" << 106 << QString() << "700 симв." << false;
    QTest::newRow("721 characters of code")
        << "text"
        << "code" << QString(721, 'x') << "list" << 106 << QString() << "721 симв." << true;
    QTest::newRow("emoji count as one") << "text"
                                        << "other" << QStringLiteral("😀😀😀") << "grid" << 132 << QStringLiteral("😀😀😀")
                                        << "3 симв." << false;
    QTest::newRow("file with size") << "attachment"
                                    << "other"
                                    << "/nowhere/отчёт.pdf"
                                    << "grid" << 132 << "отчёт.pdf"
                                    << "1.5КБ·.PDF" << false;
    QTest::newRow("file without suffix") << "attachment"
                                         << "other"
                                         << "/nowhere/README"
                                         << "list" << 90 << "README"
                                         << "1.5КБ·.FILE" << false;
    QTest::newRow("file of size 0") << "attachment"
                                    << "other"
                                    << "/nowhere/пусто.txt"
                                    << "list" << 90 << "пусто.txt"
                                    << ".TXT" << false;
    QTest::newRow("file named only by a dot") << "attachment"
                                              << "other"
                                              << "/nowhere/.bashrc"
                                              << "grid" << 132 << ".bashrc"
                                              << "1.5КБ·.FILE" << false;
}

void TestClipCard::texts_and_heights()
{
    QFETCH(QString, kind);
    QFETCH(QString, category);
    QFETCH(QString, content);
    QFETCH(QString, mode);
    QFETCH(int, height);
    QFETCH(QString, title);
    QFETCH(QString, meta);
    QFETCH(bool, cut);

    const ClipItemPtr item = make_item(kind, content, category);
    if (kind == QLatin1String("attachment"))
        item->size_bytes = content.contains(QStringLiteral("пусто")) ? 0 : 1536;
    std::unique_ptr<ClipCard> card(card_for(item, mode));
    QCOMPARE(card->height(), height);
    QCOMPARE(card_height(*item, mode_named(mode), false), height);
    QCOMPARE(card->meta_label->text(), meta);
    QCOMPARE(card->preview_required(), cut && kind == QLatin1String("text"));
    QCOMPARE(card->hover_timer != nullptr, card->preview_required());
    if (!title.isEmpty())
        QCOMPARE(card->title_label->text(), title);
    if (category == QLatin1String("code")) {
        QCOMPARE(card->title_label->objectName(), QStringLiteral("codePreview"));
        QCOMPARE(card->title_label->textFormat(), Qt::RichText);
        QCOMPARE(card->title_label->text().contains(QChar(0x2026)), cut);
    }
}

void TestClipCard::image_card_parts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("box");
    QTest::newRow("compact grid") << "grid" << true << 140 << QSize(132, 62);
    QTest::newRow("normal grid") << "grid" << false << 160 << QSize(230, 82);
    QTest::newRow("list") << "list" << false << 82 << QSize(62, 44);
}

void TestClipCard::image_card_parts()
{
    QFETCH(QString, mode);
    QFETCH(bool, compact);
    QFETCH(int, height);
    QFETCH(QSize, box);
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = _home.path(QStringLiteral("images/shot.png"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(image.save(path));
    const qint64 file_size = QFileInfo(path).size();

    const ClipItemPtr item = make_item(QStringLiteral("image"), path);
    std::unique_ptr<ClipCard> card(card_for(item, mode, compact));
    QCOMPARE(card->height(), height);
    QCOMPARE(image_thumbnail_box(mode_named(mode), compact), box);
    QVERIFY(card->preview_required());
    QCOMPARE(card->meta_label->text(),
        QStringLiteral("640×480·%1·.PNG").arg(QString(format_bytes(double(file_size))).remove(' ')));
    QCOMPARE(card->meta_label->property("imageDetails").toBool(), true);
    if (mode == QLatin1String("list")) {
        QCOMPARE(card->type_icon->size(), QSize(64, 46)); // the thumbnail replaces the type icon
        QVERIFY(card->title_label->text().startsWith(QStringLiteral("Изображение_")));
        QCOMPARE(card->title_label->height(), 32);
        QVERIFY(!card->image_label);
    } else {
        QVERIFY(card->image_label);
        QCOMPARE(card->image_label->objectName(), QStringLiteral("imagePreview"));
        QCOMPARE(card->image_label->height(), compact ? 62 : 82);
        QVERIFY(!card->image_label->pixmap().isNull());
        QVERIFY(card->title_label->isHidden());
    }

    // A missing image keeps its type icon and shows no meta line.
    const ClipItemPtr missing = make_item(QStringLiteral("image"), _home.path(QStringLiteral("images/gone.png")));
    std::unique_ptr<ClipCard> broken(card_for(missing, mode, compact));
    QVERIFY(broken->meta_label->text().isEmpty());
    QCOMPARE(broken->type_icon->size(), QSize(30, 30));
    QVERIFY(!broken->type_icon->pixmap().isNull());
}

void TestClipCard::title_shows_whole_lines()
{
    std::unique_ptr<ClipCard> card(card_for(make_item(QStringLiteral("text"), words(281))));
    card->resize(170, card->height());
    card->show();
    QCoreApplication::processEvents();
    auto* title = dynamic_cast<CardTitleLabel*>(card->title_label);
    QVERIFY(title);
    const QStringList lines = title->shown_lines();
    const int line_height = QFontMetrics(title->font()).lineSpacing();
    QVERIFY(!lines.isEmpty());
    QVERIFY(lines.size() * line_height <= title->contentsRect().height() + 1);
    QVERIFY(lines.last().endsWith(QChar(0x2026))); // the text goes on
    QVERIFY(!title->hasHeightForWidth());

    std::unique_ptr<ClipCard> short_card(card_for(make_item(QStringLiteral("text"), QStringLiteral("Коротко"))));
    short_card->resize(170, short_card->height());
    short_card->show();
    auto* short_title = dynamic_cast<CardTitleLabel*>(short_card->title_label);
    QCOMPARE(short_title->shown_lines(), QStringList {QStringLiteral("Коротко")});

    // Line breaks of the text start new lines in both view modes; a break never glues two words together.
    for (const QString& mode : {QStringLiteral("list"), QStringLiteral("grid")}) {
        std::unique_ptr<ClipCard> lines_card(
            card_for(make_item(QStringLiteral("text"), QStringLiteral("Итоги за квартал\r\nВыручка\nРасходы")), mode));
        lines_card->resize(mode == QLatin1String("list") ? 300 : 170, lines_card->height());
        lines_card->show();
        QCoreApplication::processEvents();
        auto* lines_title = dynamic_cast<CardTitleLabel*>(lines_card->title_label);
        const QStringList shown = lines_title->shown_lines();
        QVERIFY2(shown.size() >= 2, qPrintable(mode));
        QCOMPARE(shown.first().trimmed(), QStringLiteral("Итоги за квартал"));
        for (const QString& line : shown)
            QVERIFY2(!line.contains(QStringLiteral("кварталВыручка")) && !line.contains(QLatin1Char('\n')),
                qPrintable(line));
    }
}

// A code preview longer than its box ends with a whole line: the bottom rows of the title, where the next
// line would begin, hold no glyph tops.
void TestClipCard::code_preview_shows_no_cut_line()
{
    QString code;
    for (int i = 0; i < 30; ++i)
        code += QStringLiteral("value_%1 = compute(alpha, beta, gamma) + %1\n").arg(i);
    for (const QString& mode : {QStringLiteral("list"), QStringLiteral("grid")}) {
        std::unique_ptr<ClipCard> card(card_for(make_item(QStringLiteral("text"), code, QStringLiteral("code")), mode));
        card->resize(mode == QLatin1String("list") ? 560 : 180, card->height());
        card->show();
        QCoreApplication::processEvents();
        const QImage image = card->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QRect title(card->title_label->mapTo(card.get(), QPoint(0, 0)), card->title_label->size());
        for (int y = title.bottom() - 1; y <= title.bottom(); ++y) {
            const QColor ground = image.pixelColor(int(title.left() * ratio), int(y * ratio));
            for (int x = title.left(); x <= title.right(); ++x)
                QVERIFY2(image.pixelColor(int(x * ratio), int(y * ratio)) == ground,
                    qPrintable(QStringLiteral("%1: glyph at %2,%3").arg(mode).arg(x).arg(y)));
        }
    }
}

void TestClipCard::time_line_fits_at_words_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("room"); // the width: that of this text
    QTest::addColumn<QString>("shown");
    const QString dot = QStringLiteral("  \u00B7  ");
    const QString line = "14:05" + dot + "Этот компьютер";
    QTest::newRow("fits") << line << line << line;
    QTest::newRow("this computer, short form")
        << line << QString("14:05" + dot + "Этот ПК ") << QString("14:05" + dot + "Этот ПК");
    QTest::newRow("last word goes") << QString("14:05" + dot + "Ноутбук Анны") << QString("14:05" + dot + "Ноутбук Ан")
                                    << QString("14:05" + dot + "Ноутбук…");
    QTest::newRow("only the time") << line << QString("14:05" + dot + "Эт") << QStringLiteral("14:05");
    const QString three = "14:05" + dot + "Рабочий ноутбук Анны";
    QTest::newRow("two of three words") << three << QString("14:05" + dot + "Рабочий ноутбук Ан")
                                        << QString("14:05" + dot + "Рабочий ноутбук…");
}

void TestClipCard::time_line_fits_at_words()
{
    QFETCH(QString, line);
    QFETCH(QString, room);
    QFETCH(QString, shown);
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 9));
    QCOMPARE(fit_time_line(line, metrics, metrics.horizontalAdvance(room)), shown);
}

void TestClipCard::properties_and_object_names()
{
    const ClipItemPtr code = make_item(QStringLiteral("text"), QStringLiteral("def f(): pass"), QStringLiteral("code"));
    code->is_favorite = true;
    std::unique_ptr<ClipCard> card(
        new ClipCard(code, true, true, true, ViewMode::grid, Theme::light, std::nullopt, {}));
    QCOMPARE(card->objectName(), QStringLiteral("card"));
    QCOMPARE(card->property("viewMode").toString(), QStringLiteral("grid"));
    QCOMPARE(card->property("compactGrid").toBool(), true);
    QCOMPARE(card->property("codeCard").toBool(), true);
    QCOMPARE(card->property("textCard").toBool(), true);
    QCOMPARE(card->property("selected").toBool(), true);
    QCOMPARE(card->favorite_button->objectName(), QStringLiteral("favoriteButton"));
    QCOMPARE(card->favorite_button->property("favoriteActive").toBool(), true);
    QCOMPARE(card->favorite_button->toolTip(), QStringLiteral("Убрать из избранного"));
    QCOMPARE(card->copy_button->objectName(), QStringLiteral("cardAction"));
    QCOMPARE(card->copy_button->size(), QSize(28, 28));
    QCOMPARE(card->download_button->objectName(), QStringLiteral("cardAction"));
    QCOMPARE(card->download_button->size(), QSize(27, 27));
    QCOMPARE(card->download_button->toolTip(), QStringLiteral("Скачать"));
    QCOMPARE(card->type_icon->objectName(), QStringLiteral("typeIcon"));
    QCOMPARE(card->network_status->objectName(), QStringLiteral("networkStatus"));
    QCOMPARE(card->network_status->size(), QSize(15, 15));
    QCOMPARE(card->time_label->objectName(), QStringLiteral("timestamp"));
    QCOMPARE(card->time_label->height(), 12);
    QCOMPARE(card->meta_label->objectName(), QStringLiteral("cardMeta"));
    QVERIFY(!card->transfer_overlay);

    card->set_selected(false);
    QCOMPARE(card->property("selected").toBool(), false);
    QCOMPARE(card->selected(), false);

    const ClipItemPtr plain = make_item(QStringLiteral("text"), QStringLiteral("привет"));
    std::unique_ptr<ClipCard> text(
        new ClipCard(plain, false, false, false, ViewMode::list, Theme::dark, std::nullopt, {}));
    QCOMPARE(text->title_label->objectName(), QStringLiteral("cardTitle"));
    QCOMPARE(text->title_label->property("plainTextCard").toBool(), true);
    QCOMPARE(text->title_label->height(), 42);
    QCOMPARE(text->property("codeCard").toBool(), false);
    QVERIFY(!text->favorite_button); // favourites not allowed
    QCOMPARE(text->favorite_button, nullptr);
}

void TestClipCard::time_line_and_sync_mark()
{
    const ClipItemPtr item = make_item(QStringLiteral("text"), QStringLiteral("текст"));
    item->source_device = QStringLiteral("Ноутбук");
    std::unique_ptr<ClipCard> card(new ClipCard(
        item, true, false, false, ViewMode::grid, Theme::dark, std::nullopt, QStringLiteral("Ожидает загрузки")));
    QCOMPARE(card->time_label->text(), format_card_time(item->created) + QStringLiteral("  ·  Ноутбук"));
    QCOMPARE(card->time_label->toolTip(), QStringLiteral("Дата и время копирования"));
    QCOMPARE(card->network_status->hover_text(), QStringLiteral("Ожидает загрузки"));

    item->source_device.clear();
    qputenv("COMPUTERNAME", "OFFICE-PC");
    QCOMPARE(card_device_name(*item), QStringLiteral("OFFICE-PC"));
    qunsetenv("COMPUTERNAME");
    QCOMPARE(card_device_name(*item), QStringLiteral("Этот компьютер"));

    item->server_id = QStringLiteral("42");
    std::unique_ptr<ClipCard> synced(card_for(item));
    QCOMPARE(synced->network_status->hover_text(),
        QStringLiteral("Запись синхронизирована и доступна на других устройствах"));
    item->server_id.clear();
    std::unique_ptr<ClipCard> silent(card_for(item));
    QCOMPARE(silent->network_status->hover_text(),
        QStringLiteral("Запись пока не синхронизирована. Оригинал остаётся на устройстве"));
}

void TestClipCard::context_menu_entries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("favorite");
    QTest::addColumn<bool>("file_exists");
    QTest::addColumn<QStringList>("entries");
    const QStringList common = {"Скачать", "Копировать", "Скопировать несколько", "—"};
    QTest::newRow("text") << "text" << false << false
                          << QStringList {"Показать весь текст"} + common + QStringList {"Удалить запись"};
    QTest::newRow("favourite text") << "text" << true << false
                                    << QStringList {"Показать весь текст"} + common
            + QStringList {"(Сначала уберите из избранного)", "Назначить горячую клавишу"};
    QTest::newRow("favourite image") << "image" << true << false
                                     << QStringList {"Открыть полностью"} + common
            + QStringList {"(Сначала уберите из избранного)"};
    QTest::newRow("file on disk") << "attachment" << false << true
                                  << QStringList {"Показать в проводнике"} + common + QStringList {"Удалить запись"};
    QTest::newRow("file moved away") << "attachment" << false << false << common + QStringList {"Удалить запись"};
}

void TestClipCard::context_menu_entries()
{
    QFETCH(QString, kind);
    QFETCH(bool, favorite);
    QFETCH(bool, file_exists);
    QFETCH(QStringList, entries);
    QString content = QStringLiteral("содержимое");
    if (kind != QLatin1String("text")) {
        content = _home.path(QStringLiteral("files/документ.pdf"));
        if (file_exists)
            QVERIFY(test::write_file(content, "%PDF-1.4"));
        else
            QFile::remove(content);
    }
    const ClipItemPtr item = make_item(kind, content);
    item->is_favorite = favorite;
    std::unique_ptr<ClipCard> card(card_for(item));
    std::unique_ptr<QMenu> menu(card->build_context_menu());
    QCOMPARE(menu_entries(menu.get()), entries);

    // Each entry sends its notification with the item.
    QSignalSpy downloads(card.get(), &ClipCard::download_requested);
    QSignalSpy deletions(card.get(), &ClipCard::delete_requested);
    QSignalSpy hotkeys(card.get(), &ClipCard::hotkey_requested);
    QSignalSpy reveals(card.get(), &ClipCard::reveal_requested);
    QSignalSpy multi(card.get(), &ClipCard::multi_select_requested);
    QSignalSpy copies(card.get(), &ClipCard::copy_requested);
    for (QAction* action : menu->actions()) {
        const QString text = action->text();
        if (text.startsWith(QStringLiteral("Показать весь")) || text.startsWith(QStringLiteral("Открыть")))
            continue; // they open popups
        if (action->isEnabled())
            action->trigger();
    }
    QCOMPARE(downloads.count(), 1);
    QCOMPARE(copies.count(), 1);
    QCOMPARE(multi.count(), 1);
    QCOMPARE(deletions.count(), favorite ? 0 : 1);
    QCOMPARE(hotkeys.count(), favorite && kind == QLatin1String("text") ? 1 : 0);
    QCOMPARE(reveals.count(), file_exists ? 1 : 0);
    QCOMPARE(downloads.at(0).at(0).value<ClipItemPtr>(), item);
}

void TestClipCard::copy_clicks_within_two_seconds_copy_once()
{
    double now = 10.0;
    const ClipItemPtr item = make_item(QStringLiteral("text"), QStringLiteral("копия"));
    std::unique_ptr<ClipCard> card(card_for(item));
    card->copy_button->set_clock([&now] { return now; });
    QSignalSpy copies(card.get(), &ClipCard::copy_requested);
    QSignalSpy finished(card->copy_button, &AnimatedCopyButton::animation_finished);
    const QImage copy_icon = card->copy_button->icon().pixmap(17).toImage();

    card->copy_button->click();
    now += 1.2;
    card->copy_button->click();
    QCOMPARE(copies.count(), 1);
    QVERIFY(card->copy_button->icon().pixmap(17).toImage() != copy_icon); // the check mark

    now += 1.0;
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(card->copy_button->icon().pixmap(17).toImage(), copy_icon); // restored
    card->copy_button->click();
    QCOMPARE(copies.count(), 2);
}

void TestClipCard::selection_by_click()
{
    const ClipItemPtr item = make_item(QStringLiteral("text"), QStringLiteral("выбор"));
    std::unique_ptr<ClipCard> card(card_for(item));
    card->resize(160, card->height());
    card->show();
    QSignalSpy selections(card.get(), &ClipCard::selection_requested);
    QSignalSpy copies(card.get(), &ClipCard::copy_requested);

    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(80, 100));
    QCOMPARE(selections.count(), 1);
    QCOMPARE(selections.at(0).at(1).toBool(), true);
    QTest::mouseClick(card->title_label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(selections.count(), 2);
    QTest::mouseClick(card->meta_label, Qt::RightButton, {}, QPoint(2, 2));
    QCOMPARE(selections.count(), 2); // other buttons pass on
    QTest::mouseClick(card->copy_button, Qt::LeftButton);
    QCOMPARE(selections.count(), 2); // the card's buttons work normally
    QCOMPARE(copies.count(), 1);

    card->set_selected(true);
    QTest::mouseClick(card->time_label, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(selections.count(), 3);
    QCOMPARE(selections.at(2).at(1).toBool(), false);
}

void TestClipCard::hover_button_only_for_cut_previews()
{
    std::unique_ptr<ClipCard> whole(card_for(make_item(QStringLiteral("text"), words(280))));
    QVERIFY(!whole->hover_timer);

    std::unique_ptr<ClipCard> card(card_for(make_item(QStringLiteral("text"), words(281))));
    card->resize(200, card->height());
    card->show();
    QVERIFY(card->hover_timer);
    QCOMPARE(card->hover_timer->interval(), 1000);
    QVERIFY(!card->hover_button);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(card.get(), &enter);
    QVERIFY(card->hover_timer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(card->hover_button, 5000);
    QCOMPARE(card->hover_button->objectName(), QStringLiteral("hoverPreviewButton"));
    QCOMPARE(card->hover_button->size(), QSize(38, 38));
    QCOMPARE(card->hover_button->toolTip(), QStringLiteral("Показать весь текст"));
    QCOMPARE(card->hover_button->geometry().center(), card->rect().center());
    QVERIFY(card->hover_button->isVisible());
    QTRY_COMPARE(card->hover_opacity->opacity(), 1.0);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card.get(), &leave);
    QVERIFY(!card->hover_timer->isActive());
    QTRY_VERIFY(card->hover_button->isHidden());
    QCOMPARE(card->hover_opacity->opacity(), 0.0);

    card->resize(260, card->height());
    QCOMPARE(card->hover_button->geometry().center(), card->rect().center());
}

void TestClipCard::transfer_states()
{
    const ClipItemPtr file = make_item(QStringLiteral("attachment"), QStringLiteral("/nowhere/архив.zip"));
    file->size_bytes = 2048;
    TransferState state;
    state.done = 512;
    state.total = 2048;
    state.started_at = 1.0;
    std::unique_ptr<ClipCard> card(new ClipCard(file, true, false, false, ViewMode::grid, Theme::light, state, {}));
    card->resize(180, card->height());
    card->show();
    QVERIFY(card->transfer_overlay);
    QVERIFY(card->transfer_overlay->active);
    QCOMPARE(card->transfer_overlay->animation_started_at, 1.0);
    QCOMPARE(card->transfer_overlay->geometry(), card->rect());
    QCOMPARE(card->transfer_overlay->target_ratio, 0.25);

    state.action.clear(); // no action: the upload's
    state.failed = true;
    card->set_transfer_progress(state);
    QCOMPARE(card->transfer_overlay->action, QStringLiteral("Загрузка"));
    QVERIFY(card->transfer_overlay->failed);
    card->set_transfer_progress(std::nullopt);
    QVERIFY(!card->transfer_overlay->active);
    QVERIFY(card->transfer_overlay->isHidden());

    std::unique_ptr<ClipCard> text(card_for(make_item(QStringLiteral("text"), QStringLiteral("a"))));
    text->set_transfer_progress(state); // texts have no overlay
    QVERIFY(!text->transfer_overlay);
}

void TestClipCard::factory_builds_and_registers()
{
    QSet<QString> selected = {QString(32, QLatin1Char('1'))};
    bool compact_layout = true;
    ViewMode view_mode = ViewMode::grid;
    TransferState running;
    running.done = 10;
    running.total = 100;
    CardFactory::Sources sources;
    sources.item_key = [](const ClipItem& item) { return item.storage_key; };
    sources.is_selected = [&selected](const QString& key) { return selected.contains(key); };
    sources.compact_layout = [&compact_layout] { return compact_layout; };
    sources.view_mode = [&view_mode] { return view_mode; };
    sources.theme = [] { return Theme::glass; };
    sources.transfer_state = [&running](const QString& key) -> std::optional<TransferState> {
        if (key == QStringLiteral("архив.zip|100"))
            return running;
        return std::nullopt;
    };
    sources.sync_message = [](const ClipItem&) { return QStringLiteral("Сохранено локально"); };
    CardFactory factory(sources);

    const ClipItemPtr text = make_item(QStringLiteral("text"), QStringLiteral("текст"));
    std::unique_ptr<ClipCard> card(factory.make_card_for_item(text));
    QVERIFY(card->selected());
    QCOMPARE(card->property("compactGrid").toBool(), true);
    QCOMPARE(card->theme(), Theme::glass);
    QCOMPARE(card->network_status->hover_text(), QStringLiteral("Сохранено локально"));
    QCOMPARE(factory.copy_buttons_for(text->storage_key), QList<AnimatedCopyButton*> {card->copy_button});

    view_mode = ViewMode::list;
    std::unique_ptr<ClipCard> list_card(factory.make_card_for_item(text));
    QCOMPARE(list_card->property("compactGrid").toBool(), false); // compact only in the grid
    QCOMPARE(factory.copy_buttons_for(text->storage_key).size(), 2);

    const ClipItemPtr file = make_item(QStringLiteral("attachment"), QStringLiteral("/x/Архив.ZIP"));
    file->original_name = QStringLiteral("Архив.zip");
    file->size_bytes = 100;
    file->storage_key = QString(32, QLatin1Char('2'));
    QCOMPARE(attachment_transfer_key(*file), QStringLiteral("архив.zip|100"));
    std::unique_ptr<ClipCard> file_card(factory.make_card_for_item(file));
    QVERIFY(file_card->transfer_overlay->active);
    QCOMPARE(factory.cards_for_transfer_key(QStringLiteral("архив.zip|100")), QList<ClipCard*> {file_card.get()});
    QVERIFY(!file_card->selected());

    // Notifications reach the factory's own.
    QSignalSpy downloads(&factory, &CardFactory::download_requested);
    QSignalSpy favourites(&factory, &CardFactory::favorite_requested);
    file_card->download_button->click();
    file_card->favorite_button->click();
    QCOMPARE(downloads.count(), 1);
    QCOMPARE(favourites.count(), 1);
    QCOMPARE(favourites.at(0).at(1).toBool(), true);

    // Destroyed cards drop out of the registries.
    card.reset();
    file_card.reset();
    QTRY_COMPARE(factory.copy_buttons_for(text->storage_key).size(), 1);
    QVERIFY(factory.cards_for_transfer_key(QStringLiteral("архив.zip|100")).isEmpty());
    QCOMPARE(factory.cards_made(), 3);
}

void TestClipCard::sync_status_texts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("server_id");
    QTest::addColumn<bool>("signed_in");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("expected");
    QTest::newRow("synced") << "text"
                            << "7" << false << qint64(0) << QString()
                            << "Запись синхронизирована и доступна на других устройствах";
    QTest::newRow("signed out") << "image"
                                << "" << false << qint64(10) << QString()
                                << "Сохранено локально. Войдите в аккаунт для синхронизации";
    QTest::newRow("over the limit") << "attachment"
                                    << "" << true << qint64(2 * 1048576) << QString()
                                    << "Только локально: размер превышает лимит сервера 1.0 МБ";
    QTest::newRow("cloud full") << "image"
                                << "" << true << qint64(4096) << QString()
                                << "Не синхронизировано: в облаке свободно 1.0 КБ, нужно 4.0 КБ. Освободите место и "
                                   "нажмите «Обновить». Оригинал сохранён локально";
    QTest::newRow("upload notice") << "text"
                                   << "" << true << qint64(0) << "Сервер недоступен"
                                   << "Сервер недоступен";
    QTest::newRow("waiting") << "text"
                             << "" << true << qint64(0) << QString()
                             << "Ожидает загрузки на сервер. При доступном интернете отправится автоматически; "
                                "кнопка «Обновить» повторяет отправку";
}

void TestClipCard::sync_status_texts()
{
    QFETCH(QString, kind);
    QFETCH(QString, server_id);
    QFETCH(bool, signed_in);
    QFETCH(qint64, size);
    QFETCH(QString, notice);
    QFETCH(QString, expected);
    const ClipItemPtr item = make_item(kind, QStringLiteral("/nowhere/x"));
    item->server_id = server_id;
    item->size_bytes = size;
    SyncStatusContext context;
    context.signed_in = signed_in;
    context.max_attachment_bytes = 1048576;
    context.max_image_bytes = 1048576;
    context.quota_bytes = 10 * 1024;
    context.used_bytes = 9 * 1024;
    context.upload_notice = [notice](const QString&) { return notice; };
    QCOMPARE(describe_sync_status(*item, context), expected);
}

QTEST_MAIN(TestClipCard)
#include "test_clip_card.moc"
