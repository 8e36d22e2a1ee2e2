// The settings dialog without its widgets: what each control shows and stands for, the checks of
// "Сохранить" with real registrations on a stand-in hotkey service, and the texts of the account screens.

#include "cloud/service_probe.h"
#include "controller/account_form.h"
#include "controller/app_controller.h"
#include "controller/hotkey_controller.h"
#include "controller/settings_form.h"
#include "history/history_store.h"
#include "platform/fake/fake_clipboard_writer.h"
#include "platform/fake/fake_focused_window.h"
#include "platform/fake/fake_global_hotkeys.h"
#include "platform/fake/fake_key_injector.h"
#include "platform/fake/fake_raw_key_observer.h"
#include "platform/fake/fake_sound_player.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QtTest>

using namespace vexlo;

Q_DECLARE_METATYPE(SettingsControl)
Q_DECLARE_METATYPE(SettingsForm::HotkeyProblem)

namespace {

QKeyCombination combination(const char* text)
{
    return QKeySequence(QString::fromLatin1(text), QKeySequence::PortableText)[0];
}

// The application logic over a stand-in hotkey service, as the dialog's "Сохранить" uses it.
struct HotkeyRig {
    HistoryStore store;
    Settings settings;
    FakeGlobalHotkeys* grabbed = nullptr;
    std::unique_ptr<AppController> controller;

    HotkeyRig()
    {
        PlatformParts parts;
        parts.clipboard_writer = std::make_unique<FakeClipboardWriter>();
        parts.sound_player = std::make_unique<FakeSoundPlayer>();
        parts.keyboard = std::make_unique<KeyboardParts>();
        auto hotkeys = std::make_unique<FakeGlobalHotkeys>();
        grabbed = hotkeys.get();
        parts.keyboard->hotkeys = std::move(hotkeys);
        parts.keyboard->keys = std::make_unique<FakeKeyInjector>();
        parts.keyboard->focus = std::make_unique<FakeFocusedWindow>();
        parts.keyboard->key_observer = std::make_unique<FakeRawKeyObserver>();
        controller = std::make_unique<AppController>(store, settings, std::move(parts));
        controller->start();
    }
    HotkeyRegistrar registrar() { return hotkey_registrar(controller->paste_hotkeys()->hotkeys()); }
};

} // namespace

class SettingsFormTest : public QObject {
    Q_OBJECT

private slots:
    void init() { _home = std::make_unique<test::TempDataHome>(); }
    void cleanup() { _home.reset(); }

    void every_control_maps_to_its_setting_data()
    {
        QTest::addColumn<SettingsControl>("control");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("at_once");
        const auto row = [](const char* name, SettingsControl control, const char* setting, bool at_once) {
            QTest::newRow(name) << control << QString::fromLatin1(setting) << at_once;
        };
        row("main hotkey", SettingsControl::hotkey, "hotkey", false);
        row("trigger", SettingsControl::quick_menu_trigger, "quick_menu_trigger", false);
        row("menu hotkey", SettingsControl::menu_hotkey, "menu_hotkey", false);
        row("expanded hotkey", SettingsControl::expanded_hotkey, "expanded_hotkey", false);
        row("autostart", SettingsControl::autostart, "autostart", false);
        row("sounds", SettingsControl::sounds_enabled, "sounds_enabled", false);
        row("theme at once", SettingsControl::theme, "theme", true);
        row("retention", SettingsControl::retention_enabled, "retention_enabled", false);
        row("retention hours", SettingsControl::retention_hours, "retention_hours", false);
        row("storage policy at once", SettingsControl::auto_evict_images, "auto_evict_images", true);
        row("formatting at once", SettingsControl::rich_clipboard_enabled, "rich_clipboard_enabled", true);
        row("device name", SettingsControl::device_name, "device_name", false);
    }
    void every_control_maps_to_its_setting()
    {
        QFETCH(SettingsControl, control);
        QFETCH(QString, setting);
        QFETCH(bool, at_once);
        QCOMPARE(SettingsForm::control_bindings().size(), 12);
        bool found = false;
        for (const auto& binding : SettingsForm::control_bindings()) {
            if (binding.control == control) {
                QCOMPARE(binding.setting, setting);
                found = true;
            }
        }
        QVERIFY(found);
        QCOMPARE(SettingsForm::takes_effect_at_once(control), at_once);
    }

