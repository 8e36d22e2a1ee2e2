#include "ui/look/glass_decorations.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace vexlo {

ScrollTopFade::ScrollTopFade(QWidget* viewport)
    : QWidget(viewport)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    viewport->installEventFilter(this);
    sync_geometry();
}

void ScrollTopFade::sync_geometry()
{
    if (QWidget* viewport = parentWidget()) {
        setGeometry(0, 0, viewport->width(), 34);
        raise();
    }
}

bool ScrollTopFade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        QPointer<ScrollTopFade> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->sync_geometry();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollTopFade::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(222, 240, 249, 224));
    gradient.setColorAt(0.34, QColor(221, 240, 248, 148));
    gradient.setColorAt(0.72, QColor(220, 241, 246, 54));
    gradient.setColorAt(1, QColor(220, 241, 246, 0));
    painter.fillRect(rect(), gradient);
}

GlassInnerGlow::GlassInnerGlow(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent)
        setGeometry(parent->rect());
}

void GlassInnerGlow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    struct Ring {
        qreal inset;
        qreal pen;
        int alpha;
    };
    for (const Ring ring : {Ring {2.2, 1.2, 72}, Ring {3.8, 2.0, 28}, Ring {6.0, 3.0, 10}}) {
        painter.setPen(QPen(QColor(132, 207, 232, ring.alpha), ring.pen));
        const QRectF area = QRectF(rect()).adjusted(ring.inset, ring.inset, -ring.inset, -ring.inset);
        painter.drawRoundedRect(area, 20 - ring.inset, 20 - ring.inset);
    }
}

FrostedBackdrop::FrostedBackdrop(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void FrostedBackdrop::set_backdrop(const QPixmap& picture)
{
    backdrop = picture;
    update();
}

void FrostedBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 20, 20);
    painter.setClipPath(clip);
    if (!backdrop.isNull())
        painter.drawPixmap(rect(), backdrop);
    QLinearGradient tint(0, 0, width(), height());
    tint.setColorAt(0, QColor(250, 253, 255, 205));
    tint.setColorAt(0.48, QColor(236, 247, 253, 190));
    tint.setColorAt(1, QColor(232, 252, 246, 184));
    painter.fillRect(rect(), tint);
}

} // namespace vexlo
