// The Go To Cell window. Go parses both numbers as the user types numbers elsewhere and sends them
// to the diagram view only when both are whole and not negative; anything else sends nothing. While
// the window lives its keyboard hook gives it Enter, Escape and its own Tab order.
#include "app/frame/go_to_cell_window.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_state.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/process_slots.h"
#include "app/frame/tool_dialog_class.h"
#include "app/repository/process_windows.h"
#include "libs/currency/currency.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/process.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cctype>
#include <iterator>

namespace {

// Keeps one modeless window and one keyboard hook in a single shared state object.
// OpenGoToCellWindow registers the class, then creates the window or sends Go to the one already
// open. GoToCellDlgProc installs the hook when the dialog starts and removes it when the window is
// destroyed. Buttons, menu characters and the hook's keys all arrive as WM_COMMAND in that
// procedure, so GoToDiagramCell is the single path from typed text to the diagram view.
constexpr int kCellTextChars = 99;
constexpr int32_t kCellFrames[] = {go_to_cell_control::X, go_to_cell_control::Y};

const DialogItem kGoToCellItems[] = {
    {.id = IDC_STATIC, .kind = "Static", .caption = "Position"},
    {.id = IDC_STATIC, .kind = "Static", .caption = "X="},
    {.id = go_to_cell_control::X, .kind = "Edit", .style = ES_AUTOHSCROLL},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Y="},
    {.id = go_to_cell_control::Y, .kind = "Edit", .style = ES_AUTOHSCROLL},
    {.id = go_to_cell_control::Go, .kind = "Button", .caption = "&Go", .style = BS_DEFPUSHBUTTON},
    {.id = go_to_cell_control::Cancel, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
};

// A hook of 0 means none is installed; the code tests it before installing or removing one.
struct GoToCellState {
    bool classRegistered = false;
    HWND window = 0;
    HHOOK hook = 0;
    bool shiftDown = false;
};

GoToCellState& CellState() {
    static GoToCellState state;
    return state;
}

const win32::ResetRegistration kResetGoToCell([] {
    GoToCellState& s = CellState();
    // Unhook before the state is overwritten, or the only copy of the handle would be lost while
    // the hook stays installed.
    if (s.hook) UnhookWindowsHookEx(s.hook);
    s = GoToCellState{};
});

void InstallCellHook() {
    GoToCellState& s = CellState();
    // Limited to the calling thread, so keys of other threads never reach it; repeated calls keep
    // the first hook.
    if (!s.hook) s.hook = SetWindowsHookEx(WH_KEYBOARD, GoToCellKeyboardHook, 0, GetCurrentThreadId());
}

bool ParseCellNumber(HWND dialog, int id, double& value) {
    // One extra char holds the terminator, so at most 99 characters are read.
    char text[kCellTextChars + 1] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return _NumConvGet(&value, text, kPlainNumberFormat, 0) != 0;
}

void GoToDiagramCell(HWND dialog) {
    const ProcessWindowsState& w = ProcessWindows();
    if (!w.activeWindow || !IsWindow(w.activeWindow)) return;
    if (GetWindowTextLength(GetDlgItem(dialog, go_to_cell_control::X)) == 0) return;
    double x = 0, y = 0;
    if (!ParseCellNumber(dialog, go_to_cell_control::X, x) || !ParseCellNumber(dialog, go_to_cell_control::Y, y)) return;
    if (x < 0 || y < 0) return;
    // X goes in the low word and Y in the high word: X 12 and Y 5 give 5 * 65536 + 12 = 327692.
    if (HWND view = CurrentDiagramWindow())
        SendMessage(view, kScrollToCellMessage, 0,
                    MAKELPARAM(static_cast<WORD>(static_cast<int32_t>(x)), static_cast<WORD>(static_cast<int32_t>(y))));
}

void PaintGoToCell(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    DrawDialogControlFrames(dc, dialog, kCellFrames, 0, static_cast<int32_t>(std::size(kCellFrames)) - 1, 0);
    EndPaint(dialog, &ps);
}

// Tab order is Go to Cancel and X to Y; every other id, Y and Cancel included, leads to X.
int NextGoToCellControl(int id) {
    if (id == go_to_cell_control::Go) return go_to_cell_control::Cancel;
    if (id == go_to_cell_control::X) return go_to_cell_control::Y;
    return go_to_cell_control::X;
}

void RegisterGoToCellClass() {
    GoToCellState& s = CellState();
    if (s.classRegistered) return;
    RegisterToolDialogClass(kGoToCellClassName, GoToCellDlgProc, kGoToCellTemplate, "Go To Cell Number", kGoToCellItems, std::size(kGoToCellItems));
    s.classRegistered = true;
}

}  // namespace

HWND GoToCellWindowHandle() {
    // The stored handle is checked with IsWindow, so a stale one counts as no window.
    HWND w = CellState().window;
    return w && IsWindow(w) ? w : 0;
}

void OpenGoToCellWindow() {
    RegisterGoToCellClass();
    if (HWND open = GoToCellWindowHandle()) {
        SendMessage(open, WM_COMMAND, go_to_cell_control::Go, 0);
        return;
    }
    // No dialog procedure is passed because the class was registered with GoToCellDlgProc.
    // WM_INITDIALOG runs inside this call and has already stored the same handle.
    CellState().window = CreateDialogParam(GetModuleHandle(nullptr), kGoToCellTemplate, MainFrameWindow(), nullptr, 0);
}

LRESULT GoToCellDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    GoToCellState& s = CellState();
    switch (message) {
    case WM_INITDIALOG:
        s.window = hwnd;
        if (!s.hook) {
            InstallCellHook();
            SetFocus(GetDlgItem(hwnd, go_to_cell_control::X));
        }
        // FALSE tells the dialog manager to leave the focus where it was just set.
        return FALSE;
    case WM_ACTIVATE:
        if (!s.hook && LOWORD(wParam) != WA_CLICKACTIVE) InstallCellHook();
        return 0;
    case WM_KEYDOWN: InstallCellHook(); return 0;
    case WM_DESTROY:
        s.window = 0;
        if (s.hook) UnhookWindowsHookEx(s.hook);
        s.hook = 0;
        return 0;
    case WM_PAINT: PaintGoToCell(hwnd); return 0;
    case WM_MENUCHAR:
        if (std::tolower(LOWORD(wParam)) == 'g') SendMessage(hwnd, WM_COMMAND, go_to_cell_control::Go, 0);
        else if (std::tolower(LOWORD(wParam)) == 'c') SendMessage(hwnd, WM_COMMAND, go_to_cell_control::Cancel, 0);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == go_to_cell_control::Go) GoToDiagramCell(hwnd);
        else if (LOWORD(wParam) == go_to_cell_control::Cancel) DestroyWindow(hwnd);
        return 0;
    default: return DefDlgProc(hwnd, message, wParam, lParam);
    }
}

