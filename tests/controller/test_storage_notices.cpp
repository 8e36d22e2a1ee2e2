// What the user is told about their files, on the real settings file, history database and upload queue
// in a temporary data folder: an unreadable settings file or a damaged database is kept under another
// name and named in a tray balloon; a history that cannot be written is announced once, and again when
// it is saved once more; removing entries takes their queued uploads out of the outbox and its backup.

#include "cloud/cloud_outbox.h"
#include "cloud/cloud_sync.h"
#include "controller/app_controller.h"
#include "controller/clipboard_capture.h"
#include "history/history_store.h"
#include "platform/fake/fake_clipboard_reader.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <sqlite3.h>

#include <deque>
#include <memory>

using namespace vexlo;

namespace {

struct Balloon {
    QString title;
    QString text;
};

QList<Balloon> balloons_of(const QSignalSpy& spy)
{
    QList<Balloon> out;
    for (const QList<QVariant>& call : spy)
        out.append({call.at(0).toString(), call.at(1).toString()});
    return out;
}

} // namespace

class TestStorageNotices : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataHome> _home;
    std::deque<std::unique_ptr<QMimeData>> _contents;
    double _now = 1'700'000'000;

    HistoryStore::Options options()
    {
        HistoryStore::Options o;
        o.flush_delay_ms = 1;
        o.retry_delay_ms = 10;
        o.now = [this] { return _now; };
        return o;
    }

    std::unique_ptr<AppController> controller_for(HistoryStore& store, Settings& settings)
    {
        PlatformParts parts;
        parts.clipboard_reader = std::make_unique<FakeClipboardReader>(_contents);
        return std::make_unique<AppController>(store, settings, std::move(parts));
    }

    void copy(AppController& controller, const QString& text)
    {
        auto content = std::make_unique<QMimeData>();
        content->setText(text);
        _contents.push_back(std::move(content));
        controller.capture().capture_clipboard();
    }

