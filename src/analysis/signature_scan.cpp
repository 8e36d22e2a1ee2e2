#include "analysis/signature_scan.h"

#include <array>

namespace vexlo::scan {

namespace {

bool starts_identifier_ci(Text s, std::size_t pos) // [A-Za-z_], case-insensitive
{
    return pos < s.size() && (is_ascii_letter_ci(s[pos]) || s[pos] == '_');
}

bool starts_js_identifier(Text s, std::size_t pos) // [A-Za-z_$], case-insensitive
{
    return starts_identifier_ci(s, pos) || char_at(s, pos, '$');
}

bool word_starts_at(Text s, std::size_t pos) // \b before a word character
{
    return pos == 0 || !is_word(s[pos - 1]);
}

bool is_type_char(char32_t c) // [\w<>?]
{
    return is_word(c) || c == '<' || c == '>' || c == '?';
}

// \s*[\w<>?]+\s* from `pos`; the position after it, or npos.
std::size_t skip_type(Text s, std::size_t pos)
{
    std::size_t k = skip_space(s, pos);
    if (k >= s.size() || !is_type_char(s[k]))
        return npos;
    while (k < s.size() && is_type_char(s[k]))
        ++k;
    return skip_space(s, k);
}

// The end of the line holding `pos` (its line feed, or the end of the text).
std::size_t line_end(Text s, std::size_t pos)
{
    while (pos < s.size() && s[pos] != '\n')
        ++pos;
    return pos;
}

// A test of what follows the first ")" after an opening parenthesis. Openings found later look for the next
// ")" from further on, so that position only grows; the answer for one ")" is remembered, as many openings
// without a ")" of their own share the same one.
template<typename Tail> class AfterCloseParen {
public:
    explicit AfterCloseParen(Tail tail)
        : _tail(tail)
    {
    }

    // False when there is no ")" after `open`; then there is none after any later opening either, and
    // `exhausted` says so.
    bool test(Text s, std::size_t open)
    {
        const std::size_t close = _close.find(s, open + 1);
        if (close == npos) {
            exhausted = true;
            return false;
        }
        if (close != _last) {
            _last = close;
            _answer = _tail(s, close);
        }
        return _answer;
    }

    bool exhausted = false;

private:
    Tail _tail;
    NextOf _close {')'};
    std::size_t _last = npos;
    bool _answer = false;
};

// "(" after \s* at `pos`, returned as its position, else npos.
std::size_t open_paren_after(Text s, std::size_t pos)
{
    const std::size_t k = skip_space(s, pos);
    return char_at(s, k, '(') ? k : npos;
}

// \s+ then \w+ then \s* "(" from `pos` (after a keyword): the position of "(", else npos.
std::size_t name_then_paren(Text s, std::size_t pos)
{
    if (!space_at(s, pos))
        return npos;
    const std::size_t name = skip_space(s, pos);
    if (!word_at(s, name))
        return npos;
    return open_paren_after(s, skip_word(s, name));
}

// Optional `prefix`\s+ then `keyword` at `pos`: the position after the keyword, else npos.
std::size_t keyword_with_prefix(Text s, std::size_t pos, std::string_view prefix, std::string_view keyword)
{
    if (at_ci(s, pos, prefix) && space_at(s, pos + prefix.size())) {
        const std::size_t k = skip_space(s, pos + prefix.size());
        return at_ci(s, k, keyword) ? k + keyword.size() : npos;
    }
    return at_ci(s, pos, keyword) ? pos + keyword.size() : npos;
}

// from\s+['"] at `pos`.
bool from_then_quote(Text s, std::size_t pos)
{
    if (!at_ci(s, pos, "from") || !space_at(s, pos + 4))
        return false;
    const std::size_t q = skip_space(s, pos + 4);
    return char_at(s, q, '\'') || char_at(s, q, '"');
}

// A run of [.\w] from `pos` that is empty or has the form (\.\w+)* when `leading_dot`, or the form
// [A-Za-z_]\w*(\.\w+)* otherwise: its end, else npos. Any other [.\w] character after the form makes the
// pattern fail, since \s* and then ";" or "{" must follow.
std::size_t dotted_name_end(Text s, std::size_t pos, bool leading_dot)
{
    std::size_t end = pos;
    while (end < s.size() && (s[end] == '.' || is_word(s[end])))
        ++end;
    if (end == pos)
        return leading_dot ? pos : npos;
    if (leading_dot ? s[pos] != '.' : !starts_identifier_ci(s, pos))
        return npos;
    for (std::size_t i = pos; i < end; ++i) {
        if (s[i] == '.' && (i + 1 == end || s[i + 1] == '.'))
            return npos;
    }
    return end;
}

} // namespace

bool has_sql_select(Text s)
{
    // With the first SELECT (word start, then white space), the rest holds exactly when some later
    // "\s+FROM\s+\w" leaves room for the one white-space character and one character of [\s\S]+? between them.
    const std::size_t n = s.size();
    std::size_t select = npos;
    for (std::size_t i = 0; i < n && select == npos; ++i) {
        if (at_ci(s, i, "select") && word_starts_at(s, i) && space_at(s, i + 6))
            select = i;
    }
    if (select == npos)
        return false;
    for (std::size_t f = select + 9; f < n; ++f) {
        if (at_ci(s, f, "from") && is_space(s[f - 1]) && space_at(s, f + 4) && word_at(s, skip_space(s, f + 4)))
            return true;
    }
    return false;
}

bool has_js_function(Text s)
{
    AfterCloseParen after([](Text t, std::size_t close) { return char_at(t, skip_space(t, close + 1), '{'); });
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!at_ci(s, i, "function") || !word_starts_at(s, i) || !space_at(s, i + 8))
            continue;
        const std::size_t name = skip_space(s, i + 8);
        if (!starts_js_identifier(s, name))
            continue;
        const std::size_t open = open_paren_after(s, skip_word(s, name + 1));
        if (open == npos)
            continue;
        if (after.test(s, open))
            return true;
        if (after.exhausted)
            return false;
    }
    return false;
}

