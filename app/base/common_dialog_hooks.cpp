// The common-dialog hooks. The caption is painted by the program: the frame ring is filled with the
// dialog brush, the caption bar in the system caption colours with the title centred, a close box
// left of it, and grey, white and black border lines. A title set while the dialog is open is
// drawn after the system has stored it (WM_NCPAINT posted).
#include "app/base/common_dialog_hooks.h"

#include "app/base/dialog_painting.h"
#include "app/base/help_bar.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cctype>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr int32_t kFontFrames[] = {1136, 1137, 1138, 1139, 1040, 1041, 0};
constexpr int32_t kFileFrames[] = {1120, 1121, 1136, 1137, 1152, 0};
constexpr int32_t kColorFrames[] = {702, 703, 704, 705, 706, 707, 708, 709, 710, 720, 721, 718, 719, 0};
constexpr int32_t kOpenHelpId = 11;
constexpr int32_t kSaveHelpId = 10;
constexpr UINT kColorOkMessage = 1034;
constexpr COLORREF kBorderGrey = RGB(128, 128, 128);
constexpr COLORREF kBorderWhite = RGB(255, 255, 255);
constexpr COLORREF kBorderBlack = RGB(0, 0, 0);

struct CommonDialogHookState {
    HBRUSH dialogBrush = 0;
    bool lastActive = false;
};

CommonDialogHookState& HookState() {
    static CommonDialogHookState state;
    return state;
}

const win32::ResetRegistration kResetCommonDialogHooks([] { HookState() = CommonDialogHookState{}; });

std::string FullDialogTitle(HWND dialog) {
    const int length = GetWindowTextLength(dialog);
    std::string title(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(dialog, title.data(), length + 1);
    title.resize(static_cast<size_t>(length));
    return title;
}

std::string LowerCaseText(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void CaptionLine(HDC dc, COLORREF colour, int x1, int y1, int x2, int y2) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The close box left of the caption: a button face with a cross, one pixel below the caption's top.
void DrawCaptionSystemBox(HDC dc, const RECT& caption, int buttonWidth) {
    RECT box{caption.left - buttonWidth, caption.top + 1, caption.left, caption.bottom};
    HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &box, face);
    DeleteObject(face);
    const int inset = 4;
    CaptionLine(dc, kBorderBlack, box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
    CaptionLine(dc, kBorderBlack, box.right - inset, box.top + inset, box.left + inset, box.bottom - inset);
    CaptionLine(dc, kBorderGrey, caption.left + 1, caption.top, caption.left + 1, caption.bottom);
}

void DrawCustomCaption(HDC dc, const RECT& caption, const std::string& title, bool active, const CaptionColors& colours) {
    RECT area = caption;
    HBRUSH fill = CreateSolidBrush(active ? colours.active : colours.inactive);
    FillRect(dc, &area, fill);
    DeleteObject(fill);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, active ? colours.activeText : colours.inactiveText);
    DrawText(dc, title.c_str(), static_cast<int>(title.size()), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CaptionLine(dc, kBorderGrey, caption.left, caption.top, caption.left, caption.bottom);
}

void DrawCustomDialogFrame(HWND dialog, const std::string& title, bool active) {
    const CaptionColors colours = ReadCaptionColors();
    const int captionHeight = GetSystemMetrics(SM_CYCAPTION);
    const int frameX = GetSystemMetrics(SM_CXDLGFRAME);
    const int frameY = GetSystemMetrics(SM_CYDLGFRAME);
    const int buttonWidth = GetSystemMetrics(SM_CXSIZE);
    RECT client;
    GetClientRect(dialog, &client);
    const int w = client.right;
    const int h = client.bottom;
    HDC dc = GetWindowDC(dialog);
    if (!dc) return;

    const int right = 2 * frameX + w + 1;
    const int bottom = h + 2 * frameY + captionHeight;
    const int inset = (frameX > frameY ? frameX : frameY) + 1;
    HRGN ring = CreateRectRgn(0, 0, right, bottom);
    HRGN inner = CreateRectRgn(inset, inset, right - inset, bottom - inset);
    CombineRgn(ring, ring, inner, RGN_DIFF);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    HBRUSH brush = HookState().dialogBrush ? HookState().dialogBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    FillRgn(dc, ring, brush);
    DeleteObject(inner);
    DeleteObject(ring);

    const RECT caption{frameX + buttonWidth, frameY, frameX + w, frameY + captionHeight};
    DrawCaptionSystemBox(dc, caption, buttonWidth);
    DrawCustomCaption(dc, caption, title, active, colours);

    CaptionLine(dc, kBorderGrey, 0, 0, 0, bottom);
    CaptionLine(dc, kBorderGrey, 0, 0, right, 0);
    CaptionLine(dc, kBorderGrey, right - 2, 1, right - 2, bottom - 1);
    CaptionLine(dc, kBorderGrey, 1, bottom - 2, right - 1, bottom - 2);
    CaptionLine(dc, kBorderGrey, caption.left, caption.top, caption.left, caption.bottom);
    CaptionLine(dc, kBorderWhite, 1, 1, 1, bottom - 2);
    CaptionLine(dc, kBorderWhite, 1, 1, right - 2, 1);
    CaptionLine(dc, kBorderWhite, caption.left, caption.bottom, caption.right, caption.bottom);
    CaptionLine(dc, kBorderWhite, caption.right, caption.top, caption.right, caption.bottom);
    CaptionLine(dc, kBorderBlack, right - 1, 0, right - 1, bottom);
    CaptionLine(dc, kBorderBlack, 0, bottom - 1, right, bottom - 1);
    ReleaseDC(dialog, dc);
}

// What the three hooks share. `handled` says whether the message was answered here.
UINT_PTR CommonHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const int32_t* frames, int32_t last,
                    bool fileDialog, bool& handled) {
    handled = true;
    switch (message) {
    case WM_ACTIVATE:
    case WM_NCPAINT: PaintDialogCaption(dialog, message, wParam, lParam); return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        DrawDialogControlFrames(dc, dialog, frames, 0, last, 0);
        const RECT painted = ps.rcPaint;
        EndPaint(dialog, &ps);
        if (fileDialog) return 1;
        // The dialog paints its own contents as well.
        InvalidateRect(dialog, &painted, FALSE);
        return 0;
    }
    default: handled = false; return 0;
    }
}

}  // namespace

