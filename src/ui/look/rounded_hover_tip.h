#pragma once

#include "common/preference_values.h"
#include <QWidget>

class QLabel;
class QPropertyAnimation;

namespace vexlo {

// A tool-tip window with a rounded panel in the theme's colours that fades in next to its anchor.
class RoundedHoverTip : public QWidget {
    Q_OBJECT

public:
    RoundedHoverTip(QWidget* owner, const QString& text, Theme theme);

    void set_text(const QString& text);
    QString text() const;
    // 7 px right of and 4 px below the anchor's lower right corner, kept on the screen.
    void show_near(QWidget* anchor);

    QWidget* panel = nullptr;
    QLabel* label = nullptr;

private:
    QPropertyAnimation* _fade = nullptr;
};

} // namespace vexlo
