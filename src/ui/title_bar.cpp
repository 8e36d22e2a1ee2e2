#include "ui/title_bar.h"

#include "common/constants.h"
#include "ui/look/icons.h"
#include "ui/look/window_effects.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace vexlo {
namespace {

QPushButton* window_button(QWidget* parent, const QString& icon_kind, const QString& tool_tip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("windowButton"));
    button->setFixedSize(32, 32);
    button->setIcon(make_titlebar_icon(icon_kind, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tool_tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TitleBar::TitleBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(52);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(26, 4, 10, 2);
    layout->setSpacing(6);

    title_label = new QLabel(APP_NAME, this);
    title_label->setObjectName(QStringLiteral("appTitle"));
    layout->addWidget(title_label);
    layout->addStretch();

    pin_button = window_button(this, QStringLiteral("pin"), QStringLiteral("Поверх других окон"));
    pin_button->setCheckable(true);
    expanded_button = window_button(this, QStringLiteral("expand_window"), QStringLiteral("Расширенный вид"));
    settings_button = window_button(this, QStringLiteral("settings"), QStringLiteral("Настройки"));
    close_button = window_button(this, QStringLiteral("close"), QString());
    for (QPushButton* button : {pin_button, expanded_button, settings_button, close_button})
        layout->addWidget(button);

    connect(pin_button, &QPushButton::toggled, this, &TitleBar::pin_toggled);
    connect(expanded_button, &QPushButton::clicked, this, &TitleBar::expanded_toggled);
    connect(settings_button, &QPushButton::clicked, this, &TitleBar::settings_clicked);
    connect(close_button, &QPushButton::clicked, this, &TitleBar::close_clicked);
}

void TitleBar::set_expanded_state(bool expanded)
{
    expanded_button->setIcon(
        make_titlebar_icon(expanded ? QStringLiteral("compact_window") : QStringLiteral("expand_window"), 22));
    expanded_button->setToolTip(expanded ? QStringLiteral("Компактный вид") : QStringLiteral("Расширенный вид"));
}

void TitleBar::set_compact(bool)
{
    // Both layouts keep the pin and the product name.
    pin_button->setVisible(true);
    title_label->setText(APP_NAME);
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    event->accept();
    if (begin_native_window_drag(this))
        return;
    _press_position = event->globalPosition().toPoint();
    _window_origin = window()->pos();
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!_press_position || !(event->buttons() & Qt::LeftButton)) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    window()->move(_window_origin + event->globalPosition().toPoint() - *_press_position);
    event->accept();
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && _press_position) {
        _press_position.reset();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace vexlo
