#pragma once

// Coloured HTML of code for the rich-text label of code cards.

#include "analysis/scan_util.h"
#include "common/preference_values.h"

#include <QString>

namespace vexlo {

// `value` as a block of HTML with comments, strings, tags, keywords and numbers coloured for `theme` (the
// dark colours, or the light ones for the other themes). The last 256 distinct (value, theme) results are kept.
QString highlighted_code_html(const QString& value, Theme theme);

namespace detail {

enum class TokenKind { comment, string, tag, keyword, number };

struct CodeToken {
    std::size_t begin; // code points
    std::size_t end;
    TokenKind kind;
};

// The tokens of patterns::highlight_tokens, found left to right without overlaps, in one pass.
std::vector<CodeToken> code_tokens(scan::Text s);

bool highlight_cache_contains(const QString& value, Theme theme);

} // namespace detail

} // namespace vexlo
