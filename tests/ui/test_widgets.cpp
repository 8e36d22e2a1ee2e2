#include "platform/compositor.h"
#include "ui/look/compositor_fit.h"
#include "ui/look/empty_state.h"
#include "ui/look/glass_decorations.h"
#include "ui/look/styled_dialog.h"
#include "ui/look/styled_menu.h"
#include "ui/look/theme.h"
#include "controller/clear_current.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace vexlo;

namespace {

// A desktop whose compositor the test starts and ends.
class StandInCompositor : public CompositorWatch {
public:
    bool available() const override { return true; }
    bool composited() const override { return _composited; }
    void set(bool composited)
    {
        _composited = composited;
        emit composited_changed(composited);
    }

private:
    bool _composited = false;
};

} // namespace

class TestWidgets : public QObject {
    Q_OBJECT

    static QImage render(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Every line of a dialog's text is inside the dialog: the label got at least the height its text needs at
    // its width, and the panel holds the label.
    static void verify_text_fits(QDialog& dialog)
    {
        auto* text = dialog.findChild<QLabel*>("dialogText");
        QVERIFY(text);
        QVERIFY2(text->height() >= text->heightForWidth(text->width()),
            qPrintable(QStringLiteral("%1 < %2").arg(text->height()).arg(text->heightForWidth(text->width()))));
        const QRect inside(text->mapTo(&dialog, QPoint(0, 0)), text->size());
        QVERIFY(dialog.rect().contains(inside));
    }

private slots:
    // Without a compositor a dialog is cut to its rounded panel (nothing of its translucent margin is left to
    // show black); when a compositor starts the whole window shows again, shadow included.
    void windows_follow_the_compositor()
    {
        StandInCompositor compositor;
        set_compositor_watch(&compositor);
        StyledDialog dialog(nullptr, "Заголовок");
        dialog.show();
        QCoreApplication::processEvents();
        const QRect panel(dialog.panel->mapTo(&dialog, QPoint(0, 0)), dialog.panel->size());
        QVERIFY(!dialog.mask().isEmpty());
        QCOMPARE(dialog.mask().boundingRect(), panel);
        QVERIFY(!dialog.mask().contains(panel.topLeft())); // the rounded corner
        QVERIFY(dialog.mask().contains(panel.center()));

        StyledMenu menu("Меню");
        menu.addAction("Пункт");
        menu.popup(QPoint(100, 100));
        QCoreApplication::processEvents();
        QCOMPARE(menu.mask().boundingRect(), menu.rect());

        compositor.set(true);
        QVERIFY(dialog.mask().isEmpty());
        QVERIFY(menu.mask().isEmpty());
        compositor.set(false);
        QCOMPARE(dialog.mask().boundingRect(), panel);
        menu.close();
        set_compositor_watch(nullptr);
    }

    void dialog_text_fits_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("question");
        const QStringList questions = {"элементы", "тексты", "фрагменты кода", "файлы", "изображения"};
        for (const ThemeName& theme : theme_names()) {
            for (const QString& label : questions)
                QTest::addRow("%s, clear %s", qPrintable(theme_name(theme.theme)), qPrintable(label))
                    << theme_name(theme.theme) << clear_question(label) << true;
            QTest::addRow("%s, information", qPrintable(theme_name(theme.theme)))
                << theme_name(theme.theme)
                << QStringLiteral("Запущена более старая версия Vexlo. Закройте её через значок в трее и "
                                  "запустите программу снова, чтобы продолжить работу.")
                << false;
        }
    }

