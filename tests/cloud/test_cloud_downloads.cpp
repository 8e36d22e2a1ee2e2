// Downloads: service names as opaque path segments, in-memory downloads with their messages, thumbnails
// fetched once at a time, streamed attachments in temporary files of their own that never outlive a
// failure, and the account export saved over its target.
#include "cloud/cloud_sync.h"

#include "reference_service.h"
#include "settings/paths.h"
#include "full_disk.h"
#include "test_env.h"
#include "transfer_test_util.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using namespace vexlo;
using vexlo::test::Device;
using vexlo::test::HostileServer;
using vexlo::test::ReferenceService;

namespace {

QStringList partial_files()
{
    QDir dir(files_dir());
    return dir.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestCloudDownloads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void service_names_are_path_segments_data();
    void service_names_are_path_segments();
    void in_memory_downloads_data();
    void in_memory_downloads();
    void thumbnail_fetched_once_at_a_time();
    void failed_attachment_download_leaves_nothing_data();
    void failed_attachment_download_leaves_nothing();
    void concurrent_downloads_use_their_own_files();
    void export_saved_over_the_target();
    void export_on_a_full_disk_keeps_the_old_file();
    void export_failures_data();
    void export_failures();

private:
    std::unique_ptr<ReferenceService> _service;
    QString _email = QStringLiteral("downloads@example.org");
};

void TestCloudDownloads::initTestCase()
{
    _service = std::make_unique<ReferenceService>();
    QVERIFY(_service->start());
    QVERIFY(!_service->create_account(_email, vexlo::test::TEST_PASSWORD, QString()).isEmpty());
}

void TestCloudDownloads::service_names_are_path_segments_data()
{
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("plain") << "0123abcd.png" << QByteArray("/v1/files/0123abcd.png");
    QTest::newRow("slash and space") << "../a b/c" << QByteArray("/v1/files/..%2Fa%20b%2Fc");
    QTest::newRow("query and fragment") << "x?y#z" << QByteArray("/v1/files/x%3Fy%23z");
    // Never requested: the URL layer would turn them into steps up the path.
    QTest::newRow("dots only") << ".." << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("non-ASCII") << "снимок.png" << QByteArray("/v1/files/%D1%81%D0%BD%D0%B8%D0%BC%D0%BE%D0%BA.png");
}

void TestCloudDownloads::service_names_are_path_segments()
{
    QFETCH(QString, file_name);
    QFETCH(QByteArray, path);
    vexlo::test::TempDataHome home;
    HostileServer server;
    auto device = vexlo::test::offline_device(server.url());
    QSignalSpy received(device->sync.get(), &CloudSync::copy_file_received);
    QSignalSpy errors(device->sync.get(), &CloudSync::operation_error);
    device->sync->download_original_for_copy(file_name);
    if (path.isEmpty()) {
        QVERIFY(errors.wait(10000));
        device->sync->download_attachment_for_copy(file_name, QStringLiteral("x"));
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 2, 10000);
        QCOMPARE(errors.last().at(0).toString(), QStringLiteral("Не удалось скачать файл"));
        QCOMPARE(partial_files(), QStringList());
        QVERIFY(vexlo::test::http_requests(server).isEmpty());
        return;
    }
    QVERIFY(received.wait(10000));
    QCOMPARE(vexlo::test::http_requests(server, "/v1/files").value(0).path, path);
}

void TestCloudDownloads::in_memory_downloads_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // the operation error expected, "" for none
    const QStringList operations {QStringLiteral("live"), QStringLiteral("thumbnail"), QStringLiteral("copy"),
        QStringLiteral("save"), QStringLiteral("multi_copy")};
    for (const QString& operation : operations)
        QTest::addRow("%s ok", qPrintable(operation)) << operation << 200 << "";
    QTest::newRow("live fails silently") << "live" << 404 << "";
    QTest::newRow("thumbnail fails silently") << "thumbnail" << 500 << "";
    QTest::newRow("copy fails") << "copy" << 404 << "Не удалось загрузить оригинал изображения";
    QTest::newRow("save fails") << "save" << 500 << "Не удалось скачать изображение";
    QTest::newRow("multi copy fails") << "multi_copy" << 403 << "Не удалось загрузить одно из изображений";
}

