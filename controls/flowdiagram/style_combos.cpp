// The owner-drawn style lists: every item is only its 32-bit value (a colour, a pattern number 0 to
// 31, a line style code 0 to 6) and shows a sample of it in a white box; the selected entry is
// framed in the colour's inverse (colour lists) or orange, a deselected one in its plain colour.
#include "controls/flowdiagram/style_combos.h"

#include "controls/flowdiagram/flow_module.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"

namespace {

constexpr COLORREF kOrange = RGB(255, 192, 0);

void frameWith(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

}  // namespace

int CStyleCombo::AddItem(DWORD value) {
    // Owner-drawn lists without strings keep the value as the item itself.
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, static_cast<LPARAM>(value)));
}

void CStyleCombo::MeasureItem(MEASUREITEMSTRUCT* item) { item->itemHeight = 18; }

void CStyleCombo::DrawItem(DRAWITEMSTRUCT* item) {
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    const DWORD value = static_cast<int>(item->itemID) < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(item->itemData);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    if (item->itemAction & ODA_DRAWENTIRE) {
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        DrawSample(dc, RECT{r.left + 4, r.top + 2, r.right - 4, r.bottom - 2}, value);
    }
    if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        frameWith(dc, r, SelectedFrame(value));
    else if (!selected && (item->itemAction & ODA_SELECT))
        frameWith(dc, r, PlainFrame(value));
}

COLORREF CStyleCombo::SelectedFrame(DWORD) const { return kOrange; }
COLORREF CStyleCombo::PlainFrame(DWORD) const { return 0x000000; }

void CColorCombo::DrawSample(HDC dc, const RECT& rect, DWORD value) {
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    const RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    HBRUSH fill = CreateSolidBrush(value == 0xFFFFFFFFu ? 0xFFFFFF : value);
    FillRect(dc, &inner, fill);
    DeleteObject(fill);
}

COLORREF CColorCombo::SelectedFrame(DWORD value) const {
    return RGB(255 - GetRValue(value), 255 - GetGValue(value), 255 - GetBValue(value));
}

COLORREF CColorCombo::PlainFrame(DWORD value) const { return value; }

void CPatternCombo::DrawSample(HDC dc, const RECT& rect, DWORD value) {
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    const RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    // A monochrome pattern shows in the context's text and background colours.
    HBITMAP pattern = value == 0xFFFFFFFFu ? 0 : FlowModule().PatternBitmap(static_cast<int>(value));
    HBRUSH fill = pattern ? CreatePatternBrush(pattern) : CreateSolidBrush(0xFFFFFF);
    FillRect(dc, &inner, fill);
    DeleteObject(fill);
}

void CLineCombo::DrawSample(HDC dc, const RECT& rect, DWORD value) {
    if (value == 0xFFFFFFFFu) return;
    // Codes 0 to 3: solid, dash, dot and dash-dot lines of 1; 4 to 6 solid lines of 2, 3 and 4.
    const int style = value <= 3 ? static_cast<int>(value) : PS_SOLID;
    const int width = value <= 3 ? 1 : static_cast<int>(value) - 2;
    const RECT line{rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3};
    HPEN pen = CreatePen(style, width, 0x000000);
    HGDIOBJ old = SelectObject(dc, pen);
    const int y = line.top + (line.bottom - line.top) / 2;
    MoveToEx(dc, line.left, y, nullptr);
    LineTo(dc, line.right, y);
    SelectObject(dc, old);
    DeleteObject(pen);
}
