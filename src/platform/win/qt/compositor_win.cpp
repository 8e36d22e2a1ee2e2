// Desktop composition cannot be switched off on the Windows versions the program supports.

#include "platform/compositor.h"

namespace vexlo {
namespace {

class AlwaysComposited : public CompositorWatch {
public:
    bool available() const override { return true; }
    bool composited() const override { return true; }
};

} // namespace

std::unique_ptr<CompositorWatch> open_compositor_watch()
{
    return std::make_unique<AlwaysComposited>();
}

} // namespace vexlo
