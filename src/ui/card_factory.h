#pragma once

#include "common/preference_values.h"
#include "history/clip_item.h"
#include "controller/transfer_state.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace vexlo {

class AnimatedCopyButton;
class ClipCard;

// Builds the cards of the main window's views (`make_card_for_item`) and keeps weak registries of their copy
// buttons by item key and of attachment cards by transfer key, so feedback and transfer progress reach every
// live card without keeping destroyed ones. Every card notification is passed on as the factory's own, for
// the window to connect to its operations.
class CardFactory : public QObject {
    Q_OBJECT

public:
    // What a card is built from, read from the window at the moment the card is made.
    struct Sources {
        std::function<QString(const ClipItem&)> item_key;
        std::function<bool(const QString& item_key)> is_selected;
        std::function<bool()> compact_layout;
        std::function<ViewMode()> view_mode;
        std::function<Theme()> theme;
        std::function<std::optional<TransferState>(const QString& transfer_key)> transfer_state;
        std::function<QString(const ClipItem&)> sync_message;
    };

    explicit CardFactory(Sources sources, QObject* parent = nullptr);

    ClipCard* make_card_for_item(const ClipItemPtr& item, bool compact_image = false);

    // The live copy buttons of an item, and the live cards of a transfer key.
    QList<AnimatedCopyButton*> copy_buttons_for(const QString& item_key) const;
    QList<ClipCard*> cards_for_transfer_key(const QString& transfer_key) const;
    int cards_made() const { return _cards_made; }

signals:
    void copy_requested(const vexlo::ClipItemPtr& item);
    void delete_requested(const vexlo::ClipItemPtr& item);
    void download_requested(const vexlo::ClipItemPtr& item);
    void reveal_requested(const vexlo::ClipItemPtr& item);
    void multi_select_requested(const vexlo::ClipItemPtr& item);
    void selection_requested(const vexlo::ClipItemPtr& item, bool selected);
    void favorite_requested(const vexlo::ClipItemPtr& item, bool favorite);
    void hotkey_requested(const vexlo::ClipItemPtr& item);

private:
    void forget_dead(const QString& item_key, const QString& transfer_key);

    Sources _sources;
    QHash<QString, QList<QPointer<AnimatedCopyButton>>> _copy_buttons_by_item;
    QHash<QString, QList<QPointer<ClipCard>>> _cards_by_transfer_key;
    int _cards_made = 0;
};

} // namespace vexlo
