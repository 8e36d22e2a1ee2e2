// Removing entries: single entries, sections, the cloud's deletion notices and retention; favourites
// are spared, and image files go only when no entry uses them any more.

#include "history/history_store.h"
#include "image_fixtures.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QFileInfo>
#include <QTest>

using namespace vexlo;

namespace {

QStringList contents(const HistoryStore& store)
{
    QStringList list;
    for (const ClipItemPtr& item : store.items)
        list.append(item->kind == ClipKind::image
                ? QStringLiteral("image:") + (item->server_id.isEmpty() ? QStringLiteral("local") : item->server_id)
                : item->content);
    return list;
}

} // namespace

class TestHistoryRemove : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataHome> _home;
    double _now = 1'700'000'000;

    std::unique_ptr<HistoryStore> open_store()
    {
        HistoryStore::Options options;
        options.now = [this] { return _now; };
        return std::make_unique<HistoryStore>(QStringLiteral("local"), options);
    }

    // One of each: texts (code and other), images (uploaded, local, favourite), attachments.
    std::unique_ptr<HistoryStore> filled_store()
    {
        auto store = open_store();
        store->add_text(QStringLiteral("int main() {}"), {.server_id = "s-code", .category = "code"});
        store->add_text(QStringLiteral("favourite code"), {.category = "code", .is_favorite = true});
        store->add_text(QStringLiteral("plain"), {.server_id = "s-plain"});
        store->add_text(QStringLiteral("favourite plain"), {.server_id = "s-fav", .is_favorite = true});
        store->add_image_bytes(test::encode_image(test::test_picture(100, 60, 1), "PNG"), {.server_id = "s-img"});
        store->add_image(test::test_picture(100, 60, 2));
        store->add_image(test::test_picture(100, 60, 3), {.server_id = "s-img-fav", .is_favorite = true});
        store->add_attachment(QStringLiteral("a.pdf"), {.size_bytes = 5, .server_id = "s-file"});
        store->add_attachment(QStringLiteral("b.pdf"), {.size_bytes = 6});
        return store;
    }

    static QStringList image_files_of(const HistoryStore& store)
    {
        QStringList files;
        for (const ClipItemPtr& item : store.items) {
            if (item->kind == ClipKind::image)
                files.append(item->content);
        }
        return files;
    }

