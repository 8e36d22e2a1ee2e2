#include "controller/account_form.h"

#include <algorithm>

namespace vexlo {

QString normalized_email(const QString& text)
{
    return text.trimmed().toLower();
}

QString credentials_problem(const QString& email, const QString& password)
{
    if (!normalized_email(email).contains(QLatin1Char('@')) || password.size() < 8)
        return QStringLiteral("Введите email и пароль не короче 8 символов");
    return {};
}

QString registration_code_problem(const QString& code)
{
    if (code.trimmed().size() != 6)
        return QStringLiteral("Введите шестизначный код из письма");
    return {};
}

QString password_change_problem(const QString& current, const QString& fresh, const QString& repeated)
{
    if (current.size() < 8 || fresh.size() < 8)
        return QStringLiteral("Пароль должен содержать не менее 8 символов");
    if (fresh != repeated)
        return QStringLiteral("Новые пароли не совпадают");
    return {};
}

QString reset_email_problem(const QString& email)
{
    if (!normalized_email(email).contains(QLatin1Char('@')))
        return QStringLiteral("Введите email аккаунта");
    return {};
}

QString reset_confirm_problem(const QString& code, const QString& fresh, const QString& repeated)
{
    if (code.trimmed().size() != 6)
        return QStringLiteral("Введите шестизначный код");
    if (fresh.size() < 8 || fresh != repeated)
        return QStringLiteral("Пароли должны совпадать и быть не короче 8 символов");
    return {};
}

QString signed_in_status(const QString& email)
{
    return QStringLiteral("Подключено: %1").arg(email);
}

QString signed_out_status()
{
    return QStringLiteral("Без входа — локальный бесплатный режим");
}

DeviceKind device_kind(const QString& platform)
{
    if (platform == QLatin1String("windows"))
        return DeviceKind::windows;
    if (platform == QLatin1String("linux"))
        return DeviceKind::linux_computer;
    return DeviceKind::phone;
}

QString device_kind_label(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::windows:
        return QStringLiteral("Windows");
    case DeviceKind::linux_computer:
        return QStringLiteral("Linux");
    case DeviceKind::phone:
        break;
    }
    return QStringLiteral("Android");
}

QString device_row_text(const QJsonObject& device)
{
    const QJsonValue name_value = device.value(QLatin1String("name"));
    const QString name = name_value.isString() ? name_value.toString() : QStringLiteral("Без имени");
    QString second = device_kind_label(device_kind(device.value(QLatin1String("platform")).toString()));
    if (device.value(QLatin1String("is_current")).toBool())
        second += QStringLiteral(" · Это устройство");
    return name + QLatin1Char('\n') + second;
}

QString pairing_status(int expires_in)
{
    const int minutes = std::max(1, expires_in / 60);
    return QStringLiteral("Откройте Vexlo на Android и отсканируйте код. Он действует %1 минут.").arg(minutes);
}

QString trimmed_device_name(const QString& text)
{
    return text.trimmed().left(80);
}

} // namespace vexlo
