// The in-place editor's window: its class, its font and colour, its size that follows the text, and
// the keys that grow it (Enter) or end it (Escape).
#include "controls/flowdiagram/edit_box.h"

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>

// Runs the text editor from the creation of its window to its own deletion. The caller fills
// m_font first, because CreateEditor makes the font from it; m_hFont is the handle made from that
// description and is owned here. Font and size changes rebuild the handle, measure the text again
// and repaint the parent, while typing reaches the same sizing code through OnChildNotify.
// Destroying the window also deletes the object through PostNcDestroy, so no pointer to it may be
// used after that.
const COLORREF kEditorColours[16] = {
    RGB(0x00, 0x00, 0x00), RGB(0x80, 0x00, 0x00), RGB(0x00, 0x80, 0x00), RGB(0x00, 0x00, 0x80),
    RGB(0x00, 0x80, 0x80), RGB(0x80, 0x80, 0x00), RGB(0x80, 0x00, 0x80), RGB(0x80, 0x80, 0x80),
    RGB(0xC0, 0xC0, 0xC0), RGB(0xFF, 0x00, 0x00), RGB(0x00, 0xFF, 0x00), RGB(0x00, 0x00, 0xFF),
    RGB(0xFF, 0xFF, 0x00), RGB(0x00, 0xFF, 0xFF), RGB(0xFF, 0x00, 0xFF), RGB(0xFF, 0xFF, 0xFF),
};

namespace {

constexpr UINT kEditorClassStyle = 131;

// The character set of the platform's system font.
BYTE systemCharSet() {
    LOGFONTA system;
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    return system.lfCharSet;
}

UINT alignmentFlag(uint16_t alignment) {
    switch (alignment) {
    case 0: return DT_LEFT;
    case 1: return DT_CENTER;
    case 2: return DT_RIGHT;
    // Gives the same value as DT_LEFT, so an unknown alignment is measured as left.
    default: return 0;
    }
}

}  // namespace

EditBox::~EditBox() {
    if (m_hFont) DeleteObject(m_hFont);
}

BOOL EditBox::CreateEditor(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA existing;
    // A class name can be registered only once per module, so a second editor has to find the
    // first registration instead of failing on its own.
    if (!GetClassInfoA(instance, kEditorClass, &existing)) {
        WNDCLASSA edit;
        // Starting from the system's edit class carries over its window procedure and extra bytes,
        // which make the new class behave as an edit control.
        if (!GetClassInfoA(instance, "Edit", &edit)) return FALSE;
        edit.style = kEditorClassStyle;
        edit.hbrBackground = 0;
        edit.hInstance = instance;
        edit.lpszClassName = kEditorClass;
        if (!RegisterClassA(&edit)) return FALSE;
    }
    if (!Create(kEditorClass, "", style, rect, parent, id)) return FALSE;
    MakeFont();
    return TRUE;
}

void EditBox::MakeFont() {
    HFONT made = CreateFontIndirectA(&m_font);
    // The window gets the new font before the old one is deleted, because an edit control keeps
    // using the handle it was given and does not copy it.
    if (m_hWnd) SendMessage(WM_SETFONT, made, TRUE);
    if (m_hFont) DeleteObject(m_hFont);
    m_hFont = made;
}

void EditBox::SetEditFont(const LOGFONTA* font) {
    if (font) {
        LOGFONTA chosen = *font;
        chosen.lfCharSet = systemCharSet();
        chosen.lfFaceName[0] = '\0';
        // Saved first, since the next line overwrites the whole description. Weight, italic and
        // the other style fields do come from the chosen font.
        const LONG height = m_font.lfHeight;
        m_font = chosen;
        m_font.lfHeight = height;
        m_font.lfWidth = 0;
    }
    // The order matters: FitToText measures with m_hFont, so the new font must exist before it
    // runs.
    MakeFont();
    FitToText();
    InvalidateUnder();
}

void EditBox::SetEditSize(int points) {
    // A negative height asks GDI for the character height without internal leading: 12 is stored
    // as -12.
    m_font.lfHeight = -points;
    m_font.lfWidth = 0;
    MakeFont();
    FitToText();
    InvalidateUnder();
}

void EditBox::NextColour() {
    // The step counts from m_colourIndex and not from the colour now shown, so setting m_colour
    // alone does not move the cycle. Index 15 goes to 0.
    m_colourIndex = (m_colourIndex + 1) % 16;
    m_colour = kEditorColours[m_colourIndex];
    InvalidateUnder();
}

