#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

class QNetworkReply;

namespace vexlo {

// What a finished reply of the cloud service says, read once: its HTTP status, its body parsed as
// JSON (anything unreadable is simply "not JSON") and the network layer's error text.
struct CloudReply {
    int status = 0;
    QByteArray body;
    QJsonDocument json;
    bool json_ok = false;
    QString network_error;
    QString path;

    static CloudReply read(QNetworkReply* reply);

    bool ok() const { return status == 200; }
    // The body as an object; an unreadable body or any other JSON value gives an empty object.
    QJsonObject object() const;
    QJsonArray array() const;
    // The body's `detail` when it is a non-empty text, else the network error text, else `fallback`.
    QString failure_text(const QString& fallback = QString()) const;
};

// A member of a record as text: strings unchanged, other scalars in their JSON text form, absent or null
// values (and arrays or objects) as the empty text.
QString record_text(const QJsonObject& record, const char* name);

} // namespace vexlo
