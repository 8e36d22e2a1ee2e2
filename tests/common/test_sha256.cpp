// The digest names entries and image files on disk and links entries across devices: it must equal the
// standard SHA-256 at every length, including the block boundaries and long inputs.

#include "common/sha256.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace vexlo;

class TestSha256 : public QObject {
    Q_OBJECT

private slots:
    void equals_the_standard_digest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("a");
        QTest::newRow("55 bytes, the longest single block") << QByteArray(55, 'x');
        QTest::newRow("64 bytes") << QByteArray(64, 'y');
        QTest::newRow("UTF-8 text") << QStringLiteral("Подпись для писем").toUtf8();
        QByteArray big(5 * 1024 * 1024 + 7, Qt::Uninitialized);
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char(i * 131 + (i >> 9));
        QTest::newRow("5 MiB and a bit") << big;
    }
    void equals_the_standard_digest()
    {
        QFETCH(QByteArray, bytes);
        const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        QCOMPARE(sha256(bytes), expected);
        QCOMPARE(sha256_hex(bytes), QString::fromLatin1(expected.toHex()));
    }
    void known_answer()
    {
        QCOMPARE(sha256_hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }
};

QTEST_GUILESS_MAIN(TestSha256)
#include "test_sha256.moc"
