// The widget tree of the main window, top to bottom, with its object names and fixed sizes.

#include "ui/main_window.h"

#include "settings/settings.h"
#include "ui/look/animated_copy_button.h"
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
    outer = new QWidget(this);
    outer->setObjectName(QStringLiteral("outer"));
    outer_layout = new QVBoxLayout(outer);
    outer_layout->setContentsMargins(10, 10, 10, 10);
    outer_layout->setSpacing(0);

    shell = new QWidget(outer);
    shell->setObjectName(QStringLiteral("shell"));
    shell->setAttribute(Qt::WA_StyledBackground);
    shell_glow = new QGraphicsDropShadowEffect(shell);
    shell_glow->setBlurRadius(18);
    shell_glow->setOffset(0, 0);
    shell_glow->setColor(QColor(117, 87, 237, 70));
    shell->setGraphicsEffect(shell_glow);
    liquid_backdrop = new FrostedBackdrop(shell);
    liquid_backdrop->hide();
    shell->installEventFilter(this);

    auto* shell_layout = new QVBoxLayout(shell);
    shell_layout->setContentsMargins(0, 0, 0, 0);
    shell_layout->setSpacing(0);

    title_bar = new TitleBar(shell);
    shell_layout->addWidget(title_bar);
    connect(title_bar, &TitleBar::close_clicked, this, &QWidget::hide);
    connect(title_bar, &TitleBar::expanded_toggled, this, &MainWindow::toggle_expanded_layout);
    connect(title_bar, &TitleBar::settings_clicked, this, &MainWindow::show_settings);
    connect(title_bar, &TitleBar::pin_toggled, this, &MainWindow::set_always_on_top);

    build_toolbar(shell_layout);
    build_search_row(shell_layout);
    build_selection_bar(shell_layout);
    build_scroll_area(shell_layout);
    build_footer(shell_layout);

    outer_layout->addWidget(shell);
    setCentralWidget(outer);

    glass_inner_glow = new GlassInnerGlow(this);
    glass_inner_glow->hide();
}

void MainWindow::build_toolbar(QVBoxLayout* shell_layout)
{
    toolbar = new QWidget(shell);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground);
    toolbar->setFixedHeight(48);
    auto* layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(2);
    tab_group.setExclusive(true);
    const char* icon_kinds[] = {"grid", "text", "image", "file", "star"};
    AnimatedCopyButton** fields[] = {&all_tab, &text_tab, &image_tab, &file_tab, &favorite_tab};
    for (int i = 0; i < view_kinds().size(); ++i) {
        const ViewKindTab& entry = view_kinds()[i];
        // Tabs carry the copy button's border line, which the rapid-copy feedback runs on them.
        auto* tab = new AnimatedCopyButton(entry.label, toolbar);
        tab->setCheckable(true);
        tab->setProperty("tab", true);
        tab->setProperty("iconKind", QString::fromLatin1(icon_kinds[i]));
        tab->setIconSize(QSize(18, 18));
        tab->setCursor(Qt::PointingHandCursor);
        tab->setFocusPolicy(Qt::NoFocus);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setFixedHeight(46);
        tab_group.addButton(tab);
        layout->addWidget(tab);
        *fields[i] = tab;
        const ViewKind kind = entry.kind;
        connect(tab, &QPushButton::clicked, this, [this, kind] { view_model.switch_kind(kind); });
        connect(tab, &QPushButton::toggled, this, [this, tab](bool checked) {
            tab->setIcon(make_ui_icon(tab->property("iconKind").toString(), 18, QColor(tab_icon_color(checked)), true));
        });
    }
    all_tab->setChecked(true);
    update_tab_icons();
    shell_layout->addWidget(toolbar);
}

