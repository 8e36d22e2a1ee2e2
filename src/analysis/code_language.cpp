#include "analysis/code_language.h"

#include "analysis/analysed_text.h"
#include "analysis/markup_scan.h"
#include "analysis/reference_patterns.h"
#include "analysis/signature_scan.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <array>

namespace vexlo {

namespace {

using RE = QRegularExpression;
constexpr RE::PatternOptions ci = RE::CaseInsensitiveOption;
constexpr RE::PatternOptions ci_ml = RE::CaseInsensitiveOption | RE::MultilineOption;

// The alternatives of the signature patterns that stay regular expressions: each is safe to search as it is,
// or after with_linear_line_starts. The others are answered by the scans of signature_scan.h.
constexpr char16_t sql_without_select[]
    = uR"re(\b(?:INSERT\s+INTO\s+\w+|CREATE\s+TABLE\s+\w+|UPDATE\s+\w+\s+SET\s+\w+|DELETE\s+FROM\s+\w+)\b)re";
constexpr char16_t csharp_console[] = uR"re(\bConsole\.WriteLine\s*\()re";
constexpr char16_t python_class_or_main[]
    = uR"re((?:^|\n)\s*class\s+[A-Za-z_]\w*(?:\([^\n]*\))?\s*:|\bif\s+__name__\s*==\s*['\"]__main__['\"])re";
constexpr char16_t kotlin_class[] = uR"re(\b(?:data|sealed)\s+class\s+\w+)re";
constexpr char16_t swift_import[] = uR"re((?:^|\n)\s*import\s+(?:SwiftUI|UIKit|Foundation)\b)re";
constexpr char16_t rust_macro[] = uR"re(\b(?:println|format|vec)!\s*\()re";
constexpr char16_t shell_if_or_function[]
    = uR"re((?:^|\n)\s*(?:if\s+\[\[?[^\n]+\]\]?;?\s*then|function\s+\w+\s*\(\)\s*\{))re";

bool found(const RE& re, const AnalysedText& t)
{
    return scan::search(re, t.value());
}

RE line_pattern(QStringView pattern, RE::PatternOptions options)
{
    return scan::compile(scan::with_linear_line_starts(pattern), options);
}

bool test_html(AnalysedText& t)
{
    static const RE document = scan::compile(patterns::html_document, ci);
    return ((t.has("<!doctype") || t.has("<html")) && found(document, t))
        || (t.has("</") && scan::has_html_tag_pair(t.code_points()));
}

bool test_css(AnalysedText& t)
{
    return t.has('{') && t.has('}') && t.has(':') && scan::has_css_rule(t.code_points());
}

bool test_sql(AnalysedText& t)
{
    static const RE rest = scan::compile(sql_without_select, ci);
    return (t.has("select") && t.has("from") && scan::has_sql_select(t.code_points()))
        || ((t.has("insert") || t.has("create") || t.has("update") || t.has("delete")) && found(rest, t));
}

bool test_php(AnalysedText& t)
{
    static const RE re = scan::compile(patterns::sig_php, ci_ml);
    return t.has("<?php") && found(re, t);
}

bool test_cpp(AnalysedText& t)
{
    static const RE re = line_pattern(patterns::sig_cpp, ci_ml);
    return (t.has("include") || t.has("std::") || t.has("cout") || t.has("cin")) && found(re, t);
}

bool test_java(AnalysedText& t)
{
    static const RE re = line_pattern(patterns::sig_java, ci_ml);
    return (t.has("public") || t.has("system.") || t.has("java")) && found(re, t);
}

bool test_csharp(AnalysedText& t)
{
    static const RE console = scan::compile(csharp_console, ci_ml);
    return (t.has("using") && t.has("system") && scan::has_csharp_using(t.code_points(), t.line_starts()))
        || (t.has("namespace") && scan::has_csharp_namespace(t.code_points()))
        || (t.has("console.writeline") && found(console, t));
}

bool test_javascript(AnalysedText& t)
{
    return (t.has("function") && scan::has_js_function(t.code_points()))
        || (t.has("=>") && scan::has_js_arrow(t.code_points()))
        || (t.has("from") && (t.has("import") || t.has("export"))
            && scan::has_js_import(t.code_points(), t.line_starts()));
}

bool test_typescript(AnalysedText& t)
{
    static const RE re = scan::compile(patterns::sig_typescript, ci_ml);
    const bool possible = (t.has("interface") && t.has('{'))
        || ((t.has("type") || t.has("enum")) && (t.has('=') || t.has('{')))
        || ((t.has("const") || t.has("let")) && t.has(':'));
    return possible && found(re, t);
}

bool test_python(AnalysedText& t)
{
    static const RE rest = line_pattern(python_class_or_main, ci_ml);
    return (t.has("def") && t.has(':') && scan::has_python_def(t.code_points(), t.line_starts()))
        || (((t.has("class") && t.has(':')) || t.has("__name__")) && found(rest, t));
}

bool test_kotlin(AnalysedText& t)
{
    static const RE rest = scan::compile(kotlin_class, ci_ml);
    return (t.has("fun") && t.has(')') && scan::has_kotlin_fun(t.code_points(), t.line_starts()))
        || (t.has("class") && (t.has("data") || t.has("sealed")) && found(rest, t));
}

bool test_swift(AnalysedText& t)
{
    static const RE rest = line_pattern(swift_import, ci_ml);
    return (t.has("func") && t.has('{') && scan::has_swift_func(t.code_points(), t.line_starts()))
        || (t.has("import") && (t.has("swiftui") || t.has("uikit") || t.has("foundation")) && found(rest, t));
}

bool test_go(AnalysedText& t)
{
    return t.has("package") && t.has("func") && scan::has_go_package_func(t.code_points(), t.line_starts());
}

bool test_rust(AnalysedText& t)
{
    static const RE rest = scan::compile(rust_macro, ci_ml);
    return (t.has("fn") && t.has('{') && scan::has_rust_fn(t.code_points(), t.line_starts()))
        || (t.has('!') && (t.has("println") || t.has("format") || t.has("vec")) && found(rest, t));
}

bool test_powershell(AnalysedText& t)
{
    static const RE re = line_pattern(patterns::sig_powershell, ci_ml);
    return (t.has("function") || t.has("param") || t.has('$')) && found(re, t);
}

bool test_shell(AnalysedText& t)
{
    static const RE rest = line_pattern(shell_if_or_function, ci_ml);
    return (t.has("for") && t.has("do") && scan::has_shell_for(t.code_points(), t.line_starts()))
        || (((t.has("if") && t.has("then")) || t.has("function")) && found(rest, t));
}

bool test_c_declaration(AnalysedText& t)
{
    static constexpr std::string_view types[]
        = {"void", "bool", "byte", "char", "short", "int", "long", "float", "double", "string", "auto", "var"};
    bool possible = false;
    for (std::string_view type : types)
        possible = possible || t.has(type);
    return possible && scan::has_c_declaration(t.code_points(), t.line_starts());
}

bool test_c_flow(AnalysedText& t)
{
    const bool possible = (t.has("return") && t.has(';')) || (t.has('(') && t.has(')') && t.has('{'));
    return possible && scan::has_c_flow(t.code_points());
}

bool test_python_import(AnalysedText& t)
{
    static const RE re = line_pattern(patterns::python_import, RE::MultilineOption);
    return t.has("import") && found(re, t);
}

bool test_python_block(AnalysedText& t)
{
    static const RE re = line_pattern(patterns::python_block, {});
    return t.has(':') && found(re, t);
}

struct NamedTest {
    std::string_view name;
    bool (*run)(AnalysedText&);
};

// The strong signatures, in the order they are tried; the first that matches names the language.
constexpr std::array<NamedTest, 13> signatures = {{
    {"php", test_php},
    {"cpp", test_cpp},
    {"java", test_java},
    {"csharp", test_csharp},
    {"javascript", test_javascript},
    {"typescript", test_typescript},
    {"python", test_python},
    {"kotlin", test_kotlin},
    {"swift", test_swift},
    {"go", test_go},
    {"rust", test_rust},
    {"powershell", test_powershell},
    {"shell", test_shell},
}};

constexpr std::array<NamedTest, 7> other_tests = {{
    {"html", test_html},
    {"css", test_css},
    {"sql", test_sql},
    {"c-declaration", test_c_declaration},
    {"c-flow", test_c_flow},
    {"python-import", test_python_import},
    {"python-block", test_python_block},
}};

std::optional<QString> fenced_block_tag(const QString& value)
{
    if (!value.startsWith(QLatin1String("```")))
        return std::nullopt;
    static const RE fence = scan::compile(patterns::fence);
    const QString tag = scan::match(fence, value).captured(1).toLower();
    return tag.isEmpty() ? QStringLiteral("code") : tag;
}

bool is_script(const QString& value)
{
    if (!value.startsWith(QLatin1String("#!")))
        return false;
    static const RE interpreter = scan::compile(patterns::script_interpreter, ci);
    const qsizetype line_feed = value.indexOf(QLatin1Char('\n'));
    return scan::search(interpreter, line_feed < 0 ? value : value.left(line_feed));
}

bool is_json_document(const QString& value)
{
    const QChar first = value.front();
    const QChar last = value.back();
    if ((first != QLatin1Char('{') && first != QLatin1Char('['))
        || (last != QLatin1Char('}') && last != QLatin1Char(']')))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && (document.isObject() || document.isArray());
}

} // namespace

namespace detail {

bool passes_test(std::string_view test, AnalysedText& text)
{
    for (const auto& named : signatures) {
        if (named.name == test)
            return named.run(text);
    }
    for (const auto& named : other_tests) {
        if (named.name == test)
            return named.run(text);
    }
    Q_ASSERT_X(false, "passes_test", "unknown test");
    return false;
}

std::optional<QString> detect_code_language_in(AnalysedText& text)
{
    const QString& value = text.value();
    if (text.code_points().size() < 8)
        return std::nullopt;
    if (auto tag = fenced_block_tag(value))
        return tag;
    if (is_script(value))
        return QStringLiteral("script");
    if (is_json_document(value))
        return QStringLiteral("json");
    if (test_html(text))
        return QStringLiteral("html");
    if (test_css(text))
        return QStringLiteral("css");
    if (test_sql(text))
        return QStringLiteral("sql");
    for (const auto& named : signatures) {
        if (named.run(text))
            return QString::fromLatin1(named.name.data(), static_cast<qsizetype>(named.name.size()));
    }
    if (test_c_declaration(text)) {
        const bool braces_and_semicolon = text.has('{') && text.has('}') && text.has(';');
        if (braces_and_semicolon || test_c_flow(text))
            return QStringLiteral("c-family");
    }
    if (text.has('\n') && test_python_import(text) && test_python_block(text))
        return QStringLiteral("python");
    return std::nullopt;
}

} // namespace detail

std::optional<QString> detect_code_language(const QString& text)
{
    AnalysedText analysed(text);
    return detail::detect_code_language_in(analysed);
}

bool looks_like_code(const QString& text)
{
    return detect_code_language(text).has_value();
}

} // namespace vexlo
