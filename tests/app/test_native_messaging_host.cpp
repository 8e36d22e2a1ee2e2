// The native-messaging host as a browser runs it: the real executable started with the extension's origin,
// one frame written to its standard input, the framed reply read from its standard output. Requests go to a
// real running application, which the host starts itself when none runs.

#include "controller/browser_host.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace vexlo;

namespace {

const QString ORIGIN = QStringLiteral("chrome-extension://%1/").arg(BROWSER_EXTENSION_ID);

QByteArray frame(const QByteArray& body, qint64 announced = -1)
{
    const auto length = quint32(announced < 0 ? body.size() : announced);
    QByteArray out;
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((length >> shift) & 0xFF));
    return out + body;
}

QByteArray import_request(const QString& path, const QString& name = {})
{
    QJsonObject request {{"action", "import_pdf"}, {"path", path}, {"tab", 7}};
    if (!name.isEmpty())
        request.insert("name", name);
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

QByteArray real_pdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("Счёт"));
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Счёт № 42"));
    painter.end();
    return bytes;
}

struct HostRun {
    int exit_code = -1;
    QByteArray output;
    bool finished = false;
};

// Runs the host with `input` on its standard input, which stays open like the browser's pipe.
HostRun run_host(const QByteArray& input, int timeout_ms = 15000)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.setStandardErrorFile(QProcess::nullDevice());
    host.start(VEXLO_EXECUTABLE, {ORIGIN});
    if (!host.waitForStarted(5000))
        return {};
    host.write(input);
    host.waitForBytesWritten(5000);
    HostRun run;
    run.finished = host.waitForFinished(timeout_ms);
    if (!run.finished) {
        host.kill();
        host.waitForFinished(5000);
        return run;
    }
    run.exit_code = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.output = host.readAllStandardOutput();
    return run;
}

// The framed JSON object of a reply; empty when the output is no single frame.
QJsonObject reply_of(const QByteArray& output)
{
    if (output.size() < 4)
        return {};
    const quint32 length = quint32(quint8(output[0])) | quint32(quint8(output[1])) << 8
        | quint32(quint8(output[2])) << 16 | quint32(quint8(output[3])) << 24;
    if (qsizetype(length) != output.size() - 4)
        return {};
    return QJsonDocument::fromJson(output.mid(4)).object();
}

// Processes of the executable started with "--background" for this suite's data directory.
QList<qint64> background_instances(const QString& local_app_data)
{
    QList<qint64> found;
    const QString executable = QFileInfo(VEXLO_EXECUTABLE).canonicalFilePath();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        if (QFileInfo("/proc/" + entry + "/exe").symLinkTarget() != executable)
            continue;
        const QByteArray environment = test::read_file("/proc/" + entry + "/environ");
        const QByteArray command = test::read_file("/proc/" + entry + "/cmdline");
        if (environment.contains("LOCALAPPDATA=" + local_app_data.toUtf8() + '\0') && command.contains("--background"))
            found << pid;
    }
    return found;
}

} // namespace

