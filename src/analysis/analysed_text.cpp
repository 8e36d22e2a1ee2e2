#include "analysis/analysed_text.h"

#include <bit>

namespace vexlo {

AnalysedText::AnalysedText(const QString& text)
{
    const QStringView view = scan::trimmed(text);
    prepare(view.size() == text.size() ? text : view.toString());
}

AnalysedText AnalysedText::exactly(const QString& value)
{
    AnalysedText result;
    result.prepare(value);
    return result;
}

void AnalysedText::prepare(QString value)
{
    // Most texts hold no surrogate at all: one look at each unit tells them valid and narrow.
    const char16_t* units = reinterpret_cast<const char16_t*>(value.constData());
    const qsizetype size = value.size();
    qsizetype i = 0;
    while (i < size && !QChar::isSurrogate(units[i]))
        ++i;
    _value = i == size ? std::move(value) : scan::without_lone_surrogates(value);
    if (i < size)
        _wide = scan::code_points(_value);
}

const scan::Starts& AnalysedText::line_starts()
{
    if (!_starts)
        _starts = scan::line_starts(code_points());
    return *_starts;
}

const std::string& AnalysedText::folded()
{
    if (_folded)
        return *_folded;
    const scan::Text text = code_points();
    std::string folded(text.size(), '\x80');
    _pairs.assign(65536 / 64, 0);
    bool cyrillic = false;
    // Plain pointers: a store through the char array may alias anything, which would otherwise make the
    // loop reload both containers' data pointers for every character.
    char* out = folded.data();
    quint64* pairs = _pairs.data();
    text.visit([&](const auto* chars) {
        unsigned previous = 0x80;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char32_t c = chars[i];
            unsigned byte = 0x80;
            if (c < 0x80) {
                byte = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
            } else if (c == 0x17F) {
                byte = 's';
            } else if (c == 0x212A) {
                byte = 'k';
            } else if ((c >= 0x400 && c <= 0x52F) || (c >= 0x1C80 && c <= 0x1C8F)) {
                cyrillic = true;
            }
            out[i] = static_cast<char>(byte);
            const unsigned pair = previous << 8 | byte;
            pairs[pair / 64] |= quint64(1) << (pair % 64);
            previous = byte;
        }
    });
    // Every byte ends a pair (the first one after the 0x80 that stands for the start): the bytes that
    // occur follow from the pairs, without a second update per character.
    for (std::size_t word = 0; word < _pairs.size(); ++word) {
        for (quint64 bits = _pairs[word]; bits != 0; bits &= bits - 1) {
            const unsigned byte = unsigned(word * 64 + unsigned(std::countr_zero(bits))) & 0xFF;
            _singles[byte / 64] |= quint64(1) << (byte % 64);
        }
    }
    _cyrillic = cyrillic;
    _folded = std::move(folded);
    return *_folded;
}

bool AnalysedText::has(std::string_view literal)
{
    // Several tests ask for the same literal; each is looked for once.
    for (const auto& [known, present] : _literals) {
        if (known == literal)
            return present;
    }
    const std::string& text = folded();
    // Most literals are absent from most texts, and most absent ones lack one of their character pairs.
    bool present = true;
    for (std::size_t i = 0; present && i + 1 < literal.size(); ++i) {
        const unsigned pair = static_cast<unsigned char>(literal[i]) << 8 | static_cast<unsigned char>(literal[i + 1]);
        present = (_pairs[pair / 64] >> (pair % 64)) & 1;
    }
    if (present && literal.size() > 1)
        present = std::string_view(text).find(literal) != std::string_view::npos;
    if (literal.size() == 1)
        present = has(literal[0]);
    _literals.emplace_back(literal, present);
    return present;
}

bool AnalysedText::has(char c)
{
    folded();
    const auto byte = static_cast<unsigned char>(c);
    return (_singles[byte / 64] >> (byte % 64)) & 1;
}

bool AnalysedText::has_cyrillic()
{
    folded();
    return _cyrillic;
}

bool AnalysedText::may_have_digit()
{
    folded();
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (has(digit))
            return true;
    }
    return has('\x80'); // digits of other scripts fold to that byte
}

} // namespace vexlo
