// A trial of the simulation tables window for a person to try under a display (not a ctest): a
// window standing in for the simulation view makes the tables window in its lower half after a
// run of three tasks, two resources and four jobs (one with two repetitions, one not finished) and
// sends what the simulation view sends: the currency, the calendar, each job and its state, and
// the end of the run. The boxes and dialogs are the real ones. Runs for the seconds in
// TABLES_TRIAL_SECONDS (default 120).
//   QT_QPA_PLATFORM=xcb DISPLAY=:27 tabulon_trial
#include "libs/simtables/simtables.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

HWND g_tables = 0;

LRESULT CALLBACK TrialViewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_TIMER) PostQuitMessage(0);
    if (m == WM_PAINT) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(w, &paint);
        const char text[] = "Simulation Completed: the diagram pane";
        TextOutA(dc, 20, 20, text, static_cast<int>(sizeof text - 1));
        EndPaint(w, &paint);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

HGLOBAL Block(size_t bytes) { return GlobalAlloc(GHND, bytes); }

HGLOBAL RunData() {
    struct Task {
        const char* name;
        int32_t total, working, aBlocked, rBlocked;
        float cost, completed, throughput;
        int32_t maxQueue, averageQueue, queueDuration;
    };
    const Task tasks[] = {{"Take order", 5400, 3600, 900, 900, 120.0f, 4.0f, 0.0007f, 2, 1, 600},
                          {"Check stock", 7200, 5400, 1800, 0, 80.5f, 4.0f, 0.0005f, 3, 1, 1200},
                          {"Ship", 14400, 10800, 0, 3600, 310.0f, 3.0f, 0.0002f, 1, 0, 300}};
    HGLOBAL taskBlock = Block(302 * 3);
    auto* t = static_cast<uint8_t*>(GlobalLock(taskBlock));
    for (size_t i = 0; i < 3; ++i) {
        uint8_t* r = t + 302 * i;
        bytes::store_i32(r, 0, static_cast<int32_t>(i + 1));
        bytes::store_text(r, 8, 250, tasks[i].name);
        bytes::store_i32(r, 262, tasks[i].total);
        bytes::store_i32(r, 266, tasks[i].working);
        bytes::store_i32(r, 270, tasks[i].aBlocked);
        bytes::store_i32(r, 274, tasks[i].rBlocked);
        bytes::store_f32(r, 278, tasks[i].cost);
        bytes::store_f32(r, 282, tasks[i].completed);
        bytes::store_f32(r, 286, tasks[i].throughput);
        bytes::store_i32(r, 290, tasks[i].maxQueue);
        bytes::store_i32(r, 294, tasks[i].averageQueue);
        bytes::store_i32(r, 298, tasks[i].queueDuration);
    }
    GlobalUnlock(taskBlock);
    HGLOBAL resourceBlock = Block(320 * 2);
    auto* r = static_cast<uint8_t*>(GlobalLock(resourceBlock));
    const char* names[] = {"Clerk", "Packer"};
    for (int32_t i = 0; i < 2; ++i) {
        uint8_t* p = r + 320 * i;
        bytes::store_i32(p, 0, i + 1);
        bytes::store_f32(p, 4, 2.0f);
        bytes::store_text(p, 16, 236, names[i]);
        bytes::store_text(p, 252, 36, "Shipping");
        bytes::store_f32(p, 292, 2.0f);
        bytes::store_i32(p, 296, 9000 + 3600 * i);
        bytes::store_i32(p, 300, 19800 - 3600 * i);
        bytes::store_f32(p, 304, 31.25f + 12.5f * static_cast<float>(i));
        bytes::store_f32(p, 312, 44.0f);
        bytes::store_f32(p, 316, 150.0f + 20.0f * static_cast<float>(i));
    }
    GlobalUnlock(resourceBlock);
    HGLOBAL data = Block(16);
    auto* d = static_cast<uint8_t*>(GlobalLock(data));
    bytes::store_i32(d, 0, 3);
    bytes::store_u32(d, 4, taskBlock);
    bytes::store_i32(d, 8, 2);
    bytes::store_u32(d, 12, resourceBlock);
    GlobalUnlock(data);
    return data;
}

void SendJob(const char* name, int32_t id, int32_t parent, int32_t kind, int32_t cycle, float cost, int32_t state) {
    std::vector<uint8_t> record(364, 0);
    bytes::store_text(record.data(), 0, 236, name);
    bytes::store_i32(record.data(), 236, id);
    bytes::store_i32(record.data(), 240, parent);
    bytes::store_i32(record.data(), 244, kind);
    bytes::store_text(record.data(), 248, 40, "2026/12/14 08:00");
    bytes::store_text(record.data(), 288, 40, state == 1 ? "2026/12/14 16:30" : "**********");
    const int32_t seconds[8] = {cycle, cycle - 600, cycle / 2, 300, 300, 120, 0, 600};
    for (int k = 0; k < 8; ++k) bytes::store_i32(record.data(), 328 + 4 * k, seconds[k]);
    bytes::store_f32(record.data(), 360, cost);
    SendMessageA(g_tables, 4024, 0, reinterpret_cast<LPARAM>(record.data()));
    SendMessageA(g_tables, 1424, static_cast<WPARAM>(id), state);
}

class SimTablesTrial : public PlatformTest {};

TEST_F(SimTablesTrial, Run) {
    EnsureGuiForTests();
    SetSystemLocaleForTests(0x0409);
    presenter_.reset();  // the real boxes and dialogs
    SetPresenter(nullptr);
    const char* seconds = std::getenv("TABLES_TRIAL_SECONDS");
    WNDCLASSA view{};
    view.lpfnWndProc = TrialViewProc;
    view.lpszClassName = "SimTablesTrialView";
    RegisterClassA(&view);
    HWND window = CreateWindowExA(0, "SimTablesTrialView", "Procyra Simulation - Ship order",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 700, 0, 0, 0, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    const int32_t rect[4] = {-5, (client.bottom - 22) / 2 + 27, client.right + 10, (client.bottom - 22) / 2 + 3};
    g_tables = _CreateSIMTable(window, rect, RunData(), 0);
    ASSERT_NE(g_tables, 0u);
    const char currency[] = "$";
    SendMessageA(g_tables, 1174, 0, reinterpret_cast<LPARAM>(currency));
    SendMessageA(g_tables, 1728, 0, (40 << 16) | 8);
    SendJob("Job No 1", 1, 0, 1, 27000, 210.0f, 1);
    SendJob("Job No 2", 2, 0, 1, 30600, 245.5f, 1);
    SendJob("Cycle No 1", 21, 2, 3, 9000, 80.0f, 1);
    SendJob("Cycle No 2", 22, 2, 3, 10800, 95.5f, 1);
    SendJob("Job No 3", 3, 0, 1, 14400, 120.0f, 2);
    SendJob("Job No 4", 4, 0, 1, 25200, 199.0f, 1);
    SendMessageA(g_tables, 1726, 0, 0);
    SetTimer(window, 1, static_cast<UINT>((seconds != nullptr ? std::atoi(seconds) : 120) * 1000), nullptr);
    MSG msg{};
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (IsWindow(window)) DestroyWindow(window);
    SetSystemLocaleForTests(0);
}

}  // namespace
