#include "controller/clear_current.h"

#include "history/history_store.h"
#include "controller/view_model.h"

namespace vexlo {
namespace {

bool in_text_group(const ClipItem& item, ClearPlan::TextGroup group)
{
    if (item.kind != ClipKind::text || item.is_favorite)
        return false;
    const bool code = item.category == QLatin1String("code");
    switch (group) {
    case ClearPlan::TextGroup::code_only:
        return code;
    case ClearPlan::TextGroup::plain_only:
        return !code;
    case ClearPlan::TextGroup::every_text:
        return true;
    }
    return false;
}

} // namespace

ClearPlan plan_clear_current(ViewModel& view, const HistoryStore& store)
{
    ClearPlan plan;
    const ViewKind kind = view.current_kind;
    if (kind == ViewKind::favorite)
        return plan; // clearing never removes favourites
    if (kind == ViewKind::all ? store.items.isEmpty() : view.matching_items_for_kind(kind).isEmpty())
        return plan;
    plan.ask = true;
    plan.kind = kind;
    if (kind == ViewKind::all) {
        plan.label = QStringLiteral("элементы");
    } else if (kind == ViewKind::text) {
        const QString filter = view.content_type_filter;
        plan.label = filter == QLatin1String("code") ? QStringLiteral("фрагменты кода") : QStringLiteral("тексты");
        plan.text_group = filter == QLatin1String("code") ? ClearPlan::TextGroup::code_only
            : filter == QLatin1String("text")             ? ClearPlan::TextGroup::plain_only
                                                          : ClearPlan::TextGroup::every_text;
        for (const ClipItemPtr& item : store.items)
            if (item && in_text_group(*item, plan.text_group) && !item->server_id.isEmpty())
                plan.text_server_ids << item->server_id;
    } else if (kind == ViewKind::attachment) {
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
    if (plan.kind == ViewKind::all) {
        for (ClipKind kind : {ClipKind::text, ClipKind::image, ClipKind::attachment})
            store.clear(kind);
    } else if (plan.kind == ViewKind::text && plan.text_group != ClearPlan::TextGroup::every_text) {
        store.clear_text_group(plan.text_group == ClearPlan::TextGroup::code_only);
    } else if (const auto kind = clip_kind_of(plan.kind)) {
        store.clear(*kind);
    }
}

} // namespace vexlo
