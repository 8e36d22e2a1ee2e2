#pragma once

// One text prepared for the tests of classification and code detection: trimmed, made valid UTF-16, as code
// points for the scans, and with cheap presence checks that let a test skip a text lacking a literal its
// pattern cannot match without.

#include "analysis/scan_util.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexlo {

class AnalysedText {
public:
    // `text` without surrounding white space and with unpaired surrogates replaced.
    explicit AnalysedText(const QString& text);
    // `value` exactly as given (for testing single tests).
    static AnalysedText exactly(const QString& value);

    const QString& value() const { return _value; }
    scan::Text code_points() const
    {
        if (_wide)
            return scan::Text(std::u32string_view(*_wide));
        return scan::Text(
            reinterpret_cast<const char16_t*>(_value.constData()), static_cast<std::size_t>(_value.size()));
    }
    const scan::Starts& line_starts();

    // Does the text hold `literal` (ASCII, letters in lower case), compared case-insensitively? A necessary
    // condition for a pattern that needs the literal; the pattern or its scan still decides.
    bool has(std::string_view literal);
    bool has(char c);
    // A Cyrillic letter or one that folds to one (the address patterns need one).
    bool has_cyrillic();
    // False only when the text certainly holds no decimal digit of any script.
    bool may_have_digit();

private:
    AnalysedText() = default;
    void prepare(QString value);
    const std::string& folded();

    QString _value;
    std::optional<std::u32string> _wide; // only for texts with characters beyond the BMP
    std::optional<std::string> _folded; // one byte per code point: folded ASCII, else 0x80
    std::optional<scan::Starts> _starts;
    bool _cyrillic = false;
    std::vector<std::pair<std::string_view, bool>> _literals; // literals are string constants
    std::vector<quint64> _pairs; // which pairs of folded bytes occur
    quint64 _singles[4] = {}; // which folded bytes occur
};

} // namespace vexlo