bool has_js_arrow(Text s)
{
    AfterCloseParen after([](Text t, std::size_t close) { return at_cs(t, skip_space(t, close + 1), "=>"); });
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::size_t k = npos;
        if (at_ci(s, i, "const"))
            k = i + 5;
        else if (at_ci(s, i, "let") || at_ci(s, i, "var"))
            k = i + 3;
        if (k == npos || !word_starts_at(s, i) || !space_at(s, k))
            continue;
        const std::size_t name = skip_space(s, k);
        if (!starts_js_identifier(s, name))
            continue;
        const std::size_t eq = skip_space(s, skip_word(s, name + 1));
        if (!char_at(s, eq, '='))
            continue;
        std::size_t open = skip_space(s, eq + 1);
        if (at_ci(s, open, "async"))
            open = skip_space(s, open + 5);
        if (!char_at(s, open, '('))
            continue;
        if (after.test(s, open))
            return true;
        if (after.exhausted)
            return false;
    }
    return false;
}

bool has_js_import(Text s, const Starts& starts)
{
    // Between the keyword and "from" the pattern wants \s+ .+ \s+: white space at both ends, and every character
    // that is not white space on one line (. stops at a line feed). When the gap is white space only, some
    // character inside it that is not a line feed can stand for the .+ part.
    for (std::size_t x : starts) {
        if (!at_ci(s, x, "import") && !at_ci(s, x, "export"))
            continue;
        const std::size_t gap = x + 6;
        if (!space_at(s, gap))
            continue;
        const std::size_t first = skip_space(s, gap);
        if (first >= s.size())
            continue;
        if (from_then_quote(s, first)) {
            for (std::size_t i = gap + 1; i + 1 < first; ++i) {
                if (s[i] != '\n')
                    return true;
            }
        }
        const std::size_t end = line_end(s, first);
        for (std::size_t f = first + 1; f < end; ++f) {
            if (is_space(s[f - 1]) && from_then_quote(s, f))
                return true;
        }
        if (end < s.size() && from_then_quote(s, skip_space(s, end)))
            return true;
    }
    return false;
}

bool has_python_def(Text s, const Starts& starts)
{
    NextOf colon(':');
    for (std::size_t x : starts) {
        const std::size_t k = keyword_with_prefix(s, x, "async", "def");
        if (k == npos || !space_at(s, k))
            continue;
        const std::size_t name = skip_space(s, k);
        if (!starts_identifier_ci(s, name))
            continue;
        const std::size_t open = open_paren_after(s, skip_word(s, name + 1));
        if (open == npos)
            continue;
        // Any ")" on the line of "(" may close the parameters; after it \s* and ":", or "->", a return type
        // and the first ":" after it.
        for (std::size_t r = open + 1; r < s.size() && s[r] != '\n'; ++r) {
            if (s[r] != ')')
                continue;
            const std::size_t after = skip_space(s, r + 1);
            if (char_at(s, after, ':'))
                return true;
            if (at_cs(s, after, "->")) {
                const std::size_t c = colon.find(s, after + 2);
                if (c != npos && c > after + 2)
                    return true;
            }
        }
    }
    return false;
}

