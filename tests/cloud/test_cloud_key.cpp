// The account key and clip encryption: key files, validation of received keys, the exact plaintext and
// fingerprint layouts, and decryption failures.
#include "cloud/account_key.h"

#include "cloud_test_util.h"
#include "common/aead.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QFile>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QtTest>

using namespace vexlo;
using vexlo::test::fake_token;

class TestCloudKey : public QObject {
    Q_OBJECT

private slots:
    void key_file_is_created_once_and_protected();
    void unusable_user_ids_have_no_key();
    void save_account_key_validates_data();
    void save_account_key_validates();
    void plaintext_and_round_trip();
    void content_hash_layout();
    void decrypt_passes_through_and_fails_data();
    void decrypt_passes_through_and_fails();
    void no_key_file_means_no_decryption_and_no_new_key();
};

void TestCloudKey::key_file_is_created_once_and_protected()
{
    vexlo::test::TempDataHome home;
    const QString token = fake_token(QStringLiteral("4f1c-AB"), QStringLiteral("dev"));
    QVERIFY(!account_key(token, false));
    QVERIFY(!QFile::exists(home.path(QStringLiteral("key-4f1c-AB.bin"))));

    const auto key = account_key(token);
    QVERIFY(key);
    QCOMPARE(key->size(), 32);
    const QByteArray stored = vexlo::test::read_file(home.path(QStringLiteral("key-4f1c-AB.bin")));
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(*key)); // never in clear on disk
    QCOMPARE(account_key(token, false), key);
    QCOMPARE(encoded_account_key(token), encode_account_key(*key));
    QCOMPARE(encode_account_key(*key).size(), 43);

    // A damaged file counts as missing and is not replaced by a new key.
    QVERIFY(vexlo::test::write_file(home.path(QStringLiteral("key-4f1c-AB.bin")), "garbage"));
    QVERIFY(!account_key(token, true));
    QCOMPARE(vexlo::test::read_file(home.path(QStringLiteral("key-4f1c-AB.bin"))), QByteArray("garbage"));
}

void TestCloudKey::unusable_user_ids_have_no_key()
{
    vexlo::test::TempDataHome home;
    for (const QString& token : {fake_token(QStringLiteral("../x"), QStringLiteral("d")),
             fake_token(QStringLiteral(""), QStringLiteral("d")), QStringLiteral("not-a-token"), QString()}) {
        QVERIFY(!account_key(token));
        QVERIFY(!encrypt_clip(token, QStringLiteral("t"), QString()));
    }
    QVERIFY(!QFile::exists(home.data_dir()) || QDir(home.data_dir()).entryList(QDir::Files).isEmpty());
}

void TestCloudKey::save_account_key_validates_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<bool>("accepted");
    const QByteArray key(32, '\x5a');
    const QString plain
        = QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QTest::newRow("unpadded") << plain << true;
    QTest::newRow("padded") << plain + QStringLiteral("=") << true;
    QTest::newRow("31 bytes") << QString::fromLatin1(QByteArray(31, 'a').toBase64(QByteArray::Base64UrlEncoding))
                              << false;
    QTest::newRow("33 bytes") << QString::fromLatin1(QByteArray(33, 'a').toBase64(QByteArray::Base64UrlEncoding))
                              << false;
    QTest::newRow("not base64") << QStringLiteral("!!!!%%%%") + plain.mid(8) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCloudKey::save_account_key_validates()
{
    QFETCH(QString, encoded);
    QFETCH(bool, accepted);
    vexlo::test::TempDataHome home;
    const QString token = fake_token(QStringLiteral("acc"), QStringLiteral("dev"));
    const QByteArray old_key = *account_key(token);
    QCOMPARE(save_account_key(token, encoded), accepted);
    const QByteArray now_key = *account_key(token, false);
    QCOMPARE(now_key, accepted ? QByteArray(32, '\x5a') : old_key);
    QVERIFY(!save_account_key(fake_token(QStringLiteral("a/b"), QStringLiteral("d")), encode_account_key(old_key)));
}

