#include "controller/hotkey_parts.h"

#include <QStringList>

namespace vexlo {

namespace {

quint32 modifier_flag(const QString& word)
{
    if (word == QLatin1String("CTRL"))
        return hotkey_flags::mod_control;
    if (word == QLatin1String("ALT"))
        return hotkey_flags::mod_alt;
    if (word == QLatin1String("SHIFT"))
        return hotkey_flags::mod_shift;
    if (word == QLatin1String("META") || word == QLatin1String("WIN"))
        return hotkey_flags::mod_win;
    return 0;
}

std::optional<quint32> virtual_key(const QString& key)
{
    if (key == QLatin1String("SPACE"))
        return 0x20;
    if (key == QLatin1String("TAB"))
        return 0x09;
    if (key == QLatin1String("ESC"))
        return 0x1B;
    if (key == QLatin1String("RETURN") || key == QLatin1String("ENTER"))
        return 0x0D;
    if (key.size() >= 2 && key.size() <= 3 && key.front() == QLatin1Char('F')) {
        bool number = false;
        const int n = QStringView(key).mid(1).toInt(&number);
        if (number && key.at(1).isDigit() && n >= 1 && n <= 24)
            return quint32(111 + n);
        return std::nullopt;
    }
    // Only the Latin letters and the digits have virtual keys of their own character code; a letter of
    // another alphabet would name some unrelated key.
    if (key.size() == 1) {
        const char16_t c = key.front().unicode();
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return quint32(c);
    }
    return std::nullopt;
}

} // namespace

std::optional<HotkeyParts> hotkey_parts(const QString& sequence)
{
    const QStringList parts = sequence.split(QLatin1Char('+'));
    quint32 modifiers = hotkey_flags::mod_norepeat;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        modifiers |= modifier_flag(parts.at(i).trimmed().toUpper());
    const std::optional<quint32> key = virtual_key(parts.back().trimmed().toUpper());
    if (!key)
        return std::nullopt;
    return HotkeyParts {modifiers, *key};
}

QKeyCombination hotkey_combination(const HotkeyParts& parts)
{
    Qt::KeyboardModifiers modifiers;
    if (parts.modifiers & hotkey_flags::mod_control)
        modifiers |= Qt::ControlModifier;
    if (parts.modifiers & hotkey_flags::mod_alt)
        modifiers |= Qt::AltModifier;
    if (parts.modifiers & hotkey_flags::mod_shift)
        modifiers |= Qt::ShiftModifier;
    if (parts.modifiers & hotkey_flags::mod_win)
        modifiers |= Qt::MetaModifier;

    const quint32 vk = parts.virtual_key;
    Qt::Key key = Qt::Key_unknown;
    if (vk == 0x20)
        key = Qt::Key_Space;
    else if (vk == 0x09)
        key = Qt::Key_Tab;
    else if (vk == 0x1B)
        key = Qt::Key_Escape;
    else if (vk == 0x0D)
        key = Qt::Key_Return;
    else if (vk >= 0x70 && vk <= 0x87)
        key = Qt::Key(Qt::Key_F1 + int(vk - 0x70));
    else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        key = Qt::Key(vk); // Qt's codes of these keys are their characters, as the virtual keys are
    return QKeyCombination(modifiers, key);
}

std::optional<QKeyCombination> hotkey_combination(const QString& sequence)
{
    const std::optional<HotkeyParts> parts = hotkey_parts(sequence);
    if (!parts)
        return std::nullopt;
    return hotkey_combination(*parts);
}

} // namespace vexlo
