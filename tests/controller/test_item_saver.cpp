// Saving entries to files chosen by the user: the default names, texts, images and attachments written
// into a temporary folder, several at once into a folder, cloud-only originals downloaded from the
// reference service and saved, and a folder that cannot be written giving a clear message.

#include "cloud_uploads_fixture.h"
#include "copy_back_fixture.h"
#include "settings/paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace vexlo;
using vexlo::test::CopyBack;

namespace {

const double march_fifth = double(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toSecsSinceEpoch());

struct DialogLog {
    QStringList titles;
    QStringList proposed;
    QStringList filters;
};

// Answers every save dialog with `folder` + the proposed file name, and every folder dialog with `folder`.
void answer_dialogs(CopyBack& c, const QString& folder, DialogLog& log)
{
    c.saver.dialogs.save_file = [&log, folder](const QString& title, const QString& proposed, const QString& filter) {
        log.titles.append(title);
        log.proposed.append(QFileInfo(proposed).fileName());
        log.filters.append(filter);
        return folder + QLatin1Char('/') + QFileInfo(proposed).fileName();
    };
    c.saver.dialogs.folder = [&log, folder](const QString& title, const QString&) {
        log.titles.append(title);
        return folder;
    };
}

} // namespace

class TestItemSaver : public QObject {
    Q_OBJECT

private slots:
    void default_names_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << "text"
                              << ""
                              << "hello" << 0 << "Vexlo_2024-03-05_14-07-09.txt";
        QTest::newRow("png") << "image"
                             << ""
                             << "/x/a.png" << 0 << "vexlo-image-20240305-140709.png";
        QTest::newRow("third of several") << "image"
                                          << ""
                                          << "/x/a.png" << 3 << "vexlo-03-20240305-140709.png";
        QTest::newRow("remote JPG") << "image"
                                    << "r.JPG"
                                    << "/x/a.png" << 0 << "vexlo-image-20240305-140709.jpg";
        QTest::newRow("remote bmp") << "image"
                                    << "r.bmp"
                                    << "/x/a.webp" << 0 << "vexlo-image-20240305-140709.png";
        QTest::newRow("local webp") << "image"
                                    << ""
                                    << "/x/a.webp" << 12 << "vexlo-12-20240305-140709.webp";
        QTest::newRow("attachment") << "attachment"
                                    << ""
                                    << "/x/y.pdf" << 0 << "отчёт.pdf";
        QTest::newRow("attachment from its path") << "attachment"
                                                  << ""
                                                  << "/x/y.pdf" << -1 << "y.pdf";
        QTest::newRow("attachment without names") << "attachment"
                                                  << ""
                                                  << "" << -1 << "file";
        QTest::newRow("attachment name with folders") << "attachment"
                                                      << ""
                                                      << "" << -2 << "evil.sh";
    }
    void default_names()
    {
        QFETCH(QString, kind);
        QFETCH(QString, remote);
        QFETCH(QString, content);
        QFETCH(int, index);
        QFETCH(QString, name);
        ClipItem item;
        item.kind = *parse_clip_kind(kind);
        item.content = content;
        item.remote_file_name = remote;
        item.created = march_fifth;
        if (kind == QLatin1String("text"))
            QCOMPARE(ItemSaver::default_text_filename(item), name);
        else if (kind == QLatin1String("image"))
            QCOMPARE(ItemSaver::default_image_filename(item, index), name);
        else {
            item.original_name = index == 0 ? QStringLiteral("отчёт.pdf") : QString();
            if (index == -2)
                item.original_name = QStringLiteral("../../bin/evil.sh");
            QCOMPARE(ItemSaver::default_attachment_filename(item), name);
        }
    }

    void text_image_and_attachment_into_a_folder()
    {
        CopyBack c;
        QTemporaryDir target;
        DialogLog log;
        answer_dialogs(c, target.path(), log);
        QSignalSpy saved(&c.saver, &ItemSaver::item_saved);

        const ClipItemPtr text = c.add_text(QStringLiteral("строка 1\nстрока 2"));
        text->created = march_fifth;
        c.saver.download_image_from_menu(text);
        QCOMPARE(log.titles.last(), QStringLiteral("Скачать текст"));
        QCOMPARE(log.filters.last(), QStringLiteral("Text files (*.txt);;All files (*.*)"));
        QCOMPARE(test::read_file(target.filePath(QStringLiteral("Vexlo_2024-03-05_14-07-09.txt"))),
            QStringLiteral("строка 1\nстрока 2").toUtf8());

        const ClipItemPtr image = c.add_image_file(QStringLiteral("p.png"), test::pattern_image(9, 9));
        image->created = march_fifth;
        const QDateTime stamp(QDate(2023, 1, 2), QTime(3, 4, 5));
        {
            QFile file(image->content);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        c.saver.download_image_from_menu(image);
        QCOMPARE(log.titles.last(), QStringLiteral("Скачать изображение"));
        const QString image_target = target.filePath(QStringLiteral("vexlo-image-20240305-140709.png"));
        QCOMPARE(test::read_file(image_target), test::read_file(image->content)); // byte for byte
        QCOMPARE(QFileInfo(image_target).lastModified(), stamp);

        const ClipItemPtr attachment = c.add_attachment(QStringLiteral("счёт.pdf"), "%PDF-1.5 local");
        c.saver.download_image_from_menu(attachment);
        QCOMPARE(log.titles.last(), QStringLiteral("Скачать файл"));
        QCOMPARE(log.filters.last(), QStringLiteral("All files (*.*)"));
        QCOMPARE(test::read_file(target.filePath(QStringLiteral("счёт.pdf"))), QByteArray("%PDF-1.5 local"));
        QCOMPARE(saved.size(), 3);
        // The next dialog starts where the user saved last.
        QCOMPARE(c.saver.start_folder, target.path());
    }

    void a_missing_stored_image_saves_nothing()
    {
        CopyBack c;
        QTemporaryDir target;
        DialogLog log;
        answer_dialogs(c, target.path(), log);
        const ClipItemPtr image = c.add_image_file(QStringLiteral("gone.png"), test::pattern_image(2, 2));
        QVERIFY(QFile::remove(image->content));
        QSignalSpy saved(&c.saver, &ItemSaver::item_saved);
        c.saver.download_image_from_menu(image);
        QCOMPARE(saved.size(), 0);
        QVERIFY(QDir(target.path()).isEmpty());
    }

    void a_dialog_left_without_a_choice_writes_nothing()
    {
        CopyBack c;
        c.saver.dialogs.save_file = [](const QString&, const QString&, const QString&) { return QString(); };
        QSignalSpy saved(&c.saver, &ItemSaver::item_saved);
        QSignalSpy failed(&c.saver, &ItemSaver::save_failed);
        c.saver.download_image_from_menu(c.add_text(QStringLiteral("x")));
        QCOMPARE(saved.size() + failed.size(), 0);
    }

    void selected_images_go_into_one_folder()
    {
        CopyBack c;
        QTemporaryDir target;
        DialogLog log;
        answer_dialogs(c, target.path(), log);
        QList<ClipItemPtr> images;
        for (int i = 0; i < 3; ++i) {
            images.append(c.add_image_file(QStringLiteral("%1.png").arg(i), test::pattern_image(4, 4, i)));
            images.last()->created = march_fifth + 60 * i;
        }
        const ClipItemPtr lone = c.add_image_file(QStringLiteral("lone.png"), test::pattern_image(2, 2));
        c.selection.start_multi_select(images[0]);
        c.selection.toggle_item_selection(images[1], true);
        c.selection.toggle_item_selection(images[2], true);
        c.selection.toggle_item_selection(c.add_text(QStringLiteral("not an image")), true);

        // A card's download on one of the selected images saves all of them, in history order.
        c.saver.download_image_from_menu(images[1]);
        QCOMPARE(log.titles.last(), QStringLiteral("Выберите папку для изображений"));
        QCOMPARE(test::read_file(target.filePath(QStringLiteral("vexlo-01-20240305-140909.png"))),
            test::read_file(images[2]->content));
        QCOMPARE(test::read_file(target.filePath(QStringLiteral("vexlo-02-20240305-140809.png"))),
            test::read_file(images[1]->content));
        QCOMPARE(test::read_file(target.filePath(QStringLiteral("vexlo-03-20240305-140709.png"))),
            test::read_file(images[0]->content));

        // On an unselected image only that image.
        c.saver.download_image_from_menu(lone);
        QCOMPARE(log.titles.last(), QStringLiteral("Скачать изображение"));
    }

    void selection_bar_download_saves_images_then_attachments()
    {
        CopyBack c;
        QTemporaryDir target;
        DialogLog log;
        answer_dialogs(c, target.path(), log);
        const ClipItemPtr first = c.add_attachment(QStringLiteral("same.txt"), "first");
        QVERIFY(test::write_file(c.home.path(QStringLiteral("other/same.txt")), "second"));
        const ClipItemPtr second = make_clip_item(
            ClipKind::attachment, c.home.path(QStringLiteral("other/same.txt")), 1709647629, QStringLiteral("s2"));
        second->original_name = QStringLiteral("same.txt");
        c.store->items.prepend(second);
        const ClipItemPtr image = c.add_image_file(QStringLiteral("i.png"), test::pattern_image(3, 3));
        c.selection.start_multi_select(first);
        c.selection.toggle_item_selection(second, true);
        c.selection.toggle_item_selection(image, true);
        c.saver.download_selected_images();
        QCOMPARE(log.titles,
            (QStringList {QStringLiteral("Скачать изображение"), QStringLiteral("Выберите папку для файлов")}));
        // Two attachments of one name in one folder: the later one replaces the earlier.
        QCOMPARE(test::read_file(target.filePath(QStringLiteral("same.txt"))), QByteArray("first"));
    }

    void unwritable_folder_gives_a_clear_message()
    {
        CopyBack c;
        QTemporaryDir parent;
        QString folder = parent.filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (geteuid() == 0)
            folder = QStringLiteral("/proc/1"); // the superuser writes anywhere but into the process table
        DialogLog log;
        answer_dialogs(c, folder, log);
        QSignalSpy failed(&c.saver, &ItemSaver::save_failed);
        QSignalSpy saved(&c.saver, &ItemSaver::item_saved);
        const ClipItemPtr text = c.add_text(QStringLiteral("x"));
        text->created = march_fifth;
        c.saver.download_image_from_menu(text);
        c.saver.download_image_from_menu(c.add_image_file(QStringLiteral("a.png"), test::pattern_image(2, 2)));
        c.saver.download_image_from_menu(c.add_attachment(QStringLiteral("b.pdf"), "%PDF"));
        QCOMPARE(saved.size(), 0);
        QCOMPARE(failed.size(), 3);
        QCOMPARE(failed.first().at(0).toString(),
            QStringLiteral(
                "Не удалось сохранить файл «Vexlo_2024-03-05_14-07-09.txt»: папка «%1» недоступна для записи.")
                .arg(QDir::toNativeSeparators(folder)));
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("Vexlo")).isEmpty());
        QFile::setPermissions(parent.filePath(QStringLiteral("read-only")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void cloud_only_image_and_attachment_are_downloaded_and_saved()
    {
        test::ReferenceService service;
        QVERIFY(service.start());
        const QString email = QStringLiteral("save@example.org");
        QVERIFY(!service.create_account(email, test::TEST_PASSWORD, QString()).isEmpty());
        test::Device device(service.url());
        CopyBack c(nullptr);
        QVERIFY(device.sign_in(email));
        const QByteArray original = test::png_of(test::pattern_image(40, 30, 3));
        const QString image_name = test::upload_to_service(device, c.file(QStringLiteral("orig.png"), original), false);
        const QString pdf_name = test::upload_to_service(device, c.file(QStringLiteral("c.pdf"), "%PDF cloud"), true);
        QVERIFY(!image_name.isEmpty() && !pdf_name.isEmpty());

        ItemSaver saver(c.selection, c.actions, device.sync.get());
        saver.connect_cloud();
        QTemporaryDir target;
        saver.dialogs.save_file = [&](const QString&, const QString& proposed, const QString&) {
            return target.filePath(QFileInfo(proposed).fileName());
        };
        QSignalSpy saved(&saver, &ItemSaver::item_saved);

        const ClipItemPtr image = c.add_cloud_image(image_name);
        image->created = march_fifth;
        saver.download_image_from_menu(image);
        QVERIFY(saver.pending_save_targets.contains(image_name));
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(test::read_file(target.filePath(QStringLiteral("vexlo-image-20240305-140709.png"))), original);
        QVERIFY(saver.pending_save_targets.isEmpty());

        const ClipItemPtr attachment = c.add_attachment(QStringLiteral("итоги.pdf"), "%PDF cloud", false);
        attachment->remote_file_name = pdf_name;
        saver.download_image_from_menu(attachment);
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        const QString saved_pdf = target.filePath(QStringLiteral("итоги.pdf"));
        QCOMPARE(test::read_file(saved_pdf), QByteArray("%PDF cloud"));
        // From now on the saved copy is the entry's local file; no temporary file is left behind.
        QCOMPARE(attachment->content, saved_pdf);
        QVERIFY(QDir(files_dir()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(TestItemSaver)
#include "test_item_saver.moc"
