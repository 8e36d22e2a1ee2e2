// Joins the Qt-free RegisterHotKey backend to the program's global hotkeys: registrations without a window,
// and a native event filter that turns the WM_HOTKEY messages of the GUI thread into `triggered(id)`.

#include "platform/global_hotkeys.h"
#include "win_hotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QKeySequence>

#include <set>

namespace vexlo {
namespace {

class WinGlobalHotkeys : public GlobalHotkeys, private QAbstractNativeEventFilter {
public:
    WinGlobalHotkeys()
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installNativeEventFilter(this);
    }
    ~WinGlobalHotkeys() override
    {
        unregister_all();
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool available() const override { return QCoreApplication::instance() != nullptr; }

    Result register_hotkey(int id, QKeyCombination combination) override
    {
        // The id loses what it had also when the new combination cannot be registered.
        unregister_hotkey(id);
        if (!available())
            return Result::unavailable;
        // Keypad and unknown modifier words are dropped by the parser; Ctrl, Alt, Shift and Meta count.
        const QKeyCombination plain(combination.keyboardModifiers() & ~Qt::KeypadModifier, combination.key());
        const QString text = QKeySequence(plain).toString(QKeySequence::PortableText);
        const auto parts = win::hotkey_parts(text.toStdString());
        if (!parts)
            return Result::invalid;
        const unsigned long error = win::register_hotkey(id, *parts);
        if (error != 0)
            return Result::taken;
        _ids.insert(id);
        return Result::registered;
    }

    void unregister_hotkey(int id) override
    {
        if (_ids.erase(id) > 0)
            win::unregister_hotkey(id);
    }

    void unregister_all() override
    {
        for (int id : _ids)
            win::unregister_hotkey(id);
        _ids.clear();
    }

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override
    {
        if (type != "windows_generic_MSG" && type != "windows_dispatcher_MSG")
            return false;
        const auto id = win::hotkey_id_of_message(message);
        if (!id || _ids.count(*id) == 0)
            return false;
        if (result)
            *result = 0;
        emit triggered(*id);
        return true;
    }

    std::set<int> _ids;
};

} // namespace

std::unique_ptr<GlobalHotkeys> open_global_hotkeys()
{
    return std::make_unique<WinGlobalHotkeys>();
}

} // namespace vexlo
