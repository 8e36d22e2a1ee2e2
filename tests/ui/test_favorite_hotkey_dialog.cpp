// The dialog that gives a favourite text its hotkey: its texts, one key combination, saving and
// cancelling. Offscreen: no hotkey can be registered here, which keeps the text on the entry.

#include "controller/app_controller.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/look/styled_dialog.h"
#include "ui/main_window.h"
#include "view_model_fixture.h"

#include <QApplication>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace vexlo;

namespace {

// Answers the dialog once it is open: types `sequence` into its editor and presses the button `button`.
void answer_dialog(const QKeySequence& sequence, const QString& button, QStringList* texts)
{
    QTimer::singleShot(0, qApp, [=] {
        auto* dialog = qobject_cast<StyledDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts->append(label->text());
        auto* editor = dialog->findChild<QKeySequenceEdit*>(QStringLiteral("favoriteHotkeyEdit"));
        QVERIFY(editor);
        editor->setKeySequence(sequence);
        for (QPushButton* push : dialog->findChildren<QPushButton*>()) {
            if (push->text() == button) {
                push->click();
                return;
            }
        }
        dialog->reject();
    });
}

} // namespace

class TestFavoriteHotkeyDialog : public QObject {
    Q_OBJECT

private slots:
    void saves_one_combination_and_cancel_changes_nothing()
    {
        test::TempDataHome home;
        HistoryStore store;
        Settings settings;
        ClipItemPtr item = test::add_entry(store, QStringLiteral("d1"), QStringLiteral("text"),
            QStringLiteral("Реквизиты"), 1000, QStringLiteral("other"), true);
        AppController controller(store, settings);
        MainWindow window(controller);
        QVERIFY(controller.paste_hotkeys());

        QStringList texts;
        answer_dialog(QKeySequence(QStringLiteral("Ctrl+Shift+K, Ctrl+L")), QStringLiteral("Сохранить"), &texts);
        window.assign_favorite_hotkey(item);
        QVERIFY(texts.contains(QStringLiteral("Горячая клавиша")));
        QVERIFY(texts.contains(QStringLiteral("Комбинация для быстрой вставки избранного текста")));
        QCOMPARE(item->favorite_hotkey, QStringLiteral("Ctrl+Shift+K"));

        answer_dialog(QKeySequence(QStringLiteral("Ctrl+Alt+9")), QStringLiteral("Отмена"), &texts);
        window.assign_favorite_hotkey(item);
        QCOMPARE(item->favorite_hotkey, QStringLiteral("Ctrl+Shift+K"));

        // An empty editor cannot remove a hotkey.
        answer_dialog(QKeySequence(), QStringLiteral("Сохранить"), &texts);
        window.assign_favorite_hotkey(item);
        QCOMPARE(item->favorite_hotkey, QStringLiteral("Ctrl+Shift+K"));
    }
};

QTEST_MAIN(TestFavoriteHotkeyDialog)
#include "test_favorite_hotkey_dialog.moc"
