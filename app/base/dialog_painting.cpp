// Control frames and samples painted in the dialogs' WM_PAINT. Rectangles of controls are taken in
// screen coordinates and mapped into the dialog's client area. Each frame painter keeps its own
// toggle: every second painting also invalidates the area around list box 401, so that the list's
// frame is redrawn after the list paints itself.
#include "app/base/dialog_painting.h"

#include "app/base/frame_drawing.h"
#include "app/base/library_bitmaps.h"
#include "app/store/repository.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

namespace {

// The id of the control that DrawBitmapPreview paints over; a dialog without it gets no preview.
constexpr int32_t kPreviewControl = 108;

int g_rangeToggle = 0;
int g_listToggle = 0;
int g_pageToggle = 0;

// Returns false when the dialog has no such control and leaves `rect` unset, so callers must
// return before they use it. On success the rectangle is in the dialog's client coordinates, ready
// for its device context.
bool ControlRect(HWND dialog, int32_t id, RECT* rect) {
    HWND control = GetDlgItem(dialog, id);
    if (control == 0) return false;
    GetWindowRect(control, rect);
    MapScreenRectToClient(dialog, rect);
    return true;
}

// The alternation ends what would otherwise be an endless repaint. Invalidating during a painting
// brings on another WM_PAINT; that one finds the toggle at 1, sets it back to 0 and invalidates
// nothing. The toggle flips even when the dialog has no list control.
void ToggleListRepaint(HWND dialog, int& toggle) {
    if (toggle == 0) {
        InvalidateControlArea(dialog, kObjectListControl);
        toggle = 1;
    } else {
        toggle = 0;
    }
}

void DrawListedControlFrames(HDC dc, HWND dialog, const int32_t* ids, int32_t first, int32_t last, int32_t flag,
                             int& toggle) {
    if (flag != 0) {
        RECT client;
        GetClientRect(dialog, &client);
        DrawSunkenFrame(dc, client.left + 3, client.top + 3, client.right - 3, client.bottom - 3);
    }
    if (ids != nullptr) {
        // The test of `i` against 0 guards the array: a negative `first` ends the loop before any
        // id is read.
        for (int32_t i = first; i <= last && i >= 0; ++i) {
            if (ids[i] != 0) DrawControlBevel(dc, dialog, ids[i]);
        }
    }
    ToggleListRepaint(dialog, toggle);
}

}  // namespace

void DrawControlRangeFrames(HDC dc, HWND dialog, int32_t firstId, int32_t lastId, int32_t innerFrame) {
    if (innerFrame != 0) {
        RECT client;
        GetClientRect(dialog, &client);
        DrawSunkenFrame(dc, client.left + 3, client.top + 3, client.right - 3, client.bottom - 3);
    }
    for (int32_t id = firstId; id <= lastId; ++id) DrawControlBevel(dc, dialog, id);
    ToggleListRepaint(dialog, g_rangeToggle);
}

void DrawDialogControlFrames(HDC dc, HWND dialog, const int32_t* ids, int32_t first, int32_t last, int32_t flag) {
    DrawListedControlFrames(dc, dialog, ids, first, last, flag, g_listToggle);
}

void DrawPageControlFrames(HDC dc, HWND page, const int32_t* ids, int32_t first, int32_t last, int32_t flag) {
    DrawListedControlFrames(dc, page, ids, first, last, flag, g_pageToggle);
}

BOOL InvalidateControlArea(HWND dialog, int32_t controlId) {
    RECT r;
    if (!ControlRect(dialog, controlId, &r)) return 0;
    InflateRect(&r, 4, 4);
    return InvalidateRect(dialog, &r, TRUE);
}

void PaintColorSample(HDC dc, HWND dialog, COLORREF colour, int32_t controlId) {
    RECT r;
    if (!ControlRect(dialog, controlId, &r)) return;
    // GDI objects must not be deleted while selected, so the old pen and brush go back into the
    // device context before the brush is deleted. The pen is a stock object and is not deleted.
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    DrawBevelLines(dc, r.left, r.top, r.right, r.bottom);
}

