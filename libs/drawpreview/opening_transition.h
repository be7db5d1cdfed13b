// The opening transition of a preview's first paint: the effect counter file "ft.val" beside the
// program, and the pieces in which each effect uncovers the finished picture.
#pragma once

#include "libs/drawpreview/preview_layout.h"

#include <string>
#include <vector>

namespace drawpreview {

// Reads the effect letter of the file at `path` (creating it with 'e' when missing), stores its
// successor ('e' -> 'f' -> 'o' -> 'e'; any other letter stays) and returns the successor. A file
// that can be neither opened nor created gives 'f' and is tried again next time.
char AdvanceOpeningEffect(const std::string& path);
// "ft.val" in the folder of the running program.
std::string OpeningEffectFilePath();

// The boxes (left, top, right, bottom; right and bottom excluded) copied in turn for effect 'f',
// 'e' or 'o' on a W x H preview; none for any other letter. Every step advances by at least one
// pixel, so a small preview ends every effect.
std::vector<Box> OpeningPieces(char effect, int32_t width, int32_t height);

}  // namespace drawpreview
