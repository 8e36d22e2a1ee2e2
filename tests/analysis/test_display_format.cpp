// Sizes, card times, default image names and wrap points, with the clock and the time zone given to the
// functions, so the results do not depend on when or where the tests run.

#include "analysis/display_format.h"

#include <QTest>

#include <cmath>
#include <optional>

using namespace vexlo;

Q_DECLARE_METATYPE(std::optional<double>)

class TestDisplayFormat : public QObject {
    Q_OBJECT

private slots:
    void bytes_data();
    void bytes();
    void megabytes_data();
    void megabytes();
    void card_time_data();
    void card_time();
    void card_time_uses_the_zone();
    void image_name_data();
    void image_name();
    void soft_wrap_data();
    void soft_wrap();
    void plural_data();
    void plural();
};

namespace {

const QTimeZone moscow(3 * 3600); // a fixed offset, free of daylight-saving changes

double epoch(int y, int m, int d, int h, int min, int s, const QTimeZone& zone = moscow)
{
    return static_cast<double>(QDateTime(QDate(y, m, d), QTime(h, min, s), zone).toSecsSinceEpoch());
}

const QString zw = QString(QChar(0x200B));

} // namespace

void TestDisplayFormat::bytes_data()
{
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << std::optional<double>(0) << "0 Б";
    QTest::newRow("absent") << std::optional<double>() << "0 Б";
    QTest::newRow("512") << std::optional<double>(512) << "512 Б";
    QTest::newRow("1023") << std::optional<double>(1023) << "1023 Б";
    QTest::newRow("fraction cut") << std::optional<double>(1023.7) << "1023 Б";
    QTest::newRow("1024") << std::optional<double>(1024) << "1.0 КБ";
    QTest::newRow("1536") << std::optional<double>(1536) << "1.5 КБ";
    QTest::newRow("tie rounds as %.1f does") << std::optional<double>(1.25 * 1024) << "1.2 КБ";
    QTest::newRow("just below a mebibyte") << std::optional<double>(1048575) << "1024.0 КБ";
    QTest::newRow("mebibyte") << std::optional<double>(1048576) << "1.0 МБ";
    QTest::newRow("gibibyte") << std::optional<double>(1073741824) << "1.0 ГБ";
    QTest::newRow("no unit above ГБ") << std::optional<double>(5.0 * std::pow(1024.0, 4)) << "5120.0 ГБ";
    QTest::newRow("not a number") << std::optional<double>(std::nan("")) << "0 Б";
}

void TestDisplayFormat::bytes()
{
    QFETCH(std::optional<double>, value);
    QFETCH(QString, text);
    QCOMPARE(format_bytes(value), text);
}

void TestDisplayFormat::megabytes_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0.0 МБ";
    QTest::newRow("half") << 524288.0 << "0.5 МБ";
    QTest::newRow("104857600") << 104857600.0 << "100.0 МБ";
    QTest::newRow("small") << 1000.0 << "0.0 МБ";
}

void TestDisplayFormat::megabytes()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(format_mb(value), text);
}

void TestDisplayFormat::card_time_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    const QDateTime after_midnight(QDate(2024, 5, 5), QTime(0, 10), moscow);
    QTest::newRow("today") << epoch(2024, 5, 5, 0, 5, 0) << after_midnight << "00:05";
    QTest::newRow("today, two-digit hours")
        << epoch(2024, 5, 5, 9, 5, 59) << QDateTime(QDate(2024, 5, 5), QTime(23, 0), moscow) << "09:05";
    QTest::newRow("23:59 yesterday") << epoch(2024, 5, 4, 23, 59, 0) << after_midnight << "Вчера";
    QTest::newRow("start of yesterday") << epoch(2024, 5, 4, 0, 0, 0) << after_midnight << "Вчера";
    QTest::newRow("two days ago") << epoch(2024, 5, 3, 23, 59, 0) << after_midnight << "3 мая";
    QTest::newRow("tomorrow") << epoch(2024, 5, 6, 8, 0, 0) << after_midnight << "6 мая";
    QTest::newRow("another year") << epoch(2021, 12, 31, 12, 0, 0) << after_midnight << "31 дек";
    QTest::newRow("yesterday across a month")
        << epoch(2024, 2, 29, 22, 0, 0) << QDateTime(QDate(2024, 3, 1), QTime(7, 0), moscow) << "Вчера";
    QTest::newRow("january") << epoch(2024, 1, 9, 1, 0, 0) << after_midnight << "9 янв";
    QTest::newRow("fraction of a second") << epoch(2024, 5, 5, 0, 5, 0) + 0.75 << after_midnight << "00:05";
    QTest::newRow("not a number") << std::nan("") << after_midnight << "";
}

