// Printing of windows that paint their own contents (the communication diagram, the libraries'
// diagram windows through the host services 1827 and 9057): each page gets the frame, header,
// legend with the symbol key and footer of the diagram page settings, and the requester paints its
// contents into the page through its painter.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct PrintContentsPainter;

// The 30-byte request of a window: total size of its contents, the size of one page and the page
// counts, and an address token (MakeAddressToken) of its PrintContentsPainter.
namespace print_request {
constexpr size_t kBytes = 30;
constexpr size_t kMark = 1;  // 2 for host message 1827, 1 for 9057 and the windows' own requests
constexpr size_t kTotalWidth = 2, kTotalHeight = 6;
constexpr size_t kPageWidth = 10, kPageHeight = 14;
constexpr size_t kPagesDown = 18, kPagesAcross = 22;
constexpr size_t kPainter = 26;
}  // namespace print_request

// Mode 4 answers {contents width, contents height, width, height} of one page in screen units
// (the last two divide a window's contents into pages); mode 0 prints and mode 1 previews the pages
// of the request, calling its painter for each page, and answers the print manager's record.
// Without a printer: "No Printer Installed" and the zero record.
std::array<int32_t, 4> PrintWindowContents(int32_t mode, HWND owner, uint8_t* request);

// Paints the frame, header, legend with symbol key and footer of a page for the print manager and
// answers the contents' origin as (left margin, 2, left margin, contents top + 2).
RECT EnginePagePainter(HDC dc, int32_t pageNumber);

// The print manager's page-setup callback: runs "PAGESETUP" (Preview and Print disabled) and lays the
// job out again; all zero when the user cancelled, else the manager's mode-3 answer.
std::array<int32_t, 4> EnginePageSetupCallback(HWND owner, RECT page);

// Which kind of window the page settings are for: a diagram window sets 1 when it is set up and
// when it takes the focus.
void SetPageSetupViewFlag(int32_t value);
int32_t PageSetupViewFlag();
