// Downloads of stored files: images and thumbnails into memory, attachments and the account export
// streamed to disk as the data arrives.
#include "cloud/cloud_requests.h"
#include "cloud/cloud_transfers.h"

#include "common/file_replace.h"
#include "common/sha256.h"
#include "settings/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrl>

#include <memory>

namespace vexlo {

namespace {

// Streamed bodies wait in the network layer only up to this size; it stops reading from the socket
// until the data has been written out.
constexpr qint64 STREAM_BUFFER_BYTES = 1 << 20;
const QString DOWNLOAD_FAILED = QStringLiteral("Не удалось скачать файл");

// ".download-{hash}.part" in the attachment folder: the hash covers the file name and 8 random bytes, so
// that two downloads of one file never share a temporary file.
QString temporary_attachment_path(const QString& file_name)
{
    QByteArray salt(8, '\0');
    QRandomGenerator::system()->generate(
        reinterpret_cast<quint32*>(salt.data()), reinterpret_cast<quint32*>(salt.data() + salt.size()));
    const QString hash = sha256_hex(file_name.toUtf8() + salt.toHex());
    return QDir(files_dir()).filePath(QStringLiteral(".download-%1.part").arg(hash));
}

// Appends everything the reply holds to `file`; false when the disk refused it.
bool drain_into(QNetworkReply* reply, QFile& file)
{
    const QByteArray data = reply->readAll();
    return data.isEmpty() || file.write(data) == data.size();
}

// The message for a refused export: the service's `detail` (read back from the temporary file, where the
// body was streamed), else the network error text, else a message of its own.
QString refusal_text(const QString& temporary, const CloudReply& result)
{
    QFile file(temporary);
    if (file.size() <= 65536 && file.open(QIODevice::ReadOnly)) {
        const QJsonValue detail = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("detail"));
        if (detail.isString() && !detail.toString().isEmpty())
            return detail.toString();
    }
    return result.failure_text(QStringLiteral("Сервер не выдал экспорт истории"));
}

} // namespace

QString CloudTransfers::file_path(const QString& file_name)
{
    // Names made only of dots would be read as steps along the path (the URL layer decodes "%2E"), so no
    // request is made for them.
    if (file_name.count(QLatin1Char('.')) == file_name.size())
        return {};
    return QStringLiteral("/v1/files/") + QString::fromLatin1(QUrl::toPercentEncoding(file_name));
}

void CloudTransfers::_download_to_memory(const QString& path, std::function<void(const CloudReply&)> done)
{
    if (path.isEmpty()) {
        next_turn(this, [done = std::move(done)] { done(CloudReply {}); });
        return;
    }
    _requests.send("GET", path, QByteArray(), true,
        [done = std::move(done)](QNetworkReply*, const CloudReply& result) { done(result); });
}

void CloudTransfers::download_file(const QString& file_name, const QString& source_device, const QJsonObject& event)
{
    _download_to_memory(file_path(file_name), [this, file_name, source_device, event](const CloudReply& result) {
        if (result.status == 200)
            emit file_received(result.body, file_name, source_device, event);
    });
}

void CloudTransfers::download_thumbnail(
    const QString& file_name, const QString& source_device, const QJsonObject& event)
{
    const QString id = record_text(event, "id");
    const QString key = id.isEmpty() ? file_name : id;
    if (_thumbnail_inflight.contains(key))
        return;
    _thumbnail_inflight.insert(key);
    const QString path = file_path(file_name);
    _download_to_memory(path.isEmpty() ? path : path + QStringLiteral("/thumbnail"),
        [this, key, file_name, source_device, event](const CloudReply& result) {
            _thumbnail_inflight.remove(key);
            if (result.status == 200)
                emit thumbnail_received(result.body, file_name, source_device, event);
        });
}

// The three in-memory downloads of an original differ only in who gets the bytes and what a failure says.
void CloudTransfers::_download_original(const QString& file_name,
    void (CloudTransfers::*received)(const QByteArray&, const QString&), const QString& failure)
{
    _download_to_memory(file_path(file_name), [this, file_name, received, failure](const CloudReply& result) {
        if (result.status == 200)
            emit(this->*received)(result.body, file_name);
        else
            emit operation_error(failure);
    });
}

void CloudTransfers::download_original_for_copy(const QString& file_name)
{
    _download_original(
        file_name, &CloudTransfers::copy_file_received, QStringLiteral("Не удалось загрузить оригинал изображения"));
}

