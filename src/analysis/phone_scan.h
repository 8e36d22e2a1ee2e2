#pragma once

// The telephone test of classification: the non-overlapping matches of patterns::phone, found the way a
// left-to-right search finds them, in one pass (the pattern itself re-reads a long run of digits and separators
// once for every digit near its start).

#include "analysis/scan_util.h"

#include <utility>

namespace vexlo::scan {

// [begin, end) of each match, in code points, in order.
std::vector<std::pair<std::size_t, std::size_t>> phone_matches(Text s);
// Does some match hold between 7 and 15 digits?
bool has_phone_number(Text s);
// patterns::postal_code: a run of exactly six digits.
bool has_postal_code(Text s);

} // namespace vexlo::scan
