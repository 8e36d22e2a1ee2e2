// The main window's two layouts, its docking at the lower right of the work area, and the effects that
// go with the theme (margins, shadow, glass backdrop, inner glow, tab icons).

#include "ui/main_window.h"

#include "controller/view_model.h"
#include "settings/settings.h"
#include "ui/look/animated_copy_button.h"
#include "ui/look/compositor_fit.h"
#include "ui/look/glass_decorations.h"
#include "ui/look/icons.h"
#include "ui/look/styled_menu.h"
#include "ui/look/window_effects.h"
#include "ui/title_bar.h"

#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlo {
namespace {

QScreen* screen_under_pointer()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

QSize MainWindow::layout_size() const
{
    return _expanded_layout ? QSize(620, 740) : QSize(340, 650);
}

bool MainWindow::glass_theme() const
{
    return _settings.theme == Theme::glass;
}

QString MainWindow::tab_icon_color(bool checked) const
{
    if (glass_theme())
        return checked ? QStringLiteral("#5574D4") : QStringLiteral("#71818B");
    return checked ? QStringLiteral("#6C4CFF") : QStringLiteral("#748096");
}

AnimatedCopyButton* MainWindow::tab_for_kind(ViewKind kind) const
{
    switch (kind) {
    case ViewKind::text:
        return _text_tab;
    case ViewKind::image:
        return _image_tab;
    case ViewKind::attachment:
        return _file_tab;
    case ViewKind::favorite:
        return _favorite_tab;
    case ViewKind::all:
        break;
    }
    return _all_tab;
}

void MainWindow::update_tab_icons()
{
    for (AnimatedCopyButton* tab : {_all_tab, _text_tab, _image_tab, _file_tab, _favorite_tab})
        tab->setIcon(
            make_ui_icon(tab->property("iconKind").toString(), 18, QColor(tab_icon_color(tab->isChecked())), true));
}

void MainWindow::toggle_expanded_layout()
{
    _expanded_layout = !_expanded_layout;
    apply_expanded_layout_state(true);
}

void MainWindow::apply_expanded_layout_state(bool save)
{
    const bool expanded = _expanded_layout;
    _title_bar->set_expanded_state(expanded);
    _title_bar->set_compact(!expanded);

    for (const ViewKindTab& entry : view_kinds()) {
        QPushButton* tab = tab_for_kind(entry.kind);
        tab->setText(expanded ? entry.label : QString());
        tab->setToolTip(entry.label);
    }

    _filter_button->setVisible(true);
    _filter_button->setToolTip(
        _view_model.current_kind == ViewKind::image ? QStringLiteral("Фильтр изображений") : QStringLiteral("Фильтры"));

    _search_input->setPlaceholderText(
        expanded ? QStringLiteral("Поиск по содержимому...") : QStringLiteral("Поиск..."));
    _upload_file_button->setText(expanded ? QStringLiteral("Загрузить") : QString());
    // 98 px unless the theme's font needs more for the icon and the whole word.
    _upload_file_button->ensurePolished();
    _upload_file_button->setFixedWidth(expanded ? std::max(98, _upload_file_button->sizeHint().width()) : 44);
    if (expanded) {
        _search_layout->setContentsMargins(16, 7, 16, 7);
        _search_layout->setSpacing(8);
        _file_tools_layout->setContentsMargins(16, 3, 16, 8);
        _selection_row->setContentsMargins(16, 0, 16, 2);
    } else {
        _search_layout->setContentsMargins(8, 7, 8, 7);
        _search_layout->setSpacing(6);
        _file_tools_layout->setContentsMargins(8, 3, 8, 8);
        _selection_row->setContentsMargins(8, 0, 8, 2);
    }
    update_search_visibility();

    const QSize size = layout_size();
    apply_target_geometry(size.width(), size.height(), save && isVisible());
    if (save)
        _settings.set_expanded_layout(expanded); // saved by the settings' own delayed save
    refresh();
}

QRect MainWindow::bottom_right_geometry(int width, int height) const
{
    const QScreen* screen = screen_under_pointer();
    if (!screen)
        return QRect(0, 0, width, height);
    const QRect area = screen->availableGeometry();
    return QRect(area.right() - width + 1, area.bottom() - height + 1, width, height);
}

void MainWindow::apply_target_geometry(int width, int height, bool animate)
{
    const QRect target = bottom_right_geometry(width, height);
    if (_geometry_animation) {
        _geometry_animation->stop();
        _geometry_animation->deleteLater();
        _geometry_animation = nullptr;
    }
    if (!animate) {
        setFixedSize(width, height);
        setGeometry(target);
        return;
    }
    const QRect current = geometry();
    setMinimumSize(std::min(current.width(), width), std::min(current.height(), height));
    setMaximumSize(std::max(current.width(), width), std::max(current.height(), height));
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(110);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(current);
    animation->setEndValue(target);
    connect(animation, &QPropertyAnimation::finished, this, [this, width, height, target, animation] {
        if (_geometry_animation == animation)
            finish_geometry_animation(width, height, target);
    });
    _geometry_animation = animation;
    animation->start();
}

void MainWindow::finish_geometry_animation(int width, int height, const QRect& target)
{
    setFixedSize(width, height);
    setGeometry(target);
    updateGeometry();
    if (_geometry_animation) {
        _geometry_animation->deleteLater();
        _geometry_animation = nullptr;
    }
    QTimer::singleShot(0, this, &MainWindow::refresh);
}

void MainWindow::snap_to_bottom_right()
{
    const QRect target = bottom_right_geometry(width(), height());
    move(target.topLeft());
}

void MainWindow::show_and_raise()
{
    snap_to_bottom_right();
    if (glass_theme() && !isVisible())
        prepare_liquid_backdrop();
    showNormal();
    activateWindow();
    raise();
}

void MainWindow::set_always_on_top(bool enabled)
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, enabled); // hides the window
    if (visible)
        show_and_raise();
}