void MainWindow::build_search_row(QVBoxLayout* shell_layout)
{
    search_row = new QWidget(shell);
    search_row->setObjectName(QStringLiteral("searchRow"));
    search_row->setAttribute(Qt::WA_StyledBackground);
    search_layout = new QHBoxLayout(search_row);

    search_input = new QLineEdit(search_row);
    search_input->setFixedHeight(42);
    search_input->setClearButtonEnabled(false);
    search_input->addAction(make_ui_icon(QStringLiteral("search"), 20, QColor("#8E98AA")), QLineEdit::LeadingPosition);
    connect(search_input, &QLineEdit::textChanged, &view_model, &ViewModel::set_search_text);
    search_layout->addWidget(search_input, 1);

    upload_file_button = icon_button(search_row, "uploadButton",
        make_ui_icon(QStringLiteral("upload"), 19, Qt::white, true), 19, QStringLiteral("Загрузить файлы"));
    upload_file_button->setFixedHeight(42);
    connect(upload_file_button, &QPushButton::clicked, this, &MainWindow::choose_files_to_upload);
    search_layout->addWidget(upload_file_button);

    filter_button = icon_button(search_row, "filterButton",
        make_ui_icon(QStringLiteral("filter"), 21, QColor("#8E7AF2")), 21, QStringLiteral("Фильтры"));
    filter_button->setFixedSize(42, 42);
    filter_button->setProperty("activeFilter", false);
    connect(filter_button, &QPushButton::clicked, this, &MainWindow::show_filter_menu);
    search_layout->addWidget(filter_button);

    category_filter = new StyledComboBox(search_row);
    category_filter->setFixedHeight(42);
    category_filter->setMinimumWidth(120);
    for (const FilterOption& option : view_model.category_filter.options)
        category_filter->addItem(option.label, option.value);
    connect(category_filter, &QComboBox::currentIndexChanged, &view_model, &ViewModel::set_category_index);
    favorite_filter = new StyledComboBox(search_row);
    for (const FilterOption& option : view_model.favorite_filter.options)
        favorite_filter->addItem(option.label, option.value);
    connect(favorite_filter, &QComboBox::currentIndexChanged, &view_model, &ViewModel::set_favorite_index);
    category_filter->hide();
    favorite_filter->hide();
    search_layout->addWidget(category_filter);
    search_layout->addWidget(favorite_filter);

    view_switch = new QFrame(search_row);
    view_switch->setObjectName(QStringLiteral("viewSwitch"));
    auto* switch_layout = new QHBoxLayout(view_switch);
    switch_layout->setContentsMargins(4, 4, 4, 4);
    switch_layout->setSpacing(2);
    auto* view_group = new QButtonGroup(view_switch);
    view_group->setExclusive(true);
    const auto view_button = [&](ViewMode mode) {
        QPushButton* button
            = icon_button(view_switch, "viewButton", make_ui_icon(view_mode_name(mode), 22, QColor("#6750F6")), 22);
        button->setCheckable(true);
        button->setFixedSize(34, 34);
        view_group->addButton(button);
        switch_layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, mode] { view_model.set_view_mode(mode); });
        return button;
    };
    grid_view_button = view_button(ViewMode::grid);
    list_view_button = view_button(ViewMode::list);
    (view_model.view_mode == ViewMode::list ? list_view_button : grid_view_button)->setChecked(true);
    search_layout->addWidget(view_switch);
    shell_layout->addWidget(search_row);

    file_tools_row = new QWidget(shell);
    file_tools_row->setObjectName(QStringLiteral("fileTransferRow"));
    file_tools_layout = new QVBoxLayout(file_tools_row);
    file_progress_card = new TransferProgressCard(file_tools_row);
    file_progress_card->set_theme(settings.theme);
    file_tools_layout->addWidget(file_progress_card);
    file_tools_row->hide();
    shell_layout->addWidget(file_tools_row);
}

void MainWindow::build_selection_bar(QVBoxLayout* shell_layout)
{
    selection_bar = new QWidget(shell);
    selection_bar->setObjectName(QStringLiteral("selectionBar"));
    selection_bar->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(selection_bar);
    layout->setContentsMargins(9, 6, 9, 6);
    layout->setSpacing(6);
    selection_label = new QLabel(QStringLiteral("Выбрано: 0"), selection_bar);
    selection_label->setObjectName(QStringLiteral("selectionLabel"));
    // The label gives way first when the compact window is too narrow for the three buttons.
    selection_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(selection_label, 1);
    copy_selected_button = icon_button(
        selection_bar, "selectionPrimaryButton", make_ui_icon(QStringLiteral("copy"), 15, Qt::white, true), 15);
    copy_selected_button->setText(QStringLiteral("Копировать всё"));
    copy_selected_button->setMinimumWidth(108);
    download_selected_button = icon_button(selection_bar, "selectionActionButton",
        make_ui_icon(QStringLiteral("download"), 15, QColor("#8A74EA"), true), 15);
    download_selected_button->setText(QStringLiteral("Скачать"));
    clear_selection_button = icon_button(
        selection_bar, "selectionActionButton", make_ui_icon(QStringLiteral("close"), 14, QColor("#8B849D"), true), 14);
    clear_selection_button->setText(QStringLiteral("Отмена"));
    for (QPushButton* button : {copy_selected_button, download_selected_button, clear_selection_button})
        layout->addWidget(button);
    connect(copy_selected_button, &QPushButton::clicked, this, &MainWindow::copy_selected_items);
    connect(download_selected_button, &QPushButton::clicked, this, &MainWindow::download_selected_images);
    connect(clear_selection_button, &QPushButton::clicked, this, &MainWindow::clear_selection);
    selection_bar->hide();
    shell_layout->addWidget(selection_bar);
}

