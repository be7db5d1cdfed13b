// GDI: device contexts, pens, brushes, fonts, bitmaps, regions, mapping modes, drawing and text,
// window painting (update regions, WM_PAINT, BeginPaint) and the system colours and metrics.
// Objects and device contexts are 32-bit handles; texts are in the active code page.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

// ---- Window painting -------------------------------------------------------------------------------
// A window's update region collects invalidated parts of its client area; WM_PAINT comes from the
// queue (after posted messages) while it is not empty, and BeginPaint takes it over (validates it).
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);  // hwnd 0: a screen DC for measuring; drawing on it shows nothing
HDC GetWindowDC(HWND hwnd);
// A DC of the window's client area (DCX_WINDOW: of the whole window, in window coordinates). Without
// DCX_CLIPCHILDREN it draws over the window's children as well, on a layer that lies above them and
// keeps what was drawn as a difference from what lies below: exact for drawing that inverts or XORs
// (DSTINVERT, PATINVERT, R2_NOT, R2_XORPEN, ...), which drawing it a second time takes away, as
// tracking lines and rectangles are drawn. The layer stays until so erased. A clip region and the
// region flags are not taken: 0 with ERROR_INVALID_PARAMETER.
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_NORESETATTRS = 0x00000004;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_EXCLUDEUPDATE = 0x00000100;
constexpr DWORD DCX_INTERSECTUPDATE = 0x00000200;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
constexpr DWORD DCX_VALIDATE = 0x00200000;
int ReleaseDC(HWND hwnd, HDC dc);  // 1 when released
HWND WindowFromDC(HDC dc);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);

// ---- Device contexts -------------------------------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);  // a memory DC holding a 1x1 monochrome bitmap until one is selected
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);                   // the saved state's number, 0 on failure
BOOL RestoreDC(HDC dc, int savedDC);  // a number from SaveDC, or -1 for the last one
int GetDeviceCaps(HDC dc, int index);

COLORREF SetTextColor(HDC dc, COLORREF color);  // previous colour, CLR_INVALID on failure
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);  // previous mode, 0 on failure
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);  // previous alignment, GDI_ERROR on failure
UINT GetTextAlign(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);  // previous extra, 0x80000000 on failure
int GetTextCharacterExtra(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* point);

// ---- Mapping modes ---------------------------------------------------------------------------------
int SetMapMode(HDC dc, int mode);  // previous mode, 0 on failure
int GetMapMode(HDC dc);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL GetWindowExtEx(HDC dc, SIZE* size);
BOOL GetViewportExtEx(HDC dc, SIZE* size);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* point);
BOOL GetViewportOrgEx(HDC dc, POINT* point);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL DPtoLP(HDC dc, POINT* points, int count);
BOOL LPtoDP(HDC dc, POINT* points, int count);

// ---- Objects ---------------------------------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);  // the brush keeps a copy of the bitmap's pixels
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HBRUSH GetSysColorBrush(int index);  // a system object: never needs deleting
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirectA(const LOGFONTA* font);
inline HFONT CreateFont(int h, int w, int e, int o, int wt, DWORD i, DWORD u, DWORD s, DWORD cs, DWORD op, DWORD cp,
                        DWORD q, DWORD pf, LPCSTR face) {
    return CreateFontA(h, w, e, o, wt, i, u, s, cs, op, cp, q, pf, face);
}
inline HFONT CreateFontIndirect(const LOGFONTA* f) { return CreateFontIndirectA(f); }
HGDIOBJ GetStockObject(int index);
// Bytes written (or needed when buffer is null), 0 on failure.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
inline int GetObject(HGDIOBJ o, int s, LPVOID b) { return GetObjectA(o, s, b); }
DWORD GetObjectType(HGDIOBJ object);
// The previous object of that kind; for a region the clip region's type. Failure: 0 (HGDI_ERROR
// for a region).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Refuses (FALSE) an object selected into a DC; stock and system objects stay and give TRUE.
BOOL DeleteObject(HGDIOBJ object);

// ---- Drawing ---------------------------------------------------------------------------------------
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);  // the end point itself is not drawn
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);  // right and bottom edges excluded
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// brush may also be a system colour index + 1.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL DrawFocusRect(HDC dc, const RECT* rect);  // drawn by inversion: a second call removes it
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);  // the colour set, CLR_INVALID on failure
COLORREF GetPixel(HDC dc, int x, int y);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL FloodFill(HDC dc, int x, int y, COLORREF border);
BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type);

