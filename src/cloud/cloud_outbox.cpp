// Outbox: the persistent per-account queue of uploads the service has not accepted yet, and its retry.
#include "cloud/cloud_sync.h"
#include "cloud/outbox_file.h"

#include "common/json_text.h"
#include "settings/paths.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>

#include <algorithm>

namespace vexlo {

namespace {

const QString CLOUD_CONNECTED = QStringLiteral("Облако подключено");

QString digest_of(const QJsonObject& entry)
{
    return record_text(entry, "digest");
}

bool is_file(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

std::optional<double> created_at_of(const QJsonObject& entry)
{
    const QJsonValue value = entry.value(QLatin1String("created_at"));
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

bool missing(const QJsonObject& entry, const char* name)
{
    return record_text(entry, name).isEmpty();
}

// The merge of a repeated offer into an existing entry, shared by `_queue` and `queue_many`: a usable new
// path replaces a vanished one, and missing names and categories are filled in.
bool merge_path_and_names(QJsonObject& entry, const QJsonObject& offer)
{
    bool changed = false;
    const QString new_path = record_text(offer, "path");
    const QString old_path = record_text(entry, "path");
    if (is_file(new_path) && !is_file(old_path) && new_path != old_path) {
        entry.insert(QLatin1String("path"), new_path);
        changed = true;
    }
    for (const char* name : {"original_name", "category"}) {
        if (missing(entry, name) && !missing(offer, name)) {
            entry.insert(QLatin1String(name), offer.value(QLatin1String(name)));
            changed = true;
        }
    }
    return changed;
}

} // namespace

double CloudSync::upload_backoff_seconds(int failures)
{
    const int n = std::clamp(failures, 1, 5);
    return std::min(300.0, 30.0 * double(1 << (n - 1)));
}

QString CloudSync::_outbox_path() const
{
    return owner_outbox_path(_outbox_owner);
}

QJsonArray CloudSync::_read_outbox() const
{
    const QString path = _outbox_path();
    for (const QString& candidate : {path, path + QStringLiteral(".bak")}) {
        const auto value = read_json_file(candidate);
        if (value)
            return value->isArray() ? value->toArray() : QJsonArray();
    }
    return {};
}

void CloudSync::_write_outbox(const QJsonArray& entries)
{
    QDir().mkpath(data_dir());
    const QString path = _outbox_path();
    // On failure the previous file stays as it was: nothing queued before is lost.
    if (!replace_file_durably(path, path + QStringLiteral(".tmp"), outbox_json(entries), path + QStringLiteral(".bak")))
        return;
    if (entries.isEmpty())
        emit status_changed(CLOUD_CONNECTED);
}

void CloudSync::_queue(const QJsonObject& entry)
{
    QJsonArray entries = _read_outbox();
    const QString digest = digest_of(entry);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QJsonObject existing = entries.at(i).toObject();
        if (!entries.at(i).isObject() || digest_of(existing) != digest)
            continue;
        bool changed = false;
        if (json_truth(entry.value(QLatin1String("favorite")))) {
            existing.insert(QLatin1String("favorite"), true);
            changed = true;
        }
        changed = merge_path_and_names(existing, entry) || changed;
        if (changed) {
            entries.replace(i, existing);
            _write_outbox(entries);
        }
        return;
    }
    entries.append(entry);
    _write_outbox(entries);
}

void CloudSync::queue_many(const QJsonArray& candidates)
{
    if (candidates.isEmpty())
        return;
    QJsonArray entries = _read_outbox();
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).isObject())
            index.insert(digest_of(entries.at(i).toObject()), i);
    }
    bool changed = false;
    for (const QJsonValue& value : candidates) {
        const QJsonObject candidate = value.toObject();
        const QString digest = digest_of(candidate);
        if (digest.isEmpty())
            continue;
        const auto found = index.constFind(digest);
        if (found == index.constEnd()) {
            index.insert(digest, entries.size());
            entries.append(candidate);
            changed = true;
            continue;
        }
        QJsonObject existing = entries.at(*found).toObject();
        bool entry_changed = false;
        const QJsonValue created = existing.value(QLatin1String("created_at"));
        if ((created.isNull() || created.isUndefined()) && candidate.value(QLatin1String("created_at")).isDouble()) {
            existing.insert(QLatin1String("created_at"), candidate.value(QLatin1String("created_at")));
            entry_changed = true;
        }
        if (json_truth(candidate.value(QLatin1String("favorite")))
            && !json_truth(existing.value(QLatin1String("favorite")))) {
            existing.insert(QLatin1String("favorite"), true);
            entry_changed = true;
        }
        entry_changed = merge_path_and_names(existing, candidate) || entry_changed;
        if (entry_changed) {
            entries.replace(*found, existing);
            changed = true;
        }
    }
    if (changed)
        _write_outbox(entries);
    if (!settings.cloud_token.isEmpty())
        _next_turn([this] { retry_outbox(); });
}

void CloudSync::_remove_queued(const QString& digest)
{
    const QJsonArray entries = _read_outbox();
    QJsonArray kept;
    for (const QJsonValue& value : entries) {
        if (!value.isObject() || digest_of(value.toObject()) != digest)
            kept.append(value);
    }
    _write_outbox(kept);
}

