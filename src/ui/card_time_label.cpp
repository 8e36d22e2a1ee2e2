#include "ui/card_time_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace vexlo {

namespace {

const QString separator = QStringLiteral("  \u00B7  ");

} // namespace

QString fit_time_line(const QString& line, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    const int at = line.indexOf(separator);
    if (at < 0)
        return metrics.elidedText(line, Qt::ElideRight, width);
    const QString time = line.left(at);
    // The name cards give this computer when it has none has a short form of its own.
    if (line.mid(at + separator.size()) == QStringLiteral("Этот компьютер")) {
        const QString short_form = time + separator + QStringLiteral("Этот ПК");
        if (metrics.horizontalAdvance(short_form) <= width)
            return short_form;
    }
    QStringList words = line.mid(at + separator.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (!words.isEmpty()) {
        words.removeLast();
        if (words.isEmpty())
            break;
        const QString shorter = time + separator + words.join(QLatin1Char(' ')) + QChar(0x2026);
        if (metrics.horizontalAdvance(shorter) <= width)
            return shorter;
    }
    return time;
}

QString CardTimeLabel::shown_text() const
{
    return fit_time_line(text(), fontMetrics(), contentsRect().width());
}

void CardTimeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(
        &painter, contentsRect(), int(alignment()), option.palette, isEnabled(), shown_text(), foregroundRole());
}

} // namespace vexlo
