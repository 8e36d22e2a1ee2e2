// The quick paste popup's model without a widget: order of its copy, tabs and search, pages of eight with
// their labels, the highlight across pages, titles and meta lines, the keyboard map and the placement.

#include "analysis/display_format.h"
#include "controller/quick_paste_model.h"
#include "test_env.h"

#include <QImage>
#include <QtTest>

using namespace vexlo;
using KeyAction = QuickPasteModel::KeyAction;
using KeyCommand = QuickPasteModel::KeyCommand;

Q_DECLARE_METATYPE(KeyCommand)

namespace {

ClipItemPtr text_item(const QString& content, double created, const QString& device = QString())
{
    ClipItemPtr item = make_clip_item(ClipKind::text, content, created, QString::number(created));
    item->source_device = device;
    return item;
}

ClipItems numbered_texts(int count)
{
    ClipItems items;
    for (int i = 0; i < count; ++i)
        items.append(text_item(QStringLiteral("entry %1").arg(i), 1000 + i));
    return items;
}

QStringList contents(const ClipItems& items)
{
    QStringList out;
    for (const ClipItemPtr& item : items)
        out.append(item->content);
    return out;
}

// Kinds and favourites: "t" text, "c" code, "i" image, "a" attachment, upper case a favourite.
ClipItems mixed_items()
{
    ClipItems items;
    const QString layout = QStringLiteral("tTcCiIaA");
    for (int i = 0; i < layout.size(); ++i) {
        const QChar code = layout.at(i).toLower();
        const ClipKind kind = code == u'i' ? ClipKind::image : code == u'a' ? ClipKind::attachment : ClipKind::text;
        ClipItemPtr item = make_clip_item(kind, QStringLiteral("/data/item%1.bin").arg(i), 100 + i, QString::number(i));
        if (code == u'c')
            item->category = QStringLiteral("code");
        item->is_favorite = layout.at(i).isUpper();
        items.append(item);
    }
    return items;
}

} // namespace

class TestQuickPasteModel : public QObject {
    Q_OBJECT

private slots:
    void sorted_copy_newest_first()
    {
        ClipItems items {text_item(QStringLiteral("old"), 10), text_item(QStringLiteral("new"), 30),
            text_item(QStringLiteral("tie-b"), 20), text_item(QStringLiteral("tie-a"), 20), nullptr};
        items[2]->server_id = QStringLiteral("b-server");
        items[3]->server_id = QStringLiteral("c-server");
        items[3]->digest = QStringLiteral("zzz");
        QuickPasteModel model(items);
        QCOMPARE(contents(model.items()), QStringList({"new", "tie-a", "tie-b", "old"}));
        // Entries added to the history later do not appear: the model keeps its own copy.
        items.prepend(text_item(QStringLiteral("later"), 40));
        QCOMPARE(model.items().size(), 4);
        // Without server ids the digest breaks the tie.
        ClipItems by_digest {text_item(QStringLiteral("a"), 5), text_item(QStringLiteral("b"), 5)};
        by_digest[0]->digest = QStringLiteral("111");
        by_digest[1]->digest = QStringLiteral("999");
        QCOMPARE(contents(QuickPasteModel(by_digest).items()), QStringList({"b", "a"}));
    }

