// The quick paste popup end to end on a real X server with a window manager: the menu hotkey, typed with
// xdotool over the suite's target program, opens the popup at the pointer; typing filters, Down and Enter
// paste the chosen entry into the target, Escape closes without pasting, and either way the keyboard
// focus is back in the target. With two XKB groups the layout button switches the group and its label.

#include "controller/app_controller.h"
#include "controller/paste_hotkeys.h"
#include "desktop_session.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/main_window.h"
#include "ui/quick_paste_popup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

using namespace vexlo;
using test::run_tool;
using test::wait_until;

namespace {

constexpr int timeout_ms = 15000;

bool xdotool(const QStringList& arguments)
{
    return run_tool(QStringLiteral("xdotool"), arguments);
}

bool set_layout(const QString& layouts)
{
    return run_tool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts});
}

int active_group()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    XkbStateRec state {};
    XkbGetState(display, XkbUseCoreKbd, &state);
    XCloseDisplay(display);
    return state.group;
}

QStringList titles(QuickPastePopup* popup)
{
    QStringList result;
    for (QWidget* row : popup->rows())
        result.append(row->findChild<QLabel*>(QStringLiteral("quickPasteTitle"))->text());
    return result;
}

} // namespace

class TestQuickPasteX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_wm.running());
        QVERIFY(set_layout(QStringLiteral("us")));
        _target = std::make_unique<test::PasteTarget>();
        QVERIFY(_target->start());
        _home = std::make_unique<test::TempDataHome>();
        _settings = std::make_unique<Settings>();
        _settings->quick_menu_trigger = QuickMenuTrigger::hotkey;
        _settings->menu_hotkey = QStringLiteral("Ctrl+Alt+X");
        _store = std::make_unique<HistoryStore>();
        const QStringList contents {QStringLiteral("alpha one"), QStringLiteral("beta first"), QStringLiteral("gamma"),
            QStringLiteral("beta second"), QStringLiteral("delta")};
        for (qsizetype i = 0; i < contents.size(); ++i) // the last is the newest
            _store->items.prepend(make_clip_item(ClipKind::text, contents.at(i), 1000.0 + double(i), QString()));
        _controller = std::make_unique<AppController>(*_store, *_settings);
        QVERIFY(_controller->paste_hotkeys());
        _window = std::make_unique<MainWindow>(*_controller);
    }

    void cleanupTestCase()
    {
        _window.reset();
        _controller.reset();
        _target.reset();
        set_layout(QStringLiteral("us"));
    }

    void init()
    {
        // Suites before this one on the same server may have left a modifier down.
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("ctrl"),
            QStringLiteral("alt"), QStringLiteral("super")}));
        QVERIFY(_target->activate());
        _target->clear();
    }

    void cleanup()
    {
        if (_window->quick_paste_popup())
            _window->quick_paste_popup()->close();
        QTRY_VERIFY(!_window->quick_paste_popup());
    }

    void typing_filters_and_down_enter_pastes_into_the_target()
    {
        QuickPastePopup* popup = open_at(QPoint(400, 300));
        QVERIFY(popup);
        QCOMPARE(popup->pos(), QPoint(410, 310));
        QCOMPARE(titles(popup).size(), 5);
        QVERIFY(
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("beta")}));
        QVERIFY(wait_until([&] { return popup->search->text() == u"beta"; }, timeout_ms));
        QCOMPARE(titles(popup), QStringList({QStringLiteral("beta second"), QStringLiteral("beta first")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Down"),
            QStringLiteral("Return")}));
        QVERIFY(wait_until([&] { return !_target->pastes.isEmpty(); }, timeout_ms));
        QCOMPARE(_target->pastes.constFirst().text, QStringLiteral("beta first"));
        QVERIFY(!_window->quick_paste_popup());
        QCOMPARE(_store->items.size(), 5); // the own write made no entry
        // The keyboard is the target's again.
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("!")}));
        QVERIFY(wait_until([&] { return _target->content() == u"beta first!"; }, timeout_ms));
    }

    void escape_closes_without_pasting()
    {
        QuickPastePopup* popup = open_at(QPoint(900, 950));
        QVERIFY(popup);
        // Pushed back inside the 1280 × 1024 screen.
        QCOMPARE(popup->x(), 1279 - 418);
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("gam")}));
        QVERIFY(wait_until([&] { return titles(popup) == QStringList {QStringLiteral("gamma")}; }, timeout_ms));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(wait_until([&] { return !_window->quick_paste_popup(); }, timeout_ms));
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("typed")}));
        QVERIFY(wait_until([&] { return _target->content() == u"typed"; }, timeout_ms));
        QVERIFY(_target->pastes.isEmpty());
    }

    void layout_button_switches_the_group()
    {
        QVERIFY(set_layout(QStringLiteral("us,ru")));
        QCOMPARE(active_group(), 0);
        QuickPastePopup* popup = open_at(QPoint(200, 200));
        QVERIFY(popup);
        QPushButton* button = popup->language_button;
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("EN"));
        const QPoint centre = button->mapToGlobal(button->rect().center());
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
            QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(wait_until([&] { return button->text() == u"RU"; }, timeout_ms));
        QCOMPARE(active_group(), 1);
        QVERIFY(popup->isVisible());
        QVERIFY(popup->search->hasFocus());
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
            QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(wait_until([&] { return button->text() == u"EN"; }, timeout_ms));
        QCOMPARE(active_group(), 0);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(wait_until([&] { return !_window->quick_paste_popup(); }, timeout_ms));

        // With one layout the button cannot switch.
        QVERIFY(set_layout(QStringLiteral("us")));
        QVERIFY(_target->activate());
        popup = open_at(QPoint(200, 200));
        QVERIFY(popup);
        QCOMPARE(popup->language_button->text(), QStringLiteral("ЯЗ"));
    }

private:
    // Points there and presses the menu hotkey over the target; the popup once it has the keyboard. A
    // second press when a heavily loaded machine let the first go by, with what was seen logged.
    QuickPastePopup* open_at(QPoint pointer)
    {
        QuickPastePopup* popup = nullptr;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!xdotool({QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())})
                || !xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+x")}))
                return nullptr;
            const bool shown = wait_until(
                [&] {
                    popup = _window->quick_paste_popup();
                    return popup && popup->isVisible() && popup->search->hasFocus()
                        && QApplication::activePopupWidget() == popup;
                },
                timeout_ms / 2);
            if (shown) {
                // The popup has the keyboard once its grab is in place; a short turn of the loop for the server.
                QTest::qWait(50);
                return popup;
            }
            qWarning() << "no popup with the keyboard after the hotkey:" << popup
                       << (popup ? popup->isVisible() : false) << QApplication::activePopupWidget()
                       << QApplication::focusWidget();
        }
        return nullptr;
    }

    test::WindowManager _wm;
    std::unique_ptr<test::TempDataHome> _home;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<AppController> _controller;
    std::unique_ptr<MainWindow> _window;
    std::unique_ptr<test::PasteTarget> _target;
};

QTEST_MAIN(TestQuickPasteX11)
#include "test_quick_paste_x11.moc"
