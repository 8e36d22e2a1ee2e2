// Images that look the same: which copy survives a merge, which file goes, the comparison window, the
// aspect-ratio limit, orientation, damaged files, the signature cache and folding duplicates at load.

#include "history/history_database.h"
#include "history/history_store.h"
#include "image_fixtures.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <bit>

using namespace vexlo;

namespace {

int image_count(const HistoryStore& store)
{
    int count = 0;
    for (const ClipItemPtr& item : store.items)
        count += item->kind == ClipKind::image ? 1 : 0;
    return count;
}

QStringList image_files()
{
    return QDir(images_dir()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestImageMerge : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataHome> _home;
    double _now = 1'700'000'000;
    double _last_created = 0; // the `created` of the latest add_copy

    std::unique_ptr<HistoryStore> open_store()
    {
        HistoryStore::Options options;
        options.now = [this] { return _now; };
        return std::make_unique<HistoryStore>(QStringLiteral("local"), options);
    }

    // The ways a picture enters the history in the merge table below.
    bool add_copy(HistoryStore& store, const QString& how)
    {
        _now += 10;
        _last_created = _now;
        const QImage large = test::test_picture(800, 400, 7);
        const QImage small = large.scaled(300, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (how == QLatin1String("local large"))
            return store.add_image(large).is_new;
        if (how == QLatin1String("local small re-encoded"))
            return store.add_image(test::decoded(test::encode_image(small, "JPEG", 85))).is_new;
        if (how == QLatin1String("local small screenshot"))
            return store.add_image(small, {.category = "screenshot"}).is_new;
        if (how == QLatin1String("local large jpeg file"))
            return store.add_image_bytes(test::encode_image(large, "JPEG", 40)).is_new;
        if (how == QLatin1String("local large png file"))
            return store.add_image_bytes(test::encode_image(large, "PNG")).is_new;
        if (how == QLatin1String("server thumbnail")) {
            _last_created = _now - 5000;
            return store
                .add_image_bytes(
                    test::encode_image(
                        large.scaled(200, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "JPEG", 80),
                    {.server_id = "s1", .remote_file_name = "r1", .is_thumbnail = true, .created = _last_created})
                .is_new;
        }
        if (how == QLatin1String("server large original")) {
            _last_created = _now - 1000;
            return store
                .add_image_bytes(test::encode_image(large, "PNG"),
                    {.server_id = "s1", .remote_file_name = "r1", .created = _last_created})
                .is_new;
        }
        qFatal("unknown copy");
    }

private slots:
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        _now = 1'700'000'000;
    }
    void cleanup() { _home.reset(); }

    void same_picture_copied_again_keeps_one_entry_and_file()
    {
        auto store = open_store();
        const QImage picture = test::test_picture(640, 360, 1);
        QVERIFY(store->add_image(picture).is_new);
        const double first_created = _now;
        const QString key = store->items.first()->storage_key;
        _now += 100;
        QVERIFY(store->add_text(QStringLiteral("in between")).is_new);
        QVERIFY(!store->add_image(picture).is_new);
        QCOMPARE(store->items.size(), 2);
        QCOMPARE(store->items.first()->kind, ClipKind::image); // moved to the front
        QCOMPARE(store->items.first()->created, first_created); // but keeps its first time
        QCOMPARE(store->items.first()->storage_key, key);
        QCOMPARE(image_files().size(), 1);
        // A screenshot of the same picture turns the entry into a screenshot, once.
        QVERIFY(store->add_image(picture, {.category = "screenshot"}).is_new);
        QCOMPARE(store->items.first()->category, QStringLiteral("screenshot"));
        QVERIFY(!store->add_image(picture, {.category = "screenshot"}).is_new);
        QVERIFY(!store->add_image(picture).is_new);
        QCOMPARE(store->items.first()->category, QStringLiteral("screenshot"));
        QCOMPARE(store->items.size(), 2);
        QCOMPARE(image_files().size(), 1);
    }

    void better_copy_survives_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<bool>("incoming_survives");
        QTest::addColumn<bool>("returns");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("position"); // of the merged entry; a server update keeps the old place
        QTest::newRow("larger earlier copy stays") << "local large"
                                                   << "local small re-encoded" << false << false << "other" << 0;
        QTest::newRow("larger new copy replaces") << "local small re-encoded"
                                                  << "local large" << true << false << "other" << 0;
        QTest::newRow("equal area, larger file") << "local large jpeg file"
                                                 << "local large png file" << true << false << "other" << 0;
        QTest::newRow("smaller screenshot of a picture")
            << "local large"
            << "local small screenshot" << false << true << "screenshot" << 0;
        QTest::newRow("thumbnail never replaces an original") << "local small re-encoded"
                                                              << "server thumbnail" << false << false << "other" << 1;
        QTest::newRow("original replaces a thumbnail") << "server thumbnail"
                                                       << "server large original" << true << false << "other" << 1;
    }
    void better_copy_survives()
    {
        QFETCH(QString, existing);
        QFETCH(QString, incoming);
        QFETCH(bool, incoming_survives);
        QFETCH(bool, returns);
        QFETCH(QString, category);
        QFETCH(int, position);
        auto store = open_store();
        QVERIFY(add_copy(*store, existing));
        const ClipItem before = *store->items.first();
        QVERIFY(store->add_text(QStringLiteral("newer text")).is_new);
        QCOMPARE(add_copy(*store, incoming), returns);
        QCOMPARE(image_count(*store), 1);
        QCOMPARE(store->items.size(), 2);
        const ClipItem merged = *store->items.at(position);
        QCOMPARE(merged.kind, ClipKind::image);
        QCOMPARE(merged.storage_key, before.storage_key); // the existing row is updated
        QCOMPARE(merged.category, category);
        QCOMPARE(merged.content == before.content, !incoming_survives);
        // One file remains: the survivor's.
        QCOMPARE(image_files(), QStringList {QFileInfo(merged.content).fileName()});
        QCOMPARE(merged.created, std::min(before.created, _last_created));
        if (incoming.startsWith(QLatin1String("server")) || existing.startsWith(QLatin1String("server"))) {
            QCOMPARE(merged.server_id, QStringLiteral("s1"));
            QCOMPARE(merged.remote_file_name, QStringLiteral("r1"));
            QVERIFY(!merged.is_thumbnail);
        }
        // Durable: the merged entry is one row.
        QVERIFY(store->flush_save());
        store.reset();
        auto reopened = open_store();
        QCOMPARE(reopened->items.size(), 2);
        const ClipItemPtr image = reopened->items.at(reopened->items.at(0)->kind == ClipKind::image ? 0 : 1);
        QCOMPARE(image->content, merged.content);
        QCOMPARE(image->storage_key, merged.storage_key);
    }

    void every_visual_match_in_the_window_is_merged()
    {
        auto store = open_store();
        QVERIFY(store->add_image(test::test_picture(400, 200, 2)).is_new);
        QVERIFY(store->add_text(QStringLiteral("text")).is_new);
        // A second copy of the same picture that the list holds already (as after a cloud merge).
        const QByteArray jpeg = test::encode_image(test::test_picture(400, 200, 2).scaled(600, 300), "JPEG", 90);
        const QString second_path = images_dir() + QStringLiteral("/second.jpg");
        QVERIFY(test::write_file(second_path, jpeg));
        auto second = make_clip_item(ClipKind::image, second_path, _now - 50, QStringLiteral("f00"));
        second->is_favorite = true;
        second->favorite_created = 17;
        store->items.append(second);
        _now += 10;
        QVERIFY(store
                    ->add_image(test::decoded(test::encode_image(test::test_picture(400, 200, 2), "JPEG", 80)),
                        {.category = "screenshot"})
                    .is_new);
        QCOMPARE(store->items.size(), 2);
        const ClipItem& merged = *store->items.first();
        QCOMPARE(merged.content, second_path); // the largest copy
        QVERIFY(merged.is_favorite);
        QCOMPARE(merged.favorite_created, 17.0);
        QCOMPARE(merged.created, _now - 60);
        QCOMPARE(merged.category, QStringLiteral("screenshot"));
        QCOMPARE(image_files(), QStringList {QStringLiteral("second.jpg")});
    }

    void comparison_window_data()
    {
        QTest::addColumn<int>("newer_entries");
        QTest::addColumn<bool>("same_bytes");
        QTest::addColumn<int>("images");
        QTest::newRow("159 newer: compared") << 159 << false << 1;
        QTest::newRow("160 newer: not compared") << 160 << false << 2;
        QTest::newRow("far back, same digest") << 400 << true << 1;
    }
    void comparison_window()
    {
        QFETCH(int, newer_entries);
        QFETCH(bool, same_bytes);
        QFETCH(int, images);
        auto store = open_store();
        const QImage picture = test::test_picture(320, 240, 3);
        QVERIFY(store->add_image(picture).is_new);
        for (int i = 0; i < newer_entries; ++i)
            QVERIFY(store->add_text(QStringLiteral("entry %1").arg(i)).is_new);
        store->add_image(same_bytes ? picture : test::decoded(test::encode_image(picture, "JPEG", 90)));
        QCOMPARE(image_count(*store), images);
        QCOMPARE(store->items.first()->kind, ClipKind::image);
    }

    void aspect_ratio_limit_data()
    {
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("second");
        QTest::addColumn<int>("images");
        QTest::newRow("1000x500 / 1000x507") << QSize(1000, 500) << QSize(1000, 507) << 2;
        QTest::newRow("1000x500 / 1000x503") << QSize(1000, 500) << QSize(1000, 503) << 1;
        QTest::newRow("1000x500 / 500x250") << QSize(1000, 500) << QSize(500, 250) << 1;
    }
    void aspect_ratio_limit()
    {
        QFETCH(QSize, first);
        QFETCH(QSize, second);
        QFETCH(int, images);
        auto store = open_store();
        QVERIFY(store->add_image(test::test_picture(first.width(), first.height(), 4)).is_new);
        store->add_image(test::test_picture(second.width(), second.height(), 4));
        QCOMPARE(image_count(*store), images);
    }

    void different_pictures_stay_apart()
    {
        auto store = open_store();
        for (int variant = 0; variant < 8; ++variant)
            QVERIFY(store->add_image(test::test_picture(300, 200, variant)).is_new);
        QCOMPARE(image_count(*store), 8);
        QCOMPARE(image_files().size(), 8);
    }

    void orientation_stored_in_the_file_is_applied()
    {
        auto store = open_store();
        const QImage upright = test::test_picture(300, 200, 5);
        QVERIFY(store->add_image(upright).is_new);
        // Stored on its side, with the Exif note to turn it a quarter clockwise.
        const QByteArray sideways = test::encode_image(upright.transformed(QTransform().rotate(-90)), "JPEG", 92);
        const QByteArray rotated = test::with_exif_orientation(sideways, 6);
        const auto signature = [&](const QByteArray& bytes) {
            const QString path = _home->path(QStringLiteral("probe-%1.jpg").arg(bytes.size()));
            test::write_file(path, bytes);
            return store->image_signature(path);
        };
        const auto turned = signature(rotated);
        QVERIFY(turned);
        QCOMPARE(QSize(turned->width, turned->height), QSize(300, 200));
        QCOMPARE(signature(sideways)->width, 200);

        QVERIFY(!store->add_image_bytes(rotated).is_new);
        QCOMPARE(image_count(*store), 1);
        QVERIFY(store->add_image_bytes(sideways).is_new); // without the note it is another picture
        QCOMPARE(image_count(*store), 2);
    }

    void damaged_files_are_never_equal()
    {
        auto store = open_store();
        const QImage picture = test::test_picture(300, 200, 6);
        QVERIFY(store->add_image(picture).is_new);
        const QString path = store->items.first()->content;
        const QByteArray png = test::read_file(path);
        QVERIFY(test::write_file(path, png.left(png.size() / 2)));
        QVERIFY(!store->image_signature(path));
        // The same picture re-encoded cannot be compared with a damaged file: it becomes its own entry.
        QVERIFY(store->add_image(test::decoded(test::encode_image(picture, "JPEG", 95))).is_new);
        QCOMPARE(image_count(*store), 2);
        // A damaged file has the lowest quality: a copy found by other means replaces it.
        const auto [preferred, discarded] = store->merge_image_items(store->items.at(1), store->items.at(0));
        QCOMPARE(discarded->content, path);
        Q_UNUSED(preferred);
    }

    void rewritten_file_is_signed_again()
    {
        auto store = open_store();
        QVERIFY(store->add_image(test::test_picture(300, 200, 1)).is_new);
        const QString path = store->items.first()->content;
        QVERIFY(store->image_signature(path));
        // Another program replaces the file with another picture.
        const QImage other = test::test_picture(300, 200, 2);
        QVERIFY(test::write_file(path, test::encode_image(other, "PNG", 0)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(!store->add_image(test::decoded(test::encode_image(other, "JPEG", 90))).is_new);
        QCOMPARE(image_count(*store), 1);
    }

    void signature_from_memory_matches_reading_the_file()
    {
        auto store = open_store();
        QVERIFY(store->add_image(test::test_picture(1920, 1080, 2)).is_new);
        const QString path = store->items.first()->content;
        const auto remembered = store->image_signature(path); // signed from the picture in memory
        const QString copy = _home->path(QStringLiteral("copy.png"));
        QVERIFY(QFile::copy(path, copy));
        const auto read = store->image_signature(copy); // decoded from the file
        QVERIFY(remembered && read);
        QCOMPARE(QSize(read->width, read->height), QSize(1920, 1080));
        QCOMPARE(read->file_size, remembered->file_size);
        QCOMPARE(read->sample.size(), 3072);
        int largest = 0;
        for (int i = 0; i < read->sample.size(); ++i)
            largest = std::max(largest, std::abs(int(uchar(read->sample[i])) - int(uchar(remembered->sample[i]))));
        QVERIFY2(largest <= 2, qPrintable(QString::number(largest)));
        QVERIFY(std::popcount(read->difference_hash ^ remembered->difference_hash) <= 1);
    }

    void signature_cache_is_bounded()
    {
        ImageSignatureCache cache;
        for (int i = 0; i < ImageSignatureCache::CAPACITY; ++i)
            cache.insert(QStringLiteral("k%1").arg(i), ImageSignature {});
        QCOMPARE(cache.size(), ImageSignatureCache::CAPACITY);
        cache.insert(QStringLiteral("k0"), std::nullopt); // a known key replaces its value
        QCOMPARE(cache.size(), ImageSignatureCache::CAPACITY);
        cache.insert(QStringLiteral("one more"), ImageSignature {});
        QCOMPARE(cache.size(), 1);

        auto store = open_store();
        QVERIFY(store->add_image(test::test_picture(100, 100, 1)).is_new);
        QVERIFY(store->add_image(test::test_picture(100, 100, 2)).is_new);
        QVERIFY(store->signature_cache_size() >= 2);
        QVERIFY(store->switch_owner(QStringLiteral("acc-1")));
        QCOMPARE(store->signature_cache_size(), 0);
    }

    void load_folds_duplicate_images()
    {
        const QImage picture = test::test_picture(800, 400, 3);
        const QString thumbnail = images_dir() + QStringLiteral("/thumb.jpg");
        const QString original = images_dir() + QStringLiteral("/original.png");
        const QString remote_a = images_dir() + QStringLiteral("/remote-a.png");
        const QString remote_b = images_dir() + QStringLiteral("/remote-b.png");
        QVERIFY(test::write_file(thumbnail, test::encode_image(picture.scaled(200, 100), "JPEG", 70)));
        QVERIFY(test::write_file(original, test::encode_image(picture, "PNG")));
        QVERIFY(test::write_file(remote_a, test::encode_image(test::test_picture(100, 100, 1), "PNG")));
        QVERIFY(test::write_file(remote_b, test::encode_image(test::test_picture(300, 300, 4), "PNG")));
        const auto image = [](const QString& path, double created, const QString& digest, const QString& server_id,
                               const QString& remote, bool thumb) {
            ClipColumns c;
            c.kind = ClipKind::image;
            c.content = path;
            c.created = created;
            c.digest = digest;
            c.server_id = server_id;
            c.remote_file_name = remote;
            c.category = QStringLiteral("other");
            c.is_thumbnail = thumb ? 1 : 0;
            return c;
        };
        QList<std::pair<QString, ClipColumns>> rows;
        rows.append({QStringLiteral("k-thumb"),
            image(thumbnail, 500, QStringLiteral("d1"), QStringLiteral("s1"), QStringLiteral("r-thumb"), true)});
        ClipColumns favourite = image(original, 100, QStringLiteral("d1"), QStringLiteral("s2"), {}, false);
        favourite.is_favorite = 1;
        favourite.category = QStringLiteral("screenshot");
        rows.append({QStringLiteral("k-original"), favourite});
        rows.append(
            {QStringLiteral("k-a"), image(remote_a, 400, QStringLiteral("d2"), {}, QStringLiteral("r9"), false)});
        rows.append(
            {QStringLiteral("k-b"), image(remote_b, 50, QStringLiteral("d3"), {}, QStringLiteral("r9"), false)});
        ClipColumns text;
        text.kind = ClipKind::text;
        text.content = QStringLiteral("same digest, not an image");
        text.created = 300;
        text.digest = QStringLiteral("d1");
        text.category = QStringLiteral("other");
        rows.append({QStringLiteral("k-text"), text});
        {
            QDir().mkpath(data_dir());
            HistoryDatabase db;
            QCOMPARE(db.open(owner_history_path(QStringLiteral("local"))), HistoryDatabase::OpenResult::ok);
            QVERIFY(db.write_changes(rows, {}));
            QVERIFY(db.write_marker(1));
        }

        auto store = open_store();
        QCOMPARE(store->items.size(), 3);
        // The thumbnail's place (the newest), the original's picture and what both knew.
        const ClipItem& first = *store->items.at(0);
        QCOMPARE(first.content, original);
        QCOMPARE(first.server_id, QStringLiteral("s2"));
        QCOMPARE(first.remote_file_name, QStringLiteral("r-thumb"));
        QVERIFY(first.is_favorite);
        QVERIFY(!first.is_thumbnail);
        QCOMPARE(first.created, 100.0);
        QCOMPARE(first.category, QStringLiteral("screenshot"));
        // Same remote file name: the larger picture in the newer one's place.
        QCOMPARE(store->items.at(1)->content, remote_b);
        QCOMPARE(store->items.at(1)->created, 50.0);
        QVERIFY(!QFileInfo::exists(remote_a));
        QCOMPARE(store->items.at(2)->kind, ClipKind::text);
        QVERIFY(!QFileInfo::exists(thumbnail));
        QVERIFY(QFileInfo::exists(original));
        // Written at once: a second start finds the folded rows.
        store.reset();
        auto reopened = open_store();
        QCOMPARE(reopened->items.size(), 3);
        QCOMPARE(reopened->items.at(1)->storage_key, QStringLiteral("k-original")); // by `created`
        QCOMPARE(reopened->items.at(1)->content, original);
    }
};

QTEST_GUILESS_MAIN(TestImageMerge)
#include "test_image_merge.moc"