CaptionColors ReadCaptionColors() {
    CaptionColors c;
    c.active = GetSysColor(COLOR_ACTIVECAPTION);
    c.inactive = GetSysColor(COLOR_INACTIVECAPTION);
    c.activeText = GetSysColor(COLOR_CAPTIONTEXT);
    c.inactiveText = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    return c;
}

void SetCommonDialogBrush(HBRUSH brush) { HookState().dialogBrush = brush; }

bool LastCaptionWasActive() { return HookState().lastActive; }

void PaintDialogCaption(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    const std::string title = FullDialogTitle(dialog);
    const bool active = (message == WM_ACTIVATE || message == WM_NCACTIVATE) ? wParam != 0 : GetActiveWindow() == dialog;
    HookState().lastActive = active;
    DrawCustomDialogFrame(dialog, title, active);
}

UINT_PTR FontDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const UINT_PTR result = CommonHook(dialog, message, wParam, lParam, kFontFrames,
                                       static_cast<int32_t>(std::size(kFontFrames)) - 1, false, handled);
    return handled ? result : 0;
}

UINT_PTR FileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const std::string title = FullDialogTitle(dialog);
        std::istringstream words(title);
        std::string word, first;
        bool save = false;
        while (words >> word) {
            if (first.empty()) first = word;
            if (LowerCaseText(word) == "save") save = true;
        }
        ShowHelpBarText(LowerCaseText(first) == "open" ? kOpenHelpId : kSaveHelpId);
        if (!title.empty() && !save) SetDlgItemText(dialog, kFileTypeLabelId, kFileTypeLabelText);
        return 0;
    }
    if (message == WM_SETTEXT) {
        PostMessage(dialog, WM_NCPAINT, 0, 0);
        return 0;
    }
    bool handled = false;
    const UINT_PTR result = CommonHook(dialog, message, wParam, lParam, kFileFrames,
                                       static_cast<int32_t>(std::size(kFileFrames)) - 1, true, handled);
    return handled ? result : 0;
}

UINT_PTR ColorDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kColorOkMessage) {
        RECT none{0, 0, 0, 0};
        InvalidateRect(dialog, &none, FALSE);
        return 1;
    }
    if (message == WM_SETTEXT) {
        PostMessage(dialog, WM_NCPAINT, 0, 0);
        return 0;
    }
    bool handled = false;
    const UINT_PTR result = CommonHook(dialog, message, wParam, lParam, kColorFrames,
                                       static_cast<int32_t>(std::size(kColorFrames)) - 1, false, handled);
    return handled ? result : 0;
}
