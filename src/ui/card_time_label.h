#pragma once

#include <QLabel>

class QFontMetrics;

namespace vexlo {

// The part of a card's time line "{time}  ·  {device}" that fits `width`: "Этот ПК" for "Этот компьютер", else
// whole words of the device name, the
// last one followed by "…" when words had to go, or the time alone when not even the first word fits. A line
// is never cut inside a word.
QString fit_time_line(const QString& line, const QFontMetrics& metrics, int width);

// The card's one-line time label: `text()` keeps the whole line, the label paints what fits its width.
class CardTimeLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The text painted at the current width.
    QString shown_text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vexlo
