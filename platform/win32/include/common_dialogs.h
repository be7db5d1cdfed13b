// The common dialogs: open and save file names, colour, font and folder choice. Each call builds a
// request for the presenter (presenter.h), which shows the dialog (Qt while the GUI runs) or answers
// from a script in tests, and writes the answer back as the Windows calls do. Paths are handed out in
// Windows form (backslashes), as GetCurrentDirectoryA gives them. Hook procedures receive
// WM_INITDIALOG (lParam: the caller's structure) on a hidden dialog standing for the real one.
#pragma once

#include "platform/win32/gdi.h"
#include "platform/win32/types.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// ---- File names ------------------------------------------------------------------------------------
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// Passed within one thread and never stored: native pointers as on 64-bit Windows.
struct OPENFILENAMEA {
    DWORD lStructSize = sizeof(OPENFILENAMEA);
    HWND hwndOwner = 0;
    HINSTANCE hInstance = 0;
    LPCSTR lpstrFilter = nullptr;  // "Org Files (*.org)\0*.org\0\0": text, patterns (';'), ...
    LPSTR lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;  // 1-based; in: the filter shown, out: the filter used
    LPSTR lpstrFile = nullptr;  // in: the name proposed (a pattern filters the list), out: the path
    DWORD nMaxFile = 0;
    LPSTR lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    LPCSTR lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
    void* pvReserved = nullptr;
    DWORD dwReserved = 0;
    DWORD FlagsEx = 0;
};
using OPENFILENAME = OPENFILENAMEA;
using LPOPENFILENAMEA = OPENFILENAMEA*;

// TRUE with the path in lpstrFile; FALSE when cancelled (CommDlgExtendedError 0) or on failure.
// Without OFN_NOCHANGEDIR the current directory becomes the chosen file's folder.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
inline BOOL GetOpenFileName(OPENFILENAMEA* o) { return GetOpenFileNameA(o); }
inline BOOL GetSaveFileName(OPENFILENAMEA* o) { return GetSaveFileNameA(o); }

// ---- Colours ---------------------------------------------------------------------------------------
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SHOWHELP = 0x00000008;
constexpr DWORD CC_ENABLEHOOK = 0x00000010;
constexpr DWORD CC_ENABLETEMPLATE = 0x00000020;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLORA {
    DWORD lStructSize = sizeof(CHOOSECOLORA);
    HWND hwndOwner = 0;
    HWND hInstance = 0;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;  // 16 colours, updated when the dialog ends with OK
    DWORD Flags = 0;
    LPARAM lCustData = 0;
    LPCCHOOKPROC lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
};
using CHOOSECOLOR = CHOOSECOLORA;
BOOL ChooseColorA(CHOOSECOLORA* cc);
inline BOOL ChooseColor(CHOOSECOLORA* c) { return ChooseColorA(c); }

// ---- Fonts -----------------------------------------------------------------------------------------
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_SHOWHELP = 0x00000004;
constexpr DWORD CF_ENABLEHOOK = 0x00000008;
constexpr DWORD CF_ENABLETEMPLATE = 0x00000010;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_USESTYLE = 0x00000080;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_APPLY = 0x00000200;
constexpr DWORD CF_SCRIPTSONLY = 0x00000400;
constexpr DWORD CF_NOVECTORFONTS = 0x00000800;
constexpr DWORD CF_NOSIMULATIONS = 0x00001000;
constexpr DWORD CF_LIMITSIZE = 0x00002000;
constexpr DWORD CF_FIXEDPITCHONLY = 0x00004000;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
constexpr DWORD CF_SCALABLEONLY = 0x00020000;
constexpr DWORD CF_TTONLY = 0x00040000;
constexpr DWORD CF_SELECTSCRIPT = 0x00400000;
constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;
constexpr DWORD CF_NOVERTFONTS = 0x01000000;

constexpr WORD BOLD_FONTTYPE = 0x0100;
constexpr WORD ITALIC_FONTTYPE = 0x0200;
constexpr WORD REGULAR_FONTTYPE = 0x0400;
constexpr WORD SCREEN_FONTTYPE = 0x2000;
constexpr WORD PRINTER_FONTTYPE = 0x4000;

struct CHOOSEFONTA {
    DWORD lStructSize = sizeof(CHOOSEFONTA);
    HWND hwndOwner = 0;
    HDC hDC = 0;
    LOGFONTA* lpLogFont = nullptr;  // in (CF_INITTOLOGFONTSTRUCT) and out
    INT iPointSize = 0;             // out: tenths of a point
    DWORD Flags = 0;
    COLORREF rgbColors = 0;         // in and out with CF_EFFECTS
    LPARAM lCustData = 0;
    LPCFHOOKPROC lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
    HINSTANCE hInstance = 0;
    LPSTR lpszStyle = nullptr;
    WORD nFontType = 0;
    INT nSizeMin = 0;  // points, with CF_LIMITSIZE
    INT nSizeMax = 0;
};
using CHOOSEFONT = CHOOSEFONTA;
// The LOGFONT receives the face, a height of -(points at 96 dots per inch), weight, italic, the
// effects (CF_EFFECTS) and the character set.
BOOL ChooseFontA(CHOOSEFONTA* cf);
inline BOOL ChooseFont(CHOOSEFONTA* c) { return ChooseFontA(c); }

// ---- Folders ---------------------------------------------------------------------------------------
// An item id list is a handle issued here for a chosen folder; ILFree releases it.
using LPITEMIDLIST = uint32_t;
using LPCITEMIDLIST = uint32_t;
using PIDLIST_ABSOLUTE = uint32_t;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
constexpr UINT BIF_STATUSTEXT = 0x0004;
constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_VALIDATE = 0x0020;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

// Messages of the folder dialog: to the callback, and from it to the dialog window.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_SETSTATUSTEXTA = 0x0400 + 100;
constexpr UINT BFFM_ENABLEOK = 0x0400 + 101;
constexpr UINT BFFM_SETSELECTIONA = 0x0400 + 102;  // wParam TRUE: lParam is a path
constexpr UINT BFFM_SETSELECTION = BFFM_SETSELECTIONA;

struct BROWSEINFOA {
    HWND hwndOwner = 0;
    LPCITEMIDLIST pidlRoot = 0;  // 0: the whole file system
    LPSTR pszDisplayName = nullptr;  // MAX_PATH bytes: receives the chosen folder's name
    LPCSTR lpszTitle = nullptr;
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};
using BROWSEINFO = BROWSEINFOA;
// The chosen folder as an item id list, 0 when cancelled. The callback gets BFFM_INITIALIZED and may
// answer with BFFM_SETSELECTION to choose the folder shown first.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* bi);
inline LPITEMIDLIST SHBrowseForFolder(BROWSEINFOA* b) { return SHBrowseForFolderA(b); }
// Writes the folder's path (Windows form, at most MAX_PATH bytes with the terminator).
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path);
inline BOOL SHGetPathFromIDList(LPCITEMIDLIST p, LPSTR s) { return SHGetPathFromIDListA(p, s); }
void ILFree(LPITEMIDLIST pidl);

// ---- Errors ----------------------------------------------------------------------------------------
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD CFERR_NOFONTS = 0x2001;
constexpr DWORD CFERR_MAXLESSTHANMIN = 0x2002;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
// The reason the last common dialog of the thread failed; 0 after a success or a cancel.
DWORD CommDlgExtendedError();
