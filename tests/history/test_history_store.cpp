// Loading, flushing, batching, owner switching and the adoption of the local history, on real SQLite
// files in a temporary data directory.

#include "history/history_store.h"
#include "history/legacy_history.h"
#include "settings/paths.h"
#include "test_env.h"

#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;

namespace {

HistoryStore::Options fast_options()
{
    HistoryStore::Options options;
    options.flush_delay_ms = 20;
    options.retry_delay_ms = 20;
    options.now = [] { return 1'700'000'000.0; };
    return options;
}

ClipItemPtr text_item(const QString& text, double created)
{
    return make_clip_item(ClipKind::text, text, created, QString(64, QLatin1Char('a')));
}

// Runs SQL on a database file from a second connection, the way another process would see it.
QList<QStringList> query(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QList<QStringList> rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                QStringList row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
                rows.append(row);
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

void insert_row(const QString& path, const QString& key, const QString& kind, const QString& content, double created,
    const QString& server_id = {}, int favorite = 0, const QString& hotkey = {})
{
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db,
                 "INSERT INTO clips(storage_key, kind, content, created, digest, server_id, "
                 "is_favorite, favorite_hotkey) VALUES(?, ?, ?, ?, 'd', ?, ?, ?)",
                 -1, &stmt, nullptr),
        SQLITE_OK);
    const QByteArray k = key.toUtf8(), t = kind.toUtf8(), c = content.toUtf8(), s = server_id.toUtf8(),
                     h = hotkey.toUtf8();
    sqlite3_bind_text(stmt, 1, k.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, t.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, c.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, 4, created);
    sqlite3_bind_text(stmt, 5, s.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 6, favorite);
    sqlite3_bind_text(stmt, 7, h.constData(), -1, SQLITE_TRANSIENT);
    QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

QStringList contents_of(const HistoryStore& store)
{
    QStringList out;
    for (const ClipItemPtr& item : store.items)
        out.append(item->content);
    return out;
}

QByteArray legacy_json(const QJsonArray& records)
{
    return QJsonDocument(records).toJson();
}

} // namespace

class TestHistoryStore : public QObject {
    Q_OBJECT

private slots:
    void init() { _home = std::make_unique<test::TempDataHome>(); }
    void cleanup() { _home.reset(); }

    void history_survives_a_restart_with_every_field()
    {
        {
            HistoryStore store(QStringLiteral("local"), fast_options());
            auto item = text_item(QStringLiteral("привет"), 10.5);
            item->source_device = "desk";
            item->server_id = "s1";
            item->category = "code";
            item->is_favorite = true;
            item->favorite_hotkey = "Ctrl+Alt+1";
            item->rich_html = "<b>привет</b>";
            item->favorite_created = 11.25;
            item->original_name = "a.txt";
            item->size_bytes = 42;
            store.items.append(item);
            store.save();
            store.close();
        }
        HistoryStore store(QStringLiteral("local"), fast_options());
        QCOMPARE(store.items.size(), 1);
        const ClipItem& item = *store.items.first();
        QCOMPARE(item.content, QStringLiteral("привет"));
        QCOMPARE(item.created, 10.5);
        QCOMPARE(item.favorite_hotkey, QStringLiteral("Ctrl+Alt+1"));
        QCOMPARE(item.rich_html, QStringLiteral("<b>привет</b>"));
        QVERIFY(item.is_favorite);
        QCOMPARE(item.size_bytes, 42);
        QCOMPARE(item.storage_key.size(), 32);
        QCOMPARE(query(store.db_path, "SELECT value FROM metadata WHERE key='legacy_json_migrated'").size(), 1);
    }

    void load_orders_by_created_then_latest_insertion()
    {
        {
            HistoryStore store(QStringLiteral("local"), fast_options());
        }
        const QString db = owner_history_path("local");
        insert_row(db, "k1", "text", "first inserted", 5);
        insert_row(db, "k2", "text", "second inserted", 5);
        insert_row(db, "k3", "text", "newest", 9);
        HistoryStore store(QStringLiteral("local"), fast_options());
        QCOMPARE(contents_of(store), QStringList({"newest", "second inserted", "first inserted"}));
    }

    void rows_of_an_unknown_kind_stay_in_the_file()
    {
        {
            HistoryStore store(QStringLiteral("local"), fast_options());
        }
        const QString db = owner_history_path("local");
        insert_row(db, "k1", "text", "known", 5);
        insert_row(db, "k2", "video", "from a newer version", 6);
        HistoryStore store(QStringLiteral("local"), fast_options());
        QCOMPARE(contents_of(store), QStringList({"known"}));
        store.items.clear();
        store.save();
        QVERIFY(store.flush_save());
        QCOMPARE(query(db, "SELECT storage_key, kind FROM clips"), QList<QStringList>({{"k2", "video"}}));
    }

