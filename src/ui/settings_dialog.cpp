#include "ui/settings_dialog.h"

#include "cloud/cloud_sync.h"
#include "common/constants.h"
#include "controller/app_controller.h"
#include "controller/browser_host.h"
#include "controller/interface_sounds.h"
#include "platform/autostart.h"
#include "settings/settings.h"
#include "ui/account_page.h"
#include "ui/devices_page.h"
#include "ui/hotkey_editor.h"
#include "ui/look/styled_menu.h"
#include "ui/look/theme.h"
#include "ui/look/window_effects.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace vexlo {

namespace {

QLabel* section_label(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QWidget* scrolled(QWidget* page, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setObjectName(QStringLiteral("settingsScrollContent"));
    page->setContentsMargins(14, 14, 14, 14);
    scroll->setWidget(page);
    return scroll;
}

} // namespace

int SettingsDialog::height_for_screen(int available)
{
    if (available <= 0)
        return 720;
    return std::min(720, std::max(360, available - 36));
}

SettingsDialog::SettingsDialog(MainWindow& window)
    : StyledDialog(&window, QStringLiteral("Настройки"), 760)
    , _window(window)
    , _initial(window.controller().settings(), is_autostart_enabled())
{
    AppController& controller = window.controller();
    Settings& settings = controller.settings();
    CloudSync& cloud = controller.cloud_sync();
    const bool signed_in = !settings.cloud_token.isEmpty();

    panel->setProperty("settingsDialog", true);
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(26);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(56, 76, 90, 58));
    panel->setGraphicsEffect(shadow);

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    setFixedHeight(height_for_screen(screen ? screen->availableGeometry().height() : 0));

    auto* body = new QHBoxLayout();
    body->setSpacing(14);
    auto* nav = new QVBoxLayout();
    nav->setSpacing(5);
    _nav_group = new QButtonGroup(this);
    _nav_group->setExclusive(true);
    add_nav_button(nav, QStringLiteral("Аккаунт"), Page::account);
    add_nav_button(nav, QStringLiteral("Горячие клавиши"), Page::hotkeys);
    add_nav_button(nav, QStringLiteral("Устройства"), Page::devices);
    add_nav_button(nav, QStringLiteral("Остальное"), Page::other);
    nav->addStretch();
    auto* version = new QLabel(QStringLiteral("Vexlo · версия %1").arg(APP_VERSION), panel);
    version->setObjectName(QStringLiteral("muted"));
    version->setAlignment(Qt::AlignCenter);
    version->setToolTip(QStringLiteral("Установлена версия Vexlo %1").arg(APP_VERSION));
    nav->addWidget(version);
    body->addLayout(nav);

    _stack = new QStackedWidget(panel);
    _stack->setObjectName(QStringLiteral("settingsStack"));
    _account = new AccountPage(window, *this);
    _devices = new DevicesPage(window, *this, signed_in);
    _stack->addWidget(scrolled(_account, _stack));
    _stack->addWidget(scrolled(build_hotkeys_page(), _stack));
    _stack->addWidget(scrolled(_devices, _stack));
    _stack->addWidget(scrolled(build_other_page(), _stack));
    body->addWidget(_stack, 1);
    root->addLayout(body, 1);

    _save_button = add_actions(QStringLiteral("Сохранить"), QStringLiteral("Отмена"));

    show_page(Page::account);

    track(connect(&cloud, &CloudSync::limits_received, this, &SettingsDialog::render_limits));
    track(connect(&cloud, &CloudSync::export_ready, this, [this](const QString& path) {
        _export_progress->hide();
        _export_button->setEnabled(true);
        _export_status->setText(QStringLiteral("Архив сохранён: %1").arg(QDir::toNativeSeparators(path)));
    }));
    track(connect(&cloud, &CloudSync::operation_error, this, [this](const QString& message) {
        if (_export_progress->isHidden())
            return;
        _export_progress->hide();
        _export_button->setEnabled(true);
        _export_status->setText(message);
    }));
    if (!window.cloud_limits().isEmpty())
        render_limits(window.cloud_limits());
    else
        cloud.fetch_limits();
}

SettingsDialog::~SettingsDialog()
{
    for (const auto& connection : std::as_const(_connections))
        QObject::disconnect(connection);
}

void SettingsDialog::add_nav_button(QLayout* layout, const QString& text, Page page)
{
    auto* button = new QPushButton(text, panel);
    button->setObjectName(QStringLiteral("settingsNavButton"));
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setMinimumHeight(36);
    _nav_group->addButton(button, int(page));
    _nav_buttons.append(button);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, page] {
        show_page(page);
        if (page == Page::devices && !_devices_loaded) {
            _devices_loaded = true;
            _devices->load_devices();
        }
    });
}

void SettingsDialog::show_page(Page page)
{
    _nav_buttons.value(int(page))->setChecked(true);
    _stack->setCurrentIndex(int(page));
}

