#pragma once

#include "common/preference_values.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace vexlo {

class HistoryStore;
class HotkeyController;
class Settings;

// Registers the hotkeys the settings dialog asks for: the window's (id 1) and the expanded layout's (id 3)
// and the quick menu trigger. The program's own is the hotkey controller; tests inject their own.
struct HotkeyRegistrar {
    std::function<bool(const QString& sequence, int id)> register_hotkey;
    std::function<bool(QuickMenuTrigger trigger, const QString& sequence)> apply_quick_menu_trigger;
};

// The program's own registrar: the hotkey controller's registration.
HotkeyRegistrar hotkey_registrar(HotkeyController& controller);

// The dialog's controls and what they stand for.
enum class SettingsControl {
    hotkey,
    quick_menu_trigger,
    menu_hotkey,
    expanded_hotkey,
    autostart,
    sounds_enabled,
    theme,
    retention_enabled,
    retention_hours,
    auto_evict_images,
    rich_clipboard_enabled,
    device_name,
};
struct ControlBinding {
    SettingsControl control;
    QString setting; // the settings key, the account setting, or "autostart" for the autostart entry
    bool at_once; // takes effect when changed; otherwise on "Сохранить"
};

struct TriggerChoice {
    QuickMenuTrigger trigger;
    QString label;
};

// The settings dialog without its widgets: the edited copy of the settings that "Сохранить" applies, the
// mapping of each control to its setting, the checks, and what is stored in which order. The theme and the
// account's settings are not part of it: they take effect at once.
class SettingsForm {
public:
    static constexpr int DEVICE_NAME_MAX = 80;
    static constexpr int RETENTION_HOURS_MIN = 1;
    static constexpr int RETENTION_HOURS_MAX = 8760;

    // Reads the settings record and whether the program starts with the session.
    SettingsForm(const Settings& settings, bool autostart_enabled);

    // Every control of the dialog with its setting and when it takes effect.
    static const QList<ControlBinding>& control_bindings();
    static bool takes_effect_at_once(SettingsControl control);

    // The choices of "Вызов быстрого меню", in the order shown.
    static const QList<TriggerChoice>& trigger_choices();
    // The entry showing `trigger`; the first for anything not in the list.
    static int trigger_index(QuickMenuTrigger trigger);
    static int theme_index(Theme theme);
    static Theme theme_at(int index);

    QuickMenuTrigger trigger() const;
    // The menu hotkey's editor is usable only while the plain hotkey opens the quick menu.
    bool menu_hotkey_enabled() const { return trigger() == QuickMenuTrigger::hotkey; }
    bool retention_hours_enabled() const { return retention_enabled; }

    // Edited values, as the controls show them.
    QString hotkey;
    QString menu_hotkey;
    QString expanded_hotkey;
    int trigger_choice = 0;
    bool autostart = false;
    bool sounds_enabled = false;
    bool retention_enabled = false;
    int retention_hours = 24;
    QString device_name;

    enum class HotkeyProblem { none, empty, menu_empty, duplicate, main_taken, expanded_taken, trigger_failed };
    // The checks of "Сохранить", in order, stopping at the first failure; each registration is real. On a
    // failure the stored hotkeys are registered again, so the program keeps the ones that worked.
    HotkeyProblem register_hotkeys(const Settings& stored, const HotkeyRegistrar& registrar) const;

    // The name "Сохранить" stores for the text of the name field: trimmed, the computer's name when empty,
    // at most 80 characters.
    static QString resolved_device_name(const QString& text);

    enum class SaveOutcome { saved, hotkeys_rejected };
    // "Сохранить": hotkeys first (a rejected set saves nothing), then the hotkey settings, the device name
    // with the relabelling of the history, retention and sounds, and the settings file. `renamed` is set
    // when the device name changed (the caller tells the service).
    SaveOutcome save(Settings& settings, HistoryStore& store, const HotkeyRegistrar& registrar, bool* renamed) const;
};

// Gives this computer's entries the new device name: entries without a device, under `old_name` or under
// the computer's name. Returns how many changed.
int relabel_device_entries(HistoryStore& store, const QString& old_name, const QString& new_name);

// The storage figures of the account's limits record.
int storage_bar_value(const QJsonObject& limits); // 0..1000
QString storage_line(const QJsonObject& limits); // "Изображения: 70.0 из 100 МБ · 24 ч"

} // namespace vexlo
