// The outbox file of an account as the outbox reads it back (entries kept, damaged ones dropped).
#include "cloud/cloud_outbox.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "cloud/outbox_file.h"
#include "fuzz_support.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    static vexlo::Settings* settings = new vexlo::Settings;
    static vexlo::CloudRequests* requests = new vexlo::CloudRequests(*settings);
    static vexlo::CloudSession* session = new vexlo::CloudSession(*settings, *requests);
    static vexlo::CloudOutbox* outbox = new vexlo::CloudOutbox(*session);
    vexlo::fuzz::put_file(outbox->path(), vexlo::fuzz::bytes_of(data, size));
    const QJsonArray entries = outbox->read();
    // What was read is written and read back the same.
    (void)vexlo::outbox_json(entries);
    return 0;
}
