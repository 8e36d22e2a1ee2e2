// The running application's half of the browser bridge: a PDF handed over by the extension is cached by its
// digest, added (or re-copied) as an attachment, offered for upload and put on the clipboard.

#include "controller/browser_pdf_import.h"
#include "history/history_store.h"
#include "platform/fake/fake_clipboard_writer.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;

namespace {

QByteArray pdf_bytes(int leading = 0, const QByteArray& body = "1 0 obj << >> endobj\n%%EOF\n")
{
    return QByteArray(leading, ' ') + "%PDF-1.4\n" + body;
}

QString cached_path(const QByteArray& content)
{
    return files_dir() + "/browser-" + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + ".pdf";
}

} // namespace

class TestBrowserPdfImport : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        _settings = std::make_unique<Settings>();
        _settings->device_name = QStringLiteral("Ноутбук");
        _store = std::make_unique<HistoryStore>();
        _writer = std::make_unique<FakeClipboardWriter>();
        _import = std::make_unique<BrowserPdfImport>(*_store, *_settings, *_writer);
        _import->hooks.start_attachment_upload = [this](const ClipItemPtr& item) { _uploads << item->content; };
        _import->hooks.max_attachment_bytes = [this] { return _limit; };
        _import->hooks.show_local_attachment_warning
            = [this](const ClipItemPtr& item) { _warnings << item->original_name; };
        _uploads.clear();
        _warnings.clear();
        _limit = 104857600;
    }

    void cleanup()
    {
        _import.reset();
        _writer.reset();
        _store.reset();
        _settings.reset();
        _home.reset();
    }

    void import_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QString>("given_name"); // "-" leaves "name" out
        QTest::addColumn<QString>("expected"); // the display name, or the error after the common prefix

        QTest::newRow("plain") << pdf_bytes() << "report.pdf"
                               << "Отчёт.pdf"
                               << "Отчёт.pdf";
        QTest::newRow("name without extension") << pdf_bytes() << "a.pdf"
                                                << "Счёт"
                                                << "Счёт.pdf";
        QTest::newRow("upper-case extension stays") << pdf_bytes() << "a.pdf"
                                                    << "SCAN.PDF"
                                                    << "SCAN.PDF";
        QTest::newRow("name with folders") << pdf_bytes() << "a.pdf"
                                           << "/tmp/x/inner.pdf"
                                           << "inner.pdf";
        QTest::newRow("no name: the file's") << pdf_bytes() << "download (1).pdf"
                                             << "-"
                                             << "download (1).pdf";
        QTest::newRow("empty name: the file's") << pdf_bytes() << "file"
                                                << ""
                                                << "file.pdf";
        QTest::newRow("marker ending at byte 1024") << pdf_bytes(1019) << "late.pdf"
                                                    << "-"
                                                    << "late.pdf";
        QTest::newRow("marker at byte 1000") << pdf_bytes(1000) << "late.pdf"
                                             << "-"
                                             << "late.pdf";
        QTest::newRow("marker at byte 1030") << pdf_bytes(1030) << "later.pdf"
                                             << "-"
                                             << "!Открытый документ не является PDF";
        QTest::newRow("marker cut at the window") << pdf_bytes(1020) << "cut.pdf"
                                                  << "-"
                                                  << "!Открытый документ не является PDF";
        QTest::newRow("HTML saved as .pdf") << QByteArray("<!doctype html><html><body>404</body></html>") << "error.pdf"
                                            << "-"
                                            << "!Открытый документ не является PDF";
        QTest::newRow("empty file") << QByteArray() << "empty.pdf"
                                    << "-"
                                    << "!Открытый документ не является PDF";
    }

    void import()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, file_name);
        QFETCH(QString, given_name);
        QFETCH(QString, expected);
        const QString source = _home->path("Downloads/" + file_name);
        QVERIFY(test::write_file(source, content));
        QJsonObject request {{"action", "import_pdf"}, {"path", source}};
        if (given_name != "-")
            request.insert("name", given_name);
        QSignalSpy balloons(_import.get(), &BrowserPdfImport::balloon_requested);
        QSignalSpy refreshes(_import.get(), &BrowserPdfImport::history_changed);

        const QJsonObject reply = _import->import_browser_pdf(request);

        if (expected.startsWith('!')) {
            QCOMPARE(reply.value("ok").toBool(true), false);
            QCOMPARE(reply.value("error").toString(), "Не удалось добавить PDF: " + expected.mid(1));
            QVERIFY(_store->items.isEmpty());
            QVERIFY(_writer->writes.empty());
            QCOMPARE(balloons.count(), 0);
            QVERIFY(!QDir(files_dir()).exists() || QDir(files_dir()).isEmpty());
            return;
        }
        const QString target = cached_path(content);
        QCOMPARE(reply, (QJsonObject {{"ok", true}, {"duplicate", false}, {"name", expected}, {"local_path", target}}));
        QCOMPARE(test::read_file(target), content);
        QVERIFY(!QFile::exists(target.chopped(4) + ".part"));
        QCOMPARE(QFileInfo(target).lastModified(), QFileInfo(source).lastModified());
        QCOMPARE(_store->items.size(), 1);
        QCOMPARE(_store->items.first()->kind, ClipKind::attachment);
        QCOMPARE(_store->items.first()->original_name, expected);
        QCOMPARE(_store->items.first()->source_device, QStringLiteral("Ноутбук"));
        QCOMPARE(_uploads, QStringList({target}));
        QVERIFY(_writer->last().kind == FakeClipboardWriter::Write::Kind::files);
        QCOMPARE(_writer->last().paths, QStringList({target}));
        QVERIFY(_writer->ignoring());
        QCOMPARE(refreshes.count(), 1);
        QCOMPARE(balloons.count(), 1);
        QCOMPARE(balloons.first().at(0).toString(), QStringLiteral("Vexlo"));
        QCOMPARE(balloons.first().at(1).toString(), expected + " добавлен и готов к вставке");
        QCOMPARE(balloons.first().at(2).toInt(), 2200);
    }

    void same_pdf_twice_is_one_entry_copied_again()
    {
        const QByteArray content = pdf_bytes(0, QByteArray(3 * 1048576 + 17, 'x')); // hashed in several pieces
        QVERIFY(test::write_file(_home->path("a/one.pdf"), content));
        QVERIFY(test::write_file(_home->path("b/one.pdf"), content));
        const QJsonObject first
            = _import->import_browser_pdf({{"action", "import_pdf"}, {"path", _home->path("a/one.pdf")}});
        QCOMPARE(first.value("duplicate").toBool(true), false);
        _store->items.first()->server_id = QStringLiteral("srv-1"); // uploaded meanwhile
        QSignalSpy balloons(_import.get(), &BrowserPdfImport::balloon_requested);

        const QJsonObject second
            = _import->import_browser_pdf({{"action", "import_pdf"}, {"path", _home->path("b/one.pdf")}});

        QCOMPARE(second.value("ok").toBool(), true);
        QCOMPARE(second.value("duplicate").toBool(), true);
        QCOMPARE(second.value("local_path").toString(), cached_path(content));
        QCOMPARE(_store->items.size(), 1);
        QCOMPARE(QDir(files_dir()).entryList(QDir::Files), QStringList({QFileInfo(cached_path(content)).fileName()}));
        QCOMPARE(_uploads.size(), 1); // an entry with a server id is not sent again
        QCOMPARE(_writer->writes.size(), std::size_t(2));
        QCOMPARE(balloons.count(), 1);
        QCOMPARE(balloons.first().at(1).toString(), QStringLiteral("one.pdf уже был в Vexlo и снова скопирован"));
    }

    void a_pdf_above_the_service_limit_stays_local_with_a_warning()
    {
        _limit = 100;
        const QByteArray content = pdf_bytes(0, QByteArray(500, 'y'));
        QVERIFY(test::write_file(_home->path("big.pdf"), content));
        const QJsonObject reply
            = _import->import_browser_pdf({{"action", "import_pdf"}, {"path", _home->path("big.pdf")}});
        QCOMPARE(reply.value("ok").toBool(), true);
        QVERIFY(_uploads.isEmpty());
        QCOMPARE(_warnings, QStringList({"big.pdf"}));
        QCOMPARE(_store->items.size(), 1);
    }

    void paths_that_are_no_file_fail()
    {
        QVERIFY(QDir().mkpath(_home->path("folder.pdf")));
        const QJsonObject folder
            = _import->import_browser_pdf({{"action", "import_pdf"}, {"path", _home->path("folder.pdf")}});
        QCOMPARE(folder.value("error").toString(), QStringLiteral("Не удалось добавить PDF: Файл не найден"));

        const QJsonObject missing
            = _import->import_browser_pdf({{"action", "import_pdf"}, {"path", _home->path("gone.pdf")}});
        QCOMPARE(missing.value("ok").toBool(true), false);
        QVERIFY(missing.value("error").toString().startsWith("Не удалось добавить PDF: "));
        QVERIFY(missing.value("error").toString().size() > QString("Не удалось добавить PDF: ").size());

        const QJsonObject no_path = _import->import_browser_pdf({{"action", "import_pdf"}});
        QCOMPARE(no_path.value("ok").toBool(true), false);
        QVERIFY(_store->items.isEmpty());
        QVERIFY(_writer->writes.empty());
    }

    void a_clipboard_refusing_files_gets_the_file_url()
    {
        struct NoFiles : FakeClipboardWriter {
            bool put_files(const QStringList&, const QString&) override { return false; }
        };
        _writer = std::make_unique<NoFiles>();
        _import = std::make_unique<BrowserPdfImport>(*_store, *_settings, *_writer);
        QVERIFY(test::write_file(_home->path("a.pdf"), pdf_bytes()));
        const QJsonObject reply
            = _import->import_browser_pdf({{"action", "import_pdf"}, {"path", _home->path("a.pdf")}});
        QCOMPARE(reply.value("ok").toBool(), true);
        QVERIFY(_writer->last().kind == FakeClipboardWriter::Write::Kind::mime);
        QCOMPARE(_writer->last().mime->urls(), QList<QUrl>({QUrl::fromLocalFile(cached_path(pdf_bytes()))}));
    }

private:
    std::unique_ptr<test::TempDataHome> _home;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<FakeClipboardWriter> _writer;
    std::unique_ptr<BrowserPdfImport> _import;
    QStringList _uploads;
    QStringList _warnings;
    qint64 _limit = 0;
};

QTEST_GUILESS_MAIN(TestBrowserPdfImport)
#include "test_browser_pdf_import.moc"
