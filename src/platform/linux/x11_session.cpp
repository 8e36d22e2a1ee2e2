#include "x11_session.h"

#include <QGuiApplication>

#include <algorithm>

// Xlib defines macros (Bool, Status, None, ...) that clash with Qt's names: include it after Qt.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vexlo::x11 {

Display* qt_display()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

xcb_connection_t* qt_connection()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

unsigned long qt_root_window()
{
    Display* display = qt_display();
    return display ? DefaultRootWindow(display) : 0;
}

namespace {

struct KeyPair {
    unsigned long keysym;
    int key;
};

// Keys with names of their own; Latin-1 characters are handled apart.
const KeyPair named_keys[] = {
    {XK_Control_L, Qt::Key_Control},
    {XK_Control_R, Qt::Key_Control},
    {XK_Shift_L, Qt::Key_Shift},
    {XK_Shift_R, Qt::Key_Shift},
    {XK_Alt_L, Qt::Key_Alt},
    {XK_Alt_R, Qt::Key_Alt},
    {XK_Meta_L, Qt::Key_Meta},
    {XK_Meta_R, Qt::Key_Meta},
    {XK_Super_L, Qt::Key_Meta},
    {XK_Super_R, Qt::Key_Meta},
    {XK_ISO_Level3_Shift, Qt::Key_AltGr},
    {XK_Print, Qt::Key_Print},
    {XK_Escape, Qt::Key_Escape},
    {XK_Tab, Qt::Key_Tab},
    {XK_ISO_Left_Tab, Qt::Key_Backtab},
    {XK_BackSpace, Qt::Key_Backspace},
    {XK_Return, Qt::Key_Return},
    {XK_KP_Enter, Qt::Key_Enter},
    {XK_Insert, Qt::Key_Insert},
    {XK_Delete, Qt::Key_Delete},
    {XK_Pause, Qt::Key_Pause},
    {XK_Home, Qt::Key_Home},
    {XK_End, Qt::Key_End},
    {XK_Left, Qt::Key_Left},
    {XK_Up, Qt::Key_Up},
    {XK_Right, Qt::Key_Right},
    {XK_Down, Qt::Key_Down},
    {XK_Prior, Qt::Key_PageUp},
    {XK_Next, Qt::Key_PageDown},
    {XK_Caps_Lock, Qt::Key_CapsLock},
    {XK_Num_Lock, Qt::Key_NumLock},
    {XK_Scroll_Lock, Qt::Key_ScrollLock},
    {XK_Menu, Qt::Key_Menu},
};

} // namespace

unsigned long keysym_of_qt_key(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + unsigned(key - Qt::Key_F1);
    if (key >= 0x20 && key <= 0x7e) // Latin-1 keysyms are the characters; letters in lower case
        return (key >= 'A' && key <= 'Z') ? unsigned(key - 'A' + 'a') : unsigned(key);
    for (const KeyPair& pair : named_keys) {
        if (pair.key == key)
            return pair.keysym;
    }
    return 0;
}

int qt_key_of_keysym(unsigned long keysym)
{
    if (keysym >= XK_F1 && keysym <= XK_F35)
        return Qt::Key_F1 + int(keysym - XK_F1);
    if (keysym >= 0x20 && keysym <= 0x7e)
        return (keysym >= 'a' && keysym <= 'z') ? int(keysym - 'a' + 'A') : int(keysym);
    for (const KeyPair& pair : named_keys) {
        if (pair.keysym == keysym)
            return pair.key;
    }
    return Qt::Key_unknown;
}

std::vector<unsigned char> keycodes_of_keysym(Display* display, unsigned long keysym, int preferred_group)
{
    std::vector<unsigned char> preferred, others;
    if (!display || keysym == 0)
        return preferred;
    XkbDescPtr keymap = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keymap)
        return preferred;
    for (int keycode = keymap->min_key_code; keycode <= keymap->max_key_code; ++keycode) {
        const int groups = XkbKeyNumGroups(keymap, keycode);
        bool found = false, in_preferred = false;
        for (int group = 0; group < groups; ++group) {
            const int levels = std::min(2, int(XkbKeyGroupWidth(keymap, keycode, group)));
            for (int level = 0; level < levels; ++level) {
                if (XkbKeySymEntry(keymap, keycode, level, group) == keysym) {
                    found = true;
                    in_preferred = in_preferred || group == preferred_group;
                }
            }
        }
        if (found)
            (in_preferred ? preferred : others).push_back((unsigned char)keycode);
    }
    XkbFreeKeyboard(keymap, 0, True);
    preferred.insert(preferred.end(), others.begin(), others.end());
    return preferred;
}

int active_group(Display* display)
{
    XkbStateRec state {};
    if (!display || XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return 0;
    return state.group;
}

ModifierMasks modifier_masks(Display* display)
{
    ModifierMasks masks;
    if (!display)
        return masks;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return masks;
    XkbDescPtr keymap = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    unsigned meta_fallback = 0;
    for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
            if (keycode == 0 || !keymap || keycode < keymap->min_key_code || keycode > keymap->max_key_code
                || XkbKeyNumGroups(keymap, keycode) == 0)
                continue;
            const unsigned mask = 1u << modifier;
            for (int level = 0; level < int(XkbKeyGroupWidth(keymap, keycode, 0)); ++level) {
                switch (XkbKeySymEntry(keymap, keycode, level, 0)) {
                case XK_Alt_L:
                case XK_Alt_R:
                    masks.alt = masks.alt ? masks.alt : mask;
                    break;
                case XK_Super_L:
                case XK_Super_R:
                    masks.meta = masks.meta ? masks.meta : mask;
                    break;
                case XK_Meta_L:
                case XK_Meta_R:
                    // Often the shifted Alt key; the Windows key (Super) is Qt's Meta where it exists.
                    meta_fallback = meta_fallback ? meta_fallback : mask;
                    break;
                case XK_Num_Lock:
                    masks.num_lock = mask;
                    break;
                case XK_Scroll_Lock:
                    masks.scroll_lock = mask;
                    break;
                default:
                    break;
                }
            }
        }
    }
    XFreeModifiermap(map);
    if (keymap)
        XkbFreeKeyboard(keymap, 0, True);
    if (masks.alt == 0)
        masks.alt = Mod1Mask;
    if (masks.meta == 0)
        masks.meta = meta_fallback && meta_fallback != masks.alt ? meta_fallback : unsigned(Mod4Mask);
    return masks;
}

} // namespace vexlo::x11
