#include "ui/devices_page.h"

#include "cloud/cloud_sync.h"
#include "controller/account_form.h"
#include "controller/app_controller.h"
#include "settings/settings.h"
#include "ui/look/icons.h"
#include "ui/main_window.h"
#include "ui/settings_dialog.h"

#include <QHBoxLayout>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vexlo {

namespace {

// A small glyph of the device's kind: a monitor for computers (a penguin-grey screen for Linux, the
// accent for Windows), a phone otherwise.
QPixmap device_glyph(DeviceKind kind)
{
    const int size = 26;
    QPixmap pixmap = hidpi_pixmap(size, size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = kind == DeviceKind::windows ? QColor("#7C5CFC")
        : kind == DeviceKind::linux_computer          ? QColor("#2FA37A")
                                                      : QColor("#3B8FE0");
    painter.setPen(QPen(accent, 1.8));
    painter.setBrush(Qt::NoBrush);
    if (kind == DeviceKind::phone) {
        painter.drawRoundedRect(QRectF(8, 2.5, 10, 21), 2.5, 2.5);
        painter.drawLine(QPointF(11.5, 20), QPointF(14.5, 20));
    } else {
        painter.drawRoundedRect(QRectF(2.5, 4, 21, 14), 2.5, 2.5);
        painter.drawLine(QPointF(13, 18), QPointF(13, 22));
        painter.drawLine(QPointF(8.5, 22.5), QPointF(17.5, 22.5));
        if (kind == DeviceKind::linux_computer) {
            // A prompt on the screen tells a Linux computer apart from a Windows PC at a glance.
            painter.drawLine(QPointF(7, 8.5), QPointF(10, 11));
            painter.drawLine(QPointF(10, 11), QPointF(7, 13.5));
            painter.drawLine(QPointF(12, 13.5), QPointF(17, 13.5));
        } else {
            painter.setBrush(accent);
            painter.setPen(Qt::NoPen);
            painter.drawRect(QRectF(8, 7.5, 4.5, 3));
            painter.drawRect(QRectF(13.5, 7.5, 4.5, 3));
            painter.drawRect(QRectF(8, 11.5, 4.5, 3));
            painter.drawRect(QRectF(13.5, 11.5, 4.5, 3));
        }
    }
    return pixmap;
}

} // namespace

DevicesPage::DevicesPage(MainWindow& window, SettingsDialog& dialog, bool signed_in)
    : QWidget(&dialog)
    , _window(window)
    , _cloud(window.controller().cloud_sync())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Устройства, подключённые к вашему аккаунту"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    layout->addWidget(title);

    layout->addWidget(new QLabel(QStringLiteral("Название этого устройства"), this));
    _name = new QLineEdit(window.controller().settings().device_name, this);
    _name->setObjectName(QStringLiteral("deviceNameField"));
    _name->setMaxLength(80);
    _name->setPlaceholderText(QStringLiteral("Например: Домашний компьютер"));
    _name->setToolTip(QStringLiteral("Это название будет отображаться возле скопированных записей"));
    layout->addWidget(_name);

    _pair_button = new QPushButton(QStringLiteral("Подключить Android по QR-коду"), this);
    _pair_button->setObjectName(QStringLiteral("dialogPrimaryButton"));
    _pair_button->setMinimumHeight(38);
    _pair_button->setAutoDefault(false);
    _pair_button->setVisible(signed_in);
    layout->addWidget(_pair_button);

    _qr = new QLabel(this);
    _qr->setObjectName(QStringLiteral("pairingQr"));
    _qr->setAlignment(Qt::AlignCenter);
    _qr->hide();
    layout->addWidget(_qr, 0, Qt::AlignHCenter);
    _pair_status = new QLabel(this);
    _pair_status->setObjectName(QStringLiteral("muted"));
    _pair_status->setAlignment(Qt::AlignCenter);
    _pair_status->setWordWrap(true);
    _pair_status->hide();
    layout->addWidget(_pair_status);

    _rows = new QVBoxLayout();
    _rows->setSpacing(8);
    layout->addLayout(_rows);
    _status = new QLabel(QStringLiteral("Откройте вкладку, чтобы загрузить устройства"), this);
    _status->setObjectName(QStringLiteral("muted"));
    _status->setWordWrap(true);
    layout->addWidget(_status);
    layout->addStretch();

