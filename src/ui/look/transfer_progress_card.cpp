#include "ui/look/transfer_progress_card.h"

#include "analysis/display_format.h"
#include "ui/look/outline_path.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vexlo {

TransferProgressCard::TransferProgressCard(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("transferProgressCard"));
    setFixedHeight(92);
    animation_timer.setInterval(30);
    connect(&animation_timer, &QTimer::timeout, this, &TransferProgressCard::advance_animation);
    hide();
}

QPainterPath TransferProgressCard::path_segment(const QPainterPath& path, qreal start, qreal length)
{
    return outline_segment(OutlineMeasure(path), start, length);
}

void TransferProgressCard::set_theme(Theme theme)
{
    _theme = theme;
    update();
}

void TransferProgressCard::set_progress(
    const QString& new_action, const QString& new_file_name, qint64 new_done, qint64 new_total)
{
    action = new_action;
    file_name = new_file_name;
    done = std::max<qint64>(0, new_done);
    total = std::max<qint64>(0, new_total);
    if (!animation_timer.isActive())
        animation_timer.start();
    show();
    update();
}

void TransferProgressCard::stop_animation()
{
    animation_timer.stop();
    hide();
}

void TransferProgressCard::advance_animation()
{
    phase = std::fmod(phase + 0.012, 1.0);
    update();
}

QString TransferProgressCard::title_text(int width) const
{
    QFont font = this->font();
    font.setPointSize(10);
    font.setWeight(QFont::DemiBold);
    return QFontMetrics(font).elidedText(action + QStringLiteral(": ") + file_name, Qt::ElideMiddle, width);
}

QString TransferProgressCard::badge_text() const
{
    if (total <= 0)
        return QStringLiteral("•••");
    const double ratio = std::clamp(double(done) / double(total), 0.0, 1.0);
    return QStringLiteral("%1%").arg(int(std::floor(ratio * 100)));
}

QString TransferProgressCard::detail_text() const
{
    if (total > 0)
        return QStringLiteral("%1 из %2").arg(format_mb(double(done)), format_mb(double(total)));
    return format_mb(double(done));
}

void TransferProgressCard::paintEvent(QPaintEvent*)
{
    const bool dark = _theme == Theme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF border = QRectF(rect()).adjusted(6, 6, -6, -6);
    if (border.width() <= 0 || border.height() <= 0)
        return;

    QPainterPath frame;
    frame.addRoundedRect(border, 8, 8);
    painter.setPen(QPen(dark ? QColor(0x30, 0x42, 0x5A) : QColor(0xD8, 0xD9, 0xE6), 1.3));
    painter.setBrush(dark ? QColor(0x13, 0x20, 0x33) : QColor(0xFA, 0xF9, 0xFF));
    painter.drawPath(frame);

    const OutlineMeasure outline(rounded_outline_path(border, 8));
    QPainterPath segment;
    if (total > 0) {
        const double ratio = std::clamp(double(done) / double(total), 0.0, 1.0);
        if (ratio > 0)
            segment = outline_segment(outline, 0, ratio);
    } else {
        segment = outline_segment(outline, phase, 0.24);
    }
    painter.setBrush(Qt::NoBrush);
    if (!segment.isEmpty()) {
        QColor glow(0x8B, 0x5D, 0xFF);
        glow.setAlpha(45);
        painter.setPen(QPen(glow, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(segment);
        QLinearGradient line(border.topLeft(), border.bottomRight());
        line.setColorAt(0, QColor(0x6B, 0x50, 0xFF));
        line.setColorAt(0.48, QColor(0xB7, 0x5C, 0xFF));
        line.setColorAt(1, QColor(0x3E, 0xCD, 0xF2));
        painter.setPen(QPen(QBrush(line), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(segment);
    }

    QFont title_font = font();
    title_font.setPointSize(10);
    title_font.setWeight(QFont::DemiBold);
    painter.setFont(title_font);
    painter.setPen(dark ? QColor(0xF2, 0xF5, 0xFA) : QColor(0x22, 0x26, 0x33));
    const QRectF title_rect(border.left() + 14, border.top() + 8, border.width() - 28, 19);
    painter.drawText(title_rect, Qt::AlignLeft | Qt::AlignVCenter, title_text(int(title_rect.width())));

    const QRectF badge(border.center().x() - 38, border.center().y() - 13, 76, 30);
    QColor halo(0x8C, 0x62, 0xFF);
    painter.setPen(Qt::NoPen);
    halo.setAlpha(18);
    painter.setBrush(halo);
    painter.drawRoundedRect(badge.adjusted(-8, -4, 8, 4), 14, 14);
    halo.setAlpha(28);
    painter.setBrush(halo);
    painter.drawRoundedRect(badge.adjusted(-4, -2, 4, 2), 14, 14);
    painter.setBrush(dark ? QColor(0x7B, 0x58, 0xE8, 190) : QColor(0xE9, 0xE2, 0xFF, 225));
    painter.drawRoundedRect(badge, 11, 11);
    QFont badge_font = font();
    badge_font.setPointSize(11);
    badge_font.setBold(true);
    painter.setFont(badge_font);
    painter.setPen(dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x54, 0x3B, 0xC4));
    painter.drawText(badge, Qt::AlignCenter, badge_text());

    QFont detail_font = font();
    detail_font.setPointSize(8);
    detail_font.setWeight(QFont::Normal);
    painter.setFont(detail_font);
    painter.setPen(dark ? QColor(0x96, 0xA5, 0xB9) : QColor(0x71, 0x78, 0x8A));
    painter.drawText(
        QRectF(border.left() + 14, border.bottom() - 22, border.width() - 28, 16), Qt::AlignCenter, detail_text());
}

} // namespace vexlo
