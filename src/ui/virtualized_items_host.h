#pragma once

#include "history/clip_item.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QScrollArea;

namespace vexlo {

// One page of the history view with a fixed-height slot per item. Real cards exist only for the slots near
// the visible part of the scroll area; far-away slots hold empty placeholders of the same height, so the
// scroll range never changes while cards come and go.
class VirtualizedItemsHost : public QWidget {
    Q_OBJECT

public:
    using CardFactory = std::function<QWidget*(const ClipItemPtr& item)>;
    using HeightForItem = std::function<int(const ClipItem& item)>;

    struct Slot {
        QBoxLayout* layout = nullptr; // the column that holds the slot
        ClipItemPtr item;
        QWidget* widget = nullptr; // placeholder or card
        int height = 0;
        bool materialized = false;
    };

    VirtualizedItemsHost(const ClipItems& items, QScrollArea* scroll, CardFactory card_factory, int columns,
        int spacing, const QMargins& margins, HeightForItem height_for_item, QWidget* parent = nullptr);

    // Posts one `update_visible_cards` for the next turn of the event loop; any number of calls in one
    // turn give one update.
    void schedule_visible_update();
    // Creates cards for the slots within one viewport height of the visible band and releases those more
    // than two heights away.
    void update_visible_cards();

    const std::vector<Slot>& slot_records() const { return _slots; }
    bool update_scheduled() const { return _update_scheduled; }
    int materialized_count() const;
    int cards_created() const { return _cards_created; }
    int cards_released() const { return _cards_released; }
    int updates_run() const { return _updates_run; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* make_placeholder(int height);
    void put_in_slot(Slot& slot, QWidget* widget);

    QPointer<QScrollArea> _scroll;
    QPointer<QWidget> _viewport; // compared alone: the scroll area may be half destroyed when it sends events
    CardFactory _card_factory;
    std::vector<Slot> _slots;
    bool _update_scheduled = false;
    int _cards_created = 0;
    int _cards_released = 0;
    int _updates_run = 0;
};

} // namespace vexlo
