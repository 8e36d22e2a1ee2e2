#pragma once

// Linear scans for the two markup tests of code detection whose patterns backtrack on hostile input (many
// opening tags without closing ones, long selector chains or rule blocks without an end). Each answers exactly
// whether its pattern in reference_patterns.h has a match anywhere in the text.

#include "analysis/scan_util.h"

namespace vexlo::scan {

// patterns::html_tag_pair: an opening tag and, later, a closing tag of the same name.
bool has_html_tag_pair(Text s);
// patterns::css_rule: a selector and a block that sets one of the listed properties.
bool has_css_rule(Text s);

} // namespace vexlo::scan
