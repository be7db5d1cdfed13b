// The drawing options that a diagram keeps in its 35 header records: offsets of the fields the
// services read and write, and the shape group of an element kind.
#pragma once

#include "app/documents/drawing_options_layout.h"

namespace draw_options {
// The shape group of an element kind; -1 for kinds without one (connectors).
int32_t GroupOfKind(uint8_t kind);
}  // namespace draw_options
