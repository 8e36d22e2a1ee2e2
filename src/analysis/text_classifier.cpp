#include "analysis/text_classifier.h"

#include "analysis/analysed_text.h"
#include "analysis/code_language.h"
#include "analysis/phone_scan.h"
#include "analysis/reference_patterns.h"
#include "analysis/scan_util.h"

namespace vexlo {

namespace {

using RE = QRegularExpression;
constexpr RE::PatternOptions ci = RE::CaseInsensitiveOption;

// [.!?](?:\s|$), counted without overlaps. A match is one or two characters and its second one is white space,
// never another mark, so every mark followed by white space or the end counts.
bool has_two_sentence_ends(scan::Text s)
{
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if ((c == '.' || c == '!' || c == '?') && (i + 1 == s.size() || scan::is_space(s[i + 1]))) {
            if (++count == 2)
                return true;
        }
    }
    return false;
}

bool address_or_details(AnalysedText& text)
{
    static const RE requisites = scan::compile(patterns::requisites, ci);
    static const RE street = scan::compile(patterns::street, ci);
    static const RE building = scan::compile(patterns::building, ci);
    static const RE city = scan::compile(patterns::city, ci);
    // Every word of these patterns is Cyrillic.
    if (!text.has_cyrillic())
        return false;
    const QString& value = text.value();
    if (scan::search(requisites, value) || scan::search(street, value))
        return true;
    return scan::search(building, value) && (scan::search(city, value) || scan::has_postal_code(text.code_points()));
}

bool person_name(const QString& value)
{
    static const RE label = scan::compile(patterns::name_label, ci);
    static const RE name = scan::compile(patterns::person_name);
    // A name is a few words: a long text needs no copy to be rejected.
    const QStringView trimmed = scan::trimmed(value);
    const QString rest = trimmed.size() == value.size() ? value : trimmed.toString();
    const QRegularExpressionMatch labelled = scan::match(label, rest);
    if (labelled.hasMatch())
        return scan::search(name, rest.sliced(labelled.capturedEnd()));
    return scan::search(name, rest);
}

} // namespace

QString classify_text(const QString& text)
{
    AnalysedText analysed(text);
    if (detail::detect_code_language_in(analysed))
        return QStringLiteral("code");

    static const RE email = scan::compile(patterns::email);
    static const RE link = scan::compile(patterns::link, ci);
    const QString& value = analysed.value();
    const scan::Text code_points = analysed.code_points();
    if (analysed.has('@') && scan::search(email, value))
        return QStringLiteral("email");
    if ((analysed.has("http") || analysed.has("www.")) && scan::search(link, value))
        return QStringLiteral("link");
    if (address_or_details(analysed))
        return QStringLiteral("address_details");
    if (analysed.may_have_digit() && scan::has_phone_number(code_points))
        return QStringLiteral("phone");
    if (person_name(value))
        return QStringLiteral("name");
    if (code_points.size() > 240 || has_two_sentence_ends(code_points))
        return QStringLiteral("long_text");
    return QStringLiteral("other");
}

bool looks_like_address_or_details(const QString& value)
{
    AnalysedText analysed = AnalysedText::exactly(value);
    return address_or_details(analysed);
}

bool looks_like_person_name(const QString& value)
{
    return person_name(scan::without_lone_surrogates(value));
}

} // namespace vexlo
