#include "platform/unavailable_backends.h"

#include <QTimer>

namespace vexlo {
namespace {

class NoGlobalHotkeys : public GlobalHotkeys {
public:
    bool available() const override { return false; }
    Result register_hotkey(int, QKeyCombination) override { return Result::unavailable; }
    void unregister_hotkey(int) override { }
    void unregister_all() override { }
};

class NoRawKeyObserver : public RawKeyObserver {
public:
    bool available() const override { return false; }
};

class NoKeyInjector : public KeyInjector {
public:
    bool available() const override { return false; }
    void send_paste(Done done) override
    {
        if (done)
            QTimer::singleShot(0, this, [done] { done(false); });
    }
};

class NoFocusedWindow : public FocusedWindow {
public:
    bool available() const override { return false; }
    bool remember() override { return false; }
    bool restore() override { return false; }
    void forget() override { }
};

class NoKeyboardLayout : public KeyboardLayout {
public:
    bool available() const override { return false; }
    QString current_label() const override { return QStringLiteral("ЯЗ"); }
    void toggle() override { }
};

class NoSoundPlayer : public SoundPlayer {
public:
    bool available() const override { return false; }
    void play(const QString& wav_path) override
    {
        QTimer::singleShot(0, this, [this, wav_path] { emit finished(wav_path, false); });
    }
};

class NoFileReveal : public FileReveal {
public:
    bool available() const override { return false; }
    bool reveal(const QString&) override { return false; }
};

} // namespace

std::unique_ptr<GlobalHotkeys> make_unavailable_global_hotkeys()
{
    return std::make_unique<NoGlobalHotkeys>();
}
std::unique_ptr<RawKeyObserver> make_unavailable_raw_key_observer()
{
    return std::make_unique<NoRawKeyObserver>();
}
std::unique_ptr<KeyInjector> make_unavailable_key_injector()
{
    return std::make_unique<NoKeyInjector>();
}
std::unique_ptr<FocusedWindow> make_unavailable_focused_window()
{
    return std::make_unique<NoFocusedWindow>();
}
std::unique_ptr<KeyboardLayout> make_unavailable_keyboard_layout()
{
    return std::make_unique<NoKeyboardLayout>();
}
std::unique_ptr<SoundPlayer> make_unavailable_sound_player()
{
    return std::make_unique<NoSoundPlayer>();
}
std::unique_ptr<FileReveal> make_unavailable_file_reveal()
{
    return std::make_unique<NoFileReveal>();
}

} // namespace vexlo
