#pragma once

#include "history/clip_item.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace vexlo {

class HistoryStore;

// What the selection bar shows for the current selection.
struct SelectionBarState {
    bool visible = false;
    int count = 0;
    int text_count = 0;
    int image_count = 0;
    int file_count = 0;
    QString label;
    QString label_tool_tip;
    QString copy_text;
    int copy_width = 0;
    QString copy_tool_tip;
    bool copy_enabled = false;
    bool download_visible = false;
    QString download_text;
    int download_width = 0;
    QString download_tool_tip;
    QString cancel_text;
    int cancel_width = 0;
    QString cancel_tool_tip;
};

// The multi-selection of history entries: a mode that starts from one entry, while which a click on an
// entry toggles it. Entries are held by their item keys (storage keys), so a key whose entry is gone
// matches nothing and switching views keeps the selection.
class Selection : public QObject {
    Q_OBJECT

public:
    explicit Selection(HistoryStore& store, QObject* parent = nullptr);

    bool mode() const { return _mode; }
    void set_mode(bool on) { _mode = on; }
    const QSet<QString>& keys() const { return _keys; }
    bool contains(const QString& item_key) const { return _keys.contains(item_key); }
    bool empty() const { return _keys.isEmpty(); }
    int size() const { return int(_keys.size()); }
    void insert(const QString& item_key) { _keys.insert(item_key); }
    void remove(const QString& item_key) { _keys.remove(item_key); }
    // The bar is shown exactly in selection mode, also with nothing chosen.
    bool bar_visible() const { return _mode; }

    QString item_key(const ClipItem& item) const;
    bool is_selected(const ClipItem& item) const { return _keys.contains(item_key(item)); }
    // The selected entries in the store's order (not in the order of selection).
    ClipItems selected_items() const;

    // --- Intentions (each announces `changed`) ---
    // Selection mode with exactly this entry chosen.
    void start_multi_select(const ClipItemPtr& item);
    // Outside selection mode nothing happens.
    void toggle_item_selection(const ClipItemPtr& item, bool selected);
    // Ends the mode and empties the selection.
    void clear_selection();

    // Leaves selection mode and forgets every chosen entry, without announcing it.
    void clear();
    // Forgets the keys of entries that are no longer in the history; true when any was dropped.
    bool keep_present();
    bool keep_present(HistoryStore&) { return keep_present(); }

    // The bar's contents in the compact or the expanded layout.
    SelectionBarState selection_bar_state(bool compact) const;

signals:
    // The mode or the chosen entries changed: the views must show the new selection.
    void changed();

private:
    HistoryStore& _store;
    bool _mode = false;
    QSet<QString> _keys;
};

} // namespace vexlo
