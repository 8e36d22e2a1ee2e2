// Requests on the single-instance channel: whatever arrives is answered, activations and browser
// imports alike.
#include "app/single_instance.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    static vexlo::SingleInstanceServer* server = [] {
        auto* created = new vexlo::SingleInstanceServer;
        created->on_activate = [] {};
        created->on_browser_import = [](const QJsonObject& request) { return request; };
        return created;
    }();
    const QByteArray reply = server->reply_for(vexlo::decode_utf8_lossy(vexlo::fuzz::bytes_of(data, size)));
    if (reply.isEmpty())
        __builtin_trap();
    return 0;
}
