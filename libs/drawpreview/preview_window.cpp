// The window procedure of "PendroClass", the preview control of the drawing options dialog, and
// the exports through which the dialog sizes it and hands it its settings. Every change a click
// makes is written at once into the dialog's record and font table.
#include "libs/drawpreview/drawpreview.h"

#include "libs/drawpreview/opening_transition.h"
#include "libs/drawpreview/preview_layout.h"
#include "libs/drawpreview/preview_paint.h"
#include "libs/drawpreview/preview_settings.h"

#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>
#include <vector>

namespace {

using namespace drawpreview;

constexpr int32_t kBackgroundSelected = 3;

struct PreviewState {
    HWND window = 0;
    PreviewLayout layout = ComputePreviewLayout(0, 0);
    int32_t inputGate = 0;
    bool firstPaintDone = false;
    // The buffers of the latest load: a reloaded or re-allocated set is written where it now lives.
    HostBuffers host;
    PreviewSettings settings;
    int32_t selectedKind = -1;
    int32_t selectedLine = -1;  // 0-2 line kinds, 3 the background
    int32_t highlightedKind = kDecisionParameter;
    HitKind currentHit = HitKind::nothing;
    int32_t currentKind = -1;
    const char* currentCursor = nullptr;
    const char* hoverName = nullptr;  // shown in the panel while nothing is selected
};

PreviewState& State() {
    static PreviewState state;
    return state;
}

// The first paint: silver where the logo would stand, then the finished picture uncovered piece by
// piece by the effect the counter file names; any other letter leaves it for the next repaint.
void PlayOpeningTransition(HDC dc) {
    PreviewState& s = State();
    const char effect = AdvanceOpeningEffect(OpeningEffectFilePath());
    const int32_t W = s.layout.width, H = s.layout.height;
    RECT client{0, 0, W, H};
    HBRUSH silver = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &client, silver);
    DeleteObject(silver);
    s.selectedKind = -1;
    s.selectedLine = -1;
    const std::vector<Box> pieces = OpeningPieces(effect, W, H);
    if (pieces.empty()) return;  // the sample comes with the next repaint
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP picture = CreateCompatibleBitmap(dc, W, H);
    HGDIOBJ old = SelectObject(memory, picture);
    PaintPreview(memory, s.layout, s.settings);
    for (const Box& b : pieces) BitBlt(dc, b.left, b.top, b.right - b.left, b.bottom - b.top, memory, b.left, b.top, SRCCOPY);
    BitBlt(dc, 0, 0, W, H, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
}

bool Same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

void Repaint() {
    if (State().window) InvalidateRect(State().window, nullptr, FALSE);
}

void Deselect() {
    PreviewState& s = State();
    s.selectedKind = -1;
    s.selectedLine = -1;
}

void SelectKind(int32_t kind) {
    PreviewState& s = State();
    const auto taskLike = [](int32_t k) { return k == kTask || k == kJyTask || k == kKroviTask; };
    if (s.selectedKind == kind || (taskLike(kind) && taskLike(s.selectedKind) && (kind == kTask || s.selectedKind == kTask)))
        return;
    s.selectedKind = kind;
    s.selectedLine = -1;
    s.highlightedKind = kind;
    Repaint();
}

void SelectLine(int32_t line) {
    PreviewState& s = State();
    if (s.selectedLine == line) return;
    s.selectedLine = line;
    s.selectedKind = -1;
    Repaint();
}

bool InOptionPanel(int32_t x, int32_t y) {
    const PreviewLayout& l = State().layout;
    return x >= 1 && x <= l.panelWidth && y >= 1 && y <= 30 * l.panelRowHeight;
}

void OnPreviewClick(int32_t x, int32_t y) {
    PreviewState& s = State();
    PreviewSettings& set = s.settings;
    if ((s.selectedKind >= 0 || (s.selectedLine >= 0 && s.selectedLine < kBackgroundSelected)) && InOptionPanel(x, y))
        return;
    switch (s.currentHit) {
    case HitKind::markedArrow:
    case HitKind::unmarkedArrow:
        set.arrowheads = !set.arrowheads;
        WriteBackArrowheads(set, s.host);
        Repaint();
        return;
    case HitKind::statusBar:
        set.statusBarHidden = !set.statusBarHidden;
        WriteBackStatusBar(set, s.host);
        Repaint();
        return;
    case HitKind::toolBar:
        if (Same(s.currentCursor, "toolcur")) {
            set.toolBarPosition = 2;
            WriteBackToolBarPosition(set, s.host);
            Repaint();
            return;
        }
        if (Same(s.currentCursor, "vercur")) {
            set.toolBarPosition = 3;
            WriteBackToolBarPosition(set, s.host);
            s.currentHit = HitKind::nothing;
            s.currentCursor = nullptr;
            Repaint();
            return;
        }
        break;  // the pop-up bar: handled below
    case HitKind::sample: {
        const int32_t kind = KindOfCursor(s.currentCursor);
        if (kind >= 0) {
            SelectKind(kind);
            return;
        }
        break;
    }
    case HitKind::markedLine: SelectLine(kMarkedLine); return;
    case HitKind::unmarkedLine: SelectLine(kUnmarkedLine); return;
    case HitKind::gridLine: SelectLine(kGridLine); return;
    case HitKind::background: SelectLine(kBackgroundSelected); return;
    case HitKind::nothing: break;
    }
    const PreviewLayout& l = s.layout;
    const Box leftBar{l.diagramLeft - 40, l.diagramTop, l.diagramLeft, l.diagramBottom};
    if (set.toolBarPosition == 3 && leftBar.Contains(x, y)) {
        set.toolBarPosition = 1;
        WriteBackToolBarPosition(set, s.host);
    } else {
        Deselect();
    }
    Repaint();
}

bool NothingSelected() { return State().selectedKind < 0 && State().selectedLine < 0; }

void OnMouseMove(int32_t x, int32_t y) {
    PreviewState& s = State();
    const HitResult hit = HitTestSample(s.layout, s.settings, x, y);
    s.currentHit = hit.what;
    s.currentKind = hit.kind;
    s.currentCursor = hit.cursor;
    if (NothingSelected() && !Same(hit.name, s.hoverName) && !(hit.name == nullptr && s.hoverName == nullptr)) {
        s.hoverName = hit.name;
        if (HDC dc = GetDC(s.window)) {
            PaintHoverName(dc, s.layout, s.hoverName);
            ReleaseDC(s.window, dc);
        }
    }
    SetCursor(LoadCursorA(0, IDC_ARROW));
}

}  // namespace

