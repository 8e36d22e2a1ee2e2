#include "analysis/code_highlight.h"

#include "analysis/display_format.h"

#include <QHash>

#include <array>
#include <list>
#include <string>
#include <utility>

namespace vexlo {

namespace {

using detail::CodeToken;
using detail::TokenKind;

struct Palette {
    const char* text;
    std::array<const char*, 5> tokens; // by TokenKind
};

constexpr Palette dark_palette = {"#DCE7F5", {"#8291A6", "#72D98B", "#FF78D1", "#B77BFF", "#63C7F5"}};
constexpr Palette light_palette = {"#253047", {"#7A8495", "#218A46", "#C02B92", "#7A3EE0", "#087EAD"}};

// Lower-case ASCII form of a character for comparing with the keywords, as case-insensitive matching folds;
// 0 when it folds to no ASCII letter.
char keyword_fold(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c);
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    if (c == 0x212A)
        return 'k';
    if (c == 0x17F)
        return 's';
    return 0;
}

bool is_keyword(scan::Text s, std::size_t begin, std::size_t end)
{
    static constexpr std::string_view keywords[] = {"def", "class", "function", "interface", "enum", "namespace",
        "public", "private", "protected", "const", "let", "var", "import", "from", "using", "return", "yield", "await",
        "async", "lambda", "if", "else", "elif", "for", "while", "switch", "case", "try", "catch", "finally", "throw",
        "new", "true", "false", "null", "none", "select", "where", "insert", "update", "delete", "create", "table"};
    if (end - begin < 2 || end - begin > 9)
        return false;
    std::string word;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = keyword_fold(s[i]);
        if (c == 0)
            return false;
        word.push_back(c);
    }
    for (std::string_view keyword : keywords) {
        if (keyword == word)
            return true;
    }
    return false;
}

std::size_t line_end(scan::Text s, std::size_t pos)
{
    while (pos < s.size() && s[pos] != '\n')
        ++pos;
    return pos;
}

// The first occurrence of `literal` (ASCII) at or after `from`, else npos.
std::size_t find_literal(scan::Text s, std::size_t from, std::string_view literal)
{
    for (std::size_t i = from; i + literal.size() <= s.size(); ++i) {
        if (scan::at_cs(s, i, literal))
            return i;
    }
    return scan::npos;
}

// Quoted strings in which a backslash escapes the next character. A scan that reaches the end without its
// closing quote fails the same way from every position it passed, so those positions are remembered and a
// later scan that arrives at one of them gives up at once.
class StringScanner {
public:
    explicit StringScanner(scan::Text s)
        : _s(s)
    {
    }

    // The end of the string opened at `open`, else npos.
    std::size_t end(std::size_t open)
    {
        const char32_t quote = _s[open];
        std::vector<bool>& failed = quote == '\'' ? _failed_single : _failed_double;
        if (failed.empty())
            failed.assign(_s.size() + 1, false);
        _path.clear();
        std::size_t j = open + 1;
        while (j < _s.size() && !failed[j]) {
            _path.push_back(j);
            if (_s[j] == '\\') {
                if (j + 1 >= _s.size())
                    break;
                j += 2;
            } else if (_s[j] == quote) {
                return j + 1;
            } else {
                ++j;
            }
        }
        for (std::size_t p : _path)
            failed[p] = true;
        return scan::npos;
    }

private:
    scan::Text _s;
    std::vector<bool> _failed_single, _failed_double;
    std::vector<std::size_t> _path;
};

