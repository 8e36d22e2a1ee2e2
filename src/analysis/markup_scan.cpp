#include "analysis/markup_scan.h"

#include <QHash>

#include <array>
#include <cstdint>

namespace vexlo::scan {

namespace {

bool is_tag_name_char(char32_t c)
{
    return is_word(c) || c == ':' || c == '-';
}

// The names of closing tags ("</name" followed by white space and ">") in a trie, each name end remembering
// where its last closing tag starts. An opening tag then walks its own name once through the trie.
class ClosingTags {
public:
    explicit ClosingTags(Text s)
    {
        _last.push_back(npos);
        const std::size_t n = s.size();
        for (std::size_t q = 0; q + 2 < n; ++q) {
            if (s[q] != '<' || s[q + 1] != '/' || !is_ascii_letter(s[q + 2]))
                continue;
            std::size_t e = q + 2;
            while (e < n && is_tag_name_char(s[e]))
                ++e;
            // The back-reference must be followed by \s*>: the name ends where white space or ">" begins.
            if (e >= n || !(is_space(s[e]) || s[e] == '>'))
                continue;
            const std::size_t after = skip_space(s, e);
            if (after >= n || s[after] != '>')
                continue;
            std::uint32_t node = 0;
            for (std::size_t p = q + 2; p < e; ++p)
                node = child_or_insert(node, s[p]);
            _last[node] = q; // q only grows
        }
    }

    std::uint32_t child(std::uint32_t node, char32_t c) const { return _children.value(key(node, c), 0); }
    std::size_t last_closing(std::uint32_t node) const { return _last[node]; }

private:
    static quint64 key(std::uint32_t node, char32_t c) { return (quint64(node) << 32) | quint64(c); }

    std::uint32_t child_or_insert(std::uint32_t node, char32_t c)
    {
        auto it = _children.find(key(node, c));
        if (it != _children.end())
            return *it;
        const auto id = static_cast<std::uint32_t>(_last.size());
        _last.push_back(npos);
        _children.insert(key(node, c), id);
        return id;
    }

    QHash<quint64, std::uint32_t> _children; // node 0 is the root and is never a child
    std::vector<std::size_t> _last;
};

} // namespace

bool has_html_tag_pair(Text s)
{
    // An opening tag "<" + name matches when some prefix N of its name run ends at a word boundary and a closing
    // tag "</N" + \s* + ">" starts after the first ">" that follows the opening "<".
    const std::size_t n = s.size();
    bool any_opening = false;
    for (std::size_t i = 0; i + 1 < n && !any_opening; ++i)
        any_opening = s[i] == '<' && is_ascii_letter(s[i + 1]);
    if (!any_opening)
        return false;

    const ClosingTags closing(s);
    NextOf next_gt('>');
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (s[i] != '<' || !is_ascii_letter(s[i + 1]))
            continue;
        const std::size_t gt = next_gt.find(s, i + 1);
        if (gt == npos)
            return false; // no later opening tag has a ">" either
        std::uint32_t node = 0;
        for (std::size_t p = i + 1; p < n && is_tag_name_char(s[p]); ++p) {
            node = closing.child(node, s[p]);
            if (node == 0)
                break;
            const std::size_t last = closing.last_closing(node);
            if (last != npos && last > gt && boundary(s, p + 1))
                return true;
        }
    }
    return false;
}

namespace {

constexpr std::array<std::string_view, 14> css_properties = {"color", "display", "position", "margin", "padding",
    "font", "background", "border", "width", "height", "grid", "flex", "animation", "transform"};

// The block opened at `open`: it must close before any further brace and set a listed property to something.
bool block_sets_property(Text s, std::size_t open)
{
    const std::size_t n = s.size();
    std::size_t close = open + 1;
    while (close < n && s[close] != '{' && s[close] != '}')
        ++close;
    if (close >= n || s[close] != '}')
        return false;
    for (std::size_t p = open + 1; p < close; ++p) {
        // Every property starts with one of these letters.
        const char32_t c = s[p] | 0x20;
        if (!(c == 'c' || c == 'd' || c == 'p' || c == 'm' || c == 'f' || c == 'b' || c == 'w' || c == 'h' || c == 'g'
                || c == 'a' || c == 't' || s[p] == 0x17F))
            continue;
        for (std::string_view property : css_properties) {
            if (!at_ci(s, p, property))
                continue;
            const std::size_t colon = skip_space(s, p + property.size());
            // ":" then \s*[^{};]+ needs one character that is not ";" before the closing brace.
            if (colon < close && s[colon] == ':' && colon + 1 < close && s[colon + 1] != ';')
                return true;
        }
    }
    return false;
}

enum : unsigned {
    start = 1u << 0, // a selector may begin here
    after_mark = 1u << 1, // after the "#" or "." of the first simple selector
    in_name = 1u << 2, // inside the first name
    after_space = 1u << 3, // after a complete part and white space
    after_combinator = 1u << 4,
    after_combinator_mark = 1u << 5,
    after_colon = 1u << 6,
    in_part = 1u << 7, // inside the name of a combined part or a pseudo-class
};

} // namespace

bool has_css_rule(Text s)
{
    // The selector part of the pattern is deterministic: every character class in it is disjoint from the
    // others that may follow at the same point. So all selectors that may start anywhere are followed at once
    // as a set of automaton states, and each "{" reached in an accepting state has its block checked once.
    const std::size_t n = s.size();
    unsigned active = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || s[i - 1] == '}' || is_space(s[i - 1]))
            active |= start;
        const char32_t c = s[i];
        if (c == '{') {
            if ((active & (in_name | after_space | in_part)) && block_sets_property(s, i))
                return true;
            active = 0;
            continue;
        }
        const bool mark = c == '#' || c == '.';
        const bool letter = is_ascii_letter_ci(c) || c == '_';
        const bool name = c == '-' || is_word(c);
        const bool space = is_space(c);
        const bool combinator = c == '>' || c == '+' || c == '~';
        const bool colon = c == ':';
        unsigned next = 0;
        if (active & start) {
            if (mark)
                next |= after_mark;
            if (letter)
                next |= in_name;
        }
        if ((active & after_mark) && letter)
            next |= in_name;
        if ((active & in_name) && name)
            next |= in_name;
        if ((active & in_part) && name)
            next |= in_part;
        if (active & (in_name | in_part)) {
            if (space)
                next |= after_space;
            if (combinator)
                next |= after_combinator;
            if (colon)
                next |= after_colon;
        }
        if (active & after_space) {
            if (space)
                next |= after_space;
            if (combinator)
                next |= after_combinator;
        }
        if (active & after_combinator) {
            if (space)
                next |= after_combinator;
            if (mark)
                next |= after_combinator_mark;
            if (name)
                next |= in_part;
        }
        if ((active & (after_combinator_mark | after_colon)) && name)
            next |= in_part;
        active = next;
    }
    return false;
}

} // namespace vexlo::scan
