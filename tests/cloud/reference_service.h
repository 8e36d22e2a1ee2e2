#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace vexlo::test {

// The reference cloud service of server/ as a child process on a random loopback port, with its own
// data folder and mail log. Test hooks (/v1/test/*) are enabled so that suites can make calls fail.
class ReferenceService {
public:
    explicit ReferenceService(QStringList extra_arguments = {});
    ~ReferenceService();
    ReferenceService(const ReferenceService&) = delete;
    ReferenceService& operator=(const ReferenceService&) = delete;

    // Starts on a free port the first time and on the same port afterwards; false when it did not come up.
    bool start();
    void stop();
    bool restart()
    {
        stop();
        return start();
    }
    bool running() const;

    QString url() const { return _url; }
    int port() const { return _port; }
    QString data_dir() const { return _data.path(); }

    // The newest code mailed to `email` for `purpose` ("verify" or "reset"); empty when none was sent.
    QString mailed_code(const QString& email, const QString& purpose) const;

    struct Reply {
        int status = 0;
        QJsonDocument json;
        QJsonObject object() const { return json.object(); }
    };
    // One synchronous JSON call (the event loop keeps running while it waits).
    Reply call(const QByteArray& verb, const QString& path, const QJsonObject& body = {},
        const QString& token = QString()) const;
    // Makes the next `count` replies under `path_prefix` fail with `status` and `detail`.
    bool fail_next(int count, int status, const QString& path_prefix, const QString& detail = QStringLiteral("сбой"));
    // Registers and verifies an account directly (without the client); returns its session token.
    QString create_account(const QString& email, const QString& password, const QString& encryption_key);

private:
    QStringList _extra;
    QTemporaryDir _data;
    QString _mail_log;
    std::unique_ptr<QProcess> _process;
    QString _url;
    int _port = 0;
};

} // namespace vexlo::test