void MainWindow::apply_theme_effects()
{
    const bool glass = glass_theme();
    const int margin = glass ? 0 : 10;
    _outer_layout->setContentsMargins(margin, margin, margin, margin);
    clearMask();
    set_windows_acrylic(this, false);
    set_windows_glass_region(this, false);

    _liquid_backdrop->setVisible(glass);
    _liquid_backdrop->setGeometry(_shell->rect());
    _liquid_backdrop->lower();
    for (ScrollTopFade* fade : _scroll_fades) {
        fade->setVisible(glass);
        if (glass)
            fade->sync_geometry();
    }
    _glass_inner_glow->setVisible(glass);
    _glass_inner_glow->setGeometry(rect());
    _glass_inner_glow->raise();
    update_tab_icons();
    refit_window_to_compositor(this);

    _shell_glow->setEnabled(!glass);
    if (glass) {
        _shell_glow->setBlurRadius(28);
        _shell_glow->setOffset(0, 4);
        _shell_glow->setColor(QColor(58, 91, 112, 62));
    } else {
        _shell_glow->setBlurRadius(18);
        _shell_glow->setOffset(0, 0);
        _shell_glow->setColor(QColor(117, 87, 237, 70));
    }
    update();
}

void MainWindow::prepare_liquid_backdrop()
{
    QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPixmap grab = screen->grabWindow(0);
    if (grab.isNull())
        return; // the previous backdrop stays
    const qreal ratio = grab.devicePixelRatio() > 0 ? grab.devicePixelRatio() : 1;
    // Two smooth rescalings make a cheap blur.
    const QSize small(std::max(1, grab.width() / 10), std::max(1, grab.height() / 10));
    QPixmap blurred = grab.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .scaled(grab.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    blurred.setDevicePixelRatio(ratio);
    _liquid_screen_snapshot = blurred;
    _liquid_screen_geometry = screen->geometry();
    update_liquid_backdrop_from_snapshot();
}

void MainWindow::update_liquid_backdrop_from_snapshot()
{
    if (!_liquid_backdrop || _liquid_screen_snapshot.isNull() || _liquid_screen_geometry.isEmpty())
        return;
    const qreal s = _liquid_screen_snapshot.devicePixelRatio();
    const QRect frame = geometry();
    const QRect cut(qRound((frame.x() - _liquid_screen_geometry.x()) * s),
        qRound((frame.y() - _liquid_screen_geometry.y()) * s), std::max(1, qRound(frame.width() * s)),
        std::max(1, qRound(frame.height() * s)));
    const QPixmap piece = _liquid_screen_snapshot.copy(cut);
    if (piece.isNull())
        return;
    _liquid_backdrop->setGeometry(_shell->rect());
    _liquid_backdrop->set_backdrop(piece);
    _liquid_backdrop->lower();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    QTimer::singleShot(0, this, &MainWindow::apply_theme_effects);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (_liquid_backdrop && _shell)
        _liquid_backdrop->setGeometry(_shell->rect());
    if (_glass_inner_glow) {
        _glass_inner_glow->setGeometry(rect());
        if (glass_theme())
            _glass_inner_glow->raise();
    }
    if (glass_theme())
        _liquid_backdrop_timer.start();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _shell && event->type() == QEvent::Resize && _liquid_backdrop)
        _liquid_backdrop->setGeometry(_shell->rect());
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The system's move loop ends with the window at its new place: cut the backdrop there once.
    if (glass_theme())
        _liquid_backdrop_timer.start();
}

} // namespace vexlo
