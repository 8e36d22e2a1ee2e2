// What a card does with the pointer: copy feedback, the delayed hover button, the preview popups, the
// context menu and selection by click.

#include "ui/clip_card.h"

#include "ui/look/animated_copy_button.h"
#include "ui/look/card_transfer_overlay.h"
#include "ui/look/icons.h"
#include "ui/look/image_preview_popup.h"
#include "ui/look/text_preview_popup.h"

#include "ui/look/styled_menu.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace vexlo {

namespace {

const QColor copy_color(0x6C, 0x4C, 0xFF);

} // namespace

void ClipCard::copy_with_feedback(AnimatedCopyButton* button)
{
    if (!button || button->animation_active())
        return; // the two seconds after a copy: a double click copies once
    button->setIcon(make_action_icon(QStringLiteral("check"), 17, copy_color));
    button->start_copy_animation();
    emit copy_requested(item);
}

void ClipCard::restore_copy_button()
{
    if (copy_button)
        copy_button->setIcon(make_action_icon(QStringLiteral("copy"), 17, copy_color));
}

void ClipCard::show_text_preview(QWidget* anchor)
{
    if (_text_preview)
        _text_preview->close();
    auto* popup = new TextPreviewPopup(window(), item, _theme, favorite_button != nullptr);
    connect(popup, &PreviewPopup::copy_requested, this, [this] { emit copy_requested(item); });
    connect(popup, &PreviewPopup::favorite_requested, this,
        [this](bool favorite) { emit favorite_requested(item, favorite); });
    _text_preview = popup;
    popup->show_near(anchor ? anchor : this);
}

void ClipCard::show_image_preview(QWidget* anchor)
{
    if (_image_preview)
        _image_preview->close();
    auto* popup = new ImagePreviewPopup(window(), item, _theme, favorite_button != nullptr);
    connect(popup, &PreviewPopup::copy_requested, this, [this] { emit copy_requested(item); });
    connect(popup, &PreviewPopup::favorite_requested, this,
        [this](bool favorite) { emit favorite_requested(item, favorite); });
    _image_preview = popup;
    popup->show_near(anchor ? anchor : this);
}

QMenu* ClipCard::build_context_menu()
{
    auto* menu = new StyledMenu(this);
    menu->setObjectName(QStringLiteral("styledPopupMenu"));
    const bool is_text = item->kind == ClipKind::text;
    if (is_text)
        connect(menu->addAction(QStringLiteral("Показать весь текст")), &QAction::triggered, this,
            [this] { show_text_preview(this); });
    if (item->kind == ClipKind::image)
        connect(menu->addAction(QStringLiteral("Открыть полностью")), &QAction::triggered, this,
            [this] { show_image_preview(this); });
    if (item->kind == ClipKind::attachment && QFileInfo(item->content).isFile())
        connect(menu->addAction(QStringLiteral("Показать в проводнике")), &QAction::triggered, this,
            [this] { emit reveal_requested(item); });
    connect(menu->addAction(QStringLiteral("Скачать")), &QAction::triggered, this,
        [this] { emit download_requested(item); });
    connect(menu->addAction(QStringLiteral("Копировать")), &QAction::triggered, this,
        [this] { emit copy_requested(item); });
    connect(menu->addAction(QStringLiteral("Скопировать несколько")), &QAction::triggered, this,
        [this] { emit multi_select_requested(item); });
    menu->addSeparator();
    if (item->is_favorite) {
        // A favourite is never deleted from its card: it leaves the favourites first.
        menu->addAction(QStringLiteral("Сначала уберите из избранного"))->setEnabled(false);
    } else {
        connect(menu->addAction(QStringLiteral("Удалить запись")), &QAction::triggered, this,
            [this] { emit delete_requested(item); });
    }
    if (is_text && item->is_favorite)
        connect(menu->addAction(QStringLiteral("Назначить горячую клавишу")), &QAction::triggered, this,
            [this] { emit hotkey_requested(item); });
    return menu;
}

void ClipCard::show_context_menu(const QPoint& global_position)
{
    if (context_menu)
        context_menu->close();
    QMenu* menu = build_context_menu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    context_menu = menu;
    menu->popup(global_position);
}

void ClipCard::ensure_hover_button()
{
    if (hover_button)
        return;
    hover_button = new QPushButton(this);
    hover_button->setObjectName(QStringLiteral("hoverPreviewButton"));
    hover_button->setFixedSize(38, 38);
    hover_button->setIcon(make_ui_icon(QStringLiteral("preview"), 18, QColor(Qt::white)));
    hover_button->setIconSize(QSize(18, 18));
    hover_button->setCursor(Qt::PointingHandCursor);
    const bool is_text = item->kind == ClipKind::text;
    hover_button->setToolTip(is_text ? QStringLiteral("Показать весь текст") : QStringLiteral("Открыть полностью"));
    hover_button->hide();
    hover_opacity = new QGraphicsOpacityEffect(hover_button);
    hover_opacity->setOpacity(0);
    hover_button->setGraphicsEffect(hover_opacity);
    hover_animation = new QPropertyAnimation(hover_opacity, "opacity", hover_button);
    hover_animation->setDuration(140);
    hover_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(hover_animation, &QPropertyAnimation::finished, this, [this] {
        if (!_hover_target)
            hover_button->hide();
    });
    connect(hover_button, &QPushButton::clicked, this, [this, is_text] {
        if (is_text)
            show_text_preview(hover_button);
        else
            show_image_preview(hover_button);
    });
    watch_widget(hover_button);
    center_hover_button();
}

void ClipCard::center_hover_button()
{
    if (hover_button)
        hover_button->move((width() - hover_button->width()) / 2, (height() - hover_button->height()) / 2);
}

void ClipCard::show_hover_button()
{
    ensure_hover_button();
    fade_hover_button(true);
}

void ClipCard::fade_hover_button(bool visible)
{
    _hover_target = visible;
    if (!hover_button)
        return;
    if (visible) {
        hover_button->show();
        hover_button->raise();
    }
    hover_animation->stop();
    hover_animation->setStartValue(hover_opacity->opacity());
    hover_animation->setEndValue(visible ? 1.0 : 0.0);
    hover_animation->start();
}

void ClipCard::enterEvent(QEnterEvent* event)
{
    if (hover_timer)
        hover_timer->start();
    QFrame::enterEvent(event);
}

void ClipCard::leaveEvent(QEvent* event)
{
    if (hover_timer) {
        hover_timer->stop();
        fade_hover_button(false);
    }
    QFrame::leaveEvent(event);
}

void ClipCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    center_hover_button();
    if (transfer_overlay)
        transfer_overlay->setGeometry(rect());
}

void ClipCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit selection_requested(item, !_selected);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

bool ClipCard::eventFilter(QObject* watched, QEvent* event)
{
    // A left press anywhere on the card but its buttons asks for selection and goes no further, so it starts
    // no text selection inside the labels.
    if (event->type() == QEvent::MouseButtonPress && !qobject_cast<QPushButton*>(watched)
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit selection_requested(item, !_selected);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void ClipCard::watch_widget(QWidget* widget)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
        [this, widget](const QPoint& position) { show_context_menu(widget->mapToGlobal(position)); });
    if (!qobject_cast<QPushButton*>(widget))
        widget->installEventFilter(this);
}

void ClipCard::connect_whole_card()
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& position) { show_context_menu(mapToGlobal(position)); });
    for (QWidget* child : findChildren<QWidget*>())
        if (child != transfer_overlay)
            watch_widget(child);
}

} // namespace vexlo
