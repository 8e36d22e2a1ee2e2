#pragma once

#include "common/clip_kind.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vexlo {

// The five views of the history, in tab order. Their names ("all", "text", "image", "attachment",
// "favorite") are used only towards the cloud service and in texts for people.
enum class ViewKind : quint8 { all, text, image, attachment, favorite };
inline size_t qHash(ViewKind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}

inline constexpr ViewKind VIEW_KINDS[]
    = {ViewKind::all, ViewKind::text, ViewKind::image, ViewKind::attachment, ViewKind::favorite};

QString view_kind_name(ViewKind kind);
std::optional<ViewKind> parse_view_kind(QStringView name);
// The one kind of entry a view shows; nothing for "all" and the favourites.
std::optional<ClipKind> clip_kind_of(ViewKind kind);
ViewKind view_kind_of(ClipKind kind);

} // namespace vexlo
