#pragma once

namespace vexlo::win {

// Makes the system write the open file's data to the disk (_commit of a C runtime descriptor).
bool commit_file(int crt_descriptor);

} // namespace vexlo::win
