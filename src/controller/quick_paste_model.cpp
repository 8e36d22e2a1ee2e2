#include "controller/quick_paste_model.h"

#include "analysis/display_format.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace vexlo {
namespace {

const QString separator = QStringLiteral("  ·  ");

bool newer_first(const ClipItemPtr& a, const ClipItemPtr& b)
{
    if (a->created != b->created)
        return a->created > b->created;
    const QString& tie_a = a->server_id.isEmpty() ? a->digest : a->server_id;
    const QString& tie_b = b->server_id.isEmpty() ? b->digest : b->server_id;
    return tie_a > tie_b;
}

QString extension_of(const ClipItem& item, const QString& fallback)
{
    const QString name = item.original_name.isEmpty() ? item.content : item.original_name;
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? fallback : QLatin1Char('.') + suffix.toUpper();
}

} // namespace

QuickPasteModel::QuickPasteModel(const ClipItems& items)
    : time_text([](double created) { return format_card_time(created); })
    , computer_name(qEnvironmentVariable("COMPUTERNAME").trimmed())
    , _items(items)
{
    _items.removeAll(nullptr);
    std::stable_sort(_items.begin(), _items.end(), newer_first);
    update_filtered();
}

void QuickPasteModel::set_filter(ViewKind kind)
{
    _filter = kind;
    _page = 0;
    _highlight = 0;
    update_filtered();
}

void QuickPasteModel::set_search(const QString& text)
{
    _search = text;
    _page = 0;
    _highlight = 0;
    update_filtered();
}

int QuickPasteModel::current_page() const
{
    return page().page;
}

void QuickPasteModel::change_page(int direction)
{
    const int pages = page().pages;
    _page = std::clamp(current_page() + direction, 0, pages - 1);
    _highlight = 0;
}

QuickPasteModel::Page QuickPasteModel::page() const
{
    Page result;
    result.total = int(_filtered.size());
    result.pages = std::max(1, (result.total + page_size - 1) / page_size);
    result.page = std::clamp(_page, 0, result.pages - 1);
    const int start = result.page * page_size;
    const int end = std::min(result.total, start + page_size);
    result.rows = _filtered.mid(start, end - start);
    result.count_label = result.total > 0 ? QStringLiteral("%1–%2 из %3").arg(start + 1).arg(end).arg(result.total)
                                          : QStringLiteral("0 из 0");
    result.page_label = QStringLiteral("%1/%2").arg(result.page + 1).arg(result.pages);
    result.previous_enabled = result.page > 0;
    result.next_enabled = result.page + 1 < result.pages;
    return result;
}

int QuickPasteModel::highlighted_row() const
{
    const qsizetype rows = page().rows.size();
    return rows == 0 ? -1 : std::clamp(_highlight, 0, int(rows) - 1);
}

ClipItemPtr QuickPasteModel::highlighted_item() const
{
    const int row = highlighted_row();
    return row < 0 ? nullptr : page().rows.at(row);
}

bool QuickPasteModel::move_highlight(int delta)
{
    const Page current = page();
    if (current.rows.isEmpty())
        return false;
    const int absolute = current.page * page_size + highlighted_row() + delta;
    if (absolute < 0 || absolute >= current.total)
        return false;
    _page = absolute / page_size;
    _highlight = absolute % page_size;
    return true;
}

QuickPasteModel::KeyCommand QuickPasteModel::key_command(int key, int modifiers, const QString& text)
{
    const int mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (key) {
    case Qt::Key_Up:
        return {mods == 0 ? KeyAction::highlight_up : KeyAction::none};
    case Qt::Key_Down:
        return {mods == 0 ? KeyAction::highlight_down : KeyAction::none};
    case Qt::Key_PageUp:
        return {mods == 0 ? KeyAction::page_previous : KeyAction::none};
    case Qt::Key_PageDown:
        return {mods == 0 ? KeyAction::page_next : KeyAction::none};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == 0)
            return {KeyAction::paste};
        return {mods == Qt::ControlModifier ? KeyAction::copy : KeyAction::none};
    case Qt::Key_Escape:
        return {KeyAction::close};
    default:
        break;
    }
    if (mods == Qt::AltModifier && key >= Qt::Key_1 && key <= Qt::Key_8)
        return {KeyAction::paste_row, key - Qt::Key_1};
    // Printable text without a command modifier (Shift and AltGr give letters too).
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) == 0 && (mods & Qt::AltModifier) == 0 && !text.isEmpty()
        && text.at(0).isPrint())
        return {KeyAction::type};
    return {};
}

