// JSON members as text: numbers of every size, including ones no 64-bit integer can hold.
#include "common/json_text.h"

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
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "test_json_text.moc"
