// The bar-like common controls: tab control "SysTabControl32", progress bar "msctls_progress32",
// tool bar "ToolbarWindow32", status bar "msctls_statusbar32", up-down "msctls_updown32", track bar
// "msctls_trackbar32" and tooltips "tooltips_class32". Like the standard controls, each keeps its
// state in its window procedure, so every message works without a display; a shown control is
// mirrored by a native widget, and what the user does there comes back as the control's
// notifications (WM_NOTIFY with an NMHDR, WM_COMMAND or WM_HSCROLL / WM_VSCROLL).
#pragma once

// commctrl.h includes this header at its end; including it first works as well.
#include "platform/win32/commctrl.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/types.h"

inline constexpr const char* WC_TABCONTROLA = "SysTabControl32";
inline constexpr const char* PROGRESS_CLASSA = "msctls_progress32";
inline constexpr const char* TOOLBARCLASSNAMEA = "ToolbarWindow32";
inline constexpr const char* STATUSCLASSNAMEA = "msctls_statusbar32";
inline constexpr const char* UPDOWN_CLASSA = "msctls_updown32";
inline constexpr const char* TRACKBAR_CLASSA = "msctls_trackbar32";
inline constexpr const char* TOOLTIPS_CLASSA = "tooltips_class32";
inline constexpr const char* WC_TABCONTROL = WC_TABCONTROLA;
inline constexpr const char* PROGRESS_CLASS = PROGRESS_CLASSA;
inline constexpr const char* TOOLBARCLASSNAME = TOOLBARCLASSNAMEA;
inline constexpr const char* STATUSCLASSNAME = STATUSCLASSNAMEA;
inline constexpr const char* UPDOWN_CLASS = UPDOWN_CLASSA;
inline constexpr const char* TRACKBAR_CLASS = TRACKBAR_CLASSA;
inline constexpr const char* TOOLTIPS_CLASS = TOOLTIPS_CLASSA;

// Placement styles shared by tool bars and status bars: they align themselves with the top or
// bottom of their parent's client area, as wide as it, unless told not to.
constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_BOTTOM = 0x0003;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;
constexpr DWORD CCS_NODIVIDER = 0x0040;
constexpr DWORD CCS_VERT = 0x0080;  // a tool bar: buttons one below the other, separators across

// ---- Tab control -----------------------------------------------------------------------------------
// One row of tabs over a display area. The first tab inserted into an empty control becomes the
// selection. A click (or Left / Right) on another tab sends TCN_SELCHANGING, which the parent may
// refuse by answering non-zero, then moves the selection and sends TCN_SELCHANGE. TCM_SETCURSEL
// sends nothing. Deleting the selected tab leaves no selection (-1). Outside the tab row the control
// is transparent to the mouse, so windows placed over its display area get the clicks.
constexpr DWORD TCS_TABS = 0x0000;
constexpr DWORD TCS_SINGLELINE = 0x0000;
constexpr DWORD TCS_BUTTONS = 0x0100;        // the focus tab may differ from the selected one
constexpr DWORD TCS_FOCUSNEVER = 0x8000;     // a click does not take the focus

constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;     // lParam: the image list; returns the previous one
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEMA = TCM_FIRST + 5;         // TRUE / FALSE
constexpr UINT TCM_SETITEMA = TCM_FIRST + 6;         // TRUE / FALSE
constexpr UINT TCM_INSERTITEMA = TCM_FIRST + 7;      // the new index, -1 on failure
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;       // TRUE / FALSE
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;   // TRUE
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;     // TRUE / FALSE
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;       // the selection, -1 for none
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;       // the previous selection, -1 on failure
constexpr UINT TCM_HITTEST = TCM_FIRST + 13;         // the tab under TCHITTESTINFO.pt, -1 for none
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;      // wParam TRUE: display area to window rectangle
constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;     // without TCS_BUTTONS: selects, with notifications
constexpr UINT TCM_HIGHLIGHTITEM = TCM_FIRST + 51;   // lParam LOWORD: on / off; TRUE / FALSE
constexpr UINT TCM_GETITEM = TCM_GETITEMA;
constexpr UINT TCM_SETITEM = TCM_SETITEMA;
constexpr UINT TCM_INSERTITEM = TCM_INSERTITEMA;

constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCIF_STATE = 0x0010;
constexpr DWORD TCIS_BUTTONPRESSED = 0x0001;
constexpr DWORD TCIS_HIGHLIGHTED = 0x0002;

constexpr UINT TCHT_NOWHERE = 0x0001;
constexpr UINT TCHT_ONITEMICON = 0x0002;
constexpr UINT TCHT_ONITEMLABEL = 0x0004;
constexpr UINT TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;

