// The guard the desktop layer's own event handlers run in (see desktop::setHandlerGuard).
#pragma once

#include <functional>

namespace desktop {
void runGuarded(const std::function<void()>& handler);
} // namespace desktop
