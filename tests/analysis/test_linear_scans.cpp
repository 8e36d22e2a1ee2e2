// The linear scans that replace backtracking patterns must give the patterns' own answers. Each is compared with
// its defining pattern on many random texts built from the tokens that matter to it, and the character classes
// they use are compared with the engine's on every BMP code point.

#include "analysis/analysed_text.h"
#include "analysis/code_highlight.h"
#include "analysis/code_language.h"
#include "analysis/phone_scan.h"
#include "analysis/reference_patterns.h"
#include "analysis/scan_util.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <vector>

using namespace vexlo;
using RE = QRegularExpression;
using Options = RE::PatternOptions;

Q_DECLARE_METATYPE(QStringList)

namespace {

constexpr Options ci = RE::CaseInsensitiveOption;
constexpr Options ci_ml = RE::CaseInsensitiveOption | RE::MultilineOption;

RE reference(QStringView pattern, Options options)
{
    RE re(pattern.toString(), options | RE::UseUnicodePropertiesOption);
    if (!re.isValid())
        qFatal("invalid pattern: %s", qPrintable(re.errorString()));
    return re;
}

QString random_text(QRandomGenerator& random, const QStringList& tokens, int max_tokens)
{
    QString text;
    const int count = random.bounded(max_tokens + 1);
    for (int i = 0; i < count; ++i)
        text += tokens[random.bounded(static_cast<int>(tokens.size()))];
    return text;
}

// A matching example changed by a few random edits (inserted tokens, deleted or repeated characters), or
// placed among random tokens: texts close to the edge between matching and not.
QString mutated_seed(QRandomGenerator& random, const QStringList& seeds, const QStringList& tokens)
{
    QString text = seeds[random.bounded(static_cast<int>(seeds.size()))];
    const int edits = random.bounded(4);
    for (int e = 0; e < edits; ++e) {
        const int at = random.bounded(static_cast<int>(text.size()) + 1);
        switch (random.bounded(4)) {
        case 0:
            text.insert(at, tokens[random.bounded(static_cast<int>(tokens.size()))]);
            break;
        case 1:
            if (at < text.size())
                text.remove(at, 1 + random.bounded(2));
            break;
        case 2:
            if (at < text.size())
                text.insert(at, text.mid(at, 1 + random.bounded(3)));
            break;
        default:
            text = random_text(random, tokens, 3) + text + random_text(random, tokens, 3);
            break;
        }
    }
    return text;
}

// UTF-16 offset of every code point, and one past the end.
std::vector<qsizetype> utf16_offsets(const QString& text)
{
    std::vector<qsizetype> offsets;
    for (qsizetype i = 0; i < text.size(); ++i) {
        offsets.push_back(i);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    offsets.push_back(text.size());
    return offsets;
}

QString shown(const QString& text)
{
    QString result;
    for (QChar c : text) {
        if (c == QLatin1Char('\n'))
            result += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            result += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            result += QLatin1String("\\r");
        else
            result += c;
    }
    return QLatin1Char('"') + result + QLatin1Char('"');
}

const QString kelvin = QString(QChar(0x212A));
const QString long_s = QString(QChar(0x17F));
const QString astral_letter = QString::fromUcs4(U"\U0001D400"); // MATHEMATICAL BOLD CAPITAL A, a letter
const QString astral_digit = QString::fromUcs4(U"\U0001D7D9"); // MATHEMATICAL DOUBLE-STRUCK DIGIT ONE

} // namespace

class TestLinearScans : public QObject {
    Q_OBJECT

private slots:
    void character_classes_match_engine();
    void line_start_rewrite_keeps_matches();
    void scans_match_patterns_data();
    void scans_match_patterns();
    void phone_and_postal_code_matches_are_the_patterns();
    void highlight_tokens_are_the_patterns();
    void hostile_texts_finish_with_pattern_results_data();
    void hostile_texts_finish_with_pattern_results();
};

void TestLinearScans::character_classes_match_engine()
{
    // Every BMP code point except surrogates, then a sample of other planes.
    std::u32string all;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            all.push_back(c);
    }
    for (char32_t c = 0x10000; c < 0x20000; c += 7)
        all.push_back(c);
    all.push_back(0x1D7D9);
    all.push_back(0x1D400);
    const QString text = QString::fromUcs4(all.data(), static_cast<qsizetype>(all.size()));
    const std::vector<qsizetype> offsets = utf16_offsets(text);

