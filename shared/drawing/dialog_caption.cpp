// The self-painted dialog frame: the caption colours from the system, the ring and caption laid out
// from the system's caption and dialog-frame metrics around the client area.
#include "shared/drawing/dialog_caption.h"

#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

constexpr COLORREF kCaptionGrey = RGB(128, 128, 128);
constexpr COLORREF kCaptionWhite = RGB(255, 255, 255);
constexpr COLORREF kCaptionBlack = RGB(0, 0, 0);

// LineTo leaves out its end point, so a line from 0 to bottom paints its last pixel at bottom - 1.
// The old pen goes back before the delete, because a pen must not be deleted while a context still
// has it selected.
void CaptionLine(HDC dc, COLORREF colour, int x1, int y1, int x2, int y2) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The close box left of the caption: a button face with a cross, one pixel below the caption's top.
void DrawCaptionSystemBox(HDC dc, const RECT& box, const RECT& caption) {
    HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &box, face);
    DeleteObject(face);
    // The strokes keep four pixels from the edges: in a box of {3, 4, 21, 22} the first runs from
    // (7, 8) towards (17, 18), and that end pixel stays unpainted.
    const int inset = 4;
    CaptionLine(dc, kCaptionBlack, box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
    CaptionLine(dc, kCaptionBlack, box.right - inset, box.top + inset, box.left + inset, box.bottom - inset);
    CaptionLine(dc, kCaptionGrey, caption.left + 1, caption.top, caption.left + 1, caption.bottom);
}

