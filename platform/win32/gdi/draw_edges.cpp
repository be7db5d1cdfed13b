// Three-dimensional edges and frame controls in the system colours: DrawEdge (raised, sunken,
// etched and bump borders on chosen sides, flat and mono variants, BF_MIDDLE, BF_ADJUST) and
// DrawFrameControl for push buttons, check boxes, radio buttons, scroll arrows, caption buttons
// and menu marks.
#include "gdi/gdi_internal.h"

#include "platform/win32/window.h"

#include <algorithm>

namespace {

// Paints bevelled borders and control faces from filled strips, small polygons and ellipses.
// DrawFrameControl checks its arguments and picks a painter by control type; those that need a
// bevel call DrawEdge, which lays up to two rings and shrinks a working rectangle after each one.
// Marks are then placed inside the space that is left. Painters work on copies, so the caller's
// rectangle changes only through BF_ADJUST in DrawEdge or DFCS_ADJUSTRECT on a push button.
void line(HDC dc, int l, int t, int r, int b, int color) {
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, GetSysColorBrush(color));
}

// Draws one ring of an edge on the chosen sides and shrinks the rectangle past it.
void ring(HDC dc, RECT& r, UINT flags, int topLeft, int bottomRight) {
    // Strips overlap at the corners and later ones win, so with all sides chosen the top-right and
    // bottom-left pixels take the bottomRight colour.
    if (flags & BF_LEFT) line(dc, r.left, r.top, r.left + 1, r.bottom, topLeft);
    if (flags & BF_TOP) line(dc, r.left, r.top, r.right, r.top + 1, topLeft);
    if (flags & BF_RIGHT) line(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
    if (flags & BF_BOTTOM) line(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    // The rectangle moves only after all four strips are drawn, since each strip spans the full
    // outer size. A side that was not chosen keeps its position.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
}

// A filled polygon in a system colour.
void glyph(HDC dc, const POINT* pts, int count, int color) {
    // Polygon outlines with the pen and fills with the brush, so both need the same colour or the
    // shape would get a border.
    HPEN pen = CreatePen(PS_SOLID, 0, GetSysColor(color));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(color));
    Polygon(dc, pts, count);
    // The old objects go back before the pen is deleted, because a pen must not be deleted while
    // selected. The system colour brush is not ours to delete.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Centres a triangle twice as wide at the base as it is deep, sized to a quarter of the shorter
// side but at least 2. In a 16 x 16 box s is 4, and direction 0 gives (8,6), (4,10), (12,10).
// Directions other than 0, 2 and 3 point down.
void arrow(HDC dc, const RECT& r, int direction, int color) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int s = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    POINT p[3];
    switch (direction) {
    case 0: p[0] = {cx, cy - s / 2}; p[1] = {cx - s, cy + s / 2}; p[2] = {cx + s, cy + s / 2}; break;  // up
    case 2: p[0] = {cx - s / 2, cy}; p[1] = {cx + s / 2, cy - s}; p[2] = {cx + s / 2, cy + s}; break;  // left
    case 3: p[0] = {cx + s / 2, cy}; p[1] = {cx - s / 2, cy - s}; p[2] = {cx - s / 2, cy + s}; break;  // right
    default: p[0] = {cx, cy + s / 2}; p[1] = {cx - s, cy - s / 2}; p[2] = {cx + s, cy - s / 2}; break;  // down
    }
    glyph(dc, p, 3, color);
}

void checkMark(HDC dc, const RECT& r, int color) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // The first three points trace the tick and the last three retrace it backwards two pixels
    // lower, which closes it into a thick stroke. A 10 x 10 box at the origin gives (2,5), (4,7),
    // (8,2), then (8,4), (4,9), (2,7).
    POINT p[6] = {{r.left + w / 5, r.top + h / 2},     {r.left + w * 2 / 5, r.top + h * 7 / 10},
                  {r.left + w * 4 / 5, r.top + h / 4}, {r.left + w * 4 / 5, r.top + h / 4 + 2},
                  {r.left + w * 2 / 5, r.top + h * 7 / 10 + 2}, {r.left + w / 5, r.top + h / 2 + 2}};
    glyph(dc, p, 6, color);
}

