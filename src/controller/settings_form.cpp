#include "controller/settings_form.h"

#include "controller/hotkey_controller.h"
#include "history/history_store.h"
#include "settings/paths.h"
#include "settings/settings.h"

#include <QSet>

#include <algorithm>

namespace vexlo {

namespace {

const QList<Theme> THEME_ORDER = {Theme::dark, Theme::light, Theme::glass};

qint64 whole_number(const QJsonObject& record, const char* name, qint64 fallback)
{
    const QJsonValue value = record.value(QLatin1String(name));
    if (!value.isDouble())
        return fallback;
    const double d = value.toDouble();
    if (!(d >= 0 && d < 9.0e15))
        return fallback;
    return qint64(d);
}

} // namespace

HotkeyRegistrar hotkey_registrar(HotkeyController& controller)
{
    HotkeyRegistrar registrar;
    registrar.register_hotkey
        = [&controller](const QString& sequence, int id) { return controller.register_hotkey(sequence, id); };
    registrar.apply_quick_menu_trigger = [&controller](QuickMenuTrigger trigger, const QString& sequence) {
        return controller.apply_quick_menu_trigger(trigger, sequence);
    };
    return registrar;
}

const QList<ControlBinding>& SettingsForm::control_bindings()
{
    static const QList<ControlBinding> bindings = {
        {SettingsControl::hotkey, QStringLiteral("hotkey"), false},
        {SettingsControl::quick_menu_trigger, QStringLiteral("quick_menu_trigger"), false},
        {SettingsControl::menu_hotkey, QStringLiteral("menu_hotkey"), false},
        {SettingsControl::expanded_hotkey, QStringLiteral("expanded_hotkey"), false},
        {SettingsControl::autostart, QStringLiteral("autostart"), false},
        {SettingsControl::sounds_enabled, QStringLiteral("sounds_enabled"), false},
        {SettingsControl::theme, QStringLiteral("theme"), true},
        {SettingsControl::retention_enabled, QStringLiteral("retention_enabled"), false},
        {SettingsControl::retention_hours, QStringLiteral("retention_hours"), false},
        {SettingsControl::auto_evict_images, QStringLiteral("auto_evict_images"), true},
        {SettingsControl::rich_clipboard_enabled, QStringLiteral("rich_clipboard_enabled"), true},
        {SettingsControl::device_name, QStringLiteral("device_name"), false},
    };
    return bindings;
}

bool SettingsForm::takes_effect_at_once(SettingsControl control)
{
    for (const auto& binding : control_bindings()) {
        if (binding.control == control)
            return binding.at_once;
    }
    return false;
}

SettingsForm::SettingsForm(const Settings& settings, bool autostart_enabled)
    : hotkey(settings.hotkey)
    , menu_hotkey(settings.menu_hotkey)
    , expanded_hotkey(settings.expanded_hotkey)
    , trigger_choice(trigger_index(settings.quick_menu_trigger))
    , autostart(autostart_enabled)
    , sounds_enabled(settings.sounds_enabled)
    , retention_enabled(settings.retention_enabled)
    , retention_hours(std::clamp(settings.retention_hours, RETENTION_HOURS_MIN, RETENTION_HOURS_MAX))
    , device_name(settings.device_name)
{
}

const QList<TriggerChoice>& SettingsForm::trigger_choices()
{
    static const QList<TriggerChoice> choices = {
        {QuickMenuTrigger::double_ctrl, QStringLiteral("Двойное нажатие Ctrl")},
        {QuickMenuTrigger::double_shift, QStringLiteral("Двойное нажатие Shift")},
        {QuickMenuTrigger::double_alt, QStringLiteral("Двойное нажатие Alt")},
        {QuickMenuTrigger::hotkey, QStringLiteral("Обычная комбинация клавиш")},
    };
    return choices;
}

int SettingsForm::trigger_index(QuickMenuTrigger trigger)
{
    const auto& choices = trigger_choices();
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].trigger == trigger)
            return i;
    }
    return 0;
}

int SettingsForm::theme_index(Theme theme)
{
    return std::max(0, int(THEME_ORDER.indexOf(theme)));
}

Theme SettingsForm::theme_at(int index)
{
    return index >= 0 && index < THEME_ORDER.size() ? THEME_ORDER[index] : Theme::dark;
}

QuickMenuTrigger SettingsForm::trigger() const
{
    const auto& choices = trigger_choices();
    return trigger_choice >= 0 && trigger_choice < choices.size() ? choices[trigger_choice].trigger
                                                                  : choices.first().trigger;
}

