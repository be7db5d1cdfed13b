// The view manager: its default colours and pens (command 0) and their release (command 99), the
// arrangement commands of the frame's and the process window's MDI clients, the list of open table
// and chart windows, and the general-purpose MDI child with its 74-byte view record.
//
// States of the defaults: not ready -> ready (command 0) -> not ready (command 99). Invariant: a
// window is in the open-view list from its creation until its WM_DESTROY.
#include "app/tables/view_services.h"

#include "app/base/frame_state.h"
#include "app/base/menu_state_hook.h"
#include "app/base/message_boxes.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/mdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <vector>

namespace {

struct ViewManagerState {
    ViewDefaults defaults;
    HBITMAP lineStyles[kTableLineStyleCount] = {};
    HPEN rowPen = 0, columnPen = 0;
    HFONT cellFont = 0;
    TableGridLines gridLines;
    TableRowSelector rowSelector = nullptr;
    HWND mdiClient = 0;
    HWND innerClient = 0;
    std::vector<HWND> views;
    ViewFrameHooks frames;
    HWND activeGeneral = 0;  // the active general-purpose child, 0 none
    HGLOBAL unclaimedRecord = 0;  // the record of a window being made, until its WM_CREATE keeps it
    ProcessHeaderMaker newProcessHeader = nullptr;
};

// What a listed view that is not a table or chart frame is sent to refresh itself from the data.
constexpr UINT kRedrawFromData = 1135;

ViewManagerState& ViewManagerInstance() {
    static ViewManagerState state;
    return state;
}

// The 16 pixels of each style's piece ('X' a line pixel): none, solid, dashed, dotted, dash-dot.
constexpr const char* kLinePieces[kTableLineStyleCount] = {
    "................", "XXXXXXXXXXXXXXXX", "XXXXXXXXXXXX....", "X.X.X.X.X.X.X.X.", "XXXXXXXX..XX....",
};

HBITMAP MakeLineStyleBitmap(int32_t index) {
    constexpr int kSide = kTableLinePiece + 2;
    HBITMAP bitmap = CreateBitmap(kSide, kSide, 1, 1, nullptr);
    HDC dc = bitmap ? CreateCompatibleDC(0) : 0;
    if (!dc) return bitmap;
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
    const int thickness = TableLineWidth(index);
    for (int i = 0; i < kTableLinePiece; ++i) {
        if (kLinePieces[index][i] != 'X') continue;
        for (int t = 0; t < thickness; ++t) {
            SetPixel(dc, i, t, RGB(0, 0, 0));                       // the horizontal piece
            SetPixel(dc, kTableLinePiece + t, 2 + i, RGB(0, 0, 0));  // the upright one
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

HPEN MakeGridPen(int32_t style, int32_t colour) {
    return CreatePen(TableLineStyle(style), TableLineWidth(style), TableColour(colour));
}

void ReleaseTableDrawing() {
    ViewManagerState& s = ViewManagerInstance();
    for (HBITMAP& b : s.lineStyles) {
        if (b) DeleteObject(b);
        b = 0;
    }
    for (HPEN* pen : {&s.rowPen, &s.columnPen}) {
        if (*pen) DeleteObject(*pen);
        *pen = 0;
    }
    if (s.cellFont) DeleteObject(s.cellFont);
    s.cellFont = 0;
}

HFONT MakeTableCellFont() {
    LOGFONTA font{};
    if ((GetSystemDefaultLCID() & 0xFF) == LANG_ENGLISH) {
        font.lfWidth = 6;
        font.lfQuality = PROOF_QUALITY;
        font.lfPitchAndFamily = VARIABLE_PITCH;
        lstrcpynA(font.lfFaceName, "Times New Roman", LF_FACESIZE);
    } else {
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font);
        font.lfWidth = 0;
    }
    font.lfHeight = 18;
    font.lfWeight = FW_NORMAL;
    return CreateFontIndirectA(&font);
}

void SetDefaults() {
    ViewDefaults& d = ViewManagerInstance().defaults;
    if (d.ready) return;
    ViewManagerState& s = ViewManagerInstance();
    for (int32_t i = 0; i < kTableLineStyleCount; ++i) TableLineStyleBitmap(i);
    if (!s.rowPen) s.rowPen = CreatePen(PS_NULL, 1, 0);
    if (!s.columnPen) s.columnPen = MakeGridPen(s.gridLines.columnStyle, s.gridLines.columnColour);
    if (!s.cellFont) s.cellFont = MakeTableCellFont();
    d.background = RGB(255, 255, 255);
    d.text = RGB(0, 0, 0);
    d.grid = RGB(192, 192, 192);
    d.gridPen = CreatePen(PS_SOLID, 1, d.grid);
    d.backgroundBrush = CreateSolidBrush(d.background);
    d.ready = true;
}

void ReleaseDefaults() {
    ReleaseTableDrawing();
    ViewDefaults& d = ViewManagerInstance().defaults;
    if (d.gridPen) DeleteObject(d.gridPen);
    if (d.backgroundBrush) DeleteObject(d.backgroundBrush);
    d = ViewDefaults{};
}

const win32::ResetRegistration kResetViewManager([] {
    ReleaseTableDrawing();
    ViewManagerInstance() = ViewManagerState{};
});

constexpr COLORREF kTableColours[kTableColourCount] = {
    RGB(255, 255, 255), RGB(0, 0, 0),     RGB(0, 0, 160),     RGB(0, 0, 255),   RGB(128, 0, 0),
    RGB(255, 0, 0),     RGB(0, 128, 0),   RGB(0, 255, 0),     RGB(255, 255, 0), RGB(0, 128, 128),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 0)};
constexpr int kTableLineStyles[kTableLineStyleCount] = {PS_NULL, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT};

}  // namespace

HWND FirstMdiClientBelow(HWND window) {
    if (!window || !IsWindow(window)) return 0;
    HWND found = 0;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM out) {
            char name[16] = {};
            GetClassNameA(child, name, sizeof name);
            if (lstrcmpiA(name, "MDIClient") != 0) return TRUE;
            *reinterpret_cast<HWND*>(out) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

namespace {

HWND FrameMdiClient() {
    const HWND known = ViewManagerInstance().mdiClient;
    if (known && IsWindow(known)) return known;
    HWND frame = FindWindowA("OruWClass", nullptr);
    return frame ? FindWindowExA(frame, 0, "MDIClient", nullptr) : 0;
}

// The current process window's own client comes first: the notices walk the open processes by
// making each current in turn. The client lies inside the process window's inner frame.
HWND InnerMdiClient() {
    if (HWND client = FirstMdiClientBelow(GetProcessWindow(CurrentProcessId()))) return client;
    const HWND known = ViewManagerInstance().innerClient;
    return known && IsWindow(known) ? known : 0;
}

// Tiling lays the windows one above another (the horizontal flag), as the Window menu promises.
void ArrangeWindows(HWND client, bool tile) {
    if (!client) return;
    if (tile) {
        SendMessageA(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    } else {
        SendMessageA(client, WM_MDICASCADE, 0, 0);
    }
}

void PruneViews() {
    auto& v = ViewManagerInstance().views;
    v.erase(std::remove_if(v.begin(), v.end(), [](HWND w) { return !IsWindow(w); }), v.end());
}

}  // namespace

const ViewDefaults& CurrentViewDefaults() { return ViewManagerInstance().defaults; }

TableGridLines& TableGridLineSettings() { return ViewManagerInstance().gridLines; }

COLORREF TableColour(int32_t index) { return kTableColours[std::clamp(index, 0, kTableColourCount - 1)]; }

int TableLineStyle(int32_t index) { return kTableLineStyles[std::clamp(index, 0, kTableLineStyleCount - 1)]; }

int TableLineWidth(int32_t index) { return std::clamp(index, 0, kTableLineStyleCount - 1) == 4 ? 2 : 1; }

HBITMAP TableLineStyleBitmap(int32_t index) {
    HBITMAP& bitmap = ViewManagerInstance().lineStyles[std::clamp(index, 0, kTableLineStyleCount - 1)];
    if (!bitmap) bitmap = MakeLineStyleBitmap(std::clamp(index, 0, kTableLineStyleCount - 1));
    return bitmap;
}

void DrawTableGridLine(HDC dc, int x1, int y1, int x2, int y2, int32_t style, int32_t colour) {
    const bool upright = x1 == x2;
    if (upright ? y1 == y2 : y1 != y2) return;
    const int from = upright ? std::min(y1, y2) : std::min(x1, x2);
    const int length = upright ? std::abs(y2 - y1) : std::abs(x2 - x1);
    HBITMAP bitmap = TableLineStyleBitmap(style);
    HDC source = bitmap ? CreateCompatibleDC(dc) : 0;
    if (!source) return;
    HGDIOBJ old = SelectObject(source, bitmap);
    const int thickness = TableLineWidth(style);
    const COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
    // Black where the piece has its line, then the colour added there; elsewhere nothing changes.
    const struct {
        COLORREF text, back;
        DWORD rop;
    } passes[] = {{RGB(0, 0, 0), RGB(255, 255, 255), SRCAND}, {TableColour(colour), RGB(0, 0, 0), SRCPAINT}};
    for (int at = 0; at < length; at += kTableLinePiece) {
        const int piece = std::min(kTableLinePiece, length - at);
        for (const auto& pass : passes) {
            SetTextColor(dc, pass.text);
            SetBkColor(dc, pass.back);
            if (upright) BitBlt(dc, x1, from + at, thickness, piece, source, kTableLinePiece, 2, pass.rop);
            else BitBlt(dc, from + at, y1, piece, thickness, source, 0, 0, pass.rop);
        }
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SelectObject(source, old);
    DeleteDC(source);
}

HFONT TableCellFont() {
    ViewManagerState& s = ViewManagerInstance();
    if (!s.cellFont) s.cellFont = MakeTableCellFont();
    return s.cellFont;
}

HPEN TableRowPen() { return ViewManagerInstance().rowPen; }
HPEN TableColumnPen() { return ViewManagerInstance().columnPen; }

void RecreateTableGridPens() {
    ViewManagerState& s = ViewManagerInstance();
    for (HPEN* pen : {&s.rowPen, &s.columnPen})
        if (*pen) DeleteObject(*pen);
    s.rowPen = MakeGridPen(s.gridLines.rowStyle, s.gridLines.rowColour);
    s.columnPen = MakeGridPen(s.gridLines.columnStyle, s.gridLines.columnColour);
}

void StartOrganisationGridLines() {
    ViewManagerState& s = ViewManagerInstance();
    s.gridLines = TableGridLines{1, 1, 1, 1};
    // The row pen stays as it is until the grid options are confirmed.
    if (s.columnPen) {
        DeleteObject(s.columnPen);
        s.columnPen = MakeGridPen(s.gridLines.columnStyle, s.gridLines.columnColour);
    }
}

void SetViewMdiClient(HWND client) { ViewManagerInstance().mdiClient = client; }
HWND ViewMdiClient() { return FrameMdiClient(); }
void SetInnerMdiClient(HWND client) { ViewManagerInstance().innerClient = client; }
HWND ViewInnerMdiClient() { return InnerMdiClient(); }

void SetViewFrameHooks(const ViewFrameHooks& hooks) { ViewManagerInstance().frames = hooks; }

void SetTableRowSelector(TableRowSelector selector) { ViewManagerInstance().rowSelector = selector; }
bool IsTableRowSelectorInstalled() { return ViewManagerInstance().rowSelector != nullptr; }

void SelectTableRowObject(int32_t table, int32_t key) {
    if (const TableRowSelector select = ViewManagerInstance().rowSelector) select(table, key);
}
const ViewFrameHooks& CurrentViewFrameHooks() { return ViewManagerInstance().frames; }

void RefreshListedView(HWND window) {
    const ViewFrameHooks& hooks = ViewManagerInstance().frames;
    if (hooks.operation) hooks.operation(6, window, 0);
    else SendMessageA(window, kRedrawFromData, 0, 0);
}

int32_t DispatchViewCommand(int32_t code) {
    switch (code) {
    case view_command::SetDefaults: SetDefaults(); return 0;
    case view_command::Release: ReleaseDefaults(); return 0;
    case view_command::CascadeFrame: ArrangeWindows(FrameMdiClient(), false); return 0;
    case view_command::TileFrame: ArrangeWindows(FrameMdiClient(), true); return 0;
    case view_command::CascadeInner: ArrangeWindows(InnerMdiClient(), false); return 0;
    case view_command::TileInner: ArrangeWindows(InnerMdiClient(), true); return 0;
    case view_command::CloseInnerActive: {
        // The active child is asked first; one that refuses stays open.
        HWND client = InnerMdiClient();
        HWND active = client ? static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) : 0;
        if (active && SendMessageA(active, WM_QUERYENDSESSION, 0, 0) != 0)
            SendMessageA(client, WM_MDIDESTROY, static_cast<WPARAM>(active), 0);
        return 0;
    }
    default: break;
    }
    const ViewFrameHooks& hooks = ViewManagerInstance().frames;
    if (code >= view_command::FirstView && code <= view_command::LastView) {
        if (!hooks.open || !hooks.operation) {
            ShowNotAvailable(0, code == view_command::GanttChart ? "The Gantt chart" : "This table or chart view");
            return 1;
        }
        HWND frame = hooks.open(code - view_command::FirstView);
        if (!frame) return 1;
        hooks.operation(1, frame, 0);
        return 0;
    }
    const bool layout = code >= 23001 && code <= 23999;
    if (layout || (code >= 24001 && code <= 24999)) {
        // Without an active table view there is nothing to apply it to.
        HWND active = hooks.active ? hooks.active() : 0;
        if (active && hooks.operation) hooks.operation(layout ? 2 : 3, active, layout ? code - 23000 : code - 24000);
        return 0;
    }
    return code;
}

int32_t OpenViewCount() {
    PruneViews();
    return static_cast<int32_t>(ViewManagerInstance().views.size());
}

HWND OpenViewAt(int32_t index) {
    PruneViews();
    const auto& v = ViewManagerInstance().views;
    return index >= 0 && index < static_cast<int32_t>(v.size()) ? v[static_cast<size_t>(index)] : 0;
}

void AddOpenView(HWND window) {
    if (window && !IsOpenView(window)) ViewManagerInstance().views.push_back(window);
}

void RemoveOpenView(HWND window) {
    auto& v = ViewManagerInstance().views;
    v.erase(std::remove(v.begin(), v.end(), window), v.end());
}

bool IsOpenView(HWND window) {
    const auto& v = ViewManagerInstance().views;
    return std::find(v.begin(), v.end(), window) != v.end();
}

int32_t IsViewKindOpen(uint8_t kind) {
    PruneViews();
    for (HWND window : ViewManagerInstance().views) {
        HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
        auto* r = record ? static_cast<const uint8_t*>(GlobalLock(record)) : nullptr;
        if (!r) continue;
        const bool match = r[view_window_record::kKind] == kind;
        GlobalUnlock(record);
        if (match) return 1;
    }
    return 0;
}

// A new view record of the kind: no view number, no windows.
static HGLOBAL NewGeneralPurposeRecord(uint8_t kind) {
    HGLOBAL record = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, view_window_record::kBytes);
    if (!record) return 0;
    if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
        r[view_window_record::kKind] = kind;
        GlobalUnlock(record);
    }
    return record;
}

// After the creation: a window that kept its record frees it when destroyed; a record no window
// kept (no window made) is freed here.
static HWND AdoptGeneralPurposeRecord(HWND window, HGLOBAL record) {
    ViewManagerState& s = ViewManagerInstance();
    const bool unclaimed = s.unclaimedRecord == record;
    s.unclaimedRecord = 0;
    if (!window || !IsWindow(window)) {
        if (unclaimed) GlobalFree(record);
        return 0;
    }
    if (unclaimed) SetWindowLongA(window, 0, static_cast<LONG>(record));
    return window;
}

HWND CreateGeneralPurposeWindow(HWND parent, uint8_t kind) {
    if (!parent) return 0;
    HGLOBAL record = NewGeneralPurposeRecord(kind);
    if (!record) return 0;
    ViewManagerInstance().unclaimedRecord = record;
    HWND window = CreateWindowExA(0, kGeneralPurposeClassName, "", WS_CHILD, 0, 0, 0, 0, parent, 0, ProgramInstance(),
                                  reinterpret_cast<LPVOID>(static_cast<uintptr_t>(record)));
    return AdoptGeneralPurposeRecord(window, record);
}

HWND CreateGeneralPurposeChild(HWND mdiClient, uint8_t kind) {
    if (!mdiClient) return 0;
    HGLOBAL record = NewGeneralPurposeRecord(kind);
    if (!record) return 0;
    MDICREATESTRUCTA create{};
    create.szClass = kGeneralPurposeClassName;
    create.szTitle = "";
    create.x = CW_USEDEFAULT;
    create.y = CW_USEDEFAULT;
    create.cx = CW_USEDEFAULT;
    create.cy = CW_USEDEFAULT;
    create.hOwner = ProgramInstance();
    create.lParam = static_cast<LPARAM>(record);
    ViewManagerInstance().unclaimedRecord = record;
    HWND child = AdoptGeneralPurposeRecord(
        static_cast<HWND>(SendMessageA(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create))), record);
    if (child) AddOpenView(child);
    return child;
}

