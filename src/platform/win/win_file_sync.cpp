#include "win_file_sync.h"

#include <io.h>

namespace vexlo::win {

bool commit_file(int crt_descriptor)
{
    return crt_descriptor >= 0 && _commit(crt_descriptor) == 0;
}

} // namespace vexlo::win