void DrawCustomCaption(HDC dc, const RECT& caption, const std::string& title, bool active, const CaptionColors& colours) {
    RECT area = caption;
    HBRUSH fill = CreateSolidBrush(active ? colours.active : colours.inactive);
    FillRect(dc, &area, fill);
    DeleteObject(fill);
    // Without this the title would stand on blocks of the context's background colour instead of
    // on the caption fill.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, active ? colours.activeText : colours.inactiveText);
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawText(dc, title.c_str(), static_cast<int>(title.size()), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CaptionLine(dc, kCaptionGrey, caption.left, caption.top, caption.left, caption.bottom);
}

// Right and bottom are exclusive, so the close box and the caption, which share an edge, never
// both claim a point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

CaptionColors ReadCaptionColors() {
    CaptionColors c;
    c.active = GetSysColor(COLOR_ACTIVECAPTION);
    c.inactive = GetSysColor(COLOR_INACTIVECAPTION);
    c.activeText = GetSysColor(COLOR_CAPTIONTEXT);
    c.inactiveText = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    return c;
}

// With both frame metrics 3, a caption height of 19, a button width of 18 and a client area of 200
// by 100, the result is right 207, bottom 125, inset 4, caption {21, 3, 203, 22} and close box {3,
// 4, 21, 22}. Painting and hit test both call this, so a change here moves the two together.
CustomFrameLayout LayoutCustomDialogFrame(int clientWidth, int clientHeight) {
    const int captionHeight = GetSystemMetrics(SM_CYCAPTION);
    const int frameX = GetSystemMetrics(SM_CXDLGFRAME);
    const int frameY = GetSystemMetrics(SM_CYDLGFRAME);
    const int buttonWidth = GetSystemMetrics(SM_CXSIZE);
    CustomFrameLayout l;
    l.right = 2 * frameX + clientWidth + 1;
    l.bottom = clientHeight + 2 * frameY + captionHeight;
    l.inset = (frameX > frameY ? frameX : frameY) + 1;
    l.caption = RECT{frameX + buttonWidth, frameY, frameX + clientWidth, frameY + captionHeight};
    l.closeBox = RECT{frameX, frameY + 1, frameX + buttonWidth, frameY + captionHeight};
    return l;
}

void DrawCustomDialogFrame(HDC dc, HWND dialog, const std::string& title, bool active, HBRUSH brush) {
    if (!dc) return;
    // The colours are read again at each paint, so a changed system scheme shows the next time the
    // frame is drawn.
    const CaptionColors colours = ReadCaptionColors();
    RECT client;
    GetClientRect(dialog, &client);
    const CustomFrameLayout l = LayoutCustomDialogFrame(client.right, client.bottom);
    // The client area is the dialog's own: no line of the frame is drawn over it.
    const int saved = SaveDC(dc);
    // Both origins are screen points, and their difference places the client area in window
    // coordinates. The clip set from it, the brush origin and the text settings last until
    // RestoreDC, so a return added in between would leave them on the caller's context.
    RECT window{0, 0, 0, 0};
    GetWindowRect(dialog, &window);
    POINT clientOrigin{0, 0};
    ClientToScreen(dialog, &clientOrigin);
    const int clientLeft = clientOrigin.x - window.left, clientTop = clientOrigin.y - window.top;
    ExcludeClipRect(dc, clientLeft, clientTop, clientLeft + client.right, clientTop + client.bottom);

    HRGN ring = CreateRectRgn(0, 0, l.right, l.bottom);
    HRGN inner = CreateRectRgn(l.inset, l.inset, l.right - l.inset, l.bottom - l.inset);
    // Taking the inner rectangle away leaves a band `inset` pixels wide, so the fill does not
    // touch the middle.
    CombineRgn(ring, ring, inner, RGN_DIFF);
    SetBrushOrgEx(dc, clientOrigin.x, clientOrigin.y, nullptr);
    // Neither brush is deleted here: the stock brush needs no deleting and the other one stays the
    // caller's.
    FillRgn(dc, ring, brush ? brush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    DeleteObject(inner);
    DeleteObject(ring);

    const RECT& caption = l.caption;
    DrawCaptionSystemBox(dc, l.closeBox, caption);
    DrawCustomCaption(dc, caption, title, active, colours);

    const int right = l.right;
    const int bottom = l.bottom;
    // The order settles the shared corner pixels: the black right and bottom lines come last and
    // cover the ends of the grey lines at (right - 1, 0) and (0, bottom - 1).
    CaptionLine(dc, kCaptionGrey, 0, 0, 0, bottom);
    CaptionLine(dc, kCaptionGrey, 0, 0, right, 0);
    CaptionLine(dc, kCaptionGrey, right - 2, 1, right - 2, bottom - 1);
    CaptionLine(dc, kCaptionGrey, 1, bottom - 2, right - 1, bottom - 2);
    CaptionLine(dc, kCaptionGrey, caption.left, caption.top, caption.left, caption.bottom);
    CaptionLine(dc, kCaptionWhite, 1, 1, 1, bottom - 2);
    CaptionLine(dc, kCaptionWhite, 1, 1, right - 2, 1);
    CaptionLine(dc, kCaptionWhite, caption.left, caption.bottom, caption.right, caption.bottom);
    CaptionLine(dc, kCaptionWhite, caption.right, caption.top, caption.right, caption.bottom);
    CaptionLine(dc, kCaptionBlack, right - 1, 0, right - 1, bottom);
    CaptionLine(dc, kCaptionBlack, 0, bottom - 1, right, bottom - 1);
    RestoreDC(dc, saved);
}

LRESULT CustomDialogFrameHitTest(HWND dialog, LPARAM screenPoint) {
    RECT window;
    if (!GetWindowRect(dialog, &window)) return HTNOWHERE;
    // These macros keep the sign, which matters on a monitor left of or above the primary one,
    // where screen coordinates are negative.
    const POINT screen{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    if (!Inside(window, screen)) return HTNOWHERE;
    POINT inClient = screen;
    ScreenToClient(dialog, &inClient);
    RECT client;
    GetClientRect(dialog, &client);
    // The client area is tested first and so wins wherever the computed caption or close box would
    // overlap it.
    if (Inside(client, inClient)) return HTCLIENT;
    const CustomFrameLayout l = LayoutCustomDialogFrame(client.right, client.bottom);
    const POINT p{screen.x - window.left, screen.y - window.top};
    if (Inside(l.closeBox, p)) return HTCLOSE;
    if (Inside(l.caption, p)) return HTCAPTION;
    return HTBORDER;
}

std::string FullWindowTitle(HWND window) {
    const int length = GetWindowTextLengthA(window);
    // The length leaves out the closing zero, while GetWindowTextA counts it in the buffer size;
    // hence one character more, cut off again by the resize.
    std::string title(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, title.data(), length + 1);
    title.resize(static_cast<size_t>(length));
    return title;
}

void PaintCustomDialogFrameNow(HWND dialog, bool active, HBRUSH brush) {
    // A window context covers the whole window with its origin at the top-left corner, as the
    // drawing expects, and has to be released after use.
    HDC dc = GetWindowDC(dialog);
    if (!dc) return;
    DrawCustomDialogFrame(dc, dialog, FullWindowTitle(dialog), active, brush);
    ReleaseDC(dialog, dc);
}
