#include "ui/virtualized_items_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlo {

namespace {

// Resumes painting however the update ends.
struct PaintingSuspended {
    QWidget* widget;
    bool was_enabled;
    explicit PaintingSuspended(QWidget* w)
        : widget(w)
        , was_enabled(w->updatesEnabled())
    {
        w->setUpdatesEnabled(false);
    }
    ~PaintingSuspended() { widget->setUpdatesEnabled(was_enabled); }
};

} // namespace

VirtualizedItemsHost::VirtualizedItemsHost(const ClipItems& items, QScrollArea* scroll, CardFactory card_factory,
    int columns, int spacing, const QMargins& margins, HeightForItem height_for_item, QWidget* parent)
    : QWidget(parent)
    , _scroll(scroll)
    , _card_factory(std::move(card_factory))
{
    setObjectName(QStringLiteral("content"));
    setMinimumWidth(0);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(margins);
    root->setSpacing(spacing);
    root->setSizeConstraint(QLayout::SetNoConstraint);

    // Columns are stacked on their own, so a short card leaves no gap under itself beside a tall one.
    std::vector<QBoxLayout*> column_layouts;
    columns = std::max(1, columns);
    if (columns > 1) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(spacing);
        for (int i = 0; i < columns; ++i) {
            auto* column = new QVBoxLayout;
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(spacing);
            column->setAlignment(Qt::AlignTop);
            row->addLayout(column, 1);
            column_layouts.push_back(column);
        }
        root->addLayout(row);
    } else {
        column_layouts.push_back(root);
    }

    _slots.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        Slot slot;
        slot.layout = column_layouts[size_t(i % columns)];
        slot.item = items[i];
        slot.height = height_for_item ? height_for_item(*items[i]) : 90;
        slot.widget = make_placeholder(slot.height);
        slot.layout->addWidget(slot.widget);
        _slots.push_back(slot);
    }
    root->addStretch(1);

    if (_scroll) {
        QScrollBar* bar = _scroll->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this] { schedule_visible_update(); });
        connect(bar, &QScrollBar::rangeChanged, this, [this] { schedule_visible_update(); });
        _viewport = _scroll->viewport();
        _viewport->installEventFilter(this);
    }
    schedule_visible_update();
}

QWidget* VirtualizedItemsHost::make_placeholder(int height)
{
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName(QStringLiteral("virtualCardPlaceholder"));
    placeholder->setFixedHeight(height);
    placeholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    return placeholder;
}

int VirtualizedItemsHost::materialized_count() const
{
    return int(std::count_if(_slots.begin(), _slots.end(), [](const Slot& slot) { return slot.materialized; }));
}

void VirtualizedItemsHost::schedule_visible_update()
{
    if (_update_scheduled)
        return;
    _update_scheduled = true;
    QTimer::singleShot(0, this, &VirtualizedItemsHost::update_visible_cards);
}

bool VirtualizedItemsHost::eventFilter(QObject* watched, QEvent* event)
{
    if (!_viewport || watched != _viewport.data())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        schedule_visible_update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void VirtualizedItemsHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    schedule_visible_update();
}

void VirtualizedItemsHost::put_in_slot(Slot& slot, QWidget* widget)
{
    QWidget* previous = slot.widget;
    if (widget->parentWidget() != this)
        widget->setParent(this);
    delete slot.layout->replaceWidget(previous, widget);
    widget->show();
    slot.widget = widget;
}

void VirtualizedItemsHost::update_visible_cards()
{
    _update_scheduled = false;
    // A cached view that is not on screen keeps its cards as they are. The view is the scroll area's widget
    // or the one shown by the view stack that is.
    if (!_scroll || !isVisible())
        return;
    const QWidget* scrolled = _scroll->widget();
    if (scrolled != this && (!scrolled || parentWidget() != scrolled))
        return;
    ++_updates_run;
    if (layout())
        layout()->activate();

    const int h = std::max(1, _scroll->viewport()->height());
    const int v = _scroll->verticalScrollBar()->value();
    const int create_top = v - h;
    const int create_bottom = v + 2 * h;
    const int release_top = v - 2 * h;
    const int release_bottom = v + 3 * h;

    bool changed = false;
    {
        PaintingSuspended suspended(this);
        for (Slot& slot : _slots) {
            const QRect geometry = slot.widget->geometry();
            const int top = geometry.y();
            const int bottom = geometry.y() + slot.height;
            if (!slot.materialized && bottom > create_top && top < create_bottom) {
                QWidget* card = _card_factory ? _card_factory(slot.item) : nullptr;
                if (!card)
                    continue;
                card->setFixedHeight(slot.height);
                QWidget* placeholder = slot.widget;
                put_in_slot(slot, card);
                delete placeholder;
                slot.materialized = true;
                ++_cards_created;
                changed = true;
            } else if (slot.materialized && (bottom < release_top || top > release_bottom)) {
                QWidget* card = slot.widget;
                put_in_slot(slot, make_placeholder(slot.height));
                slot.materialized = false;
                card->hide();
                delete card;
                ++_cards_released;
                changed = true;
            }
        }
    }
    if (changed) {
        updateGeometry();
        if (layout())
            layout()->activate();
        update();
    }
}

} // namespace vexlo
