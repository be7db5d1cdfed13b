// Device contexts as handles: window DCs over a window's surface (GetDC, GetWindowDC, a CS_OWNDC
// window's own DC), memory DCs over a selected bitmap, DCs drawing through a QPainter, and the
// screen DC used for measuring; their saved states and drawing attributes.
// A released or unknown DC handle is refused with the documented failure value, never followed.
#include "gdi/gdi_internal.h"

#include "gdi/window_surface.h"
#include "platform/win32/menu.h"
#include "platform/win32/test_reset.h"
#include "user/window_internal.h"

#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>

namespace win32 {
namespace {

void resetDcs() { DcTable().clear(); }
const ResetRegistration kResetDc(resetDcs, ResetOrder::Resources);

DcState freshState(DcKind kind) {
    DcState st;
    st.pen = StockObject(BLACK_PEN);
    st.brush = StockObject(WHITE_BRUSH);
    st.font = StockObject(SYSTEM_FONT);
    if (kind == DcKind::Memory) st.bitmap = DefaultBitmap();
    return st;
}

bool refersTo(const DcState& st, HGDIOBJ h) {
    return st.pen == h || st.brush == h || st.font == h || st.bitmap == h;
}

}  // namespace

HandleTable<DeviceContext>& DcTable() {
    static HandleTable<DeviceContext> table{HandleKind::Dc};
    return table;
}

DeviceContext* FindDc(HDC dc) {
    DeviceContext* d = DcTable().get(dc);
    if (!d) SetLastError(ERROR_INVALID_HANDLE);
    return d;
}

HDC AddDc(std::unique_ptr<DeviceContext> dc) {
    dc->st = freshState(dc->kind);
    HDC h = DcTable().add(std::move(dc));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

void RemoveDc(HDC dc) { DcTable().remove(dc); }

HDC NewWindowDc(HWND hwnd, bool wholeWindow) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Window;
    dc->hwnd = hwnd;
    if (wholeWindow && w->ownFrame) {
        dc->ownFrame = true;  // window coordinates are the frame image's pixels
    } else if (wholeWindow) {
        RECT in = NonClientInsets(w->style, w->exStyle, !(w->style & WS_CHILD) && GetMenu(hwnd) != 0);
        dc->offset = QPoint(-in.left, -in.top);
    }
    return AddDc(std::move(dc));
}

bool ObjectInUse(HGDIOBJ object) {
    bool used = false;
    ForEachDc([&](HDC, DeviceContext& dc) {
        if (refersTo(dc.st, object)) used = true;
        for (const DcState& s : dc.saved)
            if (refersTo(s, object)) used = true;
    });
    return used;
}

HDC DcHoldingBitmap(HBITMAP bitmap) {
    HDC holder = 0;
    ForEachDc([&](HDC h, DeviceContext& dc) {
        if (dc.st.bitmap == bitmap) holder = h;
    });
    return holder;
}

HDC CreatePainterDC(QPainter* painter, HWND hwnd) {
    if (!painter || !painter->device()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    QPaintDevice* device = painter->device();
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Painter;
    dc->hwnd = hwnd;
    dc->painter = painter;
    dc->painterSize = QSize(device->width(), device->height());
    dc->dpiX = device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
    dc->dpiY = device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    bool paged = device->devType() == QInternal::Printer || dynamic_cast<QPagedPaintDevice*>(device) != nullptr;
    dc->technology = paged ? DT_RASPRINTER : DT_RASDISPLAY;
    return AddDc(std::move(dc));
}

void ReleasePainterDC(HDC hdc) {
    DeviceContext* dc = DcTable().get(hdc);
    if (dc && dc->kind == DcKind::Painter) RemoveDc(hdc);
}

}  // namespace win32

using namespace win32;

HDC GetDC(HWND hwnd) {
    if (!hwnd) {
        auto dc = std::make_unique<DeviceContext>();
        dc->kind = DcKind::Screen;
        return AddDc(std::move(dc));
    }
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (w->cls && (w->cls->style & (CS_OWNDC | CS_CLASSDC))) {
        WindowPaint* paint = WindowPaintState(hwnd);
        if (!paint) return 0;
        if (!DcTable().get(paint->ownDc)) {
            paint->ownDc = NewWindowDc(hwnd, false);
            if (DeviceContext* dc = DcTable().get(paint->ownDc)) dc->ownDc = true;
        }
        return paint->ownDc;
    }
    return NewWindowDc(hwnd, false);
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd) return GetDC(0);
    return NewWindowDc(hwnd, true);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    if (clip || (flags & (DCX_EXCLUDERGN | DCX_INTERSECTRGN | DCX_EXCLUDEUPDATE | DCX_INTERSECTUPDATE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!hwnd) return GetDC(0);
    if (flags & DCX_CLIPCHILDREN) return (flags & DCX_WINDOW) ? GetWindowDC(hwnd) : NewWindowDc(hwnd, false);
    if (!FindWindowRecord(hwnd)) return 0;
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Window;
    dc->hwnd = hwnd;
    dc->overlay = true;
    if (flags & DCX_WINDOW) {
        // Window coordinates: the client area's corner lies where the frame ends.
        RECT outer;
        POINT client{0, 0};
        GetWindowRect(hwnd, &outer);
        ClientToScreen(hwnd, &client);
        dc->offset = QPoint(outer.left - client.x, outer.top - client.y);
    }
    return AddDc(std::move(dc));
}

int ReleaseDC(HWND, HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || dc->kind == DcKind::Memory || dc->kind == DcKind::Painter) return 0;
    if (dc->ownDc) {
        dc->sysClip.reset();
        return 1;
    }
    RemoveDc(hdc);
    return 1;
}

HWND WindowFromDC(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    return dc ? dc->hwnd : 0;
}

HDC CreateCompatibleDC(HDC hdc) {
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Memory;
    if (hdc) {
        DeviceContext* like = FindDc(hdc);
        if (!like) return 0;
        dc->dpiX = like->dpiX;
        dc->dpiY = like->dpiY;
        dc->technology = like->technology;
    }
    return AddDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (dc->ownDc) return TRUE;  // a window's own DC lives as long as the window
    RemoveDc(hdc);
    return TRUE;
}

int SaveDC(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->st);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDC) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    int count = static_cast<int>(dc->saved.size());
    int level = savedDC < 0 ? count + savedDC + 1 : savedDC;
    if (level < 1 || level > count) return FALSE;
    dc->st = dc->saved[static_cast<size_t>(level - 1)];
    dc->saved.resize(static_cast<size_t>(level - 1));
    return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.text;
    dc->st.text = PlainColor(color);
    return old;
}

