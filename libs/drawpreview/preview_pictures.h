// The library's own pictures: the cursor of every thing the hover names and the logo the opening
// transition shows, drawn here and registered as resources of the library's module.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace drawpreview {

// The module the pictures are registered under ("Sketchel").
HINSTANCE PreviewModule();
// Registers the cursors and "logo1" unless the module has them.
void RegisterPreviewPictures();
// The logo: 600 x 300 pixels in sixteen colours.
constexpr int32_t kLogoWidth = 600, kLogoHeight = 300;

}  // namespace drawpreview
