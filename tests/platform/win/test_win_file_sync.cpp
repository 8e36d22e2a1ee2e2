#include "win_check.h"
#include "win_file_sync.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

int main()
{
    char name[L_tmpnam] = {};
    WIN_CHECK(std::tmpnam(name) != nullptr);
    const int descriptor = _open(name, _O_CREAT | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
    WIN_CHECK(descriptor >= 0);
    WIN_CHECK(_write(descriptor, "durable", 7) == 7);
    WIN_CHECK(vexlo::win::commit_file(descriptor));
    _close(descriptor);
    std::remove(name);
    // A closed or invalid descriptor is a failure, never a crash.
    WIN_CHECK(!vexlo::win::commit_file(-1));
    std::puts("file sync: all checks passed");
    return 0;
}
