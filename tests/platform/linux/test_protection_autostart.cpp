// Data protection through the session's real Secret Service, and the freedesktop autostart entry.

#include "common/aead.h"
#include "platform/autostart.h"
#include "platform/data_protection.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QtTest>

using namespace vexlo;

class TestProtectionAutostart : public QObject {
    Q_OBJECT

private slots:
    void protected_bytes_round_trip_and_carry_no_clear_text()
    {
        const QByteArray secret = QByteArray("token-") + QByteArray(300, 'z') + QByteArray("\0\xff", 2);
        QString error;
        const auto blob = protect_secret(secret, &error);
        QVERIFY2(blob, qPrintable(error));
        QVERIFY(!blob->contains("token-"));
        QCOMPARE(blob->size(), 1 + AEAD_NONCE_BYTES + secret.size() + AEAD_TAG_BYTES);
        QCOMPARE(unprotect_secret(*blob).value_or(QByteArray()), secret);
        // Two protections of the same bytes differ (fresh nonce).
        QVERIFY(*protect_secret(secret) != *blob);
    }

    void damaged_or_foreign_blobs_are_refused_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("version byte") << 0;
        QTest::newRow("nonce") << 3;
        QTest::newRow("ciphertext") << 20;
        QTest::newRow("tag") << -1;
    }

    void damaged_or_foreign_blobs_are_refused()
    {
        QFETCH(int, position);
        auto blob = protect_secret("secret token").value();
        const int at = position < 0 ? int(blob.size()) - 1 : position;
        blob[at] = char(blob.at(at) ^ 0x40);
        QString error;
        QVERIFY(!unprotect_secret(blob, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!unprotect_secret(QByteArray("short")));
    }

    void autostart_entry_is_written_read_and_removed()
    {
        test::TempDataHome home;
        const QString file = home.root() + "/config/autostart/vexlo.desktop";
        QVERIFY(!is_autostart_enabled());
        set_autostart(true);
        QVERIFY(is_autostart_enabled());
        const QByteArray entry = test::read_file(file);
        QVERIFY(entry.contains("[Desktop Entry]"));
        QVERIFY(entry.contains(("Exec=" + executable_command()).toUtf8()));
        QVERIFY(executable_command().startsWith('"' + QCoreApplication::applicationFilePath() + '"'));
        QVERIFY(executable_command().endsWith("\" --background"));

        // An entry without a command does not count.
        QVERIFY(test::write_file(file, "[Desktop Entry]\nExec=\n"));
        QVERIFY(!is_autostart_enabled());

        set_autostart(false);
        QVERIFY(!QFile::exists(file));
        set_autostart(false); // already gone: nothing happens
        QVERIFY(!is_autostart_enabled());
    }
};

QTEST_GUILESS_MAIN(TestProtectionAutostart)
#include "test_protection_autostart.moc"
