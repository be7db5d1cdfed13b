// Icons: the system's stock icons, a module's icons registered from pixels or .bmp bytes, icons
// made from bitmaps, and drawing them on a device context. Icons and cursors share their handles,
// as on Windows: SetCursor and DestroyCursor take an icon, DrawIcon a cursor.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>

// Stock icons, for LoadIcon(0, ...). Shown with the desktop's own message icons while the GUI
// runs, else drawn as simple glyphs.
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline const LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline const LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline const LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);
inline const LPCSTR IDI_WINLOGO = MAKEINTRESOURCE(32517);
inline const LPCSTR IDI_ERROR = IDI_HAND;
inline const LPCSTR IDI_WARNING = IDI_EXCLAMATION;
inline const LPCSTR IDI_INFORMATION = IDI_ASTERISK;

struct ICONINFO {
    BOOL fIcon = TRUE;  // FALSE for a cursor
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    HBITMAP hbmMask = 0;   // monochrome: white where the icon is transparent, black where it shows
    HBITMAP hbmColor = 0;  // the colours (black where transparent); 0: a monochrome icon whose mask
                           // is twice as high, the AND mask above the XOR picture
};

// A module's icon from width x height pixels 0xAARRGGBB, row by row from the top (alpha below 128
// is transparent). FALSE for a null name, a bad size or no pixels.
BOOL RegisterIconResource(HINSTANCE instance, LPCSTR name, int width, int height, const DWORD* argbPixels);
// A module's icon from the bytes of a .bmp file (or a bare DIB); pixels of the colour
// `transparent` (0xFFFFFFFF: none) let the background through. FALSE for bytes that are no bitmap.
BOOL RegisterIconResource(HINSTANCE instance, LPCSTR name, const uint8_t* bmpBytes, size_t size, COLORREF transparent);

// A stock icon (instance 0) or a registered one. Shared: the same handle each time, which
// DestroyIcon leaves alone. 0 with ERROR_RESOURCE_NAME_NOT_FOUND when unknown.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
inline HICON LoadIcon(HINSTANCE i, LPCSTR n) { return LoadIconA(i, n); }
// FALSE with ERROR_INVALID_HANDLE for a handle that is no icon or cursor.
BOOL DestroyIcon(HICON icon);
// A new icon with the same picture (destroyable, also for a shared one); 0 for a bad handle.
HICON CopyIcon(HICON icon);
// New bitmaps of the icon's picture, which the caller deletes.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// An icon (or a cursor, fIcon FALSE) from a mask and a colour bitmap; the bitmaps stay the caller's.
HICON CreateIconIndirect(const ICONINFO* info);

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
// At the icon's standard size (SM_CXICON x SM_CYICON).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// cx / cy 0: the icon's own size, or with DI_DEFAULTSIZE the standard one. A brush first fills the
// rectangle. DI_NORMAL draws the icon over the background, DI_IMAGE its colours alone (black where
// it is transparent), DI_MASK the mask alone (black where the icon shows). `step` is ignored.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFreeBrush, UINT flags);
