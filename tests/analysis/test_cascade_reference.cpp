// The whole cascade against a plain implementation that runs every defining pattern as it is: same category
// and same language label on many random texts mixing the pieces of every test, so the presence checks, the
// linear scans, trimming and the order of the tests are all checked together.

#include "analysis/code_language.h"
#include "analysis/reference_patterns.h"
#include "analysis/scan_util.h"
#include "analysis/text_classifier.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace vexlo;
using RE = QRegularExpression;

namespace {

RE pattern(const char16_t* text, RE::PatternOptions options = {})
{
    return RE(QString::fromUtf16(text), options | RE::UseUnicodePropertiesOption);
}

constexpr RE::PatternOptions ci = RE::CaseInsensitiveOption;
constexpr RE::PatternOptions ci_ml = RE::CaseInsensitiveOption | RE::MultilineOption;

bool search(const RE& re, const QString& text)
{
    return re.match(text).hasMatch();
}

QString reference_trimmed(const QString& text)
{
    static const RE ends(QStringLiteral("^\\s+|\\s+$"), RE::UseUnicodePropertiesOption);
    QString value = text;
    return value.remove(ends);
}

qsizetype code_points(const QString& text)
{
    return static_cast<qsizetype>(text.toUcs4().size());
}

std::optional<QString> reference_language(const QString& text)
{
    const QString value = reference_trimmed(text);
    if (code_points(value) < 8)
        return std::nullopt;
    static const RE fence = pattern(patterns::fence);
    if (const auto m = fence.match(value); m.hasMatch()) {
        const QString tag = m.captured(1).toLower();
        return tag.isEmpty() ? QStringLiteral("code") : tag;
    }
    static const RE script = pattern(patterns::script_interpreter, ci);
    if (value.startsWith(QLatin1String("#!")) && search(script, value.section(QLatin1Char('\n'), 0, 0)))
        return QStringLiteral("script");
    if ((value.front() == QLatin1Char('{') || value.front() == QLatin1Char('['))
        && (value.back() == QLatin1Char('}') || value.back() == QLatin1Char(']'))) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && (document.isObject() || document.isArray()))
            return QStringLiteral("json");
    }
    static const RE document = pattern(patterns::html_document, ci);
    static const RE tags = pattern(patterns::html_tag_pair);
    if (search(document, value) || search(tags, value))
        return QStringLiteral("html");
    static const RE css = pattern(patterns::css_rule, ci | RE::DotMatchesEverythingOption);
    if (search(css, value))
        return QStringLiteral("css");
    static const RE sql = pattern(patterns::sql, ci);
    if (search(sql, value))
        return QStringLiteral("sql");
    static const std::vector<std::pair<QString, RE>> signatures = {
        {"php", pattern(patterns::sig_php, ci_ml)},
        {"cpp", pattern(patterns::sig_cpp, ci_ml)},
        {"java", pattern(patterns::sig_java, ci_ml)},
        {"csharp", pattern(patterns::sig_csharp, ci_ml)},
        {"javascript", pattern(patterns::sig_javascript, ci_ml)},
        {"typescript", pattern(patterns::sig_typescript, ci_ml)},
        {"python", pattern(patterns::sig_python, ci_ml)},
        {"kotlin", pattern(patterns::sig_kotlin, ci_ml)},
        {"swift", pattern(patterns::sig_swift, ci_ml)},
        {"go", pattern(patterns::sig_go, ci_ml)},
        {"rust", pattern(patterns::sig_rust, ci_ml)},
        {"powershell", pattern(patterns::sig_powershell, ci_ml)},
        {"shell", pattern(patterns::sig_shell, ci_ml)},
    };
    for (const auto& [label, re] : signatures) {
        if (search(re, value))
            return label;
    }
    static const RE declaration = pattern(patterns::c_declaration);
    static const RE flow = pattern(patterns::c_flow);
    if (search(declaration, value)
        && (search(flow, value)
            || (value.contains(QLatin1Char('{')) && value.contains(QLatin1Char('}'))
                && value.contains(QLatin1Char(';')))))
        return QStringLiteral("c-family");
    static const RE imports = pattern(patterns::python_import, RE::MultilineOption);
    static const RE block = pattern(patterns::python_block);
    if (value.contains(QLatin1Char('\n')) && search(imports, value) && search(block, value))
        return QStringLiteral("python");
    return std::nullopt;
}

