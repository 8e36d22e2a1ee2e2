// Joins the Qt-free standard-handle loops, detached start and per-user host registration to the browser
// bridge.

#include "platform/native_host.h"
#include "win_native_host_registry.h"
#include "win_process.h"
#include "win_std_handles.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace vexlo {

QByteArray read_standard_input(qsizetype size)
{
    if (size <= 0)
        return {};
    const win::Bytes bytes = win::native_pipe_read(win::standard_input(), std::size_t(size));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

bool write_standard_output(const QByteArray& data)
{
    return win::native_pipe_write(win::standard_output(), data.constData(), std::size_t(data.size()));
}

bool start_detached_background(const QString& program, const QStringList& arguments, const QString& working_directory)
{
    std::vector<std::wstring> wide;
    for (const QString& argument : arguments)
        wide.push_back(argument.toStdWString());
    const QString folder = working_directory.isEmpty() ? QString() : QDir::toNativeSeparators(working_directory);
    return win::start_detached(QDir::toNativeSeparators(program).toStdWString(), wide, folder.toStdWString()) == 0;
}

NativeHostRegistration register_native_messaging_host(const QString& host_name, const QString& manifest_path)
{
    NativeHostRegistration result;
    if (host_name.isEmpty() || manifest_path.isEmpty()) {
        result.failed = 1;
        return result;
    }
    const std::wstring path = QDir::toNativeSeparators(QFileInfo(manifest_path).absoluteFilePath()).toStdWString();
    for (const std::wstring& root : win::native_messaging_browser_roots()) {
        switch (win::register_native_messaging_host(root, host_name.toStdWString(), path)) {
        case win::HostRegistration::written:
            ++result.written;
            break;
        case win::HostRegistration::unchanged:
            ++result.unchanged;
            break;
        case win::HostRegistration::failed:
            ++result.failed;
            break;
        }
    }
    return result;
}

} // namespace vexlo
