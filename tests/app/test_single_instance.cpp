// The requests of the single-instance channel and the reply texts, answered in process; and the server
// on a real local socket, which serves each connection from its notifications: a silent or slow client
// holds up neither the event loop nor the other clients, and the time limits end its connection.

#include "app/single_instance.h"
#include "platform/local_peer.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QtTest>

#include <memory>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vexlo;

namespace {

QString browser_request(const QByteArray& json, bool padded)
{
    QByteArray encoded = json.toBase64(
        QByteArray::Base64UrlEncoding | (padded ? QByteArray::KeepTrailingEquals : QByteArray::OmitTrailingEquals));
    return QStringLiteral("browser_import|") + QString::fromLatin1(encoded);
}

// A client of the channel that never waits: it connects, may write, and collects what arrives.
struct Client {
    QLocalSocket socket;
    QByteArray received;
    bool hung_up = false;

    explicit Client(const QString& path)
    {
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QLocalSocket::disconnected, [this] { hung_up = true; });
        socket.connectToServer(path);
    }
};

// Without XDG_RUNTIME_DIR, with a private temporary folder standing in for the shared one.
struct NoRuntimeDir {
    test::TempDataHome home;
    QTemporaryDir shared_temp;
    QByteArray saved_tmpdir = qgetenv("TMPDIR");

    NoRuntimeDir()
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(shared_temp.path()));
    }
    ~NoRuntimeDir()
    {
        if (saved_tmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved_tmpdir);
    }
    QString socket_folder() const
    {
        return shared_temp.path() + QStringLiteral("/Vexlo-single-instance-%1").arg(::getuid());
    }
};