// ---- Text ------------------------------------------------------------------------------------------
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
// The text's height in logical units (from the rectangle's top to the text's bottom with
// DT_VCENTER / DT_BOTTOM), 0 on failure. count -1: up to the terminating NUL.
int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int count, SIZE* size);
// One line's extent with tabs expanded: to the given stops (logical units, ascending; past the
// last, or with none, every 8 average character widths; one stop: every that many units). Width in
// the low word, height in the high word; 0 on failure.
DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int tabCount, const INT* tabStops);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
int GetTextFaceA(HDC dc, int count, LPSTR face);
BOOL GetCharWidthA(HDC dc, UINT first, UINT last, INT* widths);
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* widths);
inline BOOL TextOut(HDC d, int x, int y, LPCSTR t, int n) { return TextOutA(d, x, y, t, n); }
inline BOOL ExtTextOut(HDC d, int x, int y, UINT o, const RECT* r, LPCSTR t, UINT n, const INT* dx) {
    return ExtTextOutA(d, x, y, o, r, t, n, dx);
}
inline int DrawText(HDC d, LPCSTR t, int n, RECT* r, UINT f) { return DrawTextA(d, t, n, r, f); }
inline BOOL GetTextExtentPoint32(HDC d, LPCSTR t, int n, SIZE* s) { return GetTextExtentPoint32A(d, t, n, s); }
inline BOOL GetTextExtentPoint(HDC d, LPCSTR t, int n, SIZE* s) { return GetTextExtentPointA(d, t, n, s); }
inline DWORD GetTabbedTextExtent(HDC d, LPCSTR t, int n, int c, const INT* s) { return GetTabbedTextExtentA(d, t, n, c, s); }
inline BOOL GetTextMetrics(HDC d, TEXTMETRICA* m) { return GetTextMetricsA(d, m); }
inline int GetTextFace(HDC d, int n, LPSTR f) { return GetTextFaceA(d, n, f); }
inline BOOL GetCharWidth(HDC d, UINT a, UINT b, INT* w) { return GetCharWidthA(d, a, b, w); }
inline BOOL GetCharWidth32(HDC d, UINT a, UINT b, INT* w) { return GetCharWidth32A(d, a, b, w); }

// ---- Font enumeration ------------------------------------------------------------------------------
// With `family` null or empty: one call per font family the system has (the face name, ANSI_CHARSET
// for families that write Latin text, TRUETYPE_FONTTYPE for scalable ones); with a face name (any
// case): one call per style of that family (weight, italic). The font record holds the height and
// average width of the font at the default cell height of 16 and the metrics are those of that
// font on `dc`. A callback answering 0 ends the enumeration. Returns the last callback's answer, 1
// when nothing was reported, 0 for a bad DC or no callback. Without the GUI there are no fonts.
using FONTENUMPROCA = int (*)(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD fontType, LPARAM lParam);
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam);
inline int EnumFontFamilies(HDC d, LPCSTR f, FONTENUMPROCA p, LPARAM l) { return EnumFontFamiliesA(d, f, p, l); }

// ---- Bitmaps ---------------------------------------------------------------------------------------
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop);
// Scan lines copied, 0 on failure. With bits null: fills in the header (and colour table) only.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);
// Bitmap resources: a module registers a bitmap (the bytes of a .bmp file) under its instance and
// name; LoadBitmap finds it there. Broken or truncated bytes give 0 when loaded.
void RegisterBitmapResource(HINSTANCE instance, LPCSTR name, const uint8_t* bmpFileBytes, size_t size);
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
inline HBITMAP LoadBitmap(HINSTANCE i, LPCSTR n) { return LoadBitmapA(i, n); }
// IMAGE_BITMAP only: from a registered resource, or from a .bmp file with LR_LOADFROMFILE.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImage(HINSTANCE i, LPCSTR n, UINT t, int cx, int cy, UINT f) { return LoadImageA(i, n, t, cx, cy, f); }

// ---- Regions and clipping --------------------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);  // region type of the result, ERROR on failure
BOOL EqualRgn(HRGN a, HRGN b);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
int GetRgnBox(HRGN rgn, RECT* rect);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN rgn);
// Clip regions are in device units; the DC keeps a copy. rgn 0 removes the clip region.
int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, RECT* rect);     // logical units
int GetClipRgn(HDC dc, HRGN rgn);       // 1 with a clip region, 0 without, -1 on failure
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// ---- System colours and metrics --------------------------------------------------------------------
COLORREF GetSysColor(int index);  // the classic Windows defaults
int GetSystemMetrics(int index);
// SPI_GETWORKAREA only: the work area (the screen less its panels) in screen coordinates into the
// RECT at `value`; FALSE for any other action.
BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT winIni);
inline BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT winIni) {
    return SystemParametersInfoA(action, param, value, winIni);
}
