// Classification time against text size for ordinary and hostile texts, as a ratio to one QString::toLower
// of the same text measured in the same run, and the growth from each size to the next (linear: 10x the text
// in at most 12x the time). Then code highlighting of a card preview, cold and cached.

#include "analysis/code_highlight.h"
#include "analysis/text_classifier.h"
#include "bench_util.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

using namespace vexlo;
using namespace vexlo::bench;

namespace {

struct Family {
    const char* name;
    QString (*make)(qsizetype size);
};

QString repeat_to(const QString& unit, qsizetype size, const QString& head = {}, const QString& tail = {})
{
    QString text = head;
    text.reserve(size + unit.size());
    while (text.size() + tail.size() < size)
        text += unit;
    text.truncate(qMax<qsizetype>(0, size - tail.size()));
    return text + tail;
}

QString prose(qsizetype size)
{
    return repeat_to(QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю. The quick brown fox "
                                    "jumps over the lazy dog near the river bank while it rains! "),
        size);
}

QString python_code(qsizetype size)
{
    // Detected late in the cascade: every earlier test reads the whole text first.
    return repeat_to(QStringLiteral("    total = compute(values[index], weight=0.5)\n"
                                    "    if total > limit:\n        results.append({'id': index, 'v': total})\n"),
        size, {}, QStringLiteral("\ndef finish(items):\n    return len(items)\n"));
}

QString log_file(qsizetype size)
{
    return repeat_to(QStringLiteral("2024-05-01 12:00:07 INFO worker=3 finished job queue=empty next=soon\n"), size);
}

QString html_open_tags(qsizetype size)
{
    return repeat_to(QStringLiteral("<div class=a>x"), size);
}
QString css_selector_chain(qsizetype size)
{
    return repeat_to(QStringLiteral("a > b "), size);
}
QString css_open_block(qsizetype size)
{
    return repeat_to(QStringLiteral("color: red; "), size, QStringLiteral("a {"));
}
QString sql_select_without_from(qsizetype size)
{
    return repeat_to(QStringLiteral("select x "), size);
}
QString blank_lines(qsizetype size)
{
    return repeat_to(QStringLiteral(" \n"), size, QStringLiteral("x"));
}
QString js_functions_without_paren(qsizetype size)
{
    return repeat_to(QStringLiteral("function f( "), size);
}
QString js_import_spaces(qsizetype size)
{
    return repeat_to(QStringLiteral(" "), size, QStringLiteral("import"), QStringLiteral("x"));
}
QString python_def_arrows(qsizetype size)
{
    return repeat_to(QStringLiteral("def f() -> x\n"), size);
}
QString go_package_lines(qsizetype size)
{
    return repeat_to(QStringLiteral("package main\n"), size);
}
QString shell_for_spaces(qsizetype size)
{
    return repeat_to(QStringLiteral(" "), size, QStringLiteral("for i in"), QStringLiteral("x"));
}
QString c_declaration_spaces(qsizetype size)
{
    return repeat_to(QStringLiteral(" "), size, QStringLiteral("int x ="), QStringLiteral("x"));
}
QString c_modifier_lines(qsizetype size)
{
    return repeat_to(QStringLiteral("static\n"), size);
}
QString c_flow_without_paren(qsizetype size)
{
    return repeat_to(QStringLiteral("if ( return "), size, QStringLiteral("int x;\n"));
}
QString long_digit_runs(qsizetype size)
{
    return repeat_to(QStringLiteral("1234567890123456789 "), size);
}
QString email_like(qsizetype size)
{
    return repeat_to(QStringLiteral("a.b-c@d.e"), size);
}
QString name_like(qsizetype size)
{
    return repeat_to(QStringLiteral("Иванов "), size);
}

int repetitions(qsizetype size)
{
    if (size <= 1024)
        return 201;
    if (size <= 102400)
        return 41;
    if (size <= 1048576)
        return 11;
    return 5;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    print_header("analysis_bench");

    const std::vector<Family> families = {
        {"prose", prose},
        {"code", python_code},
        {"log", log_file},
        {"html open tags", html_open_tags},
        {"css selector chain", css_selector_chain},
        {"css open block", css_open_block},
        {"sql select without from", sql_select_without_from},
        {"blank lines", blank_lines},
        {"js functions without paren", js_functions_without_paren},
        {"js import spaces", js_import_spaces},
        {"python def arrows", python_def_arrows},
        {"go package lines", go_package_lines},
        {"shell for spaces", shell_for_spaces},
        {"c declaration spaces", c_declaration_spaces},
        {"c modifier lines", c_modifier_lines},
        {"c flow without paren", c_flow_without_paren},
        {"long digit runs", long_digit_runs},
        {"email-like", email_like},
        {"name-like", name_like},
    };
    const std::vector<std::pair<const char*, qsizetype>> sizes
        = {{"1KB", 1024}, {"100KB", 102400}, {"1MB", 1048576}, {"10MB", 10485760}};

    int missed = 0;
    for (const Family& family : families) {
        double previous = 0, previous_lower = 0;
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            const auto& [size_name, size] = sizes[s];
            const QString text = family.make(size);
            QString category;
            const int reps = repetitions(size);
            const double ms = median_ms(reps, [&] { category = classify_text(text); });
            const double lower_ms = median_ms(reps, [&] {
                const QString lowered = text.toLower();
                Q_UNUSED(lowered);
            });
            const QString name = QStringLiteral("classify %1 %2 (%3)")
                                     .arg(QLatin1String(family.name), QLatin1String(size_name), category);
            const bool goal = size == 1048576;
            print_ratio(name, ms, lower_ms, QStringLiteral("toLower"), goal ? 50 : 0);
            if (goal && ms > 50 * lower_ms)
                ++missed;
            if (s >= 2) { // below 100 KB fixed costs dominate
                // The reference's own growth shows what the machine (caches, memory) adds at that size.
                const double growth = ms / previous;
                std::printf("growth %s %s/%s: %.2f x time for 10 x text (toLower: %.2f x), goal <= 12: %s\n",
                    family.name, size_name, sizes[s - 1].first, growth, lower_ms / previous_lower,
                    growth <= 12 ? "met" : "MISSED");
                if (growth > 12)
                    ++missed;
            }
            previous_lower = lower_ms;
            previous = ms;
        }
    }

    // A code card preview of 720 characters.
    QString preview;
    for (int i = 0; preview.size() < 720; ++i)
        preview += QStringLiteral("def item_%1(value):  # step %1\n    return value * %1 + len('x%1')\n").arg(i);
    preview.truncate(720);
    int serial = 0;
    const double cold
        = median_ms(201, [&] { highlighted_code_html(preview + QString::number(serial++), Theme::dark); });
    highlighted_code_html(preview, Theme::dark);
    const double cached = median_ms(2001, [&] { highlighted_code_html(preview, Theme::dark); });
    print_figure(QStringLiteral("highlighted_code_html 720 characters, cold"), cold * 1000, QStringLiteral("us"));
    print_figure(QStringLiteral("highlighted_code_html 720 characters, cached"), cached * 1000, QStringLiteral("us"));
    std::printf("goals missed: %d\n", missed);
    return 0;
}
