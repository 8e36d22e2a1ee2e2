#pragma once

// Linear scans for the alternatives of code-detection patterns that would backtrack badly: a search for a
// terminator (")", ":", "{", "from", "do") that starts again from every candidate, lazy scans to a later line,
// and white-space runs that several overlapping quantifiers split in every possible way. Each function answers
// exactly whether the named alternative of its pattern in reference_patterns.h matches anywhere (case-insensitive
// where the pattern is). `starts` is line_starts(s).

#include "analysis/scan_util.h"

namespace vexlo::scan {

// sql, first alternative: SELECT\s+[\s\S]+?\s+FROM\s+\w+
bool has_sql_select(Text s);
// javascript, first alternative: a function declaration with a body.
bool has_js_function(Text s);
// javascript, second alternative: a variable bound to an arrow function.
bool has_js_arrow(Text s);
// javascript, third alternative: an import or export line with "from" and a quote.
bool has_js_import(Text s, const Starts& starts);
// python, first alternative: a def line ending in ":".
bool has_python_def(Text s, const Starts& starts);
// kotlin, first alternative: a fun declaration.
bool has_kotlin_fun(Text s, const Starts& starts);
// swift, first alternative: a func declaration with a body.
bool has_swift_func(Text s, const Starts& starts);
// go: a package line and, on a later line, a func.
bool has_go_package_func(Text s, const Starts& starts);
// rust, first alternative: an fn declaration with a body.
bool has_rust_fn(Text s, const Starts& starts);
// shell, first alternative: a for loop with "do".
bool has_shell_for(Text s, const Starts& starts);
// csharp, first alternative: using System...;
bool has_csharp_using(Text s, const Starts& starts);
// csharp, second alternative: namespace Name.Name {
bool has_csharp_namespace(Text s);
// The C-family declaration pattern (case-sensitive).
bool has_c_declaration(Text s, const Starts& starts);
// The C-family flow pattern (case-sensitive).
bool has_c_flow(Text s);

} // namespace vexlo::scan