void TestCloudKey::plaintext_and_round_trip()
{
    vexlo::test::TempDataHome home;
    const QString token = fake_token(QStringLiteral("acc"), QStringLiteral("dev"));
    const QString text = QStringLiteral("Привет, \"мир\"\n\\ tab\t");
    QCOMPARE(clip_plaintext(text, QString()),
        QStringLiteral("{\"text\":\"Привет, \\\"мир\\\"\\n\\\\ tab\\t\",\"html\":\"\"}").toUtf8());

    const auto fields = encrypt_clip(token, text, QStringLiteral("<b>ж</b>"));
    QVERIFY(fields);
    QCOMPARE(fields->value(QLatin1String("encryption_version")).toInt(), 1);
    const QByteArray nonce
        = QByteArray::fromBase64(fields->value(QLatin1String("encryption_nonce")).toString().toLatin1());
    const QByteArray sealed
        = QByteArray::fromBase64(fields->value(QLatin1String("encrypted_payload")).toString().toLatin1());
    QCOMPARE(nonce.size(), 12);
    // The payload opens with the key and the label alone, and holds exactly the compact plaintext.
    const auto opened = aes256gcm_open(*account_key(token, false), nonce, sealed, QByteArray(CLIP_ENCRYPTION_LABEL));
    QVERIFY(opened);
    QCOMPARE(*opened, clip_plaintext(text, QStringLiteral("<b>ж</b>")));
    QVERIFY(!aes256gcm_open(*account_key(token, false), nonce, sealed, QByteArray("other label")));

    QJsonObject event = *fields;
    event.insert(QStringLiteral("kind"), QStringLiteral("text"));
    decrypt_clip(token, event);
    QCOMPARE(event.value(QLatin1String("text")).toString(), text);
    QCOMPARE(event.value(QLatin1String("html")).toString(), QStringLiteral("<b>ж</b>"));
    QVERIFY(!event.contains(QLatin1String("decryption_error")));

    // Two encryptions of one text never share a nonce.
    QVERIFY(encrypt_clip(token, text, QString())->value(QLatin1String("encryption_nonce"))
        != encrypt_clip(token, text, QString())->value(QLatin1String("encryption_nonce")));
}

void TestCloudKey::content_hash_layout()
{
    const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    QByteArray message("vexlo:text-hash:v1");
    message += '\0';
    message += QStringLiteral(" ёлка ").toUtf8();
    message += '\0';
    message += QByteArray("<i>x</i>");
    const QString expected
        = QString::fromLatin1(QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex());
    QCOMPARE(content_hash(key, QStringLiteral(" ёлка "), QStringLiteral("<i>x</i>")), expected);
    QCOMPARE(
        content_hash(key, QStringLiteral("a"), QString()), content_hash(key, QStringLiteral("a"), QStringLiteral("")));
    QVERIFY(content_hash(key, QStringLiteral("a"), QString()) != content_hash(key, QStringLiteral("a "), QString()));
    QVERIFY(secrets_equal(key, key) && !secrets_equal(key, key.left(31)) && !secrets_equal(key, QByteArray(32, 0)));
}

namespace {
const QByteArray ACCOUNT_KEY(32, '\x11');
const QByteArray OTHER_KEY(32, '\x22');

QJsonObject sealed_with(const QByteArray& key, const QByteArray& plain)
{
    const QByteArray nonce(12, '\1');
    return QJsonObject {
        {QStringLiteral("encrypted_payload"),
            QString::fromLatin1(aes256gcm_seal(key, nonce, plain, QByteArray(CLIP_ENCRYPTION_LABEL))->toBase64())},
        {QStringLiteral("encryption_nonce"), QString::fromLatin1(nonce.toBase64())}};
}
} // namespace

