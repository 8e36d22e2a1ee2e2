// The requests of the single-instance channel and the reply texts, answered in process.

#include "app/single_instance.h"

#include <QJsonDocument>
#include <QtTest>

using namespace vexlo;

namespace {

QString browser_request(const QByteArray& json, bool padded)
{
    QByteArray encoded = json.toBase64(
        QByteArray::Base64UrlEncoding | (padded ? QByteArray::KeepTrailingEquals : QByteArray::OmitTrailingEquals));
    return QStringLiteral("browser_import|") + QString::fromLatin1(encoded);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void requests_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("activates");
        QTest::addColumn<bool>("imports");
        QTest::addColumn<QString>("reply_has");

        QTest::newRow("activation") << "activate|1.4.50" << true << false << "1.4.50";
        QTest::newRow("other version") << "activate|9.9" << true << false << "1.4.50";
        QTest::newRow("any other text") << "hello" << true << false << "1.4.50";
        QTest::newRow("empty") << "" << true << false << "1.4.50";
        const QByteArray json = R"({"action":"import_pdf","name":"Отчёт.pdf"})";
        QTest::newRow("import padded") << browser_request(json, true) << false << true << "\"ok\":true";
        QTest::newRow("import without padding") << browser_request(json, false) << false << true << "\"ok\":true";
        QTest::newRow("bad base64") << "browser_import|@@@@" << false << false << "\"ok\":false";
        QTest::newRow("not utf-8") << browser_request("{\"a\":\"\xff\xfe\"}", false) << false << false
                                   << "\"ok\":false";
        QTest::newRow("not json") << browser_request("{nope", false) << false << false << "\"ok\":false";
        QTest::newRow("json array") << browser_request("[1,2]", false) << false << false << "\"ok\":false";
    }

    void requests()
    {
        QFETCH(QString, request);
        QFETCH(bool, activates);
        QFETCH(bool, imports);
        QFETCH(QString, reply_has);

        SingleInstanceServer server;
        int activations = 0;
        QJsonObject imported;
        server.on_activate = [&] { ++activations; };
        server.on_browser_import = [&](const QJsonObject& object) {
            imported = object;
            return QJsonObject {{"ok", true}, {"name", object.value("name")}};
        };
        const QByteArray reply = server.reply_for(request);
        QCOMPARE(activations, activates ? 1 : 0);
        QCOMPARE(!imported.isEmpty(), imports);
        QVERIFY2(reply.contains(reply_has.toUtf8()), reply.constData());
        if (imports) {
            // The reply keeps non-ASCII characters as they are.
            QVERIFY(reply.contains(QStringLiteral("Отчёт.pdf").toUtf8()));
            QCOMPARE(imported.value("action").toString(), QStringLiteral("import_pdf"));
        }
        if (reply_has.contains("false"))
            QVERIFY(!QJsonDocument::fromJson(reply).object().value("error").toString().isEmpty());
    }

    void version_dialog_text_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same version") << "1.4.50" << QString();
        QTest::newRow("older running")
            << "1.4.49"
            << QStringLiteral("Сейчас в трее работает Vexlo версии 1.4.49.\n\nЧтобы запустить версию 1.4.50, полностью "
                              "закройте старую Vexlo через значок в трее и снова откройте новый EXE.");
        QTest::newRow("no reply")
            << ""
            << QStringLiteral("Сейчас в трее работает Vexlo.\n\nЧтобы запустить версию 1.4.50, полностью закройте "
                              "старую Vexlo через значок в трее и снова откройте новый EXE.");
    }

    void version_dialog_text()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(version_conflict_message("1.4.50", reply).value_or(QString()), expected);
    }

    void newer_launch_names_both_versions()
    {
        const QString text = version_conflict_message("1.4.51", "1.4.50").value();
        QVERIFY(text.startsWith("Сейчас в трее работает Vexlo версии 1.4.50."));
        QVERIFY(text.contains("Чтобы запустить версию 1.4.51,"));
    }

    void undecodable_bytes_are_dropped()
    {
        QCOMPARE(decode_utf8_lossy("act\xffivate|1"), QStringLiteral("activate|1"));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