void TestCloudDownloads::in_memory_downloads()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QString, message);
    vexlo::test::TempDataHome home;
    HostileServer server;
    const QByteArray bytes("\x89PNG\r\n\x1a\n-image-", 16);
    server.answer(HostileServer::Response {status, status == 200 ? bytes : QByteArray(R"({"detail":"нет"})"),
        status == 200 ? "image/png" : "application/json"});
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    const QJsonObject event {
        {QStringLiteral("id"), QStringLiteral("c1")}, {QStringLiteral("file_name"), QStringLiteral("f.png")}};
    QSignalSpy errors(&sync, &CloudSync::operation_error);
    std::unique_ptr<QSignalSpy> spy;
    QByteArray expected_path = "/v1/files/f.png";
    if (operation == QLatin1String("live")) {
        spy = std::make_unique<QSignalSpy>(&sync, &CloudSync::file_received);
        sync.transfers().download_file(QStringLiteral("f.png"), QStringLiteral("Телефон"), event);
    } else if (operation == QLatin1String("thumbnail")) {
        spy = std::make_unique<QSignalSpy>(&sync, &CloudSync::thumbnail_received);
        sync.download_thumbnail(QStringLiteral("f.png"), QStringLiteral("Телефон"), event);
        expected_path += "/thumbnail";
    } else if (operation == QLatin1String("copy")) {
        spy = std::make_unique<QSignalSpy>(&sync, &CloudSync::copy_file_received);
        sync.download_original_for_copy(QStringLiteral("f.png"));
    } else if (operation == QLatin1String("save")) {
        spy = std::make_unique<QSignalSpy>(&sync, &CloudSync::save_file_received);
        sync.download_original_for_save(QStringLiteral("f.png"));
    } else {
        spy = std::make_unique<QSignalSpy>(&sync, &CloudSync::multi_copy_file_received);
        sync.download_original_for_multi_copy(QStringLiteral("f.png"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(vexlo::test::http_requests(server, "/v1/files").size(), 1, 10000);
    const auto request = vexlo::test::http_requests(server, "/v1/files").first();
    QCOMPARE(request.path, expected_path);
    QCOMPARE(vexlo::test::header_value(request.headers, "Authorization"),
        "Bearer " + device->settings.cloud_token.toLatin1());
    if (status == 200) {
        QTRY_COMPARE_WITH_TIMEOUT(spy->size(), 1, 10000);
        QCOMPARE(spy->first().at(0).toByteArray(), bytes);
        QCOMPARE(spy->first().at(1).toString(), QStringLiteral("f.png"));
        if (spy->first().size() == 4) {
            QCOMPARE(spy->first().at(2).toString(), QStringLiteral("Телефон"));
            QCOMPARE(spy->first().at(3).toJsonObject(), event);
        }
        QVERIFY(errors.isEmpty());
        return;
    }
    QTest::qWait(100);
    QVERIFY(spy->isEmpty());
    QCOMPARE(errors.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(errors.first().at(0).toString(), message);
    QVERIFY(sync.transfers().thumbnails_running().isEmpty());
}

void TestCloudDownloads::thumbnail_fetched_once_at_a_time()
{
    vexlo::test::TempDataHome home;
    HostileServer server;
    server.answer(HostileServer::Response {200, "thumb", "image/png"});
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    QSignalSpy thumbnails(&sync, &CloudSync::thumbnail_received);
    const QJsonObject event {{QStringLiteral("id"), QStringLiteral("c1")}};
    // Two history pages name the same image; a clip without id is known by its file name.
    sync.download_thumbnail(QStringLiteral("a.png"), QString(), event);
    sync.download_thumbnail(QStringLiteral("a.png"), QString(), event);
    sync.download_thumbnail(QStringLiteral("b.png"), QString(), QJsonObject());
    sync.download_thumbnail(QStringLiteral("b.png"), QString(), QJsonObject());
    QCOMPARE(sync.transfers().thumbnails_running(), (QSet<QString> {QStringLiteral("c1"), QStringLiteral("b.png")}));
    QTRY_COMPARE_WITH_TIMEOUT(thumbnails.size(), 2, 10000);
    QVERIFY(sync.transfers().thumbnails_running().isEmpty());
    // Once the first fetch has ended, the thumbnail may be asked for again.
    sync.download_thumbnail(QStringLiteral("a.png"), QString(), event);
    QTRY_COMPARE_WITH_TIMEOUT(thumbnails.size(), 3, 10000);
    QCOMPARE(vexlo::test::http_requests(server, "/v1/files").size(), 3);
}

void TestCloudDownloads::failed_attachment_download_leaves_nothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("body_bytes");
    QTest::addColumn<bool>("full_disk");
    QTest::newRow("refused after a long body") << 500 << 300000 << false;
    QTest::newRow("not found") << 404 << 20 << false;
    QTest::newRow("full disk") << 200 << 300000 << true;
}

void TestCloudDownloads::failed_attachment_download_leaves_nothing()
{
    QFETCH(int, status);
    QFETCH(int, body_bytes);
    QFETCH(bool, full_disk);
    vexlo::test::TempDataHome home;
    vexlo::test::FullDisk disk(files_dir());
    if (full_disk)
        disk.fill();
    HostileServer server;
    server.answer(HostileServer::Response {status, QByteArray(body_bytes, 'e'), "application/octet-stream"});
    auto device = vexlo::test::offline_device(server.url());
    CloudSync& sync = *device->sync;
    QSignalSpy saved(&sync, &CloudSync::save_attachment_received);
    QSignalSpy errors(&sync, &CloudSync::operation_error);
    sync.download_attachment_for_save(QStringLiteral("f.pdf"), QStringLiteral("Договор.pdf"));
    QCOMPARE(partial_files().size(), 1); // created at once, in the attachment folder
    QVERIFY(errors.wait(10000));
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Не удалось скачать файл"));
    QVERIFY(saved.isEmpty());
    QCOMPARE(partial_files(), QStringList());
}

void TestCloudDownloads::export_on_a_full_disk_keeps_the_old_file()
{
    vexlo::test::TempDataHome home;
    Device device(_service->url());
    QVERIFY(device.sign_in(_email));
    QSignalSpy ready(device.sync.get(), &CloudSync::export_ready);
    QSignalSpy errors(device.sync.get(), &CloudSync::operation_error);
    const QString folder = home.root() + QStringLiteral("/exports");
    vexlo::test::FullDisk disk(folder);
    const QString target = folder + QStringLiteral("/vexlo-export.zip");
    QVERIFY(vexlo::test::write_file(target, QByteArray("old export")));
    disk.fill();
    device.sync->download_export(target);
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 10000);
    disk.free_space();
    QVERIFY(ready.isEmpty());
    QCOMPARE(vexlo::test::read_file(target), QByteArray("old export"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"vexlo-export.zip"});

    device.sync->download_export(target);
    QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || errors.size() > 1, 10000);
    QVERIFY2(errors.size() == 1, qPrintable(errors.last().at(0).toString()));
    QVERIFY(vexlo::test::read_file(target).startsWith("PK\x03\x04"));
}

