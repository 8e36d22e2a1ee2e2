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
                   {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                    QStringLiteral("-t"), type, QStringLiteral("-i")});
    if (!process->waitForStarted(5000))
        return false;
    process->write(bytes);
    process->closeWriteChannel();
    _processes.push_back(std::move(process));
    return true;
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

}  // namespace vexlo::test
