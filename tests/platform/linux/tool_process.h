#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>

namespace vexlo::test {

// The output of a command-line tool (xclip, xdotool, setxkbmap...), waited for with the event loop
// running: the tool may need this process to answer it (xclip asks the clipboard's owner).
struct ToolResult {
    int exit_code = -1;
    QByteArray output;
};

inline ToolResult run_tool(const QString& program, const QStringList& arguments, int timeout_ms = 15000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForStarted(timeout_ms))
        return result;
    if (!finished.wait(timeout_ms)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    return result;
}

inline QByteArray clipboard_as(const QString& target)
{
    const ToolResult result = run_tool(QStringLiteral("xclip"),
        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            target});
    return result.exit_code == 0 ? result.output : QByteArray();
}

inline bool xdotool(const QStringList& arguments)
{
    return run_tool(QStringLiteral("xdotool"), arguments).exit_code == 0;
}

} // namespace vexlo::test
