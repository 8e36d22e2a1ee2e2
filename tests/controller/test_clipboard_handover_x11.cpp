// X11 content lives only as long as its owner. When the program quits right after a copy, Qt hands the
// content to a running clipboard manager (CLIPBOARD_MANAGER, SAVE_TARGETS): afterwards another client
// still reads the text, its HTML and a file list. Without a manager the content goes with the program.

#include "foreign_clipboard.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

QByteArray read_target(const QString& target)
{
    QProcess xclip;
    QSignalSpy finished(&xclip, &QProcess::finished);
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"), QStringLiteral("-t"),
            target});
    if (!finished.wait(10000))
        return QByteArray("<no answer>");
    return xclip.readAllStandardOutput();
}

bool copy_then_quit(const QStringList& arguments)
{
    QProcess program;
    program.start(QStringLiteral(VEXLO_COPY_THEN_QUIT), arguments);
    return program.waitForFinished(20000) && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

} // namespace

class TestClipboardHandoverX11 : public QObject {
    Q_OBJECT

private slots:
    void content_survives_through_a_clipboard_manager()
    {
        QProcess manager;
        manager.start(QStringLiteral(VEXLO_CLIPBOARD_MANAGER), QStringList());
        QVERIFY(manager.waitForStarted());
        QVERIFY(manager.waitForReadyRead(10000));
        QCOMPARE(manager.readLine().trimmed(), QByteArray("ready"));

        const QString text = QStringLiteral("Сохранится после выхода");
        const QString html = QStringLiteral("<b>Сохранится</b>");
        QVERIFY(copy_then_quit({QStringLiteral("text"), text, html}));
        QTRY_VERIFY_WITH_TIMEOUT(manager.canReadLine() || manager.waitForReadyRead(100), 10000);
        QVERIFY(manager.readLine().startsWith("saved"));
        QCOMPARE(QString::fromUtf8(read_target(QStringLiteral("UTF8_STRING"))), text);
        QCOMPARE(QString::fromUtf8(read_target(QStringLiteral("text/html"))), html);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("отчёт.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF");
        file.close();
        QVERIFY(copy_then_quit({QStringLiteral("files"), path}));
        QTRY_VERIFY_WITH_TIMEOUT(manager.canReadLine() || manager.waitForReadyRead(100), 10000);
        QVERIFY(manager.readLine().startsWith("saved"));
        QCOMPARE(read_target(QStringLiteral("x-special/gnome-copied-files")).trimmed(),
            "copy\n" + QUrl::fromLocalFile(path).toEncoded());
        QCOMPARE(read_target(QStringLiteral("text/uri-list")).trimmed(), QUrl::fromLocalFile(path).toEncoded());

        manager.kill();
        manager.waitForFinished(2000);
    }

    void without_a_manager_the_content_goes_with_the_program()
    {
        QVERIFY(copy_then_quit({QStringLiteral("text"), QStringLiteral("gone"), QString()}));
        QVERIFY(read_target(QStringLiteral("UTF8_STRING")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClipboardHandoverX11)
#include "test_clipboard_handover_x11.moc"
