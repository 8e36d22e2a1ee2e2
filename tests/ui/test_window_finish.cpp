// What a user sees at first glance, checked on the rendered window in every theme: the ground between and
// below the cards is the theme's own, and buttons are wide enough for their text.

#include "controller/app_controller.h"
#include "history/history_store.h"
#include "platform/compositor.h"
#include "settings/settings.h"
#include "test_env.h"
#include "ui/look/compositor_fit.h"
#include "ui/look/theme.h"
#include "ui/main_window.h"
#include "view_model_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <memory>

using namespace vexlo;

namespace {

class NoCompositor : public CompositorWatch {
public:
    bool available() const override { return true; }
    bool composited() const override { return false; }
};

} // namespace

class TestWindowFinish : public QObject {
    Q_OBJECT

private slots:
    void viewport_ground_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("view_mode");
        QTest::addColumn<QColor>("ground"); // invalid: a gradient, only never the style's default grey
        for (const bool expanded : {false, true}) {
            for (const char* mode : {"grid", "list"}) {
                const QString row = QStringLiteral("%1 %2").arg(expanded ? "expanded" : "compact", mode);
                QTest::addRow("dark, %s", qPrintable(row)) << "dark" << expanded << mode << QColor("#0D1622");
                QTest::addRow("light, %s", qPrintable(row)) << "light" << expanded << mode << QColor("#FBFCFE");
                QTest::addRow("glass, %s", qPrintable(row)) << "glass" << expanded << mode << QColor();
            }
        }
    }

    void viewport_ground()
    {
        QFETCH(QString, theme);
        QFETCH(bool, expanded);
        QFETCH(QString, view_mode);
        QFETCH(QColor, ground);
        test::TempDataHome home;
        Settings settings;
        settings.theme = parse_theme(theme).value();
        settings.expanded_layout = expanded;
        settings.view_mode = parse_view_mode(view_mode).value();
        HistoryStore store;
        // One card: the ground shows beside it (grid) and below it.
        test::add_entry(store, QStringLiteral("d1"), "text", QStringLiteral("Одна запись"), 1000);
        store.save();
        qApp->setStyleSheet(app_style(settings.theme));
        AppController controller(store, settings);
        MainWindow window(controller);
        window.show();
        QCoreApplication::processEvents();
        auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("historyScroll"));
        QVERIFY(scroll);
        const QImage image = window.grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        QWidget* viewport = scroll->viewport();
        const QPoint samples[] = {
            viewport->mapTo(&window, QPoint(viewport->width() / 2, viewport->height() - 12)), // below the card
            viewport->mapTo(&window, QPoint(viewport->width() - 30, viewport->height() / 2)),
        };
        for (const QPoint& at : samples) {
            const QColor seen = image.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
            QVERIFY2(seen != QColor(0xEF, 0xEF, 0xEF), qPrintable(seen.name()));
            if (ground.isValid())
                QCOMPARE(seen.name(), ground.name());
        }
        qApp->setStyleSheet(QString());
    }

    // Without a compositor the window is its rounded shell: the shadow margin, which would be black, is cut
    // away, also after a theme's effects are applied again.
    void window_without_compositor_is_its_shell()
    {
        NoCompositor compositor;
        set_compositor_watch(&compositor);
        test::TempDataHome home;
        Settings settings;
        HistoryStore store;
        qApp->setStyleSheet(app_style(settings.theme));
        AppController controller(store, settings);
        MainWindow window(controller);
        window.show();
        QCoreApplication::processEvents();
        auto* shell = window.findChild<QWidget*>(QStringLiteral("shell"));
        QVERIFY(shell);
        const QRect panel(shell->mapTo(&window, QPoint(0, 0)), shell->size());
        QCOMPARE(window.mask().boundingRect(), panel);
        window.apply_theme_effects();
        QCOMPARE(window.mask().boundingRect(), panel);
        set_compositor_watch(nullptr);
        qApp->setStyleSheet(QString());
    }

    void upload_button_holds_its_text_data()
    {
        QTest::addColumn<QString>("theme");
        for (const ThemeName& theme : theme_names())
            QTest::newRow(qPrintable(theme_name(theme.theme))) << theme_name(theme.theme);
    }

    void upload_button_holds_its_text()
    {
        QFETCH(QString, theme);
        test::TempDataHome home;
        Settings settings;
        settings.theme = parse_theme(theme).value();
        settings.expanded_layout = true;
        HistoryStore store;
        qApp->setStyleSheet(app_style(settings.theme));
        AppController controller(store, settings);
        MainWindow window(controller);
        window.show();
        QCoreApplication::processEvents();
        auto* upload = window.findChild<QPushButton*>(QStringLiteral("uploadButton"));
        QVERIFY(upload);
        QCOMPARE(upload->text(), QStringLiteral("Загрузить"));
        QVERIFY(upload->width() >= 98);
        QVERIFY2(upload->width() >= upload->sizeHint().width(),
            qPrintable(QStringLiteral("%1 < %2").arg(upload->width()).arg(upload->sizeHint().width())));
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestWindowFinish)
#include "test_window_finish.moc"