HWND ActiveGeneralPurposeChild() {
    const HWND active = ViewManagerInstance().activeGeneral;
    return active && IsWindow(active) ? active : 0;
}

static HWND GeneralPurposeContentOf(HWND window) {
    HWND content = 0;
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0))) {
        if (const auto* r = static_cast<const uint8_t*>(GlobalLock(record))) {
            content = static_cast<HWND>(bytes::load_i32(r, view_window_record::kFirstChild));
            GlobalUnlock(record);
        }
    }
    return content && IsWindow(content) && GetParent(content) == window ? content : 0;
}

namespace {

// The messages a general-purpose child passes on to the window it hosts (the simulation view's among
// them), answering 0 itself.
bool IsPassedToContent(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == 1142 || message == 1143 ||
           (message >= 1238 && message <= 1241) || (message >= 1825 && message <= 1828);
}

// The kinds whose child does more than host its content.
namespace general_kind {
constexpr uint8_t ProcessDiagram = 1;
constexpr uint8_t Chart = 2;
constexpr uint8_t CommunicationDiagram = 5;
constexpr uint8_t ResourceChart = 8;
constexpr uint8_t Simulation = 13;
}  // namespace general_kind

// To the process diagram when its child is minimised: the diagram goes back to the pointer tool.
constexpr UINT kDiagramActivated = 1625;
// To the communication diagram as its child goes.
constexpr UINT kCommunicationClosing = 1239;
// From the diagram when the display settings changed; to the simulation view with a new header block.
constexpr UINT kNewDisplaySettings = 1513;
constexpr const char* kChartWindowClass = "pieWClass";

uint8_t GeneralPurposeKindOf(HWND window) {
    uint8_t kind = 0;
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0))) {
        if (const auto* r = static_cast<const uint8_t*>(GlobalLock(record))) {
            kind = r[view_window_record::kKind];
            GlobalUnlock(record);
        }
    }
    return kind;
}

