#pragma once

// Code detection: tells source code, markup, data and scripts apart from prose by concrete syntax.

#include <QString>

#include <optional>
#include <string_view>

namespace vexlo {

class AnalysedText;

// The language label of `text` (the tag of a fenced block in lower case, or one of "code", "script", "json",
// "html", "css", "sql", "php", "cpp", "java", "csharp", "javascript", "typescript", "python", "kotlin", "swift",
// "go", "rust", "powershell", "shell", "c-family"), or none when it does not look like code.
std::optional<QString> detect_code_language(const QString& text);
// True when detect_code_language finds a label.
bool looks_like_code(const QString& text);

namespace detail {

// Detection on a prepared text.
std::optional<QString> detect_code_language_in(AnalysedText& text);

// One member test of the cascade by name, answered as detection answers it: "html", "css", "sql", each
// signature label from "php" to "shell", "c-declaration", "c-flow", "python-import", "python-block".
bool passes_test(std::string_view test, AnalysedText& text);

} // namespace detail

} // namespace vexlo
