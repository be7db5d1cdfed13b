// The window procedure of "PendroClass", the preview control of the drawing options dialog, and
// the exports through which the dialog sizes it and hands it its settings. Every change a click
// makes is written at once into the dialog's record and font table.
#include "libs/drawpreview/drawpreview.h"

#include "libs/drawpreview/opening_transition.h"
#include "libs/drawpreview/option_panel.h"
#include "libs/drawpreview/preview_layout.h"
#include "libs/drawpreview/preview_paint.h"
#include "libs/drawpreview/preview_pictures.h"
#include "libs/drawpreview/preview_settings.h"

#include "platform/win32/common_dialogs.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>
#include <utility>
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
    // What the last hover over the panel found: a shape option (with the record it would give) or
    // a list entry.
    PanelOption candidate;
    PreviewKindRecord candidateRecord;
    LineListHit candidateEntry;
    // The selected kind's options as its panel lays them out, made once per kind and size: the
    // hover runs on every mouse move.
    std::vector<PanelOption> options;
    int32_t optionsKind = -1;
    int32_t optionsWidth = -1, optionsHeight = -1;
    // The library's cursors by name, loaded at a window's first paint.
    std::vector<std::pair<const char*, HCURSOR>> cursors;
    // The colour chooser's custom colours, kept for the life of the process.
    COLORREF customColours[16] = {};
};

PreviewState& State() {
    static PreviewState state;
    return state;
}

PanelSelection Selection() {
    const PreviewState& s = State();
    return PanelSelection{s.selectedKind, s.selectedLine, s.hoverName};
}

constexpr const char* kCursorNames[] = {"markcur",  "unmarkcur",     "markarrowcur", "unmarkarrowcur", "toolcur",
                                        "vercur",   "popcur",        "statuscur",    "entitycur",      "phicur",
                                        "processcur", "subprocesscur", "taskcur",      "subtaskcur",     "jytaskcur",
                                        "krovitaskcur", "paramcur",    "nodecur",      "condcur",        "annotcur",
                                        "rolecur",  "multicur",      "acgrpcur",     "bundcur",        "gridcur",
                                        "backcur"};

void LoadPreviewCursors() {
    PreviewState& s = State();
    for (const auto& loaded : s.cursors) DestroyCursor(loaded.second);
    s.cursors.clear();
    for (const char* name : kCursorNames) s.cursors.emplace_back(name, LoadCursorA(PreviewModule(), name));
}

// The cursor of a hit: the library's cursor of that name, or the arrow.
HCURSOR CursorNamed(const char* name) {
    if (name)
        for (const auto& loaded : State().cursors)
            if (std::strcmp(loaded.first, name) == 0 && loaded.second) return loaded.second;
    return LoadCursorA(0, IDC_ARROW);
}

// The logo stretched over the window on silver.
void PaintLogo(HDC dc, int32_t W, int32_t H) {
    RECT client{0, 0, W, H};
    HBRUSH silver = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &client, silver);
    DeleteObject(silver);
    HBITMAP logo = LoadBitmapA(PreviewModule(), "logo1");
    if (!logo) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, logo);
    StretchBlt(dc, 0, 0, W, H, memory, 0, 0, kLogoWidth, kLogoHeight, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(logo);
}

