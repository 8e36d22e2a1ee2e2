// Adding entries: the four ways in (text, clipboard image, image bytes from the cloud, attachment), the
// identity digests, and the one insertion step that tells a new entry from a duplicate.

#include "history/history_store.h"

#include "analysis/display_format.h"
#include "common/constants.h"
#include "common/logging.h"
#include "common/sha256.h"
#include "history/image_files.h"
#include "settings/paths.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

namespace vexlo {
namespace {

const QString SCREENSHOT = QStringLiteral("screenshot");
const QString OTHER = QStringLiteral("other");

constexpr int VISUAL_WINDOW = 160;

QString image_category(const QString& category)
{
    return category == SCREENSHOT ? SCREENSHOT : OTHER;
}

QString last_path_component(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

bool file_exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

AddResult HistoryStore::add_text(const QString& text, const TextOptions& options)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    auto item = make_clip_item(ClipKind::text, trimmed, options.created.value_or(now()), sha256_hex(trimmed.toUtf8()));
    item->source_device = options.source_device;
    item->server_id = options.server_id;
    item->category = options.category;
    item->is_favorite = options.is_favorite;
    item->favorite_hotkey = options.favorite_hotkey;
    item->rich_html = options.rich_html;
    return _insert(item);
}

AddResult HistoryStore::add_image(const QImage& image, const ImageOptions& options)
{
    if (image.isNull())
        return {};
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        if (!writer.write(image))
            return {};
    }
    const QString digest = sha256_hex(png);
    const QString path = images_dir() + QLatin1Char('/') + digest + QStringLiteral(".png");
    // The picture is at hand: sign it now rather than decoding the new file again. A file of another
    // size under this name is damaged (the same digest means the same bytes) and is written again.
    if (!_store_image_file(path, png, sign_decoded_image(image, png.size()))) {
        qCWarning(log_history) << "an image file could not be written in" << images_dir();
        return {};
    }
    const double when = options.created.value_or(now());
    auto item = make_clip_item(ClipKind::image, path, when, digest);
    item->source_device = options.source_device;
    item->server_id = options.server_id;
    item->is_favorite = options.is_favorite;
    item->category = image_category(options.category);
    item->original_name = image_display_name(when, QStringLiteral(".png"));
    return _insert(item);
}

AddResult HistoryStore::add_image_bytes(const QByteArray& data, const ImageBytesOptions& options)
{
    if (data.isEmpty())
        return {};
    std::optional<ImageSignature> signature;
    {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        signature = sign_image(reader, data.size());
    }
    if (!signature)
        return {};
    const QString extension = image_extension(data);
    const QString digest = sha256_hex(data);
    const QString path = images_dir() + QLatin1Char('/') + digest + extension;
    if (!_store_image_file(path, data, signature)) {
        qCWarning(log_history) << "an image file could not be written in" << images_dir();
        return {};
    }
    const double when = options.created.value_or(now());
    auto item = make_clip_item(ClipKind::image, path, when, digest);
    item->source_device = options.source_device;
    item->server_id = options.server_id;
    item->remote_file_name = options.remote_file_name;
    item->is_thumbnail = options.is_thumbnail;
    item->is_favorite = options.is_favorite;
    item->category = image_category(options.category);
    const QString name = last_path_component(options.original_name);
    item->original_name = name.isEmpty() ? image_display_name(when, extension) : name;
    return _insert(item);
}

AddResult HistoryStore::add_attachment(const QString& original_name, const AttachmentOptions& options)
{
    const QString& server_id = options.server_id;
    const QString& remote_file_name = options.remote_file_name;
    const QString& local_path = options.local_path;
    QString display = original_name.trimmed();
    if (display.isEmpty())
        display = last_path_component(local_path);
    if (display.isEmpty())
        display = QStringLiteral("Файл");
    QString identity = server_id;
    for (const QString* candidate : std::initializer_list<const QString*> {&remote_file_name, &local_path, &display}) {
        if (identity.isEmpty())
            identity = *candidate;
    }
    auto item = make_clip_item(ClipKind::attachment, local_path.isEmpty() ? display : local_path,
        options.created.value_or(now()), sha256_hex((QStringLiteral("attachment:") + identity).toUtf8()));
    item->source_device = options.source_device;
    item->server_id = server_id;
    item->remote_file_name = remote_file_name;
    item->is_favorite = options.is_favorite;
    item->favorite_created = options.favorite_created;
    item->original_name = display;
    item->size_bytes = options.size_bytes;
    return _insert(item);
}

double HistoryStore::server_created_timestamp(const QString& value, std::optional<double> fallback) const
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return fallback.value_or(now());
    // Qt reads at most milliseconds; the service writes microseconds, which are added back here.
    static const QRegularExpression fraction(QStringLiteral("(\\d{2}:\\d{2}:\\d{2})[.,](\\d+)"));
    QString whole = text;
    double extra = 0;
    if (const auto match = fraction.match(text); match.hasMatch()) {
        extra = (QStringLiteral("0.") + match.captured(2)).toDouble();
        whole.replace(match.capturedStart(0), match.capturedLength(0), match.captured(1));
    }
    const QDateTime parsed = QDateTime::fromString(whole, Qt::ISODate);
    if (!parsed.isValid())
        return fallback.value_or(now());
    return double(parsed.toSecsSinceEpoch()) + extra;
}

