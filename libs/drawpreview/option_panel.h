// The option panel on the preview's left side once something is selected: the lists of a line kind
// or the background, and a shape kind's colour, pattern, colour mode, field and font options, with
// the boxes the mouse finds them in, the colour and font choosers and the slide of a new panel.
#pragma once

#include "libs/drawpreview/preview_layout.h"
#include "libs/drawpreview/preview_settings.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

namespace drawpreview {

// Groups of a shape panel's options: 0 pattern, 1 colour mode, 2 upper field, 3 lower field,
// 4-7 status fields 1-4.
enum OptionGroup : int32_t { kPatternGroup = 0, kColourModeGroup = 1, kUpperGroup = 2, kLowerGroup = 3, kStatusGroup = 4 };

struct PanelOption {
    enum What { swatch, upperFont, lowerFont, choice };
    What what = choice;
    Box box;                     // (x1, y1) to (x2, y2)
    int32_t row = 0;             // panel row
    int32_t group = -1;          // for choices
    int32_t code = 0;            // the value the choice sets
    const char* text = nullptr;  // nullptr for the pattern boxes
    bool grey = false;           // shown in silver, never chosen
    bool reacts = true;          // the colour mode of kinds 6 and 7 is shown only
};

// A panel row's y: R + r x R.
int32_t PanelRowY(const PreviewLayout& layout, int32_t row);

// Bold "Arial" of the panel's row height and unit width.
HFONT CreatePanelFont(const PreviewLayout& layout);

// The shape panel's swatch, font words and options of kind k (15 and 16 as 4), in the order the
// hover tries them; text widths measured on `dc` in the panel font.
std::vector<PanelOption> ShapeOptions(HDC dc, const PreviewLayout& layout, int32_t kind);
// The option under the point that the mouse can act on, or nullptr.
const PanelOption* HitTestShapeOptions(const std::vector<PanelOption>& options, int32_t x, int32_t y);
// The kind's record with the choice's group set to its code.
PreviewKindRecord WithOption(const PreviewKindRecord& record, const PanelOption& option);
// The code a group of the record holds now.
int32_t GroupCode(const PreviewKindRecord& record, int32_t group);

// Colour entries 1-13 of the Color list; 0 outside.
COLORREF PaletteColour(int32_t entry);

// Line lists: 0 Style, 1 Width, 2 Color; line kind 3 is the background (Color only).
struct LineListHit {
    int32_t list = -1;
    int32_t entry = 0;
};
bool HitTestLineLists(const PreviewLayout& layout, int32_t lineKind, int32_t x, int32_t y, LineListHit* hit);
// Applies an entry to the line kind (or the background); the arrowhead colours follow the lines.
void ApplyLineEntry(PreviewSettings& settings, int32_t lineKind, const LineListHit& hit);

// Clears the panel in panel cyan and draws the lists of line kind d (3: the background).
void DrawLineOptionPanel(HDC dc, const PreviewLayout& layout, const PreviewSettings& settings, int32_t lineKind);
// Clears the panel in panel cyan and draws kind k's options with its current choices framed.
void DrawShapeOptionPanel(HDC dc, const PreviewLayout& layout, const PreviewKindRecord& record, int32_t kind);

// The character set the font chooser starts from under a system locale.
int32_t LocaleFontCharSet(uint32_t locale);

// Brings in a new panel from the right over the panel on screen: `draw` paints the new panel into
// an off-screen picture. Every step moves at least a pixel, so a small preview ends it.
void SlideInOptionPanel(HDC windowDc, const PreviewLayout& layout, void (*draw)(HDC, void*), void* context);

}  // namespace drawpreview