class TestNativeMessagingHost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        _home = std::make_unique<test::TempDataHome>();
        _pdf = real_pdf();
        QVERIFY(_pdf.startsWith("%PDF-"));
        _app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _app.start(VEXLO_EXECUTABLE, {"--background"});
        QVERIFY(_app.waitForStarted(5000));
        // The host's registration is the last thing written before the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(_home->root() + "/config/chromium/NativeMessagingHosts/vexlo.browser_bridge.json"), 15000);
    }

    void cleanupTestCase()
    {
        if (_app.state() != QProcess::NotRunning) {
            _app.kill();
            _app.waitForFinished(5000);
        }
        for (const qint64 pid : background_instances(qEnvironmentVariable("LOCALAPPDATA")))
            ::kill(pid_t(pid), SIGKILL);
        _home.reset();
    }

    void a_real_pdf_is_imported()
    {
        const QString source = write_download("Счёт за март.pdf", _pdf);
        const HostRun run = run_host(frame(import_request(source, "Счёт за март.pdf")));
        QVERIFY(run.finished);
        const QJsonObject reply = reply_of(run.output);
        QCOMPARE(reply.value("ok").toBool(), true);
        QCOMPARE(reply.value("duplicate").toBool(true), false);
        QCOMPARE(reply.value("name").toString(), QStringLiteral("Счёт за март.pdf"));
        QCOMPARE(reply.value("local_path").toString(), cached(_pdf));
        QCOMPARE(test::read_file(cached(_pdf)), _pdf);
        QCOMPARE(run.exit_code, 0);
    }

    void the_same_pdf_again_is_a_duplicate()
    {
        const QByteArray content = QByteArray("\n") + _pdf; // not the one above
        const QString source = write_download("twice.pdf", content);
        const HostRun first = run_host(frame(import_request(source)));
        QCOMPARE(reply_of(first.output).value("duplicate").toBool(true), false);
        const HostRun second = run_host(frame(import_request(write_download("twice (1).pdf", content), "twice.pdf")));
        const QJsonObject reply = reply_of(second.output);
        QCOMPARE(reply.value("ok").toBool(), true);
        QCOMPARE(reply.value("duplicate").toBool(), true);
        QCOMPARE(reply.value("local_path").toString(), cached(content));
        QCOMPARE(second.exit_code, 0);
        const QStringList copies = QDir(files_dir()).entryList({"browser-*"}, QDir::Files);
        QCOMPARE(copies.count(QFileInfo(cached(content)).fileName()), 1);
        QVERIFY(!copies.join(' ').contains(".part"));
    }

    void requests_data()
    {
        QTest::addColumn<QString>("file"); // written with the contents below; empty: none
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("body"); // "{path}" stands for the file's path
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("expected"); // the name on success, else the error

        const QByteArray padded_1000 = QByteArray(1000, '\0') + "%PDF-1.7\n";
        const QByteArray padded_1030 = QByteArray(1030, '\0') + "%PDF-1.7\n";
        QTest::newRow("name without .pdf") << "a.pdf" << QByteArray("%PDF-1.4\n") << QByteArray() << 0 << "Договор";
        QTest::newRow("marker at byte 1000") << "m1000.pdf" << padded_1000 << QByteArray() << 0 << "m1000.pdf";
        QTest::newRow("marker at byte 1030") << "m1030.pdf" << padded_1030 << QByteArray() << 1
                                             << "Не удалось добавить PDF: Открытый документ не является PDF";
        QTest::newRow("HTML page saved as .pdf")
            << "page.pdf" << QByteArray("<!DOCTYPE html><html><head><title>Error</title></head></html>") << QByteArray()
            << 1 << "Не удалось добавить PDF: Открытый документ не является PDF";
        QTest::newRow("bad UTF-8") << "" << QByteArray()
                                   << QByteArray("{\"action\": \"import_pdf\", \"path\": \"\xff\xfe\"}") << 1
                                   << "Запрос не в кодировке UTF-8";
        QTest::newRow("bad JSON") << "" << QByteArray() << QByteArray("{\"action\": \"import_pdf\",") << 1
                                  << "!Запрос не является JSON: ";
        QTest::newRow("not an object") << "" << QByteArray() << QByteArray("[\"import_pdf\"]") << 1
                                       << "Неизвестное действие";
        QTest::newRow("unknown action") << "" << QByteArray() << QByteArray("{\"action\": \"delete_all\"}") << 1
                                        << "Неизвестное действие";
    }

    void requests()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, body);
        QFETCH(int, exit_code);
        QFETCH(QString, expected);
        if (body.isEmpty()) {
            const QString path = write_download(file, content);
            body = import_request(path, exit_code == 0 && expected != file ? expected : QString());
        }
        const HostRun run = run_host(frame(body));
        QVERIFY(run.finished);
        const QJsonObject reply = reply_of(run.output);
        QVERIFY2(!reply.isEmpty(), run.output.constData());
        QCOMPARE(run.exit_code, exit_code);
        if (exit_code == 0) {
            QCOMPARE(reply.value("ok").toBool(), true);
            QCOMPARE(reply.value("name").toString(), expected.endsWith(".pdf") ? expected : expected + ".pdf");
        } else if (expected.startsWith('!')) {
            QCOMPARE(reply.value("ok").toBool(true), false);
            QVERIFY2(reply.value("error").toString().startsWith(expected.mid(1)),
                qPrintable(reply.value("error").toString()));
        } else {
            QCOMPARE(reply, (QJsonObject {{"ok", false}, {"error", expected}}));
        }
    }

    void malformed_frames_get_no_reply_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("announcing 1048577 bytes") << frame(QByteArray(), 1048577);
        QTest::newRow("announcing 4294967295 bytes") << frame(QByteArray(), 0xFFFFFFFFLL);
        QTest::newRow("length 0") << frame(QByteArray(), 0);
    }

    void malformed_frames_get_no_reply()
    {
        QFETCH(QByteArray, input);
        // Standard input stays open: a host that read on would not end by itself.
        const HostRun run = run_host(input, 5000);
        QVERIFY(run.finished);
        QCOMPARE(run.exit_code, 1);
        QCOMPARE(run.output, QByteArray());
    }

    void short_header_then_end_of_input()
    {
        QProcess host;
        host.start(VEXLO_EXECUTABLE, {ORIGIN});
        QVERIFY(host.waitForStarted(5000));
        host.write(QByteArray("\x05\x00", 2));
        host.closeWriteChannel();
        QVERIFY(host.waitForFinished(15000));
        QCOMPARE(host.exitCode(), 1);
        QCOMPARE(host.readAllStandardOutput(), QByteArray());
    }

    // Last: it ends the running application.
    void without_a_running_application_the_host_starts_one()
    {
        _app.kill();
        QVERIFY(_app.waitForFinished(5000));
        const QByteArray content = QByteArray("  ") + _pdf;
        const QString source = write_download("cold start.pdf", content);
        const HostRun run = run_host(frame(import_request(source)), 30000);
        QVERIFY(run.finished);
        const QJsonObject reply = reply_of(run.output);
        QCOMPARE(reply.value("ok").toBool(), true);
        QCOMPARE(reply.value("local_path").toString(), cached(content));
        QCOMPARE(run.exit_code, 0);
        // The started application stays in the tray after the host has gone.
        const QList<qint64> started = background_instances(qEnvironmentVariable("LOCALAPPDATA"));
        QCOMPARE(started.size(), 1);
        QVERIFY(QFile::exists("/proc/" + QString::number(started.first())));
    }

private:
    QString write_download(const QString& name, const QByteArray& content)
    {
        const QString path = _home->path("Downloads/" + name);
        if (!test::write_file(path, content))
            return {};
        return path;
    }

    static QString cached(const QByteArray& content)
    {
        return files_dir() + "/browser-" + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()
            + ".pdf";
    }

    std::unique_ptr<test::TempDataHome> _home;
    QByteArray _pdf;
    QProcess _app;
};

QTEST_MAIN(TestNativeMessagingHost)
#include "test_native_messaging_host.moc"