    struct Class {
        const char* name;
        QString pattern;
        Options options;
        std::function<bool(char32_t)> scan;
    };
    const std::vector<Class> classes = {
        {"\\w", QStringLiteral("\\w"), {}, scan::is_word},
        {"\\d", QStringLiteral("\\d"), {}, scan::is_digit},
        {"\\s", QStringLiteral("\\s"), {}, scan::is_space},
        {"[A-Za-z] ci", QStringLiteral("[A-Za-z]"), ci, scan::is_ascii_letter_ci},
    };
    // Each ASCII letter under case-insensitive matching: the presence checks and keyword scans fold this way.
    std::vector<Class> all_classes = classes;
    for (char letter = 'a'; letter <= 'z'; ++letter)
        all_classes.push_back({"letter ci", QString(QLatin1Char(letter)), ci,
            [letter](char32_t c) { return scan::folds_to(c, letter); }});
    for (const Class& cls : all_classes) {
        std::vector<bool> engine(all.size(), false);
        const RE re = reference(cls.pattern, cls.options);
        auto it = re.globalMatch(text);
        std::size_t index = 0;
        while (it.hasNext()) {
            const qsizetype at = it.next().capturedStart();
            while (offsets[index] < at)
                ++index;
            engine[index] = true;
        }
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (engine[i] != cls.scan(all[i]))
                QFAIL(qPrintable(QStringLiteral("%1 differs at U+%2")
                                     .arg(QLatin1String(cls.name))
                                     .arg(static_cast<uint>(all[i]), 4, 16, QLatin1Char('0'))));
        }
    }
    // Trimming removes exactly the characters of \s.
    QCOMPARE(scan::trimmed(QStringLiteral("\u180e\u3000 x y\u2029\n")), QStringView(u"x y"));
}

void TestLinearScans::line_start_rewrite_keeps_matches()
{
    // The prefix rewrite alone, on patterns that stay regular expressions.
    const QStringList tokens = {QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\t"), QStringLiteral("\r"),
        QStringLiteral("#"), QStringLiteral("include"), QStringLiteral("<"), QStringLiteral("x"),
        QStringLiteral("import"), QStringLiteral("java"), QStringLiteral(";"), QStringLiteral("\u00a0")};
    const std::vector<std::pair<QStringView, Options>> list = {{patterns::sig_cpp, ci_ml}, {patterns::sig_java, ci_ml},
        {patterns::c_declaration, {}}, {patterns::python_block, {}}, {patterns::python_import, RE::MultilineOption}};
    QRandomGenerator random(7);
    for (const auto& [pattern, options] : list) {
        const RE original = reference(pattern, options);
        const RE rewritten = reference(scan::with_linear_line_starts(pattern), options);
        for (int i = 0; i < 3000; ++i) {
            const QString text = random_text(random, tokens, 10);
            if (original.match(text).hasMatch() != rewritten.match(text).hasMatch())
                QFAIL(qPrintable(QStringLiteral("%1 on %2").arg(pattern.toString(), shown(text))));
        }
    }
}

