// The print manager: prints or previews a job of pages that the caller paints itself, on the default
// printer. A job's page is a rectangle of logical units (the caller's screen units) holding margins,
// bands and one page of contents; the manager fits it onto the printable area of the sheet, lets the
// page painter draw the page's frame and bands, and then the contents painter draw the page's contents
// at the origin the page painter answered, clipped to the contents area (a requester's page larger
// than that area is shrunk to fit it). The preview shows the recorded pages in a window of their own
// ("Print Preview - Page n of m"; Page Up / Page Down turn the pages, Escape closes it).
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>

// A requester's painter of its contents: the page (from 1, in the job's page order) and the order
// flag (1 "Across, Then Down", 0 "Down, Then Over").
struct PrintContentsPainter {
    void (*paint)(void* context, HDC dc, int32_t page, int32_t acrossFirst) = nullptr;
    void* context = nullptr;
};

// Paints frame, header, legend and footer of the page with this number and answers where the
// contents go: (left, .., .., top) of the result are their origin in the page's logical units.
using PrintPagePainter = RECT (*)(HDC dc, int32_t pageNumber);
// Asked when the user wants the page set up again; 0 when cancelled, else the manager's mode-3 answer.
using PrintPageSetupCallback = std::array<int32_t, 4> (*)(HWND owner, RECT page);

struct PrintJobRecord {
    PrintPagePainter pagePainter = nullptr;  // null for measuring
    const PrintContentsPainter* contents = nullptr;
    PrintPageSetupCallback pageSetup = nullptr;
    int32_t pageOrder = 0;  // 0 "Down, Then Over", 1 "Across, Then Down"
    int32_t firstPage = 1;  // the number the first page carries
    int32_t across = 0;
    int32_t down = 0;
    int32_t orientation = 0;  // 1 portrait, 2 landscape, 0 the printer's own
    RECT page{};
    // One page of the requester's contents in its units; when larger than the contents area in
    // either direction it is shrunk to fit (proportions kept). 0 x 0: drawn one to one.
    SIZE contentsPage{};
    void* request = nullptr;
};

namespace print_manager_mode {
constexpr int32_t Print = 0;
constexpr int32_t Preview = 1;
constexpr int32_t Relayout = 3;
constexpr int32_t Measure = 4;
}  // namespace print_manager_mode

// Measure and relayout answer {contents width, contents height, width, height} of one page of the
// default printer's printable area in screen units; print and preview answer the same when the job
// ran (every page painted), else all zero (no printer, a failed or empty job).
std::array<int32_t, 4> Printer_Manager(int32_t mode, HWND owner, const PrintJobRecord& job);

// The preview window the last preview opened, 0 when it is closed.
HWND PrintPreviewWindow();