void dot(HDC dc, const RECT& r, int color) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int s = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 5);
    HPEN pen = CreatePen(PS_SOLID, 0, GetSysColor(color));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(color));
    // Ellipse leaves out the right and bottom edges of its box, so the extra 1 keeps the dot
    // centred: in a 13-pixel square s is 2 and the box is 5 pixels wide.
    Ellipse(dc, cx - s, cy - s, cx + s + 1, cy + s + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Keeps the mark at the left edge, centred vertically and no larger than 13 pixels. A 100 x 21
// rectangle gives a 13-pixel square starting 4 pixels down.
RECT squareIn(const RECT& r) {
    int side = std::min({r.right - r.left, r.bottom - r.top, 13});
    int top = r.top + (r.bottom - r.top - side) / 2;
    return RECT{r.left, top, r.left + side, top + side};
}

BOOL button(HDC dc, RECT* rect, UINT state) {
    // The low five bits choose the button kind and the higher bits carry state. Push is tested
    // first, then radio; whatever remains is drawn as a check box, whose own kind value is 0.
    UINT kind = state & 0x1F;
    int text = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
    if (kind & DFCS_BUTTONPUSH) {
        RECT r = *rect;
        UINT flags = BF_RECT | BF_MIDDLE | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0);
        // A checked push button looks the same as one held down.
        DrawEdge(dc, &r, (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED, flags);
        if (state & DFCS_ADJUSTRECT) *rect = r;
        return TRUE;
    }
    RECT box = squareIn(*rect);
    if (kind & DFCS_BUTTONRADIO) {
        HPEN pen = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_3DSHADOW));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        int fill = (state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_3DFACE : COLOR_WINDOW;
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(fill));
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        if (state & DFCS_CHECKED) dot(dc, box, text);
        return TRUE;
    }
    // DrawEdge shrinks inner by its two rings, so a 13-pixel box leaves 9 pixels for the fill and
    // the tick.
    RECT inner = box;
    DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
    // The third state is shown as a checked box with a grey field and a grey tick, even when the
    // control is active.
    bool grey = (state & (DFCS_PUSHED | DFCS_INACTIVE)) || ((kind & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED));
    FillRect(dc, &inner, GetSysColorBrush(grey ? COLOR_3DFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED) checkMark(dc, inner, (kind & DFCS_BUTTON3STATE) ? COLOR_GRAYTEXT : text);
    return TRUE;
}

// Shared by caption and scroll. BF_ADJUST makes r come back as the area inside the bevel, which
// the callers use to place their symbol.
void raisedButton(HDC dc, RECT& r, UINT state) {
    UINT flags = BF_RECT | BF_MIDDLE | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0);
    DrawEdge(dc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, flags);
}

