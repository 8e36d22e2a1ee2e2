#include "ui/look/rounded_hover_tip.h"

#include "ui/look/compositor_fit.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlo {

RoundedHoverTip::RoundedHoverTip(QWidget* owner, const QString& text, Theme theme)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(11, 11, 11, 11);
    panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("roundedHoverTipPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    const bool dark = theme == Theme::dark;
    // Set on the panel itself, so the tip looks the same whatever the application sheet says.
    panel->setStyleSheet(
        QStringLiteral("#roundedHoverTipPanel { background: %1; border: 1px solid %2; border-radius: 13px; }"
                       "#roundedHoverTipText { color: %3; font-size: 12px; font-weight: 500; background: "
                       "transparent; border: none; }")
            .arg(dark ? QStringLiteral("rgba(20, 27, 40, 232)") : QStringLiteral("rgba(255, 255, 255, 235)"),
                dark ? QStringLiteral("#8169F6") : QStringLiteral("#8E73F0"),
                dark ? QStringLiteral("#F4F2FF") : QStringLiteral("#302B48")));
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 5);
    shadow->setColor(QColor(32, 24, 70, dark ? 105 : 65));
    panel->setGraphicsEffect(shadow);
    outer->addWidget(panel);
    fit_window_to_compositor(this, panel, 13);

    auto* panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(15, 10, 15, 10);
    label = new QLabel(panel);
    label->setObjectName(QStringLiteral("roundedHoverTipText"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel_layout->addWidget(label);

    _fade = new QPropertyAnimation(this, "windowOpacity", this);
    _fade->setDuration(140);
    _fade->setEasingCurve(QEasingCurve::OutCubic);
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);

    set_text(text);
}

QString RoundedHoverTip::text() const
{
    return label->text();
}

void RoundedHoverTip::set_text(const QString& text)
{
    label->setText(text);
    label->ensurePolished();
    const int advance = QFontMetrics(label->font()).horizontalAdvance(text);
    label->setFixedWidth(std::min(430, std::max(190, advance + 4)));
    adjustSize();
}

void RoundedHoverTip::show_near(QWidget* anchor)
{
    adjustSize();
    const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height()));
    QPoint position = corner + QPoint(7, 4);
    QScreen* screen = QGuiApplication::screenAt(corner);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const int right = area.x() + area.width();
        const int bottom = area.y() + area.height();
        if (position.x() + width() > right)
            position.setX(right - width());
        if (position.y() + height() > bottom)
            position.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
        position.setX(std::max(position.x(), area.left()));
        position.setY(std::max(position.y(), area.top()));
    }
    move(position);
    setWindowOpacity(0.0);
    show();
    _fade->stop();
    _fade->start();
}

} // namespace vexlo
