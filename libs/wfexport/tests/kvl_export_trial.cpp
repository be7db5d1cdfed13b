// A trial of the KVL export view for a person to try under a display (not a ctest): an organisation
// with "Ship order" (a task, a decision "In stock?" whose branches lead to the sub-process "Pick
// goods", to the task "Back order" and through the choice "Rush" to "Ship", which follows the other
// two) calling "Pick goods", the phi "Order form" carried into the decision and on to "Pick goods",
// the main program's host services and drawing options, and the view on a window of its own for the
// target given (default 14).
// The decision's conditions are converted by a stand-in that names them. The message boxes and the export options
// dialog are the real ones; the engine validation, which the main program does not do yet, passes.
// Runs for the seconds in KVL_TRIAL_SECONDS (default 60); the file's path goes to stdout. The system
// locale is KVL_TRIAL_LOCALE (hexadecimal, as "407") when it is set, else US English.
//   QT_QPA_PLATFORM=xcb DISPLAY=:78 wrenfold_trial [target]
#include "export_test_support.h"

#include "libs/wfexport/export_view.h"
#include "libs/wfexport/wfexport.h"

#include "app/documents/process_save.h"
#include "app/store/repository.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

int g_target = 14;

LRESULT CALLBACK TrialFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE)
        if (HWND child = GetWindow(w, GW_CHILD)) MoveWindow(child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    if (m == WM_TIMER) PostQuitMessage(0);
    return DefWindowProcA(w, m, wp, lp);
}

