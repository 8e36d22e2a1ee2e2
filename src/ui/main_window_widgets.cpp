// The widget tree of the main window, top to bottom, with its object names and fixed sizes.

#include "ui/main_window.h"

#include "controller/app_controller.h"
#include "controller/view_model.h"
#include "settings/settings.h"
#include "ui/look/animated_copy_button.h"
#include "ui/look/compositor_fit.h"
#include "ui/look/glass_decorations.h"
#include "ui/look/icons.h"
#include "ui/look/styled_menu.h"
#include "ui/look/transfer_progress_card.h"
#include "ui/title_bar.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vexlo {
namespace {

QPushButton* icon_button(
    QWidget* parent, const char* object_name, const QIcon& icon, int icon_size, const QString& tool_tip = QString())
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(object_name));
    button->setIcon(icon);
    button->setIconSize(QSize(icon_size, icon_size));
    button->setToolTip(tool_tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

void MainWindow::build_widgets()
{
    _outer = new QWidget(this);
    _outer->setObjectName(QStringLiteral("outer"));
    _outer_layout = new QVBoxLayout(_outer);
    _outer_layout->setContentsMargins(10, 10, 10, 10);
    _outer_layout->setSpacing(0);

    _shell = new QWidget(_outer);
    _shell->setObjectName(QStringLiteral("shell"));
    _shell->setAttribute(Qt::WA_StyledBackground);
    _shell_glow = new QGraphicsDropShadowEffect(_shell);
    _shell_glow->setBlurRadius(18);
    _shell_glow->setOffset(0, 0);
    _shell_glow->setColor(QColor(117, 87, 237, 70));
    _shell->setGraphicsEffect(_shell_glow);
    fit_window_to_compositor(this, _shell, 15);
    _liquid_backdrop = new FrostedBackdrop(_shell);
    _liquid_backdrop->hide();
    _shell->installEventFilter(this);

    auto* shell_layout = new QVBoxLayout(_shell);
    shell_layout->setContentsMargins(0, 0, 0, 0);
    shell_layout->setSpacing(0);

    _title_bar = new TitleBar(_shell);
    shell_layout->addWidget(_title_bar);
    connect(_title_bar, &TitleBar::close_clicked, this, &QWidget::hide);
    connect(_title_bar, &TitleBar::expanded_toggled, this, &MainWindow::toggle_expanded_layout);
    connect(_title_bar, &TitleBar::settings_clicked, this, &MainWindow::show_settings);
    connect(_title_bar, &TitleBar::pin_toggled, this, &MainWindow::set_always_on_top);

    build_toolbar(shell_layout);
    build_search_row(shell_layout);
    build_selection_bar(shell_layout);
    build_scroll_area(shell_layout);
    build_footer(shell_layout);

    _outer_layout->addWidget(_shell);
    setCentralWidget(_outer);

    _glass_inner_glow = new GlassInnerGlow(this);
    _glass_inner_glow->hide();
}

void MainWindow::build_toolbar(QVBoxLayout* shell_layout)
{
    _toolbar = new QWidget(_shell);
    _toolbar->setObjectName(QStringLiteral("toolbar"));
    _toolbar->setAttribute(Qt::WA_StyledBackground);
    _toolbar->setFixedHeight(48);
    auto* layout = new QHBoxLayout(_toolbar);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(2);
    _tab_group.setExclusive(true);
    const char* icon_kinds[] = {"grid", "text", "image", "file", "star"};
    AnimatedCopyButton** fields[] = {&_all_tab, &_text_tab, &_image_tab, &_file_tab, &_favorite_tab};
    for (int i = 0; i < view_kinds().size(); ++i) {
        const ViewKindTab& entry = view_kinds()[i];
        // Tabs carry the copy button's border line, which the rapid-copy feedback runs on them.
        auto* tab = new AnimatedCopyButton(entry.label, _toolbar);
        tab->setCheckable(true);
        tab->setProperty("tab", true);
        tab->setProperty("iconKind", QString::fromLatin1(icon_kinds[i]));
        tab->setIconSize(QSize(18, 18));
        tab->setCursor(Qt::PointingHandCursor);
        tab->setFocusPolicy(Qt::NoFocus);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setFixedHeight(46);
        _tab_group.addButton(tab);
        layout->addWidget(tab);
        *fields[i] = tab;
        const ViewKind kind = entry.kind;
        connect(tab, &QPushButton::clicked, this, [this, kind] { _view_model.switch_kind(kind); });
        connect(tab, &QPushButton::toggled, this, [this, tab](bool checked) {
            tab->setIcon(make_ui_icon(tab->property("iconKind").toString(), 18, QColor(tab_icon_color(checked)), true));
        });
    }
    _all_tab->setChecked(true);
    update_tab_icons();
    shell_layout->addWidget(_toolbar);
}

void MainWindow::build_search_row(QVBoxLayout* shell_layout)
{
    _search_row = new QWidget(_shell);
    _search_row->setObjectName(QStringLiteral("searchRow"));
    _search_row->setAttribute(Qt::WA_StyledBackground);
    _search_layout = new QHBoxLayout(_search_row);

    _search_input = new QLineEdit(_search_row);
    _search_input->setFixedHeight(42);
    _search_input->setClearButtonEnabled(false);
    _search_input->addAction(make_ui_icon(QStringLiteral("search"), 20, QColor("#8E98AA")), QLineEdit::LeadingPosition);
    connect(_search_input, &QLineEdit::textChanged, &_view_model, &ViewModel::set_search_text);
    _search_layout->addWidget(_search_input, 1);

    _upload_file_button = icon_button(_search_row, "uploadButton",
        make_ui_icon(QStringLiteral("upload"), 19, Qt::white, true), 19, QStringLiteral("Загрузить файлы"));
    _upload_file_button->setFixedHeight(42);
    connect(_upload_file_button, &QPushButton::clicked, this, &MainWindow::choose_files_to_upload);
    _search_layout->addWidget(_upload_file_button);

    _filter_button = icon_button(_search_row, "filterButton",
        make_ui_icon(QStringLiteral("filter"), 21, QColor("#8E7AF2")), 21, QStringLiteral("Фильтры"));
    _filter_button->setFixedSize(42, 42);
    _filter_button->setProperty("activeFilter", false);
    connect(_filter_button, &QPushButton::clicked, this, &MainWindow::show_filter_menu);
    _search_layout->addWidget(_filter_button);

    _view_switch = new QFrame(_search_row);
    _view_switch->setObjectName(QStringLiteral("viewSwitch"));
    auto* switch_layout = new QHBoxLayout(_view_switch);
    switch_layout->setContentsMargins(4, 4, 4, 4);
    switch_layout->setSpacing(2);
    auto* view_group = new QButtonGroup(_view_switch);
    view_group->setExclusive(true);
    const auto view_button = [&](ViewMode mode) {
        QPushButton* button
            = icon_button(_view_switch, "viewButton", make_ui_icon(view_mode_name(mode), 22, QColor("#6750F6")), 22);
        button->setCheckable(true);
        button->setFixedSize(34, 34);
        view_group->addButton(button);
        switch_layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, mode] { _view_model.set_view_mode(mode); });
        return button;
    };
    _grid_view_button = view_button(ViewMode::grid);
    _list_view_button = view_button(ViewMode::list);
    (_view_model.view_mode == ViewMode::list ? _list_view_button : _grid_view_button)->setChecked(true);
    _search_layout->addWidget(_view_switch);
    shell_layout->addWidget(_search_row);

    _file_tools_row = new QWidget(_shell);
    _file_tools_row->setObjectName(QStringLiteral("fileTransferRow"));
    _file_tools_layout = new QVBoxLayout(_file_tools_row);
    _file_progress_card = new TransferProgressCard(_file_tools_row);
    _file_progress_card->set_theme(_settings.theme);
    _file_tools_layout->addWidget(_file_progress_card);
    _file_tools_row->hide();
    shell_layout->addWidget(_file_tools_row);
}

