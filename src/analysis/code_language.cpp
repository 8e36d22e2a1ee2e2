#include "analysis/code_language.h"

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

// A text under test, with its line starts found once when a scan first needs them.
class Subject {
public:
    Subject(const QString& value, scan::Text code_points)
        : value(value)
        , code_points(code_points)
    {
    }

    const scan::Starts& starts()
    {
        if (!_starts)
            _starts = scan::line_starts(code_points);
        return *_starts;
    }

    const QString& value;
    const scan::Text code_points;

private:
    std::optional<scan::Starts> _starts;
};

bool found(const RE& re, const Subject& subject)
{
    return scan::search(re, subject.value);
}

RE line_pattern(QStringView pattern, RE::PatternOptions options)
{
    return scan::compile(scan::with_linear_line_starts(pattern), options);
}

bool test_html(Subject& t)
{
    static const RE document = scan::compile(patterns::html_document, ci);
    return found(document, t) || scan::has_html_tag_pair(t.code_points);
}

bool test_css(Subject& t)
{
    return scan::has_css_rule(t.code_points);
}

bool test_sql(Subject& t)
{
    static const RE rest = scan::compile(sql_without_select, ci);
    return scan::has_sql_select(t.code_points) || found(rest, t);
}

bool test_php(Subject& t)
{
    static const RE re = scan::compile(patterns::sig_php, ci_ml);
    return found(re, t);
}

bool test_cpp(Subject& t)
{
    static const RE re = line_pattern(patterns::sig_cpp, ci_ml);
    return found(re, t);
}

bool test_java(Subject& t)
{
    static const RE re = line_pattern(patterns::sig_java, ci_ml);
    return found(re, t);
}

bool test_csharp(Subject& t)
{
    static const RE console = scan::compile(csharp_console, ci_ml);
    return scan::has_csharp_using(t.code_points, t.starts()) || scan::has_csharp_namespace(t.code_points)
        || found(console, t);
}

bool test_javascript(Subject& t)
{
    return scan::has_js_function(t.code_points) || scan::has_js_arrow(t.code_points)
        || scan::has_js_import(t.code_points, t.starts());
}

bool test_typescript(Subject& t)
{
    static const RE re = scan::compile(patterns::sig_typescript, ci_ml);
    return found(re, t);
}

bool test_python(Subject& t)
{
    static const RE rest = line_pattern(python_class_or_main, ci_ml);
    return scan::has_python_def(t.code_points, t.starts()) || found(rest, t);
}

bool test_kotlin(Subject& t)
{
    static const RE rest = scan::compile(kotlin_class, ci_ml);
    return scan::has_kotlin_fun(t.code_points, t.starts()) || found(rest, t);
}

bool test_swift(Subject& t)
{
    static const RE rest = line_pattern(swift_import, ci_ml);
    return scan::has_swift_func(t.code_points, t.starts()) || found(rest, t);
}

bool test_go(Subject& t)
{
    return scan::has_go_package_func(t.code_points, t.starts());
}

bool test_rust(Subject& t)
{
    static const RE rest = scan::compile(rust_macro, ci_ml);
    return scan::has_rust_fn(t.code_points, t.starts()) || found(rest, t);
}

bool test_powershell(Subject& t)
{
    static const RE re = line_pattern(patterns::sig_powershell, ci_ml);
    return found(re, t);
}

bool test_shell(Subject& t)
{
    static const RE rest = line_pattern(shell_if_or_function, ci_ml);
    return scan::has_shell_for(t.code_points, t.starts()) || found(rest, t);
}

bool test_c_declaration(Subject& t)
{
    return scan::has_c_declaration(t.code_points, t.starts());
}

bool test_c_flow(Subject& t)
{
    return scan::has_c_flow(t.code_points);
}

bool test_python_import(Subject& t)
{
    static const RE re = line_pattern(patterns::python_import, RE::MultilineOption);
    return found(re, t);
}

bool test_python_block(Subject& t)
{
    static const RE re = line_pattern(patterns::python_block, {});
    return found(re, t);
}

struct NamedTest {
    std::string_view name;
    bool (*run)(Subject&);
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
    const QString tag = fence.match(value).captured(1).toLower();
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

bool passes_test(std::string_view test, const QString& value, scan::Text code_points)
{
    Subject subject(value, code_points);
    for (const auto& named : signatures) {
        if (named.name == test)
            return named.run(subject);
    }
    for (const auto& named : other_tests) {
        if (named.name == test)
            return named.run(subject);
    }
    Q_ASSERT_X(false, "passes_test", "unknown test");
    return false;
}

std::optional<QString> detect_code_language_in(const QString& value, scan::Text code_points)
{
    if (code_points.size() < 8)
        return std::nullopt;
    if (auto tag = fenced_block_tag(value))
        return tag;
    if (is_script(value))
        return QStringLiteral("script");
    if (is_json_document(value))
        return QStringLiteral("json");

    Subject subject(value, code_points);
    if (test_html(subject))
        return QStringLiteral("html");
    if (test_css(subject))
        return QStringLiteral("css");
    if (test_sql(subject))
        return QStringLiteral("sql");
    for (const auto& named : signatures) {
        if (named.run(subject))
            return QString::fromLatin1(named.name.data(), static_cast<qsizetype>(named.name.size()));
    }
    if (test_c_declaration(subject)) {
        const bool braces_and_semicolon
            = value.contains(QLatin1Char('{')) && value.contains(QLatin1Char('}')) && value.contains(QLatin1Char(';'));
        if (braces_and_semicolon || test_c_flow(subject))
            return QStringLiteral("c-family");
    }
    if (value.contains(QLatin1Char('\n')) && test_python_import(subject) && test_python_block(subject))
        return QStringLiteral("python");
    return std::nullopt;
}

} // namespace detail

std::optional<QString> detect_code_language(const QString& text)
{
    const QString value = scan::without_lone_surrogates(scan::trimmed(text).toString());
    const std::u32string code_points = scan::code_points(value);
    return detail::detect_code_language_in(value, code_points);
}

bool looks_like_code(const QString& text)
{
    return detect_code_language(text).has_value();
}

} // namespace vexlo
