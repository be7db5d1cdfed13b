// The print preview "PREVIEW": the pages of the active diagram or table exactly as the print jobs
// make them, one at a time in a full-screen dialog, with paging, zoom, Page Setup and Print.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace print_preview {
// Controls of "PREVIEW".
constexpr int kBar = 102;
constexpr int kPageField = 103;
constexpr int kLastPageField = 104;
constexpr int kPrint = 110;
constexpr int kSetup = 111;
constexpr int kNext = 112;
constexpr int kPrevious = 113;
constexpr int kUp = 114;
constexpr int kDown = 115;
constexpr int kZoom = 120;
// Private message: build the page set and show the first page.
constexpr UINT kBuild = 1124;
// Where the page bitmap starts below the dialog's top.
constexpr int32_t kPageTop = 35;
}  // namespace print_preview

// The size of the page bitmap for paper of `paperWidth` x `paperHeight` hundredths of a millimetre
// in an area of `available` pixels: the paper (limited to A4-like 28400 x 19700 or 19700 x 28400)
// scaled to the available width (landscape) or height (portrait) when larger; doubled when zoomed,
// a side above 32000 pixels then keeping the available size.
SIZE PreviewBitmapSize(int32_t paperWidth, int32_t paperHeight, SIZE available, bool doubled);

// The open preview dialog (0 when none): the painters write page numbers only while it is set.
HWND PreviewDialog();
// The bitmap of the page shown (0 when none).
HBITMAP PreviewPageBitmap();
