// A foreign clipboard owner for the X11 tests: another process that puts content with several formats on
// the clipboard, as real applications do, and keeps serving it until it loses the clipboard.
//
//   vexlo_clipboard_owner [--hang] [--burst COUNT] FORMAT=VALUE | FORMAT=@FILE | image=@FILE ...
//
// "image=@FILE" offers the decoded image in Qt's image formats. With --hang the program takes the
// clipboard and then stops answering requests. With --burst it then sets COUNT texts "burst 0" ...
// one every 5 ms, and keeps the last. It prints "ready" once it owns the clipboard.

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    bool hang = false;
    int burst = 0;
    auto* mime = new QMimeData;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--hang")) {
            hang = true;
            continue;
        }
        if (argument == QLatin1String("--burst") && i + 1 < arguments.size()) {
            burst = arguments[++i].toInt();
            continue;
        }
        const qsizetype split = argument.indexOf(QLatin1Char('='));
        if (split <= 0)
            return 2;
        const QString format = argument.left(split);
        QByteArray value = argument.mid(split + 1).toUtf8();
        if (value.startsWith('@')) {
            QFile file(QString::fromUtf8(value.mid(1)));
            if (!file.open(QIODevice::ReadOnly))
                return 3;
            value = file.readAll();
        }
        if (format == QLatin1String("image"))
            mime->setImageData(QImage::fromData(value));
        else
            mime->setData(format, value);
    }

    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(mime);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    std::puts("ready");
    std::fflush(stdout);
    if (hang) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    int sent = 0;
    QTimer burst_timer;
    burst_timer.setInterval(5);
    QObject::connect(&burst_timer, &QTimer::timeout, &app, [&] {
        if (sent == burst) {
            burst_timer.stop();
            return;
        }
        clipboard->setText(QStringLiteral("burst %1").arg(sent++));
    });
    if (burst > 0) {
        // Losing the clipboard ends the program only after the burst, which replaces its own content.
        QObject::disconnect(clipboard, nullptr, &app, nullptr);
        burst_timer.start();
    }
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    return app.exec();
}
