#pragma once

#include "cloud/cloud_reply.h"
#include "cloud/outbox_file.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

namespace vexlo {

class CloudSession;

// The outbox: the persistent per-account queue of uploads the service has not accepted yet (one JSON
// file per account owner, with a backup), which uploads are on their way, and the back-off and notices
// of failed attempts.
class CloudOutbox : public QObject {
    Q_OBJECT

public:
    explicit CloudOutbox(const CloudSession& session, QObject* parent = nullptr);

    QString path() const;
    QJsonArray read() const;
    void write(const QJsonArray& entries);
    // Adds an entry, or merges a repeated offer of the same digest into the queued one.
    void queue(const QJsonObject& entry);
    // `queue` for many offers at once, with one write.
    void queue_many(const QJsonArray& entries);
    void remove(const QString& digest);
    // Several at once, with at most one write.
    void remove_many(const QSet<QString>& digests);
    // Drops the entries of these digests from the queue and from its backup in one step, so that no
    // copy of what the user removed from the history waits to be uploaded; their failure records are
    // forgotten. False when a file that held one of them could not be rewritten.
    bool withdraw(const QSet<QString>& digests);
    // Moves the entries of the file kept from before accounts existed into `owner`'s queue.
    void adopt_legacy(const QString& owner);

    // Uploads on their way, by digest.
    const QSet<QString>& inflight() const { return _inflight; }
    bool is_inflight(const QString& digest) const { return _inflight.contains(digest); }
    void mark_inflight(const QString& digest) { _inflight.insert(digest); }
    void release(const QString& digest) { _inflight.remove(digest); }

    // Delay before the next attempt after `failures` failed uploads: 30, 60, 120, 240, then 300 s.
    static double backoff_seconds(int failures);
    // Monotonic times before which an entry is not tried again.
    const QHash<QString, double>& retry_times() const { return _retry_after; }
    void defer(const QString& digest, double until) { _retry_after.insert(digest, until); }
    bool waiting(const QString& digest, double now) const;
    // Every entry may be tried at once again (the user asked for a refresh).
    void clear_retry_times() { _retry_after.clear(); }
    const QHash<QString, int>& failure_counts() const { return _failures; }
    const QHash<QString, QString>& notices() const { return _notices; }

    // An accepted upload: it leaves the queue and its failure record is forgotten.
    void record_success(const QString& digest);
    // A failed attempt at monotonic time `now`: counted and deferred by the back-off.
    void record_failure(const QString& digest, double now);
    // The notice for a refused or unanswered upload, shown once per digest and text.
    void show_failure_notice(const QString& digest, const CloudReply& result);

signals:
    void status_changed(const QString& message);
    void operation_error(const QString& message);

private:
    // The queue as last read or written, with the file's bytes then: while the file holds the same
    // bytes, parsing them again (megabytes when long texts wait) would only give these entries.
    struct Snapshot {
        QString path;
        QByteArray bytes;
        QJsonArray entries;
    };

    const CloudSession& _session;
    mutable Snapshot _snapshot;
    OutboxSerializer _serializer;
    QSet<QString> _inflight;
    QHash<QString, double> _retry_after;
    QHash<QString, int> _failures;
    QHash<QString, QString> _notices;
};

} // namespace vexlo
