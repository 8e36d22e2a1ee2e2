#include "history/legacy_history.h"

#include "common/json_text.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vexlo {
namespace {

// Older versions did not always write the types of the current record: numbers may arrive as text
// and texts as numbers, so every field is converted leniently.
std::optional<double> number_of(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

bool flag_of(const QJsonValue& value)
{
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("false"));
    }
    return json_truth(value);
}

QString text_of(const QJsonValue& value)
{
    return value.isNull() ? QString() : json_value_text(value);
}

} // namespace

std::optional<ClipItems> read_legacy_history(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;

    ClipItems items;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject record = value.toObject();
        for (const char* required : {"kind", "content", "created", "digest"}) {
            if (!record.contains(QLatin1String(required)))
                return std::nullopt;
        }
        const auto created = number_of(record.value(QLatin1String("created")));
        if (!created)
            return std::nullopt;
        const auto kind = parse_clip_kind(text_of(record.value(QLatin1String("kind"))));
        if (!kind)
            continue;
        auto item = make_clip_item(*kind, text_of(record.value(QLatin1String("content"))), *created,
            text_of(record.value(QLatin1String("digest"))));
        const auto text_field = [&record](const char* key, QString& member) {
            if (record.contains(QLatin1String(key)))
                member = text_of(record.value(QLatin1String(key)));
        };
        text_field("source_device", item->source_device);
        text_field("server_id", item->server_id);
        text_field("category", item->category);
        if (item->category.isEmpty())
            item->category = QStringLiteral("other");
        text_field("favorite_hotkey", item->favorite_hotkey);
        text_field("rich_html", item->rich_html);
        text_field("remote_file_name", item->remote_file_name);
        text_field("original_name", item->original_name);
        item->is_favorite = flag_of(record.value(QLatin1String("is_favorite")));
        item->is_thumbnail = flag_of(record.value(QLatin1String("is_thumbnail")));
        item->favorite_created = number_of(record.value(QLatin1String("favorite_created"))).value_or(0);
        item->size_bytes = qint64(number_of(record.value(QLatin1String("size_bytes"))).value_or(0));
        items.append(item);
    }
    return items;
}

} // namespace vexlo
