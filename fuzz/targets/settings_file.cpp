// settings.json as found on disk: any bytes give a complete, clamped settings record.
#include "fuzz_support.h"
#include "settings/paths.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    vexlo::fuzz::put_file(vexlo::settings_file(), vexlo::fuzz::bytes_of(data, size));
    vexlo::Settings settings;
    if (settings.retention_hours < 1 || settings.retention_hours > 8760)
        __builtin_trap();
    return 0;
}
