#pragma once

#include "controller/smart_paste.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

namespace vexlo {

class ClipboardWriter;
class FocusedWindow;
class GlobalHotkeys;
class KeyInjector;

// The smart paste: a collected set of texts and images takes over Ctrl+V for a minute (hotkey id 4), and
// one Ctrl+V then pastes the parts one after another, each through its own clipboard content, for
// applications that cannot take a mixed block. Afterwards the clipboard holds the whole set again and the
// next Ctrl+V within a minute pastes it once more.
//
// disarmed → armed (Ctrl+V grabbed, 60 s timer) → performing (Ctrl+V released, a part every 560 ms) →
// armed again after the last part; a foreign copy, a new rapid-copy set, a mixed copy or the expiry
// disarm it, and a disarm while performing stops the remaining parts.
class SmartPasteSequence : public QObject, public SmartPaste {
    Q_OBJECT

public:
    static constexpr int expiry_ms = 60000;
    static constexpr int step_keys_delay_ms = 85; // from writing a part to its Ctrl+V
    static constexpr int step_interval_ms = 560; // from one part's start to the next

    SmartPasteSequence(ClipboardWriter& writer, KeyInjector& keys, GlobalHotkeys& hotkeys, FocusedWindow& focus,
        QObject* parent = nullptr);

    // The armed sequence; nullopt when nothing is armed.
    std::optional<QList<ClipboardPart>> smart_paste_payload;
    QTimer smart_paste_expiry_timer;

    // Arms a sequence of ("text", text), ("image", path) and ("file", path) parts; refused (false) where
    // no hotkeys or keys work, without at least one text and one image, or when Ctrl+V is taken.
    bool prepare_smart_paste_sequence(const QList<ClipboardPart>& sequence) override;
    // Disarms; a sequence being pasted stops after its current part.
    void cancel_smart_paste() override;
    // The action of Ctrl+V while armed.
    void perform_smart_paste();
    void paste_smart_sequence_step(const QList<ClipboardPart>& sequence, int index);
    // Puts the whole set back as one mixed block (texts joined by an empty line, the images inline).
    void restore_smart_paste_clipboard(const QList<ClipboardPart>& sequence);

    // Another paste of this program sends Ctrl+V while a sequence is armed: the hotkey lets go of Ctrl+V
    // until those keys are out, so that they reach the application instead of starting the sequence.
    void own_paste_started();
    void own_paste_finished();

    bool armed() const { return smart_paste_payload.has_value(); }
    bool performing() const { return _performing; }

signals:
    // Part `index` is on the clipboard and its Ctrl+V has been sent.
    void part_pasted(int index);
    // The last part is done and the clipboard holds the whole set again (`rearmed`: Ctrl+V is taken over
    // once more).
    void sequence_finished(bool rearmed);

private:
    bool write_part(const QList<ClipboardPart>& sequence, int index);
    void step_done(const QList<ClipboardPart>& sequence, int index, int run);

    ClipboardWriter& _writer;
    KeyInjector& _keys;
    GlobalHotkeys& _hotkeys;
    FocusedWindow& _focus;
    // Counts disarms, so that the timers of a stopped sequence do nothing.
    int _run = 0;
    bool _performing = false;
    // Of the current part: its 560 ms are over / its keys went out.
    bool _interval_over = false;
    bool _keys_out = true;
    int _own_pastes = 0;
};

} // namespace vexlo
