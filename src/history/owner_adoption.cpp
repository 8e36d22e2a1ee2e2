#include "history/owner_adoption.h"

#include "history/history_database.h"
#include "settings/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vexlo {
namespace {

bool write_migration_record(const QString& owner)
{
    // Written to history-owner-migration.tmp, which then replaces the record.
    const QString target = owner_migration_file();
    const QString temporary = QFileInfo(target).path() + QStringLiteral("/history-owner-migration.tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray json
        = QJsonDocument(QJsonObject {{QStringLiteral("owner"), owner}}).toJson(QJsonDocument::Compact);
    const bool written = file.write(json) == json.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(temporary);
        return false;
    }
    QFile::remove(target);
    return QFile::rename(temporary, target);
}

} // namespace

QString migrated_owner()
{
    QFile file(owner_migration_file());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    const QJsonValue owner = document.object().value(QLatin1String("owner"));
    return owner.isString() ? owner.toString() : QString();
}

AdoptionResult adopt_local_history(const QString& owner)
{
    if (owner.isEmpty() || owner == QLatin1String("local") || QFileInfo::exists(owner_history_path(owner)))
        return AdoptionResult::none;
    if (!migrated_owner().isEmpty())
        return AdoptionResult::none;
    QDir().mkpath(data_dir());

    AdoptionResult result = AdoptionResult::none;
    if (QFileInfo::exists(history_db_file())) {
        if (!HistoryDatabase::backup(history_db_file(), owner_history_path(owner))) {
            // Leave no half copy behind: the next start tries the adoption again.
            QFile::remove(owner_history_path(owner));
            return AdoptionResult::none;
        }
        result = AdoptionResult::copied_database;
    } else if (QFileInfo::exists(history_file())) {
        result = AdoptionResult::legacy_json;
    }
    if (!write_migration_record(owner)) {
        if (result == AdoptionResult::copied_database)
            QFile::remove(owner_history_path(owner));
        return AdoptionResult::none;
    }
    return result;
}

} // namespace vexlo
