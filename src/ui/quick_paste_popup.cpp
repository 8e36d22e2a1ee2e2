// The quick paste popup's frame: search row, tabs, the list of rows, the footer, keys and placement.

#include "ui/quick_paste_popup.h"

#include "ui/look/compositor_fit.h"
#include "ui/look/icons.h"
#include "ui/look/styled_menu.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace vexlo {
namespace {

struct TabEntry {
    ViewKind kind;
    const char* tip;
    const char* icon;
};
const TabEntry tab_entries[]
    = {{ViewKind::all, "Все", "grid"}, {ViewKind::text, "Текст", "text"}, {ViewKind::image, "Изображения", "image"},
        {ViewKind::attachment, "Файлы", "file"}, {ViewKind::favorite, "Избранное", "star"}};

QPushButton* small_button(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

QuickPastePopup::QuickPastePopup(const ClipItems& items, Theme theme, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , _theme(theme)
    , _palette(quick_paste_palette(theme))
    , _model(items)
{
    setObjectName(QStringLiteral("quickPasteWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(quick_paste_style(theme));
    build();
    fit_window_to_compositor(this, _panel, 15);
    set_filter(ViewKind::all);
}

QuickPastePopup::~QuickPastePopup()
{
    emit discarded();
}

void QuickPastePopup::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(9, 9, 9, 9);
    _panel = new QFrame(this);
    _panel->setObjectName(QStringLiteral("quickPastePanel"));
    auto* shadow = new QGraphicsDropShadowEffect(_panel);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 3);
    shadow->setColor(_palette.shadow);
    _panel->setGraphicsEffect(shadow);
    outer->addWidget(_panel);

    auto* layout = new QVBoxLayout(_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build_search_row(layout);
    build_tabs(layout);

    _scroll = new QScrollArea(_panel);
    _scroll->setObjectName(QStringLiteral("quickPasteScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _list = new QWidget(_scroll);
    _list->setObjectName(QStringLiteral("quickPasteList"));
    _list_layout = new QVBoxLayout(_list);
    _list_layout->setContentsMargins(0, 0, 0, 0);
    _list_layout->setSpacing(0);
    _scroll->setWidget(_list);
    layout->addWidget(_scroll, 1);

    build_footer(layout);
}

void QuickPastePopup::build_search_row(QVBoxLayout* layout)
{
    auto* wrap = new QWidget(_panel);
    wrap->setObjectName(QStringLiteral("quickPasteSearchWrap"));
    auto* row = new QHBoxLayout(wrap);
    row->setContentsMargins(9, 8, 9, 5);
    row->setSpacing(5);
    search = new QLineEdit(wrap);
    search->setObjectName(QStringLiteral("quickPasteSearch"));
    search->setPlaceholderText(QStringLiteral("Поиск по буферу"));
    search->setFixedHeight(32);
    search->addAction(make_ui_icon(QStringLiteral("search"), 19, _palette.icon, true), QLineEdit::LeadingPosition);
    search->installEventFilter(this);
    connect(search, &QLineEdit::textChanged, this, &QuickPastePopup::search_changed);
    row->addWidget(search, 1);
    language_button = small_button(QStringLiteral("quickPasteLanguage"), wrap);
    language_button->setText(QStringLiteral("ЯЗ"));
    language_button->setFixedSize(34, 32);
    language_button->hide();
    row->addWidget(language_button);
    layout->addWidget(wrap);
}

void QuickPastePopup::build_tabs(QVBoxLayout* layout)
{
    auto* tabs = new QWidget(_panel);
    tabs->setObjectName(QStringLiteral("quickPasteTabs"));
    tabs->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(tabs);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(tabs);
    group->setExclusive(true);
    for (const TabEntry& entry : tab_entries) {
        const ViewKind kind = entry.kind;
        QPushButton* tab = small_button(QStringLiteral("quickPasteTab"), tabs);
        tab->setCheckable(true);
        tab->setFixedHeight(37);
        tab->setToolTip(QString::fromUtf8(entry.tip));
        tab->setIconSize(QSize(17, 17));
        tab->setProperty("kind", view_kind_name(kind));
        tab->setProperty("iconKind", QString::fromLatin1(entry.icon));
        group->addButton(tab);
        row->addWidget(tab, 1);
        tab_buttons.insert(kind, tab);
        connect(tab, &QPushButton::clicked, this, [this, kind] { set_filter(kind); });
    }
    layout->addWidget(tabs);
}

void QuickPastePopup::build_footer(QVBoxLayout* layout)
{
    auto* footer = new QWidget(_panel);
    footer->setObjectName(QStringLiteral("quickPasteFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(9, 4, 9, 5);
    row->setSpacing(5);
    _settings_button = small_button(QStringLiteral("quickPasteFooterIcon"), footer);
    _settings_button->setIcon(make_ui_icon(QStringLiteral("settings"), 20, _palette.icon, true));
    _settings_button->setIconSize(QSize(20, 20));
    _settings_button->setFixedSize(30, 28);
    _settings_button->setToolTip(QStringLiteral("Настройки"));
    connect(_settings_button, &QPushButton::clicked, this, &QuickPastePopup::settings_requested);
    row->addWidget(_settings_button);
    _count_label = new QLabel(footer);
    _count_label->setObjectName(QStringLiteral("quickPasteCount"));
    row->addWidget(_count_label);
    row->addStretch(1);
    _previous_button = small_button(QStringLiteral("quickPastePageButton"), footer);
    _previous_button->setIcon(make_ui_icon(QStringLiteral("previous"), 15, _palette.icon, true));
    _previous_button->setIconSize(QSize(15, 15));
    _previous_button->setFixedSize(26, 26);
    _previous_button->setToolTip(QStringLiteral("Предыдущая страница"));
    connect(_previous_button, &QPushButton::clicked, this, [this] { change_page(-1); });
    row->addWidget(_previous_button);
    _page_label = new QLabel(footer);
    _page_label->setObjectName(QStringLiteral("quickPastePageLabel"));
    _page_label->setAlignment(Qt::AlignCenter);
    _page_label->setMinimumWidth(34);
    row->addWidget(_page_label);
    _next_button = small_button(QStringLiteral("quickPastePageButton"), footer);
    _next_button->setIcon(make_ui_icon(QStringLiteral("next"), 15, _palette.icon, true));
    _next_button->setIconSize(QSize(15, 15));
    _next_button->setFixedSize(26, 26);
    _next_button->setToolTip(QStringLiteral("Следующая страница"));
    connect(_next_button, &QPushButton::clicked, this, [this] { change_page(1); });
    row->addWidget(_next_button);
    _clear_button = small_button(QStringLiteral("quickPasteClear"), footer);
    _clear_button->setText(QStringLiteral("Очистить"));
    _clear_button->setFixedHeight(28);
    _clear_button->setIcon(make_ui_icon(QStringLiteral("trash"), 14, _palette.icon, true));
    _clear_button->setIconSize(QSize(14, 14));
    connect(_clear_button, &QPushButton::clicked, this, &QuickPastePopup::clear_requested);
    row->addWidget(_clear_button);
    layout->addWidget(footer);
}

void QuickPastePopup::set_filter(ViewKind kind)
{
    _model.set_filter(kind);
    if (QPushButton* tab = tab_buttons.value(_model.current_filter()))
        tab->setChecked(true);
    update_tab_icons();
    render_items();
}

void QuickPastePopup::update_tab_icons()
{
    for (auto it = tab_buttons.cbegin(); it != tab_buttons.cend(); ++it) {
        const bool active = it.key() == _model.current_filter();
        it.value()->setIcon(make_ui_icon(
            it.value()->property("iconKind").toString(), 17, active ? QColor("#6C4CFF") : _palette.icon, true));
    }
}

void QuickPastePopup::search_changed()
{
    _model.set_search(search->text());
    render_items();
}

void QuickPastePopup::change_page(int direction)
{
    _model.change_page(direction);
    render_items();
    _scroll->verticalScrollBar()->setValue(0);
}

void QuickPastePopup::clear_rows()
{
    while (QLayoutItem* entry = _list_layout->takeAt(0)) {
        if (QWidget* widget = entry->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete entry;
    }
    _rows.clear();
}

void QuickPastePopup::render_items()
{
    clear_rows();
    _model.refilter();
    const QuickPasteModel::Page page = _model.page();
    _count_label->setText(page.count_label);
    _page_label->setText(page.page_label);
    _previous_button->setEnabled(page.previous_enabled);
    _next_button->setEnabled(page.next_enabled);
    if (page.rows.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("Ничего не найдено"), _list);
        empty->setObjectName(QStringLiteral("quickPasteEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        _list_layout->addWidget(empty);
    } else {
        const int highlighted = _model.highlighted_row();
        for (qsizetype i = 0; i < page.rows.size(); ++i) {
            QWidget* row = make_row(page.rows.at(i), i == highlighted);
            _rows.append(row);
            _list_layout->addWidget(row);
        }
    }
    _list_layout->addStretch(1);
}

void QuickPastePopup::update_highlight()
{
    const int highlighted = _model.highlighted_row();
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        QWidget* row = _rows.at(i);
        const bool on = i == highlighted;
        if (row->property("highlighted").toBool() == on)
            continue;
        row->setProperty("highlighted", on);
        row->style()->unpolish(row);
        row->style()->polish(row);
        row->update();
    }
    if (highlighted >= 0 && highlighted < _rows.size())
        _scroll->ensureWidgetVisible(_rows.at(highlighted), 0, 0);
}

void QuickPastePopup::toggle_favorite(const ClipItemPtr& item)
{
    if (!item)
        return;
    emit favorite_requested(item, !item->is_favorite);
    render_items();
}

void QuickPastePopup::show_item_menu(const ClipItemPtr& item, QWidget* anchor)
{
    if (!item)
        return;
    auto* menu = new StyledMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Вставить"), this, [this, item] { emit item_requested(item); });
    menu->addAction(QStringLiteral("Копировать в буфер"), this, [this, item] { emit copy_requested(item); });
    menu->addAction(item->is_favorite ? QStringLiteral("Убрать из избранного") : QStringLiteral("Добавить в избранное"),
        this, [this, item] { toggle_favorite(item); });
    _item_menu = menu;
    const QPoint corner = anchor ? anchor->mapToGlobal(anchor->rect().topRight()) : QCursor::pos();
    menu->popup(corner);
}

void QuickPastePopup::prepare(QSize size)
{
    resize(size);
    ensurePolished();
    winId();
    if (layout())
        layout()->activate();
}

void QuickPastePopup::set_items(const ClipItems& items)
{
    _model = QuickPasteModel(items);
    set_filter(ViewKind::all);
}

void QuickPastePopup::show_at_cursor()
{
    show_at(QCursor::pos());
}

void QuickPastePopup::show_at(QPoint cursor)
{
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const std::optional<QRect> area = screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt;
    const QRect geometry = QuickPasteModel::popup_geometry(cursor, area);
    resize(geometry.size());
    move(geometry.topLeft());
    show();
    raise();
    activateWindow();
    search->setFocus(Qt::PopupFocusReason);
}

bool QuickPastePopup::handle_key(QKeyEvent* event, bool in_search)
{
    using Action = QuickPasteModel::KeyAction;
    const QuickPasteModel::KeyCommand command
        = QuickPasteModel::key_command(event->key(), int(event->modifiers()), event->text());
    switch (command.action) {
    case Action::none:
        return false;
    case Action::highlight_up:
    case Action::highlight_down: {
        const int page = _model.current_page();
        if (_model.move_highlight(command.action == Action::highlight_up ? -1 : 1)) {
            if (_model.current_page() != page)
                render_items();
            else
                update_highlight();
        }
        return true;
    }
    case Action::page_previous:
    case Action::page_next:
        change_page(command.action == Action::page_previous ? -1 : 1);
        return true;
    case Action::paste:
    case Action::copy: {
        const ClipItemPtr item = _model.highlighted_item();
        if (item && command.action == Action::paste)
            emit item_requested(item);
        else if (item)
            emit copy_requested(item);
        return true;
    }
    case Action::paste_row: {
        const ClipItems rows = _model.page().rows;
        if (command.row < rows.size())
            emit item_requested(rows.at(command.row));
        return true;
    }
    case Action::close:
        close();
        return true;
    case Action::type:
        if (in_search)
            return false;
        search->setFocus(Qt::OtherFocusReason);
        search->insert(event->text());
        return true;
    }
    return false;
}

bool QuickPastePopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search && event->type() == QEvent::KeyPress && handle_key(static_cast<QKeyEvent*>(event), true))
        return true;
    return QFrame::eventFilter(watched, event);
}

void QuickPastePopup::keyPressEvent(QKeyEvent* event)
{
    if (handle_key(event, false))
        return;
    QFrame::keyPressEvent(event);
}

} // namespace vexlo
