#include "common/view_kind.h"

namespace vexlo {

QString view_kind_name(ViewKind kind)
{
    switch (kind) {
    case ViewKind::all:
        return QStringLiteral("all");
    case ViewKind::text:
        return QStringLiteral("text");
    case ViewKind::image:
        return QStringLiteral("image");
    case ViewKind::attachment:
        return QStringLiteral("attachment");
    case ViewKind::favorite:
        return QStringLiteral("favorite");
    }
    return QStringLiteral("all");
}

std::optional<ViewKind> parse_view_kind(QStringView name)
{
    for (ViewKind kind : VIEW_KINDS) {
        if (name == view_kind_name(kind))
            return kind;
    }
    return std::nullopt;
}

std::optional<ClipKind> clip_kind_of(ViewKind kind)
{
    switch (kind) {
    case ViewKind::text:
        return ClipKind::text;
    case ViewKind::image:
        return ClipKind::image;
    case ViewKind::attachment:
        return ClipKind::attachment;
    case ViewKind::all:
    case ViewKind::favorite:
        break;
    }
    return std::nullopt;
}

ViewKind view_kind_of(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text:
        return ViewKind::text;
    case ClipKind::image:
        return ViewKind::image;
    case ClipKind::attachment:
        return ViewKind::attachment;
    }
    return ViewKind::all;
}

} // namespace vexlo
