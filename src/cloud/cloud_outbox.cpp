// Outbox: the persistent per-account queue of uploads the service has not accepted yet, and its retry.
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_session.h"
#include "cloud/outbox_file.h"

#include "common/json_text.h"
#include "settings/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

CloudOutbox::CloudOutbox(const CloudSession& session, QObject* parent)
    : QObject(parent)
    , _session(session)
{
}

double CloudOutbox::backoff_seconds(int failures)
{
    const int n = std::clamp(failures, 1, 5);
    return std::min(300.0, 30.0 * double(1 << (n - 1)));
}

QString CloudOutbox::path() const
{
    return owner_outbox_path(_session.owner());
}

QJsonArray CloudOutbox::read() const
{
    const QString file = path();
    QFile main_file(file);
    if (main_file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = main_file.readAll();
        if (_snapshot.path == file && bytes == _snapshot.bytes)
            return _snapshot.entries;
        _snapshot = {};
        if (const auto value = parse_json_bytes(bytes)) {
            const QJsonArray entries = value->isArray() ? value->toArray() : QJsonArray();
            _snapshot = {file, bytes, entries};
            return entries;
        }
    }
    if (const auto value = read_json_file(file + QStringLiteral(".bak")))
        return value->isArray() ? value->toArray() : QJsonArray();
    return {};
}

void CloudOutbox::write(const QJsonArray& entries)
{
    QDir().mkpath(data_dir());
    const QString file = path();
    // On failure the previous file stays as it was: nothing queued before is lost.
    const QByteArray bytes = _serializer.json(entries);
    if (!replace_file_durably(file, file + QStringLiteral(".tmp"), bytes, file + QStringLiteral(".bak")))
        return;
    _snapshot = {file, bytes, entries};
    if (entries.isEmpty())
        emit status_changed(CLOUD_CONNECTED);
}

void CloudOutbox::queue(const QJsonObject& entry)
{
    QJsonArray entries = read();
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
            write(entries);
        }
        return;
    }
    entries.append(entry);
    write(entries);
}

void CloudOutbox::queue_many(const QJsonArray& candidates)
{
    if (candidates.isEmpty())
        return;
    QJsonArray entries = read();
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
        write(entries);
}

void CloudOutbox::remove(const QString& digest)
{
    remove_many({digest});
}

void CloudOutbox::remove_many(const QSet<QString>& digests)
{
    if (digests.isEmpty())
        return;
    const QJsonArray entries = read();
    QJsonArray kept;
    for (const QJsonValue& value : entries) {
        if (!value.isObject() || !digests.contains(digest_of(value.toObject())))
            kept.append(value);
    }
    // The file is written durably: only when something left it.
    if (kept.size() != entries.size())
        write(kept);
}

bool CloudOutbox::withdraw(const QSet<QString>& digests)
{
    if (digests.isEmpty())
        return true;
    for (const QString& digest : digests) {
        _retry_after.remove(digest);
        _failures.remove(digest);
        _notices.remove(digest);
    }
    const auto without = [&digests](const QJsonArray& entries) {
        QJsonArray kept;
        for (const QJsonValue& value : entries) {
            if (!value.isObject() || !digests.contains(digest_of(value.toObject())))
                kept.append(value);
        }
        return kept;
    };
    const QString file = path();
    const QString backup = file + QStringLiteral(".bak");
    // What the queue holds now (the backup stands in for a damaged file) without the withdrawn entries.
    const QJsonArray remaining = without(read());
    bool ok = true;
    // Each file is rewritten only when it held a withdrawn entry, or when it is damaged and might.
    const auto rewrite = [&](const QString& target, const QJsonArray& fallback) {
        if (!QFileInfo::exists(target))
            return;
        const auto value = read_json_file(target);
        QJsonArray entries = fallback;
        if (value && value->isArray()) {
            entries = without(value->toArray());
            if (entries.size() == value->toArray().size())
                return;
        }
        ok = replace_file_durably(target, target + QStringLiteral(".tmp"), outbox_json(entries)) && ok;
    };
    rewrite(file, remaining);
    rewrite(backup, remaining);
    return ok;
}

void CloudOutbox::adopt_legacy(const QString& owner)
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

bool CloudOutbox::waiting(const QString& digest, double now) const
{
    const auto retry_after = _retry_after.constFind(digest);
    return retry_after != _retry_after.constEnd() && *retry_after > now;
}

void CloudOutbox::record_success(const QString& digest)
{
    remove(digest);
    _retry_after.remove(digest);
    _failures.remove(digest);
    _notices.remove(digest);
}

void CloudOutbox::record_failure(const QString& digest, double now)
{
    const int failures = ++_failures[digest];
    _retry_after.insert(digest, now + backoff_seconds(failures));
}

void CloudOutbox::show_failure_notice(const QString& digest, const CloudReply& result)
{
    const QJsonValue detail_value = result.object().value(QLatin1String("detail"));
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
    if (_notices.value(digest) != notice) {
        _notices.insert(digest, notice);
        emit operation_error(notice);
    }
}

} // namespace vexlo