void TestLinearScans::scans_match_patterns_data()
{
    QTest::addColumn<QString>("test");
    QTest::addColumn<QStringList>("patterns"); // any match counts
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QStringList>("seeds"); // matching examples to mutate

    auto add = [](const char* test, QStringList list, Options options, QStringList tokens, QStringList seeds) {
        tokens << QStringLiteral(" ") << QStringLiteral("\n") << QStringLiteral("x");
        QTest::newRow(test) << QString::fromLatin1(test) << list << static_cast<int>(options.toInt()) << tokens
                            << seeds;
    };
    auto p = [](const char16_t* pattern) { return QString::fromUtf16(pattern); };

    add("html", {p(patterns::html_document), p(patterns::html_tag_pair)}, ci,
        {"<", ">", "/", "a", "b", "ab", "a-b", "a:b", "-", ":", "</", "<a", "</a", "</a-", "<a-b", "a>", "\t", "1", "é",
            "<!doctype html>", astral_letter, "_"},
        {"<a>x</a>", "<a-b c>\n</a >", "<a:b></a:b>", "<ab-c d=1>y</ab>", "<p>x</p\t>", "<!DOCTYPE  html>",
            "<html lang=ru>"});
    add("css", {p(patterns::css_rule)}, RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption,
        {"a", "#", ".", "{", "}", ":", ";", ">", "+", "~", "color", "COLOR", "margin", "-", "_", "b1", long_s,
            "poſition", "1", "\t", "é", "a{", "}b", "color:", "x;"},
        {"a{color:red}", ".b > #c { margin : 0; }", "}x:hover{font:1px}", "a ~ .b+c{border: ;}",
            "#id{background-color:x;y}", "ul li{width:1px}", "a:b:c {height:2}", "x {poſition:a}"});
    add("sql", {p(patterns::sql)}, ci,
        {"select", "SELECT", "from", "FROM", "\t", "1", "_", "ſelect", "insert into", "update y set", "delete from",
            ";", "(", "*", "é", "xselect", "create table"},
        {"select a from b", "SELECT * FROM t1", "select  x\nfrom\ty", "insert into t", "update a set b",
            "ſelect a from b", "delete from t", "create table x"});
    add("php", {p(patterns::sig_php)}, ci_ml, {"<?php", "<?PHP", "?", "<", "php", "1"}, {"<?php echo", "<?PHP\n"});
    add("cpp", {p(patterns::sig_cpp)}, ci_ml,
        {"#", "include", "<", "\"", "std::", "cout", "cin", "<<", ">>", "vector", "\t", "\r", "string", ":"},
        {"#include <a>", "\n  # include \"b\"", "std::vector<int>", "cout << x", "cin>>y", "std::string"});
    add("java", {p(patterns::sig_java)}, ci_ml,
        {"public", "static", "final", "class", "System.", "out", "err", ".print", "ln", "(", "package", "import",
            "java", ".", "*", ";", "\t"},
        {"public class A", "public static final class B", "System.out.println(", "System.err.print (",
            "import java.util.*;", "\npackage java.x ;"});
    add("csharp", {p(patterns::sig_csharp)}, ci_ml,
        {"using", "System", "system", ".", "a", "..", ";", "namespace", "{", "_", "Console.WriteLine", "(", "1", long_s,
            kelvin, "\t"},
        {"using System;", "using System.Text.Json ;", "  using system.a;", "namespace A.B {", "namespace _x{",
            "Console.WriteLine(", "namespace ſ.K {"});
    add("javascript", {p(patterns::sig_javascript)}, ci_ml,
        {"function", "const", "let", "var", "async", "import", "export", "from", "\t", "$", "(", ")", "{", "=", "=>",
            ">", "'", "\"", ";", "a b", "\r", "f"},
        {"function f(a) {", "function $x ()\n{", "const f = (a) => 1", "let g=async(x)=>x", "var h = async () =>",
            "import x from 'y'", "export { a } from \"b\"", "import\n\nx\n\nfrom 'y'", "import \t from 'y'"});
    add("typescript", {p(patterns::sig_typescript)}, ci_ml,
        {"interface", "type", "enum", "const", "let", "{", "=", ":", "string", "number", "[]", "[", "]", "\t"},
        {"interface A {", "type T = 1", "enum E {", "const x: string", "let y : x[]"});
    add("python", {p(patterns::sig_python)}, ci_ml,
        {"def", "async", "class", "_", "(", ")", ":", "->", "-", ">", "if", "__name__", "==", "'", "\"", "__main__",
            "\t", "f"},
        {"def f():", "async def g(a) -> int:", "def h(x) -> y\n:", "class A:", "class B(c) :",
            "if __name__ == '__main__'", "def f(a)) -> b :", "  def f ( ) :"});
    add("kotlin", {p(patterns::sig_kotlin)}, ci_ml,
        {"fun", "suspend", "(", ")", ":", "=", "{", "<", ">", "?", "data", "sealed", "class", "\t", "f"},
        {"fun f() {", "suspend fun g(a: Int): List<Int>? =", "fun h(x)\n{", "data class A", "sealed class B"});
    add("swift", {p(patterns::sig_swift)}, ci_ml,
        {"func", "(", ")", "->", "-", ">", "{", "<", "?", "import", "SwiftUI", "UIKit", "Foundation", "1", "\t"},
        {"func f() {", "func g(a) -> Int? {", "import SwiftUI", "  import Foundation\n"});
    add("go", {p(patterns::sig_go)}, ci_ml, {"package", "func", "(", "\t", "main", "\r", "f", "\n\n"},
        {"package main\nfunc f(", "package a \n\n x\n  func g (", "package m\n\nfunc main() {}"});
    add("rust", {p(patterns::sig_rust)}, ci_ml,
        {"fn", "pub", "(", ")", "->", "{", "-", ">", "println!", "vec!", "!", "a", "\t"},
        {"fn main() {", "pub fn f(a) -> u8 {", "fn g() -> {", "println!(", "vec! ("});
    add("powershell", {p(patterns::sig_powershell)}, ci_ml,
        {"function", "param", "$x", "$", "=", "Get-", "Set-", "Item", "{", "(", "-", "a", "\t"},
        {"function Get-X {", "param(", "$x = Get-Item", "  $a=Stop-Process"});
    add("shell", {p(patterns::sig_shell)}, ci_ml,
        {"for", "in", "do", "if", "[", "[[", "]", "]]", ";", "then", "function", "()", "{", "\t", "o", "d", "i"},
        {"for i in a b; do", "for x in *\ndo", "for x in  ;do", "for i in a\n  do", "if [ -f x ]; then",
            "if [[ a ]]\nthen", "function f() {", "for i in xdo"});
    add("c-declaration", {p(patterns::c_declaration)}, {},
        {"public", "static", "unsigned", "int", "bool", "boolean", "String", "void", "_", "(", ")", "{", "=", ";", "\t",
            "1", "Int"},
        {"int x;", "static void f(int a) {", "unsigned int y = 5;", "public static String s =\n x;", "boolean b=true;",
            "int x = \t;", "void g()\n{"});
    add("c-flow", {p(patterns::c_flow)}, {}, {"if", "for", "while", "return", "(", ")", "{", ";", "_", "\t", "catch"},
        {"if (a) {", "for(;;){", "while (x)\n{", "return x;", "return;", "catch (e) {"});
    add("python-import", {p(patterns::python_import)}, RE::MultilineOption, {"from", "import", ".", "\t", "a.b", "\r"},
        {"import os", "from a.b import c", "  import x.y  \n"});
    add("python-block", {p(patterns::python_block)}, {}, {"if", "for", "try", "with", ":", "\t", "  ", "_"},
        {"if x:\n  y", "for a in b:\n\tc", "try:\n \n  x", "with f: \n x"});
}

