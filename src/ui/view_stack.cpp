#include "ui/view_stack.h"

#include <QLayout>

namespace vexlo {

namespace {

// Lays out only the shown view: its size hints are the stack's, and it fills the stack.
class CurrentViewLayout : public QLayout {
public:
    explicit CurrentViewLayout(ViewStack* stack)
        : QLayout(stack)
        , _stack(stack)
    {
        setContentsMargins(0, 0, 0, 0);
        setSizeConstraint(QLayout::SetNoConstraint);
    }
    ~CurrentViewLayout() override { qDeleteAll(_items); }

    void addItem(QLayoutItem* item) override { _items.append(item); }
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
    }
    QSize sizeHint() const override
    {
        const QWidget* view = _stack->current();
        return view ? view->sizeHint().expandedTo(view->minimumSizeHint()) : QSize(0, 0);
    }
    QSize minimumSize() const override
    {
        const QWidget* view = _stack->current();
        return view ? view->minimumSizeHint().expandedTo(view->minimumSize()) : QSize(0, 0);
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        if (QWidget* view = _stack->current())
            view->setGeometry(rect);
    }

private:
    ViewStack* _stack;
    QList<QLayoutItem*> _items;
};

} // namespace

ViewStack::ViewStack(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("historyViews"));
    new CurrentViewLayout(this);
}

void ViewStack::set_current(QWidget* view)
{
    if (view == _current)
        return;
    QWidget* previous = _current;
    _current = view;
    if (view && view->parentWidget() != this)
        layout()->addWidget(view);
    if (previous)
        previous->hide();
    layout()->invalidate();
    updateGeometry();
    if (view) {
        view->setGeometry(rect());
        view->show();
    }
    layout()->activate();
}

} // namespace vexlo
