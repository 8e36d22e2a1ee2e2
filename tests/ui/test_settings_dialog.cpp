// The settings dialog as the user meets it, under the offscreen platform: the account flow end to end
// against the reference service on loopback, the pairing code read back by a QR reader, the failures of
// sign-in, the immediate and the saved settings, taken hotkeys and the keyboard.

#include "cloud/account_key.h"
#include "cloud/cloud_sync.h"
#include "common/constants.h"
#include "controller/app_controller.h"
#include "history/history_store.h"
#include "platform/fake/fake_clipboard_writer.h"
#include "platform/fake/fake_focused_window.h"
#include "platform/fake/fake_global_hotkeys.h"
#include "platform/fake/fake_key_injector.h"
#include "platform/fake/fake_raw_key_observer.h"
#include "platform/fake/fake_sound_player.h"
#include "reference_service.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/account_page.h"
#include "ui/devices_page.h"
#include "ui/hotkey_editor.h"
#include "ui/look/styled_menu.h"
#include "ui/look/theme.h"
#include "ui/main_window.h"
#include "ui/password_dialogs.h"
#include "ui/settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

using namespace vexlo;

namespace {

QPushButton* button(QWidget* root, const QString& text)
{
    for (QPushButton* candidate : root->findChildren<QPushButton*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

QLineEdit* field(QWidget* root, const QString& placeholder)
{
    for (QLineEdit* candidate : root->findChildren<QLineEdit*>()) {
        if (candidate->placeholderText() == placeholder)
            return candidate;
    }
    return nullptr;
}

template<typename T> T* top_dialog(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<T*>(widget);
        if (dialog && dialog->isVisible() && (title.isEmpty() || dialog->windowTitle() == title))
            return dialog;
    }
    return nullptr;
}

// Runs `script` once a dialog of type T (and `title`, when given) is on screen; polled from the event
// loop, so it works inside the modal loop that shows it.
// The caller deletes the returned poller once the dialog can no longer come.
template<typename T>
QPointer<QTimer> when_shown(const QString& title, std::function<void(T&)> script, bool* ran = nullptr)
{
    auto* timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, title, script, ran] {
        T* dialog = top_dialog<T>(title);
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        if (ran)
            *ran = true;
        script(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start();
    return timer;
}

// Runs `script` inside the modal dialog of type T that `open` shows; the dialog is cancelled after the
// script if it is still open, so a failing check never leaves a modal loop behind.
template<typename T>
bool in_dialog(const std::function<void()>& open, const std::function<void(T&)>& script, const QString& title = {})
{
    bool ran = false;
    const QPointer<QTimer> poll = when_shown<T>(title, script, &ran);
    open();
    delete poll.data();
    return ran;
}

QString read_qr(const QPixmap& pixmap, const QString& folder)
{
    const QString path = folder + QStringLiteral("/shown.png");
    if (!pixmap.save(path, "PNG"))
        return {};
    QProcess reader;
    reader.start(QStringLiteral("zbarimg"), {"-q", "--raw", "--nodbus", path});
    if (!reader.waitForFinished(20000) || reader.exitCode() != 0)
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

QList<QWidget*> device_rows(QWidget* page)
{
    QList<QWidget*> rows;
    for (QWidget* widget : page->findChildren<QWidget*>(QStringLiteral("deviceRow"))) {
        if (!widget->property("deviceId").toString().isEmpty() && widget->isVisibleTo(page))
            rows.append(widget);
    }
    return rows;
}

// The application over a real service and stand-ins for the keyboard and clipboard.
struct Rig {
    Settings settings;
    HistoryStore store;
    FakeGlobalHotkeys* grabbed = nullptr;
    FakeClipboardWriter* clipboard = nullptr;
    FakeSoundPlayer* sounds = nullptr;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<MainWindow> window;

    explicit Rig(const QString& url)
    {
        settings.cloud_url = url;
        settings.device_name = QStringLiteral("PC-1");
        PlatformParts parts;
        auto writer = std::make_unique<FakeClipboardWriter>();
        clipboard = writer.get();
        parts.clipboard_writer = std::move(writer);
        auto player = std::make_unique<FakeSoundPlayer>();
        sounds = player.get();
        parts.sound_player = std::move(player);
        parts.keyboard = std::make_unique<KeyboardParts>();
        auto hotkeys = std::make_unique<FakeGlobalHotkeys>();
        grabbed = hotkeys.get();
        parts.keyboard->hotkeys = std::move(hotkeys);
        parts.keyboard->keys = std::make_unique<FakeKeyInjector>();
        parts.keyboard->focus = std::make_unique<FakeFocusedWindow>();
        parts.keyboard->key_observer = std::make_unique<FakeRawKeyObserver>();
        controller = std::make_unique<AppController>(store, settings, std::move(parts));
        window = std::make_unique<MainWindow>(*controller);
    }
};

const QString EMAIL = QStringLiteral("new.user@example.test");

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { _home = std::make_unique<test::TempDataHome>(); }
    void cleanup() { _home.reset(); }

    void account_flow_end_to_end()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (zbar-tools) is needed to read the pairing code back");
        test::ReferenceService service;
        QVERIFY(service.start());
        Rig rig(service.url());
        QCOMPARE(rig.store.owner, QStringLiteral("local"));
        const QString password = QStringLiteral("first-password");
        const QString new_password = QStringLiteral("second-password");
        QString other_id;

        const bool ran = in_dialog<SettingsDialog>([&] { rig.window->show_settings(); },
            [&](SettingsDialog& dialog) {
                AccountPage* page = dialog.account_page();
                QVERIFY(page->isVisibleTo(&dialog));
                QCOMPARE(page->status_text(), QStringLiteral("Без входа — локальный бесплатный режим"));
                button(page, "Регистрация")->click();
                QLineEdit* email = field(page, "name@example.com");
                QLineEdit* secret = field(page, "Минимум 8 символов");
                QVERIFY(email->text().isEmpty());
                email->setText(QStringLiteral(" New.User@Example.TEST "));
                secret->setText(password);
                button(page, "Создать аккаунт")->click();
                QTRY_COMPARE(page->status_text(),
                    QStringLiteral("Код отправлен на email. Введите его для завершения регистрации"));
                QLineEdit* code = field(page, "Код из письма — 6 цифр");
                QVERIFY(code->isVisibleTo(page));
                QVERIFY(!email->isVisibleTo(page));
                QVERIFY(!button(page, "Создать аккаунт")->isVisibleTo(page));
                QVERIFY(button(page, "Показать резервный код шифрования")->isVisibleTo(page));

                // A five-digit code is refused before anything is sent; a wrong one by the service.
                code->setText(QStringLiteral("12345"));
                button(page, "Подтвердить email")->click();
                QCOMPARE(page->status_text(), QStringLiteral("Введите шестизначный код из письма"));
                const QString mailed = service.mailed_code(EMAIL, QStringLiteral("verify"));
                QCOMPARE(mailed.size(), 6);
                code->setText(mailed == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000"));
                button(page, "Подтвердить email")->click();
                QTRY_VERIFY(page->status_text()
                    != QStringLiteral("Код отправлен на email. Введите его для завершения регистрации"));
                QVERIFY(!page->status_text().startsWith(QStringLiteral("Подключено")));
                QVERIFY(rig.settings.cloud_token.isEmpty());
                QCOMPARE(rig.store.owner, QStringLiteral("local"));

                code->setText(mailed);
                button(page, "Подтвердить email")->click();
                QTRY_COMPARE(page->status_text(), QStringLiteral("Подключено: ") + EMAIL);
                QVERIFY(!rig.settings.cloud_token.isEmpty());
                QCOMPARE(rig.settings.cloud_email, EMAIL);
                // The history on screen is now the account's.
                QTRY_VERIFY(rig.store.owner != QLatin1String("local"));
                QVERIFY(button(page, "Выйти")->isVisibleTo(page));
                QVERIFY(button(page, "Сменить пароль")->isVisibleTo(page));

                // The recovery code is the account key; copying it is the program's own write.
                QVERIFY(account_key(rig.settings.cloud_token, false));
                const bool recovery
                    = in_dialog<StyledDialog>([&] { button(page, "Показать резервный код шифрования")->click(); },
                        [&](StyledDialog& shown) {
                            auto* code_field = shown.findChild<QLineEdit*>(QStringLiteral("recoveryCode"));
                            QCOMPARE(code_field->text(), *encoded_account_key(rig.settings.cloud_token));
                            QCOMPARE(code_field->text().size(), 43);
                            button(&shown, "Скопировать код")->click();
                            button(&shown, "Закрыть")->click();
                        },
                        QStringLiteral("Резервный код"));
                QVERIFY(recovery);
                QCOMPARE(rig.clipboard->last().mime->text(), *encoded_account_key(rig.settings.cloud_token));
                QVERIFY(rig.clipboard->ignoring());

                // The account's limits arrive with the connection; then the export can be saved.
                QTRY_VERIFY(!dialog.export_button()->isHidden());
                const QString archive = _home->root() + QStringLiteral("/saved/vexlo-export.zip");
                rig.window->choose_export_path = [archive] { return archive; };
                dialog.export_button()->click();
                QVERIFY(!dialog.export_button()->isEnabled());
                QTRY_VERIFY(dialog.export_status().startsWith(QStringLiteral("Архив сохранён")));
                QVERIFY(QFileInfo(archive).size() > 0);
                QVERIFY(dialog.export_button()->isEnabled());

                // Two more devices of the account, one of them a Linux computer.
                const auto login = [&](const char* name, const char* platform) {
                    return service.call("POST", "/v1/auth/login",
                        {{"email", EMAIL}, {"password", password}, {"device_name", QString::fromLatin1(name)},
                            {"device_key", QString::fromLatin1(name)}, {"platform", QString::fromLatin1(platform)}});
                };
                QCOMPARE(login("Pixel", "android").status, 200);
                QCOMPARE(login("Box", "linux").status, 200);

                dialog.nav_button(SettingsDialog::Page::devices)->click();
                DevicesPage* devices = dialog.devices_page();
                QTRY_COMPARE(device_rows(devices).size(), 3);
                QWidget* linux_row = nullptr;
                QWidget* phone_row = nullptr;
                for (QWidget* row : device_rows(devices)) {
                    const QString text = row->findChild<QLabel*>(QStringLiteral("deviceLabel"))->text();
                    if (text.startsWith(QStringLiteral("Box")))
                        linux_row = row;
                    if (text.startsWith(QStringLiteral("Pixel")))
                        phone_row = row;
                    if (text.startsWith(QStringLiteral("PC-1"))) {
                        QCOMPARE(text, QStringLiteral("PC-1\nLinux · Это устройство"));
                        QVERIFY(!row->findChild<QLineEdit*>());
                        QVERIFY(!button(row, "Отключить"));
                    }
                }
                QVERIFY(linux_row && phone_row);
                QCOMPARE(linux_row->property("deviceKind").toString(), QStringLiteral("Linux"));
                QCOMPARE(phone_row->property("deviceKind").toString(), QStringLiteral("Android"));

                // Rename the Linux computer, disconnect the phone.
                linux_row->findChild<QLineEdit*>()->setText(QStringLiteral("  Рабочий Linux  "));
                const QString linux_id = linux_row->property("deviceId").toString();
                other_id = linux_id;
                button(linux_row, "Сохранить имя")->click();
                button(phone_row, "Отключить")->click();
                QTRY_COMPARE(device_rows(devices).size(), 2);
                QTRY_VERIFY([&] {
                    for (QWidget* row : device_rows(devices)) {
                        if (row->property("deviceId").toString() == linux_id)
                            return row->findChild<QLabel*>(QStringLiteral("deviceLabel"))
                                ->text()
                                .startsWith(QStringLiteral("Рабочий Linux\nLinux"));
                    }
                    return false;
                }());

                // The pairing code, as shown, reads back as the pairing link with the account key.
                QVERIFY(devices->pairing_button()->isVisibleTo(devices));
                devices->pairing_button()->click();
                QCOMPARE(devices->pairing_status(), QStringLiteral("Создание одноразового QR-кода…"));
                QTRY_VERIFY(devices->qr_label()->isVisibleTo(devices));
                QVERIFY(devices->pairing_status().startsWith(QStringLiteral("Откройте Vexlo на Android")));
                const QString link = read_qr(devices->qr_label()->pixmap(), _home->root());
                QVERIFY2(link.startsWith(QStringLiteral("vexlo://pair/")), qPrintable(link));
                QVERIFY(link.endsWith(QStringLiteral("?key=") + *encoded_account_key(rig.settings.cloud_token)));

                // Change the password in its own dialog.
                dialog.nav_button(SettingsDialog::Page::account)->click();
                const bool changed = in_dialog<ChangePasswordDialog>([&] { button(page, "Сменить пароль")->click(); },
                    [&](ChangePasswordDialog& change) {
                        change.current_field()->setText(QStringLiteral("wrong-password"));
                        change.new_field()->setText(new_password);
                        change.repeat_field()->setText(new_password + "x");
                        change.submit_button()->click();
                        QCOMPARE(change.status_text(), QStringLiteral("Новые пароли не совпадают"));
                        change.repeat_field()->setText(new_password);
                        change.submit_button()->click();
                        QVERIFY(!change.submit_button()->isEnabled());
                        QTRY_VERIFY(change.submit_button()->isEnabled());
                        QVERIFY(change.status_text() != QStringLiteral("Пароль изменён"));
                        change.current_field()->setText(password);
                        change.submit_button()->click();
                        QTRY_COMPARE(change.status_text(), QStringLiteral("Пароль изменён"));
                        QVERIFY(change.current_field()->text().isEmpty());
                    });
                QVERIFY(changed);

                // This device's name is kept by "Сохранить".
                devices->name_field()->setText(QStringLiteral("Ноутбук"));
                QVERIFY(dialog.save_button());
                dialog.save_button()->click();
            });
        QVERIFY(ran);
        QCOMPARE(rig.settings.device_name, QStringLiteral("Ноутбук"));
        const QString token = rig.settings.cloud_token;
        QTRY_VERIFY([&] {
            const auto listed = service.call("GET", "/v1/devices", {}, token);
            for (const QJsonValue& device : listed.json.array()) {
                if (device.toObject().value("is_current").toBool())
                    return device.toObject().value("name").toString() == QStringLiteral("Ноутбук");
            }
            return false;
        }());

        // Sign out, then a wrong password, then the new one.
        const bool again = in_dialog<SettingsDialog>([&] { rig.window->show_settings(); },
            [&](SettingsDialog& dialog) {
                AccountPage* page = dialog.account_page();
                QCOMPARE(page->status_text(), QStringLiteral("Подключено: ") + EMAIL);
                // Signed in when the dialog opened: the pairing button is offered.
                QVERIFY(dialog.devices_page()->pairing_button()->isVisibleTo(dialog.devices_page()));
                button(page, "Выйти")->click();
                QCOMPARE(page->status_text(), QStringLiteral("Без входа — локальный бесплатный режим"));
                QVERIFY(rig.settings.cloud_token.isEmpty());
                QCOMPARE(rig.store.owner, QStringLiteral("local"));
                // A forgotten password is reset with a mailed code.
                const QString reset_password = QStringLiteral("third-password");
                const bool reset = in_dialog<PasswordResetDialog>([&] { button(page, "Забыли пароль?")->click(); },
                    [&](PasswordResetDialog& dialog_reset) {
                        QCOMPARE(dialog_reset.email_field()->text(), QString());
                        QVERIFY(!dialog_reset.code_field()->isEnabled() && !dialog_reset.save_button()->isEnabled());
                        dialog_reset.send_button()->click();
                        QCOMPARE(dialog_reset.status_text(), QStringLiteral("Введите email аккаунта"));
                        dialog_reset.email_field()->setText(QStringLiteral(" New.User@Example.test "));
                        dialog_reset.send_button()->click();
                        QCOMPARE(dialog_reset.status_text(), QStringLiteral("Отправка кода…"));
                        QTRY_COMPARE(
                            dialog_reset.status_text(), QStringLiteral("Код восстановления отправлен на email"));
                        QVERIFY(!dialog_reset.email_field()->isEnabled());
                        QVERIFY(!dialog_reset.send_button()->isEnabled());
                        QVERIFY(dialog_reset.code_field()->isEnabled() && dialog_reset.save_button()->isEnabled());
                        const QString mailed = service.mailed_code(EMAIL, QStringLiteral("reset"));
                        QCOMPARE(mailed.size(), 6);
                        dialog_reset.code_field()->setText(mailed);
                        dialog_reset.new_field()->setText(reset_password);
                        dialog_reset.repeat_field()->setText(QStringLiteral("other-password"));
                        dialog_reset.save_button()->click();
                        QCOMPARE(dialog_reset.status_text(),
                            QStringLiteral("Пароли должны совпадать и быть не короче 8 символов"));
                        dialog_reset.repeat_field()->setText(reset_password);
                        dialog_reset.save_button()->click();
                        QTRY_COMPARE(dialog_reset.status_text(), QStringLiteral("Новый пароль сохранён"));
                    });
                QVERIFY(reset);
                QLineEdit* email = field(page, "name@example.com");
                QLineEdit* secret = field(page, "Минимум 8 символов");
                QVERIFY(email->isVisibleTo(page));
                email->setText(EMAIL);
                secret->setText(new_password);
                button(page, "Войти")->click();
                QCOMPARE(page->status_text(), QStringLiteral("Выполняется вход…"));
                QTRY_VERIFY(page->status_text() != QStringLiteral("Выполняется вход…"));
                QVERIFY(!page->status_text().startsWith(QStringLiteral("Подключено")));
                QVERIFY(rig.settings.cloud_token.isEmpty());
                QVERIFY(email->isVisibleTo(page));
                secret->setText(reset_password);
                button(page, "Войти")->click();
                QTRY_COMPARE(page->status_text(), QStringLiteral("Подключено: ") + EMAIL);
                QVERIFY(!rig.settings.cloud_token.isEmpty());
                QTRY_VERIFY(rig.store.owner != QLatin1String("local"));
                // Signing out everywhere ends the session at the service, then here.
                const QString last_token = rig.settings.cloud_token;
                button(page, "Выйти на всех устройствах")->click();
                QTRY_COMPARE(page->status_text(), QStringLiteral("Без входа — локальный бесплатный режим"));
                QVERIFY(rig.settings.cloud_token.isEmpty());
                QCOMPARE(service.call("GET", "/v1/devices", {}, last_token).status, 401);
            });
        QVERIFY(again);
        QVERIFY(!other_id.isEmpty());
    }

    void dialog_height_follows_the_screen_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("height");
        QTest::newRow("700") << 700 << 664;
        QTest::newRow("380") << 380 << 360;
        QTest::newRow("tall") << 1400 << 720;
        QTest::newRow("no screen") << 0 << 720;
    }
    void dialog_height_follows_the_screen()
    {
        QFETCH(int, available);
        QTEST(SettingsDialog::height_for_screen(available), "height");
    }

    void unreachable_service_and_bad_input()
    {
        // A port nobody listens on.
        Rig rig(QStringLiteral("http://127.0.0.1:9"));
        const bool ran = in_dialog<SettingsDialog>([&] { rig.window->show_settings(); },
            [&](SettingsDialog& dialog) {
                AccountPage* page = dialog.account_page();
                QLineEdit* email = field(page, "name@example.com");
                QLineEdit* secret = field(page, "Минимум 8 символов");
                email->setText(QStringLiteral(" Someone@Example.TEST "));
                secret->setText(QStringLiteral("1234567"));
                button(page, "Войти")->click();
                QCOMPARE(page->status_text(), QStringLiteral("Введите email и пароль не короче 8 символов"));
                secret->setText(QStringLiteral("12345678"));
                button(page, "Войти")->click();
                QTRY_VERIFY_WITH_TIMEOUT(page->status_text() != QStringLiteral("Выполняется вход…"), 15000);
                QVERIFY(!page->status_text().isEmpty());
                QVERIFY(!page->status_text().startsWith(QStringLiteral("Подключено")));
                QVERIFY(rig.settings.cloud_token.isEmpty());
                QVERIFY(rig.settings.cloud_email.isEmpty());
                QVERIFY(email->isVisibleTo(page));
                // Switching to registration empties both fields, and back keeps them empty.
                button(page, "Регистрация")->click();
                QVERIFY(email->text().isEmpty() && secret->text().isEmpty());
                QVERIFY(!button(page, "Забыли пароль?")->isVisibleTo(page));
                button(page, "Вход")->click();
                QVERIFY(email->text().isEmpty());
                QVERIFY(button(page, "Забыли пароль?")->isVisibleTo(page));
                // Without a key there is no recovery code.
                button(page, "Показать резервный код шифрования")->click();
                QCOMPARE(page->status_text(), QStringLiteral("Ключ шифрования пока не создан"));
                // The devices page of a signed-out user.
                QVERIFY(!dialog.devices_page()->pairing_button()->isVisibleTo(dialog.devices_page()));
                dialog.nav_button(SettingsDialog::Page::devices)->click();
                QTRY_COMPARE(dialog.devices_page()->device_status(), QStringLiteral("Сначала войдите в аккаунт"));
            });
        QVERIFY(ran);
    }

    void service_address_is_checked_before_it_is_stored()
    {
        test::ReferenceService service;
        QVERIFY(service.start());
        Rig rig(QStringLiteral("https://old.example.invalid"));
        const bool ran = in_dialog<SettingsDialog>([&] { rig.window->show_settings(); },
            [&](SettingsDialog& dialog) {
                AccountPage* page = dialog.account_page();
                button(page, "Дополнительно: адрес сервиса")->click();
                auto* address = page->findChild<QLineEdit*>(QStringLiteral("serviceAddress"));
                QVERIFY(address->isVisibleTo(page));
                QPushButton* check = button(page, "Проверить и сохранить");
                address->setText(QStringLiteral("http://sync.example.com"));
                check->click();
                QCOMPARE(rig.settings.cloud_url, QStringLiteral("https://old.example.invalid"));
                // A loopback port where nothing answers.
                address->setText(QStringLiteral("http://127.0.0.1:9/"));
                check->click();
                QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), 15000);
                QCOMPARE(rig.settings.cloud_url, QStringLiteral("https://old.example.invalid"));
                address->setText(service.url() + QStringLiteral("/"));
                check->click();
                QTRY_COMPARE(rig.settings.cloud_url, service.url());
                QVERIFY(check->isEnabled());
            });
        QVERIFY(ran);
        // Signing in now goes to the new address.
        Settings reread;
        QCOMPARE(reread.cloud_url, service.url());
    }

