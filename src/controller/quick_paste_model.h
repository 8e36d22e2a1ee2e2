#pragma once

#include "common/view_kind.h"
#include "history/clip_item.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace vexlo {

// What the quick paste popup shows, without a widget: its own sorted copy of the history taken at
// opening (entries added later do not appear, so paging stays put while the cloud changes the store),
// the kind tab, the search, pages of eight, the highlighted row, the rows' titles and meta lines, the
// keyboard map and the placement at the cursor. The popup only draws it.
class QuickPasteModel {
public:
    static constexpr int page_size = 8;
    static constexpr int title_length = 88;

    // Newest first by creation time; ties by server id (else digest), larger first.
    explicit QuickPasteModel(const ClipItems& items);

    const ClipItems& items() const { return _items; }

    // The kind tab; page 0.
    void set_filter(ViewKind kind);
    ViewKind current_filter() const { return _filter; }
    // A change of the search text; page 0.
    void set_search(const QString& text);
    const QString& search() const { return _search; }
    // Page + direction, not below 0 (nor beyond the last page); the highlight goes to the first row.
    void change_page(int direction);
    int current_page() const;

    // The sorted items that the tab and the search keep.
    const ClipItems& filtered_items() const { return _filtered; }
    // Filters again (a favourite changed while the favourites tab shows); the page stays where it can.
    void refilter() { update_filtered(); }

    struct Page {
        ClipItems rows; // at most eight
        int total = 0;
        int page = 0;
        int pages = 1;
        QString count_label; // "1–8 из 17", "0 из 0"
        QString page_label; // "1/3"
        bool previous_enabled = false;
        bool next_enabled = false;
    };
    Page page() const;

    // The highlighted row of the page (0 while it has rows, -1 on an empty page).
    int highlighted_row() const;
    ClipItemPtr highlighted_item() const;
    // Moves the highlight by `delta` rows, across page borders; false when it could not move.
    bool move_highlight(int delta);

    // What a key does in the popup, whichever of its widgets has the focus.
    enum class KeyAction {
        none, // the key is left to the focused widget (a button's Space, editing keys of the search)
        highlight_up,
        highlight_down,
        page_previous,
        page_next,
        paste, // the highlighted row
        copy, // the highlighted row, without pasting
        paste_row, // row `row` of the page (Alt+1 … Alt+8)
        close,
        type, // printable text that goes into the search field
    };
    struct KeyCommand {
        KeyAction action = KeyAction::none;
        int row = -1;
        bool operator==(const KeyCommand&) const = default;
    };
    // `key` is a Qt::Key, `modifiers` Qt::KeyboardModifiers, `text` the key's text.
    static KeyCommand key_command(int key, int modifiers, const QString& text);

    // One line, white space collapsed, cut to 88 characters plus "…"; "Пустой текст" when empty.
    // Images and attachments: their name, else "Файл".
    static QString item_title(const ClipItem& item);
    // "{length} симв.  ·  {time}  ·  {device}" and the image and attachment forms.
    QString item_meta(const ClipItem& item) const;
    // The display name of a non-text entry: `original_name`, else the file name of `content`.
    static QString item_name(const ClipItem& item);

    // The time of a meta line (format_card_time unless replaced).
    std::function<QString(double)> time_text;
    // The device of entries without a source device (COMPUTERNAME at construction).
    QString computer_name;

    // Where the popup opens: 10 pixels below and right of the cursor, pushed back into `area` (the
    // available area of the screen under the cursor; none: 900 × 700 at the origin) with 8 pixels to spare.
    static QRect popup_geometry(QPoint cursor, std::optional<QRect> area);

private:
    void update_filtered();
    bool keeps(const ClipItem& item, const QString& query) const;

    ClipItems _items;
    ClipItems _filtered;
    ViewKind _filter = ViewKind::all;
    QString _search;
    int _page = 0;
    int _highlight = 0;
};

} // namespace vexlo