// The record made for the window comes with its creation data (inside the MDI creation block for a child).
void StoreGeneralPurposeRecord(HWND window, const CREATESTRUCTA* create) {
    if (!create || !create->lpCreateParams) return;
    HGLOBAL record = static_cast<HGLOBAL>(reinterpret_cast<uintptr_t>(create->lpCreateParams));
    if (create->dwExStyle & WS_EX_MDICHILD)
        record = static_cast<HGLOBAL>(static_cast<const MDICREATESTRUCTA*>(create->lpCreateParams)->lParam);
    ViewManagerState& s = ViewManagerInstance();
    if (!record || record != s.unclaimedRecord) return;
    s.unclaimedRecord = 0;
    SetWindowLongA(window, 0, static_cast<LONG>(record));
    // The process diagram's child stays as long as its process window: it cannot be closed alone.
    if (GeneralPurposeKindOf(window) == general_kind::ProcessDiagram)
        EnableMenuItem(GetSystemMenu(window, FALSE), static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND | MF_GRAYED);
}

void OnGeneralPurposeActivate(HWND window, HWND leaving, HWND coming) {
    ViewManagerState& s = ViewManagerInstance();
    if (coming == window) {
        SetFocus(window);
        // A table view active elsewhere (another MDI client) is active no longer.
        if (s.frames.endActive) s.frames.endActive();
        s.activeGeneral = window;
        HWND content = GeneralPurposeContentOf(window);
        if (content) {
            SetFocus(content);
            // Only the hosted window knows what else gaining activation means for it.
            SendMessageA(content, WM_MDIACTIVATE, static_cast<WPARAM>(leaving), static_cast<LPARAM>(coming));
        }
        RequestMenuState(menu_state::GeneralWindowActive);
    } else {
        if (s.activeGeneral == window) s.activeGeneral = 0;
        RequestMenuState(menu_state::GeneralWindowLeft);
    }
    if (leaving && IsWindow(leaving)) SendMessageA(leaving, WM_NCACTIVATE, FALSE, 0);
    if (coming && IsWindow(coming)) SendMessageA(coming, WM_NCACTIVATE, TRUE, 0);
}