void TestLinearScans::scans_match_patterns()
{
    QFETCH(QString, test);
    QFETCH(QStringList, patterns);
    QFETCH(int, options);
    QFETCH(QStringList, tokens);
    QFETCH(QStringList, seeds);

    std::vector<RE> references;
    for (const QString& pattern : patterns)
        references.push_back(reference(pattern, Options::fromInt(options)));
    QRandomGenerator random(
        static_cast<quint32>(qHash(test)) + static_cast<quint32>(qEnvironmentVariableIntValue("VEXLO_SCAN_SEED")));
    const int rounds = qEnvironmentVariableIntValue("VEXLO_SCAN_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("VEXLO_SCAN_ROUNDS")
        : 6000;
    int matched = 0;
    const std::string name = test.toStdString();
    for (int i = 0; i < rounds; ++i) {
        // Detection replaces unpaired surrogates (which edits can leave) before any test runs.
        const QString text = scan::without_lone_surrogates(
            i % 2 ? random_text(random, tokens, 12) : mutated_seed(random, seeds, tokens));
        bool expected = false;
        for (const RE& re : references)
            expected = expected || re.match(text).hasMatch();
        AnalysedText analysed = AnalysedText::exactly(text);
        const bool actual = detail::passes_test(name, analysed);
        if (actual != expected)
            QFAIL(qPrintable(
                QStringLiteral("%1 on %2: pattern %3, scan %4").arg(test, shown(text)).arg(expected).arg(actual)));
        matched += expected ? 1 : 0;
    }
    // The texts must exercise both answers to prove anything.
    QVERIFY2(matched > rounds / 100 && matched < rounds - rounds / 100, qPrintable(QString::number(matched)));
}

void TestLinearScans::phone_and_postal_code_matches_are_the_patterns()
{
    const QStringList tokens = {
        "1", "2", "0", " ", "(", ")", ".", "-", "+", "a", "\n", "12", "٣", astral_digit, "\t", "+7", "999", "--", ".."};
    const RE re = reference(patterns::phone, {});
    const RE postal = reference(patterns::postal_code, {});
    QRandomGenerator random(11);
    for (int i = 0; i < 8000; ++i) {
        const QString text = random_text(random, tokens, 16);
        const std::vector<qsizetype> offsets = utf16_offsets(text);
        QList<QPair<qsizetype, qsizetype>> expected, actual;
        auto it = re.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            expected.append({m.capturedStart(), m.capturedEnd()});
        }
        // Texts with an astral digit are scanned as 32-bit code points, the others as their UTF-16 units.
        AnalysedText analysed = AnalysedText::exactly(text);
        const scan::Text code_points = analysed.code_points();
        for (const auto& [begin, end] : scan::phone_matches(code_points))
            actual.append({offsets[begin], offsets[end]});
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("phone matches differ on %1").arg(shown(text))));
        if (scan::has_postal_code(code_points) != postal.match(text).hasMatch())
            QFAIL(qPrintable(QStringLiteral("postal code differs on %1").arg(shown(text))));
    }
}