    void load_cleans_up_missing_images_and_server_duplicates()
    {
        {
            HistoryStore store(QStringLiteral("local"), fast_options());
        }
        const QString db = owner_history_path("local");
        const QString attachment = _home->path("files/report.pdf");
        QVERIFY(test::write_file(attachment, "pdf"));
        insert_row(db, "img", "image", _home->path("images/gone.png"), 30);
        insert_row(db, "a1", "attachment", "report.pdf", 20, "srv-1", 0, "");
        insert_row(db, "a2", "attachment", attachment, 12, "srv-1", 1, "Ctrl+1");
        insert_row(db, "a3", "attachment", "other.pdf", 0, "srv-1");
        HistoryStore store(QStringLiteral("local"), fast_options());

        QCOMPARE(store.items.size(), 1);
        const ClipItem& kept = *store.items.first();
        QCOMPARE(kept.storage_key, QStringLiteral("a1"));
        QVERIFY(kept.is_favorite);
        QCOMPARE(kept.favorite_hotkey, QStringLiteral("Ctrl+1"));
        QCOMPARE(kept.content, attachment); // the copy whose file exists
        QCOMPARE(kept.created, 12.0); // the earliest time above zero
        // The clean-up is written at once.
        QCOMPARE(query(db, "SELECT storage_key FROM clips"), QList<QStringList>({{"a1"}}));
    }

    void saves_within_the_delay_make_one_flush_writing_only_changes()
    {
        HistoryStore store(QStringLiteral("local"), fast_options());
        QSignalSpy flushed(&store, &HistoryStore::flushed);
        for (int i = 0; i < 3; ++i)
            store.items.append(text_item(QStringLiteral("t%1").arg(i), i));
        store.save();
        store.save();
        QCOMPARE(store.revision, 2u);
        QTRY_COMPARE(flushed.count(), 1);
        QTest::qWait(60);
        QCOMPARE(flushed.count(), 1);
        QCOMPARE(query(store.db_path, "SELECT count(*) FROM clips").first().first(), QStringLiteral("3"));

        // One changed entry: one upsert, the row id stays.
        const QString before = query(store.db_path, "SELECT rowid FROM clips WHERE content='t1'").first().first();
        store.items[1]->is_favorite = true;
        store.items.removeAt(2);
        store.save();
        QTRY_COMPARE(flushed.count(), 2);
        QCOMPARE(query(store.db_path, "SELECT rowid, is_favorite FROM clips WHERE content='t1'").first(),
            QStringList({before, "1"}));
        QCOMPARE(query(store.db_path, "SELECT count(*) FROM clips").first().first(), QStringLiteral("2"));
    }

    void copies_of_the_same_millisecond_keep_their_order_across_a_restart()
    {
        QStringList before;
        {
            HistoryStore store(QStringLiteral("local"), fast_options()); // the clock stands still
            for (const char* text : {"first", "second", "third"})
                QVERIFY(store.add_text(QString::fromLatin1(text)).is_new);
            before = contents_of(store);
            QVERIFY(store.flush_save()); // all three rows in one transaction
        }
        QCOMPARE(before, QStringList({"third", "second", "first"}));
        HistoryStore reopened(QStringLiteral("local"), fast_options());
        QCOMPARE(contents_of(reopened), before);
    }

    void store_operations_write_only_what_they_touched()
    {
        HistoryStore store(QStringLiteral("local"), fast_options());
        for (int i = 0; i < 30; ++i)
            store.add_text(QStringLiteral("entry %1").arg(i), {.created = double(i)});
        QVERIFY(store.flush_save());
        QCOMPARE(store.last_flush_writes(), 30);

        QSignalSpy changed(&store, &HistoryStore::changed);
        QVERIFY(store.update(store.items.at(10), [](ClipItem& item) { item.is_favorite = true; }));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toULongLong(), store.revision);
        QVERIFY(store.flush_save());
        QCOMPARE(store.last_flush_writes(), 1);

        // An entry no longer in the list is left alone.
        const ClipItemPtr gone = store.items.at(3);
        store.remove(gone);
        QVERIFY(!store.update(gone, [](ClipItem& item) { item.content = QStringLiteral("lost"); }));
        QVERIFY(store.flush_save());
        QCOMPARE(store.last_flush_writes(), 1);