// The first paint: the logo, then the finished picture uncovered piece by piece by the effect the
// counter file names; any other letter leaves the logo until the next repaint.
void PlayOpeningTransition(HDC dc) {
    PreviewState& s = State();
    const char effect = AdvanceOpeningEffect(OpeningEffectFilePath());
    const int32_t W = s.layout.width, H = s.layout.height;
    RegisterPreviewPictures();
    PaintLogo(dc, W, H);
    LoadPreviewCursors();
    s.selectedKind = -1;
    s.selectedLine = -1;
    const std::vector<Box> pieces = OpeningPieces(effect, W, H);
    if (pieces.empty()) return;  // the sample comes with the next repaint
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP picture = CreateCompatibleBitmap(dc, W, H);
    HGDIOBJ old = SelectObject(memory, picture);
    PaintPreview(memory, s.layout, s.settings, Selection());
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

const std::vector<PanelOption>& SelectedKindOptions() {
    PreviewState& s = State();
    const int32_t kind = s.selectedKind == kJyTask || s.selectedKind == kKroviTask ? kTask : s.selectedKind;
    if (kind != s.optionsKind || s.layout.width != s.optionsWidth || s.layout.height != s.optionsHeight) {
        HDC dc = GetDC(s.window);
        s.options = ShapeOptions(dc, s.layout, kind);
        ReleaseDC(s.window, dc);
        s.optionsKind = kind;
        s.optionsWidth = s.layout.width;
        s.optionsHeight = s.layout.height;
    }
    return s.options;
}

// The new panel slides in over the one on screen: `kind` a shape kind, or `line` a line kind.
struct NewPanel {
    int32_t kind;
    int32_t line;
};

void DrawNewPanel(HDC dc, void* context) {
    const NewPanel& panel = *static_cast<const NewPanel*>(context);
    PreviewState& s = State();
    if (panel.kind >= 0)
        DrawShapeOptionPanel(dc, s.layout, s.settings.Of(panel.kind), panel.kind);
    else
        DrawLineOptionPanel(dc, s.layout, s.settings, panel.line);
}

void Slide(NewPanel panel) {
    PreviewState& s = State();
    if (!s.window || !s.firstPaintDone) return;
    if (HDC dc = GetDC(s.window)) {
        SlideInOptionPanel(dc, s.layout, DrawNewPanel, &panel);
        ReleaseDC(s.window, dc);
    }
}

void SelectKind(int32_t kind) {
    PreviewState& s = State();
    const auto taskLike = [](int32_t k) { return k == kTask || k == kJyTask || k == kKroviTask; };
    if (s.selectedKind == kind || (taskLike(kind) && taskLike(s.selectedKind) && (kind == kTask || s.selectedKind == kTask)))
        return;
    const bool nothingBefore = s.selectedKind < 0 && s.selectedLine < 0;
    const bool entityPair = (kind == kExternalEntity && s.selectedKind == kExternalProcess) ||
                            (kind == kExternalProcess && s.selectedKind == kExternalEntity);
    if (!nothingBefore && !entityPair) Slide(NewPanel{kind, -1});
    s.selectedKind = kind;
    s.selectedLine = -1;
    s.highlightedKind = kind;
    SelectedKindOptions();
    Repaint();
}

void SelectLine(int32_t line) {
    PreviewState& s = State();
    if (s.selectedLine == line) return;
    if (s.selectedKind >= 0 || s.selectedLine >= 0) Slide(NewPanel{-1, line});
    s.selectedLine = line;
    s.selectedKind = -1;
    Repaint();
}

bool InOptionPanel(int32_t x, int32_t y) {
    const PreviewLayout& l = State().layout;
    return x >= 1 && x <= l.panelWidth && y >= 1 && y <= 30 * l.panelRowHeight;
}

// The standard colour dialog on a colour; Cancel leaves it as it was.
void ChooseKindColour(uint32_t& colour) {
    PreviewState& s = State();
    CHOOSECOLORA cc;
    cc.hwndOwner = GetParent(s.window);
    cc.rgbResult = colour;
    cc.lpCustColors = s.customColours;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    ChooseColorA(&cc);
    colour = cc.rgbResult;
}

// The standard font dialog on a caption's font, starting from the system locale's character set;
// the dialog's colour (unchanged after Cancel) becomes the font colour.
void ChooseKindFont(LogicalFont& font, uint32_t& colour) {
    PreviewState& s = State();
    LOGFONTA lf = LogFontFromBytes(font.data());
    lf.lfCharSet = static_cast<BYTE>(LocaleFontCharSet(GetSystemDefaultLCID()));
    CHOOSEFONTA cf;
    cf.hwndOwner = GetParent(s.window);
    cf.lpLogFont = &lf;
    cf.rgbColors = colour;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SELECTSCRIPT;
    ChooseFontA(&cf);
    LogFontToBytes(lf, font.data());
    colour = cf.rgbColors;
}

void OnPanelClick() {
    PreviewState& s = State();
    PreviewSettings& set = s.settings;
    if (s.selectedLine >= 0) {
        ApplyLineEntry(set, s.selectedLine, s.candidateEntry);
        if (s.selectedLine == kBackgroundSelected)
            WriteBackBackground(set, s.host);
        else
            WriteBackLine(set, s.selectedLine, s.host);
        Repaint();
        return;
    }
    const int32_t kind = s.selectedKind;
    if (kind < 0) return;
    PreviewKindRecord& record = set.Of(kind);
    switch (s.candidate.what) {
    case PanelOption::swatch: ChooseKindColour(record.colour); break;
    case PanelOption::upperFont: ChooseKindFont(record.upperFont, record.upperFontColour); break;
    case PanelOption::lowerFont: ChooseKindFont(record.lowerFont, record.lowerFontColour); break;
    case PanelOption::choice: record = s.candidateRecord; break;
    }
    // The external entity and the external process always carry the same settings.
    if (kind == kExternalEntity) set.kinds[kExternalProcess] = record;
    if (kind == kExternalProcess) set.kinds[kExternalEntity] = record;
    WriteBackItemFonts(set, kind, s.host);
    WriteBackShapeItem(set, kind, s.host);
    Repaint();
}

void OnPreviewClick(int32_t x, int32_t y) {
    PreviewState& s = State();
    PreviewSettings& set = s.settings;
    if (s.currentHit == HitKind::panelOption) {
        OnPanelClick();
        return;
    }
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
    case HitKind::panelOption:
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

// The panel's options under the point, when something is selected: kept as the candidate.
bool HoverPanel(int32_t x, int32_t y) {
    PreviewState& s = State();
    if (s.selectedLine >= 0) {
        LineListHit entry;
        if (!HitTestLineLists(s.layout, s.selectedLine, x, y, &entry)) return false;
        s.candidateEntry = entry;
        return true;
    }
    if (s.selectedKind < 0) return false;
    const PanelOption* found = HitTestShapeOptions(SelectedKindOptions(), x, y);
    if (!found) return false;
    s.candidate = *found;
    s.candidateRecord = WithOption(s.settings.Of(s.selectedKind), *found);
    return true;
}

void OnMouseMove(int32_t x, int32_t y) {
    PreviewState& s = State();
    if (HoverPanel(x, y)) {
        s.currentHit = HitKind::panelOption;
        s.currentKind = -1;
        s.currentCursor = nullptr;
        SetCursor(LoadCursorA(0, IDC_CROSS));
        return;
    }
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
    SetCursor(CursorNamed(hit.cursor));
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
            PaintPreview(dc, s.layout, s.settings, Selection());
        } else {
            s.firstPaintDone = true;
            PlayOpeningTransition(dc);
        }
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
