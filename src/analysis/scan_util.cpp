#include "analysis/scan_util.h"

#include <QChar>

namespace vexlo::scan {

bool is_word_beyond_ascii(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool is_digit_beyond_ascii(char32_t c)
{
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

bool is_space_beyond_ascii(char32_t c)
{
    switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x180E:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool at_ci(Text s, std::size_t pos, std::string_view literal)
{
    if (pos > s.size() || s.size() - pos < literal.size())
        return false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (!folds_to(s[pos + i], literal[i]))
            return false;
    }
    return true;
}

bool at_cs(Text s, std::size_t pos, std::string_view literal)
{
    if (pos > s.size() || s.size() - pos < literal.size())
        return false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (s[pos + i] != static_cast<char32_t>(static_cast<unsigned char>(literal[i])))
            return false;
    }
    return true;
}

std::size_t skip_space(Text s, std::size_t pos)
{
    while (pos < s.size() && is_space(s[pos]))
        ++pos;
    return pos;
}

std::size_t skip_word(Text s, std::size_t pos)
{
    while (pos < s.size() && is_word(s[pos]))
        ++pos;
    return pos;
}

namespace {

// The index of the first line feed at or after `from`, or `size` - 1 when there is none (the caller's
// loop then steps past the end).
std::size_t next_line_feed(const char16_t* chars, std::size_t from, std::size_t size)
{
    const qsizetype found = QStringView(chars + from, qsizetype(size - from)).indexOf(u'\n');
    return found < 0 ? size - 1 : from + std::size_t(found);
}

std::size_t next_line_feed(const char32_t* chars, std::size_t from, std::size_t size)
{
    const std::size_t found = std::u32string_view(chars + from, size - from).find(U'\n');
    return found == std::u32string_view::npos ? size - 1 : from + found;
}

} // namespace

std::vector<std::size_t> line_starts(Text s)
{
    std::vector<std::size_t> result;
    s.visit([&](const auto* chars) {
        bool after_line_break = true; // the start of the text counts as one
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char32_t c = chars[i];
            if (!after_line_break) {
                // Inside a line only a line feed matters: jump to it.
                i = next_line_feed(chars, i, s.size());
                after_line_break = true;
                continue;
            }
            if (!is_space(c)) {
                result.push_back(i);
                after_line_break = false;
            }
        }
    });
    return result;
}

std::size_t NextOf::find(Text s, std::size_t from)
{
    if (_from != npos && from >= _from && (_found == npos || from <= _found))
        return _found;
    _from = from;
    _found = npos;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == _c) {
            _found = i;
            break;
        }
    }
    return _found;
}

std::u32string code_points(QStringView text)
{
    const qsizetype n = text.size();
    std::u32string result(static_cast<std::size_t>(n), U'\0');
    const char16_t* units = text.utf16();
    std::size_t out = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (!QChar::isSurrogate(u)) {
            result[out++] = u;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            result[out++] = QChar::surrogateToUcs4(u, units[i + 1]);
            ++i;
        } else {
            result[out++] = QChar::ReplacementCharacter;
        }
    }
    result.resize(out);
    return result;
}

qsizetype code_point_count(QStringView text)
{
    qsizetype count = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(text[i].unicode()) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        ++count;
    }
    return count;
}

QStringView trimmed(QStringView text)
{
    // Every white-space character is in the BMP, so UTF-16 units can be tested one by one.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_space(text[begin].unicode()))
        ++begin;
    while (end > begin && is_space(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QString without_lone_surrogates(const QString& text)
{
    if (text.isValidUtf16())
        return text;
    QString result = text;
    const qsizetype n = result.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = result[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(result[i + 1].unicode())) {
            ++i;
        } else if (QChar::isSurrogate(u)) {
            result[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return result;
}

QRegularExpression compile(QStringView pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression re(pattern.toString(), options | QRegularExpression::UseUnicodePropertiesOption);
    Q_ASSERT_X(re.isValid(), "vexlo::scan::compile", qPrintable(re.errorString()));
    re.optimize();
    return re;
}

QString with_linear_line_starts(QStringView pattern)
{
    // `(?:^|\n)\s*X`, with X never starting with white space, holds exactly where X follows a run of white space
    // that begins the text or holds a line feed; that is where a line begins and only horizontal or other
    // non-line-feed white space separates it from X. Possessive, so nothing is read twice.
    QString result = pattern.toString();
    result.replace(QStringLiteral("(?:^|\\n)\\s*"), QStringLiteral("(?m:^)[^\\S\\n]*+"));
    return result;
}

bool search(const QRegularExpression& re, const QString& text)
{
    return match(re, text).hasMatch();
}

QRegularExpressionMatch match(const QRegularExpression& re, const QString& text)
{
    // The engine would otherwise check the whole subject's UTF-16 before every search: milliseconds per
    // pattern on a long text that AnalysedText has already made valid.
    return re.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
}

} // namespace vexlo::scan
