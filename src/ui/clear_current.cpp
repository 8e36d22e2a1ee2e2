#include "ui/clear_current.h"

#include "history/history_store.h"
#include "ui/view_model.h"

namespace vexlo {
namespace {

bool in_text_group(const ClipItem& item, ClearPlan::TextGroup group)
{
    if (item.kind != QLatin1String("text") || item.is_favorite)
        return false;
    const bool code = item.category == QLatin1String("code");
    switch (group) {
    case ClearPlan::TextGroup::code_only: return code;
    case ClearPlan::TextGroup::plain_only: return !code;
    case ClearPlan::TextGroup::every_text: return true;
    }
    return false;
}

// Removes the entries the predicate selects and saves; their image files go unless still in use.
template <typename Predicate>
void remove_where(HistoryStore& store, Predicate selects)
{
    ClipItems gone;
    ClipItems kept;
    for (const ClipItemPtr& item : store.items)
        (item && selects(*item) ? gone : kept).append(item);
    if (gone.isEmpty())
        return;
    store.items = kept;
    store.delete_unused_image_files(gone);
    store.save();
}

}  // namespace

ClearPlan plan_clear_current(ViewModel& view, const HistoryStore& store)
{
    ClearPlan plan;
    const QString kind = view.current_kind;
    if (kind == QLatin1String("favorite"))
        return plan;  // clearing never removes favourites
    if (kind == QLatin1String("all") ? store.items.isEmpty() : view.matching_items_for_kind(kind).isEmpty())
        return plan;
    plan.ask = true;
    plan.kind = kind;
    if (kind == QLatin1String("all")) {
        plan.label = QStringLiteral("элементы");
    } else if (kind == QLatin1String("text")) {
        const QString filter = view.content_type_filter;
        plan.label = filter == QLatin1String("code") ? QStringLiteral("фрагменты кода") : QStringLiteral("тексты");
        plan.text_group = filter == QLatin1String("code")   ? ClearPlan::TextGroup::code_only
                          : filter == QLatin1String("text") ? ClearPlan::TextGroup::plain_only
                                                            : ClearPlan::TextGroup::every_text;
        for (const ClipItemPtr& item : store.items)
            if (item && in_text_group(*item, plan.text_group) && !item->server_id.isEmpty())
                plan.text_server_ids << item->server_id;
    } else if (kind == QLatin1String("attachment")) {
        plan.label = QStringLiteral("файлы");
    } else {
        plan.label = QStringLiteral("изображения");
    }
    return plan;
}

QString clear_question(const QString& label)
{
    return QStringLiteral("Удалить все сохранённые %1?\nЭто действие нельзя отменить.").arg(label);
}

void apply_clear_plan(const ClearPlan& plan, HistoryStore& store)
{
    if (!plan.ask)
        return;
    if (plan.kind == QLatin1String("text")) {
        remove_where(store, [&](const ClipItem& item) { return in_text_group(item, plan.text_group); });
        return;
    }
    const bool every_kind = plan.kind == QLatin1String("all");
    remove_where(store, [&](const ClipItem& item) { return !item.is_favorite && (every_kind || item.kind == plan.kind); });
}

}  // namespace vexlo