    // What the controls show for a stored settings file, values outside the lists included.
    void controls_show_the_stored_values_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("trigger_choice");
        QTest::addColumn<bool>("menu_enabled");
        QTest::addColumn<int>("theme_index");
        QTest::addColumn<int>("retention_hours");
        QTest::addColumn<bool>("retention_enabled");
        QTest::newRow("defaults") << QByteArray("{}") << 0 << false << 0 << 24 << false;
        QTest::newRow("shift") << QByteArray(R"({"quick_menu_trigger":"double_shift"})") << 1 << false << 0 << 24
                               << false;
        QTest::newRow("alt") << QByteArray(R"({"quick_menu_trigger":"double_alt"})") << 2 << false << 0 << 24 << false;
        QTest::newRow("plain hotkey enables the menu editor")
            << QByteArray(R"({"quick_menu_trigger":"hotkey"})") << 3 << true << 0 << 24 << false;
        QTest::newRow("unknown trigger shows the first entry")
            << QByteArray(R"({"quick_menu_trigger":"triple_tap"})") << 0 << false << 0 << 24 << false;
        QTest::newRow("light") << QByteArray(R"({"theme":"light"})") << 0 << false << 1 << 24 << false;
        QTest::newRow("glass") << QByteArray(R"({"theme":"glass"})") << 0 << false << 2 << 24 << false;
        QTest::newRow("unknown theme shows the dark one")
            << QByteArray(R"({"theme":"Purple"})") << 0 << false << 0 << 24 << false;
        QTest::newRow("retention below the range")
            << QByteArray(R"({"retention_enabled":true,"retention_hours":0})") << 0 << false << 0 << 1 << true;
        QTest::newRow("retention above the range")
            << QByteArray(R"({"retention_hours":100000})") << 0 << false << 0 << 8760 << false;
    }
    void controls_show_the_stored_values()
    {
        QFETCH(QByteArray, json);
        QVERIFY(test::write_file(settings_file(), json));
        Settings settings;
        const SettingsForm form(settings, false);
        QFETCH(int, trigger_choice);
        QCOMPARE(form.trigger_choice, trigger_choice);
        QCOMPARE(SettingsForm::trigger_choices().at(form.trigger_choice).trigger, form.trigger());
        QTEST(form.menu_hotkey_enabled(), "menu_enabled");
        QTEST(SettingsForm::theme_index(settings.theme), "theme_index");
        QTEST(form.retention_hours, "retention_hours");
        QTEST(form.retention_enabled, "retention_enabled");
        QCOMPARE(form.retention_hours_enabled(), form.retention_enabled);
    }

    void trigger_and_theme_labels()
    {
        QStringList labels;
        for (const auto& choice : SettingsForm::trigger_choices())
            labels << choice.label;
        QCOMPARE(labels,
            QStringList(
                {"Двойное нажатие Ctrl", "Двойное нажатие Shift", "Двойное нажатие Alt", "Обычная комбинация клавиш"}));
        QCOMPARE(SettingsForm::theme_at(0), Theme::dark);
        QCOMPARE(SettingsForm::theme_at(1), Theme::light);
        QCOMPARE(SettingsForm::theme_at(2), Theme::glass);
        QCOMPARE(SettingsForm::theme_at(7), Theme::dark);
    }

    // "Сохранить" with real registrations: a rejected set leaves the previous hotkeys registered.
    void hotkeys_are_checked_and_restored_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("expanded");
        QTest::addColumn<int>("trigger_choice");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<SettingsForm::HotkeyProblem>("problem");
        using P = SettingsForm::HotkeyProblem;
        QTest::newRow("new set") << "Ctrl+Shift+V"
                                 << "Ctrl+Alt+X"
                                 << "Ctrl+Shift+E" << 0 << "" << P::none;
        QTest::newRow("empty main") << ""
                                    << "Ctrl+Alt+X"
                                    << "Ctrl+Alt+E" << 0 << "" << P::empty;
        QTest::newRow("empty expanded") << "Ctrl+Shift+V"
                                        << "Ctrl+Alt+X"
                                        << "" << 0 << "" << P::empty;
        QTest::newRow("empty menu with the plain hotkey") << "Ctrl+Shift+V"
                                                          << ""
                                                          << "Ctrl+Alt+E" << 3 << "" << P::menu_empty;
        QTest::newRow("empty menu with the double Alt is not in use") << "Ctrl+Shift+V"
                                                                      << ""
                                                                      << "Ctrl+Alt+E" << 2 << "" << P::none;
        QTest::newRow("main equals expanded") << "Ctrl+Shift+V"
                                              << "Ctrl+Alt+X"
                                              << "Ctrl+Shift+V" << 0 << "" << P::duplicate;
        QTest::newRow("menu equals main with the plain hotkey") << "Ctrl+Shift+V"
                                                                << "Ctrl+Shift+V"
                                                                << "Ctrl+Alt+E" << 3 << "" << P::duplicate;
        QTest::newRow("menu equals main with the double Alt") << "Ctrl+Shift+V"
                                                              << "Ctrl+Shift+V"
                                                              << "Ctrl+Alt+E" << 2 << "" << P::none;
        QTest::newRow("main taken") << "Ctrl+Shift+V"
                                    << "Ctrl+Alt+X"
                                    << "Ctrl+Shift+E" << 0 << "Ctrl+Shift+V" << P::main_taken;
        QTest::newRow("expanded taken") << "Ctrl+Shift+V"
                                        << "Ctrl+Alt+X"
                                        << "Ctrl+Shift+E" << 0 << "Ctrl+Shift+E" << P::expanded_taken;
        QTest::newRow("menu taken") << "Ctrl+Shift+V"
                                    << "Ctrl+Shift+X"
                                    << "Ctrl+Shift+E" << 3 << "Ctrl+Shift+X" << P::trigger_failed;
    }
    void hotkeys_are_checked_and_restored()
    {
        QFETCH(QString, main);
        QFETCH(QString, menu);
        QFETCH(QString, expanded);
        QFETCH(int, trigger_choice);
        QFETCH(QString, taken);
        QFETCH(SettingsForm::HotkeyProblem, problem);
        HotkeyRig rig;
        rig.settings.device_name = QStringLiteral("PC-1");
        rig.settings.retention_hours = 24;
        QCOMPARE(rig.grabbed->registered.value(1), combination("Ctrl+Alt+V"));
        if (!taken.isEmpty())
            rig.grabbed->taken.append(combination(taken.toLatin1().constData()));

        SettingsForm form(rig.settings, false);
        form.hotkey = main;
        form.menu_hotkey = menu;
        form.expanded_hotkey = expanded;
        form.trigger_choice = trigger_choice;
        form.device_name = QStringLiteral("Laptop");
        form.retention_hours = 48;
        bool renamed = true;
        const auto outcome = form.save(rig.settings, rig.store, rig.registrar(), &renamed);
        if (problem != SettingsForm::HotkeyProblem::none) {
            QCOMPARE(form.register_hotkeys(rig.settings, rig.registrar()), problem);
            QCOMPARE(outcome, SettingsForm::SaveOutcome::hotkeys_rejected);
            // The hotkeys that worked before work again, and nothing else of the dialog is kept.
            QCOMPARE(rig.grabbed->registered.value(1), combination("Ctrl+Alt+V"));
            QCOMPARE(rig.grabbed->registered.value(3), combination("Ctrl+Alt+E"));
            QVERIFY(!rig.grabbed->registered.contains(2));
            QCOMPARE(rig.settings.hotkey, QStringLiteral("Ctrl+Alt+V"));
            QCOMPARE(rig.settings.device_name, QStringLiteral("PC-1"));
            QCOMPARE(rig.settings.retention_hours, 24);
            QVERIFY(!renamed);
            return;
        }
        QCOMPARE(outcome, SettingsForm::SaveOutcome::saved);
        QCOMPARE(rig.grabbed->registered.value(1), combination(main.toLatin1().constData()));
        QCOMPARE(rig.grabbed->registered.value(3), combination(expanded.toLatin1().constData()));
        QCOMPARE(rig.settings.hotkey, main);
        QCOMPARE(rig.settings.expanded_hotkey, expanded);
        // The menu hotkey is stored whatever the trigger.
        QCOMPARE(rig.settings.menu_hotkey, menu);
        QCOMPARE(rig.settings.quick_menu_trigger, SettingsForm::trigger_choices().at(trigger_choice).trigger);
        QCOMPARE(rig.settings.device_name, QStringLiteral("Laptop"));
        QCOMPARE(rig.settings.retention_hours, 48);
        QVERIFY(renamed);
        // On disk too.
        const QJsonObject file = QJsonDocument::fromJson(test::read_file(settings_file())).object();
        QCOMPARE(file.value("hotkey").toString(), main);
    }

    void device_name_relabels_this_computers_entries()
    {
        HistoryStore store;
        Settings settings;
        settings.device_name = QStringLiteral("PC-1");
        const QString computer = default_device_name();
        const QStringList devices = {"", "PC-1", computer, "Phone"};
        for (int i = 0; i < devices.size(); ++i) {
            auto item
                = make_clip_item(ClipKind::text, QStringLiteral("t%1").arg(i), 1000 + i, QString(64, QChar(u'a' + i)));
            item->source_device = devices[i];
            store.items.append(item);
        }
        SettingsForm form(settings, false);
        form.device_name = QStringLiteral("   ");
        HotkeyRegistrar always;
        always.register_hotkey = [](const QString&, int) { return true; };
        always.apply_quick_menu_trigger = [](QuickMenuTrigger, const QString&) { return true; };
        bool renamed = false;
        QCOMPARE(form.save(settings, store, always, &renamed), SettingsForm::SaveOutcome::saved);
        // An emptied field stores the computer's name.
        QCOMPARE(settings.device_name, computer.left(80));
        QVERIFY(renamed == (computer != QLatin1String("PC-1")));
        QCOMPARE(store.items[0]->source_device, computer);
        QCOMPARE(store.items[1]->source_device, computer);
        QCOMPARE(store.items[2]->source_device, computer);
        QCOMPARE(store.items[3]->source_device, QStringLiteral("Phone"));
        QCOMPARE(SettingsForm::resolved_device_name(QString(100, 'n')), QString(80, 'n'));
    }

    void storage_figures_data()
    {
        QTest::addColumn<QByteArray>("limits");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("line");
        QTest::newRow("70 of 100") << QByteArray(
            R"({"image_used_bytes":73400320,"image_quota_bytes":104857600,"image_retention_hours":24})")
                                   << 700 << "Изображения: 70.0 из 100 МБ · 24 ч";
        QTest::newRow("empty record") << QByteArray("{}") << 0 << "Изображения: 0.0 из 0 МБ · 0 ч";
        QTest::newRow("over quota") << QByteArray(R"({"image_used_bytes":300,"image_quota_bytes":100})") << 1000
                                    << "Изображения: 0.0 из 0 МБ · 0 ч";
    }
    void storage_figures()
    {
        QFETCH(QByteArray, limits);
        const QJsonObject record = QJsonDocument::fromJson(limits).object();
        QTEST(storage_bar_value(record), "bar");
        QTEST(storage_line(record), "line");
    }

    void account_input_checks_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QString>("message");
        const QString creds = QStringLiteral("Введите email и пароль не короче 8 символов");
        QTest::newRow("7-character password") << "credentials" << QStringList {" User@Mail.TEST ", "1234567"} << creds;
        QTest::newRow("8-character password") << "credentials" << QStringList {" User@Mail.TEST ", "12345678"} << "";
        QTest::newRow("no @") << "credentials" << QStringList {"user.mail", "12345678"} << creds;
        QTest::newRow("5-digit code") << "code" << QStringList {"12345"} << "Введите шестизначный код из письма";
        QTest::newRow("6-digit code with blanks") << "code" << QStringList {" 123456 "} << "";
        QTest::newRow("short current password") << "change" << QStringList {"short", "longenough", "longenough"}
                                                << "Пароль должен содержать не менее 8 символов";
        QTest::newRow("repetition differs")
            << "change" << QStringList {"currentpw", "longenough", "longenougH"} << "Новые пароли не совпадают";
        QTest::newRow("change ok") << "change" << QStringList {"currentpw", "longenough", "longenough"} << "";
        QTest::newRow("reset without @") << "reset_email" << QStringList {"nobody"} << "Введите email аккаунта";
        QTest::newRow("reset code short")
            << "reset_confirm" << QStringList {"123", "longenough", "longenough"} << "Введите шестизначный код";
        QTest::newRow("reset passwords differ") << "reset_confirm" << QStringList {"123456", "longenough", "other1234"}
                                                << "Пароли должны совпадать и быть не короче 8 символов";
        QTest::newRow("reset ok") << "reset_confirm" << QStringList {"123456", "longenough", "longenough"} << "";
    }
    void account_input_checks()
    {
        QFETCH(QString, check);
        QFETCH(QStringList, input);
        QString message;
        if (check == "credentials")
            message = credentials_problem(input[0], input[1]);
        else if (check == "code")
            message = registration_code_problem(input[0]);
        else if (check == "change")
            message = password_change_problem(input[0], input[1], input[2]);
        else if (check == "reset_email")
            message = reset_email_problem(input[0]);
        else
            message = reset_confirm_problem(input[0], input[1], input[2]);
        QTEST(message, "message");
        QCOMPARE(normalized_email(QStringLiteral(" User@Mail.TEST ")), QStringLiteral("user@mail.test"));
    }

    void device_rows_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("text");
        QTest::newRow("windows") << QByteArray(R"({"id":"a","name":"PC","platform":"windows"})") << "PC\nWindows";
        QTest::newRow("linux is a computer")
            << QByteArray(R"({"id":"b","name":"Box","platform":"linux"})") << "Box\nLinux";
        QTest::newRow("android") << QByteArray(R"({"id":"c","name":"Pixel","platform":"android"})") << "Pixel\nAndroid";
        QTest::newRow("other platforms are phones")
            << QByteArray(R"({"id":"d","name":"Phone","platform":"ios"})") << "Phone\nAndroid";
        QTest::newRow("without a name") << QByteArray(R"({"id":"e","platform":"windows","is_current":true})")
                                        << "Без имени\nWindows · Это устройство";
    }
    void device_rows()
    {
        QFETCH(QByteArray, record);
        QTEST(device_row_text(QJsonDocument::fromJson(record).object()), "text");
    }

    void pairing_minutes()
    {
        QVERIFY(pairing_status(300).endsWith(QStringLiteral("Он действует 5 минут.")));
        QVERIFY(pairing_status(59).endsWith(QStringLiteral("Он действует 1 минут.")));
        QVERIFY(pairing_status(-5).endsWith(QStringLiteral("Он действует 1 минут.")));
        QCOMPARE(trimmed_device_name(QStringLiteral("  ") + QString(90, 'x')), QString(80, 'x'));
    }

    void service_addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("https") << " https://sync.example.com/ " << true << "https://sync.example.com";
        QTest::newRow("https with a path") << "https://example.com/vexlo" << true << "https://example.com/vexlo";
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8080" << true << "http://127.0.0.1:8080";
        QTest::newRow("http on localhost") << "http://localhost:8080/" << true << "http://localhost:8080";
        QTest::newRow("http on ::1") << "http://[::1]:9000" << true << "http://[::1]:9000";
        QTest::newRow("http elsewhere") << "http://sync.example.com" << false << "http://sync.example.com";
        QTest::newRow("http on a LAN address") << "http://192.168.1.5:8080" << false << "http://192.168.1.5:8080";
        QTest::newRow("ftp") << "ftp://example.com" << false << "ftp://example.com";
        QTest::newRow("no scheme") << "example.com" << false << "example.com";
        QTest::newRow("query") << "https://example.com/?x=1" << false << "https://example.com/?x=1";
        QTest::newRow("user info") << "https://me:pw@example.com" << false << "https://me:pw@example.com";
        QTest::newRow("empty") << "   " << false << "";
    }
    void service_addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(service_address_problem(address).isEmpty(), accepted);
        QTEST(normalized_service_address(address), "normalized");
    }

private:
    std::unique_ptr<test::TempDataHome> _home;
};

QTEST_MAIN(SettingsFormTest)
#include "test_settings_form.moc"
