// Renders the settings dialog into PNG files: every page in each theme while signed in to a reference
// service on loopback, plus the registration code step, a refused password and the pairing QR code.
//   scripts/with-test-session.sh build/tests/ui/vexlo_settings_screenshots docs/screenshots
// It works in a private temporary data directory with its own service; nothing of the user's is touched.

#include "cloud/account_key.h"
#include "cloud/cloud_sync.h"
#include "controller/app_controller.h"
#include "history/history_store.h"
#include "reference_service.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/account_page.h"
#include "ui/devices_page.h"
#include "ui/look/theme.h"
#include "ui/main_window.h"
#include "ui/settings_dialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace vexlo;

namespace {

const QString EMAIL = QStringLiteral("anna@example.test");
const QString PASSWORD = QStringLiteral("correct-horse");

bool wait_until(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QPushButton* button(QWidget* root, const QString& text)
{
    for (QPushButton* candidate : root->findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

QLineEdit* field(QWidget* root, const QString& placeholder)
{
    for (QLineEdit* candidate : root->findChildren<QLineEdit*>())
        if (candidate->placeholderText() == placeholder)
            return candidate;
    return nullptr;
}

// The dialog over a calm gradient, so its shadow and translucent corners have a ground.
bool save_dialog(QWidget& dialog, const QString& file)
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QPixmap shot = dialog.grab();
    QPixmap picture(shot.size() + QSize(40, 40));
    QPainter painter(&picture);
    QLinearGradient ground(0, 0, picture.width(), picture.height());
    ground.setColorAt(0, QColor("#2B4C6F"));
    ground.setColorAt(1, QColor("#6FA39A"));
    painter.fillRect(picture.rect(), ground);
    painter.drawPixmap(20, 20, shot);
    painter.end();
    const bool ok = picture.save(file, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
    return ok;
}

// Runs `script` inside the settings dialog that `window` opens.
bool in_settings(MainWindow& window, const std::function<bool(SettingsDialog&)>& script)
{
    bool ok = false;
    QTimer::singleShot(50, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<SettingsDialog*>(widget);
            if (dialog && dialog->isVisible()) {
                ok = script(*dialog);
                dialog->reject();
                return;
            }
        }
    });
    window.show_settings();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir output(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(output.path());
    test::TempDataHome home;
    test::ReferenceService service;
    if (!service.start()) {
        std::fprintf(stderr, "the reference service did not start\n");
        return 1;
    }
    Settings settings;
    settings.cloud_url = service.url();
    settings.device_name = QStringLiteral("Рабочий ноутбук");
    HistoryStore store;
    app.setStyleSheet(app_style(Theme::dark));
    AppController controller(store, settings);
    MainWindow window(controller);
    window.show();
    if (service.create_account(EMAIL, PASSWORD, new_encoded_account_key()).isEmpty()) {
        std::fprintf(stderr, "the account was not created\n");
        return 1;
    }
    bool ok = true;

    // Signed out: a refused password, then the registration waiting for its code.
    ok = in_settings(window, [&](SettingsDialog& dialog) {
        AccountPage* page = dialog.account_page();
        field(page, QStringLiteral("name@example.com"))->setText(EMAIL);
        field(page, QStringLiteral("Минимум 8 символов"))->setText(QStringLiteral("wrong-password"));
        button(page, QStringLiteral("Войти"))->click();
        bool shot = wait_until([&] { return page->status_text() != QStringLiteral("Выполняется вход…"); })
            && save_dialog(dialog, output.filePath(QStringLiteral("settings-wrong-password-dark.png")));
        button(page, QStringLiteral("Регистрация"))->click();
        field(page, QStringLiteral("name@example.com"))->setText(QStringLiteral("new.user@example.test"));
        field(page, QStringLiteral("Минимум 8 символов"))->setText(QStringLiteral("another-password"));
        button(page, QStringLiteral("Создать аккаунт"))->click();
        QLineEdit* code = field(page, QStringLiteral("Код из письма — 6 цифр"));
        shot = wait_until([&] { return code->isVisibleTo(page); })
            && save_dialog(dialog, output.filePath(QStringLiteral("settings-registration-code-dark.png"))) && shot;
        return shot;
    }) && ok;

    // Signed in, with a phone and a Linux computer beside this device.
    controller.cloud_sync().authenticate(EMAIL, PASSWORD, false);
    if (!wait_until([&] { return !settings.cloud_token.isEmpty(); })) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    for (const auto& [name, platform] : {std::pair {"Pixel 8", "android"}, std::pair {"Домашний Linux", "linux"}})
        service.call("POST", QStringLiteral("/v1/auth/login"),
            {{"email", EMAIL}, {"password", PASSWORD}, {"device_name", QString::fromUtf8(name)},
                {"device_key", QString::fromUtf8(name)}, {"platform", QString::fromUtf8(platform)}});
    wait_until([&] { return !window.cloud_limits().isEmpty(); });

    const QList<std::pair<SettingsDialog::Page, QString>> pages
        = {{SettingsDialog::Page::account, "account"}, {SettingsDialog::Page::hotkeys, "hotkeys"},
            {SettingsDialog::Page::devices, "devices"}, {SettingsDialog::Page::other, "other"}};
    for (const Theme theme : {Theme::dark, Theme::light, Theme::glass}) {
        settings.theme = theme;
        app.setStyleSheet(app_style(theme));
        window.apply_theme_effects();
        ok = in_settings(window, [&](SettingsDialog& dialog) {
            bool shot = true;
            for (const auto& [page, name] : pages) {
                dialog.nav_button(page)->click();
                if (page == SettingsDialog::Page::devices)
                    wait_until([&] {
                        return dialog.devices_page()->findChildren<QWidget*>(QStringLiteral("deviceRow")).size() >= 3;
                    });
                shot = save_dialog(
                           dialog, output.filePath(QStringLiteral("settings-%1-%2.png").arg(name, theme_name(theme))))
                    && shot;
            }
            return shot;
        }) && ok;
    }

    // The pairing code, as a phone would see it.
    settings.theme = Theme::dark;
    app.setStyleSheet(app_style(Theme::dark));
    ok = in_settings(window, [&](SettingsDialog& dialog) {
        dialog.nav_button(SettingsDialog::Page::devices)->click();
        DevicesPage* devices = dialog.devices_page();
        wait_until([&] { return devices->findChildren<QWidget*>(QStringLiteral("deviceRow")).size() >= 3; });
        devices->pairing_button()->click();
        return wait_until([&] { return devices->qr_label()->isVisibleTo(devices); })
            && save_dialog(dialog, output.filePath(QStringLiteral("settings-pairing-dark.png")));
    }) && ok;
    return ok ? 0 : 1;
}
