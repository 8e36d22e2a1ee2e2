#include "ui/account_page.h"

#include "cloud/account_key.h"
#include "cloud/cloud_sync.h"
#include "cloud/service_probe.h"
#include "controller/account_form.h"
#include "controller/app_controller.h"
#include "settings/settings.h"
#include "ui/look/styled_dialog.h"
#include "ui/main_window.h"
#include "ui/settings_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexlo {

namespace {

QPushButton* make_button(QWidget* parent, const QString& text, const char* object_name, int min_height = 0)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(object_name));
    if (min_height > 0)
        button->setMinimumHeight(min_height);
    return button;
}

} // namespace

AccountPage::AccountPage(MainWindow& window, SettingsDialog& dialog)
    : QWidget(&dialog)
    , _window(window)
    , _dialog(dialog)
    , _cloud(window.controller().cloud_sync())
    , _settings(window.controller().settings())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Облачная синхронизация"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(title);

    auto* modes = new QHBoxLayout();
    modes->setSpacing(8);
    _login_mode = make_button(this, QStringLiteral("Вход"), "settingsNavButton", 34);
    _register_mode = make_button(this, QStringLiteral("Регистрация"), "settingsNavButton", 34);
    for (QPushButton* button : {_login_mode, _register_mode}) {
        button->setCheckable(true);
        button->setAutoDefault(false);
        modes->addWidget(button);
    }
    modes->addStretch();
    _login_mode->setChecked(true);
    layout->addLayout(modes);

    _hint = new QLabel(QStringLiteral("Войдите в существующий аккаунт"), this);
    _hint->setObjectName(QStringLiteral("muted"));
    _hint->setWordWrap(true);
    layout->addWidget(_hint);

    _email_label = new QLabel(QStringLiteral("Email"), this);
    _email = new QLineEdit(_settings.cloud_email, this);
    _email->setPlaceholderText(QStringLiteral("name@example.com"));
    _password_label = new QLabel(QStringLiteral("Пароль"), this);
    _password = new QLineEdit(this);
    _password->setEchoMode(QLineEdit::Password);
    _password->setPlaceholderText(QStringLiteral("Минимум 8 символов"));
    layout->addWidget(_email_label);
    layout->addWidget(_email);
    layout->addWidget(_password_label);
    layout->addWidget(_password);

    _submit = make_button(this, QStringLiteral("Войти"), "dialogPrimaryButton", 38);
    _submit->setAutoDefault(false);
    layout->addWidget(_submit);
    _forgot = make_button(this, QStringLiteral("Забыли пароль?"), "ghostButton");
    _forgot->setAutoDefault(false);
    layout->addWidget(_forgot, 0, Qt::AlignLeft);

    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("muted"));
    _status->setWordWrap(true);
    layout->addWidget(_status);

    _recovery = make_button(this, QStringLiteral("Показать резервный код шифрования"), "ghostButton");
    _recovery->setAutoDefault(false);
    layout->addWidget(_recovery, 0, Qt::AlignLeft);

    _code = new QLineEdit(this);
    _code->setPlaceholderText(QStringLiteral("Код из письма — 6 цифр"));
    _code->setMaxLength(6);
    layout->addWidget(_code);
    _confirm = make_button(this, QStringLiteral("Подтвердить email"), "dialogPrimaryButton", 38);
    _confirm->setAutoDefault(false);
    layout->addWidget(_confirm);

    _logout = make_button(this, QStringLiteral("Выйти"), "dialogDangerButton");
    _logout_all = make_button(this, QStringLiteral("Выйти на всех устройствах"), "ghostButton");
    _change_password = make_button(this, QStringLiteral("Сменить пароль"), "ghostButton");
    for (QPushButton* button : {_logout, _logout_all, _change_password}) {
        button->setAutoDefault(false);
        layout->addWidget(button, 0, Qt::AlignLeft);
    }

    // A self-hosted service: its address, checked before it is stored.
    _advanced_toggle = make_button(this, QStringLiteral("Дополнительно: адрес сервиса"), "ghostButton");
    _advanced_toggle->setCheckable(true);
    _advanced_toggle->setAutoDefault(false);
    layout->addWidget(_advanced_toggle, 0, Qt::AlignLeft);
    _advanced = new QWidget(this);
    auto* advanced = new QVBoxLayout(_advanced);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(8);
    auto* address_row = new QHBoxLayout();
    address_row->setSpacing(8);
    _service_address = new QLineEdit(_settings.cloud_url, _advanced);
    _service_address->setObjectName(QStringLiteral("serviceAddress"));
    _service_address->setPlaceholderText(QStringLiteral("https://sync.example.com"));
    _service_address->setToolTip(
        QStringLiteral("Адрес своего сервера синхронизации: https://, или http:// только на этом компьютере"));
    _service_check = make_button(_advanced, QStringLiteral("Проверить и сохранить"), "dialogSecondaryButton");
    _service_check->setAutoDefault(false);
    address_row->addWidget(_service_address, 1);
    address_row->addWidget(_service_check);
    advanced->addLayout(address_row);
    _service_status = new QLabel(_advanced);
    _service_status->setObjectName(QStringLiteral("muted"));
    _service_status->setWordWrap(true);
    advanced->addWidget(_service_status);
    layout->addWidget(_advanced);
    layout->addStretch();
    _probe = new ServiceProbe(this);
    show_advanced(false);

    connect(_login_mode, &QPushButton::clicked, this, [this] { select_auth_mode(false); });
    connect(_register_mode, &QPushButton::clicked, this, [this] { select_auth_mode(true); });
    connect(_submit, &QPushButton::clicked, this, [this] { authenticate_cloud(_registration_mode); });
    connect(_forgot, &QPushButton::clicked, &_window, &MainWindow::show_password_reset_dialog);
    connect(_recovery, &QPushButton::clicked, this, &AccountPage::show_recovery_code);
    connect(_confirm, &QPushButton::clicked, this, &AccountPage::confirm_registration);
    connect(_logout, &QPushButton::clicked, this, [this] {
        _cloud.logout();
        show_auth_state(false, signed_out_status());
    });
    connect(_logout_all, &QPushButton::clicked, this, [this] {
        set_status(QStringLiteral("Выход на всех устройствах…"));
        _cloud.logout_all();
    });
    connect(_change_password, &QPushButton::clicked, this, [this] {
        if (_settings.cloud_token.isEmpty())
            _window.show_password_reset_dialog();
        else
            _window.show_change_password_dialog();
    });
    connect(_advanced_toggle, &QPushButton::toggled, this, &AccountPage::show_advanced);
    connect(_service_check, &QPushButton::clicked, this, &AccountPage::check_service_address);
    connect(_probe, &ServiceProbe::finished, this, [this](bool ok, const QString& message) {
        _service_check->setEnabled(true);
        if (!ok) {
            set_service_status(message);
            return;
        }
        _settings.cloud_url = normalized_service_address(_service_address->text());
        _settings.save();
        _service_address->setText(_settings.cloud_url);
        set_service_status(QStringLiteral("Адрес сохранён: %1").arg(_settings.cloud_url));
    });

    // Enter in the sign-in fields signs in, and in the code field confirms, instead of closing the dialog.
    for (QLineEdit* field : {_email, _password, _code, _service_address})
        field->installEventFilter(this);

    _dialog.track(connect(&_cloud, &CloudSync::authenticated, this, &AccountPage::update_cloud_auth_state));
    _dialog.track(
        connect(&_cloud, &CloudSync::registration_code_sent, this, &AccountPage::show_registration_verification));
    // Signing out everywhere ends here too once the service answered.
    _dialog.track(connect(&_cloud, &CloudSync::account_owner_changed, this, [this](const QString& owner) {
        if (owner == QLatin1String("local") && _settings.cloud_token.isEmpty() && !_logout->isHidden())
            show_auth_state(false, signed_out_status());
    }));

    show_auth_state(!_settings.cloud_token.isEmpty());
}

