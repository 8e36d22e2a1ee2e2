#include "controller/view_matching.h"

#include <algorithm>

namespace vexlo::view_matching {
namespace {

const QString& tie_breaker(const ClipItem& item)
{
    return item.server_id.isEmpty() ? item.digest : item.server_id;
}
double favorite_time(const ClipItem& item)
{
    return item.favorite_created != 0 ? item.favorite_created : item.created;
}

} // namespace

TypeFilter type_filter_of(const QString& value)
{
    if (value == TEXT)
        return TypeFilter::plain_text;
    if (value == CODE)
        return TypeFilter::code;
    if (value == IMAGE)
        return TypeFilter::image;
    if (value == ATTACHMENT)
        return TypeFilter::attachment;
    if (value == SCREENSHOT)
        return TypeFilter::screenshot;
    if (value == REGULAR_IMAGE)
        return TypeFilter::regular_image;
    if (value == FAVORITE)
        return TypeFilter::favorite;
    return TypeFilter::everything;
}

ViewFilter view_filter_of(ViewKind kind)
{
    if (kind == ViewKind::favorite)
        return {ViewFilter::Scope::favourites};
    if (const auto one = clip_kind_of(kind))
        return {ViewFilter::Scope::one_kind, *one};
    return {};
}

bool contains_text(QStringView haystack, QStringView needle)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return true;
    const qsizetype last = haystack.size() - n;
    const QChar first = needle.front();
    const QStringView rest = needle.mid(1);
    for (qsizetype at = haystack.indexOf(first); at >= 0 && at <= last; at = haystack.indexOf(first, at + 1)) {
        if (std::equal(rest.begin(), rest.end(), haystack.begin() + at + 1))
            return true;
    }
    return false;
}

QString fold_case(const QString& text)
{
    const qsizetype size = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype first = 0;
    for (; first < size; ++first) {
        const char16_t c = in[first];
        if ((c >= u'A' && c <= u'Z') || (c >= 0x400 && c <= 0x42F))
            break;
        if (c >= 0x80 && !(c >= 0x430 && c <= 0x45F))
            return text.toLower();
    }
    if (first == size)
        return text; // nothing to lower: share the text
    QString folded(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    std::copy(in, in + first, out);
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = in[i];
        if (c < 0x80)
            out[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        else if (c >= 0x410 && c <= 0x42F)
            out[i] = char16_t(c + 0x20);
        else if (c >= 0x400 && c <= 0x40F)
            out[i] = char16_t(c + 0x50);
        else if (c >= 0x430 && c <= 0x45F)
            out[i] = c;
        else
            return text.toLower();
    }
    return folded;
}

QString searched_field(const ClipItem& item)
{
    if (item.kind == ClipKind::text)
        return item.content;
    if (!item.original_name.isEmpty())
        return item.original_name;
    const qsizetype cut
        = std::max(item.content.lastIndexOf(QLatin1Char('/')), item.content.lastIndexOf(QLatin1Char('\\')));
    const QString name = item.content.mid(cut + 1);
    return name.isEmpty() ? item.content : name;
}

bool newer_than(const ClipItem& a, const ClipItem& b)
{
    if (a.created != b.created)
        return a.created > b.created;
    return tie_breaker(a) > tie_breaker(b);
}

bool favorite_newer_than(const ClipItem& a, const ClipItem& b)
{
    const double fa = favorite_time(a);
    const double fb = favorite_time(b);
    if (fa != fb)
        return fa > fb;
    return newer_than(a, b);
}

} // namespace vexlo::view_matching
