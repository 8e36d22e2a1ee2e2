#pragma once

#include "common/preference_values.h"
#include "controller/quick_paste_model.h"
#include "history/clip_item.h"
#include "ui/look/styled_menu.h"

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vexlo {

// The colours of the popup in a theme.
struct QuickPastePalette {
    QColor panel, raised, hover, text, muted, border, divider;
    QColor shadow; // the panel's drop shadow
    QColor icon; // icons of the inactive tabs and the small buttons
};
QuickPastePalette quick_paste_palette(Theme theme);
// The popup's own style sheet, built from the palette.
QString quick_paste_style(Theme theme);

// The quick paste popup at the cursor: a frameless popup window that draws its widget-free model (tabs,
// search, pages of eight rows with a highlighted row) and turns clicks and keys into its notifications.
// Closing deletes it.
class QuickPastePopup : public QFrame {
    Q_OBJECT

public:
    QuickPastePopup(const ClipItems& items, Theme theme, QWidget* parent = nullptr);
    ~QuickPastePopup() override;

    QuickPasteModel& model() { return _model; }
    Theme theme() const { return _theme; }

    QLineEdit* search = nullptr;
    // Hidden unless the main window shows it.
    QPushButton* language_button = nullptr;
    QHash<ViewKind, QPushButton*> tab_buttons; // kind → tab

    void set_filter(ViewKind kind);
    void search_changed();
    void change_page(int direction);
    ClipItems filtered_items() const { return _model.filtered_items(); }
    void render_items();
    void clear_rows();
    QWidget* make_row(const ClipItemPtr& item, bool highlighted);
    QPixmap item_pixmap(const ClipItem& item, int size) const;
    QString item_title(const ClipItem& item) const { return QuickPasteModel::item_title(item); }
    QString item_meta(const ClipItem& item) const { return _model.item_meta(item); }
    void toggle_favorite(const ClipItemPtr& item);
    void show_item_menu(const ClipItemPtr& item, QWidget* anchor);
    // Gets the popup ready to open at once without showing it: styled, its window created and laid out at
    // `size`. Opening then only places and maps it.
    void prepare(QSize size);
    // A new copy of the history, on the tab "all", for a prepared popup whose history changed meanwhile.
    void set_items(const ClipItems& items);
    // Sizes, places (at the cursor, on the screen under it) and shows the popup, focus in the search.
    void show_at_cursor();
    void show_at(QPoint cursor);

    // The open row menu, or null.
    StyledMenu* item_menu() const { return _item_menu; }
    // The rows now shown, top to bottom.
    const QList<QWidget*>& rows() const { return _rows; }

signals:
    void item_requested(const vexlo::ClipItemPtr& item);
    void copy_requested(const vexlo::ClipItemPtr& item);
    void favorite_requested(const vexlo::ClipItemPtr& item, bool favorite);
    void settings_requested();
    void clear_requested();
    // From the destructor, while the popup is still whole: its owners let go of it here rather than on
    // QObject::destroyed, which comes when only a QWidget is left of it.
    void discarded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void build_search_row(QVBoxLayout* layout);
    void build_tabs(QVBoxLayout* layout);
    void build_footer(QVBoxLayout* layout);
    void update_tab_icons();
    // Handles a key wherever the focus is (`in_search`: the search field has it); true when used.
    bool handle_key(QKeyEvent* event, bool in_search);
    void update_highlight();

    Theme _theme;
    QuickPastePalette _palette;
    QuickPasteModel _model;
    QWidget* _panel = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _list = nullptr;
    QVBoxLayout* _list_layout = nullptr;
    QList<QWidget*> _rows;
    QLabel* _count_label = nullptr;
    QLabel* _page_label = nullptr;
    QPushButton* _previous_button = nullptr;
    QPushButton* _next_button = nullptr;
    QPushButton* _settings_button = nullptr;
    QPushButton* _clear_button = nullptr;
    QPointer<StyledMenu> _item_menu;
};

} // namespace vexlo
