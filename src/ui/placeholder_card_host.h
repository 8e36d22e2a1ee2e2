#pragma once

#include "ui/card_host.h"

#include <functional>

namespace vexlo {

// How a page is laid out: the window's layout and the view mode.
struct CardLayout {
    bool expanded = false;
    QString view_mode = QStringLiteral("grid");
    QString theme = QStringLiteral("dark");
};

// A simple card host: the empty state of the kind for an empty page, else one plain summary card per
// item in the layout's columns. Every refresh builds a fresh view; nothing is cached or virtualised.
class PlaceholderCardHost : public CardHost {
public:
    explicit PlaceholderCardHost(std::function<CardLayout()> layout);

    CardHostView cached_items_host(const QString& kind, const ClipItems& items) override;
    void replace_scroll_widget_preserving_position(QScrollArea* scroll, QWidget* host, int value,
                                                   const QString& view_key) override;

    // Slot heights of the cards for a layout.
    static int card_height(const ClipItem& item, const CardLayout& layout);

private:
    std::function<CardLayout()> _layout;
};

}  // namespace vexlo
