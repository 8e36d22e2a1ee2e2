#include "controller/smart_paste_sequence.h"

#include "controller/hotkey_registration.h"
#include "platform/clipboard_writer.h"
#include "platform/focused_window.h"
#include "platform/key_injector.h"

#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QMimeData>
#include <QUrl>

namespace vexlo {

namespace {

Q_LOGGING_CATEGORY(lc_smart, "vexlo.paste.smart", QtInfoMsg)

const QString text_kind = QStringLiteral("text");
const QString image_kind = QStringLiteral("image");
const QString file_kind = QStringLiteral("file");

QString without_trailing_space(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

} // namespace

SmartPasteSequence::SmartPasteSequence(
    ClipboardWriter& writer, KeyInjector& keys, GlobalHotkeys& hotkeys, FocusedWindow& focus, QObject* parent)
    : QObject(parent)
    , _writer(writer)
    , _keys(keys)
    , _hotkeys(hotkeys)
    , _focus(focus)
{
    smart_paste_expiry_timer.setSingleShot(true);
    smart_paste_expiry_timer.setInterval(expiry_ms);
    connect(&smart_paste_expiry_timer, &QTimer::timeout, this, &SmartPasteSequence::cancel_smart_paste);
}

bool SmartPasteSequence::prepare_smart_paste_sequence(const QList<ClipboardPart>& sequence)
{
    if (!_hotkeys.available() || !_keys.available())
        return false;
    bool has_text = false, has_image = false;
    for (const ClipboardPart& part : sequence) {
        has_text = has_text || part.first == text_kind;
        has_image = has_image || part.first == image_kind;
    }
    if (!has_text || !has_image)
        return false;
    cancel_smart_paste();
    const GlobalHotkeys::Result result = register_hotkey(_hotkeys, QStringLiteral("Ctrl+V"), hotkey_ids::smart_paste);
    if (result != GlobalHotkeys::Result::registered) {
        qCInfo(lc_smart) << "smart paste not armed: Ctrl+V cannot be taken over";
        return false;
    }
    if (_own_pastes > 0)
        _hotkeys.unregister_hotkey(hotkey_ids::smart_paste); // taken over once those keys are out
    smart_paste_payload = sequence;
    smart_paste_expiry_timer.start();
    return true;
}

void SmartPasteSequence::cancel_smart_paste()
{
    ++_run;
    _performing = false;
    smart_paste_payload.reset();
    smart_paste_expiry_timer.stop();
    _hotkeys.unregister_hotkey(hotkey_ids::smart_paste);
}

void SmartPasteSequence::own_paste_started()
{
    if (_own_pastes++ == 0 && armed())
        _hotkeys.unregister_hotkey(hotkey_ids::smart_paste);
}

void SmartPasteSequence::own_paste_finished()
{
    if (_own_pastes == 0 || --_own_pastes > 0 || !armed())
        return;
    if (register_hotkey(_hotkeys, QStringLiteral("Ctrl+V"), hotkey_ids::smart_paste)
        != GlobalHotkeys::Result::registered)
        cancel_smart_paste(); // taken meanwhile: Ctrl+V stays the application's
}

void SmartPasteSequence::perform_smart_paste()
{
    const std::optional<QList<ClipboardPart>> payload = std::move(smart_paste_payload);
    smart_paste_payload.reset();
    smart_paste_expiry_timer.stop();
    // Released first, so that the program's own Ctrl+V reaches the focused application.
    _hotkeys.unregister_hotkey(hotkey_ids::smart_paste);
    if (!payload)
        return;
    ++_run;
    _performing = true;
    paste_smart_sequence_step(*payload, 0);
}

void SmartPasteSequence::paste_smart_sequence_step(const QList<ClipboardPart>& sequence, int index)
{
    const int run = _run;
    if (index >= sequence.size()) {
        _performing = false;
        restore_smart_paste_clipboard(sequence);
        const bool rearmed = prepare_smart_paste_sequence(sequence);
        emit sequence_finished(rearmed);
        return;
    }
    if (!write_part(sequence, index)) {
        // A part whose file is missing or unreadable costs no time.
        paste_smart_sequence_step(sequence, index + 1);
        return;
    }
    _focus.restore();
    _interval_over = false;
    _keys_out = false;
    QTimer::singleShot(step_keys_delay_ms, Qt::PreciseTimer, this, [this, sequence, index, run] {
        if (run != _run)
            return;
        _keys.send_paste([this, sequence, index, run](bool) {
            if (run != _run)
                return;
            emit part_pasted(index);
            _keys_out = true;
            if (_interval_over) {
                // The keys waited for the user's modifiers past the interval: the application still gets
                // the usual time to fetch this part before the clipboard changes.
                QTimer::singleShot(step_interval_ms - step_keys_delay_ms, this,
                    [this, sequence, index, run] { step_done(sequence, index, run); });
            }
        });
    });
    QTimer::singleShot(step_interval_ms, Qt::PreciseTimer, this, [this, sequence, index, run] {
        if (run != _run)
            return;
        _interval_over = true;
        if (_keys_out)
            step_done(sequence, index, run);
    });
}

void SmartPasteSequence::step_done(const QList<ClipboardPart>& sequence, int index, int run)
{
    if (run != _run)
        return;
    paste_smart_sequence_step(sequence, index + 1);
}

bool SmartPasteSequence::write_part(const QList<ClipboardPart>& sequence, int index)
{
    const ClipboardPart& part = sequence.at(index);
    if (part.first == text_kind) {
        QString text = without_trailing_space(part.second);
        if (index + 1 < sequence.size() && sequence.at(index + 1).first == text_kind)
            text += QStringLiteral("\r\n\r\n");
        return _writer.write_text(text);
    }
    if (part.first == image_kind) {
        const QImage image(part.second);
        return !image.isNull() && _writer.write_image(image);
    }
    if (part.first == file_kind) {
        if (!QFileInfo(part.second).isFile())
            return false;
        if (_writer.write_files({part.second}))
            return true;
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl::fromLocalFile(QFileInfo(part.second).absoluteFilePath())});
        return _writer.write_mime(std::move(mime));
    }
    return false;
}

void SmartPasteSequence::restore_smart_paste_clipboard(const QList<ClipboardPart>& sequence)
{
    QStringList image_paths, texts;
    QList<ClipboardPart> ordered;
    for (const ClipboardPart& part : sequence) {
        if (part.first == text_kind) {
            texts.append(part.second);
            ordered.append(part);
        } else if (part.first == image_kind) {
            image_paths.append(part.second);
            ordered.append(part);
        }
    }
    _writer.write_mime(build_mixed_clipboard_mime(image_paths, texts.join(QStringLiteral("\r\n\r\n")), ordered),
        ClipboardWriter::IgnoreReset::after_delay);
}

} // namespace vexlo
