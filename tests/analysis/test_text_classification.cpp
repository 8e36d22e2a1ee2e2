// The classification cascade: each category on real samples, the order that decides mixed texts, the length
// limit of long texts, and the address and name rules on their own.

#include "analysis/text_classifier.h"

#include <QTest>

using namespace vexlo;

class TestTextClassification : public QObject {
    Q_OBJECT

private slots:
    void categories_data();
    void categories();
    void address_or_details_data();
    void address_or_details();
    void person_name_data();
    void person_name();
    void large_text_is_classified();
};

namespace {

// One sentence of exactly `length` code points ending in a full stop.
QString sentence_of(qsizetype length, const QString& filler = QStringLiteral("слово "))
{
    QString text;
    while (text.size() < length)
        text += filler;
    text.truncate(length - 1);
    text = text.trimmed();
    while (text.size() < length - 1)
        text += QLatin1Char('a');
    return text + QLatin1Char('.');
}

} // namespace

void TestTextClassification::categories_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("category");

    QTest::newRow("code") << "SELECT email FROM users WHERE email = 'a@b.com'"
                          << "code";
    QTest::newRow("email") << "Пишите: info@vexlo.ru"
                           << "email";
    QTest::newRow("email with cyrillic domain") << "почта@пример.рф"
                                                << "email";
    QTest::newRow("email and phone") << "ivan.petrov+work@mail.example.com, +7 (999) 123-45-67"
                                     << "email";
    QTest::newRow("not an email: no top-level domain") << "user@localhost"
                                                       << "other";
    QTest::newRow("link") << "https://example.com/page?x=1"
                          << "link";
    QTest::newRow("link without scheme") << "см. WWW.example.org"
                                         << "link";
    QTest::newRow("link and street") << "Офис: ул. Ленина, 5 — сайт https://x.ru"
                                     << "link";
    QTest::newRow("address") << "г. Москва, ул. Тверская, д. 7, кв. 12"
                             << "address_details";
    QTest::newRow("street after abbreviation") << "ул. Ленина"
                                               << "address_details";
    QTest::newRow("bank details") << "ИНН 7701234567 КПП 770101001\nр/с 40702810900000000001"
                                  << "address_details";
    QTest::newRow("flat and postal code") << "кв. 12, 123456"
                                          << "address_details";
    QTest::newRow("address before phone") << "Доставка: пр-т Мира, д. 10. Телефон +7 900 000-00-00"
                                          << "address_details";
    QTest::newRow("flat alone") << "кв. 12"
                                << "other";
    QTest::newRow("mobile number") << "+7 (999) 123-45-67"
                                   << "phone";
    QTest::newRow("toll-free number") << "8 800 555-35-35"
                                      << "phone";
    QTest::newRow("number in text") << "Звоните 8(495)1234567, спросите Ивана"
                                    << "phone";
    QTest::newRow("us number") << "+1-202-555-0143"
                               << "phone";
    QTest::newRow("six digits") << "123456"
                                << "other";
    QTest::newRow("sixteen digits") << "1234 5678 9012 3456"
                                    << "other";
    QTest::newRow("full name") << "Иванов Иван Иванович"
                               << "name";
    QTest::newRow("full name in lower case") << "иванов иван иванович"
                                             << "other";
    QTest::newRow("surname and initials") << "Иванов И.И."
                                          << "name";
    QTest::newRow("initials with space") << "Иванов И. И."
                                         << "name";
    QTest::newRow("initials first") << "И.И. Иванов"
                                    << "name";
    QTest::newRow("labelled name") << "ФИО: Петров Пётр"
                                   << "name";
    QTest::newRow("latin name") << "John Smith"
                                << "name";
    QTest::newRow("name with white space around") << "  Мария Иванова-Петрова \n"
                                                  << "name";
    QTest::newRow("four words") << "Иванов Иван Иванович Старший"
                                << "other";
    QTest::newRow("two sentences") << "Привет. Как дела?"
                                   << "long_text";
    QTest::newRow("two sentences in english") << "Done! See you soon."
                                              << "long_text";
    QTest::newRow("one short sentence") << "Купить хлеб."
                                        << "other";
    QTest::newRow("240 characters") << sentence_of(240) << "other";
    QTest::newRow("241 characters") << sentence_of(241) << "long_text";
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // 240 code points but 480 UTF-16 units.
    QTest::newRow("240 emoji") << emoji.repeated(240) << "other";
    QTest::newRow("241 emoji") << emoji.repeated(241) << "long_text";
    // Long texts whose decisive part comes last, after runs the scans skip over.
    const QString filler = QStringLiteral("a long line of a log file, copied whole; ").repeated(5000);
    QTest::newRow("number after a long run") << filler + QStringLiteral("\nзвоните +7 999 123-45-67") << "phone";
    QTest::newRow("number after long lines") << QStringLiteral("  lines of words\n").repeated(5000) + "8 800 555-35-35"
                                             << "phone";
    QTest::newRow("digits too few after a long run") << filler + QStringLiteral("(12) 34") << "long_text";
    QTest::newRow("empty") << ""
                           << "other";
    QTest::newRow("white space only") << " \n\t "
                                      << "other";
}

