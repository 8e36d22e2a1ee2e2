#pragma once

#include <QWidget>

namespace vexlo {

// The placeholder a view shows when it has no items: a symbol, "Здесь пока пусто" and a hint for the kind.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    explicit EmptyState(const QString& kind, QWidget* parent = nullptr);

    static QString symbol_for(const QString& kind);
    static QString hint_for(const QString& kind);
};

} // namespace vexlo
