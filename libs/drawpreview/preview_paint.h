// Painting of the sample diagram from the preview's settings and layout.
#pragma once

#include "libs/drawpreview/preview_layout.h"
#include "libs/drawpreview/preview_settings.h"
#include "platform/win32/types.h"

#include <string>

namespace drawpreview {

// What the panel shows: a shape kind's options, a line kind's lists (3: the background), or with
// neither the name under the mouse and the instructions.
struct PanelSelection {
    int32_t kind = -1;
    int32_t line = -1;
    const char* hoverName = nullptr;
};

// The whole preview. The multi-instance, activity group and partner interaction always paint
// solid, so their records are given pattern 6 here.
void PaintPreview(HDC dc, const PreviewLayout& layout, PreviewSettings& settings, const PanelSelection& selection);
// The option panel while nothing is selected: the name of the element under the mouse in its
// sunken box (nothing for none), then the instructions.
void PaintHoverName(HDC dc, const PreviewLayout& layout, const char* name);
// The panel's name box: cleared in panel cyan, the name (none: nothing) framed as sunken.
void DrawNameBox(HDC dc, const PreviewLayout& layout, const char* name);
// The raised frame the option panel sits in.
void DrawPanelFrame(HDC dc, const PreviewLayout& layout);
// A raised box with a letter (0: none), as the panel frame and the tool bars' letters use it.
void DrawRaisedButton(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, char letter, COLORREF bevel,
                      COLORREF outerFill, COLORREF face, COLORREF outline);
// The status bar: silver, with the four status captions of a shape kind (-1: none).
void DrawStatusBarFields(HDC dc, const PreviewLayout& layout, const PreviewSettings& settings, int32_t kind);
// The caption word as written: shortened from its end until it fits `limit` pixels on `dc`.
std::string FitCaption(HDC dc, const char* word, int32_t limit);

// The panel's colour (panel cyan).
constexpr COLORREF kPanelColour = RGB(81, 255, 255);
}  // namespace drawpreview
