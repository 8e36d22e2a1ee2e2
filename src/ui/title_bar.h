#pragma once

#include <QFrame>
#include <QPoint>

#include <optional>

class QLabel;
class QPushButton;

namespace vexlo {

// The main window's title bar: the product name and the pin, layout, settings and close buttons. A left
// press drags the window (the system's move when available, else by following the mouse).
class TitleBar : public QFrame {
    Q_OBJECT

public:
    explicit TitleBar(QWidget* parent = nullptr);

    void set_expanded_state(bool expanded);
    void set_compact(bool compact);

    QLabel* title_label = nullptr;
    QPushButton* pin_button = nullptr;
    QPushButton* expanded_button = nullptr;
    QPushButton* settings_button = nullptr;
    QPushButton* close_button = nullptr;

signals:
    void close_clicked();
    void expanded_toggled();
    void settings_clicked();
    void pin_toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> _press_position; // global position of a manual drag's press
    QPoint _window_origin;
};

} // namespace vexlo
