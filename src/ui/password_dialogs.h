#pragma once

#include "ui/look/styled_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexlo {

class CloudSync;

// "Смена пароля": the current password and the new one twice; listens to the cloud client's password
// results only while it is open.
class ChangePasswordDialog : public StyledDialog {
    Q_OBJECT

public:
    ChangePasswordDialog(QWidget* parent, CloudSync& cloud);

    void submit();
    QString status_text() const;

    QLineEdit* current_field() const { return _current; }
    QLineEdit* new_field() const { return _fresh; }
    QLineEdit* repeat_field() const { return _repeated; }
    QPushButton* submit_button() const { return _submit; }

private:
    CloudSync& _cloud;
    QLineEdit* _current = nullptr;
    QLineEdit* _fresh = nullptr;
    QLineEdit* _repeated = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _submit = nullptr;
};

// "Восстановление пароля": a code mailed to the account's address, then the new password twice.
class PasswordResetDialog : public StyledDialog {
    Q_OBJECT

public:
    PasswordResetDialog(QWidget* parent, CloudSync& cloud, const QString& email);

    void send_code();
    void save_password();
    QString status_text() const;

    QLineEdit* email_field() const { return _email; }
    QPushButton* send_button() const { return _send; }
    QLineEdit* code_field() const { return _code; }
    QLineEdit* new_field() const { return _fresh; }
    QLineEdit* repeat_field() const { return _repeated; }
    QPushButton* save_button() const { return _save; }

private:
    CloudSync& _cloud;
    QString _address;
    QLineEdit* _email = nullptr;
    QPushButton* _send = nullptr;
    QLineEdit* _code = nullptr;
    QLineEdit* _fresh = nullptr;
    QLineEdit* _repeated = nullptr;
    QPushButton* _save = nullptr;
    QLabel* _status = nullptr;
};

} // namespace vexlo
