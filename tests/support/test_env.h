#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vexlo::test {

// A private LOCALAPPDATA (and XDG config/runtime folders) for one test: every file the program writes
// lands inside it and disappears with it.
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    QString root() const;
    // The program's data directory inside the temporary LOCALAPPDATA.
    QString data_dir() const;
    QString path(const QString& relative) const;

private:
    std::unique_ptr<QTemporaryDir> _dir;
    QByteArray _saved_local_app_data;
    QByteArray _saved_xdg_config;
    QByteArray _saved_xdg_runtime;
};

// Writes bytes to a file, creating parent folders.
bool write_file(const QString& path, const QByteArray& bytes);
QByteArray read_file(const QString& path);

} // namespace vexlo::test
