// The control module: what every control of the process shares for the module's life, made once
// when the first control is made. The colour table of the colour lists, the 32 fill patterns, the
// images of the four tool bars, the cursors and the clipboard format "Node Object".
#pragma once

#include "platform/win32/types.h"

#include <vector>

// Bar image resources: Diagram View, Formatting, Shape Style and the Construction bar's shapes.
inline constexpr int kDiagramViewImages = 111;
inline constexpr int kFormattingImages = 112;
inline constexpr int kShapeStyleImages = 113;
inline constexpr int kConstructionImages = 234;
inline constexpr int kPatternCount = 32;

// The module's cursors by their index in Cursor(): resources 253, 255, 251, 250, 252 and 254.
namespace flow_cursor {
inline constexpr int kArrow = 0;           // 253, hot spot (12, 7)
inline constexpr int kCrosshair = 1;       // 255, the creation tools, hot spot (16, 16)
inline constexpr int kVerticalLine = 2;    // 251, on a vertical grid line
inline constexpr int kHorizontalLine = 3;  // 250, on a horizontal grid line
inline constexpr int kGridCrossing = 4;    // 252, a hollow plus where grid lines cross
inline constexpr int kMoveCursor = 5;      // 254
}  // namespace flow_cursor

// Draws the six cursors and registers them as cursor resources 250 to 255 of the instance.
void RegisterFlowCursors(HINSTANCE instance);

class CQz_FlowApp {
public:
    // Makes the bitmaps, then the colour table, then the cursors; registers the clipboard format in
    // every case. Runs once; later calls only answer.
    BOOL InitInstance();
    // Frees what InitInstance made.
    int ExitInstance();

    const std::vector<COLORREF>& ColourTable() const { return colours_; }
    // Monochrome 8 x 8 patterns, index 0 to 31; 0 outside.
    HBITMAP PatternBitmap(int index) const;
    // One of the four bar image strips by its resource number; 0 for another number.
    HBITMAP BarImages(int resource) const;
    // The six pictures of picture parts (drawing primitive 21), 16 x 15; 0 outside 0 to 5.
    HBITMAP PartPicture(int index) const;
    // The six cursors in the order 253, 255, 251, 250, 252, 254.
    HCURSOR Cursor(int index) const;
    UINT NodeObjectFormat() const { return nodeObjectFormat_; }

private:
    bool started_ = false;
    std::vector<HBITMAP> patterns_;
    HBITMAP barImages_[4] = {};
    std::vector<HBITMAP> partPictures_;
    std::vector<COLORREF> colours_;
    std::vector<HCURSOR> cursors_;
    UINT nodeObjectFormat_ = 0;
};

// The module, started on first use; tests end it between cases.
CQz_FlowApp& FlowModule();

// The colour table for a display reporting `numColors` (the NUMCOLORS capability): 252 entries
// when it reports -1 (more than 256 colours), 16 otherwise; the first 16 the standard colours.
std::vector<COLORREF> BuildColourTable(int numColors);

// The images, drawn when the module starts: 16 x 15 pixels each on light grey.
HBITMAP MakeBarImages(int resource);
HBITMAP MakePatternBitmap(int index);
inline constexpr int kPartPictureCount = 6;
HBITMAP MakePartPicture(int index);
// The print preview's button pictures by resource number: 269 and 268 the arrows Previous and Next,
// 277 and 267 the magnifiers ZoomIn and ZoomOut, 273, 272, 274 and 275 the same greyed, 270 the
// printer and 271 the close cross; 0 for another number. The caller deletes it.
HBITMAP MakePreviewButtonImage(int resource);