BOOL caption(HDC dc, RECT* rect, UINT state) {
    RECT r = *rect;
    raisedButton(dc, r, state);
    int color = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
    int w = r.right - r.left, h = r.bottom - r.top;
    // Cuts a quarter off each side: a 16-pixel face leaves an 8-pixel symbol area.
    RECT g{r.left + w / 4, r.top + h / 4, r.right - w / 4, r.bottom - h / 4};
    switch (state & 0xFF) {
    case DFCS_CAPTIONCLOSE: {
        // The cross is two slanted bars, each 2 pixels wide, one per diagonal.
        POINT a[4] = {{g.left, g.top}, {g.left + 2, g.top}, {g.right, g.bottom}, {g.right - 2, g.bottom}};
        POINT b[4] = {{g.right, g.top}, {g.right - 2, g.top}, {g.left, g.bottom}, {g.left + 2, g.bottom}};
        glyph(dc, a, 4, color);
        glyph(dc, b, 4, color);
        break;
    }
    case DFCS_CAPTIONMIN: line(dc, g.left, g.bottom - 2, g.right, g.bottom, color); break;
    case DFCS_CAPTIONMAX:
        line(dc, g.left, g.top, g.right, g.top + 2, color);
        // The frame is one pixel thick, so the 2-pixel strip drawn just before remains visible as
        // a heavier top edge.
        FrameRect(dc, &g, GetSysColorBrush(color));
        break;
    case DFCS_CAPTIONRESTORE: {
        // Order matters: the rear window is framed first, then the front one is filled with the
        // face colour to hide the part it covers.
        RECT back{g.left + 2, g.top, g.right, g.bottom - 2}, front{g.left, g.top + 2, g.right - 2, g.bottom};
        FrameRect(dc, &back, GetSysColorBrush(color));
        FillRect(dc, &front, GetSysColorBrush(COLOR_3DFACE));
        FrameRect(dc, &front, GetSysColorBrush(color));
        break;
    }
    default: {
        // Any other caption kind gets a question mark. Saving the DC keeps the changes to
        // background mode and text colour from reaching the caller.
        int saved = SaveDC(dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(color));
        DrawTextA(dc, "?", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        RestoreDC(dc, saved);
        break;
    }
    }
    return TRUE;
}

BOOL scroll(HDC dc, RECT* rect, UINT state) {
    RECT r = *rect;
    UINT kind = state & 0xFF;
    if (kind == DFCS_SCROLLSIZEGRIP) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
        // Diagonals run from the bottom edge to the right edge at distances 3, 7, 11 and so on
        // from the corner. Each is a highlight line with a shadow line one pixel nearer the
        // corner; a 16-pixel grip gets four pairs.
        for (int i = 3; i < std::min(r.right - r.left, r.bottom - r.top); i += 4) {
            for (int j = 0; j < 2; ++j) {
                POINT p[2] = {{r.right - i + j, r.bottom}, {r.right, r.bottom - i + j}};
                HPEN pen = CreatePen(PS_SOLID, 0, GetSysColor(j ? COLOR_3DSHADOW : COLOR_3DHILIGHT));
                HGDIOBJ old = SelectObject(dc, pen);
                Polyline(dc, p, 2);
                SelectObject(dc, old);
                DeleteObject(pen);
            }
        }
        return TRUE;
    }
    raisedButton(dc, r, state);
    // Moves the arrow with the pressed face; caption symbols are not shifted this way.
    if (state & DFCS_PUSHED) OffsetRect(&r, 1, 1);
    int color = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
    // The plain scroll kinds already match arrow's direction numbers, so only the combo box kind
    // needs mapping to down.
    int direction = kind == DFCS_SCROLLCOMBOBOX ? 1 : static_cast<int>(kind);
    arrow(dc, r, direction, color);
    return TRUE;
}

// Draws just the mark and leaves the background as it was. An unknown kind returns FALSE with
// nothing drawn.
BOOL menu(HDC dc, RECT* rect, UINT state) {
    switch (state & 0xFF) {
    case DFCS_MENUARROW: arrow(dc, *rect, 3, COLOR_MENUTEXT); break;
    case DFCS_MENUCHECK: checkMark(dc, *rect, COLOR_MENUTEXT); break;
    case DFCS_MENUBULLET: dot(dc, *rect, COLOR_MENUTEXT); break;
    default: return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    if (!win32::FindDc(dc) || !rect) return FALSE;
    RECT r = *rect;
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (outer) {
        // BF_MONO takes precedence over BF_FLAT, and both override raised or sunken shading.
        if (flags & BF_MONO)
            ring(dc, r, flags, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        else if (flags & BF_FLAT)
            ring(dc, r, flags, COLOR_3DSHADOW, COLOR_3DSHADOW);
        else if (outer & BDR_RAISEDOUTER)
            ring(dc, r, flags, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        else
            ring(dc, r, flags, COLOR_3DSHADOW, COLOR_3DHILIGHT);
    }
    // r has already been shrunk by the outer ring, so this one lies directly inside it; without an
    // outer ring it starts at the rectangle's own edge.
    if (inner) {
        if (flags & BF_MONO)
            ring(dc, r, flags, COLOR_WINDOW, COLOR_WINDOW);
        else if (flags & BF_FLAT)
            ring(dc, r, flags, COLOR_3DFACE, COLOR_3DFACE);
        else if (inner & BDR_RAISEDINNER)
            ring(dc, r, flags, COLOR_3DHILIGHT, COLOR_3DSHADOW);
        else
            ring(dc, r, flags, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    // Fills what the rings left. On sides that were not chosen, the fill reaches the original
    // edge.
    if (flags & BF_MIDDLE) FillRect(dc, &r, GetSysColorBrush((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
    if (!win32::FindDc(dc) || !rect) return FALSE;
    switch (type) {
    case DFC_BUTTON: return button(dc, rect, state);
    case DFC_CAPTION: return caption(dc, rect, state);
    case DFC_SCROLL: return scroll(dc, rect, state);
    case DFC_MENU: return menu(dc, rect, state);
    default: return FALSE;
    }
}