void TestCloudKey::decrypt_passes_through_and_fails_data()
{
    QTest::addColumn<QJsonObject>("event");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    QJsonObject under_other = sealed_with(OTHER_KEY, "{\"text\":\"secret\",\"html\":\"\"}");
    under_other.insert(QStringLiteral("text"), QStringLiteral("kept"));
    QTest::newRow("no payload keeps plain text")
        << QJsonObject {{QStringLiteral("text"), QStringLiteral("plain")}} << false << "plain"
        << "";
    QTest::newRow("empty payload") << QJsonObject {{QStringLiteral("encrypted_payload"), QString()},
        {QStringLiteral("text"), QStringLiteral("p")}}
                                   << false << "p"
                                   << "";
    QTest::newRow("another key") << under_other << true << "kept"
                                 << "";
    QTest::newRow("bad base64") << QJsonObject {{QStringLiteral("encrypted_payload"), QStringLiteral("@@@")},
        {QStringLiteral("encryption_nonce"), QStringLiteral("AAAA")}}
                                << true << ""
                                << "";
    QTest::newRow("nonce missing") << QJsonObject {{QStringLiteral("encrypted_payload"),
        sealed_with(ACCOUNT_KEY, "{}").value(QLatin1String("encrypted_payload"))}}
                                   << true << ""
                                   << "";
    QTest::newRow("payload not an object") << sealed_with(ACCOUNT_KEY, "[1,2]") << true << ""
                                           << "";
    QTest::newRow("payload not JSON") << sealed_with(ACCOUNT_KEY, "text") << true << ""
                                      << "";
    QTest::newRow("html missing") << sealed_with(ACCOUNT_KEY, "{\"text\":\"t\"}") << false << "t"
                                  << "";
    QTest::newRow("unicode") << sealed_with(
        ACCOUNT_KEY, QStringLiteral("{\"text\":\"щ\",\"html\":\"<p>щ</p>\"}").toUtf8())
                             << false << "щ"
                             << "<p>щ</p>";
    QJsonObject tampered = sealed_with(ACCOUNT_KEY, "{\"text\":\"t\",\"html\":\"\"}");
    QByteArray bytes = QByteArray::fromBase64(tampered.value(QLatin1String("encrypted_payload")).toString().toLatin1());
    bytes[0] = char(bytes[0] ^ 1);
    tampered.insert(QStringLiteral("encrypted_payload"), QString::fromLatin1(bytes.toBase64()));
    QTest::newRow("tampered") << tampered << true << ""
                              << "";
}

void TestCloudKey::decrypt_passes_through_and_fails()
{
    QFETCH(QJsonObject, event);
    QFETCH(bool, error);
    QFETCH(QString, text);
    QFETCH(QString, html);
    vexlo::test::TempDataHome home;
    const QString token = fake_token(QStringLiteral("acc"), QStringLiteral("dev"));
    QVERIFY(save_account_key(token, encode_account_key(ACCOUNT_KEY)));
    decrypt_clip(token, event);
    QCOMPARE(event.value(QLatin1String("decryption_error")).toBool(), error);
    QCOMPARE(event.value(QLatin1String("text")).toString(), text);
    QCOMPARE(event.value(QLatin1String("html")).toString(), html);
}

void TestCloudKey::no_key_file_means_no_decryption_and_no_new_key()
{
    vexlo::test::TempDataHome home;
    const QString other = fake_token(QStringLiteral("other"), QStringLiteral("dev"));
    const QJsonObject encrypted = *encrypt_clip(other, QStringLiteral("secret"), QString());
    QJsonObject event = encrypted;
    decrypt_clip(fake_token(QStringLiteral("fresh"), QStringLiteral("dev")), event);
    QCOMPARE(event, encrypted);
    QVERIFY(!QFile::exists(home.path(QStringLiteral("key-fresh.bin"))));
}

QTEST_GUILESS_MAIN(TestCloudKey)
#include "test_cloud_key.moc"
