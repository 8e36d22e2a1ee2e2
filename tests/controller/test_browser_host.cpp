// The browsers' registration of the extension's native-messaging host, and the extension shipped with it.

#include "controller/browser_host.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace vexlo;

namespace {

QJsonObject json_file(const QString& path)
{
    return QJsonDocument::fromJson(test::read_file(path)).object();
}

QString extension_file(const QString& name)
{
    return QStringLiteral(VEXLO_SOURCE_DIR "/browser-extension/") + name;
}

} // namespace

class TestBrowserHost : public QObject {
    Q_OBJECT

private slots:
    void init() { _home = std::make_unique<test::TempDataHome>(); }
    void cleanup() { _home.reset(); }

    void manifest_names_the_executable_and_only_the_shipped_extension()
    {
        const QJsonObject manifest = QJsonDocument::fromJson(native_host_manifest("/opt/Vexlo/vexlo")).object();
        QCOMPARE(manifest.keys(), QStringList({"allowed_origins", "description", "name", "path", "type"}));
        QCOMPARE(manifest.value("name").toString(), QStringLiteral("vexlo.browser_bridge"));
        QCOMPARE(manifest.value("path").toString(), QStringLiteral("/opt/Vexlo/vexlo"));
        QCOMPARE(manifest.value("type").toString(), QStringLiteral("stdio"));
        QCOMPARE(manifest.value("allowed_origins").toArray(),
            QJsonArray({"chrome-extension://menpdibjifkbcchafjcaifehmfnbhjfe/"}));
        QVERIFY(!manifest.value("description").toString().isEmpty());
    }

    void manifests_land_in_each_browser_folder_and_are_rewritten_only_when_they_differ()
    {
        const QString config = _home->root() + "/config";
        const QStringList places {config + "/google-chrome/NativeMessagingHosts/vexlo.browser_bridge.json",
            config + "/chromium/NativeMessagingHosts/vexlo.browser_bridge.json",
            config + "/microsoft-edge/NativeMessagingHosts/vexlo.browser_bridge.json"};
        const NativeHostRegistration first = register_browser_host("/opt/Vexlo/vexlo");
        QCOMPARE(first.written, 3);
        QCOMPARE(first.failed, 0);
        QCOMPARE(native_host_manifest_file(), data_dir() + "/vexlo.browser_bridge.json");
        QCOMPARE(test::read_file(native_host_manifest_file()), native_host_manifest("/opt/Vexlo/vexlo"));
        for (const QString& place : places)
            QCOMPARE(test::read_file(place), native_host_manifest("/opt/Vexlo/vexlo"));

        // The same executable again touches nothing.
        const QDateTime written = QFileInfo(places[1]).lastModified();
        const NativeHostRegistration again = register_browser_host("/opt/Vexlo/vexlo");
        QCOMPARE(again.written, 0);
        QCOMPARE(again.unchanged, 3);
        QCOMPARE(QFileInfo(places[1]).lastModified(), written);

        // A moved executable rewrites them all.
        const NativeHostRegistration moved = register_browser_host("/home/u/Vexlo/vexlo");
        QCOMPARE(moved.written, 3);
        for (const QString& place : places)
            QCOMPARE(json_file(place).value("path").toString(), QStringLiteral("/home/u/Vexlo/vexlo"));
    }

    void a_folder_that_cannot_be_written_is_skipped()
    {
        // A file where the browser's folder would be.
        QVERIFY(test::write_file(_home->root() + "/config/chromium", "not a folder"));
        const NativeHostRegistration result = register_browser_host("/opt/Vexlo/vexlo");
        QCOMPARE(result.failed, 1);
        QCOMPARE(result.written, 2);
        QVERIFY(QFile::exists(_home->root() + "/config/microsoft-edge/NativeMessagingHosts/vexlo.browser_bridge.json"));
    }

    void shipped_extension_has_the_registered_id_and_narrow_permissions()
    {
        const QJsonObject manifest = json_file(extension_file("manifest.json"));
        QCOMPARE(manifest.value("manifest_version").toInt(), 3);
        // The id is the public key's SHA-256, its first 32 hexadecimal digits written with the letters a–p.
        const QByteArray key = QByteArray::fromBase64(manifest.value("key").toString().toLatin1());
        QVERIFY(!key.isEmpty());
        const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
        QString id;
        for (const char digit : digest)
            id += QChar('a' + QByteArray(1, digit).toInt(nullptr, 16));
        QCOMPARE(id, BROWSER_EXTENSION_ID);

        QCOMPARE(manifest.value("permissions").toArray(),
            QJsonArray({"activeTab", "declarativeContent", "downloads", "nativeMessaging"}));
        QVERIFY(!manifest.contains("host_permissions"));
        QVERIFY(!manifest.contains("content_scripts"));
        QVERIFY(test::read_file(extension_file("background.js"))
                    .contains("const HOST_NAME = \"" + NATIVE_HOST_NAME.toUtf8() + "\";"));
        // Everything the extension runs is in its folder.
        for (const QString& name : QDir(extension_file("")).entryList(QDir::Files))
            QVERIFY2(!test::read_file(extension_file(name)).contains("<script src=\"http"), qPrintable(name));
    }

private:
    std::unique_ptr<test::TempDataHome> _home;
};

QTEST_GUILESS_MAIN(TestBrowserHost)
#include "test_browser_host.moc"
