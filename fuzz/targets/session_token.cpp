// Session tokens from the service: the device and the expiry are read from the token's claims.
#include "cloud/cloud_session.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    const QString token = vexlo::fuzz::text_of(data, size);
    (void)vexlo::CloudSession::device_id_from_token(token);
    (void)vexlo::CloudSession::token_expires_at(token);
    return 0;
}
