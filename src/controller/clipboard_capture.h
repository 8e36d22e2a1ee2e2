#pragma once

#include "history/clip_item.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <deque>
#include <memory>

class QClipboard;
class QMimeData;

namespace vexlo {

class ClipboardReader;
class ClipboardWriter;
class CloudSync;
class HistoryStore;
class PrintScreenKey;
class Settings;

// Turns every foreign change of the system clipboard into a history entry: files first, else an image
// (a "screenshot" when PrintScreen was pressed within 90 s), else text with its category and HTML. The
// application controller owns it; the program's own writes, which all go through the clipboard writer, are
// skipped.
class ClipboardCapture : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // Drops an armed smart paste; a foreign clipboard change ends it.
        std::function<void()> cancel_smart_paste;
        // Adds one copied file (and uploads it once uploads exist); the default only adds it.
        std::function<void(const QString& path)> upload_attachment_path;
        // Seconds of a monotonic clock; the steady clock when unset.
        std::function<double()> monotonic_now;
    };

    ClipboardCapture(HistoryStore& store, Settings& settings, QObject* parent = nullptr);
    ~ClipboardCapture() override;

    Hooks hooks;
    // Polls the PrintScreen key every 35 ms where the platform can watch it.
    QTimer printscreen_timer;
    // The handler of one clipboard change.
    void capture_clipboard();
    // Steps after the own-write check and the smart-paste cancel, on a content already copied out. A
    // very long text is classified off the GUI thread; contents that arrive meanwhile wait for it, so
    // copies still enter the history in the order they were read.
    void capture_content(const QMimeData& content);
    // Texts of at least this many characters are classified on a worker thread.
    static constexpr qsizetype LARGE_TEXT_CHARS = 512 * 1024;
    // Whether a long text is being classified (its capture finishes later).
    bool classifying() const { return _classifying; }

    // Uploads every new text and image entry through the cloud client (at once when signed in, else
    // through its outbox); entries marked local-only are never offered.
    void connect_uploads(CloudSync& cloud_sync);

    // Clears the writer's ignore state.
    void reset_clipboard_ignore();
    // The program's clipboard writer: each change it reports as its own write is swallowed. Not owned;
    // may be null.
    void set_clipboard_writer(ClipboardWriter* writer);

    // Digests of entries whose content asked never to leave this device; uploads and the periodic offer
    // of unsynchronised entries skip them.
    bool is_local_only(const QString& digest) const { return _local_only_digests.contains(digest); }

    // Seconds of the monotonic clock that times the PrintScreen marker.
    double now() const;

signals:
    // The history changed through a capture: refresh the views and flash the tray icon once.
    void clip_captured();
    // A new text entry that may be uploaded: the text exactly as read, its HTML (null when none).
    void text_captured(const ClipItemPtr& item, const QString& text, const QString& html);
    // A new (or newly "screenshot") image entry that may be uploaded.
    void image_captured(const ClipItemPtr& item);
    // One clipboard change was handled (whether or not it changed the history).
    void capture_finished();

private:
    // The owner starts the capture; tests reach the steps through the probe.
    friend class AppController;
    friend struct ClipboardCaptureProbe;

    // Creates the poll timer and starts it when a key watcher exists (`key` null: none on this platform).
    void _setup_printscreen_tracking(std::unique_ptr<PrintScreenKey> key);
    void _setup_printscreen_tracking();
    // Remembers the clipboard and captures each of its change notifications, read with the platform's
    // best reader or with `reader`.
    void _connect_clipboard(QClipboard* clipboard);
    void _connect_clipboard(QClipboard* clipboard, std::unique_ptr<ClipboardReader> reader);
    void _poll_printscreen();
    // True when a PrintScreen press was seen no more than 90 s ago; clears the marker in any case.
    bool _consume_printscreen_marker();
    void add_local_attachment(const QString& path, bool local_only);
    // Takes over a content the reader copied out: captured now, or after the long text in progress.
    void accept_content(std::unique_ptr<QMimeData> content);
    void add_captured_text(const QString& text, const QString& html, const QString& category, bool local_only);
    void finish_classified_text(const QString& text, const QString& html, const QString& category, bool local_only);

    HistoryStore& _store;
    Settings& _settings;
    QPointer<ClipboardWriter> _writer;
    QPointer<QClipboard> _clipboard;
    std::unique_ptr<ClipboardReader> _reader;
    std::unique_ptr<PrintScreenKey> _printscreen_key;
    QSet<QString> _local_only_digests;
    bool _capturing = false;
    bool _recapture = false;
    double _printscreen_pending_at = 0.0;
    bool _printscreen_was_down = false;
    bool _classifying = false;
    std::deque<std::unique_ptr<QMimeData>> _waiting_contents;
    QThreadPool _classifier; // one thread; waited for before the capture goes
};

} // namespace vexlo