void OnGeneralPurposeDestroy(HWND window) {
    const uint8_t kind = GeneralPurposeKindOf(window);
    if (kind == general_kind::CommunicationDiagram) {
        if (HWND content = GeneralPurposeContentOf(window)) SendMessageA(content, kCommunicationClosing, 0, 0);
        ClearProcessObjectRef(window);
    }
    // A closed simulation window lets the simulation of its process be started again.
    if (kind == general_kind::Simulation) ClearProcessDialogRef(window);
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0))) GlobalFree(record);
    SetWindowLongA(window, 0, 0);
    ViewManagerState& s = ViewManagerInstance();
    if (s.activeGeneral == window) s.activeGeneral = 0;
    RemoveOpenView(window);
}

// A new process header block for the simulation view, which owns it from then on.
void SendNewDisplaySettings(HWND window) {
    HWND content = GeneralPurposeContentOf(window);
    const ProcessHeaderMaker make = ViewManagerInstance().newProcessHeader;
    HGLOBAL block = content && make ? make() : 0;
    if (block) SendMessageA(content, kNewDisplaySettings, static_cast<WPARAM>(block), 0);
}

}  // namespace

void FillParentClientArea(HWND window) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    RECT area{};
    GetClientRect(GetParent(window), &area);
    MoveWindow(window, 0, 0, area.right, area.bottom, TRUE);
}