void MainWindow::build_selection_bar(QVBoxLayout* shell_layout)
{
    _selection_bar = new QWidget(_shell);
    _selection_bar->setObjectName(QStringLiteral("selectionBar"));
    _selection_bar->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(_selection_bar);
    layout->setContentsMargins(9, 6, 9, 6);
    layout->setSpacing(6);
    _selection_label = new QLabel(QStringLiteral("Выбрано: 0"), _selection_bar);
    _selection_label->setObjectName(QStringLiteral("selectionLabel"));
    // The label gives way first when the compact window is too narrow for the three buttons.
    _selection_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(_selection_label, 1);
    _copy_selected_button = icon_button(
        _selection_bar, "selectionPrimaryButton", make_ui_icon(QStringLiteral("copy"), 15, Qt::white, true), 15);
    _copy_selected_button->setText(QStringLiteral("Копировать всё"));
    _copy_selected_button->setMinimumWidth(108);
    _download_selected_button = icon_button(_selection_bar, "selectionActionButton",
        make_ui_icon(QStringLiteral("download"), 15, QColor("#8A74EA"), true), 15);
    _download_selected_button->setText(QStringLiteral("Скачать"));
    _clear_selection_button = icon_button(_selection_bar, "selectionActionButton",
        make_ui_icon(QStringLiteral("close"), 14, QColor("#8B849D"), true), 14);
    _clear_selection_button->setText(QStringLiteral("Отмена"));
    for (QPushButton* button : {_copy_selected_button, _download_selected_button, _clear_selection_button})
        layout->addWidget(button);
    // Copy and download are connected with the copy actions (main_window_copy.cpp).
    connect(_clear_selection_button, &QPushButton::clicked, this, &MainWindow::clear_selection);
    _selection_bar->hide();
    // Inset like the search row above it, so that its rounded border does not run into the window's own.
    _selection_row = new QHBoxLayout;
    _selection_row->setContentsMargins(8, 0, 8, 2);
    _selection_row->addWidget(_selection_bar);
    shell_layout->addLayout(_selection_row);
}

