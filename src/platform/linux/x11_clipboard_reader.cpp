// Reading the X11 clipboard without ever blocking the window.
//
// Qt reads one format at a time and waits up to five seconds for each answer inside the event handler.
// This reader works on a connection of its own: at each change it asks the owner for its targets and,
// speculatively, its UTF-8 text in the same breath, then for the formats capture wants, all at once; the
// answers (large ones in INCR chunks) arrive as events of that connection, handled as the event loop
// turns. Every format is received on a window of its own: some owners take the deletion of any property
// of the requestor window as the signal for their next INCR piece. Several changes in a row are read
// side by side, each on windows of its own, so a program
// that replaces the clipboard every few milliseconds loses as little as possible. An owner that stops
// answering is given up on after a bounded quiet time; its change then yields what had arrived.

#include "platform/clipboard_reader.h"
#include "platform/clipboard_snapshot.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <cstring>
#include <deque>
#include <vector>

// Xlib defines macros (Bool, Status, None, ...) that clash with Qt's names: include it after Qt.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vexlo {
namespace {

constexpr int slot_count = 16; // changes read side by side
constexpr int transfers_per_slot = 8; // formats asked for per change
constexpr int quiet_limit_ms = 1000; // an owner silent this long is given up on
constexpr int total_limit_ms = 20000; // nor does a trickle of pieces hold a change up longer
constexpr qsizetype max_transfer_bytes = qsizetype(256) << 20; // an endless stream is cut off here

const char* const file_list_targets[]
    = {"text/uri-list", "x-special/gnome-copied-files", "x-special/mate-copied-files"};
const char* const image_targets[]
    = {"image/png", "image/bmp", "image/x-bmp", "image/jpeg", "image/gif", "image/webp", "image/tiff"};
// Text targets besides UTF8_STRING, best first.
const char* const text_targets[] = {"text/plain;charset=utf-8", "text/plain;charset=UTF-8", "STRING", "text/plain"};
const char password_hint[] = "x-kde-passwordManagerHint";

int ignore_x_errors(Display*, XErrorEvent*)
{
    return 0;
}

QString decode_html(const QByteArray& bytes)
{
    // Some browsers hand HTML over as UTF-16 with a byte-order mark.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xff && uchar(bytes[1]) == 0xfe)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xfe && uchar(bytes[1]) == 0xff) {
        QString text;
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text.append(QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
        return text;
    }
    return QString::fromUtf8(bytes);
}

class X11ClipboardReader : public ClipboardReader {
public:
    explicit X11ClipboardReader(Display* display)
        : _display(display)
    {
        XSetErrorHandler(ignore_x_errors);
        for (int slot = 0; slot < slot_count; ++slot)
            create_windows(slot);

        std::vector<QByteArray> names = {"CLIPBOARD", "TARGETS", "INCR", "UTF8_STRING", "VEXLO_CLIPBOARD"};
        std::vector<char*> pointers;
        for (QByteArray& name : names)
            pointers.push_back(name.data());
        std::vector<Atom> atoms(names.size());
        XInternAtoms(display, pointers.data(), int(pointers.size()), False, atoms.data());
        _clipboard = atoms[0];
        _targets = atoms[1];
        _incr = atoms[2];
        _utf8 = atoms[3];
        _property = atoms[4];
        XFlush(display);

        _notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
        QObject::connect(_notifier.get(), &QSocketNotifier::activated, [this] { pump(); });
        _watchdog.setInterval(50);
        QObject::connect(&_watchdog, &QTimer::timeout, [this] { give_up_on_silent_owners(); });
    }

    ~X11ClipboardReader() override
    {
        _notifier.reset();
        XCloseDisplay(_display); // destroys the windows
    }

    void read(Done done) override
    {
        const int slot = _waiting.empty() ? free_slot() : -1;
        if (slot < 0) {
            // Every slot is busy: this change is read together with the next one to finish.
            _waiting.push_back(std::move(done));
            return;
        }
        start(slot, std::move(done));
        pump();
    }

private:
    struct Transfer {
        Atom target = 0;
        QByteArray name;
        Window window = 0;
        QByteArray data;
        bool incremental = false;
        bool answered = false;
        bool done = false;
        bool received = false; // the whole value arrived (not refused, not cut off)
    };