QWidget* SettingsDialog::build_hotkeys_page()
{
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(section_label(page, QStringLiteral("Комбинация вызова")));
    _hotkey_editor = new HotkeyEditor(_initial.hotkey, page);
    layout->addWidget(_hotkey_editor);
    layout->addWidget(section_label(page, QStringLiteral("Вызов быстрого меню")));
    _trigger_choice = new StyledComboBox(page);
    for (const auto& choice : SettingsForm::trigger_choices())
        _trigger_choice->addItem(choice.label);
    _trigger_choice->setCurrentIndex(_initial.trigger_choice);
    layout->addWidget(_trigger_choice);
    _menu_editor = new HotkeyEditor(_initial.menu_hotkey, page);
    _menu_editor->setEnabled(_initial.menu_hotkey_enabled());
    layout->addWidget(_menu_editor);
    layout->addWidget(section_label(page, QStringLiteral("Комбинация расширенного вида")));
    _expanded_editor = new HotkeyEditor(_initial.expanded_hotkey, page);
    layout->addWidget(_expanded_editor);
    layout->addStretch();
    connect(_trigger_choice, &QComboBox::currentIndexChanged, this, [this](int index) {
        SettingsForm probe = _initial;
        probe.trigger_choice = index;
        _menu_editor->setEnabled(probe.menu_hotkey_enabled());
    });
    return page;
}

QWidget* SettingsDialog::build_other_page()
{
    AppController& controller = _window.controller();
    Settings& settings = controller.settings();
    CloudSync& cloud = controller.cloud_sync();

    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    _autostart_box = new QCheckBox(QStringLiteral("Запускать вместе с Windows"), page);
    _autostart_box->setChecked(_initial.autostart);
    layout->addWidget(_autostart_box);
    _sounds_box = new QCheckBox(QStringLiteral("Тихие звуки интерфейса"), page);
    _sounds_box->setToolTip(QStringLiteral("Лёгкие звуки копирования, избранного и завершения действий"));
    _sounds_box->setChecked(_initial.sounds_enabled);
    layout->addWidget(_sounds_box);
    connect(_sounds_box, &QCheckBox::toggled, this, [&controller](bool on) {
        if (on)
            controller.sounds().play_ui_notification(UiSound::success);
    });

    auto* extension_title = section_label(page, QStringLiteral("Расширение Chrome / Edge"));
    extension_title->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(extension_title);
    auto* extension_text = section_label(page,
        QStringLiteral("Кнопка расширения добавляет открытый PDF в «Файлы» и сразу подготавливает его для вставки "
                       "через Ctrl+V."));
    extension_text->setObjectName(QStringLiteral("muted"));
    layout->addWidget(extension_text);
    auto* extension_button = new QPushButton(QStringLiteral("Открыть папку расширения"), page);
    extension_button->setObjectName(QStringLiteral("ghostButton"));
    extension_button->setAutoDefault(false);
    layout->addWidget(extension_button, 0, Qt::AlignLeft);
    connect(extension_button, &QPushButton::clicked, this,
        [] { QDesktopServices::openUrl(QUrl::fromLocalFile(browser_extension_directory())); });

    layout->addWidget(section_label(page, QStringLiteral("Тема оформления")));
    _theme_choice = new StyledComboBox(page);
    _theme_choice->addItems({QStringLiteral("Тёмная"), QStringLiteral("Светлая"), QStringLiteral("Liquid Glass")});
    _theme_choice->setCurrentIndex(SettingsForm::theme_index(settings.theme));
    layout->addWidget(_theme_choice);
    connect(_theme_choice, &QComboBox::currentIndexChanged, this, &SettingsDialog::apply_theme_immediately);

    _retention_box = new QCheckBox(QStringLiteral("Удалять старые записи"), page);
    _retention_box->setChecked(_initial.retention_enabled);
    layout->addWidget(_retention_box);
    auto* hours_row = new QHBoxLayout();
    hours_row->addWidget(new QLabel(QStringLiteral("Хранить, часов:"), page));
    hours_row->addStretch();
    _retention_hours = new QSpinBox(page);
    _retention_hours->setRange(SettingsForm::RETENTION_HOURS_MIN, SettingsForm::RETENTION_HOURS_MAX);
    _retention_hours->setSuffix(QStringLiteral(" ч"));
    _retention_hours->setValue(_initial.retention_hours);
    _retention_hours->setEnabled(_initial.retention_hours_enabled());
    hours_row->addWidget(_retention_hours);
    layout->addLayout(hours_row);
    connect(_retention_box, &QCheckBox::toggled, _retention_hours, &QWidget::setEnabled);

    auto* version = new QLabel(QStringLiteral("Версия Vexlo %1").arg(APP_VERSION), page);
    version->setObjectName(QStringLiteral("muted"));
    layout->addWidget(version);
    _storage_bar = new QProgressBar(page);
    _storage_bar->setObjectName(QStringLiteral("storageProgress"));
    _storage_bar->setRange(0, 1000);
    _storage_bar->setValue(0);
    _storage_bar->setTextVisible(false);
    layout->addWidget(_storage_bar);
    _storage_line = new QLabel(page);
    _storage_line->setObjectName(QStringLiteral("storageInfo"));
    layout->addWidget(_storage_line);

    layout->addWidget(section_label(page, QStringLiteral("Когда облачное хранилище заполнено")));
    _evict_auto = new QRadioButton(QStringLiteral("Автоматически удалять самые старые файлы и изображения"), page);
    _evict_auto->setToolTip(QStringLiteral("Избранные записи никогда не удаляются автоматически"));
    _evict_manual = new QRadioButton(QStringLiteral("Не удалять автоматически — освобождать место вручную"), page);
    _evict_manual->setToolTip(QStringLiteral("Новая загрузка будет ждать, пока вы не освободите место"));
    _evict_auto->setChecked(true);
    layout->addWidget(_evict_auto);
    layout->addWidget(_evict_manual);
    // A click is the user's choice; a record shown by `render_limits` sets them without a signal.
    connect(_evict_auto, &QRadioButton::clicked, this,
        [&cloud] { cloud.update_setting(QStringLiteral("auto_evict_images"), true); });
    connect(_evict_manual, &QRadioButton::clicked, this,
        [&cloud] { cloud.update_setting(QStringLiteral("auto_evict_images"), false); });

    _rich_box = new QCheckBox(QStringLiteral("Сохранять форматирование"), page);
    layout->addWidget(_rich_box);
    connect(_rich_box, &QCheckBox::clicked, this,
        [&cloud](bool on) { cloud.update_setting(QStringLiteral("rich_clipboard_enabled"), on); });

    _export_button = new QPushButton(QStringLiteral("Скачать историю и изображения"), page);
    _export_button->setObjectName(QStringLiteral("ghostButton"));
    _export_button->setAutoDefault(false);
    _export_button->hide();
    layout->addWidget(_export_button, 0, Qt::AlignLeft);
    connect(_export_button, &QPushButton::clicked, this, &SettingsDialog::start_export);
    _export_progress = new QProgressBar(page);
    _export_progress->setObjectName(QStringLiteral("exportProgress"));
    _export_progress->setRange(0, 0);
    _export_progress->setTextVisible(false);
    _export_progress->setMaximumHeight(6);
    _export_progress->hide();
    layout->addWidget(_export_progress);
    _export_status = new QLabel(page);
    _export_status->setObjectName(QStringLiteral("muted"));
    _export_status->setWordWrap(true);
    layout->addWidget(_export_status);
    layout->addStretch();
    return page;
}

