#include "settings/owner_key.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QtTest>

using namespace vexlo;

namespace {

QString token_with(const QByteArray& payload, bool padded = false)
{
    QByteArray encoded = payload.toBase64(
        QByteArray::Base64UrlEncoding | (padded ? QByteArray::KeepTrailingEquals : QByteArray::OmitTrailingEquals));
    return QString::fromLatin1(encoded) + QStringLiteral(".sig");
}

} // namespace

class TestOwnerKey : public QObject {
    Q_OBJECT

private slots:
    void owner_key_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("owner");
        QTest::newRow("empty") << QString() << "local";
        QTest::newRow("plain id") << token_with(R"({"u":"3f2a-99","d":"x","exp":1})") << "3f2a-99";
        QTest::newRow("padded") << token_with(R"({"u":"ab"})", true) << "ab";
        QTest::newRow("upper case and other letters") << token_with(R"({"u":"AB-Cz_9/../Q"})") << "ab-c9";
        QTest::newRow("no dot") << token_with(R"({"u":"ff"})").section('.', 0, 0) << "ff";
        QTest::newRow("nothing usable") << token_with(R"({"u":"xyz"})") << "local";
        QTest::newRow("no u") << token_with(R"({"d":"abc"})") << "local";
        QTest::newRow("array") << token_with(R"(["u"])") << "local";
        QTest::newRow("not base64") << "!!!.sig"
                                    << "local";
        QTest::newRow("not json") << token_with("abc") << "local";
    }

    void owner_key()
    {
        QFETCH(QString, token);
        QFETCH(QString, owner);
        QCOMPARE(account_owner_key(token), owner);
    }

    void paths_follow_the_owner_and_the_data_directory()
    {
        test::TempDataHome home;
        QCOMPARE(data_dir(), home.data_dir());
        QCOMPARE(owner_history_path("local"), home.path("history.sqlite3"));
        QCOMPARE(owner_history_path(""), home.path("history.sqlite3"));
        QCOMPARE(owner_history_path("ab-1"), home.path("history-ab-1.sqlite3"));
        QCOMPARE(owner_outbox_path("local"), home.path("outbox.json"));
        QCOMPARE(owner_outbox_path("ab-1"), home.path("outbox-ab-1.json"));
        QCOMPARE(owner_migration_file(), home.path("history-owner-migration.json"));
    }

    void data_directory_without_local_app_data()
    {
        test::TempDataHome home;
        qunsetenv("LOCALAPPDATA");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.root() + "/xdg"));
        QCOMPARE(data_dir(), home.root() + "/xdg/Vexlo");
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(data_dir(), QDir::homePath() + "/.local/share/Vexlo");
    }
};

QTEST_GUILESS_MAIN(TestOwnerKey)
#include "test_owner_key.moc"
