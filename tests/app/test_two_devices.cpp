// Two complete programs, each with its own data folder and device name, signed in to one account on the
// reference service: what one device copies, pins, unpins and deletes reaches the other, without
// duplicates, also across a restart. Each program is driven through its single-instance channel.

#include "reference_service.h"
#include "test_env.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace vexlo;

namespace {

const QString EMAIL = QStringLiteral("two@example.org");
const QString PASSWORD = QStringLiteral("correct horse 1");
constexpr int WAIT_MS = 8000;

// One device: the program in its own folders (data, configuration, runtime), on the offscreen platform
// so that each has a clipboard of its own.
class Device {
public:
    Device(const QString& name, const QString& cloud_url)
        : _name(name)
    {
        for (const char* folder : {"local", "config", "runtime", "files"})
            QDir(_dir.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QJsonObject settings {{QStringLiteral("cloud_url"), cloud_url}, {QStringLiteral("device_name"), name},
            {QStringLiteral("sound_enabled"), false}};
        test::write_file(path("local/Vexlo/settings.json"), QJsonDocument(settings).toJson());
    }
    ~Device() { stop(); }

    QString path(const QString& relative) const { return _dir.filePath(relative); }

    bool start()
    {
        _process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), path("local"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        _process->setProcessEnvironment(env);
        _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process->start(QStringLiteral(VEXLO_TEST_INSTANCE), {QStringLiteral("--background")});
        if (!_process->waitForStarted(5000))
            return false;
        // Up once its channel answers.
        return QTest::qWaitFor([this] { return op(QStringLiteral("state")); }, WAIT_MS);
    }

    void stop()
    {
        if (!_process || _process->state() == QProcess::NotRunning)
            return;
        call({{QStringLiteral("op"), QStringLiteral("quit")}});
        if (!_process->waitForFinished(5000)) {
            _process->kill();
            _process->waitForFinished(2000);
        }
    }

    QJsonObject call(const QJsonObject& request) const
    {
        QLocalSocket socket;
        socket.connectToServer(path("runtime/Vexlo-single-instance"));
        if (!socket.waitForConnected(1000))
            return {};
        socket.write("control|" + QJsonDocument(request).toJson(QJsonDocument::Compact));
        socket.waitForBytesWritten(1000);
        QByteArray reply;
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3000))
            reply += socket.readAll();
        reply += socket.readAll();
        return QJsonDocument::fromJson(reply).object();
    }

    bool op(const QString& name, QJsonObject request = {})
    {
        request.insert(QStringLiteral("op"), name);
        return call(request).value(QLatin1String("ok")).toBool();
    }

    QJsonArray items() const
    {
        return call({{QStringLiteral("op"), QStringLiteral("items")}}).value("items").toArray();
    }
    QJsonObject state() const { return call({{QStringLiteral("op"), QStringLiteral("state")}}); }
    QJsonObject clipboard() const { return call({{QStringLiteral("op"), QStringLiteral("clipboard")}}); }

    // Entries whose text (or file name) is `key`.
    QList<QJsonObject> entries(const QString& key) const
    {
        QList<QJsonObject> found;
        for (const QJsonValue& value : items()) {
            const QJsonObject item = value.toObject();
            if (item.value("content").toString() == key || item.value("name").toString() == key)
                found.append(item);
        }
        return found;
    }
    int count(const QString& key) const { return int(entries(key).size()); }
    bool has_synced(const QString& key) const
    {
        const auto found = entries(key);
        return found.size() == 1 && !found.first().value("server_id").toString().isEmpty();
    }
    bool favorite(const QString& key) const
    {
        const auto found = entries(key);
        return found.size() == 1 && found.first().value("favorite").toBool();
    }
    bool ready() const
    {
        const QJsonObject now = state();
        return now.value("signed_in").toBool() && now.value("connected").toBool()
            && !now.value("history_running").toBool();
    }

private:
    QString _name;
    QTemporaryDir _dir;
    std::unique_ptr<QProcess> _process;
};

