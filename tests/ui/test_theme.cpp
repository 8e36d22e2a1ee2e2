#include "ui/look/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace vexlo;

class TestTheme : public QObject {
    Q_OBJECT

    static QColor centre_colour(QWidget& widget)
    {
        widget.ensurePolished();
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

private slots:
    void cleanup() { qApp->setStyleSheet(QString()); }

    void sheets_cascade()
    {
        const QString dark = app_style(Theme::dark);
        // Names reach the style only through the settings file, where anything unknown reads as dark.
        QCOMPARE(app_style(parse_theme(u"unknown").value_or(Theme::dark)), dark);
        QCOMPARE(app_style(parse_theme(u"").value_or(Theme::dark)), dark);
        const QString light = app_style(Theme::light);
        const QString glass = app_style(Theme::glass);
        QVERIFY(light.startsWith(dark));
        QVERIFY(glass.startsWith(light));
        QVERIFY(glass.size() > light.size());
        QVERIFY(!dark.contains("@ui_fonts"));
        QVERIFY(dark.contains("\"Segoe UI Variable\", \"Segoe UI\""));
        QCOMPARE(ui_font_families().mid(0, 2), (QStringList {"Segoe UI Variable", "Segoe UI"}));
        QCOMPARE(code_font_families().first(), QStringLiteral("Consolas"));
        QVERIFY(ui_font_families().size() > 2); // the platform's own font as fallback
        QCOMPARE(theme_names().size(), 3);
        QCOMPARE(theme_names()[2].label, QStringLiteral("Liquid Glass"));
    }

    // The effective colours after the cascade, read back from rendered widgets.
    void rendered_palette_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("object_name");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("dark shell") << "dark"
                                    << "shell"
                                    << "" << QColor("#0D1622");
        QTest::newRow("light shell") << "light"
                                     << "shell"
                                     << "" << QColor("#FBFCFE");
        QTest::newRow("dark card") << "dark"
                                   << "card"
                                   << "" << QColor("#152233");
        QTest::newRow("dark text card") << "dark"
                                        << "card"
                                        << "textCard" << QColor("#151F36");
        QTest::newRow("dark selected card") << "dark"
                                            << "card"
                                            << "selected" << QColor("#242044");
        QTest::newRow("light card") << "light"
                                    << "card"
                                    << "" << QColor("#FFFFFF");
        QTest::newRow("light selected card") << "light"
                                             << "card"
                                             << "selected" << QColor("#F1ECFF");
        QTest::newRow("dark dialog") << "dark"
                                     << "dialogPanel"
                                     << "" << QColor("#151821");
        QTest::newRow("dark active filter") << "dark"
                                            << "filterButton"
                                            << "activeFilter" << QColor("#2A2250");
        QTest::newRow("light active filter") << "light"
                                             << "filterButton"
                                             << "activeFilter" << QColor("#EEE9FF");
        QTest::newRow("unknown is dark") << "sepia"
                                         << "shell"
                                         << "" << QColor("#0D1622");
    }

    void rendered_palette()
    {
        QFETCH(QString, theme);
        QFETCH(QString, object_name);
        QFETCH(QString, property);
        QFETCH(QColor, expected);
        qApp->setStyleSheet(app_style(parse_theme(theme).value_or(Theme::dark)));
        QWidget host;
        host.resize(120, 120);
        QWidget* widget = object_name == "filterButton" ? new QPushButton(&host) : new QWidget(&host);
        widget->setObjectName(object_name);
        widget->setAttribute(Qt::WA_StyledBackground);
        if (!property.isEmpty())
            widget->setProperty(property.toLatin1(), true);
        widget->setGeometry(0, 0, 100, 100);
        QCOMPARE(centre_colour(*widget).name(), expected.name());
    }

    void fonts_fall_back_to_the_platform()
    {
        qApp->setStyleSheet(app_style(Theme::dark));
        QLabel label("Текст");
        label.ensurePolished();
        QCOMPARE(label.font().families().mid(0, 2), (QStringList {"Segoe UI Variable", "Segoe UI"}));
        QVERIFY(label.font().families().size() > 2);
        QCOMPARE(label.font().pixelSize(), 13);
        QLabel code;
        code.setObjectName("codePreview");
        code.ensurePolished();
        QCOMPARE(code.font().families().first(), QStringLiteral("Consolas"));
        QCOMPARE(code.font().pixelSize(), 11);
    }

    void glass_is_translucent()
    {
        qApp->setStyleSheet(app_style(Theme::glass));
        QWidget shell;
        shell.setObjectName("shell");
        shell.setAttribute(Qt::WA_StyledBackground);
        shell.resize(100, 100);
        const QColor colour = centre_colour(shell);
        QVERIFY2(colour.alpha() > 180 && colour.alpha() < 230, qPrintable(QString::number(colour.alpha())));
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
