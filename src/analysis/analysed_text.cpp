#include "analysis/analysed_text.h"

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
    _value = scan::without_lone_surrogates(value);
    _code_points = scan::code_points(_value);
}

const scan::Starts& AnalysedText::line_starts()
{
    if (!_starts)
        _starts = scan::line_starts(_code_points);
    return *_starts;
}

const std::string& AnalysedText::folded()
{
    if (!_folded) {
        std::string folded(_code_points.size(), '\x80');
        for (std::size_t i = 0; i < _code_points.size(); ++i) {
            const char32_t c = _code_points[i];
            if (c < 0x80)
                folded[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            else if (c == 0x17F)
                folded[i] = 's';
            else if (c == 0x212A)
                folded[i] = 'k';
        }
        _folded = std::move(folded);
    }
    return *_folded;
}

bool AnalysedText::has(std::string_view literal)
{
    return std::string_view(folded()).find(literal) != std::string_view::npos;
}

bool AnalysedText::has(char c)
{
    return folded().find(c) != std::string::npos;
}

bool AnalysedText::has_cyrillic()
{
    if (!_cyrillic) {
        bool found = false;
        for (char32_t c : _code_points) {
            if ((c >= 0x400 && c <= 0x52F) || (c >= 0x1C80 && c <= 0x1C8F)) {
                found = true;
                break;
            }
        }
        _cyrillic = found;
    }
    return *_cyrillic;
}

} // namespace vexlo
