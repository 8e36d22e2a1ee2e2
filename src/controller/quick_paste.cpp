#include "controller/quick_paste.h"

#include "cloud/cloud_sync.h"
#include "controller/interface_sounds.h"
#include "history/history_store.h"
#include "platform/keyboard_layout.h"

#include <QDateTime>

namespace vexlo {

QuickPaste::QuickPaste(HistoryStore& store, CloudSync& cloud, UiSounds& sounds, KeyboardLayout& layout, QObject* parent)
    : QObject(parent)
    , now([] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; })
    , _store(store)
    , _cloud(cloud)
    , _sounds(sounds)
    , _layout(layout)
{
}

void QuickPaste::quick_paste_item(const ClipItemPtr& item)
{
    if (!item)
        return;
    if (hooks.paste_item)
        hooks.paste_item(item);
    else
        copy_item(item);
}

void QuickPaste::popup_dismissed()
{
    if (hooks.restore_focus)
        hooks.restore_focus();
}

void QuickPaste::copy_item(const ClipItemPtr& item)
{
    if (item && hooks.copy_item)
        hooks.copy_item(item);
}

void QuickPaste::set_favorite(const ClipItemPtr& item, bool favorite)
{
    if (!item)
        return;
    if (hooks.set_favorite)
        hooks.set_favorite(item, favorite);
    else
        set_local_favorite(item, favorite);
}

void QuickPaste::set_local_favorite(const ClipItemPtr& item, bool favorite)
{
    if (!item || !_store.items.contains(item))
        return;
    item->is_favorite = favorite;
    if (favorite) {
        if (item->favorite_created <= 0)
            item->favorite_created = now();
    } else {
        item->favorite_hotkey.clear();
        item->favorite_created = 0;
    }
    _store.save();
    emit history_changed();
    _sounds.play_ui_sound(favorite ? UiSound::success : UiSound::remove);
    if (!item->server_id.isEmpty())
        _cloud.set_favorite(item->server_id, favorite);
}

QString QuickPaste::current_keyboard_language_label() const
{
    return _layout.available() ? _layout.current_label() : QStringLiteral("ЯЗ");
}

void QuickPaste::toggle_keyboard_language()
{
    if (_layout.available())
        _layout.toggle();
}

QString QuickPaste::clear_all_title()
{
    return QStringLiteral("Очистить историю");
}

QString QuickPaste::clear_all_question()
{
    // Favourites stay, here and on the service, so the question says so.
    return QStringLiteral("Удалить все тексты, изображения и файлы из истории?\n"
                          "Избранные записи сохранятся. Это действие нельзя отменить.");
}

void QuickPaste::clear_all()
{
    _cloud.delete_clips(QStringLiteral("all"));
    _store.begin_batch();
    for (const ClipKind kind : {ClipKind::text, ClipKind::image, ClipKind::attachment})
        _store.clear(kind);
    _store.end_batch();
    emit history_changed();
    _sounds.play_ui_sound(UiSound::remove);
}

} // namespace vexlo
