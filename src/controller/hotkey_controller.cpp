#include "controller/hotkey_controller.h"

#include "cloud/cloud_sync.h"
#include "controller/hotkey_registration.h"
#include "controller/paste_automation.h"
#include "controller/smart_paste_sequence.h"
#include "history/history_store.h"
#include "platform/focused_window.h"
#include "platform/raw_key_observer.h"
#include "settings/settings.h"

#include <QLoggingCategory>

namespace vexlo {

namespace {
Q_LOGGING_CATEGORY(lc_hotkeys, "vexlo.hotkeys", QtInfoMsg)
}

HotkeyController::HotkeyController(HistoryStore& store, Settings& settings, GlobalHotkeys& hotkeys,
    RawKeyObserver& key_observer, FocusedWindow& focus, PasteAutomation& paste, SmartPasteSequence& smart_paste,
    CloudSync* cloud_sync, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _settings(settings)
    , _hotkeys(hotkeys)
    , _key_observer(key_observer)
    , _focus(focus)
    , _paste(paste)
    , _smart_paste(smart_paste)
    , _cloud_sync(cloud_sync)
{
    connect(&paste, &PasteAutomation::paste_keys_starting, &smart_paste, &SmartPasteSequence::own_paste_started);
    connect(&paste, &PasteAutomation::paste_sent, &smart_paste, &SmartPasteSequence::own_paste_finished);
}

HotkeyController::~HotkeyController() = default;

void HotkeyController::_setup_hotkey()
{
    if (_set_up)
        return;
    _set_up = true;
    connect(&_hotkeys, &GlobalHotkeys::triggered, this, &HotkeyController::handle_hotkey);

    _double_modifier
        = new DoubleModifierHotkey(_settings.quick_menu_trigger, _key_observer.available(), double_tap_clock, this);
    connect(&_key_observer, &RawKeyObserver::key_event, _double_modifier,
        [trigger = _double_modifier](
            const RawKeyEvent& event) { trigger->handle_key(event.key, event.down, event.synthetic); });
    connect(_double_modifier, &DoubleModifierHotkey::activated, this, &HotkeyController::handle_quick_menu_trigger);

    register_hotkey(_settings.hotkey, hotkey_ids::window);
    apply_quick_menu_trigger(_settings.quick_menu_trigger, _settings.menu_hotkey);
    register_hotkey(_settings.expanded_hotkey, hotkey_ids::expanded_layout);
    setup_favorite_hotkeys();
}

bool HotkeyController::register_hotkey(const QString& sequence, int id)
{
    _last_registration = vexlo::register_hotkey(_hotkeys, sequence, id);
    if (_last_registration != GlobalHotkeys::Result::registered)
        qCInfo(lc_hotkeys) << "hotkey" << id << "not registered:" << int(_last_registration);
    return _last_registration == GlobalHotkeys::Result::registered;
}

bool HotkeyController::apply_quick_menu_trigger(QuickMenuTrigger mode, const QString& sequence)
{
    _hotkeys.unregister_hotkey(hotkey_ids::quick_menu);
    if (mode != QuickMenuTrigger::hotkey && _double_modifier && _double_modifier->available()) {
        _double_modifier->configure(mode);
        return true;
    }
    if (_double_modifier)
        _double_modifier->configure(QuickMenuTrigger::hotkey);
    return register_hotkey(sequence, hotkey_ids::quick_menu);
}

void HotkeyController::setup_favorite_hotkeys()
{
    for (auto it = _favorite_hotkeys.cbegin(); it != _favorite_hotkeys.cend(); ++it)
        _hotkeys.unregister_hotkey(it.key());
    _favorite_hotkeys.clear();
    int position = 0;
    for (const ClipItemPtr& item : _store.items) {
        if (position >= hotkey_ids::favorite_count)
            break;
        if (!item || item->kind != ClipKind::text || !item->is_favorite || item->favorite_hotkey.isEmpty())
            continue;
        const int id = hotkey_ids::first_favorite + position++;
        if (register_hotkey(item->favorite_hotkey, id))
            _favorite_hotkeys.insert(id, item);
    }
}

void HotkeyController::handle_hotkey(int id)
{
    qCDebug(lc_hotkeys) << "hotkey" << id << "pressed";
    switch (id) {
    case hotkey_ids::window:
        emit toggle_window_requested();
        return;
    case hotkey_ids::quick_menu:
        handle_quick_menu_trigger();
        return;
    case hotkey_ids::expanded_layout:
        emit expanded_layout_toggle_requested();
        return;
    case hotkey_ids::smart_paste:
        _focus.remember();
        _smart_paste.perform_smart_paste();
        return;
    default:
        break;
    }
    const ClipItemPtr item = _favorite_hotkeys.value(id);
    // An entry unpinned since the registration pastes nothing (the next setup lets its hotkey go).
    if (!item || !item->is_favorite)
        return;
    _focus.remember();
    _paste.paste_text(item->content);
}

void HotkeyController::handle_quick_menu_trigger()
{
    // The menu takes the focus; the paste gives it back to this window.
    _focus.remember();
    emit quick_menu_requested();
}

void HotkeyController::set_favorite_hotkey(const ClipItemPtr& item, const QString& sequence)
{
    if (!item || sequence.isEmpty())
        return;
    item->favorite_hotkey = sequence;
    if (_cloud_sync && !item->server_id.isEmpty())
        _cloud_sync->set_favorite(item->server_id, true, sequence);
    _store.save();
    setup_favorite_hotkeys();
}

void HotkeyController::unregister_hotkeys()
{
    for (int id = hotkey_ids::window; id <= hotkey_ids::smart_paste; ++id)
        _hotkeys.unregister_hotkey(id);
    _hotkeys.unregister_all();
    _favorite_hotkeys.clear();
    if (_double_modifier)
        _double_modifier->close();
}

} // namespace vexlo
