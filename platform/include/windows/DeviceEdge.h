#pragma once

// Where an edge falls between the pixels of a device. Both libraries place edges on the device,
// the components when they fill their own pixels and the graphics when they draw, and a window
// whose view meets its frame needs them to agree.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace windows {

// Coordinates beyond this are far outside any device; drawing clips them before they reach
// integer arithmetic.
constexpr double kFarAway = 1 << 22;

// An edge at device coordinate v lies before pixel round(v), halves rounded up, so that every
// edge lands on the same device pixel whichever way it was reached.
inline std::int64_t DeviceEdge(double deviceCoordinate)
{
    return static_cast<std::int64_t>(std::floor(std::clamp(deviceCoordinate, -kFarAway, kFarAway) + 0.5));
}

} // namespace windows
