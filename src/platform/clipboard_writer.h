#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class QClipboard;
class QImage;
class QMimeData;

namespace vexlo {

// The one writer of the system clipboard. It knows its own writes: every write arms a one-shot ignore
// state immediately before it reaches the clipboard, and the capture asks `consume_own_change()` at each
// change notification, which swallows exactly one notification after each write.
//
// Contract of every write operation:
// - runs synchronously on the GUI thread; true when the content was handed to the clipboard;
// - arms the ignore state just before writing; a write that fails disarms it again (nothing will come);
// - `reset` = IgnoreReset::after_delay additionally clears the ignore state `ignore_reset_ms` after the
//   write (through a timer of the event loop), for platforms that may send no notification at all;
//   a later write restarts that timer or, with IgnoreReset::on_next_change, stops it.
class ClipboardWriter : public QObject {
    Q_OBJECT

public:
    enum class IgnoreReset {
        on_next_change, // only the next change notification clears the ignore state
        after_delay, // also cleared `ignore_reset_ms` after the write
    };
    static constexpr int ignore_reset_ms = 500;

    ~ClipboardWriter() override;

    // Writes the record as it is (it becomes the clipboard's).
    bool write_mime(std::unique_ptr<QMimeData> mime, IgnoreReset reset = IgnoreReset::on_next_change);
    // Plain text, and the HTML form beside it when `html` is not empty. On X11 the text is offered as
    // text/plain, text/plain;charset=utf-8, UTF8_STRING (and STRING), the HTML as text/html.
    bool write_text(const QString& text, const QString& html = {}, IgnoreReset reset = IgnoreReset::on_next_change);
    // A null image writes nothing and returns false.
    bool write_image(const QImage& image, IgnoreReset reset = IgnoreReset::on_next_change);
    // The desktop's own list of files, which file managers paste as files, and `text` beside it when not
    // empty. Windows: CF_HDROP (+ CF_UNICODETEXT). X11: text/uri-list and x-special/gnome-copied-files
    // ("copy", then one file URL a line) (+ the text formats). Paths are resolved to absolute form and
    // keep their order; no existence check is made here. False without paths or on a failure.
    bool write_files(
        const QStringList& paths, const QString& text = {}, IgnoreReset reset = IgnoreReset::on_next_change);

    // Called by the capture for each change notification: true (and the ignore state cleared) when the
    // change is this writer's own write, which must not be recorded.
    bool consume_own_change();
    // Clears the ignore state now (and stops a pending delayed reset).
    void reset_clipboard_ignore();
    // Whether the next change notification would be swallowed.
    bool ignoring() const { return _ignore_clipboard; }

protected:
    explicit ClipboardWriter(QObject* parent = nullptr);
    // The backend's writes; the ignore state is already armed when they run.
    virtual bool put_mime(std::unique_ptr<QMimeData> mime) = 0;
    virtual bool put_files(const QStringList& absolute_paths, const QString& text) = 0;

private:
    bool finish(bool written, IgnoreReset reset);
    void arm();

    bool _ignore_clipboard = false;
    QTimer _reset_timer;
};

// The writer of this platform on the application's clipboard (`clipboard` null: the application's).
std::unique_ptr<ClipboardWriter> open_clipboard_writer(QClipboard* clipboard = nullptr);

} // namespace vexlo
