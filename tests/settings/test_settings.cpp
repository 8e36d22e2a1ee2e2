// The settings record read from and written to settings.json in a temporary data directory. The token
// cases use the real Secret Service of the test session.

#include "platform/data_protection.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "full_disk.h"
#include "test_env.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init() { _home = std::make_unique<test::TempDataHome>(); }
    void cleanup() { _home.reset(); }

    void missing_file_gives_defaults_and_save_writes_fourteen_keys_in_order()
    {
        qputenv("COMPUTERNAME", "DESK-7");
        Settings settings;
        qunsetenv("COMPUTERNAME");
        QCOMPARE(settings.hotkey, QStringLiteral("Ctrl+Alt+V"));
        QCOMPARE(settings.quick_menu_trigger, QuickMenuTrigger::double_ctrl);
        QCOMPARE(settings.device_name, QStringLiteral("DESK-7"));
        QCOMPARE(settings.retention_hours, 24);
        QVERIFY(settings.save());

        const QByteArray written = test::read_file(settings_file());
        QVERIFY(!written.contains('\n'));
        const QStringList keys = QJsonDocument::fromJson(written).object().keys();
        QCOMPARE(keys.size(), 14);
        const QStringList order = {"hotkey", "menu_hotkey", "quick_menu_trigger", "expanded_hotkey", "expanded_layout",
            "view_mode", "theme", "device_name", "retention_enabled", "retention_hours", "sounds_enabled", "cloud_url",
            "cloud_email", "cloud_token"};
        qsizetype last = -1;
        for (const QString& key : order) {
            const qsizetype at = written.indexOf(QByteArray("\"") + key.toUtf8() + "\":");
            QVERIFY2(at > last, qPrintable(key));
            last = at;
        }
    }

    void reading_validates_each_member_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("expected");

        QTest::newRow("hours 0 -> 1") << QByteArray(R"({"retention_hours": 0})") << "retention_hours"
                                      << "1";
        QTest::newRow("hours 100000 -> 8760") << QByteArray(R"({"retention_hours": 100000})") << "retention_hours"
                                              << "8760";
        QTest::newRow("hours 24.9 -> 24") << QByteArray(R"({"retention_hours": 24.9})") << "retention_hours"
                                          << "24";
        QTest::newRow("hours -3.7 -> 1") << QByteArray(R"({"retention_hours": -3.7})") << "retention_hours"
                                         << "1";
        QTest::newRow("hours string 48") << QByteArray(R"({"retention_hours": " 48 "})") << "retention_hours"
                                         << "48";
        QTest::newRow("hours huge string")
            << QByteArray(R"({"retention_hours": "+99999999999999999999"})") << "retention_hours"
            << "8760";
        QTest::newRow("hours true") << QByteArray(R"({"retention_hours": true})") << "retention_hours"
                                    << "1";
        QTest::newRow("hours words") << QByteArray(R"({"retention_hours": "forty"})") << "retention_hours"
                                     << "24";
        QTest::newRow("hours fraction string") << QByteArray(R"({"retention_hours": "4.5"})") << "retention_hours"
                                               << "24";
        QTest::newRow("words do not stop later keys")
            << QByteArray(R"({"retention_hours": "forty", "sounds_enabled": 1})") << "sounds_enabled"
            << "true";
        QTest::newRow("theme other case") << QByteArray(R"({"theme": "Light"})") << "theme"
                                          << "dark";
        QTest::newRow("theme glass") << QByteArray(R"({"theme": "glass"})") << "theme"
                                     << "glass";
        QTest::newRow("view mode unknown") << QByteArray(R"({"view_mode": "tiles"})") << "view_mode"
                                           << "grid";
        QTest::newRow("trigger unknown") << QByteArray(R"({"quick_menu_trigger": "triple"})") << "quick_menu_trigger"
                                         << "double_ctrl";
        QTest::newRow("trigger alt") << QByteArray(R"({"quick_menu_trigger": "double_alt"})") << "quick_menu_trigger"
                                     << "double_alt";
        QTest::newRow("string false is true") << QByteArray(R"({"expanded_layout": "false"})") << "expanded_layout"
                                              << "true";
        QTest::newRow("empty list is false") << QByteArray(R"({"expanded_layout": []})") << "expanded_layout"
                                             << "false";
        QTest::newRow("number hotkey as text") << QByteArray(R"({"hotkey": 5})") << "hotkey"
                                               << "5";
        QTest::newRow("device name cut to 80") << (QByteArray(R"({"device_name": ")") + QByteArray(100, 'x') + "\"}")
                                               << "device_name" << QString(80, QLatin1Char('x'));
        QTest::newRow("device name trimmed")
            << QByteArray(R"({"device_name": "  Ноутбук  "})") << "device_name" << QStringLiteral("Ноутбук");
        QTest::newRow("device name spaces") << QByteArray(R"({"device_name": "    "})") << "device_name"
                                            << "HOST-1";
        QTest::newRow("url trailing slashes")
            << QByteArray("{\"cloud_url\": \"http://127.0.0.1:8080//\"}") << "cloud_url"
            << "http://127.0.0.1:8080";
        QTest::newRow("legacy url") << QByteArray("{\"cloud_url\": \"https://api.vexlo.app/\"}") << "cloud_url"
                                    << Settings::DEFAULT_CLOUD_URL;
        QTest::newRow("not json") << QByteArray("{retention_hours: 5") << "retention_hours"
                                  << "24";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << "theme"
                                       << "dark";
    }

    void reading_validates_each_member()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, member);
        QFETCH(QString, expected);
        QVERIFY(test::write_file(settings_file(), json));
        qputenv("COMPUTERNAME", "HOST-1");
        const Settings settings;
        qunsetenv("COMPUTERNAME");
        const QHash<QString, QString> values = {
            {"retention_hours", QString::number(settings.retention_hours)},
            {"sounds_enabled", settings.sounds_enabled ? "true" : "false"},
            {"expanded_layout", settings.expanded_layout ? "true" : "false"},
            {"theme", theme_name(settings.theme)},
            {"view_mode", view_mode_name(settings.view_mode)},
            {"quick_menu_trigger", quick_menu_trigger_name(settings.quick_menu_trigger)},
            {"hotkey", settings.hotkey},
            {"device_name", settings.device_name},
            {"cloud_url", settings.cloud_url},
        };
        QCOMPARE(values.value(member), expected);
    }

    void unknown_keys_are_dropped_and_cyrillic_stays_readable()
    {
        QVERIFY(test::write_file(settings_file(), R"({"device_name": "Рабочий", "old_key": 1})"));
        Settings settings;
        QVERIFY(settings.save());
        const QByteArray written = test::read_file(settings_file());
        QVERIFY(!written.contains("old_key"));
        QVERIFY(written.contains(QStringLiteral("\"Рабочий\"").toUtf8()));
    }

    void token_is_stored_only_protected()
    {
        const QString token = QStringLiteral("eyJ1IjoiYWJjIn0.signature-part");
        {
            Settings settings;
            settings.cloud_token = token;
            QVERIFY(settings.save());
        }
        const QByteArray written = test::read_file(settings_file());
        QVERIFY(!written.contains("signature-part"));
        QVERIFY(!written.contains("eyJ1IjoiYWJjIn0"));
        const QString stored = QJsonDocument::fromJson(written).object().value("cloud_token").toString();
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains('.'));
        QCOMPARE(Settings().cloud_token, token);
    }

    void clear_token_of_an_older_version_is_kept_and_protected_at_the_next_save()
    {
        QVERIFY(test::write_file(settings_file(), R"({"cloud_token": "aaa.bbb"})"));
        Settings settings;
        QCOMPARE(settings.cloud_token, QStringLiteral("aaa.bbb"));
        QVERIFY(settings.save());
        QVERIFY(!test::read_file(settings_file()).contains("aaa.bbb"));
        QCOMPARE(Settings().cloud_token, QStringLiteral("aaa.bbb"));
    }

    void unreadable_token_signs_out_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not base64") << "%%%";
        QTest::newRow("base64 of garbage") << QString::fromLatin1(QByteArray("garbage blob bytes").toBase64());
        const auto foreign = protect_secret("token.x");
        QVERIFY(foreign);
        QByteArray damaged = *foreign;
        damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 1);
        QTest::newRow("damaged blob") << QString::fromLatin1(damaged.toBase64());
    }

    void unreadable_token_signs_out()
    {
        QFETCH(QString, stored);
        QJsonObject json {{"cloud_token", stored}, {"cloud_email", "a@b.c"}};
        QVERIFY(test::write_file(settings_file(), QJsonDocument(json).toJson()));
        const Settings settings;
        QCOMPARE(settings.cloud_token, QString());
        QCOMPARE(settings.cloud_email, QStringLiteral("a@b.c"));
    }

    void setters_announce_changes_and_save_once_after_a_burst()
    {
        Settings settings;
        QSignalSpy changed(&settings, &Settings::changed);
        settings.set_theme(Theme::glass);
        settings.set_theme(Theme::glass); // no change, no notice
        settings.set_view_mode(ViewMode::list);
        settings.set_retention_hours(100000);
        settings.set_device_name(QStringLiteral("   "));
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(0).first().toString(), QStringLiteral("theme"));
        QCOMPARE(changed.at(1).first().toString(), QStringLiteral("view_mode"));
        QCOMPARE(changed.at(2).first().toString(), QStringLiteral("retention_hours"));
        QCOMPARE(settings.retention_hours, 8760);
        QVERIFY(!settings.device_name.trimmed().isEmpty());
        QVERIFY(settings.save_pending());
        QVERIFY(!QFile::exists(settings_file()));
        QTRY_VERIFY(!settings.save_pending());
        const Settings reread;
        QCOMPARE(reread.theme, Theme::glass);
        QCOMPARE(reread.view_mode, ViewMode::list);

        settings.set_sounds_enabled(true);
        QVERIFY(settings.save_pending());
        QVERIFY(settings.save()); // a save at once takes the pending one with it
        QVERIFY(!settings.save_pending());
        QVERIFY(Settings().sounds_enabled);
    }

    void save_that_cannot_write_keeps_members()
    {
        // A folder where the file should be: the write fails, nothing changes in memory.
        QDir().mkpath(settings_file());
        Settings settings;
        settings.theme = Theme::light;
        QVERIFY(!settings.save());
        QCOMPARE(settings.theme, Theme::light);
    }

    void full_disk_keeps_the_old_file_and_writes_again_when_space_returns()
    {
        Settings settings;
        settings.device_name = QStringLiteral("Ноутбук");
        QVERIFY(settings.save());
        const QByteArray before = test::read_file(settings_file());
        QVERIFY(!before.isEmpty());

        {
            // The data folder is on the full disk, the settings file already there.
            QVERIFY(QDir(_home->data_dir()).removeRecursively());
            test::FullDisk disk(_home->data_dir());
            QVERIFY(test::write_file(settings_file(), before));
            disk.fill();
            settings.theme = Theme::light;
            QVERIFY(!settings.save());
            QVERIFY(!settings.save()); // a second failure changes nothing either
            disk.free_space();
            QCOMPARE(test::read_file(settings_file()), before);
            QCOMPARE(QDir(_home->data_dir()).entryList(QDir::Files | QDir::Hidden), QStringList {"settings.json"});

            QVERIFY(settings.save());
            QCOMPARE(Settings().theme, Theme::light);
            QCOMPARE(Settings().device_name, QStringLiteral("Ноутбук"));
        }
    }

    void unreadable_file_is_kept_aside_before_defaults_are_written_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("hand edit with a trailing comma") << QByteArray(R"({"theme": "light",})");
        QTest::newRow("cut short") << QByteArray("{\"theme\": \"li");
        QTest::newRow("an array") << QByteArray(R"(["theme", "light"])");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }

    void unreadable_file_is_kept_aside_before_defaults_are_written()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(test::write_file(settings_file(), bytes));
        Settings settings;
        QCOMPARE(settings.theme, Theme::dark);
        const QString kept = settings.broken_file_kept();
        QVERIFY(QRegularExpression(QStringLiteral("^settings-broken-[0-9]{10,}\\.json$"))
                    .match(QFileInfo(kept).fileName())
                    .hasMatch());
        QCOMPARE(QFileInfo(kept).absolutePath(), QFileInfo(settings_file()).absolutePath());
        QCOMPARE(test::read_file(kept), bytes);
        QVERIFY(!QFileInfo::exists(settings_file()));
        QVERIFY(settings.save());
        QVERIFY(QJsonDocument::fromJson(test::read_file(settings_file())).isObject());
        QCOMPARE(test::read_file(kept), bytes);

        // A second broken file in the same second never replaces the first kept one.
        QVERIFY(test::write_file(settings_file(), "not json"));
        const Settings again;
        QVERIFY(!again.broken_file_kept().isEmpty());
        QVERIFY(again.broken_file_kept() != kept);
        QCOMPARE(test::read_file(kept), bytes);
        QCOMPARE(test::read_file(again.broken_file_kept()), QByteArray("not json"));
    }

    void readable_or_empty_file_is_not_moved()
    {
        QVERIFY(test::write_file(settings_file(), R"({"theme": "light"})"));
        QVERIFY(Settings().broken_file_kept().isEmpty());
        QVERIFY(test::write_file(settings_file(), " \n"));
        QVERIFY(Settings().broken_file_kept().isEmpty()); // nothing in it worth keeping
        QVERIFY(QFileInfo::exists(settings_file()));
        QCOMPARE(QDir(QFileInfo(settings_file()).absolutePath()).entryList({"settings-broken-*"}).size(), 0);
    }

private:
    std::unique_ptr<test::TempDataHome> _home;
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