private slots:
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        _now = 1'700'000'000;
    }
    void cleanup() { _home.reset(); }

    void remove_deletes_the_entry_and_its_unused_file()
    {
        auto store = open_store();
        QVERIFY(store->add_image(test::test_picture(120, 80, 1)).is_new);
        const ClipItemPtr image = store->items.first();
        // Another entry naming the same file (as a caller may leave it) keeps the file alive.
        auto twin = std::make_shared<ClipItem>(*image);
        twin->storage_key.clear();
        store->items.append(twin);
        store->remove(image);
        QCOMPARE(store->items.size(), 1);
        QVERIFY(QFileInfo::exists(image->content));
        store->remove(twin);
        QVERIFY(store->items.isEmpty());
        QVERIFY(!QFileInfo::exists(image->content));

        // An attachment's file stays in files/.
        const QString local = files_dir() + QStringLiteral("/kept.txt");
        QVERIFY(test::write_file(local, "data"));
        QVERIFY(store->add_attachment(QStringLiteral("kept.txt"), {.size_bytes = 4, .local_path = local}).is_new);
        store->remove(store->items.first());
        QVERIFY(store->items.isEmpty());
        QVERIFY(QFileInfo::exists(local));

        // Durable: the rows are gone after a restart.
        QVERIFY(store->flush_save());
        store.reset();
        QVERIFY(open_store()->items.isEmpty());
    }

    void remove_finds_a_replaced_entry_by_its_key()
    {
        auto store = open_store();
        QVERIFY(store->add_text(QStringLiteral("shared")).is_new);
        const ClipItemPtr held = store->items.first(); // a card holds this entry
        QVERIFY(!store->add_text(QStringLiteral("shared"), {.server_id = "s1"}).is_new); // replaced in place
        QVERIFY(store->items.first() != held);
        store->remove(held);
        QVERIFY(store->items.isEmpty());
        const quint64 revision = store->revision;
        store->remove(held); // not in the list any more: nothing happens
        QCOMPARE(store->revision, revision);
    }

    void remove_by_server_id_removes_favourites_too()
    {
        auto store = filled_store();
        const int before = int(store->items.size());
        QVERIFY(store->remove_by_server_id(QStringLiteral("s-fav")));
        QCOMPARE(store->items.size(), before - 1);
        QVERIFY(!contents(*store).contains(QStringLiteral("favourite plain")));
        const QStringList files = image_files_of(*store);
        QVERIFY(store->remove_by_server_id(QStringLiteral("s-img-fav")));
        QCOMPARE(image_files_of(*store).size(), files.size() - 1);
        QVERIFY(!QFileInfo::exists(files.first())); // the favourite image was the newest
        QVERIFY(!store->remove_by_server_id(QStringLiteral("unknown")));
        QVERIFY(!store->remove_by_server_id(QString())); // never-uploaded entries have no id
        QCOMPARE(store->items.size(), before - 2);
    }

    void cloud_deletion_notices_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("gone");
        QTest::newRow("files: uploaded images") << QStringList() << "file" << true << QStringList {"s-img"};
        QTest::newRow("texts") << QStringList() << "text" << true << QStringList {"s-code", "s-plain"};
        QTest::newRow("attachments") << QStringList() << "attachment" << true << QStringList {"s-file"};
        QTest::newRow("ids of any kind") << QStringList {"s-plain", "s-file", "s-fav", "nope"} << "" << true
                                         << QStringList {"s-plain", "s-file"};
        QTest::newRow("ids and kind") << QStringList {"s-plain", "s-file"} << "text" << true << QStringList {"s-plain"};
        QTest::newRow("unknown ids") << QStringList {"nope"} << "" << false << QStringList();
        QTest::newRow("nothing given") << QStringList() << "" << false << QStringList();
    }
    void cloud_deletion_notices()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QFETCH(QStringList, gone);
        auto store = filled_store();
        QHash<QString, QString> files; // server id → image file
        QStringList before;
        for (const ClipItemPtr& item : std::as_const(store->items)) {
            before.append(item->server_id);
            if (item->kind == ClipKind::image)
                files.insert(item->server_id, item->content);
        }
        const quint64 revision = store->revision;
        const std::optional<ClipKind> local_kind = kind.isEmpty() ? std::nullopt : parse_service_kind(kind);
        QVERIFY(kind.isEmpty() || local_kind);
        QCOMPARE(store->remove_cloud_deleted(QSet<QString>(ids.begin(), ids.end()), local_kind), removed);
        QCOMPARE(store->revision, revision + (removed ? 1 : 0));
        QStringList after;
        for (const ClipItemPtr& item : std::as_const(store->items))
            after.append(item->server_id);
        QStringList expected = before;
        for (const QString& id : gone)
            expected.removeOne(id);
        QCOMPARE(after, expected); // favourites and never-uploaded entries stay
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QCOMPARE(QFileInfo::exists(it.value()), !gone.contains(it.key()));
    }

    void clearing_sections_keeps_favourites_data()
    {
        QTest::addColumn<QString>("section"); // a kind, or "code" / "non-code" for the text groups
        QTest::addColumn<QStringList>("kept");
        const QString fav_image = QStringLiteral("image:s-img-fav");
        QTest::newRow("images") << "image"
                                << QStringList {"b.pdf", "a.pdf", fav_image, "favourite plain", "plain",
                                       "favourite code", "int main() {}"};
        QTest::newRow("texts") << "text"
                               << QStringList {"b.pdf", "a.pdf", fav_image, "image:local", "image:s-img",
                                      "favourite plain", "favourite code"};
        QTest::newRow("attachments") << "attachment"
                                     << QStringList {fav_image, "image:local", "image:s-img", "favourite plain",
                                            "plain", "favourite code", "int main() {}"};
        QTest::newRow("code texts") << "code"
                                    << QStringList {"b.pdf", "a.pdf", fav_image, "image:local", "image:s-img",
                                           "favourite plain", "plain", "favourite code"};
        QTest::newRow("other texts") << "non-code"
                                     << QStringList {"b.pdf", "a.pdf", fav_image, "image:local", "image:s-img",
                                            "favourite plain", "favourite code", "int main() {}"};
    }
    void clearing_sections_keeps_favourites()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, kept);
        auto store = filled_store();
        const QStringList files = image_files_of(*store);
        if (section == QLatin1String("code") || section == QLatin1String("non-code"))
            store->clear_text_group(section == QLatin1String("code"));
        else
            store->clear(*parse_clip_kind(section));
        QCOMPARE(contents(*store), kept);
        // Only the files of removed images are gone.
        const QStringList remaining = image_files_of(*store);
        for (const QString& file : files)
            QCOMPARE(QFileInfo::exists(file), remaining.contains(file));
    }

    void clearing_saves_even_when_nothing_goes()
    {
        auto store = open_store();
        const quint64 revision = store->revision;
        store->clear(ClipKind::image);
        QCOMPARE(store->revision, revision + 1);
    }

    void retention_removes_old_entries_but_not_favourites_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<double>("age"); // seconds before now
        QTest::addColumn<bool>("removed");
        QTest::newRow("24 h and a second") << 24 << 24 * 3600.0 + 1 << true;
        QTest::newRow("exactly 24 h") << 24 << 24 * 3600.0 << false;
        QTest::newRow("an hour at least") << 0 << 3601.0 << true;
        QTest::newRow("within an hour") << 0 << 3599.0 << false;
        QTest::newRow("a year") << 8760 << 8760 * 3600.0 - 10 << false;
    }
    void retention_removes_old_entries_but_not_favourites()
    {
        QFETCH(int, hours);
        QFETCH(double, age);
        QFETCH(bool, removed);
        auto store = open_store();
        QVERIFY(store
                    ->add_text(QStringLiteral("ancient favourite"),
                        {.is_favorite = true, .created = _now - 100 * 8760 * 3600.0})
                    .is_new);
        QVERIFY(store->add_image(test::test_picture(80, 80, 1), {.created = _now - age}).is_new);
        const QString file = store->items.first()->content;
        QVERIFY(store->add_text(QStringLiteral("fresh")).is_new);
        const quint64 revision = store->revision;
        QCOMPARE(store->remove_expired(hours), removed ? 1 : 0);
        QCOMPARE(store->revision, revision + (removed ? 1 : 0));
        QCOMPARE(store->items.size(), removed ? 2 : 3);
        QCOMPARE(QFileInfo::exists(file), !removed);
        QCOMPARE(store->items.last()->content, QStringLiteral("ancient favourite"));
    }

    void files_outside_the_images_folder_are_never_deleted()
    {
        auto store = open_store();
        const QString foreign = _home->root() + QStringLiteral("/Pictures/holiday.png");
        QVERIFY(test::write_file(foreign, test::encode_image(test::test_picture(50, 50, 1), "PNG")));
        auto item = make_clip_item(ClipKind::image, foreign, _now, QStringLiteral("d"));
        store->items.append(item);
        store->remove(item);
        QVERIFY(store->items.isEmpty());
        QVERIFY(QFileInfo::exists(foreign));
    }
};

QTEST_GUILESS_MAIN(TestHistoryRemove)
#include "test_history_remove.moc"
