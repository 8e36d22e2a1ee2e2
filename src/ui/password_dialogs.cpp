#include "ui/password_dialogs.h"

#include "cloud/cloud_sync.h"
#include "controller/account_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexlo {

namespace {

QLineEdit* password_field(QWidget* parent, const QString& placeholder)
{
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    return field;
}

QLabel* status_line(QWidget* parent)
{
    auto* status = new QLabel(parent);
    status->setObjectName(QStringLiteral("muted"));
    status->setWordWrap(true);
    return status;
}

QPushButton* primary_button(QWidget* parent, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("dialogPrimaryButton"));
    button->setMinimumHeight(38);
    return button;
}

void add_close_row(StyledDialog& dialog)
{
    auto* row = new QHBoxLayout();
    row->addStretch();
    auto* close = new QPushButton(QStringLiteral("Закрыть"), dialog.panel);
    close->setObjectName(QStringLiteral("dialogSecondaryButton"));
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    row->addWidget(close);
    dialog.root->addLayout(row);
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent, CloudSync& cloud)
    : StyledDialog(parent, QStringLiteral("Смена пароля"), 330)
    , _cloud(cloud)
{
    _current = password_field(panel, QStringLiteral("Текущий пароль"));
    _fresh = password_field(panel, QStringLiteral("Новый пароль — минимум 8 символов"));
    _repeated = password_field(panel, QStringLiteral("Повторите новый пароль"));
    _status = status_line(panel);
    _submit = primary_button(panel, QStringLiteral("Изменить пароль"));
    _submit->setDefault(true);
    root->addWidget(_current);
    root->addWidget(_fresh);
    root->addWidget(_repeated);
    root->addWidget(_status);
    root->addWidget(_submit);
    add_close_row(*this);
    connect(_submit, &QPushButton::clicked, this, &ChangePasswordDialog::submit);
    connect(&_cloud, &CloudSync::password_result, this, [this](bool ok, const QString& action, const QString& message) {
        if (action != QLatin1String("change"))
            return;
        _status->setText(message);
        if (!ok) {
            _submit->setEnabled(true);
            return;
        }
        _current->clear();
        _fresh->clear();
        _repeated->clear();
    });
    _current->setFocus();
}

void ChangePasswordDialog::submit()
{
    const QString problem = password_change_problem(_current->text(), _fresh->text(), _repeated->text());
    if (!problem.isEmpty()) {
        _status->setText(problem);
        return;
    }
    _submit->setEnabled(false);
    _status->setText(QStringLiteral("Изменение пароля…"));
    _cloud.change_password(_current->text(), _fresh->text());
}

QString ChangePasswordDialog::status_text() const
{
    return _status->text();
}

PasswordResetDialog::PasswordResetDialog(QWidget* parent, CloudSync& cloud, const QString& email)
    : StyledDialog(parent, QStringLiteral("Восстановление пароля"), 350)
    , _cloud(cloud)
{
    _email = new QLineEdit(email, panel);
    _email->setPlaceholderText(QStringLiteral("Email аккаунта"));
    _send = new QPushButton(QStringLiteral("Отправить код"), panel);
    _send->setObjectName(QStringLiteral("dialogSecondaryButton"));
    _code = new QLineEdit(panel);
    _code->setPlaceholderText(QStringLiteral("Код из письма — 6 цифр"));
    _code->setMaxLength(6);
    _fresh = password_field(panel, QStringLiteral("Новый пароль — минимум 8 символов"));
    _repeated = password_field(panel, QStringLiteral("Повторите новый пароль"));
    _save = primary_button(panel, QStringLiteral("Сохранить новый пароль"));
    _status = status_line(panel);
    for (QWidget* widget : {static_cast<QWidget*>(_email), static_cast<QWidget*>(_send), static_cast<QWidget*>(_code),
             static_cast<QWidget*>(_fresh), static_cast<QWidget*>(_repeated), static_cast<QWidget*>(_save),
             static_cast<QWidget*>(_status)})
        root->addWidget(widget);
    add_close_row(*this);
    for (QWidget* widget : {static_cast<QWidget*>(_code), static_cast<QWidget*>(_fresh),
             static_cast<QWidget*>(_repeated), static_cast<QWidget*>(_save)})
        widget->setEnabled(false);
    _send->setDefault(true);
    connect(_send, &QPushButton::clicked, this, &PasswordResetDialog::send_code);
    connect(_save, &QPushButton::clicked, this, &PasswordResetDialog::save_password);
    connect(&_cloud, &CloudSync::password_result, this, [this](bool ok, const QString& action, const QString& message) {
        if (action == QLatin1String("reset_request")) {
            _status->setText(message);
            if (!ok) {
                _send->setEnabled(true);
                return;
            }
            _email->setEnabled(false);
            for (QWidget* widget : {static_cast<QWidget*>(_code), static_cast<QWidget*>(_fresh),
                     static_cast<QWidget*>(_repeated), static_cast<QWidget*>(_save)})
                widget->setEnabled(true);
            _send->setDefault(false);
            _save->setDefault(true);
            _code->setFocus();
        } else if (action == QLatin1String("reset_confirm")) {
            _status->setText(message);
            if (!ok)
                _save->setEnabled(true);
        }
    });
    _email->setFocus();
}

void PasswordResetDialog::send_code()
{
    const QString problem = reset_email_problem(_email->text());
    if (!problem.isEmpty()) {
        _status->setText(problem);
        return;
    }
    _address = normalized_email(_email->text());
    _send->setEnabled(false);
    _status->setText(QStringLiteral("Отправка кода…"));
    _cloud.request_password_reset(_address);
}

void PasswordResetDialog::save_password()
{
    const QString problem = reset_confirm_problem(_code->text(), _fresh->text(), _repeated->text());
    if (!problem.isEmpty()) {
        _status->setText(problem);
        return;
    }
    _save->setEnabled(false);
    _status->setText(QStringLiteral("Сохранение пароля…"));
    _cloud.confirm_password_reset(_address, _code->text().trimmed(), _fresh->text());
}

QString PasswordResetDialog::status_text() const
{
    return _status->text();
}

} // namespace vexlo
