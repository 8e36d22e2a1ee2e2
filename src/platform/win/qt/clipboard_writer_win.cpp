// Windows: records through Qt's clipboard; a file list straight through the Win32 clipboard as CF_HDROP
// (and CF_UNICODETEXT beside it), which Explorer pastes as files.

#include "platform/qt_clipboard_writer.h"
#include "win_clipboard.h"

#include <QDir>

#include <string>
#include <vector>

namespace vexlo {
namespace {

class WinClipboardWriter : public QtClipboardWriter {
public:
    using QtClipboardWriter::QtClipboardWriter;

protected:
    bool put_files(const QStringList& absolute_paths, const QString& text) override
    {
        std::vector<std::wstring> paths;
        for (const QString& path : absolute_paths) {
            const QString native = QDir::toNativeSeparators(path);
            paths.emplace_back(reinterpret_cast<const wchar_t*>(native.utf16()), std::size_t(native.size()));
        }
        const std::wstring wide_text(reinterpret_cast<const wchar_t*>(text.utf16()), std::size_t(text.size()));
        return win::write_file_list_clipboard(paths, wide_text);
    }
};

} // namespace

std::unique_ptr<ClipboardWriter> open_clipboard_writer(QClipboard* clipboard)
{
    return std::make_unique<WinClipboardWriter>(clipboard);
}

} // namespace vexlo
