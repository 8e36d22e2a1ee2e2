#include "ui/look/preview_popup.h"

#include "ui/look/compositor_fit.h"

#include "ui/look/icons.h"
#include "ui/look/popup_title_bar.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlo {

PreviewPopup::PreviewPopup(QWidget* parent, ClipItemPtr clip, Theme theme_name, bool allow_favorites,
    const QString& panel_name, const QString& header_name)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , item(std::move(clip))
    , theme(theme_name)
    , favorite_state(item && item->is_favorite)
    , _allow_favorites(allow_favorites)
{
    setObjectName(QStringLiteral("previewPopupWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 14);
    panel = new QFrame(this);
    panel->setObjectName(panel_name);
    auto* glow = new QGraphicsDropShadowEffect(panel);
    glow->setBlurRadius(25);
    glow->setOffset(0, 2);
    glow->setColor(theme == Theme::dark ? QColor(103, 79, 225, 88) : QColor(70, 88, 132, 72));
    panel->setGraphicsEffect(glow);
    outer->addWidget(panel);
    fit_window_to_compositor(this, panel, 16);

    panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(1, 1, 1, 1);
    panel_layout->setSpacing(0);
    header = new PopupTitleBar(panel, header_name);
    header_layout = new QHBoxLayout(header);
    header_layout->setContentsMargins(11, 5, 8, 5);
    header_layout->setSpacing(6);
    panel_layout->addWidget(header);
}

QPushButton* PreviewPopup::make_header_button(const QString& tool_tip)
{
    auto* button = new QPushButton(header);
    button->setObjectName(QStringLiteral("previewHeaderAction"));
    button->setFixedSize(26, 26);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tool_tip);
    return button;
}

QPushButton* PreviewPopup::make_copy_button()
{
    copy_button = make_header_button(QStringLiteral("Копировать"));
    copy_button->setIcon(make_action_icon(QStringLiteral("copy"), 15, QColor(0x6C, 0x4C, 0xFF)));
    copy_button->setIconSize(QSize(15, 15));
    connect(copy_button, &QPushButton::clicked, this, &PreviewPopup::on_copy_clicked);
    return copy_button;
}

QPushButton* PreviewPopup::make_favorite_button()
{
    if (!_allow_favorites)
        return nullptr;
    favorite_button = make_header_button(QString());
    favorite_button->setIconSize(QSize(19, 19));
    update_favorite_button();
    connect(favorite_button, &QPushButton::clicked, this, &PreviewPopup::on_favorite_clicked);
    return favorite_button;
}

QPushButton* PreviewPopup::make_close_button()
{
    QPushButton* button = make_header_button(QStringLiteral("Закрыть"));
    button->setIcon(make_titlebar_icon(QStringLiteral("close"), 17));
    button->setIconSize(QSize(17, 17));
    connect(button, &QPushButton::clicked, this, &QWidget::close);
    return button;
}

void PreviewPopup::on_copy_clicked()
{
    emit copy_requested();
    copy_button->setEnabled(false);
    copy_button->setIcon(make_action_icon(QStringLiteral("check"), 15, QColor(0x6C, 0x4C, 0xFF)));
    QTimer::singleShot(900, this, [this] {
        copy_button->setIcon(make_action_icon(QStringLiteral("copy"), 15, QColor(0x6C, 0x4C, 0xFF)));
        copy_button->setEnabled(true);
    });
}

void PreviewPopup::on_favorite_clicked()
{
    favorite_state = !favorite_state;
    update_favorite_button();
    emit favorite_requested(favorite_state);
}

void PreviewPopup::update_favorite_button()
{
    if (!favorite_button)
        return;
    favorite_button->setIcon(make_favorite_icon(favorite_state, theme, 19));
    favorite_button->setToolTip(
        favorite_state ? QStringLiteral("Убрать из избранного") : QStringLiteral("В избранное"));
}

bool PreviewPopup::fit_into_available_area(const QRect&)
{
    return false;
}

void PreviewPopup::show_near(QWidget* anchor)
{
    const QPoint anchor_top_left = anchor ? anchor->mapToGlobal(QPoint(0, 0)) : QPoint();
    const QPoint reference = anchor ? anchor->mapToGlobal(QPoint(anchor->width(), anchor->height() + 5)) : QPoint();
    QScreen* screen = QGuiApplication::screenAt(reference);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        move(reference.x() - width(), reference.y());
        show();
        raise();
        return;
    }
    const QRect area = screen->availableGeometry();
    if (fit_into_available_area(area))
        return;

    const int area_right = area.x() + area.width();
    const int area_bottom = area.y() + area.height();
    int x = reference.x() - width();
    x = std::min(std::max(x, area.left() + 8), area_right - width() - 8);
    int y = reference.y();
    if (y + height() > area_bottom - 8)
        y = anchor_top_left.y() - height() - 5;
    y = std::min(std::max(y, area.top() + 8), area_bottom - height() - 8);
    move(x, y);
    show();
    raise();
}

} // namespace vexlo
