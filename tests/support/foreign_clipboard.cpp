#include "foreign_clipboard.h"

#include <QDeadlineTimer>
#include <QTest>

namespace vexlo::test {

ForeignClipboard::~ForeignClipboard()
{
    for (auto& process : _processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
}

bool ForeignClipboard::xclip(const QString& type, const QByteArray& bytes)
{
    auto process = std::make_unique<QProcess>();
    // -quiet keeps xclip in the foreground, so it ends with this object.
    process->start(QStringLiteral("xclip"),
        {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            type, QStringLiteral("-i")});
    if (!process->waitForStarted(5000))
        return false;
    process->write(bytes);
    process->closeWriteChannel();
    _processes.push_back(std::move(process));
    // xclip says nothing once it owns the clipboard: ask for the targets until its type is listed, with
    // the event loop running (this process may still be the owner that is asked).
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        QProcess targets;
        targets.start(QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                QStringLiteral("TARGETS")});
        // Asking an earlier owner that no longer answers would never end.
        const QDeadlineTimer patience(300);
        while (targets.state() != QProcess::NotRunning && !patience.hasExpired())
            QTest::qWait(2);
        if (targets.state() != QProcess::NotRunning) {
            targets.kill();
            targets.waitForFinished(1000);
        }
        if (targets.readAllStandardOutput().split('\n').contains(type.toUtf8()))
            return true;
        QTest::qWait(5);
    }
    return false;
}

bool ForeignClipboard::owner(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(VEXLO_CLIPBOARD_OWNER), arguments);
    if (!process->waitForStarted(5000))
        return false;
    QProcess* raw = process.get();
    _processes.push_back(std::move(process));
    // Wait with the event loop running: the owner may ask this process for the clipboard it held.
    const QDeadlineTimer deadline(15000);
    while (!raw->canReadLine() && raw->state() == QProcess::Running && !deadline.hasExpired())
        QTest::qWait(5);
    return raw->canReadLine() && raw->readLine().trimmed() == "ready";
}

} // namespace vexlo::test
