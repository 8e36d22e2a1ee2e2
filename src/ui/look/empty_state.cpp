#include "ui/look/empty_state.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vexlo {

QString EmptyState::symbol_for(ViewKind kind)
{
    if (kind == ViewKind::favorite)
        return QStringLiteral("★");
    if (kind == ViewKind::attachment)
        return QStringLiteral("📎");
    if (kind == ViewKind::text)
        return QStringLiteral("T");
    return QStringLiteral("▧");
}

QString EmptyState::hint_for(ViewKind kind)
{
    if (kind == ViewKind::favorite)
        return QStringLiteral("Добавьте важный текст в избранное.");
    if (kind == ViewKind::attachment)
        return QStringLiteral("Перетащите сюда файлы — они будут доступны 6 часов.");
    if (kind == ViewKind::text)
        return QStringLiteral("Скопируйте любой текст — он появится здесь.");
    // The first thing a new user sees: the whole history takes every kind, not only images.
    if (kind == ViewKind::all)
        return QStringLiteral("Скопируйте что-нибудь — оно появится здесь.");
    return QStringLiteral("Скопируйте изображение — оно появится здесь.");
}

EmptyState::EmptyState(ViewKind kind, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 90, 8, 20);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* symbol = new QLabel(symbol_for(kind), this);
    symbol->setObjectName(QStringLiteral("emptySymbol"));
    symbol->setFixedSize(70, 70);
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    auto* title = new QLabel(QStringLiteral("Здесь пока пусто"), this);
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setFixedWidth(210);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto* hint = new QLabel(hint_for(kind), this);
    hint->setObjectName(QStringLiteral("muted"));
    hint->setWordWrap(true);
    hint->setFixedWidth(210);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
}

} // namespace vexlo
