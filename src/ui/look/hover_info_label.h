#pragma once

#include "common/preference_values.h"
#include <QLabel>
#include <QTimer>

namespace vexlo {

class RoundedHoverTip;

// A label that shows a rounded hover tip after the pointer rests on it for 320 ms. The tip window is made on
// the first hover, since every card carries such a label.
class HoverInfoLabel : public QLabel {
    Q_OBJECT

public:
    HoverInfoLabel(const QString& text, Theme theme, QWidget* parent = nullptr);

    QString hover_text() const { return _text; }
    void set_hover_text(const QString& text);
    RoundedHoverTip* tip() const { return _tip; }
    QTimer* hover_timer() { return &_timer; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void show_tip();

    QString _text;
    Theme _theme = Theme::dark;
    RoundedHoverTip* _tip = nullptr;
    QTimer _timer;
};

} // namespace vexlo
