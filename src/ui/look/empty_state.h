#pragma once

#include "common/view_kind.h"

#include <QWidget>

namespace vexlo {

// The placeholder a view shows when it has no items: a symbol, "Здесь пока пусто" and a hint for the kind.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    explicit EmptyState(ViewKind kind, QWidget* parent = nullptr);

    static QString symbol_for(ViewKind kind);
    static QString hint_for(ViewKind kind);
};

} // namespace vexlo