    void theme_applies_at_once_and_cancel_keeps_it()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:9"));
        const bool ran = in_dialog<SettingsDialog>([&] { rig.window->show_settings(); },
            [&](SettingsDialog& dialog) {
                dialog.nav_button(SettingsDialog::Page::other)->click();
                QComboBox* theme = dialog.theme_choice();
                QCOMPARE(theme->count(), 3);
                QCOMPARE(theme->itemText(2), QStringLiteral("Liquid Glass"));
                theme->setCurrentIndex(1);
                QCOMPARE(rig.settings.theme, Theme::light);
                QCOMPARE(qApp->styleSheet(), app_style(Theme::light));
                // Retention changed but then cancelled: not kept.
                dialog.findChild<QSpinBox*>()->setValue(100);
                button(&dialog, "Отмена")->click();
            });
        QVERIFY(ran);
        QCOMPARE(rig.settings.theme, Theme::light);
        QCOMPARE(rig.settings.retention_hours, 24);
        Settings reread;
        QCOMPARE(reread.theme, Theme::light);
    }

    void other_page_controls_and_save()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:9"));
        const bool ran = in_dialog<SettingsDialog>([&] { rig.window->show_settings(); },
            [&](SettingsDialog& dialog) {
                QCOMPARE(dialog.width(), 780);
                QVERIFY(dialog.height() >= 360 && dialog.height() <= 720);
                auto* hours = dialog.findChild<QSpinBox*>();
                QCOMPARE(hours->minimum(), 1);
                QCOMPARE(hours->maximum(), 8760);
                QCOMPARE(hours->suffix(), QStringLiteral(" ч"));
                QVERIFY(!hours->isEnabled());
                QCheckBox* retention = nullptr;
                QCheckBox* sounds = nullptr;
                QCheckBox* autostart = nullptr;
                for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
                    if (box->text() == QStringLiteral("Удалять старые записи"))
                        retention = box;
                    if (box->text() == QStringLiteral("Тихие звуки интерфейса"))
                        sounds = box;
                    if (box->text() == QStringLiteral("Запускать вместе с Windows"))
                        autostart = box;
                }
                QVERIFY(retention && sounds && autostart);
                QVERIFY(!autostart->isChecked());
                retention->setChecked(true);
                QVERIFY(hours->isEnabled());
                hours->setValue(48);
                sounds->setChecked(true);
                autostart->setChecked(true);
                QVERIFY(button(&dialog, "Скачать историю и изображения")->isHidden());
                dialog.render_limits(QJsonObject {{"image_used_bytes", 73400320}, {"image_quota_bytes", 104857600},
                    {"image_retention_hours", 24}, {"auto_evict_images", false}});
                QVERIFY(!button(&dialog, "Скачать историю и изображения")->isHidden());
                QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("storageInfo"))->text(),
                    QStringLiteral("Изображения: 70.0 из 100 МБ · 24 ч"));
                dialog.save_button()->click();
            });
        QVERIFY(ran);
        QVERIFY(rig.settings.retention_enabled);
        QCOMPARE(rig.settings.retention_hours, 48);
        QVERIFY(rig.settings.sounds_enabled);
        // The sound preview played once, whatever the setting said then.
        QCOMPARE(rig.sounds->played.size(), 1);
    }

    void taken_hotkey_warns_and_keeps_the_old_ones()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:9"));
        rig.grabbed->taken.append(QKeySequence(QStringLiteral("Ctrl+Shift+F9"))[0]);
        bool warned = false;
        QPointer<QTimer> warning_poll;
        const bool ran = in_dialog<SettingsDialog>([&] { rig.window->show_settings(); },
            [&](SettingsDialog& dialog) {
                QCOMPARE(dialog.findChildren<HotkeyEditor*>().size(), 3);
                const auto editors = dialog.hotkey_editors();
                for (HotkeyEditor* editor : editors) {
                    QCOMPARE(editor->objectName(), QStringLiteral("hotkeyEditor"));
                    QVERIFY(editor->minimumHeight() >= 38);
                }
                // The menu editor is usable only with the plain hotkey.
                QComboBox* trigger = dialog.trigger_choice();
                QVERIFY(!editors[1]->isEnabled());
                trigger->setCurrentIndex(3);
                QVERIFY(editors[1]->isEnabled());
                trigger->setCurrentIndex(0);
                editors[0]->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+F9")));
                dialog.devices_page()->name_field()->setText(QStringLiteral("Other name"));
                warning_poll = when_shown<StyledDialog>(
                    QStringLiteral("Комбинация недоступна"), [](StyledDialog& warning) { warning.accept(); }, &warned);
                dialog.save_button()->click();
            });
        QVERIFY(ran);
        QTRY_VERIFY(warned);
        delete warning_poll.data();
        QCOMPARE(rig.settings.hotkey, QStringLiteral("Ctrl+Alt+V"));
        QCOMPARE(rig.settings.device_name, QStringLiteral("PC-1"));
        QCOMPARE(rig.grabbed->registered.value(1), QKeySequence(QStringLiteral("Ctrl+Alt+V"))[0]);
        QCOMPARE(rig.grabbed->registered.value(3), QKeySequence(QStringLiteral("Ctrl+Alt+E"))[0]);
    }

    void keyboard_tab_enter_escape()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:9"));
        // Escape cancels.
        bool ran = in_dialog<SettingsDialog>([&] { rig.window->show_settings(); },
            [&](SettingsDialog& dialog) {
                dialog.nav_button(SettingsDialog::Page::hotkeys)->click();
                QApplication::setActiveWindow(&dialog);
                const auto editors = dialog.hotkey_editors();
                editors[0]->setFocus();
                QTRY_VERIFY(editors[0]->hasFocus());
                // Tab leaves a key editor instead of being recorded, through every control of the page.
                QList<QWidget*> seen;
                for (int i = 0; i < 6; ++i) {
                    seen.append(QApplication::focusWidget());
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                QCOMPARE(editors[0]->hotkey_text(), QStringLiteral("Ctrl+Alt+V"));
                QVERIFY(seen.contains(static_cast<QWidget*>(dialog.trigger_choice())));
                QVERIFY(seen.contains(static_cast<QWidget*>(editors[2])));
                editors[0]->setFocus();
                QTest::keyClick(editors[0], Qt::Key_Escape);
                QVERIFY(!dialog.isVisible());
                QCOMPARE(dialog.result(), int(QDialog::Rejected));
            });
        QVERIFY(ran);
        // Enter presses "Сохранить".
        ran = in_dialog<SettingsDialog>([&] { rig.window->show_settings(); },
            [&](SettingsDialog& dialog) {
                dialog.nav_button(SettingsDialog::Page::other)->click();
                QApplication::setActiveWindow(&dialog);
                auto* hours = dialog.findChild<QSpinBox*>();
                for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
                    if (box->text() == QStringLiteral("Удалять старые записи"))
                        box->setChecked(true);
                }
                hours->setValue(12);
                hours->setFocus();
                QTest::keyClick(hours, Qt::Key_Return);
                QVERIFY(!dialog.isVisible());
                QCOMPARE(dialog.result(), int(QDialog::Accepted));
            });
        QVERIFY(ran);
        QCOMPARE(rig.settings.retention_hours, 12);
    }

private:
    std::unique_ptr<test::TempDataHome> _home;
};

QTEST_MAIN(SettingsDialogTest)
#include "test_settings_dialog.moc"
