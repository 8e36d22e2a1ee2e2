#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <vector>

namespace vexlo::test {

// Other processes that own the X clipboard, as the tests' stand-ins for other applications. Each one keeps
// serving its content until another client takes the clipboard; whatever still runs is ended at
// destruction. Nothing here blocks the caller's event loop, so the test process may answer the owners'
// own requests meanwhile.
class ForeignClipboard {
public:
    ForeignClipboard() = default;
    ~ForeignClipboard();
    ForeignClipboard(const ForeignClipboard&) = delete;
    ForeignClipboard& operator=(const ForeignClipboard&) = delete;

    // xclip owning `bytes` as the one target `type` (besides TARGETS).
    bool xclip(const QString& type, const QByteArray& bytes);
    // The multi-format owner (tests/support/clipboard_owner.cpp); true once it owns the clipboard.
    bool owner(const QStringList& arguments);

private:
    std::vector<std::unique_ptr<QProcess>> _processes;
};

} // namespace vexlo::test
