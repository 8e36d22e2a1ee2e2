// Every file the program writes, on a disk that is full: the write reports failure, the file that was
// there stays whole (or nothing appears where there was none), no temporary file is left behind, and
// the same write succeeds once space returns.
#include "cloud/account_key.h"
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "controller/copy_actions.h"
#include "controller/interface_sounds.h"
#include "cloud_test_util.h"
#include "full_disk.h"
#include "history/image_files.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vexlo;
using vexlo::test::fake_token;

namespace {

// One writer: writes its new content and returns the path written, or an empty path on failure.
using Writer = std::function<QString()>;

const QByteArray OLD_BYTES = QByteArray(3000, 'o');
const QByteArray NEW_BYTES = QByteArray(5000, 'n');

// The offline cloud client the outbox needs (signed out: the "local" queue).
struct OfflineCloud {
    Settings settings;
    CloudRequests requests {settings};
    CloudSession session {settings, requests};
    CloudOutbox outbox {session};
};

} // namespace

Q_DECLARE_METATYPE(Writer)

class TestFullDisk : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _home = std::make_unique<test::TempDataHome>();
        _cloud = std::make_unique<OfflineCloud>();
        // The whole data folder lies on the disk that fills up.
        _disk = std::make_unique<test::FullDisk>(_home->data_dir());
    }

    void cleanup()
    {
        _disk.reset();
        _cloud.reset();
        _home.reset();
    }

    void writers_keep_what_was_there_data()
    {
        QTest::addColumn<QString>("target"); // the file the writer replaces, relative to the data folder
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QByteArray>("written"); // what it holds after a successful write
        QTest::addColumn<Writer>("write");

        QTest::newRow("image file") << "images/picture.png" << true << NEW_BYTES << Writer([this] {
            const QString path = _home->path("images/picture.png");
            return write_file_atomically(path, NEW_BYTES) ? path : QString();
        });
        const QByteArray queue = R"([{"digest":"a","kind":"text"},{"digest":"b","kind":"text"}])";
        QTest::newRow("outbox and its backup") << "outbox.json" << true << queue << Writer([this, queue] {
            _cloud->outbox.write(QJsonDocument::fromJson(queue).array());
            const QString path = _cloud->outbox.path();
            return test::read_file(path) == queue ? path : QString();
        });
        const QString cached
            = QString::fromLatin1(QCryptographicHash::hash(NEW_BYTES, QCryptographicHash::Sha256).toHex());
        QTest::newRow("downloaded original")
            << "images/" + cached + ".jpg" << false << NEW_BYTES
            << Writer([] { return CopyActions::cache_original_image(NEW_BYTES, QStringLiteral("photo.jpg")); });
        // The protected form differs from run to run: only its taking the old file's place is checked.
        QTest::newRow("account key") << "key-acc-1.bin" << true << QByteArray() << Writer([this] {
            const QString token = fake_token(QStringLiteral("acc-1"), QStringLiteral("dev-1"));
            return save_account_key(token, encode_account_key(QByteArray(32, 'k'))) ? _home->path("key-acc-1.bin")
                                                                                    : QString();
        });
        QTest::newRow("interface sound") << "sounds/copy.wav" << false << ui_sound_wav(UiSound::copy)
                                         << Writer([] { return write_ui_sound_file(UiSound::copy); });
    }

    void writers_keep_what_was_there()
    {
        QFETCH(QString, target);
        QFETCH(bool, existed);
        QFETCH(QByteArray, written);
        QFETCH(Writer, write);
        const QString path = _home->path(target);
        const QString folder = QFileInfo(path).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        if (existed)
            QVERIFY(test::write_file(path, OLD_BYTES));
        if (target == "outbox.json")
            QVERIFY(test::write_file(path + ".bak", "[]"));
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

        _disk->fill();
        const QString written_path = write();
        QVERIFY2(written_path.isEmpty(), qPrintable(written_path));
        _disk->free_space();
        if (existed)
            QCOMPARE(test::read_file(path), OLD_BYTES);
        else
            QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
        if (target == "outbox.json") {
            QCOMPARE(test::read_file(path + ".bak"), QByteArray("[]"));
            QCOMPARE(_cloud->outbox.read().size(), 0); // the old file is not JSON of an array: read as empty
        }

        QCOMPARE(write(), path);
        if (written.isEmpty())
            QVERIFY(!test::read_file(path).isEmpty() && test::read_file(path) != OLD_BYTES);
        else
            QCOMPARE(test::read_file(path), written);
        if (target == "outbox.json")
            QCOMPARE(test::read_file(path + ".bak"), OLD_BYTES);
    }

    void downloaded_attachment_takes_the_place_of_the_old_file()
    {
        // The download is complete beside its target before the disk fills: it moves in without a copy.
        const QString old_file = _home->path("files/report.pdf");
        const QString temporary = _home->path("files/.download-1.part");
        QVERIFY(test::write_file(old_file, OLD_BYTES));
        QVERIFY(test::write_file(temporary, NEW_BYTES));
        _disk->fill();
        QCOMPARE(CopyActions::take_downloaded_attachment(temporary, "f1", "report.pdf"), old_file);
        _disk->free_space();
        QCOMPARE(test::read_file(old_file), NEW_BYTES);
        QVERIFY(!QFileInfo::exists(temporary));
    }

private:
    std::unique_ptr<test::TempDataHome> _home;
    std::unique_ptr<OfflineCloud> _cloud;
    std::unique_ptr<test::FullDisk> _disk;
};

QTEST_GUILESS_MAIN(TestFullDisk)
#include "test_full_disk.moc"