QByteArray png(const QColor& color)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestTwoDevices : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _service = std::make_unique<test::ReferenceService>();
        QVERIFY(_service->start());
        QVERIFY(!_service->create_account(EMAIL, PASSWORD, QString()).isEmpty());
        _a = std::make_unique<Device>(QStringLiteral("Ноутбук"), _service->url());
        _b = std::make_unique<Device>(QStringLiteral("Рабочий ПК"), _service->url());
        for (Device* device : {_a.get(), _b.get()}) {
            QVERIFY(device->start());
            QVERIFY(device->op(QStringLiteral("sign_in"),
                {{QStringLiteral("email"), EMAIL}, {QStringLiteral("password"), PASSWORD},
                    {QStringLiteral("device_key"),
                        device == _a.get() ? QStringLiteral("device-a") : QStringLiteral("device-b")}}));
        }
        QTRY_VERIFY_WITH_TIMEOUT(_a->ready() && _b->ready(), WAIT_MS);
    }

    void cleanup()
    {
        _a.reset();
        _b.reset();
        _service.reset();
    }

    void one_history_on_both_devices()
    {
        Device& a = *_a;
        Device& b = *_b;
        // A text: in B's history and on B's clipboard.
        const QString text = QStringLiteral("общий текст");
        QVERIFY(a.op(QStringLiteral("copy_text"), {{QStringLiteral("text"), text}}));
        QTRY_VERIFY2_WITH_TIMEOUT(b.has_synced(text) && a.has_synced(text), qPrintable(dump()), WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(b.clipboard().value("text").toString(), text, WAIT_MS);

        // A text with HTML keeps its HTML on B.
        const QString rich = QStringLiteral("жирный текст");
        QVERIFY(a.op(QStringLiteral("copy_text"),
            {{QStringLiteral("text"), rich}, {QStringLiteral("html"), QStringLiteral("<b>жирный</b> текст")}}));
        QTRY_VERIFY_WITH_TIMEOUT(b.has_synced(rich), WAIT_MS);
        QVERIFY2(b.entries(rich).first().value("html").toString().contains(QStringLiteral("<b>жирный</b>")),
            qPrintable(dump()));
        QTRY_VERIFY_WITH_TIMEOUT(b.clipboard().value("html").toString().contains(QStringLiteral("жирный")), WAIT_MS);

        // An image.
        QVERIFY(a.op(QStringLiteral("copy_image"),
            {{QStringLiteral("png"), QString::fromLatin1(png(Qt::darkCyan).toBase64())}}));
        const auto images = [](const Device& device) {
            int synced = 0;
            int all = 0;
            for (const QJsonValue& value : device.items()) {
                if (value.toObject().value("kind").toString() == QLatin1String("image")) {
                    ++all;
                    synced += value.toObject().value("server_id").toString().isEmpty() ? 0 : 1;
                }
            }
            return std::pair(all, synced);
        };
        QTRY_VERIFY_WITH_TIMEOUT(images(a) == std::pair(1, 1) && images(b) == std::pair(1, 1), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(b.clipboard().value("image").toBool(), WAIT_MS);

        // An attachment.
        const QString file = a.path(QStringLiteral("files/отчёт.pdf"));
        QVERIFY(test::write_file(file, QByteArray(3000, 'p')));
        QVERIFY(a.op(QStringLiteral("upload_file"), {{QStringLiteral("path"), file}}));
        QTRY_VERIFY_WITH_TIMEOUT(
            a.has_synced(QStringLiteral("отчёт.pdf")) && b.has_synced(QStringLiteral("отчёт.pdf")), WAIT_MS);

        // A favourite made on A; unpinned on B, back on A.
        QVERIFY(a.op(QStringLiteral("favorite"), {{QStringLiteral("text"), text}, {QStringLiteral("favorite"), true}}));
        QTRY_VERIFY_WITH_TIMEOUT(b.favorite(text), WAIT_MS);
        QVERIFY(
            b.op(QStringLiteral("favorite"), {{QStringLiteral("text"), text}, {QStringLiteral("favorite"), false}}));
        QTRY_VERIFY_WITH_TIMEOUT(!a.favorite(text) && a.count(text) == 1, WAIT_MS);

        // A deletion on B reaches A.
        QVERIFY(b.op(QStringLiteral("delete"), {{QStringLiteral("text"), rich}}));
        QTRY_COMPARE_WITH_TIMEOUT(a.count(rich), 0, WAIT_MS);
        QCOMPARE(b.count(rich), 0);

        // Never a duplicate, on either side.
        for (Device* device : {&a, &b}) {
            QCOMPARE(device->count(text), 1);
            QCOMPARE(device->count(QStringLiteral("отчёт.pdf")), 1);
            QCOMPARE(images(*device), std::pair(1, 1));
        }
    }

    void a_restarted_device_pages_in_what_it_missed()
    {
        Device& a = *_a;
        Device& b = *_b;
        QVERIFY(a.op(QStringLiteral("copy_text"), {{QStringLiteral("text"), QStringLiteral("до перезапуска")}}));
        QTRY_VERIFY_WITH_TIMEOUT(b.has_synced(QStringLiteral("до перезапуска")), WAIT_MS);
        b.stop();
        QStringList missed;
        for (int i = 0; i < 5; ++i) {
            missed << QStringLiteral("пока B выключен %1").arg(i);
            QVERIFY(a.op(QStringLiteral("copy_text"), {{QStringLiteral("text"), missed.last()}}));
            QTRY_VERIFY_WITH_TIMEOUT(a.has_synced(missed.last()), WAIT_MS);
        }
        QVERIFY(b.start());
        const auto all_in = [&] {
            for (const QString& text : missed) {
                if (!b.has_synced(text))
                    return false;
            }
            return b.has_synced(QStringLiteral("до перезапуска"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(all_in(), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(b.ready(), WAIT_MS);
        QCOMPARE(b.items().size(), missed.size() + 1);
        QCOMPARE(a.items().size(), missed.size() + 1);
    }

    void a_restarted_service_loses_and_duplicates_nothing()
    {
        Device& a = *_a;
        Device& b = *_b;
        QStringList texts;
        // Uploads in flight when the service goes down, and copies made while it is away.
        for (int i = 0; i < 3; ++i) {
            texts << QStringLiteral("перед сбоем %1").arg(i);
            QVERIFY(a.op(QStringLiteral("copy_text"), {{QStringLiteral("text"), texts.last()}}));
        }
        _service->stop();
        texts << QStringLiteral("во время сбоя");
        QVERIFY(a.op(QStringLiteral("copy_text"), {{QStringLiteral("text"), texts.last()}}));
        QTRY_VERIFY_WITH_TIMEOUT(
            !a.state().value("connected").toBool() && !b.state().value("connected").toBool(), WAIT_MS);
        QVERIFY(_service->start());
        // The failed attempts wait out their back-off.
        QVERIFY(a.op(QStringLiteral("advance_clock"), {{QStringLiteral("seconds"), 600}}));
        const auto everywhere = [&] {
            for (const QString& text : texts) {
                if (!a.has_synced(text) || !b.has_synced(text))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(everywhere(), qPrintable(dump()), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(a.ready() && b.ready(), WAIT_MS);
        QCOMPARE(a.items().size(), texts.size());
        QCOMPARE(b.items().size(), texts.size());
    }

    void a_page_that_times_out_is_asked_again()
    {
        Device& a = *_a;
        Device& b = *_b;
        b.stop();
        QStringList texts;
        for (int i = 0; i < 3; ++i) {
            texts << QStringLiteral("пока B выключен %1").arg(i);
            QVERIFY(a.op(QStringLiteral("copy_text"), {{QStringLiteral("text"), texts.last()}}));
            QTRY_VERIFY_WITH_TIMEOUT(a.has_synced(texts.last()), WAIT_MS);
        }
        // The first history page B asks for after its start times out at the gateway.
        QVERIFY(_service->fail_next(1, 504, QStringLiteral("/v1/clips"), QStringLiteral("Gateway Timeout")));
        QVERIFY(b.start());
        const auto all_in = [&] {
            for (const QString& text : texts) {
                if (!b.has_synced(text))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(all_in(), qPrintable(dump()), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(b.ready(), WAIT_MS);
        QCOMPARE(b.items().size(), texts.size());
    }

private:
    // Both histories, for a failure message.
    QString dump() const
    {
        return QStringLiteral("A: %1\nB: %2")
            .arg(QString::fromUtf8(QJsonDocument(_a->items()).toJson(QJsonDocument::Compact)),
                QString::fromUtf8(QJsonDocument(_b->items()).toJson(QJsonDocument::Compact)));
    }

    std::unique_ptr<test::ReferenceService> _service;
    std::unique_ptr<Device> _a;
    std::unique_ptr<Device> _b;
};

QTEST_GUILESS_MAIN(TestTwoDevices)
#include "test_two_devices.moc"
