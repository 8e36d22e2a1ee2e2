#pragma once

#include <QJsonArray>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vexlo {

class CloudSync;
class MainWindow;
class SettingsDialog;

// The settings dialog's devices page: this device's name (stored by "Сохранить"), the account's devices
// with renaming and disconnecting, and the one-time QR code that pairs a phone.
class DevicesPage : public QWidget {
    Q_OBJECT

public:
    DevicesPage(MainWindow& window, SettingsDialog& dialog, bool signed_in);

    QString device_name_text() const;
    void load_devices();
    void clear_device_list();
    void render_devices(const QJsonArray& devices);
    void render_pairing(const QByteArray& image_data, int expires_in);
    void request_pairing();

    QString device_status() const;
    QString pairing_status() const;
    QLabel* qr_label() const { return _qr; }
    QPushButton* pairing_button() const { return _pair_button; }
    QLineEdit* name_field() const { return _name; }

private:
    QWidget* make_row(const QJsonObject& device);

    MainWindow& _window;
    CloudSync& _cloud;
    QLineEdit* _name = nullptr;
    QPushButton* _pair_button = nullptr;
    QLabel* _qr = nullptr;
    QLabel* _pair_status = nullptr;
    QVBoxLayout* _rows = nullptr;
    QLabel* _status = nullptr;
};

} // namespace vexlo
