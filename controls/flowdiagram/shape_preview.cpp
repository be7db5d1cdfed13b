// The shape previews of the options sheet's pages and of the text templates editor. The object is
// made from the definition as the view would make it, so the preview shows what a new object of the
// shape looks like; its texts are drawn here (as the word "Text") since the object's own text
// drawing sets a mapping of its own.
#include "controls/flowdiagram/shape_preview.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <cstring>
#include <memory>

namespace {

LRESULT CALLBACK previewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: return TRUE;  // the owner paints the whole item
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_STATIC;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = hwnd;
        item.hDC = dc;
        GetClientRect(hwnd, &item.rcItem);
        SendMessageA(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// A grey arrow of 36 units whose head (8 long, 16 wide) is at `tip`, coming from `tail`.
void drawArrow(HDC dc, POINT tail, POINT tip) {
    const int dx = tip.x > tail.x ? 1 : tip.x < tail.x ? -1 : 0;
    const int dy = tip.y > tail.y ? 1 : tip.y < tail.y ? -1 : 0;
    const POINT base{tip.x - 8 * dx, tip.y - 8 * dy};
    const COLORREF grey = RGB(100, 100, 100);
    HPEN pen = CreatePen(PS_SOLID, 2, grey);
    HBRUSH brush = CreateSolidBrush(grey);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    MoveToEx(dc, tail.x, tail.y, nullptr);
    LineTo(dc, base.x, base.y);
    const POINT head[3] = {tip, {base.x + 8 * dy, base.y + 8 * dx}, {base.x - 8 * dy, base.y - 8 * dx}};
    Polygon(dc, head, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// Beside each allowed side, 7 units off it: the in-arrow pointing in, 8 units before the side's
// middle (left of it, or above), the out-arrow pointing out, 8 units after it.
void drawSideArrows(HDC dc, const RECT& r, uint16_t inSides, uint16_t outSides) {
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    constexpr int kOff = 7, kLength = 36;
    struct Side {
        uint16_t bit;
        POINT near, far;  // on the arrow's line: 7 off the side, and 36 further out
    };
    auto side = [&](uint16_t bit, int shift) -> Side {
        switch (bit) {
        case node_side::kLeft: return {bit, {r.left - kOff, my + shift}, {r.left - kOff - kLength, my + shift}};
        case node_side::kTop: return {bit, {mx + shift, r.top - kOff}, {mx + shift, r.top - kOff - kLength}};
        case node_side::kRight: return {bit, {r.right + kOff, my + shift}, {r.right + kOff + kLength, my + shift}};
        default: return {bit, {mx + shift, r.bottom + kOff}, {mx + shift, r.bottom + kOff + kLength}};
        }
    };
    for (uint16_t bit : {node_side::kLeft, node_side::kTop, node_side::kRight, node_side::kBottom}) {
        if (inSides & bit) {
            const Side in = side(bit, -8);
            drawArrow(dc, in.far, in.near);
        }
        if (outSides & bit) {
            const Side out = side(bit, 8);
            drawArrow(dc, out.near, out.far);
        }
    }
}

// Text `index` of the object as the word "Text" in its template's colour and font (the character
// set of the default GUI font, no face name of its own), aligned as it asks; a note's first text
// word-wrapped into the object less 4 on every side.
void drawPreviewText(HDC dc, CNode& node, int index) {
    NodeText& entry = node.m_texts[index];
    LOGFONTA font = entry.font;
    LOGFONTA gui{};
    if (GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui)) font.lfCharSet = gui.lfCharSet;
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    HFONT made = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(dc, made);
    SetTextColor(dc, entry.color);
    SetBkMode(dc, TRANSPARENT);
    UINT flags = entry.align == 1 ? DT_CENTER : entry.align == 2 ? DT_RIGHT : DT_LEFT;
    RECT box = entry.rect;
    const bool note = node.m_kind == shape_kind::kNote || node.m_kind == shape_kind::kNoteLike;
    if (note && index == 0) {
        box = node.m_rect;
        InflateRect(&box, -4, -4);
        flags |= DT_WORDBREAK;
    } else {
        flags |= DT_SINGLELINE;
    }
    DrawTextA(dc, entry.text, -1, &box, flags | DT_NOCLIP);
    SelectObject(dc, old);
    DeleteObject(made);
}

}  // namespace

void RegisterShapePreviewClass() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA existing;
    if (GetClassInfoA(instance, kShapePreviewClass, &existing)) return;
    WNDCLASSA wc;
    wc.lpfnWndProc = &previewProcedure;
    wc.hInstance = instance;
    wc.lpszClassName = kShapePreviewClass;
    RegisterClassA(&wc);
}

void DrawShapePreview(HDC dc, const RECT& item, const DiagramTemplate& diagram, int slot, CMainView* view,
                      const ShapePreview& how) {
    const int saved = SaveDC(dc);
    const COLORREF background =
        diagram.backgroundColour == 0xFFFFFFFFu ? GetSysColor(COLOR_WINDOW) : diagram.backgroundColour;
    HBRUSH fill = CreateSolidBrush(background);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, item.left + 1, item.top + 1, item.right - 1, item.bottom - 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
    if (slot >= 0 && slot < kShapeSlotCount) {
        IntersectClipRect(dc, item.left + 2, item.top + 2, item.right - 2, item.bottom - 2);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 100, 100, nullptr);
        SetViewportExtEx(dc, how.scale, how.scale, nullptr);
        SetViewportOrgEx(dc, (item.left + item.right) / 2, (item.top + item.bottom) / 2, nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        const ShapeDefinition& shape = diagram.shapes[slot];
        std::unique_ptr<CNode> node;
        if (IsLinkKind(shape.kindFlags)) node = std::make_unique<CNode>(POINT{-50, 0}, POINT{50, 0}, shape.kindFlags, shape, view);
        else node = std::make_unique<CNode>(0, 0, shape.kindFlags, shape, view, 100);
        auto shown = [&how](int i) { return how.texts == kAllPreviewTexts || how.texts == i; };
        // The texts first, as a new object's are laid out: a note grows with its text.
        for (int i = 0; i < node->m_textCount && i < kNodeTextCount; ++i) {
            if (!shown(i)) continue;
            node->m_texts[i].text = "Text";
            node->LayoutText(i, 100, nullptr);
        }
        node->Draw(dc, FALSE, 0);
        if (how.sideArrows && !node->IsLink())
            drawSideArrows(dc, node->m_rect, shape.inSides, shape.outSides);
        for (int i = 0; i < node->m_textCount && i < kNodeTextCount; ++i)
            if (shown(i)) drawPreviewText(dc, *node, i);
    }
    RestoreDC(dc, saved);
}
