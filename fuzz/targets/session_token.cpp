// Session tokens from the service and account keys handed over by it or by another device: the device,
// the expiry and the user are read from the token's claims, the key from its text.
#include "cloud/account_key.h"
#include "cloud/cloud_session.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    const QString token = vexlo::fuzz::text_of(data, size);
    (void)vexlo::CloudSession::device_id_from_token(token);
    (void)vexlo::CloudSession::token_expires_at(token);
    (void)vexlo::token_user_id(token);
    (void)vexlo::account_key_path(token);
    if (const auto key = vexlo::decode_account_key(token); key && key->size() != vexlo::ACCOUNT_KEY_BYTES)
        __builtin_trap();
    return 0;
}
