#pragma once

#include "common/view_kind.h"

#include <QString>
#include <QStringList>

namespace vexlo {

class HistoryStore;
class ViewModel;

// What "Очистить текущий раздел" would remove in the current view; favourites are never among it.
struct ClearPlan {
    enum class TextGroup { every_text, code_only, plain_only };
    bool ask = false; // false: nothing to clear here, no question is asked
    ViewKind kind = ViewKind::all; // never the favourites
    QString label; // the word of the question
    TextGroup text_group = TextGroup::every_text;
    QStringList text_server_ids; // server ids of the texts that go (the text view only)
};

ClearPlan plan_clear_current(ViewModel& view, const HistoryStore& store);
// "Удалить все сохранённые {label}?\nЭто действие нельзя отменить."
QString clear_question(const QString& label);
// Removes the plan's entries locally, keeping favourites.
void apply_clear_plan(const ClearPlan& plan, HistoryStore& store);

} // namespace vexlo
