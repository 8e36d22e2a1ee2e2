#pragma once

#include <QString>

#include <functional>

namespace vexlo::test {

// A folder whose disk can be made full and freed again. Where the test may mount, the folder is a small
// tmpfs that is filled to the last byte; elsewhere the file-size limit of the process (and of the children
// started with `child_setup()`) is dropped to zero, with SIGXFSZ ignored, so every write to a file fails
// the way it does on a full disk.
class FullDisk {
public:
    // `folder` is created when missing; it should be empty.
    explicit FullDisk(const QString& folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void fill();
    void free_space();
    bool on_tmpfs() const { return _mounted; }
    // For QProcess::setChildProcessModifier: the child starts on a disk as full as this one.
    std::function<void()> child_setup() const;

private:
    QString _folder;
    bool _mounted = false;
    bool _full = false;
};

} // namespace vexlo::test