constexpr UINT TCN_FIRST = 0u - 550u;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;    // -551
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;  // -552

// Passed by pointer within one thread and never stored: native pointer-width fields. TCM_GETITEM
// copies the text into pszText, at most cchTextMax - 1 characters and a terminator.
struct TCITEMA {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};
using TCITEM = TCITEMA;
using LPTCITEMA = TCITEMA*;
struct TCHITTESTINFO {
    POINT pt;
    UINT flags = 0;
};

// ---- Progress bar ----------------------------------------------------------------------------------
// Range 0 to 100, position 0 and step 10 to start with; positions are kept inside the range. A
// range whose low end lies above its high end is refused (0). PBM_STEPIT past the high end starts
// again from the low end, carrying the excess over.
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

constexpr UINT PBM_SETRANGE = WM_USER + 1;    // lParam MAKELPARAM(low, high); the previous range
constexpr UINT PBM_SETPOS = WM_USER + 2;      // the previous position
constexpr UINT PBM_DELTAPOS = WM_USER + 3;    // the previous position
constexpr UINT PBM_SETSTEP = WM_USER + 4;     // the previous step
constexpr UINT PBM_STEPIT = WM_USER + 5;      // the previous position
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;  // wParam low, lParam high; the previous range (16-bit words)
constexpr UINT PBM_GETRANGE = WM_USER + 7;    // wParam TRUE: returns the low end, else the high end
constexpr UINT PBM_GETPOS = WM_USER + 8;

struct PBRANGE {
    int iLow = 0;
    int iHigh = 0;
};

// ---- Tool bar --------------------------------------------------------------------------------------
// A row of buttons (a column with CCS_VERT) showing images from the bitmaps added with TB_ADDBITMAP. A click on an enabled
// button sends WM_COMMAND (the command id, lParam the tool bar) to the parent; a check button
// toggles first, and a button of a check group (consecutive TBSTYLE_CHECKGROUP buttons) becomes the
// group's only checked one. With TBSTYLE_TOOLTIPS the tool bar owns a tooltip control whose texts
// the parent gives through WM_NOTIFY TTN_GETDISPINFO (idFrom: the command). Unknown commands make
// the TB_ messages fail: FALSE, 0 from TB_ISBUTTON*, -1 from TB_GETSTATE and TB_COMMANDTOINDEX.
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_FLAT = 0x0800;

constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE TBSTYLE_GROUP = 0x04;
constexpr BYTE TBSTYLE_CHECKGROUP = TBSTYLE_GROUP | TBSTYLE_CHECK;

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;

constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;     // wParam command, lParam LOWORD on / off
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;      // wParam command, lParam LOWORD on / off
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_SETSTATE = WM_USER + 17;        // wParam command, lParam LOWORD the TBSTATE_ bits
constexpr UINT TB_GETSTATE = WM_USER + 18;
constexpr UINT TB_ADDBITMAP = WM_USER + 19;       // wParam images in it (0: as its width holds); first new index, -1
constexpr UINT TB_ADDBUTTONSA = WM_USER + 20;     // wParam count, lParam TBBUTTON array; TRUE / FALSE
constexpr UINT TB_INSERTBUTTONA = WM_USER + 21;   // wParam index (beyond the end: appended)
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;    // wParam index
constexpr UINT TB_GETBUTTON = WM_USER + 23;       // wParam index, lParam TBBUTTON*
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_GETITEMRECT = WM_USER + 29;     // wParam index, lParam RECT*; FALSE for hidden buttons
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;   // lParam MAKELONG(width, height)
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;   // lParam MAKELONG(width, height) of one image
constexpr UINT TB_AUTOSIZE = WM_USER + 33;        // aligns with the parent again
constexpr UINT TB_GETTOOLTIPS = WM_USER + 35;
constexpr UINT TB_SETTOOLTIPS = WM_USER + 36;
constexpr UINT TB_GETBUTTONSIZE = WM_USER + 58;   // MAKELONG(width, height)
constexpr UINT TB_ADDBUTTONS = TB_ADDBUTTONSA;
constexpr UINT TB_INSERTBUTTON = TB_INSERTBUTTONA;

// TBADDBITMAP: with hInst 0, nID is a bitmap handle the caller keeps; otherwise nID is the bitmap
// resource of that instance (LoadBitmap), freed with the tool bar. HINST_COMMCTRL (the system's own
// button images) has no bitmaps here and fails.
constexpr HINSTANCE HINST_COMMCTRL = 0xFFFFFFFFu;
struct TBADDBITMAP {
    HINSTANCE hInst = 0;
    UINT_PTR nID = 0;
};
// For separators, iBitmap is the width in pixels (0: the default of 8); in a column, the height.
struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    BYTE fsState = 0;
    BYTE fsStyle = 0;
    BYTE bReserved[6] = {};
    DWORD_PTR dwData = 0;
    INT_PTR iString = 0;
};
using LPTBBUTTON = TBBUTTON*;

