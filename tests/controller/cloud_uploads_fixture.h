#pragma once

// Files put on the reference service by a signed-in device, for suites that need originals to download.

#include "cloud/cloud_sync.h"
#include "reference_service.h"
#include "transfer_test_util.h"

#include <QJsonObject>
#include <QSignalSpy>

namespace vexlo::test {

// Uploads the file as an image ("file") or an attachment and returns the service's name for it.
inline QString upload_to_service(Device& device, const QString& path, bool attachment)
{
    QSignalSpy acknowledged(device.sync.get(), &CloudSync::upload_acknowledged);
    const QString digest = QStringLiteral("digest-") + path.section(QLatin1Char('/'), -1);
    MediaUpload options;
    options.queue_on_failure = false;
    options.queued_digest = digest;
    if (attachment)
        device.sync->send_attachment(path, options);
    else
        device.sync->send_file(path, options);
    if (!acknowledged.wait(10000) && acknowledged.isEmpty())
        return {};
    return acknowledged.first().at(1).toJsonObject().value(QLatin1String("file_name")).toString();
}

} // namespace vexlo::test