// A declaration at one of the line starts: `keyword_end` gives where its keyword ends (npos when none is
// there), then a name, "(" and whatever `after` requires behind the matching ")".
template<typename Tail, typename KeywordEnd>
bool any_declaration(Text s, const Starts& starts, AfterCloseParen<Tail>& after, KeywordEnd keyword_end)
{
    for (std::size_t x : starts) {
        const std::size_t k = keyword_end(x);
        if (k == npos)
            continue;
        const std::size_t open = name_then_paren(s, k);
        if (open == npos)
            continue;
        if (after.test(s, open))
            return true;
        if (after.exhausted)
            return false;
    }
    return false;
}

bool has_kotlin_fun(Text s, const Starts& starts)
{
    AfterCloseParen after([](Text t, std::size_t close) {
        std::size_t k = skip_space(t, close + 1);
        if (char_at(t, k, ':'))
            k = skip_type(t, k + 1);
        return k != npos && (char_at(t, k, '=') || char_at(t, k, '{'));
    });
    return any_declaration(
        s, starts, after, [s](std::size_t x) { return keyword_with_prefix(s, x, "suspend", "fun"); });
}

bool has_swift_func(Text s, const Starts& starts)
{
    AfterCloseParen after([](Text t, std::size_t close) {
        std::size_t k = skip_space(t, close + 1);
        if (at_cs(t, k, "->"))
            k = skip_type(t, k + 2);
        return k != npos && char_at(t, k, '{');
    });
    return any_declaration(s, starts, after, [s](std::size_t x) { return at_ci(s, x, "func") ? x + 4 : npos; });
}

bool has_go_package_func(Text s, const Starts& starts)
{
    // The earliest package line gives the earliest point where the lazy gap may begin: the first line feed after
    // its name (\s*$ stops before it). Any func line after that point completes the match.
    std::size_t package_end = npos;
    for (std::size_t x : starts) {
        if (!at_ci(s, x, "package") || !space_at(s, x + 7))
            continue;
        const std::size_t name = skip_space(s, x + 7);
        if (!word_at(s, name))
            continue;
        std::size_t k = skip_word(s, name);
        while (k < s.size() && is_space(s[k]) && s[k] != '\n')
            ++k;
        if (k < s.size() && s[k] != '\n')
            continue;
        package_end = k;
        break;
    }
    if (package_end == npos || package_end >= s.size())
        return false;
    for (std::size_t x : starts) {
        if (x > package_end && at_ci(s, x, "func") && name_then_paren(s, x + 4) != npos)
            return true;
    }
    return false;
}

bool has_rust_fn(Text s, const Starts& starts)
{
    NextOf brace('{');
    auto tail = [&brace](Text t, std::size_t close) {
        const std::size_t k = skip_space(t, close + 1);
        if (char_at(t, k, '{'))
            return true;
        if (!at_cs(t, k, "->"))
            return false;
        // ->\s*[^\{]+\{ : the first "{" after the arrow, with at least one character before it.
        const std::size_t b = brace.find(t, k + 2);
        return b != npos && b > k + 2;
    };
    AfterCloseParen after(tail);
    return any_declaration(s, starts, after, [s](std::size_t x) { return keyword_with_prefix(s, x, "pub", "fn"); });
}

bool has_shell_for(Text s, const Starts& starts)
{
    const std::size_t n = s.size();
    for (std::size_t x : starts) {
        if (!at_ci(s, x, "for") || !space_at(s, x + 3))
            continue;
        const std::size_t var = skip_space(s, x + 3);
        if (!word_at(s, var))
            continue;
        const std::size_t var_end = skip_word(s, var);
        if (!space_at(s, var_end))
            continue;
        const std::size_t in = skip_space(s, var_end);
        if (!at_ci(s, in, "in") || !space_at(s, in + 2))
            continue;
        // After "in": \s+ [^\n;]+ ;? \s* do. The list part cannot hold a line feed or ";", so every character
        // that is not white space lies on the line of the first one, up to the first ";" or line feed.
        const std::size_t gap = in + 2;
        const std::size_t first = skip_space(s, gap);
        if (first >= n)
            continue;
        std::size_t list_start = gap + 1; // the earliest start of the list part: after the last line feed
        for (std::size_t i = gap; i < first; ++i) {
            if (s[i] == '\n')
                list_start = i + 1;
        }
        if (at_ci(s, first, "do")) {
            for (std::size_t i = gap + 1; i < first; ++i) {
                if (s[i] != '\n')
                    return true;
            }
        }
        std::size_t stop = first;
        while (stop < n && s[stop] != ';' && s[stop] != '\n')
            ++stop;
        for (std::size_t d = first + 1; d < stop; ++d) {
            if (at_ci(s, d, "do"))
                return true;
        }
        if (stop >= n)
            continue;
        if (s[stop] == ';') {
            if ((stop > first || list_start < first) && at_ci(s, skip_space(s, stop + 1), "do"))
                return true;
        } else if (at_ci(s, skip_space(s, stop), "do")) {
            return true;
        }
    }
    return false;
}

