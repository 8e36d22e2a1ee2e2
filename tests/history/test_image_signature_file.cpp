// Image signatures kept between runs: after a restart no stored image is decoded again to compare a new
// one, the kept signatures are exactly the ones a fresh decode gives, merges come out as without the
// kept file, and a damaged or torn file is never trusted.

#include "history/history_store.h"
#include "history/image_signature_file.h"
#include "image_fixtures.h"
#include "settings/paths.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>

using namespace vexlo;

namespace {

QString signature_file()
{
    return data_dir() + QStringLiteral("/history-image-signatures.bin");
}

bool same(const std::optional<ImageSignature>& a, const std::optional<ImageSignature>& b)
{
    if (bool(a) != bool(b))
        return false;
    return !a
        || (a->width == b->width && a->height == b->height && a->file_size == b->file_size
            && a->difference_hash == b->difference_hash && a->sample == b->sample);
}

std::optional<ImageSignature> fresh_signature(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return sign_image(reader, QFileInfo(path).size());
}

QStringList contents_and_categories(const HistoryStore& store)
{
    QStringList list;
    for (const ClipItemPtr& item : store.items)
        list.append(QFileInfo(item->content).fileName() + QLatin1Char(' ') + item->category);
    return list;
}

} // namespace

class TestImageSignatureFile : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataHome> _home;
    double _now = 1'700'000'000;

    std::unique_ptr<HistoryStore> open_store()
    {
        HistoryStore::Options options;
        options.now = [this] {
            _now += 1;
            return _now;
        };
        return std::make_unique<HistoryStore>(QStringLiteral("local"), options);
    }

    // Stored images of several kinds: signed from memory, from cloud bytes, and a screenshot.
    void fill(HistoryStore& store)
    {
        for (int i = 0; i < 6; ++i)
            QVERIFY(store.add_image(test::test_picture(400 + 20 * i, 300, i)).is_new);
        QVERIFY(store.add_image_bytes(test::encode_image(test::test_picture(640, 480, 20), "JPEG", 80)).is_new);
        QVERIFY(store.add_image(test::test_picture(500, 250, 21), {.category = "screenshot"}).is_new);
    }

private slots:
    void init() { _home = std::make_unique<test::TempDataHome>(); }
    void cleanup() { _home.reset(); }

    void restart_decodes_no_stored_image()
    {
        QHash<QString, std::optional<ImageSignature>> before;
        {
            auto store = open_store();
            fill(*store);
            for (const ClipItemPtr& item : store->items)
                before.insert(item->content, store->image_signature(item->content));
            store->close();
        }
        QVERIFY(QFile::exists(signature_file()));
        auto store = open_store();
        QCOMPARE(store->items.size(), before.size());
        // A new picture is compared with every stored one without decoding any of them.
        QVERIFY(store->add_image(test::test_picture(333, 222, 40)).is_new);
        QCOMPARE(store->signatures_decoded(), 0);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(same(store->image_signature(it.key()), it.value()), qPrintable(it.key()));
        QCOMPARE(store->signatures_decoded(), 0);
    }

    void kept_signature_equals_a_fresh_decode()
    {
        // Signatures made by decoding a file are kept bit for bit.
        QStringList paths;
        {
            auto store = open_store();
            fill(*store);
            for (const ClipItemPtr& item : store->items) {
                const QString copy = data_dir() + QStringLiteral("/copy-") + QFileInfo(item->content).fileName();
                QVERIFY(QFile::copy(item->content, copy));
                paths.append(copy);
                QVERIFY(store->image_signature(copy));
            }
            QVERIFY(store->signatures_decoded() >= paths.size());
            store->close();
        }
        auto store = open_store();
        for (const QString& path : std::as_const(paths))
            QVERIFY2(same(store->image_signature(path), fresh_signature(path)), qPrintable(path));
        QCOMPARE(store->signatures_decoded(), 0);
    }

    void merges_after_restart_equal_those_without_kept_signatures_data()
    {
        QTest::addColumn<QString>("incoming");
        QTest::newRow("re-encoded copy of a stored image") << "jpeg of 2";
        QTest::newRow("screenshot of a stored image") << "screenshot of 4";
        QTest::newRow("larger copy of the cloud image") << "png of 20";
        QTest::newRow("a new picture") << "new";
    }

    void merges_after_restart_equal_those_without_kept_signatures()
    {
        QFETCH(QString, incoming);
        const auto add = [&](HistoryStore& store) {
            if (incoming == QLatin1String("jpeg of 2"))
                return store.add_image(test::decoded(test::encode_image(test::test_picture(440, 300, 2), "JPEG", 90)));
            if (incoming == QLatin1String("screenshot of 4"))
                return store.add_image(test::test_picture(480, 300, 4), {.category = "screenshot"});
            if (incoming == QLatin1String("png of 20"))
                return store.add_image(test::test_picture(1280, 960, 20));
            return store.add_image(test::test_picture(300, 300, 50));
        };
        QStringList with_kept, without_kept;
        bool new_with = false, new_without = false;
        for (const bool keep : {true, false}) {
            _home.reset(); // the old home gives the environment back before the new one takes it
            _home = std::make_unique<test::TempDataHome>();
            _now = 1'700'000'000;
            {
                auto store = open_store();
                fill(*store);
                store->close();
            }
            if (!keep)
                QVERIFY(QFile::remove(signature_file()));
            auto store = open_store();
            const bool is_new = add(*store).is_new;
            (keep ? new_with : new_without) = is_new;
            (keep ? with_kept : without_kept) = contents_and_categories(*store);
            if (keep)
                QCOMPARE(store->signatures_decoded(), 0);
        }
        QCOMPARE(new_with, new_without);
        QCOMPARE(with_kept, without_kept);
    }

    void damaged_or_torn_files_are_not_trusted_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("torn tail") << "torn";
        QTest::newRow("flipped byte") << "flipped";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("empty") << "empty";
    }

    void damaged_or_torn_files_are_not_trusted()
    {
        QFETCH(QString, damage);
        QStringList paths;
        {
            auto store = open_store();
            fill(*store);
            for (const ClipItemPtr& item : store->items)
                paths.append(item->content);
            store->close();
        }
        QFile file(signature_file());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        if (damage == QLatin1String("torn"))
            bytes.chop(100);
        else if (damage == QLatin1String("flipped"))
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
        else if (damage == QLatin1String("garbage"))
            bytes = QByteArray(5000, '\x7f');
        else
            bytes.clear();
        QVERIFY(test::write_file(signature_file(), bytes));

        bool damaged = false;
        const QList<SignatureRecord> records = read_signature_file(signature_file(), &damaged);
        QVERIFY(damaged);
        QVERIFY(records.size() < paths.size());

        // Whatever could not be read is decoded again, and the file is whole again afterwards.
        auto store = open_store();
        for (const QString& path : std::as_const(paths))
            QVERIFY(store->image_signature(path));
        QCOMPARE(store->signatures_decoded(), int(paths.size() - records.size()));
        store->close();
        QCOMPARE(read_signature_file(signature_file(), &damaged).size(), paths.size());
        QVERIFY(!damaged);
    }
};

QTEST_GUILESS_MAIN(TestImageSignatureFile)
#include "test_image_signature_file.moc"
