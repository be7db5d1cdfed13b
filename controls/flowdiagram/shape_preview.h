// The previews of the options sheet and of the text templates editor: one shape of a template drawn
// as a diagram object on the template's background, in a window of its own class that its owner
// paints through WM_DRAWITEM, as an owner-drawn static would be.
#pragma once

#include "controls/flowdiagram/diagram_template.h"

class CMainView;

inline constexpr const char* kShapePreviewClass = "FlowShapePreview";
// Registers the preview's window class once (dialog templates name it for their item 1020).
void RegisterShapePreviewClass();

struct ShapePreview {
    int scale = 100;     // device units per 100 logical units: 100 actual size, 50 half size
    bool sideArrows = false;
    // Texts shown as "Text": none (-2), every template of the shape (-1), or that one template.
    int texts = -2;
};
inline constexpr int kNoPreviewTexts = -2;
inline constexpr int kAllPreviewTexts = -1;

// Paints the preview of `slot` of the template into the item's rectangle: the template's background
// (the system window colour for 0xFFFFFFFF) inside a frame one unit in, the logical origin at the
// centre; a shape as an object made from its definition there, a link as a level link of 100 units
// through it; with side arrows, a grey arrow beside each side the shape allows links into or out of.
// A slot outside 0 to 63 paints the background alone.
void DrawShapePreview(HDC dc, const RECT& item, const DiagramTemplate& diagram, int slot, CMainView* view,
                      const ShapePreview& how);
