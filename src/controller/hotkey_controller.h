#pragma once

#include "controller/double_modifier_hotkey.h"
#include "history/clip_item.h"
#include "platform/global_hotkeys.h"

#include <QMap>
#include <QObject>

namespace vexlo {

class CloudSync;
class FocusedWindow;
class HistoryStore;
class PasteAutomation;
class RawKeyObserver;
class Settings;
class SmartPasteSequence;

// The program's system-wide triggers: the hotkeys of the window (id 1), the quick menu (2, only while its
// trigger is the plain hotkey), the expanded layout (3), the armed smart paste (4, registered by the smart
// paste itself) and the first ten favourite texts (100–109), and the double tap of a modifier that opens
// the quick menu instead. The window the user worked in is remembered whenever a trigger that pastes
// fires, so that the paste goes back there.
class HotkeyController : public QObject {
    Q_OBJECT

public:
    HotkeyController(HistoryStore& store, Settings& settings, GlobalHotkeys& hotkeys, RawKeyObserver& key_observer,
        FocusedWindow& focus, PasteAutomation& paste, SmartPasteSequence& smart_paste, CloudSync* cloud_sync,
        QObject* parent = nullptr);
    ~HotkeyController() override;

    // Clock of the double tap (tests); set before `_setup_hotkey`.
    DoubleModifierHotkey::Clock double_tap_clock;

    // Registers the hotkey text under `id` (what `id` had goes first); false when the key is not
    // registrable, the combination is taken or hotkeys do not work here.
    bool register_hotkey(const QString& sequence, int id);
    // The outcome of the last registration, to tell "taken" from the rest.
    GlobalHotkeys::Result last_registration() const { return _last_registration; }

    // A double-tap mode enables the double tap (id 2 stays free) where keys can be watched; "hotkey", or a
    // double-tap mode where they cannot, registers `sequence` as id 2 instead. True when the trigger works.
    bool apply_quick_menu_trigger(QuickMenuTrigger mode, const QString& sequence);
    // Registers the hotkeys of the first ten favourite texts anew, in history order; a failed one leaves
    // its id unused.
    void setup_favorite_hotkeys();
    // The action of hotkey `id`.
    void handle_hotkey(int id);
    // Opens the quick paste menu (the double tap and id 2).
    void handle_quick_menu_trigger();
    // The widget-free half of assigning a favourite's hotkey: an empty text changes nothing; otherwise the
    // entry keeps the text (also when it cannot be registered), the cloud learns it, the history is saved
    // and the favourites are registered anew.
    void set_favorite_hotkey(const ClipItemPtr& item, const QString& sequence);
    // Quitting: every registration goes and the double tap stops.
    void unregister_hotkeys();

    DoubleModifierHotkey* double_modifier() const { return _double_modifier; }
    // Hotkey id → the favourite it pastes.
    const QMap<int, ClipItemPtr>& favorite_hotkeys() const { return _favorite_hotkeys; }

signals:
    void toggle_window_requested();
    void quick_menu_requested();
    void expanded_layout_toggle_requested();

private:
    // The owner sets the hotkeys up; tests do it through the probe.
    friend class PasteHotkeys;
    friend struct HotkeyControllerProbe;

    // Called once: listens to the hotkeys, creates the double-tap trigger from the setting
    // `quick_menu_trigger`, then registers the window hotkey, the quick menu trigger, the expanded-layout
    // hotkey and the favourites. Failures are not reported; such a hotkey just does not work.
    void _setup_hotkey();

    HistoryStore& _store;
    Settings& _settings;
    GlobalHotkeys& _hotkeys;
    RawKeyObserver& _key_observer;
    FocusedWindow& _focus;
    PasteAutomation& _paste;
    SmartPasteSequence& _smart_paste;
    CloudSync* _cloud_sync;
    DoubleModifierHotkey* _double_modifier = nullptr;
    QMap<int, ClipItemPtr> _favorite_hotkeys;
    GlobalHotkeys::Result _last_registration = GlobalHotkeys::Result::unavailable;
    bool _set_up = false;
};

} // namespace vexlo
