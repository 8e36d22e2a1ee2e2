#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace vexlo {

// The address of a self-hosted service as the user typed it, made ready for `cloud_url`: trimmed, without
// trailing "/". Empty when it is not usable.
QString normalized_service_address(const QString& text);
// Why an address cannot be used, or an empty text: only https:// addresses are taken, and http:// only on
// this computer (loopback), since the session token and passwords travel over it.
QString service_address_problem(const QString& text);

// Checks that an address answers like the sync service before the program is pointed at it: one call
// that needs no account (the limits without a session, which the service refuses with 401 and a JSON
// `detail`). Certificate errors end the check as failures; they are never ignored.
class ServiceProbe : public QObject {
    Q_OBJECT

public:
    explicit ServiceProbe(QObject* parent = nullptr);
    ~ServiceProbe() override;

    // Starts a check of `address` (already free of problems); a running check is dropped. `finished`
    // follows in every case.
    void check(const QString& address);
    bool running() const { return !_reply.isNull(); }
    // How long the check waits for an answer.
    int timeout_ms = 8000;

signals:
    void finished(bool ok, const QString& message);

private:
    QNetworkAccessManager* _network = nullptr;
    QPointer<QNetworkReply> _reply;
    QString _certificate_error;
};

} // namespace vexlo
