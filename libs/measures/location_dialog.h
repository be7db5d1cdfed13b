// The locations dialog's grid rows, which the dialog keeps for the host's form control.
#pragma once

#include <cstddef>
#include <cstdint>

namespace measures {

// A row of the grid: the detail record it was loaded from (0: new), the process element (0: an
// empty row), the element's kind and the state (a blank, 32, when unset).
namespace location_grid_row {
inline constexpr size_t record = 0, element = 4, kind = 8, state = 9;
}
// Row 0 to 199 of the open dialog's grid.
uint8_t* LocationGridRow(int32_t row);

}  // namespace measures
