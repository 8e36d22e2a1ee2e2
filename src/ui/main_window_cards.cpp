// The main window's history cards: the view cache that `refresh` hands pages to, the card factory (its
// notifications are connected to the controller's features, one feature at a time), and the sync
// explanation of a card.

#include "ui/main_window.h"

#include "controller/app_controller.h"
#include "controller/view_model.h"
#include "settings/settings.h"
#include "ui/card_factory.h"
#include "ui/clip_card.h"
#include "ui/history_view_cache.h"
#include "controller/attachment_transfers.h"
#include "controller/cloud_merge.h"

#include <QStringList>

namespace vexlo {

void MainWindow::build_card_host()
{
    CardFactory::Sources sources;
    sources.item_key = [this](const ClipItem& item) { return item_key(item); };
    sources.is_selected = [this](const QString& key) { return _selection.contains(key); };
    sources.compact_layout = [this] { return !_expanded_layout; };
    sources.view_mode = [this] { return _view_model.view_mode; };
    sources.theme = [this] { return _settings.theme; };
    sources.transfer_state
        = [this](const QString& transfer_key) { return _controller.transfers().transfer(transfer_key); };
    sources.sync_message = [this](const ClipItem& item) { return describe_sync_status(item); };
    _card_factory = new CardFactory(sources, this);
    // Every live card of a transfer key shows that transfer (AttachmentTransfers::update_attachment_transfer).
    connect(&_controller.transfers(), &AttachmentTransfers::transfer_changed, this, [this](const QString& key) {
        const std::optional<TransferState> state = _controller.transfers().transfer(key);
        for (ClipCard* card : _card_factory->cards_for_transfer_key(key))
            card->set_transfer_progress(state);
    });
    connect(_card_factory, &CardFactory::reveal_requested, this,
        [this](const ClipItemPtr& item) { _controller.transfers().show_attachment_in_explorer(*item); });
    connect(_card_factory, &CardFactory::favorite_requested, &_controller, &AppController::set_favorite);
    connect(_card_factory, &CardFactory::delete_requested, &_controller, &AppController::delete_item);

    HistoryViewCache::Sources views;
    views.scroll = _scroll;
    views.view_state = [this](ViewKind kind) {
        ViewState state;
        state.view_mode = _view_model.view_mode;
        state.expanded_layout = _expanded_layout;
        state.theme = _settings.theme;
        state.search_text = _view_model.normalized_search_text();
        state.category = _view_model.current_category_value();
        state.favorite_view_filter = _view_model.favorite_view_filter;
        state.content_type_filter = _view_model.content_type_filter;
        state.selected_keys = QStringList(_selection.keys().begin(), _selection.keys().end());
        state.selection_mode = _selection.mode();
        state.page_index = _view_model.page_index(kind);
        state.page_size = _view_model.page_size;
        return state;
    };
    views.page_items = [this](ViewKind kind) { return _view_model.filtered_items_for_kind(kind); };
    views.item_key = [this](const ClipItem& item) { return item_key(item); };
    views.sync_status = [this](const ClipItem& item) { return describe_sync_status(item); };
    views.card_factory = [this](const ClipItemPtr& item) -> QWidget* { return make_card_for_item(item); };
    auto cache = std::make_unique<HistoryViewCache>(views);
    _view_cache = cache.get();
    _card_host = std::move(cache);
}

ClipCard* MainWindow::make_card_for_item(const ClipItemPtr& item, bool compact_image)
{
    return _card_factory->make_card_for_item(item, compact_image);
}

// CloudMerge::describe_sync_status
QString MainWindow::describe_sync_status(const ClipItem& item) const
{
    return _controller.cloud_merge().describe_sync_status(item);
}

} // namespace vexlo