    connect(_pair_button, &QPushButton::clicked, this, &DevicesPage::request_pairing);
    dialog.track(connect(&_cloud, &CloudSync::devices_received, this, &DevicesPage::render_devices));
    dialog.track(connect(
        &_cloud, &CloudSync::devices_error, this, [this](const QString& message) { _status->setText(message); }));
    dialog.track(connect(&_cloud, &CloudSync::pairing_ready, this, &DevicesPage::render_pairing));
    // Signing in inside the open dialog offers the pairing at once; signing out withdraws it.
    dialog.track(connect(&_cloud, &CloudSync::account_owner_changed, this, [this](const QString& owner) {
        const bool in = owner != QLatin1String("local");
        _pair_button->setVisible(in);
        if (!in) {
            _qr->hide();
            _qr->clear();
            _pair_status->clear();
            _pair_status->hide();
        }
    }));
}

QString DevicesPage::device_name_text() const
{
    return _name->text();
}

QString DevicesPage::device_status() const
{
    return _status->text();
}

QString DevicesPage::pairing_status() const
{
    return _pair_status->text();
}

void DevicesPage::load_devices()
{
    _status->setText(QStringLiteral("Загрузка…"));
    _cloud.fetch_devices();
}

void DevicesPage::clear_device_list()
{
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

void DevicesPage::render_devices(const QJsonArray& devices)
{
    clear_device_list();
    _status->clear();
    if (devices.isEmpty()) {
        _status->setText(QStringLiteral("Подключённых устройств нет"));
        return;
    }
    QWidget* previous = _pair_button;
    for (const QJsonValue& value : devices) {
        QWidget* row = make_row(value.toObject());
        _rows->addWidget(row);
        // Rows join the Tab order in the order shown.
        for (QWidget* child : row->findChildren<QWidget*>()) {
            if (child->focusPolicy() & Qt::TabFocus) {
                QWidget::setTabOrder(previous, child);
                previous = child;
            }
        }
    }
}

QWidget* DevicesPage::make_row(const QJsonObject& device)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("deviceRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    const QString id = device.value(QLatin1String("id")).toString();
    const DeviceKind kind = device_kind(device.value(QLatin1String("platform")).toString());
    row->setProperty("deviceId", id);
    row->setProperty("deviceKind", device_kind_label(kind));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(9, 7, 7, 7);
    layout->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("deviceKindIcon"));
    icon->setPixmap(device_glyph(kind));
    icon->setToolTip(device_kind_label(kind));
    layout->addWidget(icon);
    auto* label = new QLabel(device_row_text(device), row);
    label->setObjectName(QStringLiteral("deviceLabel"));
    if (device.value(QLatin1String("is_current")).toBool()) {
        layout->addWidget(label, 1);
        return row;
    }
    layout->addWidget(label);
    auto* name = new QLineEdit(device.value(QLatin1String("name")).toString(), row);
    name->setObjectName(QStringLiteral("deviceRenameField"));
    name->setMaxLength(80);
    name->setCursorPosition(0);
    name->setToolTip(QStringLiteral("Название, которое отображается возле записей этого устройства"));
    layout->addWidget(name, 1);
    auto* rename = new QPushButton(QStringLiteral("Сохранить имя"), row);
    auto* disconnect = new QPushButton(QStringLiteral("Отключить"), row);
    for (QPushButton* button : {rename, disconnect}) {
        button->setObjectName(QStringLiteral("ghostButton"));
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    rename->setProperty("action", QStringLiteral("rename"));
    disconnect->setProperty("action", QStringLiteral("disconnect"));
    connect(
        rename, &QPushButton::clicked, this, [this, id, name] { _window.rename_connected_device(id, name->text()); });
    connect(disconnect, &QPushButton::clicked, this, [this, id] { _cloud.delete_device(id); });
    return row;
}

void DevicesPage::request_pairing()
{
    _pair_status->show();
    _pair_status->setText(QStringLiteral("Создание одноразового QR-кода…"));
    _cloud.create_pairing();
}

void DevicesPage::render_pairing(const QByteArray& image_data, int expires_in)
{
    QImage image;
    if (!image.loadFromData(image_data, "PNG") || image.isNull()) {
        _qr->hide();
        _pair_status->setText(QStringLiteral("Не удалось показать QR-код"));
        return;
    }
    const qreal ratio = screen() ? screen()->devicePixelRatio() : 1.0;
    const int side = qRound(210 * ratio);
    // Without smoothing every module stays sharp.
    QPixmap pixmap = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation));
    pixmap.setDevicePixelRatio(ratio);
    _qr->setPixmap(pixmap);
    _qr->setFixedSize(210, 210);
    _qr->show();
    _pair_status->setText(vexlo::pairing_status(expires_in));
}

} // namespace vexlo
