#include "ui/look/styled_menu.h"

#include "ui/look/compositor_fit.h"

#include <QListView>
#include <QPointer>
#include <QStyle>
#include <QTimer>

namespace vexlo {

StyledMenu::StyledMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
    setObjectName(QStringLiteral("styledPopupMenu"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    fit_window_to_compositor(this, this, 12);
}

StyledMenu* StyledMenu::addMenu(const QString& title)
{
    auto* submenu = new StyledMenu(title, this);
    QMenu::addMenu(submenu);
    return submenu;
}

StyledComboBox::StyledComboBox(QWidget* parent)
    : QComboBox(parent)
{
    auto* list = new QListView(this);
    list->setObjectName(QStringLiteral("comboPopup"));
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setSpacing(1);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setView(list);
}

void StyledComboBox::prepare_popup_window()
{
    QWidget* window = view() ? view()->window() : nullptr;
    if (!window || window == this->window())
        return;
    window->setObjectName(QStringLiteral("comboPopupWindow"));
    window->setAttribute(Qt::WA_TranslucentBackground);
    if (!window->property("compositorFitted").toBool()) {
        window->setProperty("compositorFitted", true);
        fit_window_to_compositor(window, view(), 10);
    }
    const Qt::WindowFlags wanted = Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if ((window->windowFlags() & wanted) != wanted) {
        const bool visible = window->isVisible(); // changing the flags hides a window
        window->setWindowFlags(window->windowFlags() | wanted);
        if (visible)
            window->show();
    }
    window->setContentsMargins(0, 0, 0, 0);
    window->style()->unpolish(window);
    window->style()->polish(window);
}

void StyledComboBox::showPopup()
{
    // Qt creates and re-flags the popup container while showing it, so it is prepared before and once
    // more on the next turn of the event loop.
    prepare_popup_window();
    QComboBox::showPopup();
    QPointer<StyledComboBox> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->prepare_popup_window();
    });
}

} // namespace vexlo