QString reference_category(const QString& text)
{
    if (reference_language(text))
        return QStringLiteral("code");
    const QString value = reference_trimmed(text);
    static const RE email = pattern(patterns::email);
    static const RE link = pattern(patterns::link, ci);
    static const RE requisites = pattern(patterns::requisites, ci);
    static const RE street = pattern(patterns::street, ci);
    static const RE building = pattern(patterns::building, ci);
    static const RE city = pattern(patterns::city, ci);
    static const RE postal = pattern(patterns::postal_code, ci);
    static const RE phone = pattern(patterns::phone);
    static const RE label = pattern(patterns::name_label, ci);
    static const RE name = pattern(patterns::person_name);
    static const RE sentence_end = pattern(patterns::sentence_end);
    static const RE digit(QStringLiteral("\\d"), RE::UseUnicodePropertiesOption);
    if (search(email, value))
        return QStringLiteral("email");
    if (search(link, value))
        return QStringLiteral("link");
    if (search(requisites, value) || search(street, value)
        || (search(building, value) && (search(city, value) || search(postal, value))))
        return QStringLiteral("address_details");
    for (auto it = phone.globalMatch(value); it.hasNext();) {
        const qsizetype digits = it.next().captured().count(digit);
        if (digits >= 7 && digits <= 15)
            return QStringLiteral("phone");
    }
    QString rest = reference_trimmed(value);
    rest.remove(label);
    if (search(name, rest))
        return QStringLiteral("name");
    int ends = 0;
    for (auto it = sentence_end.globalMatch(value); it.hasNext(); it.next())
        ++ends;
    if (ends >= 2 || code_points(value) > 240)
        return QStringLiteral("long_text");
    return QStringLiteral("other");
}

QString shown(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

} // namespace

class TestCascadeReference : public QObject {
    Q_OBJECT

private slots:
    void cascade_matches_reference();
};

void TestCascadeReference::cascade_matches_reference()
{
    const QStringList pieces = {" ", " ", "\n", "\t", "  \n", "x", "Иван", "Иванов", "И.", "иван", "Анна", "ФИО:", ".",
        "!", "?", ",", "1", "123456", "+7", "(999)", "123-45-67", "8 800", "a@b.ru", "@", "http://x.ru", "www.", "ул.",
        "Ленина", "д. 5", "кв. 1", "г. Сочи", "ИНН", "банк", "{", "}", "[", "]", ":", ";", "(", ")", "=", "=>", "'",
        "\"", "<b>", "</b>", "<", ">", "color: red", "a {", "select", "from", "t", "insert into", "#include <x>",
        "std::string", "public class", "System.out.println(", "using System;", "namespace A {", "function f(",
        "const f = (", "import x from 'y'", "interface I {", "def f():", "class A:", "fun f() {", "func f() {",
        "package main\n", "func main(", "fn f() {", "println!(", "$x = Get-Item", "for i in x; do", "if [ x ]; then",
        "int x = 1;", "return x;", "import os\n", "if x:\n  y", "```", "#!/bin/sh\n", "[1, 2]", "{\"a\": 1}",
        QString::fromUcs4(U"\U0001F600"), "\u00a0", "ſ", QString(QChar(0x212A))};
    const QStringList name_pieces = {"Иванов", " ", "Иван", " И.", "И.", " ", "Мак'Гаффин", "ФИО: ", "Анна-Мария", "\n",
        "иван", "John", " Smith", "Контактное лицо - "};
    QRandomGenerator random(2024);
    const int rounds = qEnvironmentVariableIntValue("VEXLO_CASCADE_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("VEXLO_CASCADE_ROUNDS")
        : 6000;
    QHash<QString, int> seen;
    for (int i = 0; i < rounds; ++i) {
        // Every tenth text is built from name parts only: a name must be the whole text.
        const QStringList& from = i % 10 == 0 ? name_pieces : pieces;
        QString text;
        const int count = 1 + random.bounded(i % 10 == 0 ? 4 : 10);
        for (int k = 0; k < count; ++k)
            text += from[random.bounded(static_cast<int>(from.size()))];
        const QString expected_language = reference_language(text).value_or(QString());
        const QString actual_language = detect_code_language(text).value_or(QString());
        if (actual_language != expected_language)
            QFAIL(qPrintable(QStringLiteral("language of %1: %2, expected %3")
                                 .arg(shown(text), actual_language, expected_language)));
        const QString expected = reference_category(text);
        const QString actual = classify_text(text);
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("category of %1: %2, expected %3").arg(shown(text), actual, expected)));
        ++seen[expected];
    }
    // Every category turns up, so each part of the cascade was compared.
    for (const char* category : {"code", "email", "link", "address_details", "phone", "name", "long_text", "other"})
        QVERIFY2(seen.value(QLatin1String(category)) > 0, category);
}

QTEST_GUILESS_MAIN(TestCascadeReference)
#include "test_cascade_reference.moc"
