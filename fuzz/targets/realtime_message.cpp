// Messages of the realtime channel, handled as they arrive from the websocket.
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_requests.h"
#include "cloud/cloud_session.h"
#include "fuzz_support.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    static vexlo::Settings* settings = new vexlo::Settings;
    static vexlo::CloudRequests* requests = new vexlo::CloudRequests(*settings);
    static vexlo::CloudSession* session = new vexlo::CloudSession(*settings, *requests);
    static vexlo::CloudRealtime* realtime = new vexlo::CloudRealtime(*settings, *session);
    realtime->handle_message(vexlo::fuzz::text_of(data, size));
    return 0;
}
