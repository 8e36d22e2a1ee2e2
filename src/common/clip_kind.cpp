#include "common/clip_kind.h"

namespace vexlo {

QString clip_kind_name(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text:
        return QStringLiteral("text");
    case ClipKind::image:
        return QStringLiteral("image");
    case ClipKind::attachment:
        return QStringLiteral("attachment");
    }
    return QStringLiteral("text");
}

std::optional<ClipKind> parse_clip_kind(QStringView name)
{
    for (ClipKind kind : {ClipKind::text, ClipKind::image, ClipKind::attachment}) {
        if (name == clip_kind_name(kind))
            return kind;
    }
    return std::nullopt;
}

std::optional<ClipKind> parse_service_kind(QStringView name)
{
    if (name == QLatin1String("file"))
        return ClipKind::image;
    return parse_clip_kind(name);
}

} // namespace vexlo
