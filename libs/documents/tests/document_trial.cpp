// A window to try the documents library in under a display (not a ctest): a frame whose
// Documentation menu shows a sample process's documentation sheet in its client area or writes its
// "Notes.rtf" (into the folder given as the only argument, else the current folder) and opens it.
#include "libs/documents/documents.h"
#include "libs/documents/tests/documents_test_support.h"

#include "platform/win32/app.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr UINT kSheet = 100;
constexpr UINT kNotes = 101;
// The sheet now shown, or 0; the menu, size and close handling test it before touching the window.
HWND g_document = 0;
std::string g_folder = ".";

// Builds a small matching pair of files. The counts in the process record must agree with the
// records added, which go in as tasks, decisions, then phis; a count larger than its records makes
// the file read as cut short.
void WriteSampleFiles() {
    ReportFixture report("Order handling", "Business Process");
    // Org units are a bare number here: two are counted and no records are added for them.
    report.count(260, 2);
    report.count(264, 2);
    report.count(268, 1);
    report.count(292, 2);
    report.count(304, 1);
    ReportFixture::f32(report.process(), 308, 125.5f);
    ReportFixture::f32(report.process(), 320, 2510.0f);
    std::string check = ReportFixture::record(ReportFixture::kTask, 2, "Check order\\1");
    ReportFixture::text(check, 254, "CHK");
    ReportFixture::text(check, 263, "Sales");
    ReportFixture::text(check, 499, "Clerk");
    ReportFixture::text(check, 735, "Order entry");
    ReportFixture::i32(check, 1207, 3);
    ReportFixture::f32(check, 1211, 2.5f);
    // The unit letter sits right behind the 4-byte float: 1211 + 4 = 1215, and 1220 + 4 = 1224
    // below. TestFormatter reads it as byte 4 of the value for kind 7.
    check[1215] = 'h';
    ReportFixture::f32(check, 1220, 1.0f);
    check[1224] = 'h';
    ReportFixture::text(check, 1229, "Yes");
    // The task announces one input phi, one output phi and one resource, so three sub-records must
    // follow it, in the order they are joined below.
    ReportFixture::i32(check, 1409, 1);
    ReportFixture::i32(check, 1413, 1);
    ReportFixture::i32(check, 1417, 1);
    std::string in = ReportFixture::record(ReportFixture::kPhiLink, 9, "Order form");
    ReportFixture::text(in, 254, "Customer");
    ReportFixture::text(in, 740, "EXTERNAL ENTITY");
    ReportFixture::text(in, 976, "Paper");
    std::string out = ReportFixture::record(ReportFixture::kPhiLink, 9, "Checked order");
    ReportFixture::text(out, 254, "Approve?");
    ReportFixture::text(out, 740, "DECISION");
    std::string clerk = ReportFixture::record(ReportFixture::kResource, 11, "Clerk");
    ReportFixture::i32(clerk, 254, 2);
    report.add(check + in + out + clerk);
    std::string ship = ReportFixture::record(ReportFixture::kTask, 2, "Ship goods\\2");
    ReportFixture::text(ship, 263, "Warehouse");
    report.add(ship);
    std::string approve = ReportFixture::record(ReportFixture::kDecision, 4, "Approve?");
    // The 2 makes the sheet call this a Binary decision, with 80 and 20 as its yes and no
    // percentages.
    ReportFixture::i32(approve, 254, 2);
    ReportFixture::f32(approve, 258, 80.0f);
    ReportFixture::f32(approve, 262, 20.0f);
    ReportFixture::text(approve, 266, "Fixed");
    report.add(approve);
    std::string form = ReportFixture::record(ReportFixture::kPhi, 7, "Order form");
    ReportFixture::text(form, 263, "R");
    ReportFixture::text(form, 277, "Documents");
    ReportFixture::text(form, 513, "Form");
    report.add(form + ReportFixture::record(ReportFixture::kPhi, 7, "Checked order {v2}"));
    // Notes are matched to elements by their order alone, so the empty third entry must stay or
    // the later notes would move to the wrong element. The braces and backslashes in the second
    // are characters that RTF text has to escape.
    const std::string notes = ReportFixture::notes(
        {"Orders arrive by mail and by phone.\r\nEach order is checked the same day.",
         "Check the customer's credit {limit} and C:\\orders\\open.", "", "The printed form, signed.",
         "Carries the approval\r\nand the clerk's initials.", "Reviewed in March."});
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // menu command reads it.
    std::ofstream(g_folder + "/DOCsample.PRC", std::ios::binary) << report.bytes();
    std::ofstream(g_folder + "/NOTsample.PRC", std::ios::binary) << notes;
}

LRESULT CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const std::string report = g_folder + "/DOCsample.PRC", notes = g_folder + "/NOTsample.PRC";
        if (LOWORD(wParam) == kSheet) {
            // Choosing the command again replaces the old sheet instead of putting a second one
            // over it.
            if (g_document) DestroyWindow(g_document);
            g_document = _Create_Form_Document(frame, report.c_str(), notes.c_str(), TestFormatter, TestNoteReader, 0, 0);
            return 0;
        }
        if (LOWORD(wParam) == kNotes) {
            _Create_Note_Document(frame, report.c_str(), notes.c_str(), TestFormatter, TestNoteReader, 0);
            return 0;
        }
        return DefWindowProcA(frame, message, wParam, lParam);
    }
    case WM_SIZE:
        // lParam holds the new client width in its low word and the height in its high word; the
        // sheet fills all of it.
        if (g_document) MoveWindow(g_document, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_CLOSE:
        // The document's Close command closes its pane: here the sheet only.
        if (g_document && IsWindow(g_document)) {
            DestroyWindow(g_document);
            // Clearing the handle lets the next WM_CLOSE fall through and close the frame itself.
            g_document = 0;
            return 0;
        }
        DestroyWindow(frame);
        return 0;
    // Ends the message loop in main, where GetMessageA then returns 0.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(frame, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!PlatformStartup(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    if (argc > 1) g_folder = argv[1];
    chdir(g_folder.c_str());
    WriteSampleFiles();
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DocumentTrialFrame";
    RegisterClassA(&wc);
    HWND frame = CreateWindowExA(0, "DocumentTrialFrame", "Order handling Documentation", WS_OVERLAPPEDWINDOW, 0, 0,
                                 1000, 700, 0, 0, wc.hInstance, nullptr);
    HMENU documentation = CreatePopupMenu();
    AppendMenuA(documentation, MF_STRING, kSheet, "&Documentation Sheet");
    AppendMenuA(documentation, MF_STRING, kNotes, "&Notes Document");
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, documentation, "&Documentation");
    SetMenu(frame, bar);
    ShowWindow(frame, SW_SHOW);
    MSG msg;
    // Stops on 0 for WM_QUIT and also on -1 for an error, which a plain non-zero test would take
    // for a message.
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