void CloudTransfers::download_original_for_save(const QString& file_name)
{
    _download_original(
        file_name, &CloudTransfers::save_file_received, QStringLiteral("Не удалось скачать изображение"));
}

void CloudTransfers::download_original_for_multi_copy(const QString& file_name)
{
    _download_original(file_name, &CloudTransfers::multi_copy_file_received,
        QStringLiteral("Не удалось загрузить одно из изображений"));
}

void CloudTransfers::download_attachment_for_save(const QString& file_name, const QString& original_name)
{
    _download_attachment(file_name, original_name, false);
}

void CloudTransfers::download_attachment_for_copy(const QString& file_name, const QString& original_name)
{
    _download_attachment(file_name, original_name, true);
}

void CloudTransfers::_download_attachment(const QString& file_name, const QString& original_name, bool for_copy)
{
    const QString path = file_path(file_name);
    if (path.isEmpty()) {
        next_turn(this, [this] { emit operation_error(DOWNLOAD_FAILED); });
        return;
    }
    QDir().mkpath(files_dir());
    const QString temporary = temporary_attachment_path(file_name);
    auto file = std::make_shared<QFile>(temporary);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit operation_error(QStringLiteral("Не удалось создать временный файл"));
        return;
    }
    auto write_failed = std::make_shared<bool>(false);
    QNetworkReply* reply = _requests.send("GET", path, QByteArray(), true,
        [this, file, write_failed, temporary, file_name, original_name, for_copy](
            QNetworkReply*, const CloudReply& result) {
            // The request layer has read what was left of the body.
            if (!*write_failed && !result.body.isEmpty() && file->write(result.body) != result.body.size())
                *write_failed = true;
            const bool flushed = file->flush();
            file->close();
            if (result.status != 200 || *write_failed || !flushed) {
                QFile::remove(temporary);
                emit operation_error(DOWNLOAD_FAILED);
                return;
            }
            if (for_copy)
                emit copy_attachment_received(temporary, file_name, original_name);
            else
                emit save_attachment_received(temporary, file_name, original_name);
        });
    reply->setReadBufferSize(STREAM_BUFFER_BYTES);
    connect(reply, &QNetworkReply::readyRead, this, [reply, file, write_failed] {
        if (*write_failed) {
            reply->readAll();
            return;
        }
        if (!drain_into(reply, *file)) {
            *write_failed = true;
            reply->abort(); // a full disk: no point in receiving the rest
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, original_name](qint64 received, qint64 total) {
        emit attachment_download_progress(original_name, received, total);
    });
}

void CloudTransfers::download_export(const QString& target_path)
{
    if (target_path.isEmpty())
        return;
    const QString target = QFileInfo(target_path).absoluteFilePath();
    const QString temporary = target + QStringLiteral(".part");
    // The temporary file lives beside the target, so the target's folder is needed first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    auto file = std::make_shared<QFile>(temporary);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit operation_error(QStringLiteral("Не удалось создать файл экспорта"));
        return;
    }
    auto write_failed = std::make_shared<bool>(false);
    QNetworkReply* reply = _requests.send("GET", QStringLiteral("/v1/account/export"), QByteArray(), true,
        [this, file, write_failed, temporary, target_path, target](QNetworkReply*, const CloudReply& result) {
            if (!*write_failed && !result.body.isEmpty() && file->write(result.body) != result.body.size())
                *write_failed = true;
            const bool flushed = file->flush();
            file->close();
            if (result.status != 200) {
                // The refusal's body went to the temporary file like any other body.
                const QString message = refusal_text(temporary, result);
                QFile::remove(temporary);
                emit operation_error(message);
                return;
            }
            bool saved = !*write_failed && flushed && QDir().mkpath(QFileInfo(target).absolutePath());
            // The temporary file lies beside the target: it takes the target's place in one step, and an
            // export that did not fit leaves an older one there as it was.
            if (saved)
                saved = replace_file(temporary, target) || copy_file_over(temporary, target);
            QFile::remove(temporary);
            if (!saved) {
                emit operation_error(QStringLiteral("Не удалось сохранить экспорт"));
                return;
            }
            emit export_ready(target_path);
        });
    reply->setReadBufferSize(STREAM_BUFFER_BYTES);
    connect(reply, &QNetworkReply::readyRead, this, [reply, file, write_failed] {
        if (*write_failed) {
            reply->readAll();
            return;
        }
        if (!drain_into(reply, *file)) {
            *write_failed = true;
            reply->abort();
        }
    });
}

} // namespace vexlo
