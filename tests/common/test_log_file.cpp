// The log file: warnings and errors of every category go to a capped file that is rotated once full.

#include "common/log_file.h"
#include "common/logging.h"
#include "test_env.h"

#include <QFile>
#include <QtTest>

using namespace vexlo;

class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { uninstall_log_file(); }

    void warnings_reach_the_file_debug_and_info_do_not()
    {
        test::TempDataHome home;
        const QString path = home.path(QStringLiteral("Vexlo/vexlo.log"));
        install_log_file(path);
        qCDebug(log_history) << "a debug line";
        qCInfo(log_history) << "an info line";
        qCWarning(log_history) << "the history could not be written";
        qCCritical(log_cloud) << "a critical line";
        qWarning() << "a warning without a category";
        uninstall_log_file();
        qCWarning(log_history) << "after the file was closed";

        const QString text = QString::fromUtf8(test::read_file(path));
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].endsWith(QStringLiteral(" warning vexlo.history: the history could not be written")),
            qPrintable(lines[0]));
        QVERIFY(lines[1].endsWith(QStringLiteral(" critical vexlo.cloud: a critical line")));
        QVERIFY(lines[2].endsWith(QStringLiteral(" warning default: a warning without a category")));
        QVERIFY(QDateTime::fromString(lines[0].section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs).isValid());
    }

    void full_file_is_rotated_and_both_stay_capped()
    {
        test::TempDataHome home;
        const QString path = home.path(QStringLiteral("vexlo.log"));
        constexpr qint64 cap = 2048;
        install_log_file(path, cap);
        for (int i = 0; i < 200; ++i)
            qCWarning(log_history).noquote()
                << QStringLiteral("message %1 ").arg(i, 3, 10, QLatin1Char('0')) + QString(40, QLatin1Char('x'));
        uninstall_log_file();

        const QByteArray current = test::read_file(path);
        const QByteArray backup = test::read_file(path + QStringLiteral(".1"));
        QVERIFY(current.size() <= cap);
        QVERIFY(backup.size() <= cap);
        QVERIFY(backup.size() > cap / 2); // rotated only when full
        QVERIFY(current.contains("message 199 ")); // the newest is in the current file
        QVERIFY(!current.contains("message 000 ") && !backup.contains("message 000 ")); // the oldest are gone
        QVERIFY(!QFile::exists(path + QStringLiteral(".2")));
        // Whole lines only: every line of both files is complete.
        for (const QByteArray& file : {current, backup})
            QVERIFY(file.endsWith('\n'));
    }

    void a_multi_line_message_stays_one_line()
    {
        test::TempDataHome home;
        const QString path = home.path(QStringLiteral("vexlo.log"));
        install_log_file(path);
        qCWarning(log_app).noquote() << "first\nsecond";
        uninstall_log_file();
        QVERIFY(test::read_file(path).endsWith("warning vexlo.app: first | second\n"));
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "test_log_file.moc"
