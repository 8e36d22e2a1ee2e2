#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexlo {

class CloudSync;
class MainWindow;
class ServiceProbe;
class SettingsDialog;
class Settings;

// The settings dialog's account page: sign-in, registration with the e-mailed code, sign-out on this or
// on every device, the recovery code of the encryption key, and the address of a self-hosted service.
// Every request goes through the cloud client; its answers arrive as its notifications.
class AccountPage : public QWidget {
    Q_OBJECT

public:
    AccountPage(MainWindow& window, SettingsDialog& dialog);

    void show_auth_state(bool authenticated, const QString& message = QString());
    void select_auth_mode(bool register_account);
    void authenticate_cloud(bool register_account);
    void update_cloud_auth_state(bool ok, const QString& message);
    void show_registration_verification(const QString& email, const QString& message);
    void confirm_registration();
    void show_recovery_code();
    // The advanced service address: checked with one call, then stored as `cloud_url`.
    void check_service_address();

    QString status_text() const;
    bool registration_mode() const { return _registration_mode; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void set_status(const QString& text);
    void set_service_status(const QString& text);
    void show_advanced(bool shown);

    MainWindow& _window;
    SettingsDialog& _dialog;
    CloudSync& _cloud;
    Settings& _settings;
    bool _registration_mode = false;

    QPushButton* _login_mode = nullptr;
    QPushButton* _register_mode = nullptr;
    QLabel* _hint = nullptr;
    QLabel* _email_label = nullptr;
    QLineEdit* _email = nullptr;
    QLabel* _password_label = nullptr;
    QLineEdit* _password = nullptr;
    QPushButton* _submit = nullptr;
    QPushButton* _forgot = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _recovery = nullptr;
    QLineEdit* _code = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _logout = nullptr;
    QPushButton* _logout_all = nullptr;
    QPushButton* _change_password = nullptr;

    QPushButton* _advanced_toggle = nullptr;
    QWidget* _advanced = nullptr;
    QLineEdit* _service_address = nullptr;
    QPushButton* _service_check = nullptr;
    QLabel* _service_status = nullptr;
    ServiceProbe* _probe = nullptr;
};

} // namespace vexlo