SettingsForm::HotkeyProblem SettingsForm::register_hotkeys(
    const Settings& stored, const HotkeyRegistrar& registrar) const
{
    const QuickMenuTrigger chosen = trigger();
    const QString main = hotkey.trimmed();
    const QString expanded = expanded_hotkey.trimmed();
    const QString menu = menu_hotkey.trimmed();
    const bool menu_in_use = chosen == QuickMenuTrigger::hotkey;

    HotkeyProblem problem = HotkeyProblem::none;
    if (main.isEmpty() || expanded.isEmpty()) {
        problem = HotkeyProblem::empty;
    } else if (menu_in_use && menu.isEmpty()) {
        problem = HotkeyProblem::menu_empty;
    } else {
        QSet<QString> in_use {main.toLower(), expanded.toLower()};
        if (menu_in_use)
            in_use.insert(menu.toLower());
        if (in_use.size() != (menu_in_use ? 3 : 2))
            problem = HotkeyProblem::duplicate;
    }
    if (problem == HotkeyProblem::none && !registrar.register_hotkey(main, 1))
        problem = HotkeyProblem::main_taken;
    if (problem == HotkeyProblem::none && !registrar.register_hotkey(expanded, 3))
        problem = HotkeyProblem::expanded_taken;
    if (problem == HotkeyProblem::none && !registrar.apply_quick_menu_trigger(chosen, menu))
        problem = HotkeyProblem::trigger_failed;

    if (problem != HotkeyProblem::none) {
        registrar.register_hotkey(stored.hotkey, 1);
        registrar.register_hotkey(stored.expanded_hotkey, 3);
        registrar.apply_quick_menu_trigger(stored.quick_menu_trigger, stored.menu_hotkey);
    }
    return problem;
}

QString SettingsForm::resolved_device_name(const QString& text)
{
    QString name = text.trimmed();
    if (name.isEmpty())
        name = default_device_name();
    return name.left(DEVICE_NAME_MAX);
}

SettingsForm::SaveOutcome SettingsForm::save(
    Settings& settings, HistoryStore& store, const HotkeyRegistrar& registrar, bool* renamed) const
{
    if (renamed)
        *renamed = false;
    if (register_hotkeys(settings, registrar) != HotkeyProblem::none)
        return SaveOutcome::hotkeys_rejected;

    settings.set_hotkey(hotkey.trimmed());
    settings.set_menu_hotkey(menu_hotkey.trimmed());
    settings.set_quick_menu_trigger(trigger());
    settings.set_expanded_hotkey(expanded_hotkey.trimmed());

    const QString name = resolved_device_name(device_name);
    if (name != settings.device_name) {
        const QString old_name = settings.device_name;
        settings.set_device_name(name);
        relabel_device_entries(store, old_name, name);
        store.save();
        if (renamed)
            *renamed = true;
    }
    settings.set_retention_enabled(retention_enabled);
    settings.set_retention_hours(std::clamp(retention_hours, RETENTION_HOURS_MIN, RETENTION_HOURS_MAX));
    settings.set_sounds_enabled(sounds_enabled);
    settings.save();
    return SaveOutcome::saved;
}

int relabel_device_entries(HistoryStore& store, const QString& old_name, const QString& new_name)
{
    const QString computer = default_device_name();
    int changed = 0;
    for (const auto& item : store.items) {
        const QString& device = item->source_device;
        if (device.isEmpty() || device == old_name || device == computer) {
            if (device != new_name) {
                item->source_device = new_name;
                ++changed;
            }
        }
    }
    return changed;
}

int storage_bar_value(const QJsonObject& limits)
{
    const qint64 quota = std::max<qint64>(1, whole_number(limits, "image_quota_bytes", 1));
    const qint64 used = whole_number(limits, "image_used_bytes", 0);
    return int(std::min<qint64>(1000, used / quota * 1000 + (used % quota) * 1000 / quota));
}

QString storage_line(const QJsonObject& limits)
{
    const qint64 quota = std::max<qint64>(1, whole_number(limits, "image_quota_bytes", 1));
    const qint64 used = whole_number(limits, "image_used_bytes", 0);
    const qint64 hours = whole_number(limits, "image_retention_hours", 0);
    return QStringLiteral("Изображения: %1 из %2 МБ · %3 ч")
        .arg(QString::number(double(used) / 1048576.0, 'f', 1), QString::number(double(quota) / 1048576.0, 'f', 0),
            QString::number(hours));
}

} // namespace vexlo