    struct Session {
        int slot = -1;
        std::vector<Done> done;
        std::vector<Transfer> transfers;
        bool targets_known = false;
        bool finished = false;
        QElapsedTimer quiet;
        QElapsedTimer started;
    };

    void create_windows(int slot)
    {
        XSetWindowAttributes attributes {};
        attributes.event_mask = PropertyChangeMask;
        for (Window& window : _windows[slot]) {
            if (window)
                XDestroyWindow(_display, window);
            window = XCreateWindow(_display, DefaultRootWindow(_display), -10, -10, 1, 1, 0, 0, InputOnly, nullptr,
                CWEventMask, &attributes);
        }
    }

    int free_slot() const
    {
        for (int slot = 0; slot < slot_count; ++slot) {
            bool used = false;
            for (const auto& session : _sessions)
                used = used || session->slot == slot;
            if (!used)
                return slot;
        }
        return -1;
    }

    void start(int slot, Done done)
    {
        auto session = std::make_unique<Session>();
        session->slot = slot;
        session->done.push_back(std::move(done));
        // Never reallocated, so references to a transfer stay valid while more formats are asked for.
        session->transfers.reserve(transfers_per_slot);
        session->quiet.start();
        session->started.start();
        ask(*session, _targets, "TARGETS");
        ask(*session, _utf8, "UTF8_STRING");
        _sessions.push_back(std::move(session));
        XFlush(_display);
        _watchdog.start();
    }

    void ask(Session& session, Atom target, const QByteArray& name)
    {
        const int index = int(session.transfers.size());
        if (index >= transfers_per_slot)
            return;
        Transfer transfer;
        transfer.target = target;
        transfer.name = name;
        transfer.window = _windows[session.slot][index];
        XDeleteProperty(_display, transfer.window, _property);
        XConvertSelection(_display, _clipboard, target, _property, transfer.window, CurrentTime);
        session.transfers.push_back(std::move(transfer));
    }

    // Reads and deletes the transfer property of a window; false when it is missing.
    bool take_property(Window window, QByteArray& data, Atom& type)
    {
        data.clear();
        long offset = 0;
        while (true) {
            Atom actual_type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* bytes = nullptr;
            // Lengths are in 32-bit units; read in large pieces and delete with the last one.
            if (XGetWindowProperty(_display, window, _property, offset, 1 << 22, False, AnyPropertyType, &actual_type,
                    &format, &count, &remaining, &bytes)
                    != Success
                || actual_type == 0) {
                if (bytes)
                    XFree(bytes);
                return false;
            }
            type = actual_type;
            if (format == 32) {
                // Xlib hands 32-bit items over as longs.
                const long* items = reinterpret_cast<const long*>(bytes);
                for (unsigned long i = 0; i < count; ++i) {
                    const quint32 item = quint32(items[i]);
                    data.append(reinterpret_cast<const char*>(&item), 4);
                }
            } else {
                data.append(reinterpret_cast<const char*>(bytes), qsizetype(count * unsigned(format / 8)));
            }
            XFree(bytes);
            if (remaining == 0)
                break;
            offset = long(data.size() / 4);
        }
        XDeleteProperty(_display, window, _property);
        return true;
    }

    Transfer* find_answer(Window window, Session** owner)
    {
        for (auto& session : _sessions) {
            for (Transfer& transfer : session->transfers) {
                if (!transfer.answered && transfer.window == window) {
                    *owner = session.get();
                    return &transfer;
                }
            }
        }
        return nullptr;
    }

    Transfer* find_incremental(Window window, Session** owner)
    {
        for (auto& session : _sessions) {
            for (Transfer& transfer : session->transfers) {
                if (transfer.incremental && !transfer.done && transfer.window == window) {
                    *owner = session.get();
                    return &transfer;
                }
            }
        }
        return nullptr;
    }