QString QuickPasteModel::item_name(const ClipItem& item)
{
    if (!item.original_name.isEmpty())
        return item.original_name;
    return QFileInfo(item.content).fileName();
}

QString QuickPasteModel::item_title(const ClipItem& item)
{
    if (item.kind == ClipKind::text) {
        const QString line = item.content.simplified();
        if (line.isEmpty())
            return QStringLiteral("Пустой текст");
        if (line.size() > title_length)
            return line.left(title_length) + QStringLiteral("…");
        return line;
    }
    const QString name = item_name(item);
    return name.isEmpty() ? QStringLiteral("Файл") : name;
}

QString QuickPasteModel::item_meta(const ClipItem& item) const
{
    const QString device = !item.source_device.isEmpty() ? item.source_device
        : !computer_name.isEmpty()                       ? computer_name
                                                         : QStringLiteral("Это устройство");
    const QString tail = time_text(item.created) + separator + device;
    if (item.kind == ClipKind::text)
        return QStringLiteral("%1 симв.").arg(item.content.size()) + separator + tail;
    if (item.kind == ClipKind::attachment)
        return format_bytes(double(item.size_bytes)) + separator + extension_of(item, QStringLiteral(".FILE"))
            + separator + tail;
    // An image: its dimensions from the file's header, its size on disk.
    const QFileInfo file(item.content);
    const QSize size = item.content.isEmpty() ? QSize() : QImageReader(item.content).size();
    const QString dimensions = size.isValid() ? QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())
                                              : QStringLiteral("Изображение");
    const qint64 bytes = file.isFile() ? file.size() : item.size_bytes;
    return dimensions + separator + format_bytes(double(bytes)) + separator + extension_of(item, QStringLiteral(".IMG"))
        + separator + tail;
}

QRect QuickPasteModel::popup_geometry(QPoint cursor, std::optional<QRect> area)
{
    const QRect available = area && area->isValid() ? *area : QRect(0, 0, 900, 700);
    const int width = std::min(410, std::max(360, available.width() - 20));
    const int height = std::min(320, std::max(280, available.height() - 20));
    const int x = std::min(std::max(cursor.x() + 10, available.left() + 8), available.right() - width - 8);
    const int y = std::min(std::max(cursor.y() + 10, available.top() + 8), available.bottom() - height - 8);
    return {x, y, width, height};
}

void QuickPasteModel::update_filtered()
{
    const QString query = _search.trimmed().toCaseFolded();
    _filtered.clear();
    for (const ClipItemPtr& item : std::as_const(_items)) {
        if (keeps(*item, query))
            _filtered.append(item);
    }
}

bool QuickPasteModel::keeps(const ClipItem& item, const QString& query) const
{
    if (_filter == ViewKind::favorite) {
        if (!item.is_favorite)
            return false;
    } else if (const std::optional<ClipKind> kind = clip_kind_of(_filter); kind && item.kind != *kind) {
        return false;
    }
    if (query.isEmpty())
        return true;
    const bool text = item.kind == ClipKind::text;
    QString haystack;
    haystack.reserve((text ? item.content.size() : 0) + item.original_name.size() + item.source_device.size() + 64);
    if (text)
        haystack += item.content;
    haystack += QLatin1Char(' ') + item.original_name;
    if (!text)
        haystack += QLatin1Char(' ') + QFileInfo(item.content).fileName();
    haystack += QLatin1Char(' ') + item.source_device;
    return haystack.toCaseFolded().contains(query);
}

} // namespace vexlo
