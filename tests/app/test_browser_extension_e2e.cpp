// The shipped extension in a headless Chromium: its background script is asked, through the browser's
// debugging protocol, to import a PDF served over HTTP; the browser downloads it, starts the registered host,
// and the running application answers with the cached copy.

#include "controller/browser_host.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

using namespace vexlo;

namespace {

// Answers every request with the PDF.
class PdfServer : public QTcpServer {
public:
    explicit PdfServer(QByteArray pdf)
        : _pdf(std::move(pdf))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: "
                        + QByteArray::number(_pdf.size()) + "\r\nConnection: close\r\n\r\n" + _pdf);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray _pdf;
};

// One call of the debugging protocol: the answer with the same id.
QJsonObject call(QWebSocket& socket, int id, const QString& method, const QJsonObject& params = {},
    const QString& session = {}, int timeout_ms = 20000)
{
    QJsonObject message {{"id", id}, {"method", method}, {"params", params}};
    if (!session.isEmpty())
        message.insert("sessionId", session);
    QJsonObject answer;
    const auto connection = QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QJsonObject received = QJsonDocument::fromJson(text.toUtf8()).object();
        if (received.value("id").toInt() == id)
            answer = received;
    });
    socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    QDeadlineTimer deadline(timeout_ms);
    while (answer.isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    QObject::disconnect(connection);
    return answer;
}

} // namespace

class TestBrowserExtensionE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        _chromium = QStandardPaths::findExecutable("chromium");
        if (_chromium.isEmpty())
            QSKIP("chromium is not installed");
    }

    void a_pdf_from_the_web_reaches_the_clipboard_history()
    {
        test::TempDataHome home;
        const QByteArray pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
        PdfServer server(pdf);
        QVERIFY(server.listen(QHostAddress::LocalHost));

        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(VEXLO_EXECUTABLE, {"--background"});
        QVERIFY(app.waitForStarted(5000));
        // Chromium with its own profile folder looks for hosts in that folder.
        const QString profile = home.root() + "/config/chromium";
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(profile + "/NativeMessagingHosts/vexlo.browser_bridge.json"), 15000);

        QProcess browser;
        browser.setProcessChannelMode(QProcess::SeparateChannels);
        browser.setStandardOutputFile(QProcess::nullDevice());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.root());
        browser.setProcessEnvironment(environment);
        browser.start(_chromium,
            {"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--user-data-dir=" + profile,
                "--remote-debugging-port=0", "--load-extension=" + QStringLiteral(VEXLO_EXTENSION_DIR),
                "--disable-extensions-except=" + QStringLiteral(VEXLO_EXTENSION_DIR), "about:blank"});
        QVERIFY(browser.waitForStarted(10000));
        const auto stop = qScopeGuard([&] {
            browser.kill();
            browser.waitForFinished(10000);
            app.kill();
            app.waitForFinished(5000);
        });
        QString endpoint;
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                log += browser.readAllStandardError();
                const auto match
                    = QRegularExpression("DevTools listening on (ws://\\S+)").match(QString::fromUtf8(log));
                endpoint = match.hasMatch() ? match.captured(1) : QString();
                return !endpoint.isEmpty();
            }(),
            30000);

        QWebSocket socket;
        socket.open(QUrl(endpoint));
        QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QAbstractSocket::ConnectedState, 10000);
        QString worker;
        int id = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QJsonObject targets = call(socket, ++id, "Target.getTargets");
                for (const QJsonValue& target : targets.value("result").toObject().value("targetInfos").toArray()) {
                    const QJsonObject info = target.toObject();
                    if (info.value("type").toString() == "service_worker"
                        && info.value("url").toString().startsWith("chrome-extension://" + BROWSER_EXTENSION_ID))
                        worker = info.value("targetId").toString();
                }
                return !worker.isEmpty();
            }(),
            20000);
        const QString session = call(socket, ++id, "Target.attachToTarget", {{"targetId", worker}, {"flatten", true}})
                                    .value("result")
                                    .toObject()
                                    .value("sessionId")
                                    .toString();
        QVERIFY(!session.isEmpty());
        // The worker's target shows up as it starts, before its script has run.
        QTRY_VERIFY_WITH_TIMEOUT(call(socket, ++id, "Runtime.evaluate", {{"expression", "typeof importTab"}}, session)
                                     .value("result")
                                     .toObject()
                                     .value("result")
                                     .toObject()
                                     .value("value")
                == QJsonValue("function"),
            20000);

        const QString url = QStringLiteral("http://127.0.0.1:%1/docs/Invoice%20March.pdf").arg(server.serverPort());
        const QString expression
            = QStringLiteral("importTab({url: '%1'}).then((result) => JSON.stringify(result))").arg(url);
        const QJsonObject evaluated = call(socket, ++id, "Runtime.evaluate",
            {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}}, session, 30000);
        const QJsonObject result = QJsonDocument::fromJson(
            evaluated.value("result").toObject().value("result").toObject().value("value").toString().toUtf8())
                                       .object();
        QVERIFY2(!result.isEmpty(), QJsonDocument(evaluated).toJson().constData());
        QCOMPARE(result, (QJsonObject {{"ok", true}, {"text", "Invoice March.pdf добавлен и готов к вставке"}}));
        const QString cached
            = files_dir() + "/browser-" + QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex() + ".pdf";
        QCOMPARE(test::read_file(cached), pdf);

        // The same PDF again: the browser downloads a second copy, the history keeps one.
        const QJsonObject again = call(socket, ++id, "Runtime.evaluate",
            {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}}, session, 30000);
        QCOMPARE(QJsonDocument::fromJson(
                     again.value("result").toObject().value("result").toObject().value("value").toString().toUtf8())
                     .object()
                     .value("text")
                     .toString(),
            QStringLiteral("Invoice March.pdf уже был в Vexlo и снова скопирован"));
    }

private:
    QString _chromium;
};

QTEST_GUILESS_MAIN(TestBrowserExtensionE2e)
#include "test_browser_extension_e2e.moc"
