// The design-flow file (".adf"): a 14-byte header of seven little-endian shorts (header size,
// shape, line and multi-shape counts, the three record sizes), then the shape records (280 bytes),
// the line records (22) and the multi-shape records (3006).
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace design_flow_file {
constexpr int16_t kHeaderBytes = 14, kShapeBytes = 280, kLineBytes = 22, kMultiBytes = 3006;
constexpr size_t kTextBytes = 40;        // a text slot of a shape
constexpr size_t kMultiTextBytes = 3000;
constexpr const char* kShapeWorkFile = "DesShape.dat";
constexpr const char* kLineWorkFile = "DesLine.dat";
constexpr const char* kMultiWorkFile = "DesMulti.dat";
constexpr const char* kDumpFile = "DEBUG.WRI";

namespace shape {
constexpr size_t kType = 0, kId = 2, kRow = 4, kColumn = 6, kEndRow = 8, kEndColumn = 10, kMultiIndex = 12,
                 kEntries = 14, kDivision = 16, kGroup = 18, kColour = 24, kSlots = 28, kSlotBytes = 42;
}  // namespace shape
namespace line {
constexpr size_t kType = 0, kId = 2, kSource = 4, kDestination = 6, kSourceSide = 8, kSourcePoint = 10,
                 kDestinationSide = 12, kDestinationPoint = 14, kPen = 16, kColour = 18;
}  // namespace line
namespace multi {
constexpr size_t kType = 0, kId = 2, kNext = 4, kText = 6;
}  // namespace multi
}  // namespace design_flow_file

// Save As (save) or Open dialog for ".adf" files in the organisation folder; the save dialog asks
// before overwriting and appends ".ADF" to a name without an extension. 0, or -1 when cancelled.
int32_t AskAdfFileName(HWND owner, std::string* path, bool save);
