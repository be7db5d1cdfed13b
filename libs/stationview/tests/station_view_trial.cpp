// A trial of the station view for a person to try under a display (not a ctest): an organisation
// with the imaging process "Mail room" (Scan mail -> Invoice -> "Approved?" -> Pay (branch 3) or
// Return (branch 5); Pay -> Receipt -> File), the main program's host services, and the view on a
// window of its own. The process's drawing comes from a stand-in for the host's diagram service;
// the records are read from the repository. The auto-arrange program is the real one.
// Runs for the seconds in STATION_TRIAL_SECONDS (default 60). With STATION_TRIAL_NESTED set, "Mail
// room" hands its Invoice to the sub-process "Billing" (Check -> Memo -> Sign) between Pay and File,
// and the view gets a style block as the main program makes it (cells of 100 pixels, names shown).
// With STATION_TRIAL_UNITS set, Scan mail and File belong to the unit "Mail room", Pay and Return
// to "Accounts", and the style block fills each element with its unit's colour and names the unit.
//   QT_QPA_PLATFORM=xcb DISPLAY=:28 timbrel_trial
#include "station_source_builder.h"

#include "libs/stationview/station_view.h"
#include "libs/stationview/stationview.h"
#include "libs/tests/host_window_fixture.h"

#include "app/documents/process_save.h"
#include "app/store/repository.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

HWND g_host = 0;
HWND g_view = 0;
struct TrialDrawing {
    std::vector<uint8_t> diagram;
    int32_t lastConnector = 0;
};
std::map<int32_t, TrialDrawing> g_drawings;  // by process id
int32_t g_selected = 0;

// Hands every message to the host but the diagram request, answered from the trial's drawing.
LRESULT CALLBACK TrialHostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 1330) g_selected = static_cast<int32_t>(wp);  // the process the next request is for
    if (m == 1724) {
        const TrialDrawing& d = g_drawings[g_selected];
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(d.diagram.size(), 1));
        if (!d.diagram.empty()) std::memcpy(GlobalLock(block), d.diagram.data(), d.diagram.size());
        GlobalUnlock(block);
        auto* reply = reinterpret_cast<uint8_t*>(lp);
        bytes::store_u32(reply, 0, static_cast<uint32_t>(block));
        bytes::store_i32(reply, 4, static_cast<int32_t>(d.diagram.size() / 53));
        bytes::store_i32(reply, 8, d.lastConnector);
        return 0;
    }
    if (m >= WM_USER && g_host != 0) return SendMessageA(g_host, m, wp, lp);
    return DefWindowProcA(w, m, wp, lp);
}

LRESULT CALLBACK TrialFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE)
        if (HWND child = GetWindow(w, GW_CHILD)) MoveWindow(child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    if (m == WM_TIMER && wp == 2) {
        KillTimer(w, 2);
        // -1 once the auto-arrange program's answer was read back.
        if (CStationView* v = g_view != 0 && IsWindow(g_view) ? StationViewOf(g_view) : nullptr)
            std::printf("layout state: %d\n", v->layoutState);
        std::fflush(stdout);
        return 0;
    }
    if (m == WM_TIMER) PostQuitMessage(0);
    return DefWindowProcA(w, m, wp, lp);
}

LRESULT CALLBACK TrialChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE)
        if (HWND view = GetWindow(w, GW_CHILD)) MoveWindow(view, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    if (m == WM_CLOSE) {
        DestroyWindow(w);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

class StationViewTrial : public HostWindowFixture {};

// Adds the records of the source to the current process; phi uses take the phi type of their key.
void AddProcessRecords(const ProcessSource& source) {
    for (const ElementRecordBytes& r : source.elements) {
        std::vector<uint8_t> record(r.begin(), r.end());
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, record.data()).status, 0);
    }
    for (const PhiUseSource& use : source.phiUses) {
        std::vector<uint8_t> record(use.record.begin(), use.record.end());
        bytes::store_i32(record.data(), 70, bytes::load_i32(record.data(), 4));  // its phi type
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, record.data()).status, 0);
    }
    for (auto record : source.connectors) ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, record.data()).status, 0);
}

// A style block as the main program makes it: cells of 100 pixels, zoom step 10, arrows, and every
// style showing the name above (phis their name below too), without fonts or fills of its own.
// With `units`, every style fills with the organisation unit's colour and names the unit below.
HGLOBAL TrialStyleBlock(bool units) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 339);
    auto* b = static_cast<uint8_t*>(GlobalLock(block));
    bytes::store_i32(b, 0, 100);
    b[4] = 10;
    b[5] = 1;
    b[10] = 1;
    for (size_t k = 0; k < 9; ++k) {
        b[20 + 32 * k + 21] = 1;
        b[20 + 32 * k + 22] = units ? 3 : k == 2 ? 1 : 0;
        if (units) b[20 + 32 * k + 4] = 1;
    }
    GlobalUnlock(block);
    return block;
}