constexpr uid_t NOBODY = 65534;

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

    void silent_client_holds_up_nobody()
    {
        test::TempDataHome home;
        SingleInstanceServer server;
        server.set_limits({60000, 15000});
        int activations = 0;
        server.on_activate = [&] { ++activations; };
        QVERIFY(server.listen());

        Client silent(server.server_path());
        QTRY_VERIFY(silent.socket.state() == QLocalSocket::ConnectedState);
        Client second(server.server_path());
        second.socket.write("activate|1.4.50");
        // Served while the first connection still waits for its request.
        QTRY_VERIFY(second.hung_up);
        QCOMPARE(second.received, QByteArray("1.4.50"));
        QCOMPARE(activations, 1);
        QVERIFY(!silent.hung_up);

        // The first client's request arrives late and is answered then.
        silent.socket.write("activate|1.4.49");
        QTRY_VERIFY(silent.hung_up);
        QCOMPARE(silent.received, QByteArray("1.4.50"));
        QCOMPARE(activations, 2);
    }

    void request_limit_answers_what_has_arrived()
    {
        test::TempDataHome home;
        SingleInstanceServer server;
        server.set_limits({20, 15000});
        int activations = 0;
        server.on_activate = [&] { ++activations; };
        QVERIFY(server.listen());

        Client silent(server.server_path()); // nothing arrives: handled like an activation
        QTRY_VERIFY(silent.hung_up);
        QCOMPARE(silent.received, QByteArray("1.4.50"));
        QCOMPARE(activations, 1);
    }

    void browser_import_reply_over_the_socket()
    {
        test::TempDataHome home;
        SingleInstanceServer server;
        server.on_browser_import = [](const QJsonObject& object) {
            return QJsonObject {{"ok", true}, {"name", object.value("name")}};
        };
        QVERIFY(server.listen());
        Client client(server.server_path());
        client.socket.write(browser_request(R"({"name":"Отчёт.pdf"})", false).toUtf8());
        QTRY_VERIFY(client.hung_up);
        const QJsonObject reply = QJsonDocument::fromJson(client.received).object();
        QCOMPARE(reply.value("ok").toBool(), true);
        QCOMPARE(reply.value("name").toString(), QStringLiteral("Отчёт.pdf"));
    }

    void reply_write_limit_drops_a_client_that_does_not_read()
    {
        test::TempDataHome home;
        SingleInstanceServer server;
        server.set_limits({1000, 50});
        // A reply far larger than the socket's buffers, for a client that reads nothing.
        server.on_browser_import = [](const QJsonObject&) {
            return QJsonObject {{"ok", true}, {"blob", QString(8 * 1024 * 1024, QLatin1Char('x'))}};
        };
        QVERIFY(server.listen());
        QLocalSocket client;
        client.setReadBufferSize(1); // stops reading almost at once: the reply cannot be written
        client.connectToServer(server.server_path());
        client.write(browser_request("{}", false).toUtf8());
        const auto served = [&server] { return server.findChildren<QLocalSocket*>().size(); };
        QTRY_COMPARE(served(), 1);
        QTRY_COMPARE(served(), 0); // dropped once the write limit is over
    }

    void client_that_hangs_up_unasked()
    {
        test::TempDataHome home;
        SingleInstanceServer server;
        int activations = 0;
        server.on_activate = [&] { ++activations; };
        QVERIFY(server.listen());
        {
            QLocalSocket client;
            client.connectToServer(server.server_path());
            QVERIFY(client.waitForConnected(1000));
        }
        QTRY_COMPARE(activations, 1);
    }

    void socket_folder_without_runtime_dir_data()
    {
        QTest::addColumn<QString>("in_the_way");
        QTest::addColumn<QString>("reason");
        QTest::newRow("none: created private") << ""
                                               << "";
        QTest::newRow("folder open to others") << "open folder"
                                               << "is open to other users (mode 0755)";
        QTest::newRow("folder of another user") << "foreign folder"
                                                << "belongs to another user (uid 65534)";
        QTest::newRow("plain file") << "file"
                                    << "is not a folder";
        QTest::newRow("symbolic link") << "link"
                                       << "is a symbolic link";
    }

    void socket_folder_without_runtime_dir()
    {
        QFETCH(QString, in_the_way);
        QFETCH(QString, reason);
        NoRuntimeDir environment;
        const QString folder = environment.socket_folder();
        const QByteArray name = QFile::encodeName(folder);
        if (in_the_way == "open folder") {
            QVERIFY(::mkdir(name.constData(), 0755) == 0);
            QVERIFY(::chmod(name.constData(), 0755) == 0);
        } else if (in_the_way == "foreign folder") {
            if (::geteuid() != 0)
                QSKIP("needs root to give a folder to another user");
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            QVERIFY(::chown(name.constData(), NOBODY, NOBODY) == 0);
        } else if (in_the_way == "file") {
            QVERIFY(test::write_file(folder, "in the way"));
        } else if (in_the_way == "link") {
            QVERIFY(QDir().mkpath(environment.shared_temp.path() + "/elsewhere"));
            QVERIFY(QFile::link(environment.shared_temp.path() + "/elsewhere", folder));
        }

        SingleInstanceServer server;
        QCOMPARE(server.server_path(), folder + "/Vexlo-single-instance");
        if (!reason.isEmpty()) {
            QVERIFY(!server.listen());
            QVERIFY2(server.failure().contains(folder + " " + reason), qPrintable(server.failure()));
            QVERIFY(!QFileInfo::exists(server.server_path()));
            return;
        }
        QVERIFY2(server.listen(), qPrintable(server.failure()));
        struct stat info { };
        QVERIFY(::lstat(name.constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        QCOMPARE(info.st_uid, ::getuid());
        // A listener of the same user is reached and answers.
        Client client(server.server_path());
        client.socket.write("activate|1.4.50");
        QTRY_VERIFY(client.hung_up);
        QCOMPARE(client.received, APP_VERSION.toUtf8());
    }

    void listener_of_another_user_is_sent_nothing()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to listen as another user");
        QTemporaryDir shared;
        QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777)));
        const QByteArray path = QFile::encodeName(shared.path() + "/channel");
        int report[2];
        QVERIFY(::pipe(report) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Another user's listener: reports how many bytes the connection brought.
            ::close(report[0]);
            if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)
                ::_exit(2);
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
            if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
                || ::listen(listener, 4) != 0)
                ::_exit(3);
            if (::write(report[1], "L", 1) != 1)
                ::_exit(4);
            const int connection = ::accept(listener, nullptr, nullptr);
            char buffer[256];
            const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
            const char count = char('0' + (got < 0 ? 0 : got > 9 ? 9 : int(got)));
            if (::write(report[1], &count, 1) != 1)
                ::_exit(4);
            ::_exit(0);
        }
        ::close(report[1]);
        char state = 0;
        QCOMPARE(::read(report[0], &state, 1), ssize_t(1));
        QCOMPARE(state, 'L');

        const ProbeResult probe = probe_running_instance(QStringLiteral("1.4.50"), QFile::decodeName(path));
        QVERIFY(probe.foreign_listener);
        QVERIFY(!probe.running);
        char received = 0;
        QCOMPARE(::read(report[0], &received, 1), ssize_t(1));
        QCOMPARE(received, '0'); // the connection was closed before a byte went out
        ::close(report[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void undecodable_bytes_are_dropped()
    {
        QCOMPARE(decode_utf8_lossy("act\xffivate|1"), QStringLiteral("activate|1"));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