        // A re-copy moves the entry to the front with a new time: one row.
        const AddResult again = store.add_text(QStringLiteral("entry 5"), {.created = 100.0});
        QVERIFY(!again.is_new);
        QCOMPARE(again.entry, store.items.first());
        QVERIFY(store.flush_save());
        QCOMPARE(store.last_flush_writes(), 1);
        QCOMPARE(query(store.db_path, "SELECT created FROM clips WHERE content='entry 5'").first().first(),
            QStringLiteral("100.0"));
    }

    void a_long_text_reaches_the_file_after_its_commit()
    {
        HistoryStore store(QStringLiteral("local"), fast_options());
        const QString text = QStringLiteral("a long line of a log file, copied whole; ").repeated(130000);
        store.add_text(text);
        QVERIFY(store.flush_save());
        // Committed into the write-ahead log, and readable from there by another connection ...
        QVERIFY(QFileInfo(store.db_path + QStringLiteral("-wal")).size() > text.size());
        QCOMPARE(query(store.db_path, "SELECT length(content) FROM clips").first().first(),
            QString::number(text.trimmed().size()));
        // ... and copied into the database file a moment later.
        QTRY_VERIFY(QFileInfo(store.db_path).size() > text.size());
    }

    void flushes_after_store_operations_match_the_list()
    {
        HistoryStore store(QStringLiteral("local"), fast_options());
        QRandomGenerator random(11);
        int serial = 0;
        for (int i = 0; i < 40; ++i)
            store.add_text(QStringLiteral("e%1").arg(++serial), {.created = double(serial)});
        for (int round = 0; round < 60; ++round) {
            const int operations = 1 + random.bounded(4);
            for (int op = 0; op < operations; ++op) {
                const int at = random.bounded(int(store.items.size()));
                switch (random.bounded(6)) {
                case 0: // a re-copy
                    store.add_text(store.items.at(at)->content, {.created = double(++serial)});
                    break;
                case 1:
                    store.add_text(QStringLiteral("e%1").arg(++serial), {.created = double(serial)});
                    break;
                case 2:
                    if (store.items.size() > 5)
                        store.remove(store.items.at(at));
                    break;
                case 3:
                    store.update(store.items.at(at), [](ClipItem& item) { item.rich_html += QStringLiteral("!"); });
                    break;
                case 4: // a server update replaces the entry in place, keeping its row
                    store.add_text(store.items.at(at)->content, {.server_id = QStringLiteral("s%1").arg(++serial)});
                    break;
                case 5:
                    store.remove_cloud_deleted({store.items.at(at)->server_id});
                    break;
                }
            }
            QVERIFY(store.flush_save());
            QStringList expected;
            for (const ClipItemPtr& item : store.items)
                expected.append(item->storage_key + '=' + item->content + '=' + item->rich_html + '=' + item->server_id
                    + '=' + QString::number(item->created));
            QStringList stored;
            for (const QStringList& row :
                query(store.db_path, "SELECT storage_key, content, rich_html, server_id, created FROM clips")) {
                QStringList fields = row;
                fields[4] = QString::number(row[4].toDouble());
                stored.append(fields.join('='));
            }
            expected.sort();
            stored.sort();
            QCOMPARE(stored, expected);
        }
    }

    void flushes_after_moves_inserts_removals_and_takeovers_match_the_list()
    {
        HistoryStore store(QStringLiteral("local"), fast_options());
        QRandomGenerator random(7);
        int serial = 0;
        const auto fresh = [&serial](const char* prefix) {
            ++serial;
            return text_item(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(serial), serial);
        };
        for (int i = 0; i < 40; ++i)
            store.items.append(fresh("e"));
        for (int round = 0; round < 60; ++round) {
            const int operations = 1 + random.bounded(4);
            for (int op = 0; op < operations; ++op) {
                const int at = random.bounded(int(store.items.size()));
                switch (random.bounded(5)) {
                case 0:
                    store.items.move(at, 0);
                    break; // a re-copy moves to the front
                case 1:
                    store.items.insert(at, fresh("e"));
                    break;
                case 2:
                    if (store.items.size() > 5)
                        store.items.removeAt(at);
                    break;
                case 3:
                    store.items[at]->content += QStringLiteral("!");
                    break;
                case 4: {
                    // A replacement takes over the storage key of the entry it replaces.
                    auto replacement = fresh("r");
                    replacement->storage_key = store.items[at]->storage_key;
                    store.items[at] = replacement;
                    break;
                }
                }
            }
            store.save();
            QVERIFY(store.flush_save());
            QStringList expected;
            for (const ClipItemPtr& item : store.items)
                expected.append(item->storage_key + '=' + item->content);
            QStringList stored;
            for (const QStringList& row : query(store.db_path, "SELECT storage_key, content FROM clips"))
                stored.append(row.join('='));
            expected.sort();
            stored.sort();
            QCOMPARE(stored, expected);
        }
    }

