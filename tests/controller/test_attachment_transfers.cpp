// Attachment transfers on a real history: files come in once, the client's progress becomes one state
// per transfer key, final states stay visible long enough and are cleared only by their own timer, the
// download card, revealing a file; and a real upload to the reference service.
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_sync.h"
#include "controller/attachment_transfers.h"
#include "history/history_store.h"
#include "platform/fake/fake_file_reveal.h"
#include "settings/settings.h"

#include "cloud_test_util.h"
#include "reference_service.h"
#include "test_env.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace vexlo;
using vexlo::test::TempDataHome;

class TestAttachmentTransfers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void transfer_key_folds_the_name();
    void a_file_comes_in_once();
    void a_file_over_the_limit_stays_local();
    void progress_becomes_one_state_per_key();
    void final_state_hold_data();
    void final_state_hold();
    void an_old_timer_never_clears_a_newer_transfer();
    void download_progress_card();
    void revealing_a_file();
    void upload_to_the_service_reports_progress();

private:
    void make(const QString& url = QStringLiteral("http://127.0.0.1:9"), const QString& token = QString());
    QString file(const QString& name, int size);

    std::unique_ptr<TempDataHome> _home;
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<CloudSync> _cloud;
    std::unique_ptr<HistoryStore> _store;
    FakeFileReveal _reveal;
    std::unique_ptr<AttachmentTransfers> _transfers;
    qint64 _ns = 1000;
    QList<int> _delays;
    QList<std::function<void()>> _pending;
};

void TestAttachmentTransfers::init()
{
    _home = std::make_unique<TempDataHome>();
    _delays.clear();
    _pending.clear();
    _ns = 1000;
    _reveal.revealed.clear();
}

void TestAttachmentTransfers::cleanup()
{
    _transfers.reset();
    _store.reset();
    _cloud.reset();
    _settings.reset();
    _home.reset();
}

void TestAttachmentTransfers::make(const QString& url, const QString& token)
{
    _settings = std::make_unique<Settings>();
    _settings->cloud_url = url;
    _settings->cloud_token
        = token.isEmpty() ? vexlo::test::fake_token(QStringLiteral("a"), QStringLiteral("d")) : token;
    _settings->device_name = QStringLiteral("Этот ПК");
    _cloud = std::make_unique<CloudSync>(*_settings);
    _cloud->realtime().reconnect_timer()->setInterval(3600000);
    _store = std::make_unique<HistoryStore>(_cloud->owner());
    _store->load();
    _transfers = std::make_unique<AttachmentTransfers>(*_store, *_cloud, *_settings, &_reveal);
    _transfers->hooks.monotonic_ns = [this] { return _ns; };
    _transfers->hooks.later = [this](int delay, std::function<void()> work) {
        _delays.append(delay);
        _pending.append(std::move(work));
    };
}

QString TestAttachmentTransfers::file(const QString& name, int size)
{
    const QString path = _home->path(QStringLiteral("docs/") + name);
    vexlo::test::write_file(path, QByteArray(size, 'x'));
    return QFileInfo(path).canonicalFilePath();
}

void TestAttachmentTransfers::transfer_key_folds_the_name()
{
    auto a = make_clip_item(ClipKind::attachment, QStringLiteral("/x/Отчёт.PDF"), 1, QStringLiteral("a"));
    a->size_bytes = 10;
    auto b = make_clip_item(ClipKind::attachment, QStringLiteral("/y/z"), 1, QStringLiteral("b"));
    b->original_name = QStringLiteral("отчёт.pdf");
    b->size_bytes = 10;
    QCOMPARE(attachment_transfer_key(*a), attachment_transfer_key(*b));
    QCOMPARE(attachment_transfer_key(*b), QStringLiteral("отчёт.pdf|10"));
}

