#pragma once

// The rules by which the view model matches history entries: filters as numbers, case
// folding, substring search and the sort order. Shared by the view model and its benchmark.

#include "common/view_kind.h"
#include "history/clip_item.h"

#include <QString>
#include <QStringView>

namespace vexlo::view_matching {

// The values of the content-type and favourite filters.
inline const QString ALL = QStringLiteral("all");
inline const QString TEXT = QStringLiteral("text");
inline const QString CODE = QStringLiteral("code");
inline const QString IMAGE = QStringLiteral("image");
inline const QString ATTACHMENT = QStringLiteral("attachment");
inline const QString FAVORITE = QStringLiteral("favorite");
inline const QString SCREENSHOT = QStringLiteral("screenshot");
inline const QString REGULAR_IMAGE = QStringLiteral("regular_image");

// The filters, as the matching loop reads them: decided once per call, compared as numbers per item.
enum class TypeFilter { everything, plain_text, code, image, attachment, screenshot, regular_image, favorite };

struct ViewFilter {
    enum class Scope { every_item, one_kind, favourites } scope = Scope::every_item;
    ClipKind kind = ClipKind::text; // for `one_kind`

    template<typename Facts> bool accepts(const Facts& facts, bool favorite) const
    {
        switch (scope) {
        case Scope::every_item:
            return true;
        case Scope::favourites:
            return favorite;
        case Scope::one_kind:
            return facts.kind == kind;
        }
        return false;
    }
};

template<typename Facts> bool passes_type_filter(TypeFilter filter, const Facts& facts, bool favorite)
{
    switch (filter) {
    case TypeFilter::everything:
        return true;
    case TypeFilter::plain_text:
        return facts.kind == ClipKind::text && !facts.code;
    case TypeFilter::code:
        return facts.code;
    case TypeFilter::image:
        return facts.kind == ClipKind::image;
    case TypeFilter::attachment:
        return facts.kind == ClipKind::attachment;
    case TypeFilter::screenshot:
        return facts.screenshot;
    case TypeFilter::regular_image:
        return facts.kind == ClipKind::image && !facts.screenshot;
    case TypeFilter::favorite:
        return favorite;
    }
    return false;
}

TypeFilter type_filter_of(const QString& value);
ViewFilter view_filter_of(ViewKind kind);

// Plain substring test: the SIMD character search of QStringView finds each candidate start, the rest
// of the needle is compared directly (faster than the general search for the short needles of typing).
bool contains_text(QStringView haystack, QStringView needle);
// Full Unicode lower-casing, with a direct path for the Latin and Cyrillic letters that make up almost
// every history; any other character hands the whole text to the general mapping.
QString fold_case(const QString& text);
// The text that a search looks into: a text's content; a file's original name, else the last component
// of its stored path, else whatever `content` holds.
QString searched_field(const ClipItem& item);

// Newest first: creation time, then the server id (or the digest) as text.
bool newer_than(const ClipItem& a, const ClipItem& b);
// The favourites' order: the time an entry became a favourite (its creation time without one) first.
bool favorite_newer_than(const ClipItem& a, const ClipItem& b);

} // namespace vexlo::view_matching