LRESULT GoToCellKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    GoToCellState& s = CellState();
    HWND dialog = GoToCellWindowHandle();
    HWND focus = GetFocus();
    // The hook sees the whole thread's keys, so it acts only when the focus is on the dialog or a
    // direct child; other keys pass on.
    if (code < 0 || !dialog || !focus || (focus != dialog && GetParent(focus) != dialog))
        return CallNextHookEx(s.hook, code, wParam, lParam);
    // Bit 31 of lParam is set when the key goes up, bit 29 while Alt is held.
    const bool released = (static_cast<uint32_t>(lParam) & 0x80000000u) != 0;
    const bool alt = (static_cast<uint32_t>(lParam) & 0x20000000u) != 0;
    switch (wParam) {
    case VK_ESCAPE:
    case VK_CANCEL: SendMessage(dialog, WM_COMMAND, go_to_cell_control::Cancel, 0); break;
    case VK_RETURN: SendMessage(dialog, WM_COMMAND, go_to_cell_control::Go, 0); break;
    case VK_TAB:
        if (alt || focus == dialog) break;
        // Returning 1 swallows the release, so one Tab stroke moves the focus once, on the press.
        if (released) return 1;
        SetFocus(GetDlgItem(dialog, NextGoToCellControl(GetDlgCtrlID(focus))));
        break;
    case VK_SHIFT: s.shiftDown = !released; return 1;
    default: break;
    }
    return CallNextHookEx(s.hook, code, wParam, lParam);
}