    void batches_defer_the_save_until_the_outermost_end()
    {
        HistoryStore store(QStringLiteral("local"), fast_options());
        const quint64 start = store.revision;
        store.begin_batch();
        store.begin_batch();
        store.items.append(text_item("x", 1));
        store.save();
        store.save();
        store.end_batch();
        QCOMPARE(store.revision, start);
        QVERIFY(!store.flush_scheduled());
        store.end_batch();
        QCOMPARE(store.revision, start + 1);
        QVERIFY(store.flush_scheduled());
        store.end_batch(); // at depth zero: nothing
        QCOMPARE(store.revision, start + 1);
    }

    void closing_right_after_a_change_writes_it()
    {
        {
            HistoryStore store; // the real 180 ms delay: close comes long before it
            store.items.append(text_item("just copied", 3));
            store.save();
            QTest::qWait(50);
            store.close();
        }
        HistoryStore store;
        QCOMPARE(contents_of(store), QStringList({"just copied"}));
    }

    void failed_flush_is_retried_until_it_succeeds()
    {
        HistoryStore store(QStringLiteral("local"), fast_options());
        QSignalSpy flushed(&store, &HistoryStore::flushed);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(store.db_path).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

        store.items.append(text_item("while locked", 1));
        store.save();
        QVERIFY(!store.flush_save()); // waits out the busy timeout, then gives up for now
        QVERIFY(store.flush_scheduled());
        QCOMPARE(store.items.size(), 1);

        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QTRY_COMPARE_WITH_TIMEOUT(flushed.count(), 1, 10000);
        QCOMPARE(query(store.db_path, "SELECT content FROM clips"), QList<QStringList>({{"while locked"}}));
    }

    void file_that_is_not_a_database_is_moved_aside()
    {
        QVERIFY(test::write_file(owner_history_path("local"), QByteArray(4096, 'x')));
        HistoryStore store(QStringLiteral("local"), fast_options());
        QVERIFY(store.items.isEmpty());
        QVERIFY(store.has_database());
        const QString moved = _home.get()->path("history-broken-1700000000.sqlite3");
        QCOMPARE(test::read_file(moved), QByteArray(4096, 'x'));
        store.items.append(text_item("new", 1));
        store.save();
        QVERIFY(store.flush_save());
    }

