// The diagram style block (339 bytes) that the main program makes from the current diagram's
// drawing options for the views it starts in a library (simulation, station view): the grid step,
// grid flags and pen, the arrow flag, the highlighted and plain link pens, and from byte 20 nine
// text styles of 32 bytes. The handles in it are the main program's drawing objects: a view uses
// them while the diagram it came from is open and never deletes them.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>

namespace diagram_style {
constexpr size_t kBlockBytes = 339;
constexpr size_t kFirstStyle = 20;
constexpr size_t kStyleBytes = 32;
constexpr int kStyleCount = 9;
// The text styles in the order the main program writes them.
enum StyleIndex : int {
    Task = 0,
    Pip = 1,
    Phi = 2,
    ExternalProcess = 3,
    Process = 4,
    ExternalEntity = 5,
    Decision = 6,
    Choice = 7,
    GoTo = 8,
};
}  // namespace diagram_style

struct DiagramTextStyle {
    uint32_t fillBrush = 0;         // HBRUSH
    uint8_t fillMode = 0;           // not 0: the organisation unit's colour is asked for as the fill
    std::array<uint32_t, 2> fonts{};  // HFONT of the upper and the lower text
    std::array<uint8_t, 2> selectors{};  // what the upper and the lower text show
    std::array<uint32_t, 2> textColours{};
};

struct DiagramStyleBlock {
    int32_t gridStep = 0;
    uint8_t gridOption = 0;
    uint8_t showGrid = 0;
    uint32_t gridPen = 0;     // HPEN
    uint8_t arrows = 0;
    uint32_t markedPen = 0;   // HPEN of highlighted links
    uint32_t unmarkedPen = 0; // HPEN of plain links
    std::array<DiagramTextStyle, diagram_style::kStyleCount> styles{};
};

// The block's fields; false (and `out` untouched) for no block or one shorter than 339 bytes.
bool ReadDiagramStyleBlock(HGLOBAL block, DiagramStyleBlock* out);
