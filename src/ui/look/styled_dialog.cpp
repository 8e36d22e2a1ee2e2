#include "ui/look/styled_dialog.h"

#include "ui/look/compositor_fit.h"
#include "ui/look/icons.h"
#include "ui/look/window_effects.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexlo {

StyledDialog::StyledDialog(QWidget* parent, const QString& title, int width)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("styledDialog"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowIcon(make_icon());
    setWindowTitle(title);
    setFixedWidth(qMax(245, width) + 20);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("dialogPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* glow = new QGraphicsDropShadowEffect(panel);
    glow->setBlurRadius(18);
    glow->setOffset(0, 0);
    glow->setColor(QColor(117, 87, 237, 70));
    panel->setGraphicsEffect(glow);
    outer->addWidget(panel);
    fit_window_to_compositor(this, panel, 18);

    root = new QVBoxLayout(panel);
    root->setContentsMargins(16, 14, 16, 16);
    root->setSpacing(12);

    _header = new QWidget(panel);
    _header->setObjectName(QStringLiteral("dialogHeader"));
    auto* header_layout = new QHBoxLayout(_header);
    header_layout->setContentsMargins(0, 0, 0, 0);
    _title = new QLabel(title, _header);
    _title->setObjectName(QStringLiteral("dialogTitle"));
    auto* close = new QPushButton(QStringLiteral("×"), _header);
    close->setObjectName(QStringLiteral("windowButton"));
    close->setFixedSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header_layout->addWidget(_title);
    header_layout->addStretch();
    header_layout->addWidget(close);
    root->addWidget(_header);

    _header->installEventFilter(this);
    _title->installEventFilter(this);
}

QPushButton* StyledDialog::add_actions(const QString& accept_text, const QString& reject_text)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addStretch();
    if (!reject_text.isEmpty()) {
        auto* secondary = new QPushButton(reject_text, panel);
        secondary->setObjectName(QStringLiteral("dialogSecondaryButton"));
        connect(secondary, &QPushButton::clicked, this, &QDialog::reject);
        row->addWidget(secondary);
    }
    auto* primary = new QPushButton(accept_text, panel);
    primary->setObjectName(QStringLiteral("dialogPrimaryButton"));
    primary->setDefault(true);
    connect(primary, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(primary);
    root->addLayout(row);
    return primary;
}

void StyledDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        ensurePolished();
        for (QWidget* child : findChildren<QWidget*>())
            child->ensurePolished();
        layout()->invalidate();
        layout()->activate();
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                         : layout()->totalSizeHint().height();
        resize(width(), qMax(height, layout()->totalMinimumSize().height()));
    }
    QDialog::setVisible(visible);
}

void StyledDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A blur or region left on the native window would show through the translucent corners.
    set_windows_acrylic(this, false);
    set_windows_glass_region(this, false);
}

bool StyledDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse_event
        = type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if ((watched != _header && watched != _title) || !mouse_event)
        return QDialog::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        _drag_position = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    if (type == QEvent::MouseMove && _drag_position && (mouse->buttons() & Qt::LeftButton)) {
        move(mouse->globalPosition().toPoint() - *_drag_position);
        return true;
    }
    if (type == QEvent::MouseButtonRelease && _drag_position) {
        _drag_position.reset();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool ask_styled_question(QWidget* parent, const QString& title, const QString& text, const QString& accept_text)
{
    StyledDialog dialog(parent, title);
    auto* label = new QLabel(text, dialog.panel);
    label->setObjectName(QStringLiteral("dialogText"));
    label->setWordWrap(true);
    dialog.root->addWidget(label);
    dialog.add_actions(accept_text, QStringLiteral("Отмена"));
    return dialog.exec() == QDialog::Accepted;
}

void show_styled_information(const QString& title, const QString& message, QWidget* parent)
{
    StyledDialog dialog(parent, title, 390);
    auto* text = new QLabel(message, dialog.panel);
    text->setObjectName(QStringLiteral("dialogText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setMinimumWidth(330);
    dialog.root->addWidget(text);
    dialog.add_actions(QStringLiteral("Понятно"), QString());
    dialog.exec();
}

} // namespace vexlo
