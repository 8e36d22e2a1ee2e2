#include "ui/look/card_transfer_overlay.h"

#include "ui/look/outline_path.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vexlo {

namespace {

constexpr double ramp_seconds = 1.5;

} // namespace

CardTransferOverlay::CardTransferOverlay(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    animation_timer.setInterval(30);
    connect(&animation_timer, &QTimer::timeout, this, &CardTransferOverlay::advance_animation);
    hide();
}

void CardTransferOverlay::set_theme(Theme theme)
{
    _theme = theme;
    update();
}

double CardTransferOverlay::ramp_limit() const
{
    return std::clamp((now() - animation_started_at) / ramp_seconds, 0.0, 1.0);
}

void CardTransferOverlay::set_progress(
    const QString& new_action, qint64 new_done, qint64 new_total, bool new_failed, double started_at)
{
    action = new_action;
    done = std::max<qint64>(0, new_done);
    total = std::max<qint64>(0, new_total);
    failed = new_failed;
    target_ratio = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0;
    if (!active) {
        animation_started_at = started_at > 0 ? started_at : now();
        display_ratio = std::min(target_ratio, ramp_limit());
    }
    active = true;
    if (isVisible() && !animation_timer.isActive())
        animation_timer.start();
    show();
    raise();
    update();
}

void CardTransferOverlay::clear()
{
    active = false;
    target_ratio = 0;
    display_ratio = 0;
    animation_started_at = 0;
    animation_timer.stop();
    hide();
}

void CardTransferOverlay::advance_animation()
{
    phase = std::fmod(phase + 0.022, 1.0);
    const double ceiling = std::min(target_ratio, ramp_limit());
    if (ceiling > display_ratio) {
        const double step = std::max(0.004, (ceiling - display_ratio) * 0.16);
        display_ratio = std::min(ceiling, display_ratio + step);
    }
    update();
}

void CardTransferOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (active && !animation_timer.isActive())
        animation_timer.start();
}

void CardTransferOverlay::hideEvent(QHideEvent* event)
{
    animation_timer.stop();
    QWidget::hideEvent(event);
}

QString CardTransferOverlay::badge_text() const
{
    if (failed)
        return QStringLiteral("!");
    if (total > 0)
        return QStringLiteral("%1%").arg(int(std::floor(display_ratio * 100)));
    return QStringLiteral("•••");
}

void CardTransferOverlay::paintEvent(QPaintEvent*)
{
    if (!active)
        return;
    const bool dark = _theme == Theme::dark;
    const QRectF border = QRectF(rect()).adjusted(5.5, 5.5, -5.5, -5.5);
    if (border.width() <= 0 || border.height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    const QPainterPath outline_path = rounded_outline_path(border, 8.5);
    const OutlineMeasure outline(outline_path);
    QColor track(0x82, 0x64, 0xE8, dark ? 105 : 85);
    painter.setPen(QPen(track, 2.0));
    painter.drawPath(outline_path);

    const bool known = total > 0;
    const QColor first = failed ? QColor(0xFF, 0x54, 0x70) : QColor(0x78, 0x57, 0xFF);
    const QColor second = failed ? QColor(0xFF, 0x8A, 0x5C) : QColor(0x45, 0xD6, 0xF2);
    QPainterPath segment;
    if (failed)
        segment = outline_path;
    else if (known) {
        if (display_ratio > 0)
            segment = outline_segment(outline, 0, display_ratio);
    } else
        segment = outline_segment(outline, phase, 0.24);

    if (!segment.isEmpty()) {
        QColor glow = first;
        glow.setAlpha(65);
        painter.setPen(QPen(glow, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(segment);
        QLinearGradient line(border.topLeft(), border.bottomRight());
        line.setColorAt(0, first);
        line.setColorAt(0.52, failed ? first : QColor(0xBA, 0x61, 0xFF));
        line.setColorAt(1, second);
        painter.setPen(QPen(QBrush(line), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(segment);
    }

    if (!failed && known && display_ratio > 0.001) {
        const double tail = std::min(0.16, display_ratio);
        const QPainterPath runner = outline_segment(outline, display_ratio - tail, tail);
        painter.setPen(QPen(QColor(143, 94, 255, 115), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(runner);
        QLinearGradient line(border.topLeft(), border.bottomRight());
        line.setColorAt(0, QColor(0x6D, 0x5C, 0xFF));
        line.setColorAt(0.5, QColor(0xD3, 0x6C, 0xFF));
        line.setColorAt(1, QColor(0x3F, 0xE6, 0xFF));
        painter.setPen(QPen(QBrush(line), 5.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(runner);
        const QPointF head = outline.point_at(std::fmod(display_ratio, 1.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(233, 246, 255, 105));
        painter.drawEllipse(head, 5, 5);
        painter.setBrush(Qt::white);
        painter.drawEllipse(head, 2.3, 2.3);
    }

    const QRectF badge(border.center().x() - 39, border.center().y() - 18, 78, 36);
    painter.setPen(Qt::NoPen);
    const struct {
        qreal dx, dy;
        int alpha;
    } halos[] = {{10, 5, 18}, {6, 3, 28}, {3, 1.5, 38}};
    for (const auto& halo : halos) {
        QColor fill = first;
        fill.setAlpha(halo.alpha);
        painter.setBrush(fill);
        painter.drawRoundedRect(badge.adjusted(-halo.dx, -halo.dy, halo.dx, halo.dy), 15, 15);
    }
    QLinearGradient glass(badge.topLeft(), badge.bottomRight());
    if (dark) {
        glass.setColorAt(0, QColor(48, 55, 78, 205));
        glass.setColorAt(0.48, QColor(27, 34, 54, 188));
        glass.setColorAt(1, QColor(68, 48, 101, 198));
    } else {
        glass.setColorAt(0, QColor(255, 255, 255, 220));
        glass.setColorAt(0.5, QColor(242, 239, 255, 195));
        glass.setColorAt(1, QColor(218, 231, 255, 205));
    }
    painter.setBrush(glass);
    painter.setPen(QPen(dark ? QColor(0xD9, 0xCC, 0xFF, 145) : QColor(0xFF, 0xFF, 0xFF, 215), 1.2));
    painter.drawRoundedRect(badge, 12, 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 80));
    painter.drawRect(QRectF(badge.left() + 10, badge.top() + 4, badge.width() - 20, 1.5));

    QFont badge_font = font();
    badge_font.setPointSize(11);
    badge_font.setBold(true);
    painter.setFont(badge_font);
    painter.setPen(failed ? first : (dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x51, 0x35, 0xBC)));
    painter.drawText(badge, Qt::AlignCenter, badge_text());
}

} // namespace vexlo
