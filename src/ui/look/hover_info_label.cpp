#include "ui/look/hover_info_label.h"

#include "ui/look/rounded_hover_tip.h"

namespace vexlo {

HoverInfoLabel::HoverInfoLabel(const QString& text, Theme theme, QWidget* parent)
    : QLabel(parent)
    , _text(text)
    , _theme(theme)
{
    _timer.setSingleShot(true);
    _timer.setInterval(320);
    connect(&_timer, &QTimer::timeout, this, &HoverInfoLabel::show_tip);
}

void HoverInfoLabel::set_hover_text(const QString& text)
{
    _text = text;
    if (_tip)
        _tip->set_text(text);
}

void HoverInfoLabel::show_tip()
{
    if (!_tip)
        _tip = new RoundedHoverTip(this, _text, _theme);
    _tip->show_near(this);
}

void HoverInfoLabel::enterEvent(QEnterEvent* event)
{
    _timer.start();
    QLabel::enterEvent(event);
}

void HoverInfoLabel::leaveEvent(QEvent* event)
{
    _timer.stop();
    if (_tip)
        _tip->hide();
    QLabel::leaveEvent(event);
}

} // namespace vexlo
