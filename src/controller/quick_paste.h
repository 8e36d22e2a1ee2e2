#pragma once

#include "history/clip_item.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vexlo {

class CloudSync;
class HistoryStore;
class KeyboardLayout;
class UiSounds;

// What the quick paste popup asks of the application, without a widget: pasting or copying a chosen
// entry, pinning it, the keyboard layout button and clearing the whole history. The popup's window is
// the main window's; this class holds the logic behind it.
class QuickPaste : public QObject {
    Q_OBJECT

public:
    QuickPaste(
        HistoryStore& store, CloudSync& cloud, UiSounds& sounds, KeyboardLayout& layout, QObject* parent = nullptr);

    // The parts of other features the popup's actions go through; the controller sets them.
    struct Hooks {
        // Pastes an entry into the application the user came from (closing the popup first); unset: the
        // entry is only copied.
        std::function<void(const ClipItemPtr&)> paste_item;
        // A single copy of the entry to the clipboard.
        std::function<void(const ClipItemPtr&)> copy_item;
        // The favourites logic; unset: the local flag changes (see `set_local_favorite`).
        std::function<void(const ClipItemPtr&, bool)> set_favorite;
        // Gives the focus back to the application the trigger fired over; unset: nothing to give back.
        std::function<void()> restore_focus;
    };
    Hooks hooks;

    void quick_paste_item(const ClipItemPtr& item);
    // The popup closed without a paste (Escape, a click outside): the focus goes back where it was, as
    // the popup had taken it.
    void popup_dismissed();
    void copy_item(const ClipItemPtr& item);
    void set_favorite(const ClipItemPtr& item, bool favorite);
    // Pins or unpins the entry here: pinning keeps an earlier favourite time or takes now, unpinning
    // drops the hotkey and the time; saved, then "success" or "remove" sounds. A synchronised entry's
    // change goes to the service as well.
    void set_local_favorite(const ClipItemPtr& item, bool favorite);

    // "RU", "EN", or "ЯЗ" where the layouts cannot be told or switched.
    QString current_keyboard_language_label() const;
    // Russian → English (US), anything else → Russian; failures change nothing.
    void toggle_keyboard_language();

    // The question of the footer's clear button.
    static QString clear_all_title();
    static QString clear_all_question();
    // After the user confirmed: the service deletes every clip of the account (favourites stay there), the
    // local texts, images and files go except the favourites, the views show it and "remove" sounds.
    void clear_all();

    // Current time for favourites (tests).
    std::function<double()> now;

signals:
    // The history changed: the views show it again.
    void history_changed();

private:
    HistoryStore& _store;
    CloudSync& _cloud;
    UiSounds& _sounds;
    KeyboardLayout& _layout;
};

} // namespace vexlo
