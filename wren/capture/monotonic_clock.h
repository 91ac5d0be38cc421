#pragma once
// Moments on the system's monotonic clock, the clock V4L2 stamps frames with.
#include <chrono>

namespace wren::capture {

using Moment = std::chrono::nanoseconds;  // since the clock's start

Moment monotonic_now();

}  // namespace wren::capture