void TestLinearScans::highlight_tokens_are_the_patterns()
{
    const QStringList tokens
        = {"//", "#", "/*", "*/", "<!--", "-->", "'", "\"", "\\", "<", "</", ">", "b", "B", "return", "RETURN", "None",
            "from", "x1", "1", "1.5", ".", "2", "\n", " ", "é", astral_digit, "claſs", "_", "x", "if"};
    const RE re = reference(patterns::highlight_tokens, RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    const QStringList kinds = {"comment", "string", "tag", "keyword", "number"};
    QRandomGenerator random(13);
    for (int i = 0; i < 8000; ++i) {
        const QString text = random_text(random, tokens, 14);
        const std::vector<qsizetype> offsets = utf16_offsets(text);
        QStringList expected, actual;
        auto it = re.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            for (const QString& kind : kinds) {
                if (m.capturedStart(kind) >= 0)
                    expected << QStringLiteral("%1:%2-%3").arg(kind).arg(m.capturedStart()).arg(m.capturedEnd());
            }
        }
        for (const auto& token : detail::code_tokens(scan::code_points(text)))
            actual << QStringLiteral("%1:%2-%3")
                          .arg(kinds[static_cast<int>(token.kind)])
                          .arg(offsets[token.begin])
                          .arg(offsets[token.end]);
        if (actual != expected)
            QFAIL(qPrintable(
                QStringLiteral("tokens differ on %1: %2 / %3").arg(shown(text), expected.join(' '), actual.join(' '))));
    }
}

void TestLinearScans::hostile_texts_finish_with_pattern_results_data()
{
    // Moderate hostile texts (about 200 KB): each would take the original pattern minutes; the scans answer
    // at once. The expected answers follow from the texts' structure.
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    const int n = 20000;
    QTest::newRow("opening tags only") << "html" << QString("<div class=a>x").repeated(n) << false;
    QTest::newRow("opening tags, one closing at the end")
        << "html" << QString("<div class=a>x").repeated(n) + "</div >" << true;
    QTest::newRow("selector chain without block") << "css" << QString("a > b ").repeated(n) << false;
    QTest::newRow("block without end") << "css"
                                       << "a {" + QString("color: red; ").repeated(n) << false;
    QTest::newRow("selects without from") << "sql" << QString("select x ").repeated(n) << false;
    QTest::newRow("select, from at the end") << "sql" << QString("select x ").repeated(n) + " from t" << true;
    QTest::newRow("blank lines") << "cpp" << QString(" \n").repeated(5 * n) << false;
    QTest::newRow("functions without parenthesis") << "javascript" << QString("function f( ").repeated(n) << false;
    QTest::newRow("import lines of spaces") << "javascript"
                                            << "import" + QString(" ").repeated(10 * n) << false;
    QTest::newRow("defs with arrows, no colon") << "python" << QString("def f() -> x\n").repeated(n) << false;
    QTest::newRow("package lines without func") << "go" << QString("package main\n").repeated(n) << false;
    QTest::newRow("for lines of spaces") << "shell"
                                         << "for i in" + QString(" ").repeated(10 * n) << false;
    QTest::newRow("declaration of spaces") << "c-declaration"
                                           << "int x =" + QString(" ").repeated(10 * n) << false;
    QTest::newRow("modifier lines") << "c-declaration" << QString("static\n").repeated(n) << false;
    QTest::newRow("fun lines without parenthesis") << "kotlin" << QString("fun f( \n").repeated(n) << false;
    QTest::newRow("fn lines with arrows, no brace") << "rust" << QString("fn f() -> x\n").repeated(n) << false;
    QTest::newRow("conditions without parenthesis") << "c-flow" << QString("if ( return ").repeated(n) << false;
    QTest::newRow("dotted namespace without brace") << "csharp"
                                                    << "namespace A" + QString(".b").repeated(5 * n) << false;
    QTest::newRow("long dotted using") << "csharp"
                                       << "using System" + QString(".a").repeated(5 * n) + ";" << true;
}

void TestLinearScans::hostile_texts_finish_with_pattern_results()
{
    QFETCH(QString, test);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    AnalysedText analysed = AnalysedText::exactly(text);
    QCOMPARE(detail::passes_test(test.toStdString(), analysed), expected);
}

QTEST_GUILESS_MAIN(TestLinearScans)
#include "test_linear_scans.moc"
