#include "win_run_registry.h"
#include "win_check.h"

int main()
{
    const std::wstring name = L"VexloTestValue";
    vexlo::win::delete_run_value(name);
    WIN_CHECK(!vexlo::win::read_run_value(name).ok());

    const std::wstring command = L"\"C:\\Program Files\\Vexlo\\vexlo.exe\" --background";
    WIN_CHECK(vexlo::win::write_run_value(name, command) == 0);
    auto read = vexlo::win::read_run_value(name);
    WIN_CHECK(read.ok());
    WIN_CHECK(read.value == command);

    // Overwriting replaces the data.
    WIN_CHECK(vexlo::win::write_run_value(name, L"other") == 0);
    WIN_CHECK(vexlo::win::read_run_value(name).value == L"other");

    WIN_CHECK(vexlo::win::delete_run_value(name) == 0);
    WIN_CHECK(!vexlo::win::read_run_value(name).ok());
    // Deleting a missing value is not an error.
    WIN_CHECK(vexlo::win::delete_run_value(name) == 0);

    const std::wstring exe = vexlo::win::current_executable_path();
    WIN_CHECK(exe.size() > 4 && exe.substr(exe.size() - 4) == L".exe");
    std::puts("run registry: all checks passed");
    return 0;
}