void CloudSync::retry_outbox()
{
    if (settings.cloud_token.isEmpty())
        return;
    int capacity = std::max(0, 1 - int(_outbox_inflight.size()));
    if (capacity == 0)
        return;
    const double now = monotonic_clock();
    const QJsonArray entries = _read_outbox();
    for (const QJsonValue& value : entries) {
        if (capacity == 0)
            break;
        const QJsonObject entry = value.toObject();
        const QString digest = digest_of(entry);
        if (digest.isEmpty() || _outbox_inflight.contains(digest))
            continue;
        const auto retry_after = _upload_retry_after.constFind(digest);
        if (retry_after != _upload_retry_after.constEnd() && *retry_after > now)
            continue;
        if (_start_outbox_entry(entry))
            --capacity;
    }
}

bool CloudSync::_start_outbox_entry(const QJsonObject& entry)
{
    const QString digest = digest_of(entry);
    const QString kind = record_text(entry, "kind");
    const bool favorite = json_truth(entry.value(QLatin1String("favorite")));
    const auto created_at = created_at_of(entry);
    QString category = record_text(entry, "category");
    if (category.isEmpty())
        category = QStringLiteral("other");
    _outbox_inflight.insert(digest);
    if (kind == QLatin1String("text")) {
        send_text(
            record_text(entry, "text"), record_text(entry, "html"), false, digest, favorite, created_at, category);
        return true;
    }
    const QString path = record_text(entry, "path");
    if (!is_file(path)) {
        _outbox_inflight.remove(digest); // the entry waits until its file is offered again
        return false;
    }
    if (kind == QLatin1String("attachment")) {
        if (QFileInfo(path).size() > max_attachment_bytes) {
            _outbox_inflight.remove(digest);
            return false;
        }
        send_attachment(path, false, digest, record_text(entry, "original_name"), favorite, created_at);
        return true;
    }
    send_file(path, false, digest, record_text(entry, "original_name"), category, favorite, created_at);
    return true;
}

bool CloudSync::_finish_media_upload(
    QNetworkReply*, const CloudReply& result, const QString& digest, const QString& kind)
{
    _outbox_inflight.remove(digest);
    const QJsonObject record = result.object();
    const bool accepted = result.status == 200 && !record_text(record, "id").isEmpty()
        && record_text(record, "kind") == kind && !record_text(record, "file_name").isEmpty();
    if (accepted) {
        emit upload_acknowledged(digest, record);
        if (kind == QLatin1String("attachment"))
            emit attachment_received(record);
        else
            emit history_received(QJsonArray {record});
        _remove_queued(digest);
        _upload_retry_after.remove(digest);
        _upload_failures.remove(digest);
        _upload_error_notice.remove(digest);
        _next_turn([this] { retry_outbox(); });
        return true;
    }

    const int failures = ++_upload_failures[digest];
    _upload_retry_after.insert(digest, monotonic_clock() + upload_backoff_seconds(failures));
    if (result.status == 401) {
        refresh_session(true);
        return false;
    }
    const QJsonValue detail_value = record.value(QLatin1String("detail"));
    const QString detail = detail_value.isString() ? detail_value.toString() : QString();
    QString notice;
    if (detail.isEmpty() || detail == QLatin1String("There was an error parsing the body"))
        notice = QStringLiteral("Сервер не подтвердил загрузку. Файл сохранён на устройстве; отправка будет "
                                "повторена автоматически");
    else if (result.status == 403 || result.status == 413 || result.status == 422)
        notice = detail + QStringLiteral(". Файл сохранён локально. После устранения причины нажмите «Обновить»");
    else if (!detail.toLower().contains(QStringLiteral("повтор")))
        notice = detail + QStringLiteral(". Файл сохранён локально; отправка будет повторена автоматически");
    else
        notice = detail;
    if (_upload_error_notice.value(digest) != notice) {
        _upload_error_notice.insert(digest, notice);
        emit operation_error(notice);
    }
    return false;
}

void CloudSync::_adopt_legacy_outbox(const QString& owner)
{
    if (owner.isEmpty() || owner == QLatin1String("local"))
        return;
    const QString legacy_path = outbox_file();
    if (!QFileInfo::exists(legacy_path))
        return;
    const auto legacy = read_json_file(legacy_path);
    if (!legacy || !legacy->isArray())
        return;
    const QString account_path = owner_outbox_path(owner);
    QJsonArray merged;
    if (QFileInfo::exists(account_path)) {
        const auto current = read_json_file(account_path);
        if (!current)
            return;
        if (current->isArray())
            merged = current->toArray();
    }
    QSet<QString> present;
    for (const QJsonValue& value : merged) {
        if (value.isObject())
            present.insert(digest_of(value.toObject()));
    }
    for (const QJsonValue& value : legacy->toArray()) {
        const QString digest = value.isObject() ? digest_of(value.toObject()) : QString();
        if (digest.isEmpty() || present.contains(digest))
            continue;
        present.insert(digest);
        merged.append(value);
    }
    QDir().mkpath(data_dir());
    const QFileInfo info(account_path);
    const QString temporary = info.dir().filePath(info.completeBaseName() + QStringLiteral(".tmp"));
    if (!replace_file_durably(account_path, temporary, outbox_json(merged, true)))
        return;
    QFile::remove(legacy_path);
}

} // namespace vexlo
