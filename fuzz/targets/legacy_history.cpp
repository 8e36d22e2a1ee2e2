// history.json of older versions, read once for the move to the database.
#include "fuzz_support.h"
#include "history/legacy_history.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    static const QString path = QDir::tempPath() + QStringLiteral("/vexlo-fuzz-history.json");
    vexlo::fuzz::put_file(path, vexlo::fuzz::bytes_of(data, size));
    (void)vexlo::read_legacy_history(path);
    return 0;
}
