#pragma once

#include "win_bytes.h"

namespace vexlo::win {

// CryptProtectData for the current user: description "Vexlo", no entropy, no prompt, flags 0.
Result<Bytes> dpapi_protect(const Bytes& data);
// CryptUnprotectData: no description out-parameter, no entropy, no prompt, flags 0.
Result<Bytes> dpapi_unprotect(const Bytes& blob);

} // namespace vexlo::win
