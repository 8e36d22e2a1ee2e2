#include "ui/card_factory.h"

#include "ui/clip_card.h"
#include "ui/look/animated_copy_button.h"

#include <QTimer>

namespace vexlo {

CardFactory::CardFactory(Sources sources, QObject* parent)
    : QObject(parent)
    , _sources(std::move(sources))
{
}

ClipCard* CardFactory::make_card_for_item(const ClipItemPtr& item, bool compact_image)
{
    const bool attachment = item->kind == ClipKind::attachment;
    const QString transfer_key = attachment ? attachment_transfer_key(*item) : QString();
    const QString key = _sources.item_key ? _sources.item_key(*item) : item->storage_key;
    const ViewMode view_mode = _sources.view_mode ? _sources.view_mode() : ViewMode::grid;
    const bool compact
        = compact_image || ((_sources.compact_layout && _sources.compact_layout()) && view_mode == ViewMode::grid);
    std::optional<TransferState> transfer;
    if (attachment && _sources.transfer_state)
        transfer = _sources.transfer_state(transfer_key);

    auto* card = new ClipCard(item, true, _sources.is_selected && _sources.is_selected(key), compact, view_mode,
        _sources.theme ? _sources.theme() : Theme::dark, transfer,
        _sources.sync_message ? _sources.sync_message(*item) : QString());
    ++_cards_made;

    _copy_buttons_by_item[key].append(card->copy_button);
    if (attachment)
        _cards_by_transfer_key[transfer_key].append(card);
    // On the next turn the card and its buttons are gone for sure, so their pointers read null.
    connect(card, &QObject::destroyed, this, [this, key, transfer_key] {
        QTimer::singleShot(0, this, [this, key, transfer_key] { forget_dead(key, transfer_key); });
    });

    connect(card, &ClipCard::copy_requested, this, &CardFactory::copy_requested);
    connect(card, &ClipCard::delete_requested, this, &CardFactory::delete_requested);
    connect(card, &ClipCard::download_requested, this, &CardFactory::download_requested);
    connect(card, &ClipCard::reveal_requested, this, &CardFactory::reveal_requested);
    connect(card, &ClipCard::multi_select_requested, this, &CardFactory::multi_select_requested);
    connect(card, &ClipCard::selection_requested, this, &CardFactory::selection_requested);
    connect(card, &ClipCard::favorite_requested, this, &CardFactory::favorite_requested);
    connect(card, &ClipCard::hotkey_requested, this, &CardFactory::hotkey_requested);
    return card;
}

void CardFactory::forget_dead(const QString& item_key, const QString& transfer_key)
{
    if (auto it = _copy_buttons_by_item.find(item_key); it != _copy_buttons_by_item.end()) {
        it->removeIf([](const QPointer<AnimatedCopyButton>& button) { return button.isNull(); });
        if (it->isEmpty())
            _copy_buttons_by_item.erase(it);
    }
    if (transfer_key.isEmpty())
        return;
    if (auto it = _cards_by_transfer_key.find(transfer_key); it != _cards_by_transfer_key.end()) {
        it->removeIf([](const QPointer<ClipCard>& card) { return card.isNull(); });
        if (it->isEmpty())
            _cards_by_transfer_key.erase(it);
    }
}

QList<AnimatedCopyButton*> CardFactory::copy_buttons_for(const QString& item_key) const
{
    QList<AnimatedCopyButton*> live;
    for (const QPointer<AnimatedCopyButton>& button : _copy_buttons_by_item.value(item_key))
        if (button)
            live.append(button);
    return live;
}

QList<ClipCard*> CardFactory::cards_for_transfer_key(const QString& transfer_key) const
{
    QList<ClipCard*> live;
    for (const QPointer<ClipCard>& card : _cards_by_transfer_key.value(transfer_key))
        if (card)
            live.append(card);
    return live;
}

} // namespace vexlo
