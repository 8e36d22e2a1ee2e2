#pragma once

#include <QPointer>
#include <QWidget>

namespace vexlo {

// The widget of the main scroll area: it holds every cached page view and shows one of them, sized and
// scrolled as if it were the scroll area's widget itself. Hidden views stay its children, so switching views
// moves no widget to another parent; a move would have the style sheet re-applied to every card of both
// pages, which costs about as much as building a page.
class ViewStack : public QWidget {
    Q_OBJECT

public:
    explicit ViewStack(QWidget* parent = nullptr);

    // Shows `view` (made a child if it is not one yet) and hides the one shown before.
    void set_current(QWidget* view);
    QWidget* current() const { return _current; }

private:
    QPointer<QWidget> _current;
};

} // namespace vexlo