LRESULT CALLBACK TrialChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE)
        if (HWND view = GetWindow(w, GW_CHILD)) MoveWindow(view, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    if (m == WM_CLOSE) {
        DestroyWindow(w);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

class KvlExportTrial : public KvlExportFixture {
protected:
    // An element that starts and ends by itself, drawn so that the view has its place.
    static void Element(int32_t key, const std::string& name, uint8_t kind, const std::string& engine, int32_t process = 0,
                        int32_t yes = 0, int32_t no = 0, const std::string& abbreviation = "") {
        addGraphElement(key, name, kind, engine, process, [kind, yes, no, abbreviation](uint8_t* r) {
            bytes::store_text(r, 277, 4, abbreviation);
            bytes::store_i32(r, 259, kind == 8 ? 2 : 0);
            bytes::store_i32(r, 396, yes);
            bytes::store_i32(r, 400, no);
            r[416] = 1;
            r[417] = 1;
        });
        ASSERT_EQ(drawElementShape(key, kind), 0);
    }
};

TEST_F(KvlExportTrial, Run) {
    EnsureGuiForTests();
    const char* seconds = std::getenv("KVL_TRIAL_SECONDS");
    if (const char* locale = std::getenv("KVL_TRIAL_LOCALE")) SetSystemLocaleForTests(static_cast<LCID>(std::strtoul(locale, nullptr, 16)));
    const int32_t b = savedProcess("Pick goods");
    const int32_t a = newProcess("Ship order");
    ASSERT_EQ(SaveProcess(a, true), 0);
    Element(1, "Take order", 1, "TakeOrder", 0, 0, 0, "TO");
    Element(2, "In stock?", 8, "", 0, 7, 8);
    Element(3, "Pick goods", 4, "PickGoods", b, 0, 0, "PG");
    Element(4, "Back order", 1, "BackOrder", 0, 0, 0, "BO");
    Element(5, "Ship", 1, "Ship", 0, 0, 0, "SH");
    Element(6, "Rush", 12, "");
    addChoice(501, true);
    addChoice(502, false);
    auto phiUse = Blank(126);
    bytes::store_i32(phiUse.data(), 0, 21);
    bytes::store_padded(phiUse.data(), 8, 36, "Order form");
    bytes::store_text(phiUse.data(), 44, 3, "00");
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, phiUse.data()).status, 0);
    // key, data item, from, to, choice
    for (const auto& l : {std::array<int32_t, 5>{1, 21, 1, 2, 0}, {2, 21, 2, 3, 501}, {3, 0, 2, 4, 502}, {4, 0, 3, 5, 0},
                          {5, 0, 4, 5, 0}, {6, 0, 2, 6, 0}, {7, 0, 6, 5, 0}}) {
        auto r = Blank(137);
        bytes::store_i32(r.data(), 0, l[0]);
        bytes::store_i32(r.data(), 4, l[1]);
        bytes::store_i32(r.data(), 12, l[2]);
        bytes::store_i32(r.data(), 20, l[3]);
        bytes::store_i32(r.data(), 64, l[4]);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, r.data()).status, 0);
    }
    // The main program's drawing options: light blue tasks, the phi and decision styles with their
    // texts in Arial, a decision's name above it.
    HBRUSH taskBrush = CreateSolidBrush(RGB(200, 220, 255));
    HBRUSH decisionBrush = CreateSolidBrush(RGB(255, 200, 0));
    HFONT arial = CreateFontA(16, 6, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGLOBAL drawing = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 339);
    auto* styles = static_cast<uint8_t*>(GlobalLock(drawing));
    for (const auto& [index, brush] : {std::pair<int, HBRUSH>{0, taskBrush}, {2, 0}, {6, decisionBrush}}) {
        uint8_t* at = styles + 20 + 32 * index;
        bytes::store_u32(at, 0, static_cast<uint32_t>(brush));
        bytes::store_u32(at, 5, static_cast<uint32_t>(arial));
        bytes::store_u32(at, 9, static_cast<uint32_t>(arial));
        at[21] = 1;
        at[22] = 1;
        bytes::store_u32(at, 23, RGB(0, 0, 128));
        bytes::store_u32(at, 27, RGB(128, 0, 0));
    }
    GlobalUnlock(drawing);
    override_->answers[1337] = [](WPARAM, LPARAM lp) -> LRESULT {
        auto* block = reinterpret_cast<uint8_t*>(lp);
        const char* text = bytes::load_i32(block, 0) == 7 ? "Stock > 0" : "OTHERWISE";
        for (size_t field : {8u, 24u})
            if (auto* out = static_cast<char*>(ResolveAddressToken(bytes::load_u32(block, field))))
                std::snprintf(out, 1500, "%s", text);
        return 0;
    };
    override_->answers.erase(1343);  // the main program's export options dialog
    presenter_.reset();              // the real boxes and dialogs
    SetKvlLayoutStarterForTests(nullptr);
    // The desktop's viewer: the path is recorded and the file shown in a text editor.
    tools_.write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + tools_.file("viewer") + "'\nexec /usr/bin/xedit \"$1\"\n");

    WNDCLASSA frame{};
    frame.lpfnWndProc = TrialFrameProc;
    frame.lpszClassName = "KvlTrialFrame";
    RegisterClassA(&frame);
    WNDCLASSA child{};
    child.lpfnWndProc = TrialChildProc;
    child.cbWndExtra = 4;
    child.lpszClassName = "KvlTrialChild";
    RegisterClassA(&child);
    HWND window = CreateWindowExA(0, "KvlTrialFrame", "Drennor Workflow - Ship order", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, 680, 600, 0, 0, 0, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    child_ = CreateWindowExA(0, "KvlTrialChild", "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, window, 0,
                             0, nullptr);
    SetWindowLongA(child_, 0, static_cast<LONG>(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 74)));
    _Create_Norvik(0, override_->window(), child_, drawing, g_target, 0);
    std::printf("KVL file: %s\n", workFile("KVL").c_str());
    std::fflush(stdout);
    SetTimer(window, 1, static_cast<UINT>((seconds != nullptr ? std::atoi(seconds) : 60) * 1000), nullptr);
    MSG msg{};
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    std::printf("viewer given: %s\n", viewerArguments(false).c_str());
    if (IsWindow(window)) DestroyWindow(window);
    child_ = 0;
    DeleteObject(taskBrush);
    DeleteObject(decisionBrush);
    DeleteObject(arial);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) g_target = std::atoi(argv[1]);
    return RUN_ALL_TESTS();
}