QString escaped(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        case '\'':
            result += QLatin1String("&#x27;");
            break;
        case '\n':
            result += QLatin1String("<br>");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString rendered(std::u32string_view s, std::size_t begin, std::size_t end)
{
    const QString piece = QString::fromUcs4(s.data() + begin, static_cast<qsizetype>(end - begin));
    return escaped(soft_wrap_long_tokens(piece));
}

QString build_html(const QString& value, Theme theme)
{
    const Palette& palette = theme == Theme::dark ? dark_palette : light_palette;
    const std::u32string text = scan::code_points(value);
    QString html = QStringLiteral("<div style=\"color:") + QLatin1String(palette.text)
        + QStringLiteral("; font-family:Consolas, monospace; font-size:11px; white-space:pre-wrap;\">");
    std::size_t pos = 0;
    for (const CodeToken& token : detail::code_tokens(text)) {
        if (token.begin > pos)
            html += rendered(text, pos, token.begin);
        html += QStringLiteral("<span style=\"color:")
            + QLatin1String(palette.tokens[static_cast<std::size_t>(token.kind)]) + QStringLiteral("\">")
            + rendered(text, token.begin, token.end) + QStringLiteral("</span>");
        pos = token.end;
    }
    if (pos < text.size())
        html += rendered(text, pos, text.size());
    html += QStringLiteral("</div>");
    return html;
}

// Least recently used results, most recent first.
class HtmlCache {
public:
    using Key = std::pair<QString, Theme>;

    const QString* find(const Key& key)
    {
        auto it = _index.find(key);
        if (it == _index.end())
            return nullptr;
        _items.splice(_items.begin(), _items, *it);
        return &_items.front().second;
    }

    bool contains(const Key& key) const { return _index.contains(key); }

    void insert(const Key& key, const QString& html)
    {
        _items.emplace_front(key, html);
        _index.insert(key, _items.begin());
        if (_items.size() > capacity) {
            _index.remove(_items.back().first);
            _items.pop_back();
        }
    }

    static constexpr std::size_t capacity = 256;

private:
    std::list<std::pair<Key, QString>> _items;
    QHash<Key, std::list<std::pair<Key, QString>>::iterator> _index;
};

HtmlCache& cache()
{
    static HtmlCache instance;
    return instance;
}

} // namespace

namespace detail {

std::vector<CodeToken> code_tokens(scan::Text s)
{
    std::vector<CodeToken> tokens;
    StringScanner strings(s);
    // Once a block comment, markup comment or tag finds no end, none later will.
    bool block_comments_end = true, markup_comments_end = true, tags_end = true;
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = s[i];
        std::size_t end = scan::npos;
        TokenKind kind = TokenKind::comment;
        if ((c == '/' && scan::char_at(s, i + 1, '/')) || c == '#') {
            end = line_end(s, i);
        } else if (c == '/' && scan::char_at(s, i + 1, '*') && block_comments_end) {
            const std::size_t close = find_literal(s, i + 2, "*/");
            if (close == scan::npos)
                block_comments_end = false;
            else
                end = close + 2;
        } else if (c == '<' && scan::at_cs(s, i, "<!--") && markup_comments_end) {
            const std::size_t close = find_literal(s, i + 4, "-->");
            if (close == scan::npos)
                markup_comments_end = false;
            else
                end = close + 3;
        }
        if (end == scan::npos && (c == '\'' || c == '"')) {
            end = strings.end(i);
            kind = TokenKind::string;
        }
        if (end == scan::npos && c == '<' && tags_end) {
            const std::size_t name = scan::char_at(s, i + 1, '/') ? i + 2 : i + 1;
            if (name < n && scan::is_ascii_letter_ci(s[name])) {
                const std::size_t close = find_literal(s, name + 1, ">");
                if (close == scan::npos)
                    tags_end = false;
                else
                    end = close + 1;
                kind = TokenKind::tag;
            }
        }
        if (end == scan::npos && scan::is_word(c) && (i == 0 || !scan::is_word(s[i - 1]))) {
            const std::size_t word_end = scan::skip_word(s, i);
            if (is_keyword(s, i, word_end)) {
                end = word_end;
                kind = TokenKind::keyword;
            } else if (scan::is_digit(c)) {
                std::size_t digits_end = i;
                while (digits_end < n && scan::is_digit(s[digits_end]))
                    ++digits_end;
                if (scan::char_at(s, digits_end, '.') && digits_end + 1 < n && scan::is_digit(s[digits_end + 1])) {
                    std::size_t fraction_end = digits_end + 1;
                    while (fraction_end < n && scan::is_digit(s[fraction_end]))
                        ++fraction_end;
                    if (!scan::word_at(s, fraction_end))
                        end = fraction_end;
                }
                if (end == scan::npos && !scan::word_at(s, digits_end))
                    end = digits_end;
                kind = TokenKind::number;
            }
        }
        if (end == scan::npos) {
            ++i;
            continue;
        }
        tokens.push_back({i, end, kind});
        i = end;
    }
    return tokens;
}

bool highlight_cache_contains(const QString& value, Theme theme)
{
    return cache().contains({value, theme});
}

} // namespace detail

QString highlighted_code_html(const QString& value, Theme theme)
{
    const HtmlCache::Key key {value, theme};
    if (const QString* html = cache().find(key))
        return *html;
    QString html = build_html(value, theme);
    cache().insert(key, html);
    return html;
}

} // namespace vexlo
