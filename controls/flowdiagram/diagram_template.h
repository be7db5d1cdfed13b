// The diagram template: the 64 shape definitions a diagram offers and the settings stored with
// them (grid, bands, rulers, background). The band and ruler settings are byte blocks kept byte for
// byte as the template file holds them; their fields are declared once below by offset, and a
// LOGFONT inside them is its 60-byte form.
#pragma once

#include "controls/flowdiagram/flowdiagram.h"
#include "shared/records/record_fields.h"

#include <cstdint>

struct ShapePrimitive {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    uint16_t memoryValue = 0;
    uint16_t partKind = 0;
};

inline constexpr int kShapeSlotCount = 64;
inline constexpr int kShapeTextCount = 8;
inline constexpr int kShapePrimitiveCount = 10;
inline constexpr int kShapePointCount = 40;
inline constexpr uint64_t kAllKinds = ~uint64_t{0};

struct ShapeDefinition {
    ShapeKindFlags kindFlags = 0;
    uint16_t slot = 0;
    uint16_t active = 0;
    uint16_t geometry = 0;   // image of the shape's button on the Construction bar
    uint16_t commandId = 0;  // 500 + slot
    uint16_t spareValue = 0;
    CString name;
    RECT defaultRect{0, 0, 0, 0};
    uint16_t lineStyle = 0;
    uint16_t lineWidth = 1;
    uint16_t startArrowHead = 0;
    uint16_t endArrowHead = 0;
    COLORREF lineColour = 0;
    uint16_t fillPattern = 0;
    COLORREF fillColour = 0xFFFFFF;
    COLORREF patternBackColour = 0xFFFFFF;
    NodeText texts[kShapeTextCount];
    ShapePrimitive primitives[kShapePrimitiveCount];
    POINT points[kShapePointCount] = {};
    uint16_t primitiveCount = 0;
    uint16_t textCount = 0;
    uint16_t pointCount = 0;
    uint16_t memoryOnlyValue = 0;  // not stored in archives
    uint64_t inShapesMask = kAllKinds;
    uint64_t outShapesMask = kAllKinds;
    uint16_t inSides = 15;
    uint16_t outSides = 15;
};

// BandSettings: 1030 bytes, horizontal bands across the diagram and the column of their titles.
namespace band_settings {
inline constexpr records::RecordSize size{1030};
inline constexpr records::Int16Field count{0};  // bands in use, at most 30
inline constexpr records::Int16Field titleWidth{2};
inline constexpr records::Int16Field enabled{4};
inline constexpr records::BytesField font{6, 60};
inline constexpr records::Int32Field colour{66};
inline constexpr uint32_t firstEntry = 70;
inline constexpr uint32_t entrySize = 32;
inline constexpr int maxBands = 30;
// BandEntry i: a 30-byte name and the band's height in grid rows.
inline constexpr records::TextField EntryName(int i) { return {firstEntry + entrySize * static_cast<uint32_t>(i), 30}; }
inline constexpr records::Int16Field EntryRows(int i) { return {firstEntry + entrySize * static_cast<uint32_t>(i) + 30}; }
}  // namespace band_settings

// RulerSettings: 88 bytes. The value at 0 is stored as loaded; the rulers take the grid width from
// the template itself.
namespace ruler_settings {
inline constexpr records::RecordSize size{88};
inline constexpr records::Int32Field storedValue{0};
inline constexpr records::Int32Field rulerSwitch{4};  // 1 in the sequence and activity sets
inline constexpr records::Int32Field horizontalUnit{8};
inline constexpr records::Int32Field verticalUnit{12};
inline constexpr records::Int32Field horizontalEnabled{16};
inline constexpr records::Int32Field verticalEnabled{20};
inline constexpr records::BytesField font{24, 60};
inline constexpr records::Int32Field trailingValue{84};
}  // namespace ruler_settings

struct DiagramTemplate {
    uint16_t templateValue = 1;
    int32_t gridWidth = 100;  // the zoom in percent, also the pixel size of a grid cell
    BOOL snapToGrid = FALSE;
    CString name;
    ShapeDefinition shapes[kShapeSlotCount];
    uint8_t bands[1030] = {};
    uint8_t ruler[88] = {};
    COLORREF backgroundColour = 0xFFFFFFFFu;  // -1: the system's window colour

    records::RecordSpan Bands() { return records::RecordSpan(bands, band_settings::size); }
    records::RecordView Bands() const { return records::RecordView(bands, band_settings::size); }
    records::RecordSpan Ruler() { return records::RecordSpan(ruler, ruler_settings::size); }
    records::RecordView Ruler() const { return records::RecordView(ruler, ruler_settings::size); }
};

// The font every text of the Generic template starts with: Arial, 12 pixels, the character set of
// the system font.
LOGFONTA TemplateFont();
LOGFONTA LoadFont(records::RecordView block, records::BytesField field);
void StoreFont(records::RecordSpan block, records::BytesField field, const LOGFONTA& font);

class CArchive;
// A LOGFONT in its 60-byte stored form, written or read by the archive's direction.
void SerializeLogFont(CArchive& ar, LOGFONTA& font);
// One shape definition as the diagram section stores it (the memory-only values stay out). Reading
// refuses, failing the archive, more than 10 primitives, 8 texts or 40 points.
void SerializeShapeDefinition(CArchive& ar, ShapeDefinition& shape);

// Copies a template field by field except the target's grid width and snap flag.
void CopyTemplate(DiagramTemplate& target, const DiagramTemplate& source);
