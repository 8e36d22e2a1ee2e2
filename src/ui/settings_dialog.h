#pragma once

#include "controller/settings_form.h"
#include "ui/look/styled_dialog.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace vexlo {

class AccountPage;
class DevicesPage;
class HotkeyEditor;
class MainWindow;
class StyledComboBox;

// The settings dialog: a navigation column and four pages. The controls only show and forward; what they
// mean and when it takes effect is the widget-free SettingsForm, which `form` fills from them.
class SettingsDialog : public StyledDialog {
    Q_OBJECT

public:
    enum class Page { account, hotkeys, devices, other };

    explicit SettingsDialog(MainWindow& window);
    ~SettingsDialog() override;

    // The edited values as the controls show them.
    SettingsForm form() const;

    void show_page(Page page);
    // The theme choice: stored, saved and installed at once.
    void apply_theme_immediately();
    // Shows the account's limits record (storage, account switches, the export button).
    void render_limits(const QJsonObject& limits);
    // The export: asks where, then downloads with a busy bar until the archive is saved or fails.
    void start_export();

    // Every connection to the cloud client goes when the dialog ends, however it ends.
    void done(int result) override;
    // Remembers a connection to drop on closing.
    void track(const QMetaObject::Connection& connection) { _connections.append(connection); }

    // The height for a screen whose available height is `available` (none: 720).
    static int height_for_screen(int available);

    AccountPage* account_page() const { return _account; }
    DevicesPage* devices_page() const { return _devices; }
    QPushButton* save_button() const { return _save_button; }
    QPushButton* nav_button(Page page) const { return _nav_buttons.value(int(page)); }
    // The key editors (window, quick menu, expanded layout) and the choices.
    QList<HotkeyEditor*> hotkey_editors() const { return {_hotkey_editor, _menu_editor, _expanded_editor}; }
    StyledComboBox* trigger_choice() const { return _trigger_choice; }
    StyledComboBox* theme_choice() const { return _theme_choice; }
    QPushButton* export_button() const { return _export_button; }
    QString export_status() const;

private:
    QWidget* build_hotkeys_page();
    QWidget* build_other_page();
    void add_nav_button(QLayout* layout, const QString& text, Page page);

    MainWindow& _window;
    SettingsForm _initial;
    QList<QMetaObject::Connection> _connections;
    QStackedWidget* _stack = nullptr;
    QButtonGroup* _nav_group = nullptr;
    QList<QPushButton*> _nav_buttons;
    QPushButton* _save_button = nullptr;
    bool _devices_loaded = false;

    AccountPage* _account = nullptr;
    DevicesPage* _devices = nullptr;

    HotkeyEditor* _hotkey_editor = nullptr;
    StyledComboBox* _trigger_choice = nullptr;
    HotkeyEditor* _menu_editor = nullptr;
    HotkeyEditor* _expanded_editor = nullptr;

    QCheckBox* _autostart_box = nullptr;
    QCheckBox* _sounds_box = nullptr;
    StyledComboBox* _theme_choice = nullptr;
    QCheckBox* _retention_box = nullptr;
    QSpinBox* _retention_hours = nullptr;
    QProgressBar* _storage_bar = nullptr;
    QLabel* _storage_line = nullptr;
    QRadioButton* _evict_auto = nullptr;
    QRadioButton* _evict_manual = nullptr;
    QCheckBox* _rich_box = nullptr;
    QPushButton* _export_button = nullptr;
    QProgressBar* _export_progress = nullptr;
    QLabel* _export_status = nullptr;
};

} // namespace vexlo
