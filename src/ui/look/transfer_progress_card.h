#pragma once

#include "common/preference_values.h"
#include <QFrame>
#include <QPainterPath>
#include <QTimer>

namespace vexlo {

// The 92 px card of the files view that shows the running attachment download: a progress line around a
// rounded border, the file's name, a percentage badge and the byte counts.
class TransferProgressCard : public QFrame {
    Q_OBJECT

public:
    explicit TransferProgressCard(QWidget* parent = nullptr);

    QString action = QStringLiteral("Загрузка");
    QString file_name;
    qint64 done = 0;
    qint64 total = 0;
    double phase = 0;
    QTimer animation_timer;

    // Stores the values (negative counts become 0), keeps the animation running, shows the card.
    void set_progress(const QString& action, const QString& file_name, qint64 done, qint64 total);
    void stop_animation();
    // Light or dark colours: only "dark" is dark.
    void set_theme(Theme theme);
    Theme theme() const { return _theme; }

    // The part of the border outline from `start` over `length` (fractions of its length), as both transfer
    // widgets draw it.
    static QPainterPath path_segment(const QPainterPath& path, qreal start, qreal length);

    // Texts as painted: the title shortened in the middle to `width` pixels, the badge and the detail line.
    QString title_text(int width) const;
    QString badge_text() const;
    QString detail_text() const;

    void advance_animation();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme _theme = Theme::dark;
};

} // namespace vexlo