void MainWindow::build_scroll_area(QVBoxLayout* shell_layout)
{
    auto* wrap = new QWidget(shell);
    wrap->setObjectName(QStringLiteral("scrollWrap"));
    wrap->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(wrap);
    layout->setContentsMargins(3, 0, 4, 4);
    layout->setSpacing(0);
    scroll = new QScrollArea(wrap);
    scroll->setObjectName(QStringLiteral("historyScroll"));
    scroll->viewport()->setObjectName(QStringLiteral("historyViewport"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setSingleStep(28);
    scroll->verticalScrollBar()->setPageStep(220);
    auto* fade = new ScrollTopFade(scroll->viewport());
    fade->hide();
    scroll_fades << fade;
    layout->addWidget(scroll);
    shell_layout->addWidget(wrap, 1);
}

void MainWindow::build_footer(QVBoxLayout* shell_layout)
{
    footer = new QWidget(shell);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setFixedHeight(44);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(14, 4, 10, 5);
    layout->setSpacing(8);

    auto* info = new QVBoxLayout();
    info->setSpacing(2);
    auto* counts = new QHBoxLayout();
    items_count_label = new QLabel(QStringLiteral("0 элементов"), footer);
    items_count_label->setObjectName(QStringLiteral("itemsCount"));
    storage_info_label = new QLabel(QStringLiteral("Локально"), footer);
    storage_info_label->setObjectName(QStringLiteral("storageInfo"));
    storage_info_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counts->addWidget(items_count_label);
    counts->addStretch();
    counts->addWidget(storage_info_label);
    info->addLayout(counts);
    storage_progress = new QProgressBar(footer);
    storage_progress->setObjectName(QStringLiteral("storageProgress"));
    storage_progress->setRange(0, 1000);
    storage_progress->setValue(0);
    storage_progress->setTextVisible(false);
    storage_progress->setFixedHeight(4);
    info->addWidget(storage_progress);
    layout->addLayout(info, 1);

    page_navigation = new QWidget(footer);
    page_navigation->setObjectName(QStringLiteral("pageNavigation"));
    auto* navigation = new QHBoxLayout(page_navigation);
    navigation->setContentsMargins(2, 0, 2, 0);
    navigation->setSpacing(2);
    previous_page_button = icon_button(page_navigation, "pageButton",
        make_ui_icon(QStringLiteral("previous"), 15, QColor("#8E7AF2")), 15, QStringLiteral("Предыдущая страница"));
    previous_page_button->setFixedSize(25, 25);
    page_label = new QLabel(QStringLiteral("1 / 1"), page_navigation);
    page_label->setObjectName(QStringLiteral("pageLabel"));
    page_label->setAlignment(Qt::AlignCenter);
    page_label->setFixedWidth(42);
    next_page_button = icon_button(page_navigation, "pageButton",
        make_ui_icon(QStringLiteral("next"), 15, QColor("#8E7AF2")), 15, QStringLiteral("Следующая страница"));
    next_page_button->setFixedSize(25, 25);
    navigation->addWidget(previous_page_button);
    navigation->addWidget(page_label);
    navigation->addWidget(next_page_button);
    connect(previous_page_button, &QPushButton::clicked, &view_model, &ViewModel::previous_page);
    connect(next_page_button, &QPushButton::clicked, &view_model, &ViewModel::next_page);
    page_navigation->hide();
    layout->addWidget(page_navigation);

    footer_refresh_button = icon_button(footer, "footerRefresh",
        make_ui_icon(QStringLiteral("refresh"), 20, QColor("#8E7AF2")), 20, QStringLiteral("Обновить"));
    footer_refresh_button->setFixedSize(30, 30);
    connect(footer_refresh_button, &QPushButton::clicked, this, &MainWindow::refresh_from_cloud);
    layout->addWidget(footer_refresh_button);
    shell_layout->addWidget(footer);
}

} // namespace vexlo