void MainWindow::build_scroll_area(QVBoxLayout* shell_layout)
{
    auto* wrap = new QWidget(_shell);
    wrap->setObjectName(QStringLiteral("scrollWrap"));
    wrap->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(wrap);
    layout->setContentsMargins(3, 0, 4, 4);
    layout->setSpacing(0);
    _scroll = new QScrollArea(wrap);
    _scroll->setObjectName(QStringLiteral("historyScroll"));
    _scroll->viewport()->setObjectName(QStringLiteral("historyViewport"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->verticalScrollBar()->setSingleStep(28);
    _scroll->verticalScrollBar()->setPageStep(220);
    auto* fade = new ScrollTopFade(_scroll->viewport());
    fade->hide();
    _scroll_fades << fade;
    layout->addWidget(_scroll);
    shell_layout->addWidget(wrap, 1);
}

void MainWindow::build_footer(QVBoxLayout* shell_layout)
{
    _footer = new QWidget(_shell);
    _footer->setObjectName(QStringLiteral("footer"));
    _footer->setAttribute(Qt::WA_StyledBackground);
    _footer->setFixedHeight(44);
    auto* layout = new QHBoxLayout(_footer);
    layout->setContentsMargins(14, 4, 10, 5);
    layout->setSpacing(8);

    auto* info = new QVBoxLayout();
    info->setSpacing(2);
    auto* counts = new QHBoxLayout();
    _items_count_label = new QLabel(QStringLiteral("0 элементов"), _footer);
    _items_count_label->setObjectName(QStringLiteral("itemsCount"));
    _storage_info_label = new QLabel(QStringLiteral("Локально"), _footer);
    _storage_info_label->setObjectName(QStringLiteral("storageInfo"));
    _storage_info_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counts->addWidget(_items_count_label);
    counts->addStretch();
    counts->addWidget(_storage_info_label);
    info->addLayout(counts);
    _storage_progress = new QProgressBar(_footer);
    _storage_progress->setObjectName(QStringLiteral("storageProgress"));
    _storage_progress->setRange(0, 1000);
    _storage_progress->setValue(0);
    _storage_progress->setTextVisible(false);
    _storage_progress->setFixedHeight(4);
    info->addWidget(_storage_progress);
    layout->addLayout(info, 1);

    _page_navigation = new QWidget(_footer);
    _page_navigation->setObjectName(QStringLiteral("pageNavigation"));
    auto* navigation = new QHBoxLayout(_page_navigation);
    navigation->setContentsMargins(2, 0, 2, 0);
    navigation->setSpacing(2);
    _previous_page_button = icon_button(_page_navigation, "pageButton",
        make_ui_icon(QStringLiteral("previous"), 15, QColor("#8E7AF2")), 15, QStringLiteral("Предыдущая страница"));
    _previous_page_button->setFixedSize(25, 25);
    _page_label = new QLabel(QStringLiteral("1 / 1"), _page_navigation);
    _page_label->setObjectName(QStringLiteral("pageLabel"));
    _page_label->setAlignment(Qt::AlignCenter);
    _page_label->setFixedWidth(42);
    _next_page_button = icon_button(_page_navigation, "pageButton",
        make_ui_icon(QStringLiteral("next"), 15, QColor("#8E7AF2")), 15, QStringLiteral("Следующая страница"));
    _next_page_button->setFixedSize(25, 25);
    navigation->addWidget(_previous_page_button);
    navigation->addWidget(_page_label);
    navigation->addWidget(_next_page_button);
    connect(_previous_page_button, &QPushButton::clicked, &_view_model, &ViewModel::previous_page);
    connect(_next_page_button, &QPushButton::clicked, &_view_model, &ViewModel::next_page);
    _page_navigation->hide();
    layout->addWidget(_page_navigation);

    _footer_refresh_button = icon_button(_footer, "footerRefresh",
        make_ui_icon(QStringLiteral("refresh"), 20, QColor("#8E7AF2")), 20, QStringLiteral("Обновить"));
    _footer_refresh_button->setFixedSize(30, 30);
    connect(_footer_refresh_button, &QPushButton::clicked, &_controller, &AppController::refresh_from_cloud);
    layout->addWidget(_footer_refresh_button);
    shell_layout->addWidget(_footer);
}

} // namespace vexlo
