// The window's side of the settings dialog and the account screens: running the dialog and applying what
// "Сохранить" keeps, renaming devices, the password dialogs and the account export.

#include "ui/main_window.h"

#include "cloud/cloud_sync.h"
#include "controller/account_form.h"
#include "controller/app_controller.h"
#include "controller/hotkey_controller.h"
#include "controller/settings_form.h"
#include "history/history_store.h"
#include "platform/autostart.h"
#include "settings/settings.h"
#include "ui/look/styled_dialog.h"
#include "ui/look/theme.h"
#include "ui/password_dialogs.h"
#include "ui/settings_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>

namespace vexlo {

namespace {

// Without any global hotkeys in this session nothing can be taken: the texts are stored as they are.
HotkeyRegistrar registrar_for(AppController& controller)
{
    if (PasteHotkeys* paste_hotkeys = controller.paste_hotkeys())
        return hotkey_registrar(paste_hotkeys->hotkeys());
    HotkeyRegistrar none;
    none.register_hotkey = [](const QString&, int) { return true; };
    none.apply_quick_menu_trigger = [](QuickMenuTrigger, const QString&) { return true; };
    return none;
}

} // namespace

void MainWindow::connect_settings()
{
    connect(&_controller.cloud_sync(), &CloudSync::limits_received, this,
        [this](const QJsonObject& limits) { _cloud_limits = limits; });
    connect(&_controller.cloud_sync(), &CloudSync::account_owner_changed, this, [this](const QString& owner) {
        if (owner == QLatin1String("local"))
            _cloud_limits = QJsonObject();
    });
}

void MainWindow::show_settings()
{
    emit settings_requested();
    SettingsDialog dialog(*this);
    if (dialog.exec() != QDialog::Accepted)
        return;

    const SettingsForm form = dialog.form();
    bool renamed = false;
    if (form.save(_settings, _store, registrar_for(_controller), &renamed)
        == SettingsForm::SaveOutcome::hotkeys_rejected) {
        show_styled_information(QStringLiteral("Комбинация недоступна"),
            QStringLiteral("Комбинации должны отличаться и не быть заняты другими программами."), this);
        return;
    }
    if (renamed)
        _controller.cloud_sync().rename_current_device(_settings.device_name);
    set_autostart(form.autostart);
    qApp->setStyleSheet(app_style(_settings.theme));
    apply_theme_effects();
    _controller.cleanup_expired();
    refresh();
}

void MainWindow::rename_connected_device(const QString& device_id, const QString& name)
{
    const QString new_name = trimmed_device_name(name);
    if (new_name.isEmpty())
        return;
    CloudSync& cloud = _controller.cloud_sync();
    if (!device_id.isEmpty() && device_id == cloud.device_id()) {
        const QString old_name = _settings.device_name;
        _settings.set_device_name(new_name);
        relabel_device_entries(_store, old_name, new_name);
        _store.save();
        _settings.save();
        refresh();
    }
    cloud.rename_device(device_id, new_name);
    QTimer::singleShot(500, &cloud, [&cloud] { cloud.fetch_devices(); });
}

void MainWindow::show_change_password_dialog()
{
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    ChangePasswordDialog dialog(parent, _controller.cloud_sync());
    dialog.exec();
}

void MainWindow::show_password_reset_dialog()
{
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    PasswordResetDialog dialog(parent, _controller.cloud_sync(), _settings.cloud_email);
    dialog.exec();
}

bool MainWindow::request_export()
{
    QString path;
    if (choose_export_path) {
        path = choose_export_path();
    } else {
        const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("vexlo-export.zip"));
        QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
        path = QFileDialog::getSaveFileName(
            parent, QStringLiteral("Сохранить историю"), start, QStringLiteral("ZIP (*.zip)"));
    }
    if (path.isEmpty())
        return false;
    _controller.cloud_sync().download_export(path);
    return true;
}

} // namespace vexlo
