// The check of a self-hosted service's address: the reference service passes; nothing listening, a web
// server that is not the service and a certificate the system does not trust each fail with their reason.

#include "cloud/service_probe.h"
#include "reference_service.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexlo;

namespace {

// A plain Python web server on loopback, with TLS when `cert` and `key` are given. Every GET is refused
// with 501 (the handler has no do_GET).
struct PlainServer {
    QProcess process;
    int port = 0;

    bool start(const QString& cert = {}, const QString& key = {})
    {
        const QString script
            = QStringLiteral("import http.server, ssl, sys\n"
                             "s = http.server.HTTPServer(('127.0.0.1', 0), http.server.BaseHTTPRequestHandler)\n"
                             "if len(sys.argv) > 2:\n"
                             "    c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                             "    c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                             "    s.socket = c.wrap_socket(s.socket, server_side=True)\n"
                             "print(s.server_port, flush=True)\n"
                             "s.serve_forever()\n");
        QStringList arguments {QStringLiteral("-c"), script};
        if (!cert.isEmpty())
            arguments << cert << key;
        process.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!process.waitForStarted(10000))
            return false;
        for (int i = 0; i < 200 && !process.canReadLine(); ++i)
            process.waitForReadyRead(50);
        port = process.readLine().trimmed().toInt();
        return port > 0;
    }
    ~PlainServer()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

QPair<bool, QString> probe(const QString& address)
{
    ServiceProbe checker;
    checker.timeout_ms = 10000;
    QSignalSpy finished(&checker, &ServiceProbe::finished);
    checker.check(address);
    if (!finished.wait(15000))
        return {false, QStringLiteral("no answer")};
    return {finished.at(0).at(0).toBool(), finished.at(0).at(1).toString()};
}

} // namespace

class ServiceProbeTest : public QObject {
    Q_OBJECT

private slots:
    void reference_service_answers()
    {
        test::ReferenceService service;
        QVERIFY(service.start());
        const auto [ok, message] = probe(service.url() + QStringLiteral("/"));
        QVERIFY2(ok, qPrintable(message));
    }

    void nothing_listening()
    {
        const auto [ok, message] = probe(QStringLiteral("http://127.0.0.1:9"));
        QVERIFY(!ok);
        QVERIFY2(message.startsWith(QStringLiteral("Сервис недоступен")), qPrintable(message));
    }

    void another_web_server()
    {
        PlainServer server;
        QVERIFY(server.start());
        const auto [ok, message] = probe(QStringLiteral("http://127.0.0.1:%1").arg(server.port));
        QVERIFY(!ok);
        QCOMPARE(message, QStringLiteral("По этому адресу не отвечает сервис синхронизации"));
    }

    void untrusted_certificate_is_not_ignored()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl is needed to make a self-signed certificate");
        QTemporaryDir dir;
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
                "/CN=127.0.0.1"});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        PlainServer server;
        QVERIFY(server.start(cert, key));
        const auto [ok, message] = probe(QStringLiteral("https://127.0.0.1:%1").arg(server.port));
        QVERIFY(!ok);
        QVERIFY2(message.startsWith(QStringLiteral("Сертификат сервиса не принят: ")), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(ServiceProbeTest)
#include "test_service_probe.moc"