private slots:
    void init() { _home = std::make_unique<test::TempDataHome>(); }
    void cleanup()
    {
        _contents.clear();
        _home.reset();
    }

    void unreadable_settings_are_kept_and_told_once()
    {
        const QByteArray hand_edit = R"({"theme": "light", "hotkey": "Ctrl+Alt+B",})"; // a trailing comma
        QVERIFY(test::write_file(settings_file(), hand_edit));
        Settings settings;
        QCOMPARE(settings.theme, Theme::dark);
        QVERIFY(settings.save()); // the start-up save writes the defaults
        const QString kept = settings.broken_file_kept();
        QCOMPARE(QFileInfo(kept).fileName().left(16), QStringLiteral("settings-broken-"));
        QCOMPARE(test::read_file(kept), hand_edit);

        HistoryStore store(QStringLiteral("local"), options());
        auto controller = controller_for(store, settings);
        QSignalSpy tray(controller.get(), &AppController::tray_message);
        controller->start();
        controller->start();
        const QList<Balloon> told = balloons_of(tray);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("Настройки сброшены"));
        QVERIFY2(told[0].text.contains(QFileInfo(kept).fileName()), qPrintable(told[0].text));
        QCOMPARE(tray[0][3].value<TrayIcon>(), TrayIcon::warning);
    }

    void damaged_database_is_named_in_a_balloon()
    {
        QVERIFY(test::write_file(owner_history_path("local"), QByteArray(4096, 'x')));
        Settings settings;
        HistoryStore store(QStringLiteral("local"), options());
        auto controller = controller_for(store, settings);
        QSignalSpy tray(controller.get(), &AppController::tray_message);
        controller->start();
        QList<Balloon> told = balloons_of(tray);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("История повреждена"));
        QVERIFY2(told[0].text.contains(QStringLiteral("history-broken-1700000000.sqlite3")), qPrintable(told[0].text));
        QVERIFY(QFileInfo::exists(_home->path("history-broken-1700000000.sqlite3")));
        QVERIFY(store.saving()); // a new database was started

        // An account whose database is damaged too, opened later: told as it happens.
        QVERIFY(test::write_file(owner_history_path("abc-1"), QByteArray(4096, 'y')));
        controller->switch_account_owner(QStringLiteral("abc-1"));
        told = balloons_of(tray);
        QCOMPARE(told.size(), 2);
        QVERIFY2(
            told[1].text.contains(QStringLiteral("history-abc-1-broken-1700000000.sqlite3")), qPrintable(told[1].text));
    }

    void unwritable_data_folder_is_told_once_and_again_when_saving_works()
    {
        // A file where the data folder should be: nothing can be created there (as for any user).
        QVERIFY(test::write_file(_home->root() + "/blocker", "x"));
        QVERIFY(QFile::rename(_home->root() + "/blocker", _home->data_dir()));
        Settings settings;
        HistoryStore store(QStringLiteral("local"), options());
        QVERIFY(!store.saving());
        auto controller = controller_for(store, settings);
        QSignalSpy tray(controller.get(), &AppController::tray_message);
        QSignalSpy flushed(&store, &HistoryStore::flushed);
        controller->start();
        QCOMPARE(tray.size(), 1);
        QCOMPARE(balloons_of(tray)[0].title, QStringLiteral("История не сохраняется"));
        QVERIFY2(balloons_of(tray)[0].text.contains(QDir::toNativeSeparators(_home->data_dir())),
            qPrintable(balloons_of(tray)[0].text));

        copy(*controller, QStringLiteral("kept in memory"));
        copy(*controller, QStringLiteral("also in memory"));
        QCOMPARE(store.items.size(), 2);
        QVERIFY(!store.flush_save());
        QVERIFY(!store.flush_save());
        QCOMPARE(flushed.size(), 0);
        QCOMPARE(tray.size(), 1); // still the one notice

        QVERIFY(QFile::remove(_home->data_dir()));
        QTRY_COMPARE(flushed.size(), 1);
        QCOMPARE(tray.size(), 2);
        QCOMPARE(balloons_of(tray)[1].title, QStringLiteral("История снова сохраняется"));
        QCOMPARE(tray[1][3].value<TrayIcon>(), TrayIcon::information);
        QVERIFY(store.saving());
        store.close();
        HistoryStore reopened(QStringLiteral("local"), options());
        QCOMPARE(reopened.items.size(), 2);
    }

    void read_only_database_is_told_and_written_once_writable_again()
    {
        {
            HistoryStore store(QStringLiteral("local"), options());
            store.add_text(QStringLiteral("before"));
            QVERIFY(store.flush_save());
        }
        const QString db = owner_history_path("local");
        const auto writable = QFile::permissions(db);
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        if (QFile(db).open(QIODevice::ReadWrite)) {
            QFile::setPermissions(db, writable);
            QSKIP("file permissions do not bind this user (root)");
        }
        Settings settings;
        HistoryStore store(QStringLiteral("local"), options());
        QCOMPARE(store.items.size(), 1);
        auto controller = controller_for(store, settings);
        QSignalSpy tray(controller.get(), &AppController::tray_message);
        QSignalSpy flushed(&store, &HistoryStore::flushed);
        controller->start();
        copy(*controller, QStringLiteral("while read-only"));
        QVERIFY(!store.flush_save());
        QVERIFY(!store.flush_save());
        QCOMPARE(tray.size(), 1);
        QVERIFY2(balloons_of(tray)[0].text.contains(QStringLiteral("только для чтения")),
            qPrintable(balloons_of(tray)[0].text));

        QVERIFY(QFile::setPermissions(db, writable));
        QTRY_COMPARE(flushed.size(), 1);
        QCOMPARE(tray.size(), 2);
        QCOMPARE(balloons_of(tray)[1].title, QStringLiteral("История снова сохраняется"));
    }

    void history_that_stops_being_written_is_told_once()
    {
        Settings settings;
        HistoryStore store(QStringLiteral("local"), options());
        auto controller = controller_for(store, settings);
        QSignalSpy tray(controller.get(), &AppController::tray_message);
        QSignalSpy flushed(&store, &HistoryStore::flushed);
        controller->start();
        copy(*controller, QStringLiteral("first"));
        QTRY_COMPARE(flushed.size(), 1);
        QCOMPARE(tray.size(), 0);

        // Another program holds the database locked: every write fails until it lets go.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(store.db_path).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        copy(*controller, QStringLiteral("second"));
        QVERIFY(!store.flush_save());
        QVERIFY(!store.flush_save());
        QCOMPARE(tray.size(), 1);
        QCOMPARE(balloons_of(tray)[0].title, QStringLiteral("История не сохраняется"));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QTRY_COMPARE_WITH_TIMEOUT(flushed.size(), 2, 10000);
        QCOMPARE(tray.size(), 2);
        QCOMPARE(balloons_of(tray)[1].title, QStringLiteral("История снова сохраняется"));
    }

    void removing_entries_takes_their_uploads_out_of_the_queue_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        const QStringList all = {"первый секрет", "second secret", "third secret"};
        QTest::newRow("clear the section") << "clear" << all << QStringList {"favourite text"};
        QTest::newRow("delete one entry") << "delete" << QStringList {"second secret"}
                                          << QStringList {"первый секрет", "third secret", "favourite text"};
        QTest::newRow("retention sweep") << "expire" << QStringList {"первый секрет", "second secret"}
                                         << QStringList {"third secret", "favourite text"};
    }

    void removing_entries_takes_their_uploads_out_of_the_queue()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        Settings settings; // signed out: every copy waits in outbox.json
        HistoryStore store(QStringLiteral("local"), options());
        auto controller = controller_for(store, settings);
        controller->start();
        copy(*controller, QStringLiteral("favourite text"));
        store.update(store.items.first(), [](ClipItem& item) { item.is_favorite = true; });
        _now -= 50 * 3600.0;
        copy(*controller, QStringLiteral("первый секрет"));
        copy(*controller, QStringLiteral("second secret"));
        _now += 50 * 3600.0;
        copy(*controller, QStringLiteral("third secret"));
        const QString outbox = outbox_file();
        const QString backup = outbox + QStringLiteral(".bak");
        for (const QString& text : all_texts(gone, kept))
            QVERIFY2(QString::fromUtf8(test::read_file(outbox)).contains(text), qPrintable(text));
        QVERIFY(QString::fromUtf8(test::read_file(backup)).contains(QStringLiteral("second secret")));

        if (how == QLatin1String("clear")) {
            controller->view_model().switch_kind(ViewKind::all);
            controller->confirm_clear = [](const QString&, const QString&) { return true; };
            controller->clear_current();
        } else if (how == QLatin1String("delete")) {
            for (const ClipItemPtr& item : ClipItems(store.items)) {
                if (item->content == QLatin1String("second secret"))
                    store.remove(item);
            }
        } else {
            settings.retention_enabled = true;
            settings.retention_hours = 24;
            controller->cleanup_expired();
        }

        // Read straight from the files, in the same turn of the event loop.
        const QString queued = QString::fromUtf8(test::read_file(outbox));
        const QString backed_up = QString::fromUtf8(test::read_file(backup));
        for (const QString& text : gone) {
            QVERIFY2(!queued.contains(text), qPrintable(text));
            QVERIFY2(!backed_up.contains(text), qPrintable(text));
        }
        for (const QString& text : kept)
            QVERIFY2(queued.contains(text), qPrintable(text));
        QCOMPARE(controller->cloud_sync().outbox().read().size(), kept.size());
        QVERIFY(!QFileInfo::exists(outbox + QStringLiteral(".tmp")));
    }

    void damaged_queue_file_is_cleaned_from_its_backup()
    {
        Settings settings;
        HistoryStore store(QStringLiteral("local"), options());
        auto controller = controller_for(store, settings);
        controller->start();
        copy(*controller, QStringLiteral("stays queued"));
        copy(*controller, QStringLiteral("to be cleared"));
        copy(*controller, QStringLiteral("another"));
        QVERIFY(test::write_file(outbox_file(), "[{\"kind\":\"text\",\"text\":\"to be cleared\"")); // cut short
        for (const ClipItemPtr& item : ClipItems(store.items)) {
            if (item->content != QLatin1String("stays queued"))
                store.remove(item);
        }
        const QString queued = QString::fromUtf8(test::read_file(outbox_file()));
        QVERIFY2(!queued.contains(QStringLiteral("to be cleared")), qPrintable(queued));
        QVERIFY(queued.contains(QStringLiteral("stays queued")));
        QVERIFY(!QString::fromUtf8(test::read_file(outbox_file() + ".bak")).contains(QStringLiteral("to be cleared")));
    }

private:
    static QStringList all_texts(const QStringList& a, const QStringList& b) { return a + b; }
};

QTEST_MAIN(TestStorageNotices)
#include "test_storage_notices.moc"
