// The main window's card pages: refresh shows a virtualized page of real cards, switching tabs reuses the
// cached view, the view mode and the selection build new ones, and a card's sync explanation without an
// account.

#include "controller/app_controller.h"
#include "controller/view_model.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/card_factory.h"
#include "ui/clip_card.h"
#include "ui/history_view_cache.h"
#include "ui/look/animated_copy_button.h"
#include "ui/look/hover_info_label.h"
#include "ui/main_window.h"
#include "ui/main_window_probe.h"
#include "ui/virtualized_items_host.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace vexlo;

class TestWindowCards : public QObject {
    Q_OBJECT

private slots:
    void pages_of_real_cards();
};

void TestWindowCards::pages_of_real_cards()
{
    test::TempDataHome home;
    HistoryStore store;
    Settings settings;
    settings.view_mode = ViewMode::list;
    for (int i = 0; i < 30; ++i) {
        auto item = make_clip_item(i % 3 ? ClipKind::text : ClipKind::attachment, QStringLiteral("запись %1").arg(i),
            1'700'000'000 - i, QString(64, QLatin1Char('a' + i % 6)));
        if (item->kind == ClipKind::attachment)
            item->original_name = QStringLiteral("файл-%1.pdf").arg(i);
        store.items.append(item);
    }
    store.revision++;
    AppController controller(store, settings);
    MainWindow window(controller);
    const MainWindowProbe p(window);
    window.resize(window.layout_size());
    window.show();
    window.refresh();

    auto* host = qobject_cast<VirtualizedItemsHost*>(p.view_cache()->shown_host());
    QVERIFY(host);
    QCOMPARE(int(host->slot_records().size()), 24);
    QTRY_VERIFY(host->materialized_count() > 0);
    auto* card = p.view_cache()->shown_host()->findChild<ClipCard*>();
    QVERIFY(card);
    QCOMPARE(card->view_mode(), ViewMode::list);
    QCOMPARE(
        card->network_status->hover_text(), QStringLiteral("Сохранено локально. Войдите в аккаунт для синхронизации"));
    QVERIFY(qobject_cast<AnimatedCopyButton*>(p.tab(ViewKind::all)));

    // A tab and back: the cached view at its position.
    p.scroll()->verticalScrollBar()->setValue(300);
    controller.view_model().switch_kind(ViewKind::text);
    QVERIFY(p.view_cache()->shown_host() != host);
    controller.view_model().switch_kind(ViewKind::all);
    QCOMPARE(p.view_cache()->shown_host(), host);
    QCOMPARE(p.scroll()->verticalScrollBar()->value(), 300);

    // The view mode and the selection change the view.
    controller.view_model().set_view_mode(ViewMode::grid);
    QTRY_VERIFY(p.view_cache()->shown_host() != host);
    auto* grid = p.view_cache()->shown_host();
    controller.selection().insert(window.item_key(*store.items.first()));
    window.refresh();
    QVERIFY(p.view_cache()->shown_host() != grid);
    QTRY_VERIFY(p.view_cache()->shown_host()->findChild<ClipCard*>());
    const ClipCard* first = nullptr;
    for (ClipCard* each : p.view_cache()->shown_host()->findChildren<ClipCard*>())
        if (each->item == store.items.first())
            first = each;
    QVERIFY(first && first->selected());
    QVERIFY(!p.card_factory()->copy_buttons_for(window.item_key(*store.items.first())).isEmpty());

    // Another account: no cached view survives, the page on screen is built anew.
    QPointer<QWidget> cached = host;
    QPointer<QWidget> shown = p.view_cache()->shown_host();
    window.reset_card_views();
    QVERIFY(cached.isNull());
    QTRY_VERIFY(shown.isNull());
    QCOMPARE(p.view_cache()->size(), 1);
    QVERIFY(qobject_cast<VirtualizedItemsHost*>(p.view_cache()->shown_host()));

    // Signed in: the waiting text until an upload notice or the limits say otherwise.
    settings.cloud_token = QStringLiteral("token");
    QCOMPARE(window.describe_sync_status(*store.items[1]),
        QStringLiteral("Ожидает загрузки на сервер. При доступном интернете отправится автоматически; кнопка "
                       "«Обновить» повторяет отправку"));
}

QTEST_MAIN(TestWindowCards)
#include "test_window_cards.moc"