void TestAttachmentTransfers::a_file_comes_in_once()
{
    make();
    QVERIFY(!_transfers->upload_attachment_path(_home->path(QStringLiteral("нет.bin"))));
    const QString path = file(QStringLiteral("план.txt"), 12);
    QSignalSpy changed(_transfers.get(), &AttachmentTransfers::transfer_changed);
    QVERIFY(_transfers->upload_attachment_path(path));
    QVERIFY(!_transfers->upload_attachment_path(path)); // dropped twice: added and uploaded once
    QCOMPARE(_store->items.size(), 1);
    const ClipItemPtr item = _store->items.first();
    QCOMPARE(item->original_name, QStringLiteral("план.txt"));
    QCOMPARE(item->source_device, QStringLiteral("Этот ПК"));
    const auto state = _transfers->transfer(attachment_transfer_key(*item));
    QVERIFY(state);
    QCOMPARE(state->action, QStringLiteral("Загрузка"));
    QCOMPARE(state->total, 12);
    QCOMPARE(state->done, 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(int(_cloud->outbox().read().size()), 1);
}

void TestAttachmentTransfers::a_file_over_the_limit_stays_local()
{
    make();
    _cloud->limits().max_attachment_bytes = 5;
    QSignalSpy warnings(_transfers.get(), &AttachmentTransfers::local_only_warning);
    QVERIFY(_transfers->upload_attachment_path(file(QStringLiteral("big.bin"), 6), QStringLiteral("C:/a/Большой.bin")));
    QCOMPARE(_store->items.first()->original_name, QStringLiteral("Большой.bin"));
    QVERIFY(_transfers->transfers().isEmpty());
    QVERIFY(warnings.wait(1000));
    QCOMPARE(warnings.first().at(0).toString(),
        QStringLiteral("Большой.bin: больше 5 Б — добавлен локально и не отправлялся на сервер"));
    QCOMPARE(int(_cloud->outbox().read().size()), 0);
}

void TestAttachmentTransfers::progress_becomes_one_state_per_key()
{
    make();
    const QString path = file(QStringLiteral("a.bin"), 100);
    QVERIFY(_transfers->upload_attachment_path(path));
    const QString key = attachment_transfer_key(*_store->items.first());
    const qint64 token = _transfers->transfer(key)->token;
    _ns += 500'000'000;
    _transfers->show_attachment_upload_progress(path.toUpper(), 40, 100); // compared without case
    QCOMPARE(_transfers->transfer(key)->done, 40);
    QCOMPARE(_transfers->transfer(key)->token, token);
    _transfers->show_attachment_upload_progress(path, -3, 0); // total 0 keeps the previous one
    QCOMPARE(_transfers->transfer(key)->done, 0);
    QCOMPARE(_transfers->transfer(key)->total, 100);
    _transfers->show_attachment_upload_progress(QStringLiteral("/other"), 1, 2); // unknown: ignored
    QCOMPARE(_transfers->transfers().size(), 1);
}

void TestAttachmentTransfers::final_state_hold_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("delay");
    QTest::newRow("success after 0.5 s stays 1.9 s") << true << 0.5 << 1900;
    QTest::newRow("success after 2 s stays 1.4 s") << true << 2.0 << 1400;
    QTest::newRow("failure after 0.1 s stays 2.9 s") << false << 0.1 << 2900;
    QTest::newRow("failure after 5 s stays 2.6 s") << false << 5.0 << 2600;
}

void TestAttachmentTransfers::final_state_hold()
{
    QFETCH(bool, success);
    QFETCH(double, seconds);
    QFETCH(int, delay);
    make();
    const QString path = file(QStringLiteral("b.bin"), 10);
    QVERIFY(_transfers->upload_attachment_path(path));
    const QString key = attachment_transfer_key(*_store->items.first());
    _transfers->show_attachment_upload_progress(path, 4, 10);
    _ns += qint64(seconds * 1e9);
    QSignalSpy sounds(_transfers.get(), &AttachmentTransfers::sound_requested);
    _transfers->finish_attachment_upload(path, success);
    const auto state = _transfers->transfer(key);
    QVERIFY(state);
    QCOMPARE(state->failed, !success);
    QCOMPARE(state->done, success ? 10 : 4);
    QCOMPARE(sounds.size(), success ? 1 : 0);
    QCOMPARE(_delays.value(0), delay);
    _pending.takeFirst()();
    QVERIFY(!_transfers->transfer(key));
    _transfers->finish_attachment_upload(path, true); // the identifier is forgotten
    QVERIFY(_pending.isEmpty());
}

