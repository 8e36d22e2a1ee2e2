#pragma once

namespace vexlo::test {

// True once a window manager on the test's X server maps a new top-level window it framed. Openbox now and
// then loses the map request of a window created just after it announced itself, and that window would
// never show; a probe window asked to map again until it shows absorbs that.
bool window_manager_maps_windows(int timeout_ms = 20000);

} // namespace vexlo::test
