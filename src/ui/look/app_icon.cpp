#include "ui/look/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vexlo {
namespace {

QPixmap paint_app_icon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient fill(0, 0, s, s);
    fill.setColorAt(0, QColor(0x8B, 0x6C, 0xFF));
    fill.setColorAt(1, QColor(0x5A, 0x3B, 0xE8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
    // A clipboard: board with a clip at the top.
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRoundedRect(QRectF(s * 0.27, s * 0.22, s * 0.46, s * 0.58), s * 0.07, s * 0.07);
    painter.setBrush(QColor(0x5A, 0x3B, 0xE8));
    painter.drawRoundedRect(QRectF(s * 0.38, s * 0.15, s * 0.24, s * 0.13), s * 0.04, s * 0.04);
    painter.setPen(QPen(QColor(0x6C, 0x4C, 0xFF), qMax(1.0, s * 0.05), Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 3; ++line) {
        const qreal y = s * (0.42 + 0.11 * line);
        painter.drawLine(QPointF(s * 0.36, y), QPointF(s * (line == 2 ? 0.52 : 0.64), y));
    }
    return pixmap;
}

}  // namespace

QIcon make_app_icon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(paint_app_icon(size));
    return icon;
}

}  // namespace vexlo