void TestTextClassification::categories()
{
    QFETCH(QString, text);
    QFETCH(QString, category);
    QCOMPARE(classify_text(text), category);
}

void TestTextClassification::address_or_details_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");

    QTest::newRow("tax number") << "инн 7701234567" << true;
    QTest::newRow("bank identifier") << "БИК 044525225" << true;
    QTest::newRow("correspondent account") << "Корр. счёт 30101810400000000225" << true;
    QTest::newRow("settlement account") << "Расчетный счет 40702810900000000001" << true;
    QTest::newRow("bank word") << "Банк: АО Тинькофф" << true;
    QTest::newRow("bank inside a word") << "банкомат рядом" << false;
    QTest::newRow("avenue") << "проспект Мира" << true;
    QTest::newRow("embankment") << "наб. реки Фонтанки" << true;
    QTest::newRow("street in lower case") << "ул. ленина" << true;
    QTest::newRow("building and city") << "г. Казань, д. 5" << true;
    QTest::newRow("building and postal code") << "420111, дом 5а" << true;
    QTest::newRow("office and city") << "город Сочи, офис 301" << true;
    QTest::newRow("city alone") << "г. Казань" << false;
    QTest::newRow("postal code alone") << "420111" << false;
    QTest::newRow("building alone") << "д. 5, кв. 7" << false;
    QTest::newRow("seven digits are no postal code") << "д. 5, 4201110" << false;
}

void TestTextClassification::address_or_details()
{
    QFETCH(QString, value);
    QFETCH(bool, expected);
    QCOMPARE(looks_like_address_or_details(value), expected);
}

void TestTextClassification::person_name_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");

    QTest::newRow("two words") << "Анна Каренина" << true;
    QTest::newRow("three words") << "Лев Николаевич Толстой" << true;
    QTest::newRow("hyphenated surname") << "Анна Римская-Корсакова" << true;
    QTest::newRow("apostrophe") << "Джон Мак'Гаффин" << true;
    QTest::newRow("initials without space") << "Пушкин А.С." << true;
    QTest::newRow("initials first with space") << "А. С. Пушкин" << true;
    QTest::newRow("label in capitals") << "ФИО — Пушкин А.С." << true;
    QTest::newRow("recipient label") << "получатель: Сидорова Анна" << true;
    QTest::newRow("contact person label") << "Контактное лицо - Иван Петров" << true;
    QTest::newRow("one word") << "Пушкин" << false;
    QTest::newRow("one initial") << "Пушкин А." << false;
    QTest::newRow("lower-case word") << "Пушкин александр" << false;
    QTest::newRow("all capitals") << "ПУШКИН АЛЕКСАНДР" << false;
    QTest::newRow("label only") << "ФИО:" << false;
    QTest::newRow("trailing punctuation") << "Анна Каренина!" << false;
}

void TestTextClassification::person_name()
{
    QFETCH(QString, value);
    QFETCH(bool, expected);
    QCOMPARE(looks_like_person_name(value), expected);
}

void TestTextClassification::large_text_is_classified()
{
    // A big pasted log (about 200 KB) finishes with its category; the hostile cases are in the benchmark.
    QString log;
    for (int i = 0; log.size() < 200000; ++i)
        log += QStringLiteral("2024-05-01 12:%1:07 INFO worker %2 finished job, queue is empty. Next run soon!\n")
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(i);
    // Time stamps are runs of digits and separators, so such a log reads as a telephone number.
    QCOMPARE(classify_text(log), QStringLiteral("phone"));
    QCOMPARE(classify_text(QStringLiteral("<div>").repeated(40000)), QStringLiteral("long_text"));
}

QTEST_GUILESS_MAIN(TestTextClassification)
#include "test_text_classification.moc"