// The bitmap table stays locked while the record is turned into a bitmap, and the code that the
// lock returned is handed back on release. Id 0 returns before anything is locked. The device
// context is needed just for the creation and is released before the table.
HBITMAP LoadLibraryBitmap(HWND window, int32_t libraryId) {
    if (libraryId == 0) return 0;
    int32_t code = LockRepoTable(records::bitmap_table::table.number, 0);
    HDC dc = GetDC(window);
    HBITMAP bitmap = CreateLibraryBitmap(dc, libraryId);
    ReleaseDC(window, dc);
    ReleaseRepoTable(code, records::bitmap_table::table.number, 0);
    return bitmap;
}

void DrawBitmapPreview(HDC dc, HWND dialog, HBITMAP bitmap) {
    RECT r;
    if (!ControlRect(dialog, kPreviewControl, &r)) return;
    if (bitmap != 0) {
        StretchBitmapToDC(dc, bitmap, r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else {
        // The null brush leaves the interior as it is, so an empty preview shows an outline and
        // whatever background was there.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
        SelectObject(dc, oldBrush);
    }
    DrawBevelLines(dc, r.left, r.top, r.right, r.bottom);
}

BOOL UnlockAllLocks(HGLOBAL block) {
    UINT flags = GlobalFlags(block);
    if (flags == GMEM_INVALID_HANDLE) return FALSE;
    BOOL result = FALSE;
    // The count is taken once from the flags, so a block locked three times gets three
    // GlobalUnlock calls. The last one returns FALSE when it brings the count to zero: FALSE is
    // thus the normal result too, not just the answer for an invalid handle.
    for (UINT n = flags & GMEM_LOCKCOUNT; n > 0; --n) result = GlobalUnlock(block);
    return result;
}

int32_t GetFontCharSize(HWND window, int32_t averageWidth) {
    HDC dc = GetDC(window);
    HFONT font = static_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
    // WM_GETFONT answers 0 for a window that uses the system font. Nothing is selected then, and
    // the metrics are those of the font the device context already holds. With a height of 16 and
    // an internal leading of 3 the function returns 13.
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    TEXTMETRICA metrics{};
    GetTextMetrics(dc, &metrics);
    if (old) SelectObject(dc, old);
    ReleaseDC(window, dc);
    return averageWidth ? metrics.tmAveCharWidth : metrics.tmHeight - metrics.tmInternalLeading;
}

int32_t GetSystemCharset() {
    const LCID locale = GetSystemDefaultLCID();
    // These two locales are compared whole because 2052 and 1028 share the primary language number
    // 4, so the switch below could not tell them apart.
    if (locale == 2052) return 134;
    if (locale == 1028) return 136;
    switch (PRIMARYLANGID(static_cast<LANGID>(locale & 0xFFFF))) {
    case 0x11: return 128;  // Japanese
    case 0x12: return 129;  // Korean
    case 0x0D: return 177;  // Hebrew
    case 0x01: return 178;  // Arabic
    default: return 1;
    }
}

BOOL FitDialogHeight(HWND dialog, int32_t selector, int32_t firstId, int32_t secondId) {
    RECT frame{};
    GetWindowRect(dialog, &frame);
    RECT control{};
    GetWindowRect(GetDlgItem(dialog, selector == 5 ? secondId : firstId), &control);
    // Both rectangles are in screen coordinates, which suits a top-level dialog, so nothing is
    // mapped. A dialog whose top is at 100 and whose control ends at 340 becomes 340 + 10 - 100 =
    // 250 pixels high.
    MoveWindow(dialog, frame.left, frame.top, frame.right - frame.left, control.bottom + 10 - frame.top, TRUE);
    return InvalidateRect(dialog, nullptr, TRUE);
}