extern "C" HWND* _Wnd_Coords(HWND* window, const int32_t* size) {
    PreviewState& s = State();
    if (size) s.layout = ComputePreviewLayout(size[0], size[1]);
    if (window) *window = s.window;
    return window;
}

extern "C" int32_t _System_to_Dll(uint8_t* record, uint8_t* fonts) {
    PreviewState& s = State();
    ++s.inputGate;
    if (record && fonts) {
        s.host = HostBuffers{record, fonts};
        LoadHostSettings(s.settings, s.host);
    }
    s.selectedKind = -1;
    if (s.selectedLine != kBackgroundSelected) s.selectedLine = -1;
    if (!s.window) return 0;
    return InvalidateRect(s.window, nullptr, FALSE) ? 1 : 0;
}

extern "C" LRESULT _Wnd_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PreviewState& s = State();
    s.window = window;
    switch (message) {
    case WM_CREATE:
        s.firstPaintDone = false;
        s.inputGate = 0;
        s.hoverName = nullptr;
        return 0;
    case WM_DESTROY:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (s.firstPaintDone) {
            PaintPreview(dc, s.layout, s.settings);
        } else {
            s.firstPaintDone = true;
            PlayOpeningTransition(dc);
        }
        if (NothingSelected()) PaintHoverName(dc, s.layout, s.hoverName);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.inputGate >= 2) OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        if (s.inputGate >= 2) OnPreviewClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case kPreviewLockInput:
        s.inputGate = 0;
        return 0;
    case kPreviewUnlockInput:
        s.inputGate = 2;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
