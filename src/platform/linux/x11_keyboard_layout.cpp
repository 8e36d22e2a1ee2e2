// The Russian / English (US) switch on X11: the groups of the XKB keymap are named by the layout list
// the keymap was made from (the root window's _XKB_RULES_NAMES, as setxkbmap and the desktops write it),
// else by the groups' own names; XkbLockGroup makes a group active for every program.

#include "platform/keyboard_layout.h"
#include "platform/unavailable_backends.h"
#include "x11_session.h"

#include <QByteArray>
#include <QList>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vexlo {
namespace {

enum class Language { other, russian, english_us };

class X11KeyboardLayout : public KeyboardLayout {
public:
    explicit X11KeyboardLayout(Display* display)
        : _display(display)
    {
    }

    bool available() const override { return true; }

    QString current_label() const override
    {
        const QList<Language> groups = group_languages();
        if (!groups.contains(Language::russian) || !groups.contains(Language::english_us))
            return QStringLiteral("ЯЗ");
        const int group = x11::active_group(_display);
        const Language active = group < groups.size() ? groups.at(group) : Language::other;
        if (active == Language::russian)
            return QStringLiteral("RU");
        if (active == Language::english_us)
            return QStringLiteral("EN");
        return QStringLiteral("ЯЗ");
    }

    void toggle() override
    {
        const QList<Language> groups = group_languages();
        const int russian = int(groups.indexOf(Language::russian));
        const int english = int(groups.indexOf(Language::english_us));
        if (russian < 0 || english < 0)
            return;
        const int target = x11::active_group(_display) == russian ? english : russian;
        XkbLockGroup(_display, XkbUseCoreKbd, unsigned(target));
        XSync(_display, False);
    }

private:
    QList<Language> group_languages() const
    {
        QList<Language> groups;
        const QList<QByteArray> names = rules_names();
        if (names.size() >= 4) {
            const QList<QByteArray> layouts = names.at(2).split(',');
            const QList<QByteArray> variants = names.at(3).split(',');
            for (qsizetype i = 0; i < layouts.size() && !names.at(2).isEmpty(); ++i) {
                const QByteArray layout = layouts.at(i).trimmed();
                const QByteArray variant = i < variants.size() ? variants.at(i).trimmed() : QByteArray();
                if (layout == "ru")
                    groups.append(Language::russian);
                else if (layout == "us" && (variant.isEmpty() || variant == "basic"))
                    groups.append(Language::english_us);
                else
                    groups.append(Language::other);
            }
        }
        if (!groups.isEmpty())
            return groups;
        return group_names_languages();
    }

    // The root window's _XKB_RULES_NAMES: rules, model, layouts, variants and options, each ended by NUL.
    QList<QByteArray> rules_names() const
    {
        QList<QByteArray> names;
        const Atom property = XInternAtom(_display, "_XKB_RULES_NAMES", True);
        if (property == 0)
            return names;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(_display, DefaultRootWindow(_display), property, 0, 1024, False, XA_STRING, &type,
                &format, &count, &remaining, &data)
                == Success
            && data && format == 8) {
            names = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count)).split('\0');
        }
        if (data)
            XFree(data);
        return names;
    }

    // Without the rules property: the descriptive group names of the keymap.
    QList<Language> group_names_languages() const
    {
        QList<Language> groups;
        XkbDescPtr keyboard = XkbAllocKeyboard();
        if (!keyboard)
            return groups;
        if (XkbGetNames(_display, XkbGroupNamesMask, keyboard) == Success && keyboard->names) {
            XkbGetControls(_display, XkbGroupsWrapMask, keyboard);
            const int count = keyboard->ctrls ? keyboard->ctrls->num_groups : XkbNumKbdGroups;
            for (int group = 0; group < count; ++group) {
                const Atom atom = keyboard->names->groups[group];
                if (atom == 0)
                    break;
                char* name = XGetAtomName(_display, atom);
                const QByteArray text(name ? name : "");
                XFree(name);
                if (text.startsWith("Russian"))
                    groups.append(Language::russian);
                else if (text == "English (US)")
                    groups.append(Language::english_us);
                else
                    groups.append(Language::other);
            }
        }
        XkbFreeKeyboard(keyboard, 0, True);
        return groups;
    }

    Display* _display;
};

} // namespace

std::unique_ptr<KeyboardLayout> open_keyboard_layout()
{
    Display* display = x11::qt_display();
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!display || !XkbQueryExtension(display, &opcode, &event, &error, &major, &minor))
        return make_unavailable_keyboard_layout();
    return std::make_unique<X11KeyboardLayout>(display);
}

} // namespace vexlo
