// Revealing a file on the session bus: a stand-in file manager of the suite registers
// org.freedesktop.FileManager1 and receives the file's URL; without one, the folder is opened with the
// desktop's handler (caught here through Qt's URL handler hook).

#include "platform/file_reveal.h"
#include "test_env.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace vexlo;

class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& startup_id)
    {
        Q_UNUSED(startup_id);
        shown.append(uris);
    }
};

class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class TestFileRevealLinux : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the tests run inside a session bus");
        QVERIFY(_dir.isValid());
        _file = QDir(_dir.path()).filePath(QStringLiteral("отчёт 1.pdf"));
        QVERIFY(test::write_file(_file, "%PDF"));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &_catcher, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void the_file_manager_shows_the_file()
    {
        // The stand-in lives on a connection of its own, as another program would.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fm"));
        FileManagerStandIn manager;
        QVERIFY(bus.registerObject(
            QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        auto reveal = open_file_reveal();
        QVERIFY(reveal->available());
        QVERIFY(reveal->reveal(_file));
        QTRY_COMPARE(manager.shown.size(), 1);
        QCOMPARE(manager.shown.first(), QStringList {QUrl::fromLocalFile(_file).toString()});
        QCOMPARE(_catcher.opened.size(), 0);

        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
    }

    void without_a_file_manager_the_folder_opens()
    {
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.FileManager1")));
        auto reveal = open_file_reveal();
        QVERIFY(reveal->reveal(_file));
        QTRY_COMPARE(_catcher.opened.size(), 1);
        QCOMPARE(_catcher.opened.first(), QUrl::fromLocalFile(_dir.path()));
    }

    void missing_files_and_folders_are_not_revealed()
    {
        auto reveal = open_file_reveal();
        _catcher.opened.clear();
        QVERIFY(!reveal->reveal(QDir(_dir.path()).filePath(QStringLiteral("gone.pdf"))));
        QVERIFY(!reveal->reveal(_dir.path()));
        QVERIFY(!reveal->reveal(QString()));
        QCOMPARE(_catcher.opened.size(), 0);
    }

private:
    QTemporaryDir _dir;
    QString _file;
    UrlCatcher _catcher;
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestFileRevealLinux test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_file_reveal_linux.moc"
