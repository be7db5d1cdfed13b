// Painting of the sample diagram from the preview's settings and layout.
#pragma once

#include "libs/drawpreview/preview_layout.h"
#include "libs/drawpreview/preview_settings.h"
#include "platform/win32/types.h"

namespace drawpreview {
void PaintPreview(HDC dc, const PreviewLayout& layout, const PreviewSettings& settings);
// The option panel while nothing is selected: the name of the element under the mouse in its
// sunken box (nothing for none), then the instructions.
void PaintHoverName(HDC dc, const PreviewLayout& layout, const char* name);
// The panel's colour (panel cyan).
constexpr COLORREF kPanelColour = RGB(81, 255, 255);
}  // namespace drawpreview