    void locked_database_is_never_moved_aside()
    {
        {
            HistoryStore store(QStringLiteral("local"), fast_options());
        }
        insert_row(owner_history_path("local"), "k1", "text", "kept", 1);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(owner_history_path("local")).constData(), &other), SQLITE_OK);
        sqlite3_exec(other, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        {
            HistoryStore store(QStringLiteral("local"), fast_options());
            QVERIFY(!QFileInfo::exists(_home->path("history-broken-1700000000.sqlite3")));
        }
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        HistoryStore store(QStringLiteral("local"), fast_options());
        QCOMPARE(contents_of(store), QStringList({"kept"}));
    }

    void legacy_json_is_imported_once_per_database()
    {
        const QJsonArray records = {
            QJsonObject {{"kind", "text"}, {"content", "old one"}, {"created", 2}, {"digest", "d1"},
                {"is_favorite", "true"}, {"unknown", 1}},
            QJsonObject {{"kind", "video"}, {"content", "skipped"}, {"created", 3}, {"digest", "d2"}},
            QJsonObject {{"kind", "text"}, {"content", "older"}, {"created", "1.5"}, {"digest", "d3"}},
        };
        QVERIFY(test::write_file(history_file(), legacy_json(records)));
        {
            HistoryStore store(QStringLiteral("local"), fast_options());
            QCOMPARE(contents_of(store), QStringList({"old one", "older"}));
            QVERIFY(store.items.first()->is_favorite);
            QCOMPARE(store.items.last()->created, 1.5);
            store.items.clear();
            store.save();
            store.close();
        }
        {
            // Rows are gone but the marker stays: no second import.
            HistoryStore store(QStringLiteral("local"), fast_options());
            QVERIFY(store.items.isEmpty());
        }
        QVERIFY(QFile::exists(history_file()));
        QFile::remove(owner_history_path("local"));
        QFile::remove(owner_history_path("local") + "-wal");
        QFile::remove(owner_history_path("local") + "-shm");
        HistoryStore store(QStringLiteral("local"), fast_options());
        QCOMPARE(store.items.size(), 2);
    }

    void legacy_sizes_that_are_no_byte_count_data()
    {
        QTest::addColumn<QJsonValue>("size");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("count") << QJsonValue(1234) << qint64(1234);
        QTest::newRow("count as text") << QJsonValue("77") << qint64(77);
        QTest::newRow("beyond 64 bits") << QJsonValue(1e20) << qint64(0);
        QTest::newRow("beyond 64 bits as text") << QJsonValue("1e300") << qint64(0);
        QTest::newRow("negative") << QJsonValue(-5) << qint64(0);
        QTest::newRow("not finite") << QJsonValue("inf") << qint64(0);
    }

    void legacy_sizes_that_are_no_byte_count()
    {
        QFETCH(QJsonValue, size);
        QFETCH(qint64, expected);
        const QJsonArray records = {QJsonObject {{"kind", "attachment"}, {"content", "files/a.pdf"}, {"created", 2},
            {"digest", "d1"}, {"size_bytes", size}}};
        QVERIFY(test::write_file(history_file(), legacy_json(records)));
        const auto items = read_legacy_history(history_file());
        QVERIFY(items);
        QCOMPARE(items->size(), 1);
        QCOMPARE(items->first()->size_bytes, expected);
    }

    void broken_legacy_json_loads_nothing_and_deletes_nothing()
    {
        const QJsonArray records = {QJsonObject {{"kind", "text"}, {"created", 2}, {"digest", "d1"}}};
        QVERIFY(test::write_file(history_file(), legacy_json(records)));
        {
            HistoryStore store(QStringLiteral("local"), fast_options());
            QVERIFY(store.items.isEmpty());
            store.items.append(text_item("fresh", 5));
            store.save();
            store.close();
        }
        QCOMPARE(
            query(owner_history_path("local"), "SELECT count(*) FROM metadata").first().first(), QStringLiteral("0"));
        QCOMPARE(query(owner_history_path("local"), "SELECT content FROM clips"), QList<QStringList>({{"fresh"}}));
    }

    void first_account_adopts_the_local_history_and_a_second_starts_empty()
    {
        HistoryStore store(QStringLiteral("local"), fast_options());
        store.items.append(text_item("local entry", 1));
        store.save();
        QVERIFY(store.flush_save());

        const quint64 before = store.revision;
        QVERIFY(store.switch_owner("aaaa-1"));
        QVERIFY(store.revision > before);
        QCOMPARE(contents_of(store), QStringList({"local entry"}));
        store.items.prepend(text_item("account entry", 2));
        store.save();

        QVERIFY(!store.switch_owner("aaaa-1"));
        QVERIFY(store.switch_owner(""));
        QCOMPARE(contents_of(store), QStringList({"local entry"}));

        QVERIFY(store.switch_owner("bbbb-2"));
        QVERIFY(store.items.isEmpty());
        QVERIFY(store.switch_owner("aaaa-1"));
        QCOMPARE(contents_of(store), QStringList({"account entry", "local entry"}));
        QCOMPARE(QJsonDocument::fromJson(test::read_file(owner_migration_file())).object().value("owner").toString(),
            QStringLiteral("aaaa-1"));
    }

    void damaged_migration_record_counts_as_absent()
    {
        {
            HistoryStore store(QStringLiteral("local"), fast_options());
            store.items.append(text_item("local entry", 1));
            store.save();
        }
        QVERIFY(test::write_file(owner_migration_file(), "{not json"));
        HistoryStore store(QStringLiteral("cccc"), fast_options());
        QCOMPARE(contents_of(store), QStringList({"local entry"}));
    }

    void account_without_local_database_imports_the_legacy_json()
    {
        const QJsonArray records
            = {QJsonObject {{"kind", "text"}, {"content", "legacy"}, {"created", 2}, {"digest", "d1"}}};
        QVERIFY(test::write_file(history_file(), legacy_json(records)));
        HistoryStore store(QStringLiteral("dddd"), fast_options());
        QCOMPARE(contents_of(store), QStringList({"legacy"}));
        QVERIFY(!QFile::exists(owner_history_path("local")));
    }

private:
    std::unique_ptr<test::TempDataHome> _home;
};

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "test_history_store.moc"
