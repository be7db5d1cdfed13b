// Texts of kit elements, scaled with the box they are drawn in.
#include "shared/diagramkit/kit_text.h"

#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"

// Draws a wrapped, centred text whose size follows its box, and picks the font for it. The box
// goes by way of device pixels: it is converted under the caller's mapping, drawn in by one pixel
// on each side, then converted back under a temporary anisotropic mapping that ties logical units
// to the box's width. Mapping, font, colour and background mode are put back at the end. The font
// choice depends on the system's default locale.
void DrawTextInBox(HDC dc, HFONT font, COLORREF colour, const char* text, const RECT& box) {
    if (text == nullptr || text[0] == 0) return;
    SIZE windowExtent{}, viewportExtent{};
    GetWindowExtEx(dc, &windowExtent);
    GetViewportExtEx(dc, &viewportExtent);
    const int oldMode = SetMapMode(dc, MM_ANISOTROPIC);
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    LPtoDP(dc, corners, 2);
    corners[0].x += 1;
    corners[0].y += 1;
    corners[1].x -= 1;
    corners[1].y -= 1;
    const int width = corners[1].x - corners[0].x;
    SetWindowExtEx(dc, 1440, 1440, nullptr);
    // Both axes take the width, so letters keep their proportions. For a width of 200, 2000 pixels
    // span 1440 units and a font 14 units high comes out about 19 pixels high.
    SetViewportExtEx(dc, 10 * width, 10 * width, nullptr);
    DPtoLP(dc, corners, 2);
    RECT area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    LOGFONTA description{};
    HFONT copy = font != 0 && GetObjectA(font, sizeof description, &description) != 0 ? CreateFontIndirectA(&description) : 0;
    HGDIOBJ oldFont = copy != 0 ? SelectObject(dc, copy) : 0;
    const COLORREF oldColour = SetTextColor(dc, colour);
    const int oldBackground = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, -1, &area, DT_CENTER | DT_WORDBREAK);
    if (copy != 0) {
        SelectObject(dc, oldFont);
        DeleteObject(copy);
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldBackground != 0 ? oldBackground : OPAQUE);
    // The extents go back before the mode, as GDI ignores both calls in fixed modes such as
    // MM_TEXT.
    SetWindowExtEx(dc, windowExtent.cx, windowExtent.cy, nullptr);
    SetViewportExtEx(dc, viewportExtent.cx, viewportExtent.cy, nullptr);
    SetMapMode(dc, oldMode != 0 ? oldMode : MM_TEXT);
}

bool KitViewFontsApply() { return GetSystemDefaultLCID() == 1033; }

HFONT CreateKitViewFont(bool systemFaceAtViewSize) {
    if (!KitViewFontsApply()) {
        if (!systemFaceAtViewSize) return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        LOGFONTA system{};
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
        system.lfHeight = 14;
        system.lfWidth = 5;
        return CreateFontIndirectA(&system);
    }
    return CreateFontA(14, 5, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                       VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
}