    void pump()
    {
        // Round trips made while handling (and while delivering) may queue events that the socket will
        // not announce again: keep going until the queue is empty.
        do {
            while (XPending(_display) > 0) {
                XEvent event;
                XNextEvent(_display, &event);
                if (event.type == SelectionNotify)
                    on_selection_notify(event.xselection);
                else if (event.type == PropertyNotify && event.xproperty.atom == _property
                    && event.xproperty.state == PropertyNewValue)
                    on_property_notify(event.xproperty);
            }
            deliver();
        } while (XQLength(_display) > 0);
    }

    void on_selection_notify(const XSelectionEvent& event)
    {
        Session* session = nullptr;
        Transfer* transfer = find_answer(event.requestor, &session);
        if (!transfer)
            return;
        transfer->answered = true;
        session->quiet.restart();
        Atom type = 0;
        if (event.property == 0 || !take_property(transfer->window, transfer->data, type)) {
            transfer->done = true;
        } else if (type == _incr) {
            // The owner sends the data in pieces, each after we deleted the previous one (done above).
            transfer->incremental = true;
            transfer->data.clear();
        } else {
            transfer->done = true;
            transfer->received = true;
        }
        if (transfer->done && transfer->target == _targets)
            on_targets(*session, *transfer);
        check_finished(*session);
    }

    void on_property_notify(const XPropertyEvent& event)
    {
        Session* session = nullptr;
        Transfer* transfer = find_incremental(event.window, &session);
        if (!transfer)
            return;
        session->quiet.restart();
        QByteArray piece;
        Atom type = 0;
        if (!take_property(transfer->window, piece, type))
            return;
        if (piece.isEmpty()) {
            transfer->done = true; // the empty piece ends the transfer
            transfer->received = true;
        } else if (transfer->data.size() + piece.size() > max_transfer_bytes) {
            transfer->done = true; // dropped whole: a cut-off image or text is no copy
            transfer->data.clear();
        } else
            transfer->data.append(piece);
        if (transfer->done && transfer->target == _targets)
            on_targets(*session, *transfer);
        check_finished(*session);
    }

    void on_targets(Session& session, const Transfer& answer)
    {
        session.targets_known = true;
        std::vector<Atom> atoms;
        for (qsizetype i = 0; i + 4 <= answer.data.size(); i += 4) {
            quint32 atom = 0;
            std::memcpy(&atom, answer.data.constData() + i, 4);
            if (atom != 0)
                atoms.push_back(atom);
        }
        if (atoms.empty())
            return;
        std::vector<char*> names(atoms.size(), nullptr);
        XGetAtomNames(_display, atoms.data(), int(atoms.size()), names.data());
        QHash<QByteArray, Atom> offered;
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            if (names[i]) {
                offered.insert(QByteArray(names[i]), atoms[i]);
                XFree(names[i]);
            }
        }

        const auto want = [&](const QByteArray& name) {
            if (offered.contains(name))
                ask(session, offered.value(name), name);
        };
        want(password_hint);
        for (const char* name : file_list_targets) {
            if (offered.contains(name)) {
                want(name);
                break;
            }
        }
        bool image = false;
        for (const char* name : image_targets) {
            if (offered.contains(name)) {
                want(name);
                image = true;
                break;
            }
        }
        if (!image) {
            const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
            for (auto it = offered.cbegin(); it != offered.cend() && !image; ++it) {
                if (it.key().startsWith("image/") && readable.contains(it.key())) {
                    want(it.key());
                    image = true;
                }
            }
        }
        if (!offered.contains("UTF8_STRING")) {
            for (const char* name : text_targets) {
                if (offered.contains(name)) {
                    want(name);
                    break;
                }
            }
        }
        if (!image)
            want("text/html");
        XFlush(_display);
    }

    void check_finished(Session& session)
    {
        if (session.finished || !session.targets_known)
            return;
        for (const Transfer& transfer : session.transfers) {
            if (!transfer.done)
                return;
        }
        session.finished = true;
    }