void TestAttachmentTransfers::an_old_timer_never_clears_a_newer_transfer()
{
    make();
    const QString path = file(QStringLiteral("c.bin"), 10);
    QVERIFY(_transfers->upload_attachment_path(path));
    const ClipItemPtr item = _store->items.first();
    const QString key = attachment_transfer_key(*item);
    _transfers->finish_attachment_upload(path, false);
    _ns += 10;
    _transfers->start_attachment_upload(item, path); // the outbox's retry, shown again
    _pending.takeFirst()(); // the first transfer's timer
    QVERIFY(_transfers->transfer(key));
    QCOMPARE(_transfers->transfer(key)->failed, false);
}

void TestAttachmentTransfers::download_progress_card()
{
    make();
    QSignalSpy shown(_transfers.get(), &AttachmentTransfers::download_progress);
    QSignalSpy hidden(_transfers.get(), &AttachmentTransfers::download_progress_finished);
    _transfers->show_attachment_download_progress(QStringLiteral("f.pdf"), 0, 0);
    _transfers->show_attachment_download_progress(QStringLiteral("f.pdf"), 50, 0); // total 0: never hides
    QVERIFY(_pending.isEmpty());
    _transfers->show_attachment_download_progress(QStringLiteral("f.pdf"), 100, 100);
    QCOMPARE(_delays, QList<int> {1200});
    _pending.takeFirst()();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.last().at(0).toString(), QStringLiteral("Скачивание"));
    QCOMPARE(hidden.size(), 1);
}

void TestAttachmentTransfers::revealing_a_file()
{
    make();
    const QString path = file(QStringLiteral("d.bin"), 3);
    QVERIFY(_transfers->upload_attachment_path(path));
    QVERIFY(_transfers->show_attachment_in_explorer(*_store->items.first()));
    QCOMPARE(_reveal.revealed, QStringList {path});
    QFile::remove(path);
    QVERIFY(!_transfers->show_attachment_in_explorer(*_store->items.first())); // gone: nothing happens
    auto text = make_clip_item(ClipKind::text, path, 1, QStringLiteral("t"));
    QVERIFY(!_transfers->show_attachment_in_explorer(*text));
    QCOMPARE(_reveal.revealed.size(), 1);
}

void TestAttachmentTransfers::upload_to_the_service_reports_progress()
{
    vexlo::test::ReferenceService service;
    QVERIFY(service.start());
    const QString token
        = service.create_account(QStringLiteral("files@example.com"), QStringLiteral("correct horse 1"), QString());
    QVERIFY(!token.isEmpty());
    make(service.url(), token);
    _transfers->hooks = {};
    const QString path = file(QStringLiteral("большой.bin"), 3 * 1024 * 1024);
    QList<TransferState> states;
    connect(_transfers.get(), &AttachmentTransfers::transfer_changed, this, [&](const QString& key) {
        if (const auto state = _transfers->transfer(key))
            states.append(*state);
    });
    QSignalSpy finished(_cloud.get(), &CloudSync::attachment_upload_finished);
    QVERIFY(_transfers->upload_attachment_path(path));
    QVERIFY(finished.wait(20000));
    QVERIFY(finished.first().at(1).toBool());
    QVERIFY(states.size() >= 2);
    QCOMPARE(states.last().done, states.last().total);
    QVERIFY(!states.last().failed);
    for (qsizetype i = 1; i < states.size(); ++i)
        QVERIFY(states.at(i).done >= states.at(i - 1).done || states.at(i).token != states.at(i - 1).token);
    // The final state goes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(_transfers->transfers().isEmpty(), 5000);
}

QTEST_GUILESS_MAIN(TestAttachmentTransfers)
#include "test_attachment_transfers.moc"