RECT EditBox::RectInParent() const {
    RECT r{0, 0, 0, 0};
    if (!m_hWnd) return r;
    GetWindowRect(&r);
    HWND parent = ::GetParent(m_hWnd);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(parent, &corners[0]);
    ::ScreenToClient(parent, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void EditBox::InvalidateUnder() {
    if (!m_hWnd) return;
    const RECT r = RectInParent();
    InvalidateRect(::GetParent(m_hWnd), &r, TRUE);
}

void EditBox::FitToText() {
    if (!m_hWnd) return;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, m_hFont);
    const int z = (m_zoom / 10) * 144;
    SetWindowExtEx(dc, 1440, 1440, nullptr);
    SetViewportExtEx(dc, z, z, nullptr);
    CString text;
    GetWindowText(text);
    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT only measures. The rectangle starts at zero, so right and bottom come back as
    // the width of the widest line and the height of all lines.
    DrawTextA(dc, text, text.GetLength(), &measured, alignmentFlag(m_alignment) | DT_EXPANDTABS | DT_CALCRECT);
    SIZE w{0, 0};
    GetTextExtentPoint32A(dc, "W", 1, &w);
    // Held as a point so that LPtoDP can convert it by the same mapping as the text.
    POINT extra{w.cx + 44, 0};
    SelectObject(dc, old);
    LPtoDP(dc, reinterpret_cast<POINT*>(&measured), 2);
    LPtoDP(dc, &extra, 1);
    ::ReleaseDC(m_hWnd, dc);
    // Read before the resize, so the old size is still known when deciding what was uncovered.
    const RECT before = RectInParent();
    // Where units equal pixels, a text of 100 by 16 with a "W" of 11 gives 100 + 11 + 44 = 155 by
    // 19.
    const int width = measured.right + extra.x, height = measured.bottom + 3;
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    // Only shrinking uncovers the parent; a window that grew hides its old area itself.
    if (width < before.right - before.left || height < before.bottom - before.top) {
        RECT uncovered = before;
        InflateRect(&uncovered, 3, 3);
        InvalidateRect(::GetParent(m_hWnd), &uncovered, TRUE);
    }
}

HBRUSH EditBox::CtlColor(HDC dc) const {
    // Has to come before the extents, which GDI ignores in the default text mode.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1440, 1440, nullptr);
    // The zoom counts in whole tens: 100 gives 1440, a scale of one, and 125 gives 12 * 144 =
    // 1728, a scale of 1.2.
    const int z = (m_zoom / 10) * 144;
    SetViewportExtEx(dc, z, z, nullptr);
    SetTextColor(dc, m_colour);
    SetBkMode(dc, OPAQUE);
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

// TRUE means the message is finished and its answer is in result; FALSE lets the edit window
// handle it as well.
BOOL EditBox::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            // The object deletes itself during this call, so no member may be touched afterwards;
            // result belongs to the caller.
            DestroyWindow();  // ends the edit; the view takes what was typed
            *result = 0;
            return TRUE;
        }
        if (wParam == VK_RETURN) {
            // One line taller; the edit window still inserts the line break.
            HDC dc = ::GetDC(m_hWnd);
            HGDIOBJ old = SelectObject(dc, m_hFont);
            SIZE w{0, 0};
            GetTextExtentPoint32A(dc, "W", 1, &w);
            SelectObject(dc, old);
            ::ReleaseDC(m_hWnd, dc);
            RECT r;
            GetWindowRect(&r);
            // A provisional height: the EN_UPDATE that follows the inserted break makes FitToText
            // set the measured size.
            SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top + w.cy + 1, SWP_NOMOVE | SWP_NOZORDER);
        }
        return FALSE;
    case WM_DESTROY: {
        // Fetched before the default handling, so the handle is at hand when the focus is passed
        // on.
        HWND parent = ::GetParent(m_hWnd);
        *result = DefWindowProc(message, wParam, lParam);
        if (parent) ::SetFocus(parent);
        return TRUE;
    }
    case WM_SETFOCUS:
        *result = DefWindowProc(message, wParam, lParam);
        if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
        return TRUE;
    case WM_ERASEBKGND:
        // Nothing is filled: the diagram stays visible under the editor until its text is drawn.
        *result = TRUE;
        return TRUE;
    default: return CEdit::OnWndMsg(message, wParam, lParam, result);
    }
}

BOOL EditBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_COMMAND) return FALSE;
    switch (HIWORD(wParam)) {
    // Sent before the changed text is drawn, so the window already fits when it appears; EN_CHANGE
    // comes after the drawing.
    case EN_UPDATE:
    case EN_MAXTEXT: FitToText(); break;
    case EN_CHANGE: InvalidateUnder(); break;
    case EN_KILLFOCUS: break;  // editing does not end when the focus goes
    default: return FALSE;
    }
    *result = 0;
    return TRUE;
}
