// The browser bridge's system part on Linux: raw standard streams, the detached background start and the
// manifest copies in the browsers' folders.

#include "platform/native_host.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace vexlo;

namespace {

QByteArray pattern(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 131 + 7) & 0xff);
    return out;
}

// Puts one end of a fresh pipe in place of a standard descriptor for the life of the object.
class RedirectedDescriptor {
public:
    explicit RedirectedDescriptor(int target)
        : _target(target)
    {
        std::fflush(stdout);
        _saved = ::dup(target);
        QVERIFY(::pipe(_pipe) == 0);
        QVERIFY(::dup2(target == STDIN_FILENO ? _pipe[0] : _pipe[1], target) >= 0);
        ::close(target == STDIN_FILENO ? _pipe[0] : _pipe[1]);
    }
    ~RedirectedDescriptor()
    {
        ::dup2(_saved, _target);
        ::close(_saved);
        close_other_end();
    }
    // The end this test uses: the writing end for standard input, the reading end for standard output.
    int other_end() const { return _target == STDIN_FILENO ? _pipe[1] : _pipe[0]; }
    void close_other_end()
    {
        if (_other_open)
            ::close(other_end());
        _other_open = false;
    }

private:
    int _target;
    int _saved = -1;
    int _pipe[2] = {-1, -1};
    bool _other_open = true;
};

} // namespace

class TestNativeHostLinux : public QObject {
    Q_OBJECT

private slots:
    void standard_input_is_read_until_the_size_or_its_end()
    {
        RedirectedDescriptor input(STDIN_FILENO);
        const QByteArray data = pattern(300000);
        std::thread writer([&] {
            qsizetype written = 0;
            while (written < data.size()) {
                const ssize_t done = ::write(input.other_end(), data.constData() + written, data.size() - written);
                if (done <= 0)
                    break;
                written += done;
            }
            ::write(input.other_end(), "tail", 4);
            input.close_other_end();
        });
        QByteArray got = read_standard_input(data.size());
        writer.join();
        QCOMPARE(got.size(), data.size());
        QVERIFY(got == data);
        // The writer closed after four more bytes: asking for more returns those four.
        QCOMPARE(read_standard_input(100), QByteArray("tail"));
        QCOMPARE(read_standard_input(4), QByteArray());
        QCOMPARE(read_standard_input(0), QByteArray());
    }

    void standard_output_takes_everything_or_reports_failure()
    {
        const QByteArray data = pattern(200000);
        QByteArray got;
        bool wrote = false;
        {
            RedirectedDescriptor output(STDOUT_FILENO);
            std::thread reader([&] {
                char buffer[8192];
                for (;;) {
                    const ssize_t n = ::read(output.other_end(), buffer, sizeof(buffer));
                    if (n <= 0)
                        break;
                    got.append(buffer, n);
                    if (got.size() >= data.size())
                        break;
                }
            });
            wrote = write_standard_output(data);
            reader.join();
        }
        QVERIFY(wrote);
        QVERIFY(got == data);

        bool wrote_to_closed = true;
        {
            RedirectedDescriptor output(STDOUT_FILENO);
            output.close_other_end();
            const auto previous = std::signal(SIGPIPE, SIG_IGN);
            wrote_to_closed = write_standard_output(pattern(10));
            std::signal(SIGPIPE, previous);
        }
        QVERIFY(!wrote_to_closed);
    }

    void detached_start_runs_in_its_folder_in_a_session_of_its_own()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString report = folder.filePath("report.txt");
        // The streams are looked at before the report's own redirection replaces them.
        const QString script = QStringLiteral("in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); "
                                              "{ pwd; echo \"$in\"; echo \"$out\"; awk '{print $6}' /proc/$$/stat; } "
                                              "> '%1.part' && mv '%1.part' '%1'")
                                   .arg(report);
        QVERIFY(start_detached_background("/bin/sh", {"-c", script}, folder.path()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(report), 20000);
        const QStringList lines = QString::fromUtf8(test::read_file(report)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(QFileInfo(lines[0]).canonicalFilePath(), QFileInfo(folder.path()).canonicalFilePath());
        QCOMPARE(lines[1], QStringLiteral("/dev/null"));
        QCOMPARE(lines[2], QStringLiteral("/dev/null"));
        QVERIFY(lines[3].toLongLong() != long(::getsid(0)));

        QVERIFY(!start_detached_background(folder.filePath("missing-program"), {}));
    }

    void detached_start_inherits_no_other_descriptors()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A descriptor this process leaves open across exec, like a browser's pipe would be.
        int leaked[2];
        QVERIFY(::pipe(leaked) == 0);
        const QString report = folder.filePath("fds.txt");
        // The shell itself keeps a few descriptors of its own; only the two of the pipe matter.
        const QString script = QStringLiteral("{ for n in 0 1 2 %1 %2; do [ -e /proc/$$/fd/$n ] && echo $n; done; "
                                              "true; } > '%3.part' && mv '%3.part' '%3'")
                                   .arg(leaked[0])
                                   .arg(leaked[1])
                                   .arg(report);
        QVERIFY(start_detached_background("/bin/sh", {"-c", script}, folder.path()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(report), 20000);
        ::close(leaked[0]);
        ::close(leaked[1]);
        QCOMPARE(
            QString::fromUtf8(test::read_file(report)).split('\n', Qt::SkipEmptyParts), QStringList({"0", "1", "2"}));
    }

    void manifests_are_copied_only_when_they_differ()
    {
        test::TempDataHome home;
        const QString manifest = home.path("host.json");
        QVERIFY(test::write_file(manifest, R"({"name": "com.vexlo.host", "type": "stdio"})"));
        const QStringList targets = {home.root() + "/config/google-chrome/NativeMessagingHosts/com.vexlo.host.json",
            home.root() + "/config/chromium/NativeMessagingHosts/com.vexlo.host.json",
            home.root() + "/config/microsoft-edge/NativeMessagingHosts/com.vexlo.host.json"};

        NativeHostRegistration result = register_native_messaging_host("com.vexlo.host", manifest);
        QCOMPARE(result.written, 3);
        QVERIFY(result.ok());
        for (const QString& target : targets)
            QCOMPARE(test::read_file(target), test::read_file(manifest));

        const QDateTime before = QFileInfo(targets[0]).lastModified();
        QTest::qWait(20);
        result = register_native_messaging_host("com.vexlo.host", manifest);
        QCOMPARE(result.unchanged, 3);
        QCOMPARE(result.written, 0);
        QVERIFY(result.ok());
        QCOMPARE(QFileInfo(targets[0]).lastModified(), before);

        QVERIFY(test::write_file(targets[1], "stale"));
        result = register_native_messaging_host("com.vexlo.host", manifest);
        QCOMPARE(result.written, 1);
        QCOMPARE(result.unchanged, 2);
        QCOMPARE(test::read_file(targets[1]), test::read_file(manifest));

        QVERIFY(!register_native_messaging_host("com.vexlo.host", home.path("missing.json")).ok());
        QVERIFY(!register_native_messaging_host("../escape", manifest).ok());
        QVERIFY(!register_native_messaging_host("", manifest).ok());
    }
};

QTEST_GUILESS_MAIN(TestNativeHostLinux)
#include "test_native_host_linux.moc"
