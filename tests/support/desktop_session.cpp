#include "desktop_session.h"
#include "window_manager_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <ctime>

#include <X11/Xlib.h>

namespace vexlo::test {

qint64 monotonic_ns()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool run_tool(const QString& program, const QStringList& arguments, QByteArray* output, int timeout_ms)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeout_ms))
        return false;
    // Finished by polling with the event loop turning, so that this process keeps answering the X
    // server (and clipboard requests) meanwhile.
    const bool finished
        = wait_until([&] { return process.state() == QProcess::NotRunning || process.waitForFinished(5); }, timeout_ms);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

namespace {

// The EWMH check: the root window names a window of the manager, and that window, still there, names
// itself. The root's property outlives a manager that has quit.
bool window_manager_present()
{
    const QStringList property = {QStringLiteral("_NET_SUPPORTING_WM_CHECK")};
    QByteArray output;
    if (!run_tool(QStringLiteral("xprop"), QStringList {QStringLiteral("-root")} + property, &output))
        return false;
    const qsizetype at = output.indexOf("window id # ");
    if (at < 0)
        return false;
    const QByteArray id = output.mid(at + 12).trimmed().split(',').constFirst().trimmed();
    QByteArray own;
    return !id.isEmpty()
        && run_tool(
            QStringLiteral("xprop"), QStringList {QStringLiteral("-id"), QString::fromLatin1(id)} + property, &own)
        && own.contains("window id # " + id);
}

} // namespace

bool window_manager_maps_windows(int timeout_ms)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    QElapsedTimer since_request;
    const bool shown = wait_until(
        [&] {
            XWindowAttributes attributes {};
            XGetWindowAttributes(display, probe, &attributes);
            if (attributes.map_state == IsViewable)
                return true;
            if (!since_request.isValid() || since_request.elapsed() >= 1000) {
                XMapWindow(display, probe);
                XSync(display, False);
                since_request.start();
            }
            return false;
        },
        timeout_ms);
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return shown;
}

WindowManager::WindowManager()
{
    if (window_manager_present())
        return;
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    _process.waitForStarted(5000);
    if (wait_until(window_manager_present, 10000))
        window_manager_maps_windows();
}

WindowManager::~WindowManager()
{
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        if (!_process.waitForFinished(3000))
            _process.kill();
        _process.waitForFinished(1000);
    }
}

bool WindowManager::running() const
{
    return window_manager_present();
}

PasteTarget::PasteTarget(bool rich)
    : _rich(rich)
{
    connect(&_process, &QProcess::readyReadStandardOutput, this, &PasteTarget::read_lines);
    _process.setProcessChannelMode(QProcess::SeparateChannels);
    _process.setReadChannel(QProcess::StandardOutput);
}

PasteTarget::~PasteTarget()
{
    if (_process.state() != QProcess::NotRunning) {
        _process.closeWriteChannel(); // the target quits when its input ends
        if (!_process.waitForFinished(3000))
            _process.kill();
        _process.waitForFinished(1000);
    }
}

bool PasteTarget::start()
{
    QStringList arguments;
    if (_rich)
        arguments << QStringLiteral("--rich");
    _process.start(QStringLiteral(VEXLO_PASTE_TARGET), arguments);
    if (!_process.waitForStarted(5000) || !wait_until([this] { return _ready; }))
        return false;
    QByteArray output;
    if (!run_tool(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--name"), QStringLiteral("^vexlo paste target %1$").arg(_process.processId())},
            &output))
        return false;
    window_id = QString::fromLatin1(output.trimmed().split('\n').constLast());
    return !window_id.isEmpty() && activate();
}

bool PasteTarget::activate()
{
    run_tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window_id});
    send("activate");
    return wait_until([&] {
        QByteArray active;
        return _has_focus && run_tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &active)
            && QString::fromLatin1(active.trimmed()) == window_id;
    });
}

void PasteTarget::clear()
{
    send("clear");
    content(); // answered after the clear
    pastes.clear();
    keys.clear();
    transcript.clear();
}

QString PasteTarget::content()
{
    _content_arrived = false;
    send("dump");
    wait_until([this] { return _content_arrived; });
    return _content;
}

void PasteTarget::send(const QByteArray& command)
{
    _process.write(command + '\n');
    _process.waitForBytesWritten(1000);
}

void PasteTarget::read_lines()
{
    _pending.append(_process.readAllStandardOutput());
    qsizetype end = 0;
    while ((end = _pending.indexOf('\n')) >= 0) {
        const QByteArray line = _pending.left(end);
        _pending.remove(0, end + 1);
        const QList<QByteArray> words = line.split(' ');
        transcript.append(
            QString::number(monotonic_ns() / 1000000) + QLatin1Char(' ') + QString::fromUtf8(line.left(60)));
        if (line == "ready") {
            _ready = true;
        } else if (line == "focus" || line == "blur") {
            _has_focus = line == "focus";
        } else if (words.size() == 3 && words.at(0) == "paste-text") {
            pastes.append({words.at(1).toLongLong(), QString::fromUtf8(QByteArray::fromBase64(words.at(2))), {}});
        } else if (words.size() == 3 && words.at(0) == "paste-image") {
            pastes.append({words.at(1).toLongLong(), {}, QString::fromLatin1(words.at(2))});
        } else if (words.size() == 2 && words.at(0) == "key") {
            keys.append(QString::fromLatin1(words.at(1)));
        } else if (words.size() >= 1 && words.at(0) == "content") {
            _content = QString::fromUtf8(QByteArray::fromBase64(words.value(1)));
            _content_arrived = true;
        }
    }
}

} // namespace vexlo::test
