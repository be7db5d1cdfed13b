// Painting of the sample diagram from the preview's settings and layout.
#pragma once

#include "libs/drawpreview/preview_layout.h"
#include "libs/drawpreview/preview_settings.h"
#include "platform/win32/types.h"

namespace drawpreview {
void PaintPreview(HDC dc, const PreviewLayout& layout, const PreviewSettings& settings);
}  // namespace drawpreview
