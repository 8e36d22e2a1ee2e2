#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace vexlo::test {

// Runs a command to its end (at most `timeout_ms`), keeping the caller's event loop out of it; true when
// it exited with status 0. For short X tools (xdotool, xprop) that never talk to the clipboard.
bool run_tool(
    const QString& program, const QStringList& arguments, QByteArray* output = nullptr, int timeout_ms = 30000);

// Waits, turning the event loop, until `condition` holds; false after `timeout_ms`.
bool wait_until(const std::function<bool()>& condition, int timeout_ms = 30000);

// A window manager on the test's X server (openbox), started unless one runs already, so that focus,
// activation and _NET_ACTIVE_WINDOW behave as on a desktop.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    bool running() const;

private:
    QProcess _process;
};

// The suite's paste target (tests/support/paste_target.cpp) as a child process, with what it reported.
class PasteTarget : public QObject {
    Q_OBJECT

public:
    struct Paste {
        qint64 at_ns = 0; // CLOCK_MONOTONIC
        QString text; // a pasted text
        QString image; // "WxH" of a pasted image
    };

    explicit PasteTarget(bool rich = false);
    ~PasteTarget() override;

    bool start();
    // Gives the target's window the focus through the window manager; true once it reported "focus".
    bool activate();
    void clear();
    // The field's plain text now.
    QString content();

    QList<Paste> pastes;
    QStringList keys; // modified key presses that reached the field ("Ctrl+Alt+V")
    QStringList transcript; // every line it reported, with the test's clock, for a failure's message
    QString window_id;

private:
    void read_lines();
    void send(const QByteArray& command);

    bool _rich;
    QProcess _process;
    QByteArray _pending;
    bool _ready = false;
    bool _has_focus = false;
    QString _content;
    bool _content_arrived = false;
};

// CLOCK_MONOTONIC in nanoseconds, the paste target's clock.
qint64 monotonic_ns();

} // namespace vexlo::test
