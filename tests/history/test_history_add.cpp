// Adding texts, attachments and image bytes: duplicates, server updates, the size limit, server times
// and files that cannot be written.

#include "common/constants.h"
#include "history/history_store.h"
#include "image_fixtures.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <ctime>

using namespace vexlo;

namespace {

QString sha256_hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray png_chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk;
    const auto be32 = [&chunk](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((v >> shift) & 0xFF));
    };
    be32(quint32(data.size()));
    chunk.append(type).append(data);
    be32(crc32(type + data));
    return chunk;
}

// A PNG that claims 100000 × 100000 pixels (40 GB decoded) and carries almost nothing.
QByteArray hostile_png()
{
    QByteArray header;
    for (const quint32 v : {100000u, 100000u})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((v >> shift) & 0xFF));
    header.append("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + png_chunk("IHDR", header)
        + png_chunk("IDAT", QByteArray::fromHex("789c030000000001")) + png_chunk("IEND", {});
}

QStringList image_folder_entries()
{
    return QDir(images_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestHistoryAdd : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataHome> _home;
    double _now = 1'700'000'000.5;

    std::unique_ptr<HistoryStore> open_store()
    {
        HistoryStore::Options options;
        options.now = [this] { return _now; };
        return std::make_unique<HistoryStore>(QStringLiteral("local"), options);
    }

private slots:
    void initTestCase()
    {
        // A zone away from UTC, so local time and UTC really differ.
        qputenv("TZ", "MSK-3");
        tzset();
    }
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        _now = 1'700'000'000.5;
    }
    void cleanup() { _home.reset(); }

    void text_copied_again_moves_to_the_front_with_its_new_form()
    {
        auto store = open_store();
        QVERIFY(store
                    ->add_text(QStringLiteral("  hello world\n"),
                        {.source_device = "pc", .server_id = "srv-1", .is_favorite = true, .favorite_hotkey = "Ctrl+1"})
                    .is_new);
        const ClipItemPtr first = store->items.first();
        QCOMPARE(first->content, QStringLiteral("hello world"));
        QCOMPARE(first->digest, sha256_hex("hello world"));
        QCOMPARE(first->favorite_created, _now); // a favourite without a time takes its creation time
        _now += 10;
        QVERIFY(store->add_text(QStringLiteral("another")).is_new);
        _now += 10;
        QVERIFY(!store->add_text(QStringLiteral("\thello world  "), {.category = "link", .rich_html = "<b>hello</b>"})
                     .is_new);
        QCOMPARE(store->items.size(), 2);
        const ClipItemPtr again = store->items.first();
        QCOMPARE(again->content, QStringLiteral("hello world"));
        QCOMPARE(again->created, _now); // a local re-copy has the new time
        QCOMPARE(again->category, QStringLiteral("link"));
        QCOMPARE(again->rich_html, QStringLiteral("<b>hello</b>"));
        QCOMPARE(again->server_id, QStringLiteral("srv-1"));
        QVERIFY(again->is_favorite);
        QCOMPARE(again->favorite_hotkey, QStringLiteral("Ctrl+1"));
        QCOMPARE(again->favorite_created, first->favorite_created);
        QCOMPARE(again->storage_key, first->storage_key); // the row is updated, not replaced
        QCOMPARE(again->source_device, QString()); // the incoming entry's own field

        QVERIFY(!store->add_text(QStringLiteral(" \n\t ")).is_new);
        QCOMPARE(store->items.size(), 2);

        // Durable as one row per entry.
        QVERIFY(store->flush_save());
        store.reset();
        auto reopened = open_store();
        QCOMPARE(reopened->items.size(), 2);
        QCOMPARE(reopened->items.first()->category, QStringLiteral("link"));
    }

    void cloud_text_updates_the_local_entry_in_place()
    {
        auto store = open_store();
        QVERIFY(store->add_text(QStringLiteral("shared text")).is_new);
        const double local_created = _now;
        const QString key = store->items.first()->storage_key;
        _now += 5;
        QVERIFY(store->add_text(QStringLiteral("newer")).is_new);
        _now += 5;
        // Found by digest; a server id makes it a server update.
        QVERIFY(!store
                     ->add_text(QStringLiteral("shared text"),
                         {.source_device = "phone", .server_id = "srv-9", .created = _now - 1000})
                     .is_new);
        QCOMPARE(store->items.size(), 2);
        QCOMPARE(store->items.at(1)->content, QStringLiteral("shared text"));
        QCOMPARE(store->items.at(1)->server_id, QStringLiteral("srv-9"));
        QCOMPARE(store->items.at(1)->created, local_created);
        QCOMPARE(store->items.at(1)->storage_key, key);
        // Later found by server id even when the text differs: the cloud edited it.
        QVERIFY(!store->add_text(QStringLiteral("edited elsewhere"), {.server_id = "srv-9"}).is_new);
        QCOMPARE(store->items.size(), 2);
        QCOMPARE(store->items.at(1)->content, QStringLiteral("edited elsewhere"));
        QCOMPARE(store->items.at(1)->created, local_created);
    }

    void attachment_names_and_digests_data()
    {
        QTest::addColumn<QString>("original_name");
        QTest::addColumn<QString>("server_id");
        QTest::addColumn<QString>("remote_file_name");
        QTest::addColumn<QString>("local_path");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("identity");
        QTest::newRow("trimmed name") << " report.pdf "
                                      << ""
                                      << ""
                                      << ""
                                      << "report.pdf"
                                      << "report.pdf"
                                      << "report.pdf";
        QTest::newRow("name from path") << ""
                                        << ""
                                        << ""
                                        << "/home/u/doc.txt"
                                        << "doc.txt"
                                        << "/home/u/doc.txt"
                                        << "/home/u/doc.txt";
        QTest::newRow("windows path") << ""
                                      << ""
                                      << ""
                                      << "C:\\Users\\u\\a.zip"
                                      << "a.zip"
                                      << "C:\\Users\\u\\a.zip"
                                      << "C:\\Users\\u\\a.zip";
        QTest::newRow("no name") << "  "
                                 << ""
                                 << ""
                                 << ""
                                 << "Файл"
                                 << "Файл"
                                 << "Файл";
        QTest::newRow("server id first") << "x.bin"
                                         << "s7"
                                         << "r7"
                                         << "/p/x.bin"
                                         << "x.bin"
                                         << "/p/x.bin"
                                         << "s7";
        QTest::newRow("remote name next") << "x.bin"
                                          << ""
                                          << "r7"
                                          << "/p/x.bin"
                                          << "x.bin"
                                          << "/p/x.bin"
                                          << "r7";
    }
    void attachment_names_and_digests()
    {
        QFETCH(QString, original_name);
        QFETCH(QString, server_id);
        QFETCH(QString, remote_file_name);
        QFETCH(QString, local_path);
        QFETCH(QString, display);
        QFETCH(QString, content);
        QFETCH(QString, identity);
        auto store = open_store();
        QVERIFY(store
                    ->add_attachment(original_name,
                        {.size_bytes = 10,
                            .server_id = server_id,
                            .remote_file_name = remote_file_name,
                            .local_path = local_path})
                    .is_new);
        const ClipItem& item = *store->items.first();
        QCOMPARE(item.kind, ClipKind::attachment);
        QCOMPARE(item.original_name, display);
        QCOMPARE(item.content, content);
        QCOMPARE(item.digest, sha256_hex((QStringLiteral("attachment:") + identity).toUtf8()));
        QCOMPARE(item.size_bytes, qint64(10));
    }

    void attachment_copied_again_moves_to_the_front()
    {
        auto store = open_store();
        const QString folder = _home->root() + QStringLiteral("/docs/");
        QVERIFY(test::write_file(folder + QStringLiteral("plan.pdf"), "%PDF-1.4"));
        QVERIFY(store->add_attachment(QStringLiteral("plan.pdf"), {.size_bytes = 8, .local_path = folder + "plan.pdf"})
                    .is_new);
        const QString key = store->items.first()->storage_key;
        QVERIFY(store->add_text(QStringLiteral("between")).is_new);
        _now += 60;
        // The same name and size copied from another folder is the same file.
        QVERIFY(!store
                     ->add_attachment(QStringLiteral("plan.pdf"),
                         {.size_bytes = 8, .local_path = _home->root() + QStringLiteral("/other/plan.pdf")})
                     .is_new);
        QCOMPARE(store->items.size(), 2);
        QCOMPARE(store->items.first()->storage_key, key);
        QCOMPARE(store->items.first()->created, _now);
        // Another size is another file.
        QVERIFY(store->add_attachment(QStringLiteral("plan.pdf"), {.size_bytes = 9, .local_path = folder + "plan.pdf"})
                    .is_new);
        QCOMPARE(store->items.size(), 3);
    }

    void cloud_attachment_keeps_the_local_file_and_place()
    {
        auto store = open_store();
        const QString local = _home->path(QStringLiteral("files/song.mp3"));
        QVERIFY(test::write_file(local, "ID3"));
        QVERIFY(store
                    ->add_attachment(
                        QStringLiteral("song.mp3"), {.size_bytes = 3, .source_device = "pc", .local_path = local})
                    .is_new);
        const double created = _now;
        _now += 1;
        QVERIFY(store->add_text(QStringLiteral("newer")).is_new);
        // The upload's acknowledgement comes back without a local copy.
        QVERIFY(!store
                     ->add_attachment(QStringLiteral("song.mp3"),
                         {.size_bytes = 3,
                             .source_device = "pc",
                             .server_id = "s1",
                             .remote_file_name = "r-song",
                             .created = _now + 100,
                             .is_favorite = true})
                     .is_new);
        QCOMPARE(store->items.size(), 2);
        const ClipItem& item = *store->items.at(1);
        QCOMPARE(item.content, local);
        QCOMPARE(item.server_id, QStringLiteral("s1"));
        QCOMPARE(item.remote_file_name, QStringLiteral("r-song"));
        QCOMPARE(item.created, created);
        QVERIFY(item.is_favorite);
        QVERIFY(QFileInfo::exists(local));
    }

    void image_bytes_are_stored_under_their_digest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("added");
        const QImage picture = test::test_picture(120, 80);
        const QByteArray png = test::encode_image(picture, "PNG");
        QTest::newRow("jpeg") << test::encode_image(picture, "JPEG", 90) << ".jpg" << true;
        QTest::newRow("png") << png << ".png" << true;
        // Qt reads GIF but cannot write it: a 1 × 1 GIF89a by hand.
        QTest::newRow("gif") << QByteArray::fromHex("47494638396101000100800000000000ffffff21f904010000000"
                                                    "02c00000000010001000002024401003b")
                             << ".gif" << true;
        QTest::newRow("bmp") << test::encode_image(picture, "BMP") << ".img" << true;
        QTest::newRow("truncated png") << png.left(png.size() / 2) << "" << false;
        QTest::newRow("not an image") << QByteArray("RIFF\0\0\0\0WEBPVP8 garbage", 24) << "" << false;
        QTest::newRow("empty") << QByteArray() << "" << false;
        QTest::newRow("100000 x 100000 claimed") << hostile_png() << "" << false;
    }
    void image_bytes_are_stored_under_their_digest()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        QFETCH(bool, added);
        auto store = open_store();
        QCOMPARE(store->add_image_bytes(bytes, {.original_name = QStringLiteral("C:\\pics\\cat.png")}).is_new, added);
        if (!added) {
            QVERIFY(store->items.isEmpty());
            QVERIFY(image_folder_entries().isEmpty());
            return;
        }
        const ClipItem& item = *store->items.first();
        QCOMPARE(item.digest, sha256_hex(bytes));
        QCOMPARE(item.content, images_dir() + QLatin1Char('/') + sha256_hex(bytes) + extension);
        QCOMPARE(test::read_file(item.content), bytes);
        QCOMPARE(item.original_name, QStringLiteral("cat.png"));
        QCOMPARE(image_folder_entries().size(), 1);
    }

    void image_names_and_categories()
    {
        auto store = open_store();
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9)); // local time
        QVERIFY(store
                    ->add_image(
                        test::test_picture(60, 40, 1), {.created = double(when.toSecsSinceEpoch()), .category = "code"})
                    .is_new);
        QCOMPARE(store->items.first()->original_name, QStringLiteral("Изображение_2024-03-05_14-07-09.png"));
        QCOMPARE(store->items.first()->category, QStringLiteral("other"));
        QVERIFY(store->items.first()->content.endsWith(QStringLiteral(".png")));
        QCOMPARE(store->items.first()->digest, sha256_hex(test::read_file(store->items.first()->content)));
        QVERIFY(store
                    ->add_image_bytes(test::encode_image(test::test_picture(60, 40, 2), "JPEG"),
                        {.created = double(when.toSecsSinceEpoch()), .category = "screenshot"})
                    .is_new);
        QCOMPARE(store->items.first()->original_name, QStringLiteral("Изображение_2024-03-05_14-07-09.jpg"));
        QCOMPARE(store->items.first()->category, QStringLiteral("screenshot"));
        QVERIFY(!store->add_image(QImage()).is_new);
    }

    void failed_image_write_adds_nothing_and_leaves_no_file()
    {
        auto store = open_store();
        const QImage picture = test::test_picture(80, 60, 3);
        const QByteArray png = test::encode_image(picture, "PNG");
        // A folder where the file should go: the rename into place fails after the data was written.
        QVERIFY(QDir().mkpath(images_dir() + QLatin1Char('/') + sha256_hex(png) + QStringLiteral(".png")));
        QVERIFY(!store->add_image(picture).is_new);
        QVERIFY(!store->add_image_bytes(png).is_new);
        QVERIFY(store->items.isEmpty());
        QCOMPARE(image_folder_entries(), QStringList {sha256_hex(png) + QStringLiteral(".png")});

        // No images folder at all.
        QDir(images_dir()).removeRecursively();
        QVERIFY(test::write_file(images_dir(), "not a folder"));
        QVERIFY(!store->add_image(picture).is_new);
        QVERIFY(store->items.isEmpty());
        QCOMPARE(store->revision, quint64(0));
    }

    void damaged_image_file_is_written_again()
    {
        auto store = open_store();
        const QImage picture = test::test_picture(90, 60, 4);
        QVERIFY(store->add_image(picture).is_new);
        const QString path = store->items.first()->content;
        const QByteArray good = test::read_file(path);
        QVERIFY(test::write_file(path, good.left(good.size() / 3)));
        QVERIFY(!store->add_image(picture).is_new);
        QCOMPARE(store->items.size(), 1);
        QCOMPARE(test::read_file(path), good);
    }

    void size_limit_spares_favourites_data()
    {
        QTest::addColumn<int>("favorites");
        QTest::addColumn<int>("others_kept");
        QTest::newRow("1990 favourites") << 1990 << 10;
        QTest::newRow("2000 favourites") << 2000 << 0;
    }
    void size_limit_spares_favourites()
    {
        QFETCH(int, favorites);
        QFETCH(int, others_kept);
        auto store = open_store();
        QVERIFY(store->add_image(test::test_picture(50, 50, 5)).is_new);
        const QString image_file = store->items.first()->content;
        for (int i = 0; i < favorites; ++i) {
            _now += 1;
            QVERIFY(store->add_text(QStringLiteral("favourite %1").arg(i), {.is_favorite = true}).is_new);
        }
        for (int i = 0; i < 15; ++i) {
            _now += 1;
            QVERIFY(store->add_text(QStringLiteral("other %1").arg(i)).is_new); // true even when trimmed at once
        }
        int others = 0;
        for (const ClipItemPtr& item : std::as_const(store->items))
            others += item->is_favorite ? 0 : 1;
        QCOMPARE(others, others_kept);
        QCOMPARE(store->items.size(), favorites + others_kept);
        if (others_kept > 0)
            QCOMPARE(store->items.first()->content, QStringLiteral("other 14")); // the newest stay
        QVERIFY(!QFileInfo::exists(image_file)); // trimmed with its file
    }

    void size_limit_counts_the_whole_list()
    {
        auto store = open_store();
        for (int i = 0; i < MAX_ITEMS + 3; ++i)
            store->add_text(QStringLiteral("t%1").arg(i));
        QCOMPARE(store->items.size(), MAX_ITEMS);
        QCOMPARE(store->items.last()->content, QStringLiteral("t3"));
        // A merge does not trim: re-copying the oldest entry keeps the count.
        QVERIFY(!store->add_text(QStringLiteral("t3")).is_new);
        QCOMPARE(store->items.size(), MAX_ITEMS);
        QCOMPARE(store->items.first()->content, QStringLiteral("t3"));
    }

    void server_times_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("fallback"); // < 0: none given
        QTest::addColumn<double>("expected"); // < 0: now
        const double utc = 1709647629; // 2024-03-05T14:07:09Z
        const double local = double(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toSecsSinceEpoch());
        QTest::newRow("utc") << "2024-03-05T14:07:09Z" << -1.0 << utc;
        QTest::newRow("utc fraction") << "2024-03-05T14:07:09.250000Z" << -1.0 << utc + 0.25;
        QTest::newRow("offset") << "2024-03-05T17:07:09+03:00" << -1.0 << utc;
        QTest::newRow("local") << "2024-03-05T14:07:09" << -1.0 << local;
        QTest::newRow("empty, fallback") << "" << 42.0 << 42.0;
        QTest::newRow("empty, now") << "" << -1.0 << -1.0;
        QTest::newRow("garbage, fallback") << "yesterday" << 42.0 << 42.0;
        QTest::newRow("garbage, now") << "2024-13-45T99:00:00Z" << -1.0 << -1.0;
    }
    void server_times()
    {
        QFETCH(QString, value);
        QFETCH(double, fallback);
        QFETCH(double, expected);
        auto store = open_store();
        const double result
            = fallback < 0 ? store->server_created_timestamp(value) : store->server_created_timestamp(value, fallback);
        QCOMPARE(result, expected < 0 ? _now : expected);
    }
};

QTEST_GUILESS_MAIN(TestHistoryAdd)
#include "test_history_add.moc"