bool AccountPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == _code)
                confirm_registration();
            else if (watched == _service_address)
                check_service_address();
            else
                authenticate_cloud(_registration_mode);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AccountPage::set_status(const QString& text)
{
    _status->setText(text);
    _status->setVisible(!text.isEmpty());
}

void AccountPage::set_service_status(const QString& text)
{
    _service_status->setText(text);
    _service_status->setVisible(!text.isEmpty());
}

QString AccountPage::status_text() const
{
    return _status->text();
}

void AccountPage::show_advanced(bool shown)
{
    _advanced->setVisible(shown);
    const bool signed_in = !_settings.cloud_token.isEmpty();
    // The session belongs to the service it was made on: the address changes only while signed out.
    _service_address->setEnabled(!signed_in);
    _service_check->setEnabled(!signed_in && !_probe->running());
    if (signed_in)
        set_service_status(QStringLiteral("Адрес сервиса меняется после выхода из аккаунта"));
    else if (_service_status->text() == QStringLiteral("Адрес сервиса меняется после выхода из аккаунта"))
        set_service_status(QString());
}

void AccountPage::show_auth_state(bool authenticated, const QString& message)
{
    const bool out = !authenticated;
    for (QWidget* widget : {static_cast<QWidget*>(_email_label), static_cast<QWidget*>(_email),
             static_cast<QWidget*>(_password_label), static_cast<QWidget*>(_password), static_cast<QWidget*>(_hint),
             static_cast<QWidget*>(_submit), static_cast<QWidget*>(_login_mode), static_cast<QWidget*>(_register_mode)})
        widget->setVisible(out);
    _forgot->setVisible(out && !_registration_mode);
    _logout->setVisible(authenticated);
    _logout_all->setVisible(authenticated);
    _change_password->setVisible(authenticated);
    _code->setVisible(false);
    _confirm->setVisible(false);
    if (authenticated) {
        _password->clear();
        set_status(signed_in_status(_settings.cloud_email));
    } else if (!message.isEmpty()) {
        set_status(message);
    } else {
        set_status(signed_out_status());
    }
    show_advanced(_advanced_toggle->isChecked());
}

