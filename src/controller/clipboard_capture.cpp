#include "controller/clipboard_capture.h"

#include "analysis/text_classifier.h"
#include "cloud/cloud_sync.h"
#include "common/logging.h"
#include "history/history_store.h"
#include "platform/clipboard_files.h"
#include "platform/clipboard_platform.h"
#include "platform/clipboard_reader.h"
#include "platform/clipboard_writer.h"
#include "platform/printscreen_key.h"
#include "settings/settings.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <chrono>

namespace vexlo {
namespace {

constexpr double printscreen_window_seconds = 90.0;

double steady_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool has_plain_text(const QMimeData& content)
{
    return content.hasFormat(QStringLiteral("text/plain"));
}

} // namespace

ClipboardCapture::ClipboardCapture(HistoryStore& store, Settings& settings, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _settings(settings)
{
    printscreen_timer.setInterval(35);
    connect(&printscreen_timer, &QTimer::timeout, this, &ClipboardCapture::_poll_printscreen);
    // Lets a benchmark outside the process see when a copy is in the history.
    connect(this, &ClipboardCapture::capture_finished, this,
        [] { qCDebug(log_controller) << "a clipboard change was handled"; });
    _classifier.setMaxThreadCount(1);
}

// The worker's result is posted to this object: it must not outlive the worker.
ClipboardCapture::~ClipboardCapture()
{
    _classifier.waitForDone();
}

double ClipboardCapture::now() const
{
    return hooks.monotonic_now ? hooks.monotonic_now() : steady_seconds();
}

void ClipboardCapture::_setup_printscreen_tracking()
{
    _setup_printscreen_tracking(open_printscreen_key());
}

void ClipboardCapture::_setup_printscreen_tracking(std::unique_ptr<PrintScreenKey> key)
{
    _printscreen_key = std::move(key);
    printscreen_timer.stop();
    if (!_printscreen_key)
        return;
    // Where the key's presses arrive as events the program sleeps until one comes; only a platform
    // that can merely be asked for the key's state is polled.
    const bool notified = _printscreen_key->notify_presses([this] { _printscreen_pending_at = now(); });
    if (!notified)
        printscreen_timer.start();
}

void ClipboardCapture::_connect_clipboard(QClipboard* clipboard)
{
    _connect_clipboard(clipboard, nullptr);
}

void ClipboardCapture::_connect_clipboard(QClipboard* clipboard, std::unique_ptr<ClipboardReader> reader)
{
    if (_clipboard)
        disconnect(_clipboard, nullptr, this, nullptr);
    _clipboard = clipboard;
    _reader = reader ? std::move(reader) : open_clipboard_reader(clipboard);
    if (clipboard)
        connect(clipboard, &QClipboard::dataChanged, this, &ClipboardCapture::capture_clipboard);
}

void ClipboardCapture::set_clipboard_writer(ClipboardWriter* writer)
{
    _writer = writer;
}

void ClipboardCapture::reset_clipboard_ignore()
{
    if (_writer)
        _writer->reset_clipboard_ignore();
}

void ClipboardCapture::connect_uploads(CloudSync& cloud_sync)
{
    connect(this, &ClipboardCapture::text_captured, &cloud_sync,
        [&cloud_sync](const ClipItemPtr& item, const QString& text, const QString& html) {
            TextUpload upload;
            upload.html = html;
            upload.queued_digest = item->digest;
            upload.created_at = item->created;
            upload.category = item->category;
            cloud_sync.send_text(text, upload);
        });
    connect(this, &ClipboardCapture::image_captured, &cloud_sync, [&cloud_sync](const ClipItemPtr& item) {
        MediaUpload upload;
        upload.queued_digest = item->digest;
        upload.original_name = item->original_name;
        upload.category = item->category;
        upload.created_at = item->created;
        cloud_sync.send_file(item->content, upload);
    });
}

void ClipboardCapture::_poll_printscreen()
{
    if (!_printscreen_key)
        return;
    const std::optional<KeyPoll> state = _printscreen_key->poll();
    if (!state)
        return;
    if (state->pressed_since_last || (state->down_now && !_printscreen_was_down))
        _printscreen_pending_at = now();
    _printscreen_was_down = state->down_now;
}

bool ClipboardCapture::_consume_printscreen_marker()
{
    const double pressed_at = _printscreen_pending_at;
    _printscreen_pending_at = 0.0;
    return pressed_at != 0.0 && now() - pressed_at <= printscreen_window_seconds;
}

void ClipboardCapture::capture_clipboard()
{
    if (_writer && _writer->consume_own_change())
        return;
    // Content this program put there is never a new copy, even when the platform reports one write
    // more than once (on X11 a later ownership change can come with a notification of its own).
    if (_clipboard && _clipboard->ownsClipboard())
        return;
    if (hooks.cancel_smart_paste)
        hooks.cancel_smart_paste();
    if (!_reader)
        return;
    if (_capturing) {
        // A change arrived while a synchronous read of the previous one ran the event handling: read the
        // newest content once that read is done.
        _recapture = true;
        return;
    }
    _capturing = true;
    do {
        _recapture = false;
        // The copy arrives when the owner has answered; this handler does not wait for it.
        _reader->read([this](std::unique_ptr<QMimeData> content) {
            if (content)
                accept_content(std::move(content));
        });
    } while (_recapture);
    _capturing = false;
}

void ClipboardCapture::accept_content(std::unique_ptr<QMimeData> content)
{
    if (_classifying) {
        _waiting_contents.push_back(std::move(content));
        return;
    }
    capture_content(*content);
}

void ClipboardCapture::capture_content(const QMimeData& content)
{
    const ClipboardPrivacy privacy = clipboard_privacy(content);
    if (privacy.exclude) {
        emit capture_finished();
        return;
    }

    const QStringList files = clipboard_local_file_paths(content);
    if (!files.isEmpty()) {
        for (const QString& path : files) {
            if (privacy.local_only || !hooks.upload_attachment_path)
                add_local_attachment(path, privacy.local_only);
            else
                hooks.upload_attachment_path(path);
        }
        emit clip_captured();
        emit capture_finished();
        return;
    }

    const QString device = _settings.device_name;
    if (content.hasImage()) {
        const QString category = _consume_printscreen_marker() ? QStringLiteral("screenshot") : QStringLiteral("other");
        const QImage image = qvariant_cast<QImage>(content.imageData());
        ImageOptions options;
        options.source_device = device;
        options.category = category;
        if (_store.add_image(image, options).is_new) {
            const ClipItemPtr first = _store.items.isEmpty() ? nullptr : _store.items.first();
            if (first && privacy.local_only)
                _local_only_digests.insert(first->digest);
            else if (first && first->kind == ClipKind::image)
                emit image_captured(first);
            emit clip_captured();
        }
    } else if (has_plain_text(content)) {
        const QString text = content.text();
        const QString html = content.hasHtml() ? content.html() : QString();
        if (text.size() >= LARGE_TEXT_CHARS) {
            // Classifying megabytes takes tens of milliseconds: done on the worker, the window keeps
            // responding, and the entry is added when the category is known.
            _classifying = true;
            const bool local_only = privacy.local_only;
            _classifier.start([this, text, html, local_only] {
                const QString category = classify_text(text);
                QMetaObject::invokeMethod(
                    this,
                    [this, text, html, category, local_only] {
                        finish_classified_text(text, html, category, local_only);
                    },
                    Qt::QueuedConnection);
            });
            return;
        }
        add_captured_text(text, html, classify_text(text), privacy.local_only);
    }
    emit capture_finished();
}

void ClipboardCapture::add_captured_text(
    const QString& text, const QString& html, const QString& category, bool local_only)
{
    TextOptions options;
    options.source_device = _settings.device_name;
    options.category = category;
    options.rich_html = html;
    if (_store.add_text(text, options).is_new) {
        const ClipItemPtr first = _store.items.isEmpty() ? nullptr : _store.items.first();
        if (first && local_only)
            _local_only_digests.insert(first->digest);
        else if (first)
            emit text_captured(first, text, html);
        emit clip_captured();
    }
}

void ClipboardCapture::finish_classified_text(
    const QString& text, const QString& html, const QString& category, bool local_only)
{
    add_captured_text(text, html, category, local_only);
    _classifying = false;
    emit capture_finished();
    // What arrived meanwhile, in order; another long text stops the loop until it is classified.
    while (!_classifying && !_waiting_contents.empty()) {
        std::unique_ptr<QMimeData> next = std::move(_waiting_contents.front());
        _waiting_contents.pop_front();
        capture_content(*next);
    }
}

void ClipboardCapture::add_local_attachment(const QString& path, bool local_only)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    const QString absolute = info.absoluteFilePath();
    AttachmentOptions options;
    options.size_bytes = info.size();
    options.source_device = _settings.device_name;
    options.local_path = absolute;
    if (_store.add_attachment(info.fileName(), options).is_new) {
        const ClipItemPtr first = _store.items.isEmpty() ? nullptr : _store.items.first();
        if (local_only && first && first->kind == ClipKind::attachment)
            _local_only_digests.insert(first->digest);
    }
}

} // namespace vexlo
