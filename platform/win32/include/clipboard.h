// The clipboard: formats held as movable global blocks (CF_BITMAP as a bitmap), opened by one window
// at a time, emptied and filled by its owner. While the GUI runs its content is also offered to the
// system clipboard (text with "\n" line ends, image, registered formats as "application/x-procyra-"
// data), and what another program put there reads back as CF_TEXT (active code page, "\r\n"),
// CF_UNICODETEXT (UTF-16), CF_BITMAP or a registered format.
#pragma once

#include "platform/win32/types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_LOCALE = 16;  // a 4-byte block holding the LCID of the text

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// FALSE while another window (or the task, for hwnd 0) holds it open; the same window may open it again.
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();  // FALSE when it is not open
// Frees every format and makes the opener the owner. FALSE when the clipboard is not open.
BOOL EmptyClipboard();
// Puts a block (or, for CF_BITMAP, a bitmap) on the clipboard, which owns it from then on and frees
// it when the format is replaced or the clipboard emptied; the caller must not free it. Returns the
// handle, or 0 when the clipboard is not open or the handle is not a live block or bitmap (the caller
// keeps it then). Opened for no window and emptied, the clipboard takes data and has no owner. A
// handle of 0 (rendering on request) is not supported.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard keeps the handle: read it before CloseClipboard and do not free it. 0 when the
// clipboard is not open or holds no such format. CF_UNICODETEXT is made from CF_TEXT and the other
// way round when only one was put.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// The format after `format` (0: the first) in the order they were put; 0 after the last (last
// error 0) or when the clipboard is not open.
UINT EnumClipboardFormats(UINT format);
// The same name (compared without regard to case) gives the same number, from 0xC000 on; names
// stay registered for the whole run. 0 for a missing or empty name.
UINT RegisterClipboardFormatA(LPCSTR name);
inline UINT RegisterClipboardFormat(LPCSTR name) { return RegisterClipboardFormatA(name); }
// The registered name of a format (characters copied, 0 for a format that is not registered).
int GetClipboardFormatNameA(UINT format, LPSTR buffer, int size);
inline int GetClipboardFormatName(UINT f, LPSTR b, int n) { return GetClipboardFormatNameA(f, b, n); }
// A registered format travels on the system clipboard (and in drags) under this MIME type instead
// of "application/x-procyra-<name>". FALSE for a format that is not registered or an empty type.
BOOL SetClipboardFormatMimeType(UINT format, LPCSTR mimeType);
// The window that emptied the clipboard last; 0 when none, or when another program filled it.
HWND GetClipboardOwner();