ProcessHeaderMaker SetProcessHeaderMaker(ProcessHeaderMaker maker) {
    const ProcessHeaderMaker previous = ViewManagerInstance().newProcessHeader;
    ViewManagerInstance().newProcessHeader = maker;
    return previous;
}

LRESULT GeneralPurposeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsPassedToContent(message)) {
        if (HWND content = GeneralPurposeContentOf(window)) SendMessageA(content, message, wParam, lParam);
        return 0;
    }
    const bool mdiChild = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
    const auto byDefault = [&] {
        // The plain general-purpose window (not an MDI child) has no MDI behaviour to fall back on.
        return mdiChild ? DefMDIChildProcA(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
    };
    switch (message) {
    case WM_CREATE: StoreGeneralPurposeRecord(window, reinterpret_cast<const CREATESTRUCTA*>(lParam)); break;
    case WM_DESTROY: OnGeneralPurposeDestroy(window); break;
    case WM_SIZE:
        // The hosted content window fills the client area, however the child was sized.
        if (HWND content = GeneralPurposeContentOf(window)) MoveWindow(content, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        break;
    case WM_SIZING:
        if (GeneralPurposeKindOf(window) == general_kind::Chart)
            if (HWND chart = FindWindowExA(window, 0, kChartWindowClass, nullptr)) SendMessageA(chart, message, wParam, lParam);
        break;
    case WM_QUERYENDSESSION:
        // Only the process diagram leaves the question to the default; every other view may close.
        if (GeneralPurposeKindOf(window) != general_kind::ProcessDiagram) return 1;
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            FillParentClientArea(window);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_MINIMIZE && GeneralPurposeKindOf(window) == general_kind::ProcessDiagram)
            if (HWND content = GeneralPurposeContentOf(window)) SendMessageA(content, kDiagramActivated, 0, 0);
        break;
    case WM_MDIACTIVATE: OnGeneralPurposeActivate(window, static_cast<HWND>(wParam), static_cast<HWND>(lParam)); break;
    default:
        if (message == kRedrawFromData && GeneralPurposeKindOf(window) == general_kind::ResourceChart) {
            if (HWND content = GeneralPurposeContentOf(window)) SendMessageA(content, message, wParam, 0);
            return 0;
        }
        if (message == kNewDisplaySettings && GeneralPurposeKindOf(window) == general_kind::Simulation) {
            SendNewDisplaySettings(window);
            return 0;
        }
        break;
    }
    return byDefault();
}

void ResetViewServicesForTests() {
    PruneViews();
    std::vector<HWND> views = ViewManagerInstance().views;
    for (HWND w : views) DestroyWindow(w);
    ReleaseDefaults();
    ViewManagerInstance() = ViewManagerState{};
}
