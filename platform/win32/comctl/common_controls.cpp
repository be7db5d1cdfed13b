// The item controls' classes, registered as built-in global classes when the layer loads and again
// after each test reset (like the standard controls), InitCommonControls, and the helpers the item
// controls share: WM_NOTIFY to the parent, text widths for their layouts, modifier flags.
#include "comctl/commctrl_internal.h"

#include "comctl/commctrl_bars_internal.h"

#include "platform/win32/gdi.h"
#include "platform/win32/test_reset.h"

namespace win32 {

namespace {

// Runs just after the window manager's reset has cleared the classes.
const ResetRegistration kResetCommonControls(RegisterItemControlClasses, static_cast<ResetOrder>(1));

[[maybe_unused]] const bool kItemClassesAtLoad = (RegisterItemControlClasses(), true);

}  // namespace

void RegisterItemControlClasses() {
    RegisterGlobalControlClass(kTreeViewClass, TreeViewProcedure(), kControlExtraBytes, CS_DBLCLKS);
    RegisterGlobalControlClass(kListViewClass, ListViewProcedure(), kControlExtraBytes, CS_DBLCLKS);
    RegisterGlobalControlClass(kHeaderClass, HeaderProcedure(), kControlExtraBytes, CS_DBLCLKS);
}

LRESULT SendNotify(HWND control, UINT code, NMHDR* header) {
    HWND parent = GetParent(control);
    if (!parent || !header) return 0;
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(static_cast<UINT>(GetDlgCtrlID(control)));
    header->code = code;
    return SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

int ControlTextWidth(HWND hwnd, const std::string& text) {
    if (text.empty()) return 0;
    HDC dc = GetDC(hwnd);
    if (!dc) return static_cast<int>(text.size()) * 7;
    auto font = static_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    SIZE size;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return size.cx;
}

UINT KeyFlagsNow() {
    UINT flags = 0;
    if (GetKeyState(VK_MENU) < 0) flags |= LVKF_ALT;
    if (GetKeyState(VK_CONTROL) < 0) flags |= LVKF_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0) flags |= LVKF_SHIFT;
    return flags;
}

}  // namespace win32

void InitCommonControls() {
    win32::RegisterItemControlClasses();
    win32::RegisterBarControlClasses();
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    win32::RegisterItemControlClasses();
    win32::RegisterBarControlClasses();
    return TRUE;
}
