// The main window's history cards: the view cache that `refresh` hands pages to, the card factory with the
// connections of the cards' notifications, and the sync explanation of a card.

#include "ui/main_window.h"

#include "history/history_store.h"
#include "settings/settings.h"
#include "ui/card_factory.h"
#include "ui/clip_card.h"
#include "ui/history_view_cache.h"
#include "ui/sync_status.h"

#include <QStringList>

namespace vexlo {

void MainWindow::build_card_host()
{
    CardFactory::Sources sources;
    sources.item_key = [this](const ClipItem& item) { return item_key(item); };
    sources.is_selected = [this](const QString& key) { return selected_keys.contains(key); };
    sources.compact_layout = [this] { return !expanded_layout; };
    sources.view_mode = [this] { return view_model.view_mode; };
    sources.theme = [this] { return settings.theme; };
    sources.transfer_state = [this](const QString& transfer_key) -> std::optional<TransferState> {
        const auto it = _attachment_transfers.constFind(transfer_key);
        if (it == _attachment_transfers.constEnd())
            return std::nullopt;
        return *it;
    };
    sources.sync_message = [this](const ClipItem& item) { return describe_sync_status(item); };
    card_factory = new CardFactory(sources, this);

    // The operations behind these notifications arrive with rapid copies, saving, transfers, selection,
    // favourites and hotkeys; until then a card's request goes nowhere.
    connect(card_factory, &CardFactory::copy_requested, this, [](const ClipItemPtr&) { /* queue_rapid_copy_item */ });
    connect(card_factory, &CardFactory::delete_requested, this, [](const ClipItemPtr&) { /* delete_item */ });
    connect(card_factory, &CardFactory::download_requested, this,
        [](const ClipItemPtr&) { /* download_image_from_menu */ });
    connect(card_factory, &CardFactory::reveal_requested, this,
        [](const ClipItemPtr&) { /* show_attachment_in_explorer */ });
    connect(
        card_factory, &CardFactory::multi_select_requested, this, [](const ClipItemPtr&) { /* start_multi_select */ });
    connect(card_factory, &CardFactory::selection_requested, this,
        [](const ClipItemPtr&, bool) { /* toggle_item_selection */ });
    connect(card_factory, &CardFactory::favorite_requested, this, [](const ClipItemPtr&, bool) { /* set_favorite */ });
    connect(
        card_factory, &CardFactory::hotkey_requested, this, [](const ClipItemPtr&) { /* assign_favorite_hotkey */ });

    HistoryViewCache::Sources views;
    views.scroll = scroll;
    views.view_state = [this](ViewKind kind) {
        ViewState state;
        state.view_mode = view_model.view_mode;
        state.expanded_layout = expanded_layout;
        state.theme = settings.theme;
        state.search_text = view_model.normalized_search_text();
        state.category = view_model.current_category_value();
        state.favorite_view_filter = view_model.favorite_view_filter;
        state.content_type_filter = view_model.content_type_filter;
        state.selected_keys = QStringList(selected_keys.begin(), selected_keys.end());
        state.selection_mode = selection_mode;
        state.page_index = view_model.page_index(kind);
        state.page_size = view_model.page_size;
        return state;
    };
    views.page_items = [this](ViewKind kind) { return view_model.filtered_items_for_kind(kind); };
    views.item_key = [this](const ClipItem& item) { return item_key(item); };
    views.sync_status = [this](const ClipItem& item) { return describe_sync_status(item); };
    views.card_factory = [this](const ClipItemPtr& item) -> QWidget* { return make_card_for_item(item); };
    auto cache = std::make_unique<HistoryViewCache>(views);
    _view_cache = cache.get();
    _card_host = std::move(cache);
}

void MainWindow::reset_card_views()
{
    const QList<QPointer<QWidget>> dropped = _view_cache->reset_for_account_switch();
    refresh();
    _view_cache->destroy_dropped_hosts(dropped);
}

ClipCard* MainWindow::make_card_for_item(const ClipItemPtr& item, bool compact_image)
{
    return card_factory->make_card_for_item(item, compact_image);
}

QString MainWindow::describe_sync_status(const ClipItem& item) const
{
    // Without the cloud client only the local rules apply: synchronised, signed out, or waiting.
    SyncStatusContext context;
    context.signed_in = !settings.cloud_token.isEmpty();
    return vexlo::describe_sync_status(item, context);
}

} // namespace vexlo