void TestCloudDownloads::concurrent_downloads_use_their_own_files()
{
    vexlo::test::TempDataHome home;
    Device device(_service->url());
    QVERIFY(device.sign_in(_email));
    const QString source = home.path(QStringLiteral("files/data.bin"));
    QByteArray content(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 131) >> 3);
    QVERIFY(vexlo::test::write_file(source, content));
    QSignalSpy uploaded(device.sync.get(), &CloudSync::attachment_received);
    device.sync->send_attachment(source, vexlo::test::media_upload(QStringLiteral("d")));
    QVERIFY(uploaded.wait(10000));
    const QString file_name = uploaded.first().at(0).toJsonObject().value(QLatin1String("file_name")).toString();

    QSignalSpy copies(device.sync.get(), &CloudSync::copy_attachment_received);
    QSignalSpy saves(device.sync.get(), &CloudSync::save_attachment_received);
    device.sync->download_attachment_for_copy(file_name, QStringLiteral("data.bin"));
    device.sync->download_attachment_for_save(file_name, QStringLiteral("data.bin"));
    QCOMPARE(partial_files().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(copies.size() == 1 && saves.size() == 1, 10000);
    const QString first = copies.first().at(0).toString();
    const QString second = saves.first().at(0).toString();
    QVERIFY(first != second);
    QCOMPARE(copies.first().at(1).toString(), file_name);
    QCOMPARE(copies.first().at(2).toString(), QStringLiteral("data.bin"));
    QCOMPARE(vexlo::test::read_file(first), content);
    QCOMPARE(vexlo::test::read_file(second), content);
}

void TestCloudDownloads::export_saved_over_the_target()
{
    vexlo::test::TempDataHome home;
    Device device(_service->url());
    QVERIFY(device.sign_in(_email));
    QSignalSpy ready(device.sync.get(), &CloudSync::export_ready);
    QSignalSpy errors(device.sync.get(), &CloudSync::operation_error);
    // A folder that does not exist yet.
    const QString target = home.root() + QStringLiteral("/новая папка/глубже/vexlo-export.zip");
    device.sync->download_export(target);
    QVERIFY(ready.wait(10000));
    QCOMPARE(ready.first().at(0).toString(), target);
    QVERIFY(vexlo::test::read_file(target).startsWith("PK\x03\x04"));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".part")));

    // An existing file is replaced.
    QVERIFY(vexlo::test::write_file(target, QByteArray("old content")));
    device.sync->download_export(target);
    QVERIFY(ready.wait(10000));
    QVERIFY(vexlo::test::read_file(target).startsWith("PK\x03\x04"));
    QVERIFY(errors.isEmpty());

    // An empty path asks for nothing.
    device.sync->download_export(QString());
    QTest::qWait(100);
    QCOMPARE(ready.size(), 2);
}

void TestCloudDownloads::export_failures_data()
{
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused by the service") << false << "Экспорт временно недоступен";
    QTest::newRow("folder under a file") << true << "Не удалось создать файл экспорта";
}

void TestCloudDownloads::export_failures()
{
    QFETCH(bool, unwritable);
    QFETCH(QString, message);
    vexlo::test::TempDataHome home;
    Device device(_service->url());
    QVERIFY(device.sign_in(_email));
    QSignalSpy ready(device.sync.get(), &CloudSync::export_ready);
    QSignalSpy errors(device.sync.get(), &CloudSync::operation_error);
    QString target = home.root() + QStringLiteral("/export.zip");
    if (unwritable) {
        QVERIFY(vexlo::test::write_file(home.root() + QStringLiteral("/plain-file"), "x"));
        target = home.root() + QStringLiteral("/plain-file/export.zip");
    } else {
        QVERIFY(_service->fail_next(1, 503, QStringLiteral("/v1/account/export"), message));
    }
    device.sync->download_export(target);
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 10000);
    QCOMPARE(errors.first().at(0).toString(), message);
    QVERIFY(ready.isEmpty());
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".part")));
}

QTEST_MAIN(TestCloudDownloads)
#include "test_cloud_downloads.moc"