bool has_csharp_using(Text s, const Starts& starts)
{
    for (std::size_t x : starts) {
        if (!at_ci(s, x, "using") || !space_at(s, x + 5))
            continue;
        const std::size_t system = skip_space(s, x + 5);
        if (!at_ci(s, system, "system"))
            continue;
        const std::size_t end = dotted_name_end(s, system + 6, true);
        if (end != npos && char_at(s, skip_space(s, end), ';'))
            return true;
    }
    return false;
}

bool has_csharp_namespace(Text s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!at_ci(s, i, "namespace") || !word_starts_at(s, i) || !space_at(s, i + 9))
            continue;
        const std::size_t end = dotted_name_end(s, skip_space(s, i + 9), false);
        if (end != npos && char_at(s, skip_space(s, end), '{'))
            return true;
    }
    return false;
}

bool has_c_declaration(Text s, const Starts& starts)
{
    static constexpr std::array<std::string_view, 9> modifiers
        = {"public", "private", "protected", "static", "final", "virtual", "inline", "unsigned", "signed"};
    static constexpr std::array<std::string_view, 14> types = {"void", "bool", "boolean", "byte", "char", "short",
        "int", "long", "float", "double", "string", "String", "auto", "var"};
    const std::size_t n = s.size();
    for (std::size_t index = 0; index < starts.size(); ++index) {
        const std::size_t next_start = index + 1 < starts.size() ? starts[index + 1] : npos;
        std::size_t k = starts[index];
        // Modifiers: no modifier is a type or a prefix of one followed by white space, so the longest run is the
        // only one that can work. A run that reaches the next line's start continues exactly as that line's own
        // scan does, which is left to it.
        bool handed_over = false;
        for (bool more = true; more && !handed_over;) {
            more = false;
            for (std::string_view modifier : modifiers) {
                if (at_cs(s, k, modifier) && space_at(s, k + modifier.size())) {
                    k = skip_space(s, k + modifier.size());
                    handed_over = k == next_start;
                    more = true;
                    break;
                }
            }
        }
        if (handed_over)
            continue;
        std::size_t type_length = 0;
        for (std::string_view type : types) {
            if (at_cs(s, k, type) && space_at(s, k + type.size())) {
                type_length = type.size();
                break;
            }
        }
        if (type_length == 0)
            continue;
        const std::size_t name = skip_space(s, k + type_length);
        if (!(name < n && (is_ascii_letter(s[name]) || s[name] == '_')))
            continue;
        const std::size_t after = skip_space(s, skip_word(s, name + 1));
        if (after >= n)
            continue;
        if (s[after] == ';')
            return true;
        if (s[after] == '(') {
            for (std::size_t r = after + 1; r < n && s[r] != ';' && s[r] != '\n'; ++r) {
                if (s[r] == ')' && char_at(s, skip_space(s, r + 1), '{'))
                    return true;
            }
        } else if (s[after] == '=') {
            // =\s*[^\n;]+; : the value may begin after the last line feed of the white space that follows "=",
            // and must run to a ";" before any line feed.
            std::size_t value = after + 1;
            std::size_t i = after + 1;
            for (; i < n && is_space(s[i]); ++i) {
                if (s[i] == '\n')
                    value = i + 1;
            }
            if (value < n && s[value] != '\n' && s[value] != ';') {
                std::size_t end = value;
                while (end < n && s[end] != '\n' && s[end] != ';')
                    ++end;
                if (end < n && s[end] == ';')
                    return true;
            }
        }
    }
    return false;
}

bool has_c_flow(Text s)
{
    static constexpr std::array<std::string_view, 5> keywords = {"if", "for", "while", "switch", "catch"};
    const std::size_t n = s.size();
    // \breturn\b[^;]*; : the first whole word "return" with any ";" after it.
    std::size_t last_semicolon = npos;
    for (std::size_t i = n; i-- > 0;) {
        if (s[i] == ';') {
            last_semicolon = i;
            break;
        }
    }
    if (last_semicolon != npos) {
        for (std::size_t i = 0; i < last_semicolon; ++i) {
            if (at_cs(s, i, "return") && word_starts_at(s, i) && !word_at(s, i + 6))
                return true;
        }
    }
    AfterCloseParen after([](Text t, std::size_t close) { return char_at(t, skip_space(t, close + 1), '{'); });
    for (std::size_t i = 0; i < n; ++i) {
        if (!word_starts_at(s, i))
            continue;
        for (std::string_view keyword : keywords) {
            if (!at_cs(s, i, keyword))
                continue;
            const std::size_t open = open_paren_after(s, i + keyword.size());
            if (open != npos) {
                if (after.test(s, open))
                    return true;
                if (after.exhausted)
                    return false;
            }
            break;
        }
    }
    return false;
}

} // namespace vexlo::scan