void TestDisplayFormat::card_time()
{
    QFETCH(double, value);
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QCOMPARE(format_card_time(value, now, moscow), text);
}

void TestDisplayFormat::card_time_uses_the_zone()
{
    // 22:30 UTC on 4 May is already 5 May in Moscow.
    const double stamp = epoch(2024, 5, 4, 22, 30, 0, QTimeZone::utc());
    const QDateTime now(QDate(2024, 5, 5), QTime(12, 0), QTimeZone::utc());
    QCOMPARE(format_card_time(stamp, now, QTimeZone::utc()), QStringLiteral("Вчера"));
    QCOMPARE(format_card_time(stamp, now, moscow), QStringLiteral("01:30"));
}

void TestDisplayFormat::image_name_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("name");
    QTest::newRow("default") << ".png"
                             << "Изображение_2024-03-05_14-07-09.png";
    QTest::newRow("upper case without dot") << "JPG"
                                            << "Изображение_2024-03-05_14-07-09.jpg";
    QTest::newRow("jpeg") << ".JPEG"
                          << "Изображение_2024-03-05_14-07-09.jpeg";
    QTest::newRow("webp") << "webp"
                          << "Изображение_2024-03-05_14-07-09.webp";
    QTest::newRow("unknown") << ".img"
                             << "Изображение_2024-03-05_14-07-09.png";
    QTest::newRow("tiff") << ".tiff"
                          << "Изображение_2024-03-05_14-07-09.png";
    QTest::newRow("empty") << ""
                           << "Изображение_2024-03-05_14-07-09.png";
}

void TestDisplayFormat::image_name()
{
    QFETCH(QString, suffix);
    QFETCH(QString, name);
    QCOMPARE(image_display_name(epoch(2024, 3, 5, 14, 7, 9), suffix, moscow), name);
}

void TestDisplayFormat::soft_wrap_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QString>("wrapped");
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    QTest::newRow("30 characters") << thirty << 14 << thirty.left(14) + zw + thirty.mid(14, 14) + zw + thirty.mid(28);
    QTest::newRow("14 characters") << thirty.left(14) << 14 << thirty.left(14);
    QTest::newRow("15 characters") << thirty.left(15) << 14 << thirty.left(14) + zw + thirty.mid(14, 1);
    QTest::newRow("white space kept") << "ab  cd\n\t" + thirty.left(16) << 14
                                      << "ab  cd\n\t" + thirty.left(14) + zw + thirty.mid(14, 2);
    QTest::newRow("old wrap points replaced")
        << "abc" + zw + "defghijklmnopqr" << 14 << QStringLiteral("abcdefghijklmn") + zw + "opqr";
    QTest::newRow("wrap points count in the length")
        << "abcdefghijklm" + zw + "n" << 14 << QStringLiteral("abcdefghijklmn");
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("code points, not UTF-16 units") << emoji.repeated(15) << 14 << emoji.repeated(14) + zw + emoji;
    QTest::newRow("chunk of five") << "abcdefghijk" << 5 << "abcde" + zw + "fghij" + zw + "k";
    QTest::newRow("empty") << "" << 14 << "";
}

void TestDisplayFormat::soft_wrap()
{
    QFETCH(QString, value);
    QFETCH(int, chunk);
    QFETCH(QString, wrapped);
    QCOMPARE(soft_wrap_long_tokens(value, chunk), wrapped);
    QCOMPARE(soft_wrap_long_tokens(wrapped, chunk), wrapped); // idempotent
}

void TestDisplayFormat::plural_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    const struct {
        qint64 count;
        const char* text;
    } rows[] = {{0, "0 элементов"}, {1, "1 элемент"}, {2, "2 элемента"}, {4, "4 элемента"}, {5, "5 элементов"},
        {11, "11 элементов"}, {12, "12 элементов"}, {14, "14 элементов"}, {21, "21 элемент"}, {22, "22 элемента"},
        {25, "25 элементов"}, {101, "101 элемент"}, {111, "111 элементов"}, {112, "112 элементов"},
        {1001, "1001 элемент"}};
    for (const auto& row : rows)
        QTest::newRow(row.text) << row.count << QString::fromUtf8(row.text);
}

void TestDisplayFormat::plural()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(
        russian_count(count, QStringLiteral("элемент"), QStringLiteral("элемента"), QStringLiteral("элементов")), text);
}

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "test_display_format.moc"
