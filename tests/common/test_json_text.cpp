// JSON members as text: numbers of every size, including ones no 64-bit integer can hold; texts quoted as
// JSON string literals.
#include "common/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace vexlo;

class TestJsonText : public QObject {
    Q_OBJECT

private slots:
    void numbers_as_text_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QByteArray("42") << "42";
        QTest::newRow("negative integer") << QByteArray("-7") << "-7";
        QTest::newRow("fraction") << QByteArray("2.5") << "2.5";
        QTest::newRow("just below 1e15") << QByteArray("999999999999999") << "999999999999999";
        QTest::newRow("1e15") << QByteArray("1e15") << "1000000000000000";
        QTest::newRow("beyond 64 bits") << QByteArray("1222222222222222222222222222222222222")
                                        << "1.2222222222222222e+36";
        QTest::newRow("far below") << QByteArray("-1e300") << "-1.0000000000000001e+300";
    }

    void numbers_as_text()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        const QJsonValue value = QJsonDocument::fromJson("{\"n\": " + json + "}").object().value("n");
        QVERIFY(value.isDouble());
        QCOMPARE(json_value_text(value), text);
    }

    void quoted_texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("empty") << ""
                               << "\"\"";
        QTest::newRow("plain") << "abc"
                               << "\"abc\"";
        QTest::newRow("non-ASCII kept") << "Привет, мир 😀"
                                        << "\"Привет, мир 😀\"";
        QTest::newRow("quote and backslash") << "a\"b\\c"
                                             << "\"a\\\"b\\\\c\"";
        QTest::newRow("named controls") << "\n\r\t\b\f"
                                        << "\"\\n\\r\\t\\b\\f\"";
        QTest::newRow("other controls") << QString(QChar(0x01)) + "x" + QChar(0x1f) << "\"\\u0001x\\u001f\"";
        QTest::newRow("escapes at both ends") << "\"middle\n"
                                              << "\"\\\"middle\\n\"";
        QTest::newRow("space is not escaped") << " "
                                              << "\" \"";
    }

    void quoted_texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(json_quote(text), quoted);
        QString appended = QStringLiteral("[1,");
        append_json_quoted(appended, text);
        QCOMPARE(appended, QStringLiteral("[1,") + quoted);
        // What a JSON reader makes of it is the text again.
        const QJsonDocument parsed = QJsonDocument::fromJson((QStringLiteral("[") + quoted + "]").toUtf8());
        QCOMPARE(parsed.array().at(0).toString(), text);
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "test_json_text.moc"
