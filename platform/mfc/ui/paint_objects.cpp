// The paint objects: pens, brushes and fonts that free their handle with the object, and device
// contexts over the win32 layer's GDI (CPaintDC for WM_PAINT, CClientDC for drawing outside it).
#include "platform/mfc/ui/wnd.h"

#include <string>

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (!object || m_hObject) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = 0;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    return ::DeleteObject(Detach());
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CFont::CreateFontIndirect(const LOGFONTA* font) { return font && Attach(::CreateFontIndirectA(font)); }

BOOL CFont::CreatePointFont(int pointSizeTenths, const char* faceName) {
    LOGFONTA font{};
    HDC screen = ::GetDC(0);
    const int pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(0, screen);
    // Rounded to the nearest pixel, negative: the character height without the leading.
    font.lfHeight = -((pointSizeTenths * pixelsPerInch + 360) / 720);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    if (faceName) {
        size_t i = 0;
        for (; faceName[i] && i + 1 < sizeof(font.lfFaceName); ++i) font.lfFaceName[i] = faceName[i];
        font.lfFaceName[i] = '\0';
    }
    return CreateFontIndirect(&font);
}

HGDIOBJ CDC::SelectObject(CGdiObject* object) { return object ? ::SelectObject(m_hDC, object->m_hObject) : 0; }
HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
BOOL CDC::MoveTo(int x, int y) { return ::MoveToEx(m_hDC, x, y, nullptr); }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    return ::Rectangle(m_hDC, left, top, right, bottom);
}
BOOL CDC::Ellipse(int left, int top, int right, int bottom) { return ::Ellipse(m_hDC, left, top, right, bottom); }
BOOL CDC::TextOut(int x, int y, const char* text, int length) {
    if (!text) return FALSE;
    if (length < 0) length = static_cast<int>(std::char_traits<char>::length(text));
    return ::TextOutA(m_hDC, x, y, text, length);
}
void CDC::FillSolidRect(const RECT& rect, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, &rect, brush);
    ::DeleteObject(brush);
}
int CDC::DrawText(const char* text, RECT* rect, UINT format) { return ::DrawTextA(m_hDC, text, -1, rect, format); }

CPaintDC::CPaintDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : 0) { m_hDC = ::BeginPaint(hwnd_, &m_ps); }
CPaintDC::~CPaintDC() {
    if (m_hDC) ::EndPaint(hwnd_, &m_ps);
}
CClientDC::CClientDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : 0) { m_hDC = ::GetDC(hwnd_); }
CClientDC::~CClientDC() {
    if (m_hDC) ::ReleaseDC(hwnd_, m_hDC);
}
