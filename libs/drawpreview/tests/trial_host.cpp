// A small host for trying the drawing options preview by hand: a window that holds the preview
// control as the drawing options dialog does, loads it twice with a record and font table of its
// own (so the mouse acts at once) and prints every word the preview wrote back, one line each.
#include "libs/drawpreview/drawpreview.h"

#include "platform/win32/app.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> g_record(1858, 0);
std::vector<uint8_t> g_fonts(1768, 0);
std::vector<uint8_t> g_shown = g_record;

void Put(size_t at, uint32_t value) { std::memcpy(g_record.data() + at, &value, 4); }

// Colours, patterns and fonts as a new organisation's first option set might hold them.
void FillRecord() {  // the rows after the dialog's 46 bytes
    Put(46 + 12 * 0 + 8, RGB(0, 0, 160));   // marked line
    Put(46 + 12 * 1 + 8, RGB(0, 0, 0));     // unmarked line
    Put(46 + 12 * 2 + 8, RGB(200, 200, 200));  // grid line
    Put(82, 1);                               // tool bar at the top
    Put(90, RGB(255, 255, 255));              // background
    Put(94, 1);                               // status bar shown
    Put(106, 1);                              // arrowheads
    const COLORREF colours[] = {RGB(255, 255, 160), RGB(255, 220, 160), RGB(200, 255, 200), RGB(200, 220, 255),
                                RGB(230, 200, 255), RGB(255, 200, 200), RGB(220, 220, 220), RGB(255, 240, 200),
                                RGB(240, 240, 240), RGB(200, 255, 255), RGB(255, 255, 200), RGB(230, 255, 230),
                                RGB(255, 230, 255)};
    for (uint32_t i = 0; i < 13; ++i) {
        Put(150 + 132 * i, colours[i]);
        Put(154 + 132 * i, 10);
        Put(178 + 132 * i, 1);             // upper caption: the name
        Put(202 + 132 * i, 2);             // lower caption: the second field
        Put(142 + 132 * i + 12 * 7, 1);    // status fields 1 and 2
        Put(142 + 132 * i + 12 * 8, 2);
    }
    for (size_t f = 0; f < 26; ++f) {
        LOGFONTA lf{};
        lf.lfHeight = -11;
        lf.lfWeight = 400;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        LogFontToBytes(lf, g_fonts.data() + 68 * f + 8);
    }
}

// Prints the record's words that changed since the last look.
void ReportChanges() {
    for (size_t at = 46; at + 4 <= g_record.size(); at += 4) {  // the rows, from offset 46
        int32_t now = 0, before = 0;
        std::memcpy(&now, g_record.data() + at, 4);
        std::memcpy(&before, g_shown.data() + at, 4);
        if (now != before) std::printf("offset %zu: %d -> %d\n", at, before, now);
    }
    std::fflush(stdout);
    g_shown = g_record;
}

LRESULT CALLBACK hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PARENTNOTIFY:
    case WM_SETCURSOR: ReportChanges(); return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!PlatformStartup(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    WNDCLASSA preview{};
    preview.lpfnWndProc = _Wnd_Proc;
    preview.lpszClassName = kPreviewClassName;
    RegisterClassA(&preview);
    WNDCLASSA host{};
    host.lpfnWndProc = hostProc;
    host.lpszClassName = "SketchelTrialHost";
    RegisterClassA(&host);
    HWND frame = CreateWindowExA(0, "SketchelTrialHost", "Drawing Options preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                 40, 540, 360, 0, 0, 0, nullptr);
    const int32_t size[2] = {500, 300};
    CreateWindowExA(0, kPreviewClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 500, 300, frame, 0, 0, nullptr);
    HWND made = 0;
    _Wnd_Coords(&made, size);
    FillRecord();
    g_shown = g_record;
    _System_to_Dll(g_record.data(), g_fonts.data());
    _System_to_Dll(g_record.data(), g_fonts.data());
    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ReportChanges();
    }
    PlatformShutdown();
    return 0;
}
