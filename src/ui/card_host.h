#pragma once

#include "common/view_kind.h"
#include "history/clip_item.h"

#include <QString>

class QScrollArea;
class QWidget;

namespace vexlo {

// A built page view and the key that identifies what it shows.
struct CardHostView {
    QString key;
    QWidget* host = nullptr;
};

// What the main window's `refresh` hands the current page to: it builds (or reuses) the view of a page
// and puts it into the scroll area. The window owns the host and calls nothing else of it.
class CardHost {
public:
    virtual ~CardHost() = default;

    // The view of `items`, the current page of `kind`.
    virtual CardHostView cached_items_host(ViewKind kind, const ClipItems& items) = 0;
    // Shows `host` in `scroll`; `value` is the scroll position read before the view was built.
    virtual void replace_scroll_widget_preserving_position(
        QScrollArea* scroll, QWidget* host, int value, const QString& view_key)
        = 0;
};

} // namespace vexlo
