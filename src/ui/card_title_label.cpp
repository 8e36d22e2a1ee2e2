#include "ui/card_title_label.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>
#include <QtMath>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace vexlo {

namespace {

// The characters of one laid-out line without the forced break that ends it.
QString line_text(const QString& text, const QTextLine& line)
{
    QString part = text.mid(line.textStart(), line.textLength());
    while (part.endsWith(QChar::LineSeparator))
        part.chop(1);
    return part;
}

} // namespace

CardTitleLabel::~CardTitleLabel() = default;

QSize CardTitleLabel::sizeHint() const
{
    const int height = maximumHeight() < QWIDGETSIZE_MAX ? maximumHeight() : fontMetrics().lineSpacing() * 2;
    return QSize(1, height);
}

QSize CardTitleLabel::minimumSizeHint() const
{
    return QSize(0, std::min(maximumHeight(), fontMetrics().lineSpacing()));
}

void CardTitleLabel::lay_out_text()
{
    const QRect area = contentsRect();
    if (_layout && _laid_out_width == area.width() && _laid_out_text == text() && _laid_out_font == font())
        return;
    _laid_out_width = area.width();
    _laid_out_text = text();
    _laid_out_font = font();
    _lines.clear();
    // A text layout takes only the line separator as a forced break; a plain "\n" would glue the words of two
    // lines together.
    QString text = _laid_out_text;
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    _layout = std::make_unique<QTextLayout>(text, _laid_out_font);
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _layout->setTextOption(option);
    const QFontMetricsF metrics(_laid_out_font);
    const qreal width = std::max(1, area.width());
    qreal y = 0;
    int shown = 0;
    _layout->beginLayout();
    for (QTextLine line = _layout->createLine(); line.isValid(); line = _layout->createLine()) {
        line.setLineWidth(width);
        // A line that does not fit is not drawn: the line above ends with an ellipsis instead.
        if (y + line.height() > area.height() && shown > 0)
            break;
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++shown;
    }
    _layout->endLayout();
    for (int i = 0; i < shown; ++i)
        _lines << line_text(text, _layout->lineAt(i));
    const int covered
        = shown > 0 ? _layout->lineAt(shown - 1).textStart() + _layout->lineAt(shown - 1).textLength() : 0;
    if (shown > 0 && covered < text.size()) {
        const QString rest = text.mid(_layout->lineAt(shown - 1).textStart()).simplified();
        _lines.last() = metrics.elidedText(rest, Qt::ElideRight, width);
    }
}

QStringList CardTitleLabel::shown_lines()
{
    if (textFormat() != Qt::PlainText)
        return {};
    lay_out_text();
    return _lines;
}

void CardTitleLabel::mask_partial_rich_line()
{
    if (_masked_text == text() && _masked_size == size())
        return;
    _masked_text = text();
    _masked_size = size();
    const QRect area = contentsRect();
    QTextDocument document;
    document.setDefaultFont(font());
    document.setDocumentMargin(0);
    document.setHtml(text());
    document.setTextWidth(area.width());
    qreal bottom = 0;
    bool cut = false;
    for (QTextBlock block = document.begin(); block.isValid() && !cut; block = block.next()) {
        const QTextLayout* layout = block.layout();
        const qreal top = document.documentLayout()->blockBoundingRect(block).top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal line_bottom = top + line.y() + line.height();
            if (line_bottom > area.height() + 0.5) {
                cut = true;
                break;
            }
            bottom = line_bottom;
        }
    }
    if (cut && bottom > 0)
        setMask(QRegion(0, 0, width(), area.top() + qCeil(bottom)));
    else
        clearMask();
}

void CardTitleLabel::paintEvent(QPaintEvent* event)
{
    if (textFormat() == Qt::RichText)
        mask_partial_rich_line();
    if (textFormat() != Qt::PlainText || !wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    lay_out_text();
    QPainter painter(this);
    painter.setFont(_laid_out_font);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect area = contentsRect();
    const QFontMetricsF metrics(_laid_out_font);
    for (int i = 0; i < _lines.size(); ++i) {
        const QTextLine line = _layout->lineAt(i);
        const bool elided = i == _lines.size() - 1 && _lines[i] != line_text(_layout->text(), line);
        if (elided)
            painter.drawText(QPointF(area.left(), area.top() + line.y() + line.ascent()), _lines[i]);
        else
            line.draw(&painter, area.topLeft());
    }
}

} // namespace vexlo
