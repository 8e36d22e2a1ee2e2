// Coloured HTML of code: token classes and their colours, escaping, wrap points, themes and the result cache.

#include "analysis/code_highlight.h"

#include <QTest>

using namespace vexlo;

class TestCodeHighlight : public QObject {
    Q_OBJECT

private slots:
    void tokens_data();
    void tokens();
    void whole_block_is_exact();
    void themes();
    void cache_keeps_recent_results();
};

namespace {

QString span(const char* colour, const QString& html)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(QLatin1String(colour), html);
}

} // namespace

void TestCodeHighlight::tokens_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("fragment"); // expected in the light HTML
    QTest::addColumn<bool>("present");

    QTest::newRow("tag escaped in tag colour") << "x <b> y" << span("#C02B92", "&lt;b&gt;") << true;
    QTest::newRow("closing tag") << "</div>" << span("#C02B92", "&lt;/div&gt;") << true;
    QTest::newRow("escaped quote stays in one string")
        << "s = 'it\\'s'" << span("#218A46", "&#x27;it\\&#x27;s&#x27;") << true;
    QTest::newRow("double-quoted string") << "\"a & b\"" << span("#218A46", "&quot;a &amp; b&quot;") << true;
    QTest::newRow("keyword") << "return x" << span("#7A3EE0", "return") << true;
    QTest::newRow("keyword in capitals") << "RETURN x" << span("#7A3EE0", "RETURN") << true;
    QTest::newRow("keyword inside a word") << "returned" << span("#7A3EE0", "return") << false;
    QTest::newRow("sql keyword") << "select * From t" << span("#7A3EE0", "From") << true;
    QTest::newRow("number") << "x = 15" << span("#087EAD", "15") << true;
    QTest::newRow("decimal number") << "pi = 3.14;" << span("#087EAD", "3.14") << true;
    QTest::newRow("number inside a word") << "x1 = y" << span("#087EAD", "1") << false;
    QTest::newRow("line comment to the end of the line")
        << "a // note <b>\nb" << span("#7A8495", "// note &lt;b&gt;") + "<br>b" << true;
    QTest::newRow("hash starts a comment") << "color: #FFFFFF; x" << span("#7A8495", "#FFFFFF; x") << true;
    QTest::newRow("include directive is a comment")
        << "#include <stdio.h>" << span("#7A8495", "#include &lt;stdio.h&gt;") << true;
    QTest::newRow("block comment over lines") << "/* a\nb */ c" << span("#7A8495", "/* a<br>b */") << true;
    QTest::newRow("markup comment") << "<!-- x --><p>" << span("#7A8495", "&lt;!-- x --&gt;") << true;
    QTest::newRow("string inside a comment stays comment") << "// 'x'" << span("#218A46", "&#x27;x&#x27;") << false;
    QTest::newRow("unclosed string is plain text") << "a 'b"
                                                   << "a &#x27;b" << true;
    QTest::newRow("long token wrapped") << "averyveryverylongidentifier = 1"
                                        << QString("averyveryveryl") + QChar(0x200B) + "ongidentifier" << true;
}

void TestCodeHighlight::tokens()
{
    QFETCH(QString, code);
    QFETCH(QString, fragment);
    QFETCH(bool, present);
    const QString html = highlighted_code_html(code, Theme::light);
    QVERIFY2(html.contains(fragment) == present, qPrintable(html));
}

void TestCodeHighlight::whole_block_is_exact()
{
    const QString html = highlighted_code_html(QStringLiteral("if x > 1:\n    return \"ok\""), Theme::dark);
    QCOMPARE(html,
        QStringLiteral("<div style=\"color:#DCE7F5; font-family:Consolas, monospace; font-size:11px; "
                       "white-space:pre-wrap;\">")
            + span("#B77BFF", "if") + " x &gt; " + span("#63C7F5", "1") + ":<br>    " + span("#B77BFF", "return") + " "
            + span("#72D98B", "&quot;ok&quot;") + "</div>");
    QCOMPARE(highlighted_code_html(QString(), Theme::dark),
        QStringLiteral("<div style=\"color:#DCE7F5; font-family:Consolas, monospace; font-size:11px; "
                       "white-space:pre-wrap;\"></div>"));
}

void TestCodeHighlight::themes()
{
    const QString code = QStringLiteral("// c\nconst s = 'x' + 42; <i>");
    const QString light = highlighted_code_html(code, Theme::light);
    QCOMPARE(highlighted_code_html(code, Theme::glass), light);
    QString dark = highlighted_code_html(code, Theme::dark);
    QVERIFY(dark != light);
    const std::pair<const char*, const char*> colours[] = {{"#DCE7F5", "#253047"}, {"#B77BFF", "#7A3EE0"},
        {"#72D98B", "#218A46"}, {"#8291A6", "#7A8495"}, {"#63C7F5", "#087EAD"}, {"#FF78D1", "#C02B92"}};
    for (const auto& [from, to] : colours)
        dark.replace(QLatin1String(from), QLatin1String(to));
    QCOMPARE(dark, light);
}

void TestCodeHighlight::cache_keeps_recent_results()
{
    const Theme theme = Theme::light;
    auto code = [](int i) { return QStringLiteral("x = %1").arg(i); };
    for (int i = 0; i < 256; ++i)
        highlighted_code_html(code(i), theme);
    for (int i = 0; i < 256; ++i)
        QVERIFY(detail::highlight_cache_contains(code(i), theme));
    const QString first = highlighted_code_html(code(0), theme); // now the most recent
    QCOMPARE(first, highlighted_code_html(code(0), theme));
    highlighted_code_html(code(256), theme);
    QVERIFY(detail::highlight_cache_contains(code(0), theme));
    QVERIFY(!detail::highlight_cache_contains(code(1), theme)); // the least recently used left
    QVERIFY(detail::highlight_cache_contains(code(256), theme));
    QVERIFY(!detail::highlight_cache_contains(code(0), Theme::dark));
}

QTEST_GUILESS_MAIN(TestCodeHighlight)
#include "test_code_highlight.moc"
