// The owner-drawn style lists: every item holds its value as its data and shows a sample of it,
// framed in the highlight colour while selected.
#include "controls/flowdiagram/style_combos.h"

#include "controls/flowdiagram/flow_module.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"

int CStyleCombo::AddItem(DWORD value) {
    // Owner-drawn lists without strings keep the value as the item itself.
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, static_cast<LPARAM>(value)));
}

void CStyleCombo::MeasureItem(MEASUREITEMSTRUCT* item) { item->itemHeight = 16; }

void CStyleCombo::DrawItem(DRAWITEMSTRUCT* item) {
    HDC dc = item->hDC;
    const RECT all = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    HBRUSH back = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FillRect(dc, &all, back);
    DeleteObject(back);
    if (static_cast<int>(item->itemID) < 0) return;  // the empty field of a list without a selection
    RECT sample{all.left + 2, all.top + 2, all.right - 2, all.bottom - 2};
    DrawSample(dc, sample, static_cast<DWORD>(item->itemData));
}

void CColorCombo::DrawSample(HDC dc, const RECT& rect, DWORD value) {
    HBRUSH fill = CreateSolidBrush(value);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
}

void CPatternCombo::DrawSample(HDC dc, const RECT& rect, DWORD value) {
    HBITMAP pattern = FlowModule().PatternBitmap(static_cast<int>(value));
    HBRUSH fill = pattern ? CreatePatternBrush(pattern) : CreateSolidBrush(0);
    const COLORREF oldText = SetTextColor(dc, 0x000000);
    const COLORREF oldBack = SetBkColor(dc, 0xFFFFFF);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    DeleteObject(fill);
}

void CLineCombo::DrawSample(HDC dc, const RECT& rect, DWORD value) {
    // Styles 0 to 3 are the solid, dashed, dotted and dash-dotted lines; 4 to 6 solid lines of 2, 3
    // and 4 pixels.
    const int style = value <= 3 ? static_cast<int>(value) : PS_SOLID;
    const int width = value <= 3 ? 1 : static_cast<int>(value) - 2;
    HPEN pen = CreatePen(style, width, 0x000000);
    HGDIOBJ old = SelectObject(dc, pen);
    const int y = (rect.top + rect.bottom) / 2;
    MoveToEx(dc, rect.left, y, nullptr);
    LineTo(dc, rect.right, y);
    SelectObject(dc, old);
    DeleteObject(pen);
}
