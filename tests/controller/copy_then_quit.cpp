// Writes the clipboard through the program's writer and quits, as the program does when the user quits
// right after a copy: `copy_then_quit text TEXT HTML` or `copy_then_quit files PATH...`.

#include "platform/clipboard_writer.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTimer>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    std::unique_ptr<vexlo::ClipboardWriter> writer = vexlo::open_clipboard_writer();
    const bool written = arguments[1] == QLatin1String("text") ? writer->write_text(arguments[2], arguments.value(3))
                                                               : writer->write_files(arguments.mid(2));
    if (!written)
        return 1;
    QTimer::singleShot(200, &app, &QGuiApplication::quit);
    return app.exec();
}
