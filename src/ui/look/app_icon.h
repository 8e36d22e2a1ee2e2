#pragma once

#include <QIcon>

namespace vexlo {

// The application icon, painted in code at the usual sizes.
QIcon make_app_icon();

}  // namespace vexlo