TEST_F(StationViewTrial, Run) {
    EnsureGuiForTests();
    const bool nested = std::getenv("STATION_TRIAL_NESTED") != nullptr;
    const bool units = std::getenv("STATION_TRIAL_UNITS") != nullptr;
    if (units) {
        namespace ou = records::org_unit_table;
        for (const auto& [key, name, colour] : {std::make_tuple(31, "Mail room", RGB(170, 200, 255)),
                                                std::make_tuple(32, "Accounts", RGB(180, 240, 170))}) {
            records::RecordBuffer unit(ou::size);
            unit.set(ou::key, key);
            unit.set(ou::name, name);
            unit.set(ou::colour, static_cast<int32_t>(colour));
            ASSERT_EQ(addOrgRecord(2, std::vector<uint8_t>(unit.data(), unit.data() + ou::size.bytes)), 0);
        }
    }
    for (int32_t key : {5, 6, 7}) {
        std::vector<uint8_t> type(65, 0);
        bytes::store_i32(type.data(), 0, key);
        bytes::store_padded(type.data(), 4, 36, key == 5 ? "Invoice" : key == 6 ? "Receipt" : "Memo");
        type[40] = '0';
        ASSERT_EQ(addOrgRecord(11, type), 0);
    }
    int32_t billing = 0;
    if (nested) {
        billing = newProcess("Billing");
        ASSERT_GT(billing, 0);
        ASSERT_EQ(SaveProcess(billing, true), 0);
        StationSourceBuilder inner;
        inner.element(1, "Check", 1, 0, 1)
            .element(2, "Sign", 1, 0, 3)
            .phiUse(1, 5, "Invoice", "00", true)
            .phiUse(2, 7, "Memo", "00", true)
            .connector(1, 0, 1, 1, 0, 0, 0)
            .connector(2, 1, 2, 2, 0, 0, 2)
            .connector(3, 2, 0, 1, 0, 0, 4);
        const ProcessSource source = inner.build();
        AddProcessRecords(source);
        g_drawings[billing] = TrialDrawing{source.diagram, source.lastConnector};
    }
    const int32_t id = newProcess("Mail room");
    ASSERT_GT(id, 0);
    ASSERT_EQ(SaveProcess(id, true), 0);  // so that it has its work files
    StationSourceBuilder b;
    b.element(1, "Scan mail", 1, 1, 0)
        .element(2, "Approved?", 8, 1, 2)
        .element(3, "Pay", 1, 0, 4)
        .element(4, "Return", 1, 2, 4)
        .element(5, "File", 1, 0, nested ? 8 : 6)
        .phiUse(10, 5, "Invoice", "00", true)
        .phiUse(11, 6, "Receipt", "A1", true)
        .connector(1, 1, 2, 10, 0, 1, 1)
        .connector(2, 2, 3, 10, 3, 0, 3)
        .connector(3, 2, 4, 10, 5, 2, 3);
    if (units) b.unit(1, 31, "Mail room", RGB(170, 200, 255)).unit(5, 31, "Mail room", RGB(170, 200, 255)).unit(3, 32, "Accounts", RGB(180, 240, 170)).unit(4, 32, "Accounts", RGB(180, 240, 170));
    if (nested) {
        b.subProcess(6, "Billing", billing, 0, 6).connector(4, 3, 6, 10, 0, 0, 5).connector(5, 6, 5, 10, 0, 0, 7);
    } else {
        b.connector(4, 3, 5, 11, 0, 0, 5);
    }
    const ProcessSource source = b.build();
    AddProcessRecords(source);
    g_drawings[id] = TrialDrawing{source.diagram, source.lastConnector};
    g_selected = id;
    g_host = host_;

    presenter_.reset();  // the real boxes and dialogs
    SetStationArrangeStarterForTests(nullptr);
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = TrialHostProc;
    hostClass.cbWndExtra = 4;
    hostClass.lpszClassName = "StationTrialHost";
    RegisterClassA(&hostClass);
    HWND host = CreateWindowExA(0, "StationTrialHost", "", 0, 0, 0, 10, 10, frame_, 0, 0, nullptr);
    SetWindowLongA(host, 0, GetWindowLongA(host_, 0));  // the host's repository block
    WNDCLASSA frame{};
    frame.lpfnWndProc = TrialFrameProc;
    frame.lpszClassName = "StationTrialFrame";
    RegisterClassA(&frame);
    WNDCLASSA child{};
    child.lpfnWndProc = TrialChildProc;
    child.cbWndExtra = 4;
    child.lpszClassName = "StationTrialChild";
    RegisterClassA(&child);
    HWND window = CreateWindowExA(0, "StationTrialFrame", "Qoris Panorel View - Mail room", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, 760, 620, 0, 0, 0, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    HWND view = CreateWindowExA(0, "StationTrialChild", "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, window,
                                0, 0, nullptr);
    SetWindowLongA(view, 0, static_cast<LONG>(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 74)));
    _Create_Timbrel(0, host, view, nested || units ? TrialStyleBlock(units) : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 339));
    g_view = view;
    SetTimer(window, 2, 5000, nullptr);
    if (CStationView* v = StationViewOf(view)) {
        std::printf("work file: %s\nlayout file: %s\nroutes: %zu\n", v->workPath.c_str(), v->layoutPath.c_str(),
                    v->model->routes.size());
        std::fflush(stdout);
    }
    const char* seconds = std::getenv("STATION_TRIAL_SECONDS");
    SetTimer(window, 1, static_cast<UINT>((seconds != nullptr ? std::atoi(seconds) : 60) * 1000), nullptr);
    MSG msg{};
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (IsWindow(window)) DestroyWindow(window);
    DestroyWindow(host);
    g_host = 0;
}

}  // namespace
