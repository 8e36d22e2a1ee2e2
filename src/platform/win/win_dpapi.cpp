#include "win_dpapi.h"

#include <windows.h>
#include <wincrypt.h>
#include <dpapi.h>

namespace vexlo::win {
namespace {

DATA_BLOB input_blob(const Bytes& data)
{
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(data.size());
    blob.pbData = const_cast<BYTE*>(data.data());
    return blob;
}

// Copies the system's output buffer and releases it with LocalFree.
Bytes take_output(DATA_BLOB& out)
{
    Bytes copy(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return copy;
}

} // namespace

Result<Bytes> dpapi_protect(const Bytes& data)
{
    DATA_BLOB in = input_blob(data);
    DATA_BLOB out {};
    if (!CryptProtectData(&in, L"Vexlo", nullptr, nullptr, nullptr, 0, &out))
        return {{}, GetLastError() ? GetLastError() : 1UL};
    return {take_output(out), 0};
}

Result<Bytes> dpapi_unprotect(const Bytes& blob)
{
    DATA_BLOB in = input_blob(blob);
    DATA_BLOB out {};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
        return {{}, GetLastError() ? GetLastError() : 1UL};
    return {take_output(out), 0};
}

} // namespace vexlo::win
