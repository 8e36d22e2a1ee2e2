#pragma once

// Building blocks of the linear scans that stand in for patterns which would backtrack badly. They work on
// code points, and their character classes are those of the regular-expression engine with Unicode properties,
// so a scan and the pattern it replaces agree character for character (the tests check every BMP code point).

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexlo::scan {

inline constexpr std::size_t npos = std::u32string_view::npos;

// A read-only view of code points: the UTF-16 units of a text without surrogates as they are (no copy, two
// bytes a character), or a text's code points widened to 32 bits when it holds characters beyond the BMP.
class Text {
public:
    constexpr Text() = default;
    constexpr Text(std::u32string_view wide)
        : _wide(wide.data())
        , _size(wide.size())
    {
    }
    Text(const std::u32string& wide)
        : Text(std::u32string_view(wide))
    {
    }
    // `units` must hold no surrogates.
    constexpr Text(const char16_t* units, std::size_t size)
        : _narrow(units)
        , _size(size)
    {
    }

    constexpr std::size_t size() const { return _size; }
    constexpr bool empty() const { return _size == 0; }
    constexpr char32_t operator[](std::size_t i) const { return _narrow ? _narrow[i] : _wide[i]; }

    // Calls `f` with the underlying array (const char16_t* or const char32_t*), for tight loops.
    template<typename F> decltype(auto) visit(F&& f) const { return _narrow ? f(_narrow) : f(_wide); }

private:
    const char16_t* _narrow = nullptr;
    const char32_t* _wide = nullptr;
    std::size_t _size = 0;
};

bool is_word_beyond_ascii(char32_t c);
bool is_digit_beyond_ascii(char32_t c);
bool is_space_beyond_ascii(char32_t c);

// \w: letters and digits of every script and the underscore.
inline bool is_word(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return is_word_beyond_ascii(c);
}
// \d: decimal digits of every script.
inline bool is_digit(char32_t c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9';
    return is_digit_beyond_ascii(c);
}
// \s: Unicode white space as the engine sees it.
inline bool is_space(char32_t c)
{
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return is_space_beyond_ascii(c);
}

// Case-insensitive equality with one ASCII character (given in lower case), as the engine folds: besides the
// two ASCII cases, KELVIN SIGN matches k and LATIN SMALL LETTER LONG S matches s.
inline bool folds_to(char32_t c, char lower)
{
    if (c == static_cast<char32_t>(lower))
        return true;
    if (lower >= 'a' && lower <= 'z') {
        if (c == static_cast<char32_t>(lower - 'a' + 'A'))
            return true;
        return (lower == 'k' && c == 0x212A) || (lower == 's' && c == 0x17F);
    }
    return false;
}

// [A-Za-z] under case-insensitive matching.
inline bool is_ascii_letter_ci(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == 0x212A || c == 0x17F;
}

inline bool is_ascii_letter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Does `literal` (ASCII; letters in lower case) occur at `pos`, compared case-insensitively?
bool at_ci(Text s, std::size_t pos, std::string_view literal);
// Does `literal` (ASCII) occur at `pos` exactly?
bool at_cs(Text s, std::size_t pos, std::string_view literal);

inline bool word_at(Text s, std::size_t pos)
{
    return pos < s.size() && is_word(s[pos]);
}
inline bool space_at(Text s, std::size_t pos)
{
    return pos < s.size() && is_space(s[pos]);
}
inline bool char_at(Text s, std::size_t pos, char32_t c)
{
    return pos < s.size() && s[pos] == c;
}
// \b at `pos`.
inline bool boundary(Text s, std::size_t pos)
{
    const bool before = pos > 0 && pos - 1 < s.size() && is_word(s[pos - 1]);
    return before != word_at(s, pos);
}

std::size_t skip_space(Text s, std::size_t pos);
std::size_t skip_word(Text s, std::size_t pos);

// The positions where `(?:^|\n)\s*` can hand over to the rest of a pattern: the first character that is not
// white space after the start of the text or after a run of white space holding a line feed.
using Starts = std::vector<std::size_t>;
Starts line_starts(Text s);

// The next occurrence of one character at or after a position, for queries that mostly move forward: each
// character of the text is looked at about once however many queries are made.
class NextOf {
public:
    explicit NextOf(char32_t c)
        : _c(c)
    {
    }
    std::size_t find(Text s, std::size_t from);

private:
    char32_t _c;
    std::size_t _from = npos; // the last query start ...
    std::size_t _found = npos; // ... and its answer
};

// The text as code points; unpaired surrogates become U+FFFD.
std::u32string code_points(QStringView text);
// The number of code points (a surrogate pair counts once).
qsizetype code_point_count(QStringView text);
// `text` without surrounding white space (\s).
QStringView trimmed(QStringView text);
// `text` with every unpaired surrogate replaced by U+FFFD: the engine refuses to match in such texts at all.
QString without_lone_surrogates(const QString& text);

// A compiled pattern with Unicode properties and the given flags, prepared for repeated use.
QRegularExpression compile(QStringView pattern, QRegularExpression::PatternOptions options = {});
// A pattern whose `(?:^|\n)\s*` prefixes start only after the last line feed of a blank run, which matches the
// same texts but reads each run of white space once instead of once per line in it.
QString with_linear_line_starts(QStringView pattern);
// Searches of a text that must be valid UTF-16 (as AnalysedText::value() is): it is not checked again.
bool search(const QRegularExpression& re, const QString& text);
QRegularExpressionMatch match(const QRegularExpression& re, const QString& text);

} // namespace vexlo::scan