bool HistoryStore::_store_image_file(
    const QString& path, const QByteArray& bytes, const std::optional<ImageSignature>& signature)
{
    const QFileInfo info(path);
    const bool keep = info.isFile() && info.size() == bytes.size();
    if (!keep && !write_file_atomically(path, bytes))
        return false;
    if (signature) {
        const QString key = ImageSignatureCache::key_of(path);
        if (!key.isEmpty() && !_signature_cache.find(key))
            _signature_cache.insert(key, signature);
    }
    return true;
}

ClipItemPtr HistoryStore::_find_existing(const ClipItemPtr& incoming)
{
    const ClipItem& in = *incoming;
    const auto first_where = [this](auto&& matches) -> ClipItemPtr {
        for (const ClipItemPtr& item : std::as_const(items)) {
            if (matches(*item))
                return item;
        }
        return {};
    };
    const bool image = in.kind == ClipKind::image;
    const bool attachment = in.kind == ClipKind::attachment;
    if (!in.server_id.isEmpty()) {
        if (auto found = first_where([&](const ClipItem& e) { return e.server_id == in.server_id; }))
            return found;
    }
    if ((image || attachment) && !in.remote_file_name.isEmpty()) {
        if (auto found = first_where(
                [&](const ClipItem& e) { return e.kind == in.kind && e.remote_file_name == in.remote_file_name; }))
            return found;
    }
    if (attachment) {
        if (auto found = first_where([&](const ClipItem& e) {
                return e.kind == ClipKind::attachment && e.original_name == in.original_name
                    && e.size_bytes == in.size_bytes;
            }))
            return found;
    }
    if (auto found = first_where([&](const ClipItem& e) { return e.digest == in.digest; }))
        return found;
    if (image) {
        const int window = std::min<int>(VISUAL_WINDOW, int(items.size()));
        for (int i = 0; i < window; ++i) {
            const ClipItemPtr& item = items.at(i);
            if (item->kind == ClipKind::image && _images_visually_equal(in, *item))
                return item;
        }
    }
    return {};
}

AddResult HistoryStore::_insert(const ClipItemPtr& incoming)
{
    ClipItem& in = *incoming;
    storage_key_of(in);
    if (in.is_favorite && in.favorite_created == 0)
        in.favorite_created = in.created;

    const ClipItemPtr existing = _find_existing(incoming);
    if (!existing) {
        items.prepend(incoming);
        _touched(incoming);
        _apply_size_limit();
        _save_changes();
        return {incoming, true};
    }

    const bool server_update = !in.server_id.isEmpty() || !in.remote_file_name.isEmpty() || in.is_thumbnail;
    if (in.kind == ClipKind::image && existing->kind == ClipKind::image)
        return _merge_image_duplicate(incoming, existing, server_update);

    const ClipItem& ex = *existing;
    if (server_update)
        in.created = ex.created;
    in.storage_key = ex.storage_key;
    if (in.server_id.isEmpty())
        in.server_id = ex.server_id;
    in.is_favorite = in.is_favorite || ex.is_favorite;
    if (in.favorite_hotkey.isEmpty())
        in.favorite_hotkey = ex.favorite_hotkey;
    if (in.favorite_created == 0)
        in.favorite_created = ex.favorite_created;
    if (in.remote_file_name.isEmpty())
        in.remote_file_name = ex.remote_file_name;
    if (server_update && in.kind == ClipKind::attachment && file_exists(ex.content) && !file_exists(in.content))
        in.content = ex.content;

    const qsizetype position = items.indexOf(existing);
    if (server_update) {
        items[position] = incoming;
    } else {
        items.removeAt(position);
        items.prepend(incoming);
    }
    _touched(incoming);
    if (in.content != ex.content)
        _remove_orphan_images({existing});
    _save_changes();
    return {incoming, false};
}

void HistoryStore::_apply_size_limit()
{
    qsizetype favorites = 0;
    for (const ClipItemPtr& item : std::as_const(items))
        favorites += item->is_favorite ? 1 : 0;
    const qsizetype allowed = std::max<qsizetype>(0, MAX_ITEMS - favorites);
    qsizetype others = 0;
    ClipItems kept;
    ClipItems trimmed;
    kept.reserve(items.size());
    for (const ClipItemPtr& item : std::as_const(items)) {
        if (item->is_favorite || others++ < allowed)
            kept.append(item);
        else
            trimmed.append(item);
    }
    items = std::move(kept);
    if (!trimmed.isEmpty()) {
        _dropped(trimmed);
        _remove_orphan_images(trimmed);
    }
}

} // namespace vexlo
