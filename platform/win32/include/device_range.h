#pragma once

// How far from the origin a device coordinate reaches: 28 bits with their sign, as the display's
// do, so that a size or the sum of two of them fits an int whatever a file asked for.
constexpr int kMostDeviceCoordinate = 1 << 27;
