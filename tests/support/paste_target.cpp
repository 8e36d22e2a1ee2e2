// A small application with one text field, the target of the end-to-end paste tests. It reports on
// standard output, one line each:
//   ready                       the window is shown
//   focus, blur                 the field got or lost the keyboard focus
//   paste-text <ns> <base64>    a text was pasted (the monotonic time in nanoseconds, the UTF-8 text)
//   paste-image <ns> <w>x<h>    an image was pasted
//   key <text>                  a key press that reached the field with a modifier (e.g. "Ctrl+Alt+V")
//   content <base64>            answer to "dump": the field's plain text
// and reads commands on standard input: "clear", "dump", "activate". With --rich the field takes rich
// text (images), else plain text only.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextEdit>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The monotonic clock that the test process reads as well.
QByteArray now_ns()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return QByteArray::number(qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec);
}

class TargetField : public QTextEdit {
public:
    explicit TargetField(bool rich) { setAcceptRichText(rich); }

protected:
    void insertFromMimeData(const QMimeData* source) override
    {
        // The clipboard is read once: what is inserted and what is reported are the same content, even
        // when the owner changes the clipboard right after.
        QMimeData copy;
        if (acceptRichText() && source->hasImage())
            copy.setImageData(source->imageData());
        else if (source->hasText())
            copy.setText(source->text());
        QTextEdit::insertFromMimeData(&copy);
        if (copy.hasImage()) {
            const QImage image = qvariant_cast<QImage>(copy.imageData());
            say("paste-image " + now_ns() + ' ' + QByteArray::number(image.width()) + 'x'
                + QByteArray::number(image.height()));
        } else if (copy.hasText()) {
            say("paste-text " + now_ns() + ' ' + copy.text().toUtf8().toBase64());
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            const QKeyCombination combination = event->keyCombination();
            say("key " + QKeySequence(combination).toString(QKeySequence::PortableText).toUtf8());
        }
        QTextEdit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        say("focus");
        QTextEdit::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        say("blur");
        QTextEdit::focusOutEvent(event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool rich = app.arguments().contains(QStringLiteral("--rich"));
    TargetField field(rich);
    // The title names the process, so that a test finds its own target's window.
    field.setWindowTitle(QStringLiteral("vexlo paste target %1").arg(QCoreApplication::applicationPid()));
    field.resize(420, 300);
    field.show();
    field.activateWindow();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &field, [&] {
        char buffer[512];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            app.quit(); // the test ended
            return;
        }
        pending.append(buffer, count);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "clear")
                field.clear();
            else if (command == "dump")
                say("content " + field.toPlainText().toUtf8().toBase64());
            else if (command == "activate") {
                field.raise();
                field.activateWindow();
            }
        }
    });
    say("ready");
    return app.exec();
}
