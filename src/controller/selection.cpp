#include "controller/selection.h"

#include "history/history_store.h"

#include <QStringList>

namespace vexlo {

Selection::Selection(HistoryStore& store, QObject* parent)
    : QObject(parent)
    , _store(store)
{
}

QString Selection::item_key(const ClipItem& item) const
{
    return _store.storage_key_of(const_cast<ClipItem&>(item));
}

ClipItems Selection::selected_items() const
{
    ClipItems items;
    if (_keys.isEmpty())
        return items;
    for (const ClipItemPtr& item : _store.items)
        if (item && _keys.contains(item_key(*item)))
            items.append(item);
    return items;
}

void Selection::start_multi_select(const ClipItemPtr& item)
{
    if (!item)
        return;
    _mode = true;
    _keys = {item_key(*item)};
    emit changed();
}

void Selection::toggle_item_selection(const ClipItemPtr& item, bool selected)
{
    if (!_mode || !item)
        return;
    const QString key = item_key(*item);
    if (selected)
        _keys.insert(key);
    else
        _keys.remove(key);
    emit changed();
}

void Selection::clear_selection()
{
    clear();
    emit changed();
}

void Selection::clear()
{
    _mode = false;
    _keys.clear();
}

bool Selection::keep_present()
{
    if (_keys.isEmpty())
        return false;
    QSet<QString> present;
    for (const ClipItemPtr& item : _store.items)
        if (item)
            present.insert(item_key(*item));
    const qsizetype before = _keys.size();
    _keys.intersect(present);
    return _keys.size() != before;
}

SelectionBarState Selection::selection_bar_state(bool compact) const
{
    SelectionBarState state;
    const ClipItems items = selected_items();
    state.count = int(items.size());
    for (const ClipItemPtr& item : items) {
        if (item->kind == ClipKind::text)
            ++state.text_count;
        else if (item->kind == ClipKind::image)
            ++state.image_count;
        else if (item->kind == ClipKind::attachment)
            ++state.file_count;
    }
    state.visible = _mode;

    QStringList short_parts;
    QStringList long_parts;
    if (state.text_count > 0) {
        short_parts << QStringLiteral("Т: %1").arg(state.text_count);
        long_parts << QStringLiteral("текстов: %1").arg(state.text_count);
    }
    if (state.image_count > 0) {
        short_parts << QStringLiteral("И: %1").arg(state.image_count);
        long_parts << QStringLiteral("изображений: %1").arg(state.image_count);
    }
    if (state.file_count > 0) {
        short_parts << QStringLiteral("Ф: %1").arg(state.file_count);
        long_parts << QStringLiteral("файлов: %1").arg(state.file_count);
    }
    const QString prefix = QStringLiteral("Выбрано: ");
    const QString separator = QStringLiteral(" · ");
    const QString count = QString::number(state.count);
    if (compact)
        state.label = prefix + count;
    else
        state.label = prefix + (short_parts.isEmpty() ? count : short_parts.join(separator));
    state.label_tool_tip = prefix + (long_parts.isEmpty() ? count : long_parts.join(separator));

    state.copy_text = compact ? QStringLiteral("Копировать") : QStringLiteral("Копировать всё");
    state.copy_width = compact ? 96 : 112;
    state.copy_tool_tip = QStringLiteral("Копировать выбранное");
    state.copy_enabled = state.count > 0;

    state.download_visible = state.image_count > 0 || state.file_count > 0;
    state.download_text = compact ? QString() : QStringLiteral("Скачать");
    state.download_width = compact ? 34 : 82;
    state.download_tool_tip = QStringLiteral("Скачать выбранные файлы");

    state.cancel_text = compact ? QString() : QStringLiteral("Отмена");
    state.cancel_width = compact ? 34 : 76;
    state.cancel_tool_tip = QStringLiteral("Отменить выбор");
    return state;
}

} // namespace vexlo
