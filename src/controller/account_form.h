#pragma once

#include <QJsonObject>
#include <QString>

namespace vexlo {

// The checks and texts of the account, devices and password screens, without their widgets. Each check
// returns the message to show, or an empty text when the input may be sent.

// The e-mail as it is sent: trimmed and in lower case.
QString normalized_email(const QString& text);
// Sign-in and registration: an e-mail with "@" and a password of at least 8 characters.
QString credentials_problem(const QString& email, const QString& password);
// The registration code: exactly six characters once trimmed.
QString registration_code_problem(const QString& code);
// "Сменить пароль": both passwords long enough, the new one typed twice alike.
QString password_change_problem(const QString& current, const QString& fresh, const QString& repeated);
// "Отправить код" of the reset dialog.
QString reset_email_problem(const QString& email);
// "Сохранить новый пароль": a six-character code and a new password typed twice alike.
QString reset_confirm_problem(const QString& code, const QString& fresh, const QString& repeated);

// The status line of the account page while signed in or out.
QString signed_in_status(const QString& email);
QString signed_out_status();

// What kind of machine a device record stands for. The service names a Windows PC "windows" and a Linux
// computer "linux"; anything else is a phone.
enum class DeviceKind { windows, linux_computer, phone };
DeviceKind device_kind(const QString& platform);
QString device_kind_label(DeviceKind kind);
// The two lines of a device row: its name ("Без имени" without one), then its kind, with
// " · Это устройство" for the current device.
QString device_row_text(const QJsonObject& device);

// The pairing status once a code is shown: valid for max(1, seconds ÷ 60) minutes.
QString pairing_status(int expires_in);

// A new name for a device: trimmed and cut to 80 characters (empty: no change).
QString trimmed_device_name(const QString& text);

} // namespace vexlo
