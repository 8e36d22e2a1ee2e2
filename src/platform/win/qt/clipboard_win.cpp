// Joins the Qt-free Win32 clipboard functions to the program's Qt types.

#include "platform/clipboard_platform.h"
#include "platform/clipboard_reader.h"
#include "platform/printscreen_key.h"
#include "win_clipboard.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>

#include <string>
#include <vector>

namespace vexlo {
namespace {

class WinPrintScreenKey : public PrintScreenKey {
public:
    std::optional<KeyPoll> poll() override
    {
        const win::KeyPoll state = win::poll_printscreen_key();
        if (!state.ok)
            return std::nullopt;
        return KeyPoll {state.down_now, state.pressed_since_last};
    }
};

std::wstring wide(const QString& text)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(text.utf16()), std::size_t(text.size()));
}

} // namespace

ClipboardPrivacy clipboard_privacy(const QMimeData& content)
{
    Q_UNUSED(content);
    const win::ClipboardPrivacy marks = win::read_clipboard_privacy();
    return ClipboardPrivacy {marks.exclude, marks.local_only};
}

void add_desktop_file_list(QMimeData& mime, const QList<QUrl>& urls)
{
    Q_UNUSED(mime);
    Q_UNUSED(urls);
}

bool set_windows_file_text_clipboard(const QStringList& paths, const QString& text_payload)
{
    if (paths.isEmpty())
        return false;
    std::vector<std::wstring> absolute;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString resolved = info.canonicalFilePath();
        absolute.push_back(wide(QDir::toNativeSeparators(resolved.isEmpty() ? info.absoluteFilePath() : resolved)));
    }
    return win::write_file_list_clipboard(absolute, wide(text_payload));
}

std::unique_ptr<PrintScreenKey> open_printscreen_key()
{
    return std::make_unique<WinPrintScreenKey>();
}

std::unique_ptr<ClipboardReader> open_clipboard_reader(QClipboard* clipboard)
{
    return make_qt_clipboard_reader(clipboard);
}

} // namespace vexlo
