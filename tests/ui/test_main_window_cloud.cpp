// The main window's wiring to the sync client: new entries reach the upload queue, and a change of
// account switches the history on screen.

#include "cloud/cloud_sync.h"
#include "controller/app_controller.h"
#include "controller/clipboard_capture.h"
#include "history/history_store.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QtTest>

using namespace vexlo;

class TestMainWindowCloud : public QObject {
    Q_OBJECT

private slots:
    void captured_text_is_offered_for_upload()
    {
        test::TempDataHome home;
        Settings settings;
        HistoryStore store;
        AppController controller(store, settings);
        MainWindow window(controller);

        auto item = make_clip_item(ClipKind::text, "upload me", 1'700'000'000.0, QString(64, 'c'));
        store.items.prepend(item);
        emit controller.capture().text_captured(item, item->content, QString());
        // Signed out, the upload waits in the local outbox under the entry's digest.
        QTRY_VERIFY(test::read_file(owner_outbox_path("local")).contains(item->digest.toUtf8()));
    }

    void account_change_switches_the_history_shown()
    {
        test::TempDataHome home;
        Settings settings;
        HistoryStore store;
        store.items.append(make_clip_item(ClipKind::text, "local entry", 1, QString(64, 'd')));
        store.save();
        AppController controller(store, settings);
        MainWindow window(controller);
        const quint64 before = store.revision;

        emit controller.cloud_sync().account_owner_changed(QStringLiteral("abcd-1"));
        QCOMPARE(store.owner, QStringLiteral("abcd-1"));
        QVERIFY(store.revision > before);
        // The first account takes over a copy of the local history.
        QCOMPARE(store.items.size(), 1);

        emit controller.cloud_sync().account_owner_changed(QStringLiteral("abcd-1")); // same owner: nothing
        QCOMPARE(store.owner, QStringLiteral("abcd-1"));
    }
};

QTEST_MAIN(TestMainWindowCloud)
#include "test_main_window_cloud.moc"