COLORREF GetTextColor(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    return dc ? dc->st.text : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.bk;
    dc->st.bk = PlainColor(color);
    return old;
}

COLORREF GetBkColor(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    return dc ? dc->st.bk : CLR_INVALID;
}

namespace {

// Sets an int attribute when the value lies in [lo, hi]; the previous value, or 0 on failure.
int setRanged(HDC hdc, int DcState::*field, int value, int lo, int hi) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return 0;
    if (value < lo || value > hi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = dc->st.*field;
    dc->st.*field = value;
    return old;
}

int getInt(HDC hdc, int DcState::*field) {
    DeviceContext* dc = FindDc(hdc);
    return dc ? dc->st.*field : 0;
}

}  // namespace

int SetBkMode(HDC hdc, int mode) { return setRanged(hdc, &DcState::bkMode, mode, TRANSPARENT, OPAQUE); }
int GetBkMode(HDC hdc) { return getInt(hdc, &DcState::bkMode); }
int SetROP2(HDC hdc, int mode) { return setRanged(hdc, &DcState::rop2, mode, R2_BLACK, R2_WHITE); }
int GetROP2(HDC hdc) { return getInt(hdc, &DcState::rop2); }
int SetPolyFillMode(HDC hdc, int mode) { return setRanged(hdc, &DcState::polyFill, mode, ALTERNATE, WINDING); }
int GetPolyFillMode(HDC hdc) { return getInt(hdc, &DcState::polyFill); }
int SetStretchBltMode(HDC hdc, int mode) { return setRanged(hdc, &DcState::stretch, mode, BLACKONWHITE, HALFTONE); }
int GetStretchBltMode(HDC hdc) { return getInt(hdc, &DcState::stretch); }

UINT SetTextAlign(HDC hdc, UINT align) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return GDI_ERROR;
    UINT old = dc->st.align;
    dc->st.align = align;
    return old;
}

UINT GetTextAlign(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    return dc ? dc->st.align : GDI_ERROR;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return static_cast<int>(0x80000000u);
    int old = dc->st.charExtra;
    dc->st.charExtra = extra;
    return old;
}

int GetTextCharacterExtra(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    return dc ? dc->st.charExtra : static_cast<int>(0x80000000u);
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->st.brushOrg;
    dc->st.brushOrg = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* point) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !point) return FALSE;
    *point = dc->st.pos;
    return TRUE;
}
