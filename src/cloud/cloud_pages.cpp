// History pages: the complete pass that walks every kind at each connection, single pages with their
// cursors, and the availability check of known clip ids. Every record is decrypted before it leaves.
#include "cloud/account_key.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"

#include "settings/settings.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QUrl>

#include <memory>

namespace vexlo {

namespace {

constexpr int COMPLETE_PAGE_SIZE = 50;
constexpr int COMPLETE_MAX_PAGES = 40;
constexpr int AVAILABILITY_BATCH = 500;
const QStringList SERVICE_KINDS {QStringLiteral("text"), QStringLiteral("file"), QStringLiteral("attachment")};

// The objects of a page reply, decrypted; other elements are dropped.
QJsonArray page_records(const CloudReply& result, const QString& token)
{
    QJsonArray page;
    for (const QJsonValue& value : result.array()) {
        if (!value.isObject())
            continue;
        QJsonObject record = value.toObject();
        page.append(decrypt_clip(token, record));
    }
    return page;
}

// The cursor of a page's last clip, or an empty object when that clip cannot continue the walk.
QJsonObject cursor_after(const QJsonArray& page)
{
    if (page.isEmpty())
        return {};
    const QJsonObject last = page.last().toObject();
    const QString created_at = record_text(last, "created_at");
    const QJsonValue sequence = last.value(QLatin1String("server_sequence"));
    if (created_at.isEmpty() || !sequence.isDouble() || sequence.toDouble() < 1)
        return {};
    return QJsonObject {
        {QStringLiteral("created_at"), created_at}, {QStringLiteral("server_sequence"), qint64(sequence.toDouble())}};
}

} // namespace

QString CloudSync::history_query(const QString& kind, int limit, int offset, const QJsonObject& after)
{
    QString query = QStringLiteral("/v1/clips?kind=%1&limit=%2")
                        .arg(QString::fromLatin1(QUrl::toPercentEncoding(kind)))
                        .arg(limit);
    if (after.isEmpty())
        return query + QStringLiteral("&offset=%1").arg(offset);
    // Every character but the unreserved ones is escaped, ":" and "+" of the time included.
    return query
        + QStringLiteral("&before_at=%1&before_sequence=%2")
              .arg(QString::fromLatin1(QUrl::toPercentEncoding(record_text(after, "created_at"))),
                  record_text(after, "server_sequence"));
}

void CloudSync::fetch_complete_history()
{
    if (_settings.cloud_token.isEmpty() || _complete_history_inflight)
        return;
    _complete_history_inflight = true;
    auto walks_left = std::make_shared<int>(int(SERVICE_KINDS.size()));
    for (const QString& kind : SERVICE_KINDS)
        _walk_history(kind, 0, QJsonObject(), walks_left);
}

void CloudSync::_walk_history(const QString& kind, int page, const QJsonObject& after, std::shared_ptr<int> walks_left)
{
    const auto end_walk = [this, walks_left] {
        if (--*walks_left == 0)
            _complete_history_inflight = false;
    };
    if (page >= COMPLETE_MAX_PAGES || _settings.cloud_token.isEmpty()) {
        end_walk();
        return;
    }
    _requests->send("GET", history_query(kind, COMPLETE_PAGE_SIZE, 0, after), QByteArray(), true,
        [this, kind, page, walks_left, end_walk](QNetworkReply*, const CloudReply& result) {
            const QJsonArray records
                = result.status == 200 ? page_records(result, _settings.cloud_token) : QJsonArray();
            if (!records.isEmpty())
                emit history_received(records);
            const QJsonObject next = cursor_after(records);
            if (result.status != 200 || records.size() != COMPLETE_PAGE_SIZE || next.isEmpty()) {
                end_walk();
                return;
            }
            next_turn(this, [this, kind, page, next, walks_left] { _walk_history(kind, page + 1, next, walks_left); });
        });
}

void CloudSync::fetch_history_page(const QString& kind, int offset, int limit)
{
    if (_settings.cloud_token.isEmpty())
        return;
    const QJsonObject stored = _history_cursors.value(kind);
    const bool use_cursor
        = offset > 0 && !stored.isEmpty() && stored.value(QLatin1String("offset")).toInteger(-1) == offset;
    _requests->send("GET", history_query(kind, limit, offset, use_cursor ? stored : QJsonObject()), QByteArray(), true,
        [this, kind, offset, limit](QNetworkReply*, const CloudReply& result) {
            if (result.status != 200 || !result.json_ok || !result.json.isArray()) {
                emit history_page_finished(kind, offset, limit, -1);
                return;
            }
            const QJsonArray records = page_records(result, _settings.cloud_token);
            QJsonObject cursor = cursor_after(records);
            if (!cursor.isEmpty()) {
                cursor.insert(QStringLiteral("offset"), offset + int(records.size()));
                _history_cursors.insert(kind, cursor);
            }
            emit history_received(records);
            emit history_page_finished(kind, offset, limit, int(records.size()));
        });
}

void CloudSync::fetch_history()
{
    _history_cursors.clear();
    fetch_history_page(QStringLiteral("text"), 0, 20);
    fetch_history_page(QStringLiteral("file"), 0, 6);
    fetch_history_page(QStringLiteral("attachment"), 0, 20);
}

void CloudSync::check_availability(const QStringList& event_ids)
{
    if (_settings.cloud_token.isEmpty() || event_ids.isEmpty())
        return;
    QStringList ids;
    QSet<QString> seen;
    for (const QString& id : event_ids) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    if (ids.isEmpty())
        return;
    struct Check {
        int replies_left = 0;
        QJsonArray available;
        QJsonArray checked;
    };
    auto check = std::make_shared<Check>();
    check->replies_left = int((ids.size() + AVAILABILITY_BATCH - 1) / AVAILABILITY_BATCH);
    for (qsizetype start = 0; start < ids.size(); start += AVAILABILITY_BATCH) {
        const QStringList batch = ids.mid(start, AVAILABILITY_BATCH);
        _requests->send_json("POST", QStringLiteral("/v1/clips/availability"),
            QJsonObject {{QStringLiteral("ids"), QJsonArray::fromStringList(batch)}}, true,
            [this, check, batch](QNetworkReply*, const CloudReply& result) {
                if (result.status == 200) {
                    const QSet<QString> asked(batch.begin(), batch.end());
                    for (const QJsonValue& id : result.object().value(QLatin1String("available_ids")).toArray()) {
                        // Only ids of this batch: a reply cannot add clips nobody asked about.
                        if (id.isString() && asked.contains(id.toString()))
                            check->available.append(id);
                    }
                    for (const QString& id : batch)
                        check->checked.append(id);
                }
                if (--check->replies_left > 0 || check->checked.isEmpty())
                    return;
                emit availability_received(QJsonObject {{QStringLiteral("available_ids"), check->available},
                    {QStringLiteral("checked_ids"), check->checked}});
            });
    }
}

} // namespace vexlo
