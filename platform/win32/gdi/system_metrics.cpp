// System colours (the classic Windows defaults), system metrics (frame, caption, menu and scroll
// bar sizes matching the window manager's non-client insets; the screen from the presentation's
// work area, else 1024 x 768) and the device capabilities of DCs.
#include "gdi/gdi_internal.h"

#include "user/window_internal.h"

#include <algorithm>
#include <cmath>

using namespace win32;

namespace {

// Sizes that NonClientInsets also uses.
constexpr int kThickFrame = 4;
constexpr int kDialogFrame = 3;
constexpr int kBorder = 1;
// The frame and caption sizes feed sums further down, so a change here also moves the derived
// metrics: the least window height, for example, is 19 + 2 * 4 = 27.
constexpr int kCaption = 19;
constexpr int kSmallCaption = 15;
constexpr int kMenu = 19;
constexpr int kEdge = 2;
constexpr int kScroll = 16;

}  // namespace

// The position in the table is the COLOR_* number, so entries may not be reordered or dropped; the
// filler at 25 keeps COLOR_HOTLIGHT at 26.
COLORREF GetSysColor(int index) {
    static const COLORREF colors[] = {
        RGB(192, 192, 192),  // COLOR_SCROLLBAR
        RGB(0, 128, 128),    // COLOR_BACKGROUND
        RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
        RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
        RGB(192, 192, 192),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
        RGB(128, 128, 128),  // COLOR_APPWORKSPACE
        RGB(0, 0, 128),      // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
        RGB(0, 0, 0),        // COLOR_3DDKSHADOW
        RGB(192, 192, 192),  // COLOR_3DLIGHT
        RGB(0, 0, 0),        // COLOR_INFOTEXT
        RGB(255, 255, 225),  // COLOR_INFOBK
        RGB(192, 192, 192),  // 25, unused
        RGB(0, 0, 128),      // COLOR_HOTLIGHT
        RGB(16, 132, 208),   // COLOR_GRADIENTACTIVECAPTION
        RGB(181, 181, 181),  // COLOR_GRADIENTINACTIVECAPTION
        RGB(0, 0, 128),      // COLOR_MENUHILIGHT
        RGB(192, 192, 192),  // COLOR_MENUBAR
    };
    // The table has 31 entries, so 30 is the last valid index. Other indexes give 0, which a
    // caller cannot tell from a colour that is really black.
    if (index < 0 || index >= static_cast<int>(sizeof colors / sizeof colors[0])) return 0;
    return colors[index];
}

// Asks for the work area on each call instead of caching it, so the screen figures follow a change
// of the presentation.
int GetSystemMetrics(int index) {
    RECT screen = ScreenWorkArea();
    // The right and bottom edges lie just outside the area, so plain differences give its size: 0
    // to 1024 is 1024 pixels.
    int cx = screen.right - screen.left, cy = screen.bottom - screen.top;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN: return cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return cy;
    // The client height of a window filling the screen: its caption is taken off, so 768 gives
    // 749.
    case SM_CYFULLSCREEN: return cy - kCaption;
    case SM_XVIRTUALSCREEN: return screen.left;
    case SM_YVIRTUALSCREEN: return screen.top;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return kScroll;
    case SM_CYCAPTION: return kCaption;
    case SM_CYSMCAPTION: return kSmallCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kThickFrame;
    case SM_CXEDGE:
    case SM_CYEDGE: return kEdge;
    case SM_CYMENU: return kMenu;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return kCaption - 1;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return kSmallCaption - 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return kCaption + 2 * kThickFrame;
    case SM_CXMINIMIZED:
    case SM_CXMINSPACING: return 160;
    case SM_CYMINIMIZED:
    // A minimized window is a caption between two dialog frames, less one pixel: 19 + 2 * 3 - 1 =
    // 24.
    case SM_CYMINSPACING: return kCaption + 2 * kDialogFrame - 1;
    case SM_CXMAXIMIZED:
    // A maximized window reaches over the screen by its thick frame on both sides, so 1024 becomes
    // 1032.
    case SM_CXMAXTRACK: return cx + 2 * kThickFrame;
    case SM_CYMAXIMIZED:
    case SM_CYMAXTRACK: return cy + 2 * kThickFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
    case SM_NETWORK: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    // An index not handled above gives 0, which is also a proper answer for some metrics, such as
    // the left edge of the screen.
    default: return 0;
    }
}

// Answers just the work area query, for which `value` must point to a RECT; other actions return
// FALSE and leave `value` untouched.
BOOL SystemParametersInfoA(UINT action, UINT, void* value, UINT) {
    if (action != SPI_GETWORKAREA || value == nullptr) return FALSE;
    *static_cast<RECT*>(value) = ScreenWorkArea();
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return 0;
    // Two separate questions: a painter DC has a size of its own, while the printer technology
    // decides on banding and the physical page.
    bool painter = dc->kind == DcKind::Painter;
    bool printer = dc->technology == DT_RASPRINTER;
    // A DC that is not a painter's reports the whole screen, whatever window or bitmap it draws
    // on.
    int width = painter ? dc->painterSize.width() : GetSystemMetrics(SM_CXSCREEN);
    int height = painter ? dc->painterSize.height() : GetSystemMetrics(SM_CYSCREEN);
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return dc->technology;
    case HORZRES: return width;
    case VERTRES: return height;
    // Pixels to millimetres at 25.4 to the inch, rounded to the nearest: 1024 pixels at 96 dpi are
    // 270.9, so 271.
    case HORZSIZE: return static_cast<int>(std::lround(width * 25.4 / dc->dpiX));
    case VERTSIZE: return static_cast<int>(std::lround(height * 25.4 / dc->dpiY));
    case LOGPIXELSX: return dc->dpiX;
    case LOGPIXELSY: return dc->dpiY;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS:
    case NUMBRUSHES:
    // With 32 bits per pixel the count has no useful limit, which is reported as -1.
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case COLORRES: return 24;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the 36 by 36 aspect: the square root of 2592 is 50.9, rounded to 51.
    case ASPECTXY: return 51;
    case CURVECAPS: return 0x01FF;
    case LINECAPS: return 0x00FE;
    case POLYGONALCAPS: return 0x00FF;
    case TEXTCAPS: return 0x7807;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
               (printer ? RC_BANDING : RC_FLOODFILL);
    // The sheet is never reported smaller than the area printed on: if no physical size is set
    // (0), the printable width stands in. DCs that are not printers give 0.
    case PHYSICALWIDTH: return printer ? std::max(width, dc->physicalSize.width()) : 0;
    case PHYSICALHEIGHT: return printer ? std::max(height, dc->physicalSize.height()) : 0;
    case PHYSICALOFFSETX: return printer ? dc->physicalOffset.x() : 0;
    case PHYSICALOFFSETY: return printer ? dc->physicalOffset.y() : 0;
    default: return 0;
    }
}