SettingsForm SettingsDialog::form() const
{
    SettingsForm form = _initial;
    form.hotkey = _hotkey_editor->hotkey_text();
    form.menu_hotkey = _menu_editor->hotkey_text();
    form.expanded_hotkey = _expanded_editor->hotkey_text();
    form.trigger_choice = _trigger_choice->currentIndex();
    form.autostart = _autostart_box->isChecked();
    form.sounds_enabled = _sounds_box->isChecked();
    form.retention_enabled = _retention_box->isChecked();
    form.retention_hours = _retention_hours->value();
    form.device_name = _devices->device_name_text();
    return form;
}

void SettingsDialog::apply_theme_immediately()
{
    Settings& settings = _window.controller().settings();
    settings.set_theme(SettingsForm::theme_at(_theme_choice->currentIndex()));
    settings.save();
    qApp->setStyleSheet(app_style(settings.theme));
    _window.apply_theme_effects();
    set_windows_acrylic(this, false);
    set_windows_glass_region(this, false);
}

void SettingsDialog::render_limits(const QJsonObject& limits)
{
    _storage_bar->setValue(storage_bar_value(limits));
    _storage_line->setText(storage_line(limits));
    const bool evict = limits.value(QLatin1String("auto_evict_images")).toBool(true);
    _evict_auto->setChecked(evict);
    _evict_manual->setChecked(!evict);
    _rich_box->setChecked(limits.value(QLatin1String("rich_clipboard_enabled")).toBool(false));
    _rich_box->show();
    _export_button->show();
}

void SettingsDialog::start_export()
{
    if (!_window.request_export())
        return;
    _export_button->setEnabled(false);
    _export_progress->show();
    _export_status->setText(QStringLiteral("Подготовка архива…"));
}

QString SettingsDialog::export_status() const
{
    return _export_status->text();
}

void SettingsDialog::done(int result)
{
    for (const auto& connection : std::as_const(_connections))
        QObject::disconnect(connection);
    _connections.clear();
    StyledDialog::done(result);
}

} // namespace vexlo