// ---- Status bar ------------------------------------------------------------------------------------
// Parts given by their right edges in client coordinates (-1: up to the right border); one part
// spanning the bar to start with. The first part's text is also the window text. In simple mode the bar
// shows one part with the text set for SB_SIMPLEID. A leading tab centres a part's text, two
// right-align it. Part indexes outside the parts make SB_SETTEXT / SB_GETRECT give FALSE and
// SB_GETTEXT / SB_GETTEXTLENGTH give 0.
constexpr DWORD SBARS_SIZEGRIP = 0x0100;

constexpr UINT SB_SETTEXTA = WM_USER + 1;        // wParam part | SBT_ type, lParam text
constexpr UINT SB_GETTEXTA = WM_USER + 2;        // MAKELONG(length, type)
constexpr UINT SB_GETTEXTLENGTHA = WM_USER + 3;  // MAKELONG(length, type)
constexpr UINT SB_SETPARTS = WM_USER + 4;        // wParam count (1 to 256), lParam int right edges
constexpr UINT SB_GETPARTS = WM_USER + 6;        // wParam room, lParam int*; the number of parts
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
constexpr UINT SB_SIMPLE = WM_USER + 9;          // wParam TRUE: simple mode
constexpr UINT SB_GETRECT = WM_USER + 10;        // wParam part, lParam RECT*
constexpr UINT SB_ISSIMPLE = WM_USER + 14;
constexpr UINT SB_SETTEXT = SB_SETTEXTA;
constexpr UINT SB_GETTEXT = SB_GETTEXTA;
constexpr UINT SB_GETTEXTLENGTH = SB_GETTEXTLENGTHA;

constexpr WPARAM SB_SIMPLEID = 0x00FF;
constexpr WPARAM SBT_NOBORDERS = 0x0100;
constexpr WPARAM SBT_POPOUT = 0x0200;

// A visible status bar child of `parent` showing `text` in its only part (style: WS_CHILD etc.).
HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id);
inline HWND CreateStatusWindow(LONG s, LPCSTR t, HWND p, UINT id) { return CreateStatusWindowA(s, t, p, id); }

// ---- Up-down control -------------------------------------------------------------------------------
// A pair of arrows that move a position within a range (100 down to 0 to start with: "up" always
// moves towards the maximum, which may lie below the minimum). Each step first asks the parent
// with UDN_DELTAPOS (NMUPDOWN; non-zero refuses; iDelta is the change it lets happen), then sets the
// position (clamped, or wrapped with UDS_WRAP), writes it into the buddy window with UDS_SETBUDDYINT
// (thousands separated by "," unless UDS_NOTHOUSANDS) and sends WM_VSCROLL (WM_HSCROLL with
// UDS_HORZ) SB_THUMBPOSITION with the position to the parent; releasing the arrow sends
// SB_ENDSCROLL. UDS_ALIGNRIGHT / UDS_ALIGNLEFT place the control at that edge of its buddy, which
// narrows; UDS_AUTOBUDDY takes the window created just before as the buddy; UDS_ARROWKEYS lets the
// buddy's Up and Down keys step.
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

constexpr int UD_MAXVAL = 0x7FFF;
constexpr int UD_MINVAL = -UD_MAXVAL;

constexpr UINT UDM_SETRANGE = WM_USER + 101;    // lParam MAKELONG(maximum, minimum), 16-bit signed
constexpr UINT UDM_GETRANGE = WM_USER + 102;    // MAKELONG(maximum, minimum)
constexpr UINT UDM_SETPOS = WM_USER + 103;      // lParam LOWORD position; the previous position
constexpr UINT UDM_GETPOS = WM_USER + 104;      // LOWORD position; HIWORD non-zero: the buddy holds no number in range
constexpr UINT UDM_SETBUDDY = WM_USER + 105;    // wParam the buddy; the previous buddy
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;  // wParam minimum, lParam maximum
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;  // wParam int* minimum, lParam int* maximum
constexpr UINT UDM_SETPOS32 = WM_USER + 113;    // lParam position; the previous position
constexpr UINT UDM_GETPOS32 = WM_USER + 114;    // lParam BOOL* set TRUE: the buddy holds no number in range

constexpr UINT UDN_FIRST = 0u - 721u;
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;  // -722

struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};
using LPNMUPDOWN = NMUPDOWN*;

// ---- Track bar -------------------------------------------------------------------------------------
// A slider over a range (0 to 100, line size 1, page size a fifth of the range until one is set).
// Unlike a scroll bar it moves its own thumb and then tells the parent through WM_HSCROLL
// (WM_VSCROLL with TBS_VERT) with a TB_ code, the position in the high word for TB_THUMBTRACK and
// TB_THUMBPOSITION, and its handle in lParam; every action ends with TB_ENDTRACK. TBM_SETPOS and the
// range messages notify nobody; positions are kept inside the range (a maximum below the minimum is
// taken as the minimum).
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_BOTTOM = 0x0000;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;         // wParam redraw, lParam position
constexpr UINT TBM_SETRANGE = WM_USER + 6;       // wParam redraw, lParam MAKELONG(minimum, maximum)
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_GETNUMTICS = WM_USER + 16;    // the ends and the automatic ticks between; 0 with TBS_NOTICKS
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;    // wParam: a tick every that many positions (TBS_AUTOTICKS)
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;   // the previous page size
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;   // the previous line size
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// ---- Tooltips --------------------------------------------------------------------------------------
// A hidden pop-up that knows tools (a window, or a rectangle of one by id) and their texts. Mouse
// messages relayed to it (TTM_RELAYEVENT, or seen directly on tools added with TTF_SUBCLASS) show the
// text of the tool under the mouse at once and hide it when the mouse leaves or a button goes down.
// A tool whose text is LPSTR_TEXTCALLBACK (commctrl.h) asks its window each time with WM_NOTIFY TTN_GETDISPINFO
// (idFrom: the tool's id); the answer may be a text, szText, or a string id with hinst, and with
// TTF_DI_SETITEM it is kept. The shown text is the tooltip window's text, and with the GUI running it
// appears as a toolkit tooltip. Line breaks count only once TTM_SETMAXTIPWIDTH has set a width.
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_DI_SETITEM = 0x8000;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;        // wParam TRUE / FALSE
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;        // TRUE / FALSE; a tool already known is replaced
constexpr UINT TTM_DELTOOLA = WM_USER + 5;
constexpr UINT TTM_NEWTOOLRECTA = WM_USER + 6;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;      // lParam MSG*
constexpr UINT TTM_GETTOOLINFOA = WM_USER + 8;    // TRUE / FALSE; lpszText, when given, gets up to 80 characters
constexpr UINT TTM_GETTEXTA = WM_USER + 11;       // wParam room in lpszText (0: 80)
constexpr UINT TTM_UPDATETIPTEXTA = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_GETCURRENTTOOLA = WM_USER + 15;  // TRUE while a tip is shown (lParam may be null)
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;   // the previous width; -1: one line
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_ADDTOOL = TTM_ADDTOOLA;
constexpr UINT TTM_DELTOOL = TTM_DELTOOLA;
constexpr UINT TTM_NEWTOOLRECT = TTM_NEWTOOLRECTA;
constexpr UINT TTM_GETTOOLINFO = TTM_GETTOOLINFOA;
constexpr UINT TTM_GETTEXT = TTM_GETTEXTA;
constexpr UINT TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTA;
constexpr UINT TTM_GETCURRENTTOOL = TTM_GETCURRENTTOOLA;

constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST - 0;  // -520
constexpr UINT TTN_NEEDTEXTA = TTN_GETDISPINFOA;
constexpr UINT TTN_GETDISPINFO = TTN_GETDISPINFOA;
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTA;

// A tool is the pair (hwnd, uId); with TTF_IDISHWND uId is a window and the tool is all of it.
struct TOOLINFOA {
    UINT cbSize = sizeof(TOOLINFOA);
    UINT uFlags = 0;
    HWND hwnd = 0;
    UINT_PTR uId = 0;
    RECT rect;
    HINSTANCE hinst = 0;
    LPSTR lpszText = nullptr;
    LPARAM lParam = 0;
};
using TOOLINFO = TOOLINFOA;
using TTTOOLINFOA = TOOLINFOA;
using LPTOOLINFOA = TOOLINFOA*;

struct NMTTDISPINFOA {
    NMHDR hdr;
    LPSTR lpszText = nullptr;
    char szText[80] = {};
    HINSTANCE hinst = 0;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};
using NMTTDISPINFO = NMTTDISPINFOA;
using TOOLTIPTEXTA = NMTTDISPINFOA;
using TOOLTIPTEXT = NMTTDISPINFOA;
using LPNMTTDISPINFOA = NMTTDISPINFOA*;