    void give_up_on_silent_owners()
    {
        for (auto& session : _sessions) {
            if (!session->finished
                && (session->quiet.elapsed() >= quiet_limit_ms || session->started.elapsed() >= total_limit_ms)) {
                session->finished = true;
                for (Transfer& transfer : session->transfers) {
                    transfer.answered = true;
                    transfer.done = true;
                }
                // A late answer must not be taken for the next change read on this slot.
                create_windows(session->slot);
            }
        }
        deliver();
        if (_sessions.empty())
            _watchdog.stop();
    }

    std::unique_ptr<QMimeData> content_of(const Session& session) const
    {
        QHash<QByteArray, QByteArray> data;
        for (const Transfer& transfer : session.transfers) {
            if (transfer.received && transfer.target != _targets)
                data.insert(transfer.name, transfer.data);
        }
        auto content = std::make_unique<QMimeData>();
        if (data.contains(password_hint)) {
            content->setData(QString::fromLatin1(password_hint), data.value(password_hint));
            if (data.value(password_hint).trimmed() == "secret")
                return content; // what else arrived of a secret is dropped here
        }
        for (const char* name : file_list_targets) {
            if (!data.value(name).isEmpty()) {
                content->setData(QString::fromLatin1(name), data.value(name));
                break;
            }
        }
        bool image = false;
        for (auto it = data.cbegin(); it != data.cend() && !image; ++it) {
            if (it.key().startsWith("image/") && !it.value().isEmpty()) {
                const QImage decoded = QImage::fromData(it.value());
                if (!decoded.isNull()) {
                    content->setImageData(decoded);
                    image = true;
                }
            }
        }
        bool has_text = false;
        QString text;
        if (data.contains("UTF8_STRING")) {
            text = QString::fromUtf8(data.value("UTF8_STRING"));
            has_text = true;
        } else if (data.contains("STRING")) {
            text = QString::fromLatin1(data.value("STRING"));
            has_text = true;
        } else {
            for (const char* name : text_targets) {
                if (data.contains(name)) {
                    text = QString::fromUtf8(data.value(name));
                    has_text = true;
                    break;
                }
            }
        }
        if (has_text)
            content->setText(text);
        if (!image && data.contains("text/html"))
            content->setHtml(decode_html(data.value("text/html")));
        return content;
    }

    // Hands finished copies over in the order of the changes.
    void deliver()
    {
        while (!_sessions.empty() && _sessions.front()->finished) {
            std::unique_ptr<Session> session = std::move(_sessions.front());
            _sessions.pop_front();
            std::unique_ptr<QMimeData> content = content_of(*session);
            // Calls that waited for a free slot read the newest content: start one session for them all.
            if (!_waiting.empty()) {
                const int slot = free_slot();
                auto waiting = std::move(_waiting);
                _waiting.clear();
                start(slot, [waiting](std::unique_ptr<QMimeData> latest) {
                    for (std::size_t i = 0; i + 1 < waiting.size(); ++i)
                        waiting[i](std::make_unique<QMimeData>());
                    waiting.back()(std::move(latest));
                });
            }
            for (std::size_t i = 0; i < session->done.size(); ++i)
                session->done[i](i + 1 == session->done.size() ? std::move(content) : std::make_unique<QMimeData>());
        }
    }

    Display* _display;
    Window _windows[slot_count][transfers_per_slot] = {};
    Atom _clipboard = 0, _targets = 0, _incr = 0, _utf8 = 0, _property = 0;
    std::unique_ptr<QSocketNotifier> _notifier;
    QTimer _watchdog;
    std::deque<std::unique_ptr<Session>> _sessions;
    std::vector<Done> _waiting;
};

} // namespace

std::unique_ptr<ClipboardReader> open_clipboard_reader(QClipboard* clipboard)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (Display* display = XOpenDisplay(nullptr))
            return std::make_unique<X11ClipboardReader>(display);
    }
    return make_qt_clipboard_reader(clipboard);
}

} // namespace vexlo
