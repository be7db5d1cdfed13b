// The print manager: jobs of caller-painted pages on the default printer, printed through a printer
// DC or recorded on a preview DC and shown in a preview window. Pages are numbered in the job's order
// (the caller's contents painter maps a number to its place); the page painter draws the frame and
// bands in the job's page rectangle, fitted to the sheet with its proportions kept.
#include "platform/win32/print_manager.h"

#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/print.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kPreviewClass = "PrintManagerPreview";

struct PrintManagerState {
    HWND preview = 0;
};

PrintManagerState& ManagerState() {
    static PrintManagerState state;
    return state;
}

const win32::ResetRegistration kResetPrintManager([] { ManagerState() = PrintManagerState{}; });

// A DC of the default printer with the job's orientation (0 keeps the printer's); `measuring` makes
// an information context.
HDC DefaultPrinterDc(int32_t orientation, bool measuring) {
    char name[256] = "";
    DWORD size = sizeof name;
    if (!GetDefaultPrinterA(name, &size) || name[0] == '\0') return 0;
    DEVMODEA changes;
    if (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE) {
        changes.dmFields = DM_ORIENTATION;
        changes.dmOrientation = static_cast<short>(orientation);
    }
    // An information context answers GetDeviceCaps but cannot be drawn on, which is enough for
    // measuring. Either kind is the caller's to release with DeleteDC.
    return measuring ? CreateICA("WINSPOOL", name, nullptr, &changes) : CreateDCA("WINSPOOL", name, nullptr, &changes);
}

// The print dialog over the default printer with the job's orientation, as every print of the
// program asks: the printer (or the file) and the pages chosen. 0 when the user cancelled.
HDC AskForPrinterDc(HWND owner, int32_t orientation, int32_t pages, int32_t* from, int32_t* to) {
    PRINTDLGA dialog;
    dialog.hwndOwner = owner;
    dialog.Flags = PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIES;
    dialog.nFromPage = 1;
    dialog.nToPage = static_cast<WORD>(pages);
    dialog.nMinPage = 1;
    dialog.nMaxPage = static_cast<WORD>(pages);
    dialog.nCopies = 1;
    if (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE) {
        // The orientation has to be in a device mode before the dialog opens. PD_RETURNDEFAULT
        // fills one for the default printer without showing a dialog; if that fails, the dialog
        // opens without the job's orientation.
        PRINTDLGA defaults;
        defaults.Flags = PD_RETURNDEFAULT;
        if (PrintDlgA(&defaults)) {
            dialog.hDevMode = defaults.hDevMode;
            dialog.hDevNames = defaults.hDevNames;
            if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(dialog.hDevMode))) {
                dm->dmOrientation = static_cast<short>(orientation);
                dm->dmFields |= DM_ORIENTATION;
                GlobalUnlock(dialog.hDevMode);
            }
        }
    }
    const bool chosen = PrintDlgA(&dialog) != FALSE;
    // Freed through dialog and not through defaults, because PrintDlgA may have replaced the
    // handles; this runs for a cancelled dialog too.
    if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
    if (!chosen) {
        if (dialog.hDC) DeleteDC(dialog.hDC);
        return 0;
    }
    *from = 1;
    *to = pages;
    // PD_PAGENUMS is set on return when the user chose a range. The end is clamped to no less than
    // the start: of 10 pages, 8 to 3 becomes 8 to 8, one page.
    if (dialog.Flags & PD_PAGENUMS) {
        *from = std::clamp<int32_t>(dialog.nFromPage, 1, pages);
        *to = std::clamp<int32_t>(dialog.nToPage, *from, pages);
    }
    return dialog.hDC;
}

// The printable area of the printer DC in screen units.
std::array<int32_t, 4> ContentsSize(HDC printer) {
    HDC screen = GetDC(0);
    const int screenX = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
    const int screenY = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(0, screen);
    const int printerX = std::max(1, GetDeviceCaps(printer, LOGPIXELSX));
    const int printerY = std::max(1, GetDeviceCaps(printer, LOGPIXELSY));
    // Widened to 64 bits before multiplying so that the product cannot overflow 32. At 600 dpi
    // 4800 printer pixels are 8 inches, so on a 96 dpi screen they give 4800 * 96 / 600 = 768.
    const auto w = static_cast<int32_t>(static_cast<int64_t>(GetDeviceCaps(printer, HORZRES)) * screenX / printerX);
    const auto h = static_cast<int32_t>(static_cast<int64_t>(GetDeviceCaps(printer, VERTRES)) * screenY / printerY);
    return {w, h, w, h};
}

