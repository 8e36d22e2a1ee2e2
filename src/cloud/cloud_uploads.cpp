// Uploads of local clips. Texts leave the device only encrypted.
#include "cloud/account_key.h"
#include "cloud/cloud_sync.h"

#include "settings/settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkReply>
#include <QTimeZone>

#include <cmath>

namespace vexlo {

namespace {

// Local time with its UTC offset, with microseconds when there are any: "2026-12-20T23:05:01.250000+03:00".
QString local_iso_time(double seconds)
{
    const qint64 micros = qint64(std::llround(seconds * 1e6));
    const qint64 whole = micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
    const qint64 fraction = micros - whole * 1000000;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(whole).toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (fraction != 0)
        text += QStringLiteral(".%1").arg(fraction, 6, 10, QLatin1Char('0'));
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    text += QStringLiteral("%1%2:%3")
                .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QJsonObject text_entry(const QString& digest, const QString& text, const QString& html, bool favorite,
                       std::optional<double> created_at, const QString& category)
{
    return QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("text")},
        {QStringLiteral("digest"), digest},
        {QStringLiteral("text"), text},
        {QStringLiteral("html"), html},
        {QStringLiteral("category"), category},
        {QStringLiteral("favorite"), favorite},
        {QStringLiteral("created_at"), created_at ? QJsonValue(*created_at) : QJsonValue(QJsonValue::Null)},
    };
}

}  // namespace

void CloudSync::send_text(const QString& text, const QString& html, bool queue_on_failure, const QString& queued_digest,
                          bool favorite, std::optional<double> created_at, const QString& category)
{
    const QString digest = !queued_digest.isEmpty()
                               ? queued_digest
                               : QString::fromLatin1(QCryptographicHash::hash((QStringLiteral("text:") + text + html).toUtf8(),
                                                                              QCryptographicHash::Sha256)
                                                         .toHex());
    const QString token = settings.cloud_token;
    if (token.isEmpty()) {
        if (queue_on_failure)
            _queue(text_entry(digest, text, html, favorite, created_at, category));
        return;
    }
    const auto encrypted = encrypt_clip(token, text, html);
    const auto key = account_key(token, false);
    if (!encrypted || !key) {
        _outbox_inflight.remove(digest);
        emit operation_error(KEY_UNAVAILABLE_MESSAGE);
        return;
    }
    QJsonObject body = *encrypted;
    body.insert(QLatin1String("content_hash"), content_hash(*key, text, html));
    if (created_at)
        body.insert(QLatin1String("created_at"), local_iso_time(*created_at));
    body.insert(QLatin1String("favorite"), favorite);
    body.insert(QLatin1String("category"), category);
    const QString owner = _outbox_owner;
    _send_json("POST", QStringLiteral("/v1/clips/text"), body, true,
               [this, owner, digest, text, html, favorite, created_at, category, queue_on_failure](
                   QNetworkReply*, const CloudReply& result) {
                   _outbox_inflight.remove(digest);
                   // The account changed while the text was on its way: its outbox and its history
                   // entries belong to the other account now and must not be touched.
                   if (owner != _outbox_owner)
                       return;
                   if (result.status != 200) {
                       if (queue_on_failure)
                           _queue(text_entry(digest, text, html, favorite, created_at, category));
                       return;
                   }
                   _remove_queued(digest);
                   _next_turn([this] { retry_outbox(); });
                   QJsonObject record = result.object();
                   if (record_text(record, "id").isEmpty())
                       return;
                   emit upload_acknowledged(digest, record);
                   decrypt_clip(settings.cloud_token, record);
                   emit history_received(QJsonArray{record});
               });
}

}  // namespace vexlo
