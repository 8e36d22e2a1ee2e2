// Bodies of the service's replies: the record readers take any JSON (or none) without failing.
#include "cloud/cloud_reply.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    vexlo::CloudReply reply;
    reply.status = size > 0 && data[0] % 2 ? 200 : 400;
    reply.body = vexlo::fuzz::bytes_of(data, size);
    QJsonParseError error {};
    reply.json = QJsonDocument::fromJson(reply.body, &error);
    reply.json_ok = error.error == QJsonParseError::NoError;
    (void)reply.failure_text(QStringLiteral("fallback"));
    const QJsonObject object = reply.object();
    for (const char* name : {"id", "detail", "kind", "created_at", "file_name", "size_bytes", "device_name"})
        (void)vexlo::record_text(object, name);
    for (const QJsonValue& record : reply.array())
        (void)vexlo::record_text(record.toObject(), "id");
    return 0;
}
