#include "controller/browser_pdf_import.h"

#include "common/constants.h"
#include "common/logging.h"
#include "history/history_store.h"
#include "platform/clipboard_writer.h"
#include "settings/paths.h"
#include "settings/settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <optional>

namespace vexlo {

namespace {

constexpr qint64 marker_window = 1024;
constexpr qint64 hash_piece = 1048576;

// The digest of the whole file, read in pieces; nullopt when it cannot be read.
std::optional<QString> file_digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(file.read(marker_window));
    while (!file.atEnd()) {
        const QByteArray piece = file.read(hash_piece);
        if (piece.isEmpty() && file.error() != QFile::NoError)
            return std::nullopt;
        hash.addData(piece);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Copies `source` to `target` through a ".part" file beside it, keeping the time stamps; the target is
// replaced only by a complete copy.
bool copy_through_part(const QString& source, const QString& target, QString& error)
{
    const QString part = target.chopped(4) + QStringLiteral(".part");
    QFile::remove(part);
    QFile from(source);
    QFile to(part);
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly)) {
        error = from.isOpen() ? to.errorString() : from.errorString();
        return false;
    }
    while (!from.atEnd()) {
        const QByteArray piece = from.read(hash_piece);
        if ((piece.isEmpty() && from.error() != QFile::NoError) || to.write(piece) != piece.size()) {
            error = to.error() != QFile::NoError ? to.errorString() : from.errorString();
            to.close();
            QFile::remove(part);
            return false;
        }
    }
    if (!to.flush()) {
        error = to.errorString();
        to.close();
        QFile::remove(part);
        return false;
    }
    const QFileInfo info(source);
    to.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
    to.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
    to.close();
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        error = QStringLiteral("Не удалось сохранить копию PDF");
        QFile::remove(part);
        return false;
    }
    return true;
}

QString display_name(const QJsonObject& request, const QString& source)
{
    const QString given = request.value(QLatin1String("name")).toString();
    QString name = QFileInfo(given.isEmpty() ? source : given).fileName();
    if (name.isEmpty())
        name = QFileInfo(source).fileName();
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return name;
}

} // namespace

BrowserPdfImport::BrowserPdfImport(HistoryStore& store, Settings& settings, ClipboardWriter& writer, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _settings(settings)
    , _writer(writer)
{
}

QJsonObject BrowserPdfImport::import_browser_pdf(const QJsonObject& request)
{
    const auto failure = [](const QString& text) {
        return QJsonObject {{QStringLiteral("ok"), false},
            {QStringLiteral("error"), QStringLiteral("Не удалось добавить PDF: ") + text}};
    };

    // 1. The source file.
    const QString given = request.value(QLatin1String("path")).toString();
    const QFileInfo source_info(QDir::current().absoluteFilePath(given));
    if (given.isEmpty() || !source_info.exists()) {
        QFile missing(source_info.absoluteFilePath());
        missing.open(QIODevice::ReadOnly); // for the system's own words
        return failure(given.isEmpty() || missing.errorString().isEmpty() ? QStringLiteral("Файл не найден")
                                                                          : missing.errorString());
    }
    if (!source_info.isFile())
        return failure(QStringLiteral("Файл не найден"));
    const QString source = source_info.absoluteFilePath();

    // 2. A PDF marker within the first 1024 bytes.
    QFile head_file(source);
    if (!head_file.open(QIODevice::ReadOnly))
        return failure(head_file.errorString());
    const QByteArray head = head_file.read(marker_window);
    head_file.close();
    if (!head.contains("%PDF-"))
        return failure(QStringLiteral("Открытый документ не является PDF"));

    // 3.–4. The cached copy, named by the content's digest.
    const auto digest = file_digest(source);
    if (!digest)
        return failure(QStringLiteral("Не удалось прочитать файл"));
    const QString folder = files_dir();
    if (!QDir().mkpath(folder))
        return failure(QStringLiteral("Не удалось создать папку для файлов"));
    const QString target = folder + QStringLiteral("/browser-") + *digest + QStringLiteral(".pdf");
    if (QFileInfo(target).size() != source_info.size() || !QFileInfo::exists(target)) {
        QString error;
        if (!copy_through_part(source, target, error))
            return failure(error);
    }

    // 5.–7. The history entry.
    const QString name = display_name(request, source);
    const qint64 size = QFileInfo(target).size();
    AttachmentOptions options;
    options.size_bytes = size;
    options.source_device = _settings.device_name;
    options.local_path = target;
    const AddResult result = _store.add_attachment(name, options);
    const bool added = result.entry && result.is_new;
    ClipItemPtr entry;
    const QString canonical = QFileInfo(target).canonicalFilePath();
    for (const ClipItemPtr& item : _store.items) {
        if (item && item->kind == ClipKind::attachment && !item->content.isEmpty()
            && QFileInfo(item->content).canonicalFilePath() == canonical) {
            entry = item;
            break;
        }
    }
    if (!entry)
        return failure(QStringLiteral("Не удалось добавить PDF в историю"));

    // 8. Upload, or the local-only warning for a file the service would refuse.
    if (entry->server_id.isEmpty()) {
        const qint64 limit = hooks.max_attachment_bytes ? hooks.max_attachment_bytes() : MAX_ATTACHMENT_SIZE;
        if (size <= limit) {
            if (hooks.start_attachment_upload)
                hooks.start_attachment_upload(entry);
        } else if (hooks.show_local_attachment_warning) {
            hooks.show_local_attachment_warning(entry);
        }
    }

    // 9. The file on the clipboard, as the program's own write.
    if (!_writer.write_files({target})) {
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl::fromLocalFile(target)});
        _writer.write_mime(std::move(mime));
    }

    // 10.–12.
    emit history_changed();
    emit balloon_requested(APP_NAME,
        added ? QStringLiteral("%1 добавлен и готов к вставке").arg(name)
              : QStringLiteral("%1 уже был в Vexlo и снова скопирован").arg(name),
        2200);
    qCInfo(log_controller) << "PDF imported, duplicate:" << !added;
    return QJsonObject {{QStringLiteral("ok"), true}, {QStringLiteral("duplicate"), !added},
        {QStringLiteral("name"), name}, {QStringLiteral("local_path"), target}};
}

} // namespace vexlo