void AccountPage::select_auth_mode(bool register_account)
{
    if (register_account && !_registration_mode) {
        _email->clear();
        _password->clear();
    }
    _registration_mode = register_account;
    _login_mode->setChecked(!register_account);
    _register_mode->setChecked(register_account);
    _hint->setText(register_account ? QStringLiteral("Создайте аккаунт — на email придёт код подтверждения")
                                    : QStringLiteral("Войдите в существующий аккаунт"));
    _submit->setText(register_account ? QStringLiteral("Создать аккаунт") : QStringLiteral("Войти"));
    _forgot->setVisible(!register_account && !_submit->isHidden());
    set_status(QString());
}

void AccountPage::authenticate_cloud(bool register_account)
{
    const QString email = normalized_email(_email->text());
    const QString password = _password->text();
    const QString problem = credentials_problem(email, password);
    if (!problem.isEmpty()) {
        set_status(problem);
        return;
    }
    set_status(
        register_account ? QStringLiteral("Отправляем код подтверждения…") : QStringLiteral("Выполняется вход…"));
    _cloud.authenticate(email, password, register_account);
}

void AccountPage::update_cloud_auth_state(bool ok, const QString& message)
{
    if (ok)
        show_auth_state(true);
    else
        set_status(message);
}

void AccountPage::show_registration_verification(const QString& email, const QString& message)
{
    _email->setText(email);
    for (QWidget* widget :
        {static_cast<QWidget*>(_email_label), static_cast<QWidget*>(_email), static_cast<QWidget*>(_password_label),
            static_cast<QWidget*>(_password), static_cast<QWidget*>(_hint), static_cast<QWidget*>(_submit),
            static_cast<QWidget*>(_forgot), static_cast<QWidget*>(_login_mode), static_cast<QWidget*>(_register_mode)})
        widget->setVisible(false);
    _code->setVisible(true);
    _confirm->setVisible(true);
    _code->setFocus();
    set_status(message);
}

void AccountPage::confirm_registration()
{
    const QString problem = registration_code_problem(_code->text());
    if (!problem.isEmpty()) {
        set_status(problem);
        return;
    }
    _cloud.verify_registration(normalized_email(_email->text()), _code->text().trimmed());
}

void AccountPage::show_recovery_code()
{
    const std::optional<QByteArray> key
        = _settings.cloud_token.isEmpty() ? std::nullopt : account_key(_settings.cloud_token, false);
    if (!key) {
        set_status(QStringLiteral("Ключ шифрования пока не создан"));
        return;
    }
    const QString code = encode_account_key(*key);
    StyledDialog dialog(&_dialog, QStringLiteral("Резервный код"), 420);
    auto* text = new QLabel(
        QStringLiteral("Сохраните код в надёжном месте. Он позволяет расшифровать всю историю."), dialog.panel);
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    dialog.root->addWidget(text);
    auto* field = new QLineEdit(code, dialog.panel);
    field->setObjectName(QStringLiteral("recoveryCode"));
    field->setReadOnly(true);
    dialog.root->addWidget(field);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* copy = make_button(dialog.panel, QStringLiteral("Скопировать код"), "dialogSecondaryButton");
    auto* close = make_button(dialog.panel, QStringLiteral("Закрыть"), "dialogPrimaryButton");
    close->setDefault(true);
    row->addWidget(copy);
    row->addStretch();
    row->addWidget(close);
    dialog.root->addLayout(row);
    // The program's own write: the code never enters the history or the cloud.
    connect(copy, &QPushButton::clicked, &dialog,
        [this, code] { _window.controller().clipboard_writer().write_text(code); });
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}

void AccountPage::check_service_address()
{
    if (!_settings.cloud_token.isEmpty())
        return;
    const QString problem = service_address_problem(_service_address->text());
    if (!problem.isEmpty()) {
        set_service_status(problem);
        return;
    }
    _service_check->setEnabled(false);
    set_service_status(QStringLiteral("Проверка адреса…"));
    _probe->check(normalized_service_address(_service_address->text()));
}

} // namespace vexlo
