#include "win_dpapi.h"
#include "win_check.h"

using vexlo::win::Bytes;

int main()
{
    const Bytes secret = {'t', 'o', 'k', 'e', 'n', 0, 0xff, '.', 's', 'i', 'g'};
    const auto protectedBlob = vexlo::win::dpapi_protect(secret);
    WIN_CHECK(protectedBlob.ok());
    WIN_CHECK(protectedBlob.value != secret);
    WIN_CHECK(protectedBlob.value.size() > secret.size());

    const auto restored = vexlo::win::dpapi_unprotect(protectedBlob.value);
    WIN_CHECK(restored.ok());
    WIN_CHECK(restored.value == secret);

    // Bytes that are no blob at all are refused with an error code.
    WIN_CHECK(!vexlo::win::dpapi_unprotect(Bytes {1, 2, 3}).ok());
    std::puts("dpapi: all checks passed");
    return 0;
}
