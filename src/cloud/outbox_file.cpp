#include "cloud/outbox_file.h"

#include "common/file_replace.h"
#include "common/json_text.h"
#include "platform/host_system.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace vexlo {

namespace {

void append_json(QString& out, const QJsonValue& value, bool spaced)
{
    const QLatin1String comma(spaced ? ", " : ",");
    const QLatin1String colon(spaced ? ": " : ":");
    switch (value.type()) {
    case QJsonValue::Array: {
        out.append(QLatin1Char('['));
        bool first = true;
        for (const QJsonValue& item : value.toArray()) {
            if (!first)
                out.append(comma);
            first = false;
            append_json(out, item, spaced);
        }
        out.append(QLatin1Char(']'));
        break;
    }
    case QJsonValue::Object: {
        out.append(QLatin1Char('{'));
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first)
                out.append(comma);
            first = false;
            append_json_quoted(out, it.key());
            out.append(colon);
            append_json(out, it.value(), spaced);
        }
        out.append(QLatin1Char('}'));
        break;
    }
    case QJsonValue::String:
        append_json_quoted(out, value.toString());
        break;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        out.append(std::isfinite(d) ? QString::number(d, 'g', QLocale::FloatingPointShortest) : QStringLiteral("null"));
        break;
    }
    case QJsonValue::Bool:
        out.append(value.toBool() ? QLatin1String("true") : QLatin1String("false"));
        break;
    default:
        out.append(QLatin1String("null"));
        break;
    }
}

bool force_to_disk(QFile& file)
{
    return sync_file_to_disk(file);
}

} // namespace

QByteArray outbox_json(const QJsonValue& value, bool spaced)
{
    QString out;
    append_json(out, value, spaced);
    return out.toUtf8();
}

QByteArray OutboxSerializer::json(const QJsonArray& entries)
{
    QHash<QString, Serialized> kept;
    QByteArray out;
    out.append('[');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            out.append(',');
        const QJsonValue entry = entries.at(i);
        const QString digest = entry.toObject().value(QLatin1String("digest")).toString();
        auto known = _by_digest.constFind(digest);
        if (digest.isEmpty() || known == _by_digest.constEnd() || known->entry != entry) {
            // UTF-8 is written character by character, so the pieces join to the whole array's text.
            const Serialized fresh {entry, outbox_json(entry)};
            out.append(fresh.bytes);
            if (!digest.isEmpty())
                kept.insert(digest, fresh);
        } else {
            out.append(known->bytes);
            kept.insert(digest, *known);
        }
    }
    out.append(']');
    _by_digest = std::move(kept);
    return out;
}

std::optional<QJsonValue> read_json_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse_json_bytes(file.readAll());
}

std::optional<QJsonValue> parse_json_bytes(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isArray())
        return QJsonValue(document.array());
    if (document.isObject())
        return QJsonValue(document.object());
    return QJsonValue(QJsonValue::Null);
}

bool replace_file_durably(
    const QString& target, const QString& temporary, const QByteArray& bytes, const QString& backup)
{
    {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        if (file.write(bytes) != bytes.size() || !force_to_disk(file)) {
            file.close();
            QFile::remove(temporary);
            return false;
        }
    }
    // The file is never changed in place, only replaced: a second name keeps it as the backup without
    // copying megabytes. A backup the disk cannot hold keeps the older one.
    if (!backup.isEmpty() && QFileInfo::exists(target) && !link_file_over(target, backup))
        copy_file_over(target, backup);
    if (!replace_file(temporary, target)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace vexlo