    void pages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page_moves");
        QTest::addColumn<QString>("count_label");
        QTest::addColumn<QString>("page_label");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("rows");
        QTest::newRow("17, page 1") << 17 << 0 << "1–8 из 17"
                                    << "1/3" << false << true << 8;
        QTest::newRow("17, page 2") << 17 << 1 << "9–16 из 17"
                                    << "2/3" << true << true << 8;
        QTest::newRow("17, page 3") << 17 << 2 << "17–17 из 17"
                                    << "3/3" << true << false << 1;
        QTest::newRow("17, past the end") << 17 << 5 << "17–17 из 17"
                                          << "3/3" << true << false << 1;
        QTest::newRow("17, below page 1") << 17 << -3 << "1–8 из 17"
                                          << "1/3" << false << true << 8;
        QTest::newRow("empty") << 0 << 0 << "0 из 0"
                               << "1/1" << false << false << 0;
        QTest::newRow("empty, next") << 0 << 1 << "0 из 0"
                                     << "1/1" << false << false << 0;
        QTest::newRow("exactly 8") << 8 << 0 << "1–8 из 8"
                                   << "1/1" << false << false << 8;
        QTest::newRow("9, page 2") << 9 << 1 << "9–9 из 9"
                                   << "2/2" << true << false << 1;
        QTest::newRow("2000, last") << 2000 << 300 << "1993–2000 из 2000"
                                    << "250/250" << true << false << 8;
    }
    void pages()
    {
        QFETCH(int, count);
        QFETCH(int, page_moves);
        QuickPasteModel model(numbered_texts(count));
        for (int i = 0; i < std::abs(page_moves); ++i)
            model.change_page(page_moves > 0 ? 1 : -1);
        const QuickPasteModel::Page page = model.page();
        QTEST(page.count_label, "count_label");
        QTEST(page.page_label, "page_label");
        QTEST(page.previous_enabled, "previous");
        QTEST(page.next_enabled, "next");
        QTEST(int(page.rows.size()), "rows");
        QCOMPARE(model.highlighted_row(), page.rows.isEmpty() ? -1 : 0);
    }

    void typing_on_page_three_goes_back_to_page_one()
    {
        QuickPasteModel model(numbered_texts(40));
        model.change_page(1);
        model.change_page(1);
        QCOMPARE(model.current_page(), 2);
        model.set_search(QStringLiteral("entry"));
        QCOMPARE(model.current_page(), 0);
        QCOMPARE(model.page().count_label, QStringLiteral("1–8 из 40"));
        model.set_search(QStringLiteral("no such words"));
        QCOMPARE(model.page().count_label, QStringLiteral("0 из 0"));
        QVERIFY(model.page().rows.isEmpty());
        QCOMPARE(model.highlighted_item(), nullptr);
    }

    void tabs_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("kept"); // indexes into mixed_items(), newest first
        QTest::newRow("all") << "all" << QList<int> {7, 6, 5, 4, 3, 2, 1, 0};
        QTest::newRow("text keeps code") << "text" << QList<int> {3, 2, 1, 0};
        QTest::newRow("image") << "image" << QList<int> {5, 4};
        QTest::newRow("attachment") << "attachment" << QList<int> {7, 6};
        QTest::newRow("favourites of every kind") << "favorite" << QList<int> {7, 5, 3, 1};
    }
    void tabs()
    {
        QFETCH(QString, filter);
        QFETCH(QList<int>, kept);
        const ClipItems items = mixed_items();
        QuickPasteModel model(items);
        model.change_page(1);
        model.set_filter(parse_view_kind(filter).value());
        QCOMPARE(model.current_page(), 0);
        ClipItems expected;
        for (int index : kept)
            expected.append(items.at(index));
        QCOMPARE(model.filtered_items(), expected);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("device name, any content") << "laptop" << QStringList {"a2", "a1", "i1"};
        QTest::newRow("case folded, trimmed") << "  HELLO " << QStringList {"t1"};
        QTest::newRow("text words") << "world" << QStringList {"t1"};
        QTest::newRow("attachment by original name") << "report" << QStringList {"a1"};
        QTest::newRow("image by file name") << "shot.png" << QStringList {"i1"};
        QTest::newRow("image path folders are not searched") << "secret" << QStringList {};
        QTest::newRow("a text's own name fields only") << "t1.txt" << QStringList {};
        QTest::newRow("nothing") << "zebra" << QStringList {};
        QTest::newRow("blank is everything") << "   " << QStringList {"a2", "t2", "a1", "i1", "t1"};
    }
    void search()
    {
        QFETCH(QString, query);
        ClipItemPtr t1 = text_item(QStringLiteral("Hello World"), 1, QStringLiteral("Desktop"));
        ClipItemPtr i1 = make_clip_item(ClipKind::image, QStringLiteral("/secret/shot.png"), 2, "i");
        i1->source_device = QStringLiteral("Work LAPTOP");
        ClipItemPtr a1 = make_clip_item(ClipKind::attachment, QStringLiteral("/files/x.pdf"), 3, "a");
        a1->original_name = QStringLiteral("Report.pdf");
        a1->source_device = QStringLiteral("Laptop-2");
        ClipItemPtr t2 = text_item(QStringLiteral("t1.txt is not a name here"), 4);
        t2->content = QStringLiteral("plain");
        ClipItemPtr a2 = make_clip_item(ClipKind::attachment, QStringLiteral("/f/y.zip"), 5, "b");
        a2->source_device = QStringLiteral("laptop");
        const QHash<QString, ClipItemPtr> names {{"t1", t1}, {"i1", i1}, {"a1", a1}, {"t2", t2}, {"a2", a2}};
        QuickPasteModel model({t1, i1, a1, t2, a2});
        model.set_search(query);
        QStringList found;
        for (const ClipItemPtr& item : model.filtered_items())
            found.append(names.key(item));
        QTEST(found, "found");
    }

    void titles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("original_name");
        QTest::addColumn<QString>("title");
        const QString hundred = QString(100, u'x');
        QTest::newRow("100 characters") << "text" << hundred << "" << QString(88, u'x') + QStringLiteral("…");
        QTest::newRow("88 characters stay") << "text" << QString(88, u'y') << "" << QString(88, u'y');
        QTest::newRow("line breaks only") << "text"
                                          << "\n\r\n\t \n"
                                          << ""
                                          << "Пустой текст";
        QTest::newRow("white space collapsed") << "text"
                                               << "  one\n\n two\tthree  "
                                               << ""
                                               << "one two three";
        QTest::newRow("image original name") << "image"
                                             << "/a/b.png"
                                             << "Кот.png"
                                             << "Кот.png";
        QTest::newRow("image file name") << "image"
                                         << "/a/b.png"
                                         << ""
                                         << "b.png";
        QTest::newRow("attachment without names") << "attachment"
                                                  << ""
                                                  << ""
                                                  << "Файл";
    }
    void titles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, content);
        QFETCH(QString, original_name);
        ClipItemPtr item = make_clip_item(parse_clip_kind(kind).value(), content, 1, "d");
        item->original_name = original_name;
        QTEST(QuickPasteModel::item_title(*item), "title");
    }

    void meta_lines()
    {
        test::TempDataHome home;
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString png = home.path(QStringLiteral("pictures/photo.png"));
        QDir().mkpath(QFileInfo(png).path());
        QVERIFY(image.save(png));
        const qint64 png_size = QFileInfo(png).size();

        QuickPasteModel model({});
        model.time_text = [](double created) { return QStringLiteral("t%1").arg(created); };
        model.computer_name = QStringLiteral("PC-1");

        ClipItemPtr text = text_item(QStringLiteral("абв\nгд"), 5, QStringLiteral("Phone"));
        QCOMPARE(model.item_meta(*text), QStringLiteral("6 симв.  ·  t5  ·  Phone"));
        text->source_device.clear();
        QCOMPARE(model.item_meta(*text), QStringLiteral("6 симв.  ·  t5  ·  PC-1"));
        model.computer_name.clear();
        QCOMPARE(model.item_meta(*text), QStringLiteral("6 симв.  ·  t5  ·  Это устройство"));

        ClipItemPtr file = make_clip_item(ClipKind::attachment, QStringLiteral("/x/archive"), 7, "f");
        file->size_bytes = 1536;
        file->original_name = QStringLiteral("Отчёт.final.pdf");
        file->source_device = QStringLiteral("Laptop");
        QCOMPARE(model.item_meta(*file), QStringLiteral("1.5 КБ  ·  .PDF  ·  t7  ·  Laptop"));
        file->original_name.clear();
        QCOMPARE(model.item_meta(*file), QStringLiteral("1.5 КБ  ·  .FILE  ·  t7  ·  Laptop"));

        ClipItemPtr picture = make_clip_item(ClipKind::image, png, 9, "p");
        picture->source_device = QStringLiteral("Laptop");
        picture->size_bytes = 1;
        QCOMPARE(model.item_meta(*picture),
            QStringLiteral("640 × 480  ·  %1  ·  .PNG  ·  t9  ·  Laptop").arg(format_bytes(double(png_size))));
        // A missing file: no dimensions, the recorded size.
        picture->content = home.path(QStringLiteral("gone"));
        picture->size_bytes = 2048;
        QCOMPARE(model.item_meta(*picture), QStringLiteral("Изображение  ·  2.0 КБ  ·  .IMG  ·  t9  ·  Laptop"));
        // A damaged file: no dimensions either, its size on disk.
        QVERIFY(test::write_file(home.path(QStringLiteral("bad.jpg")), QByteArray(100, 'z')));
        picture->content = home.path(QStringLiteral("bad.jpg"));
        QCOMPARE(model.item_meta(*picture), QStringLiteral("Изображение  ·  100 Б  ·  .JPG  ·  t9  ·  Laptop"));
    }

    void highlight_moves_across_pages()
    {
        QuickPasteModel model(numbered_texts(17)); // newest first: "entry 16" … "entry 0"
        QCOMPARE(model.highlighted_item()->content, QStringLiteral("entry 16"));
        QVERIFY(!model.move_highlight(-1));
        for (int i = 0; i < 7; ++i)
            QVERIFY(model.move_highlight(1));
        QCOMPARE(model.current_page(), 0);
        QCOMPARE(model.highlighted_row(), 7);
        QVERIFY(model.move_highlight(1));
        QCOMPARE(model.current_page(), 1);
        QCOMPARE(model.highlighted_row(), 0);
        QCOMPARE(model.highlighted_item()->content, QStringLiteral("entry 8"));
        QVERIFY(model.move_highlight(-1));
        QCOMPARE(model.current_page(), 0);
        QCOMPARE(model.highlighted_row(), 7);
        model.change_page(1);
        model.change_page(1);
        QCOMPARE(model.highlighted_item()->content, QStringLiteral("entry 0"));
        QVERIFY(!model.move_highlight(1));
        model.set_filter(ViewKind::image);
        QCOMPARE(model.highlighted_row(), -1);
        QVERIFY(!model.move_highlight(1));
    }

    void keyboard_map_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<KeyCommand>("command");
        const int none = Qt::NoModifier;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << "" << KeyCommand {KeyAction::highlight_up};
        QTest::newRow("Down") << int(Qt::Key_Down) << none << "" << KeyCommand {KeyAction::highlight_down};
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << "" << KeyCommand {KeyAction::page_previous};
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << "" << KeyCommand {KeyAction::page_next};
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << "\r" << KeyCommand {KeyAction::paste};
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r"
                                      << KeyCommand {KeyAction::paste};
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << ""
                                    << KeyCommand {KeyAction::copy};
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "" << KeyCommand {};
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "" << KeyCommand {KeyAction::close};
        QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << "1" << KeyCommand {KeyAction::paste_row, 0};
        QTest::newRow("Alt+8") << int(Qt::Key_8) << int(Qt::AltModifier) << "8" << KeyCommand {KeyAction::paste_row, 7};
        QTest::newRow("Alt+9") << int(Qt::Key_9) << int(Qt::AltModifier) << "9" << KeyCommand {};
        QTest::newRow("Alt+0") << int(Qt::Key_0) << int(Qt::AltModifier) << "0" << KeyCommand {};
        QTest::newRow("plain 1 types") << int(Qt::Key_1) << none << "1" << KeyCommand {KeyAction::type};
        QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << KeyCommand {KeyAction::type};
        QTest::newRow("Cyrillic") << 0x0436 << none << "ж" << KeyCommand {KeyAction::type};
        QTest::newRow("Shift letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A"
                                      << KeyCommand {KeyAction::type};
        QTest::newRow("space") << int(Qt::Key_Space) << none << " " << KeyCommand {KeyAction::type};
        QTest::newRow("Ctrl+A edits") << int(Qt::Key_A) << int(Qt::ControlModifier) << "\x01" << KeyCommand {};
        QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << "" << KeyCommand {};
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << KeyCommand {};
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << KeyCommand {};
        QTest::newRow("bare Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << KeyCommand {};
    }
    void keyboard_map()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(KeyCommand, command);
        const KeyCommand got = QuickPasteModel::key_command(key, modifiers, text);
        QCOMPARE(int(got.action), int(command.action));
        QCOMPARE(got.row, command.row);
    }

    void placement_data()
    {
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QRect>("area"); // invalid: no screen
        QTest::addColumn<QRect>("geometry");
        const QRect full_hd(0, 0, 1920, 1040);
        QTest::newRow("10 px below and right") << QPoint(500, 300) << full_hd << QRect(510, 310, 410, 320);
        QTest::newRow("5 px from the right edge")
            << QPoint(1914, 300) << full_hd << QRect(full_hd.right() - 418, 310, 410, 320);
        QTest::newRow("bottom edge") << QPoint(100, 1035) << full_hd << QRect(110, full_hd.bottom() - 328, 410, 320);
        QTest::newRow("top-left corner") << QPoint(-50, -50) << full_hd << QRect(8, 8, 410, 320);
        QTest::newRow("second screen") << QPoint(1930, 10) << QRect(1920, 0, 1280, 1000) << QRect(1940, 20, 410, 320);
        QTest::newRow("small screen") << QPoint(0, 0) << QRect(0, 0, 370, 290) << QRect(1, 1, 360, 280);
        QTest::newRow("no screen") << QPoint(880, 690) << QRect() << QRect(899 - 418, 699 - 328, 410, 320);
    }
    void placement()
    {
        QFETCH(QPoint, cursor);
        QFETCH(QRect, area);
        const std::optional<QRect> screen = area.isValid() ? std::optional<QRect>(area) : std::nullopt;
        QTEST(QuickPasteModel::popup_geometry(cursor, screen), "geometry");
    }
};

QTEST_GUILESS_MAIN(TestQuickPasteModel)
#include "test_quick_paste_model.moc"
