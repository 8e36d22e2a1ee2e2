#pragma once

#include "history/clip_item.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vexlo {

class ClipboardWriter;
class CloudSync;
class FocusedWindow;
class KeyInjector;

// Pastes history entries into the application the user works in: puts the entry on the clipboard, gives
// the focus back to the window that had it when the trigger fired, and synthesises Ctrl+V. Serves the
// quick paste popup (any caller of `quick_paste_item`) and the favourite hotkeys (`paste_text`). Every
// delay is a single-shot timer of the event loop, so the program stays responsive.
class PasteAutomation : public QObject {
    Q_OBJECT

public:
    // From choosing an entry to writing it: the popup gets time to close and hand the focus back.
    static constexpr int quick_paste_delay_ms = 85;
    // From writing the clipboard to sending the keys.
    static constexpr int paste_keys_delay_ms = 100;

    struct Hooks {
        // Closes the quick paste popup when it is open.
        std::function<void()> close_quick_paste_popup;
        // The "copy" sound (it sounds only while the user has sounds on).
        std::function<void()> play_copy_sound;
        // The local file of an attachment entry, or an empty text; unset: the entry's content when that
        // is an existing file.
        std::function<QString(const ClipItem&)> local_attachment_path;
        // Hands a download that a quick paste waits for (`image`: an original, else an attachment) to the
        // copy of its arrival, which then asks for `send_paste_keys`; unset: the flags below are set and
        // `paste_after_download` answers that copy.
        std::function<void(bool image)> await_download_paste;
    };

    PasteAutomation(ClipboardWriter& writer, KeyInjector& keys, FocusedWindow& focus, CloudSync* cloud_sync,
        QObject* parent = nullptr);

    Hooks hooks;

    // A quick paste of a cloud-only image or attachment waits for its download; the copy of the arrival
    // asks `paste_after_download` whether to paste. Only the awaited file pastes, so a download that
    // failed never makes a later ordinary copy paste by surprise.
    bool quick_paste_download_after_copy = false;
    bool quick_paste_attachment_after_copy = false;

    // Pastes one entry: closes the popup and 85 ms later runs `_perform_quick_paste_item`.
    void quick_paste_item(const ClipItemPtr& item);
    void quick_paste_image(const ClipItemPtr& item);
    // Puts the text on the clipboard as plain text and pastes it 100 ms later; false when the clipboard
    // could not be written (then no keys are sent).
    bool paste_text(const QString& text);
    // Gives the focus back to the remembered window and sends Ctrl+V (after the user has let go of the
    // hotkey's other modifiers).
    void send_paste_keys();
    // The clipboard holds what is to be pasted: the focus goes back now, the keys follow in 100 ms.
    void paste_written_clipboard();

    // Called by the copy of a downloaded original or attachment once it is on the clipboard: true (and
    // the paste keys on their way in 100 ms, the flag cleared) when a quick paste waits for this file; the
    // caller then plays no copy sound.
    bool paste_after_download(const QString& file_name);

signals:
    // The keys of one paste are about to be sent (the armed smart paste lets go of Ctrl+V meanwhile).
    void paste_keys_starting();
    // The keys of one paste went out (`sent` false where no keys can be sent).
    void paste_sent(bool sent);

private:
    friend struct PasteAutomationProbe;

    // The steps of one quick paste once the popup had its time to close.
    void _perform_quick_paste_item(const ClipItemPtr& item);
    QString local_attachment(const ClipItem& item) const;
    bool write_file(const QString& path);

    ClipboardWriter& _writer;
    KeyInjector& _keys;
    FocusedWindow& _focus;
    CloudSync* _cloud_sync;
    QString _awaited_image;
    QString _awaited_attachment;
};

} // namespace vexlo