    void dialog_text_fits()
    {
        QFETCH(QString, theme);
        QFETCH(QString, text);
        QFETCH(bool, question);
        qApp->setStyleSheet(app_style(parse_theme(theme).value()));
        bool checked = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            verify_text_fits(*dialog);
            checked = true;
            dialog->reject();
        });
        if (question)
            ask_styled_question(nullptr, QStringLiteral("Очистить историю"), text, QStringLiteral("Удалить"));
        else
            show_styled_information(QStringLiteral("Vexlo"), text);
        qApp->setStyleSheet(QString());
        QVERIFY(checked);
    }

    void information_dialog()
    {
        QStringList seen;
        int width = 0;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            width = dialog->maximumWidth();
            auto* text = dialog->findChild<QLabel*>("dialogText");
            QVERIFY(text->wordWrap());
            QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
            QCOMPARE(text->minimumWidth(), 330);
            QVERIFY(!dialog->findChild<QPushButton*>("dialogSecondaryButton"));
            seen << dialog->windowTitle() << dialog->findChild<QLabel*>("dialogTitle")->text() << text->text()
                 << dialog->findChild<QPushButton*>("dialogPrimaryButton")->text();
            dialog->findChild<QPushButton*>("dialogPrimaryButton")->click();
        });
        show_styled_information("Vexlo уже запущен", "Закройте старую версию.");
        QCOMPARE(seen, (QStringList {"Vexlo уже запущен", "Vexlo уже запущен", "Закройте старую версию.", "Понятно"}));
        QCOMPARE(width, 410);
    }

    void dialog_frame_and_actions()
    {
        StyledDialog dialog(nullptr, "Заголовок", 100); // narrower than the minimum
        QCOMPARE(dialog.maximumWidth(), 265);
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog.root->contentsMargins(), QMargins(16, 14, 16, 16));
        dialog.add_actions("Сохранить");
        auto* close = dialog.findChild<QPushButton*>("windowButton");
        QCOMPARE(close->text(), QStringLiteral("×"));
        QCOMPARE(close->size(), QSize(28, 28));
        auto* secondary = dialog.findChild<QPushButton*>("dialogSecondaryButton");
        QCOMPARE(secondary->text(), QStringLiteral("Отмена"));
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        close->click();
        QCOMPARE(rejected.size(), 1);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        dialog.findChild<QPushButton*>("dialogPrimaryButton")->click();
        QCOMPARE(accepted.size(), 1);

        // Dragging by the header moves the dialog and consumes the events.
        dialog.show();
        dialog.move(100, 100);
        QWidget* header = dialog.findChild<QWidget*>("dialogHeader");
        const QPoint press = header->rect().center();
        QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, press);
        QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(30, 20)),
            QPointF(header->mapToGlobal(press + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header, &move);
        QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 20));
        QCOMPARE(dialog.pos(), QPoint(130, 120));
    }

    void empty_state_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("hint");
        QTest::newRow("favorite") << "favorite"
                                  << "★"
                                  << "Добавьте важный текст в избранное.";
        QTest::newRow("attachment") << "attachment"
                                    << "📎"
                                    << "Перетащите сюда файлы — они будут доступны 6 часов.";
        QTest::newRow("text") << "text"
                              << "T"
                              << "Скопируйте любой текст — он появится здесь.";
        QTest::newRow("all") << "all"
                             << "▧"
                             << "Скопируйте что-нибудь — оно появится здесь.";
        QTest::newRow("image") << "image"
                               << "▧"
                               << "Скопируйте изображение — оно появится здесь.";
    }

    void empty_state()
    {
        QFETCH(QString, kind);
        EmptyState state(parse_view_kind(kind).value());
        auto* symbol = state.findChild<QLabel*>("emptySymbol");
        QTEST(symbol->text(), "symbol");
        QCOMPARE(symbol->size(), QSize(70, 70));
        QCOMPARE(state.findChild<QLabel*>("emptyTitle")->text(), QStringLiteral("Здесь пока пусто"));
        auto* hint = state.findChild<QLabel*>("muted");
        QTEST(hint->text(), "hint");
        QCOMPARE(hint->maximumWidth(), 210);
        QCOMPARE(state.layout()->contentsMargins(), QMargins(8, 90, 8, 20));
    }

    void menu_and_combo()
    {
        StyledMenu menu("Меню");
        QCOMPARE(menu.objectName(), QStringLiteral("styledPopupMenu"));
        QVERIFY(menu.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(menu.testAttribute(Qt::WA_TranslucentBackground));
        StyledMenu* submenu = menu.addMenu(QStringLiteral("Категории текста"));
        QCOMPARE(submenu->objectName(), QStringLiteral("styledPopupMenu"));
        QCOMPARE(menu.actions().first()->menu(), submenu);

        StyledComboBox combo;
        combo.addItems({"Все", "Телефоны"});
        auto* list = qobject_cast<QListView*>(combo.view());
        QVERIFY(list);
        QCOMPARE(list->objectName(), QStringLiteral("comboPopup"));
        QVERIFY(list->uniformItemSizes());
        QCOMPARE(list->spacing(), 1);
        combo.show();
        combo.showPopup();
        QWidget* popup = list->window();
        QCOMPARE(popup->objectName(), QStringLiteral("comboPopupWindow"));
        QVERIFY(popup->testAttribute(Qt::WA_TranslucentBackground));
        QTRY_VERIFY(popup->windowFlags() & Qt::FramelessWindowHint);
        combo.hidePopup();
    }

    void glass_decorations()
    {
        QWidget viewport;
        viewport.resize(300, 400);
        ScrollTopFade fade(&viewport);
        viewport.show();
        QCOMPARE(fade.geometry(), QRect(0, 0, 300, 34));
        QVERIFY(fade.testAttribute(Qt::WA_TransparentForMouseEvents));
        viewport.resize(260, 400);
        QTRY_COMPARE(fade.width(), 260); // repositioned on the next turn
        const QImage top = render(fade);
        QVERIFY(top.pixelColor(10, 0).alpha() > 215);
        QVERIFY(top.pixelColor(10, 33).alpha() < 10);

        QWidget window;
        window.resize(200, 200);
        GlassInnerGlow glow(&window);
        QCOMPARE(glow.geometry(), window.rect());
        const QImage rings = render(glow);
        QVERIFY(rings.pixelColor(100, 2).alpha() > 40); // the 2.2 px ring
        QCOMPARE(rings.pixelColor(100, 100).alpha(), 0);

        FrostedBackdrop backdrop(&window);
        backdrop.resize(200, 200);
        QPixmap picture(20, 20);
        picture.fill(Qt::black);
        backdrop.set_backdrop(picture);
        const QImage frosted = render(backdrop);
        const QColor middle = frosted.pixelColor(100, 100);
        QCOMPARE(middle.alpha(), 255);
        QVERIFY(middle.red() > 160 && middle.red() < 200); // tint alpha ~190 over black
        QCOMPARE(frosted.pixelColor(1, 1).alpha(), 0); // outside the 20 px corner
    }
};

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