// Paints page `index` (from 1) of the job: the page rectangle fitted to the printable area, the
// page painter's frame and bands, then the contents at the answered origin, clipped to one page.
void PaintJobPage(HDC dc, const PrintJobRecord& job, int32_t index, const std::array<int32_t, 4>& contents) {
    const int32_t jobWidth = std::max<int32_t>(1, job.page.right - job.page.left);
    const int32_t jobHeight = std::max<int32_t>(1, job.page.bottom - job.page.top);
    // Device pixels for one job unit, the smaller ratio of the two so that both sides fit: a 1000
    // by 1400 page on 4800 by 6600 pixels has 4.8 and about 4.71, so 4.71 wins and the page comes
    // out 4714 pixels wide.
    const double scale = std::min(static_cast<double>(GetDeviceCaps(dc, HORZRES)) / jobWidth,
                                  static_cast<double>(GetDeviceCaps(dc, VERTRES)) / jobHeight);
    const int saved = SaveDC(dc);
    // Has to come before the extents, which GDI ignores in the fixed mapping modes.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, jobWidth, jobHeight, nullptr);
    SetViewportExtEx(dc, std::max(1, static_cast<int>(jobWidth * scale)), std::max(1, static_cast<int>(jobHeight * scale)),
                     nullptr);
    SetWindowOrgEx(dc, job.page.left, job.page.top, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    const int32_t first = job.firstPage > 0 ? job.firstPage : 1;
    RECT origin{};
    // The page painter gets the printed number, the contents painter below the plain index: with
    // firstPage 5, index 3 is page 7 to the one and 3 to the other. Without a page painter origin
    // stays all zero.
    if (job.pagePainter) origin = job.pagePainter(dc, first + index - 1);
    if (job.contents && job.contents->paint) {
        const int inner = SaveDC(dc);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        // The contents start at the left and bottom edges of the answered rectangle. A viewport
        // origin is in device pixels, so the job's distance is scaled by hand: bottom 140, page
        // top 20 and scale 4.5 give 540.
        SetViewportOrgEx(dc, static_cast<int>((origin.left - job.page.left) * scale),
                         static_cast<int>((origin.bottom - job.page.top) * scale), nullptr);
        // A requester's page larger than the contents area is shrunk to fit it, proportions kept.
        double fit = 1.0;
        // A page size of zero leaves fit at 1. Example: a contents area of 768 by 1056 and a
        // requester's page of 1024 by 1056 give 0.75, the smallest of the three.
        if (job.contentsPage.cx > 0 && job.contentsPage.cy > 0)
            fit = std::min({1.0, static_cast<double>(contents[0]) / job.contentsPage.cx,
                            static_cast<double>(contents[1]) / job.contentsPage.cy});
        if (fit < 1.0) {
            SetWindowExtEx(dc, jobWidth, jobHeight, nullptr);
            SetViewportExtEx(dc, std::max(1, static_cast<int>(jobWidth * scale * fit)),
                             std::max(1, static_cast<int>(jobHeight * scale * fit)), nullptr);
        }
        // The clip is in logical units, which have shrunk by fit, so the area is divided by it:
        // 768 / 0.75 = 1024, the requester's full width.
        IntersectClipRect(dc, 0, 0, static_cast<int>(contents[0] / fit), static_cast<int>(contents[1] / fit));
        job.contents->paint(job.contents->context, dc, index, job.pageOrder == 1 ? 1 : 0);
        RestoreDC(dc, inner);
    }
    RestoreDC(dc, saved);
}

// ---- The preview window: the recorded pages, one at a time, scaled to the client area ----

struct PreviewPages {
    // Both DCs are released by hand in WM_DESTROY or on a failed open; the struct has no
    // destructor for them, so dropping the pointer alone would leak them.
    HDC printer = 0;
    HDC recorded = 0;
    int page = 1;
};

int PreviewPageCount(const PreviewPages& p) { return std::max(0, GetPreviewPageCount(p.recorded)); }

void ShowPreviewTitle(HWND window, const PreviewPages& p) {
    char title[80];
    std::snprintf(title, sizeof title, "Print Preview - Page %d of %d", p.page, PreviewPageCount(p));
    SetWindowTextA(window, title);
}

void PaintPreview(HWND window, HDC dc, const PreviewPages& p) {
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    const int sheetWidth = std::max(1, GetDeviceCaps(p.recorded, HORZRES));
    const int sheetHeight = std::max(1, GetDeviceCaps(p.recorded, VERTRES));
    // Leaves a margin of 10 pixels on each side: a client area of 620 by 820 has room for 600 by
    // 800, so a sheet of 4800 by 6400 is scaled by 0.125 and starts at 10, 10.
    const int roomWidth = std::max(1, static_cast<int>(client.right) - 20);
    const int roomHeight = std::max(1, static_cast<int>(client.bottom) - 20);
    const double scale = std::min(static_cast<double>(roomWidth) / sheetWidth, static_cast<double>(roomHeight) / sheetHeight);
    const int w = static_cast<int>(sheetWidth * scale), h = static_cast<int>(sheetHeight * scale);
    RECT sheet{(client.right - w) / 2, (client.bottom - h) / 2, 0, 0};
    sheet.right = sheet.left + w;
    sheet.bottom = sheet.top + h;
    // The recorded page is replayed on a transparent layer, so the white of the paper has to be
    // drawn first.
    FillRect(dc, &sheet, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (PreviewPageCount(p) > 0) PlayPreviewPage(p.recorded, p.page, dc, &sheet);
}

LRESULT CALLBACK PrintPreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null while CreateWindowExA is still sending its messages and again after WM_DESTROY, so each
    // case below tests it.
    auto* p = reinterpret_cast<PreviewPages*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (p) PaintPreview(window, dc, *p);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_KEYDOWN: {
        if (!p) break;
        const int count = PreviewPageCount(*p);
        int page = p->page;
        if (wParam == VK_NEXT) page = std::min(count, page + 1);
        else if (wParam == VK_PRIOR) page = std::max(1, page - 1);
        else if (wParam == VK_ESCAPE) {
            // WM_DESTROY arrives inside this call and deletes p, so the handler has to return
            // without touching it again.
            DestroyWindow(window);
            return 0;
        }
        if (page != p->page && page >= 1) {
            p->page = page;
            ShowPreviewTitle(window, *p);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    }
    case WM_DESTROY:
        if (p) {
            DeleteDC(p->recorded);
            DeleteDC(p->printer);
            delete p;
            // Messages that follow WM_DESTROY, such as WM_NCDESTROY, then find null instead of the
            // deleted pages.
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        }
        if (ManagerState().preview == window) ManagerState().preview = 0;
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND OpenPreviewWindow(HWND owner, std::unique_ptr<PreviewPages> pages) {
    WNDCLASSA known;
    if (!GetClassInfoA(0, kPreviewClass, &known)) {
        WNDCLASSA wc;
        wc.lpfnWndProc = PrintPreviewWndProc;
        wc.lpszClassName = kPreviewClass;
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        RegisterClassA(&wc);
    }
    // There is one preview at a time. Destroying the old window runs its WM_DESTROY, which frees
    // its DCs and clears the stored handle before the new one is set.
    if (ManagerState().preview) DestroyWindow(ManagerState().preview);
    HWND window = CreateWindowExA(0, kPreviewClass, "Print Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 600, 800, owner, 0, 0, nullptr);
    if (!window) {
        DeleteDC(pages->recorded);
        DeleteDC(pages->printer);
        return 0;
    }
    PreviewPages* kept = pages.release();
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(kept));
    ManagerState().preview = window;
    ShowPreviewTitle(window, *kept);
    // The window was created visible and may have been painted before it had its pages.
    InvalidateRect(window, nullptr, TRUE);
    return window;
}

}  // namespace

// Answers the contents area in screen units, or four zeros for a failure, a cancelled dialog, an
// unknown mode or a job without pages. Measuring needs just the orientation, so it comes before
// the checks of the page count and rectangle.
std::array<int32_t, 4> Printer_Manager(int32_t mode, HWND owner, const PrintJobRecord& job) {
    namespace m = print_manager_mode;
    if (mode == m::Measure || mode == m::Relayout) {
        HDC info = DefaultPrinterDc(job.orientation, true);
        if (!info) return {0, 0, 0, 0};
        const std::array<int32_t, 4> size = ContentsSize(info);
        DeleteDC(info);
        return size;
    }
    if (mode != m::Print && mode != m::Preview) return {0, 0, 0, 0};
    const int32_t pages = std::max(0, job.across) * std::max(0, job.down);
    if (pages <= 0 || job.page.right <= job.page.left || job.page.bottom <= job.page.top) return {0, 0, 0, 0};
    int32_t from = 1, to = pages;
    HDC printer = mode == m::Preview ? DefaultPrinterDc(job.orientation, false)
                                     : AskForPrinterDc(owner, job.orientation, pages, &from, &to);
    if (!printer) return {0, 0, 0, 0};
    const std::array<int32_t, 4> contents = ContentsSize(printer);

    if (mode == m::Preview) {
        auto recorded = std::make_unique<PreviewPages>();
        recorded->printer = printer;
        recorded->recorded = CreatePreviewDC(printer);
        if (!recorded->recorded) {
            DeleteDC(printer);
            return {0, 0, 0, 0};
        }
        // All pages are painted before the window opens, which is why the window keeps nothing of
        // job.
        for (int32_t n = 1; n <= pages; ++n) {
            StartPage(recorded->recorded);
            PaintJobPage(recorded->recorded, job, n, contents);
            EndPage(recorded->recorded);
        }
        return OpenPreviewWindow(owner, std::move(recorded)) ? contents : std::array<int32_t, 4>{0, 0, 0, 0};
    }

    DOCINFOA doc;
    doc.lpszDocName = "Procyra";
    bool printed = StartDocA(printer, &doc) > 0;
    for (int32_t n = from; printed && n <= to; ++n) {
        printed = StartPage(printer) > 0;
        if (!printed) break;
        PaintJobPage(printer, job, n, contents);
        printed = EndPage(printer) > 0;
    }
    // A page that failed to start or end ends the job with AbortDoc, so the pages already drawn
    // are discarded.
    if (printed) printed = EndDoc(printer) > 0;
    else AbortDoc(printer);
    DeleteDC(printer);
    return printed ? contents : std::array<int32_t, 4>{0, 0, 0, 0};
}

HWND PrintPreviewWindow() { return ManagerState().preview; }
