// Records that the simulation engine and the simulation tables library both read and write.
#pragma once

#include <cstdint>

// The animation block (26 bytes, little-endian, packed) handed to the tables library for each
// movement: the diagram window's device context, the item count (1 to 10), the restore mode, the
// address token of the locked item array, the item array's handle, the call kind (1 set-up, 0
// move), the speed (unaligned; -1 no animation) and the one-at-a-time flag.
namespace animation_block {
constexpr uint32_t size = 26;
constexpr uint32_t dc = 0;
constexpr uint32_t count = 4;
constexpr uint32_t restore_mode = 8;
constexpr uint32_t items_address = 12;
constexpr uint32_t items = 16;
constexpr uint32_t call_kind = 20;
constexpr uint32_t speed = 21;
constexpr uint32_t one_at_a_time = 25;
}  // namespace animation_block

// One item of the array (76 bytes, up to 10 in a 760-byte block): the image's bitmap, the size it
// is stretched to, the point count (1 to 7), 7 points x then y, and the stay flag.
namespace animation_item {
constexpr uint32_t size = 76;
constexpr uint32_t most = 10;
constexpr uint32_t bitmap = 0;
constexpr uint32_t width = 4;
constexpr uint32_t height = 8;
constexpr uint32_t point_count = 12;
constexpr uint32_t points = 16;
constexpr uint32_t most_points = 7;
constexpr uint32_t stay = 72;
}  // namespace animation_item
