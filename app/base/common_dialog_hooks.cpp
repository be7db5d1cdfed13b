// The common-dialog hooks. The caption is painted by the program (the shared self-painted frame,
// filled with the program's dialog brush). A title set while the dialog is open is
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

// Control ids that get a frame, closed by 0. The hooks pass the array size less one as the last
// index: kFileFrames has six entries, so 5, the place of the closing 0.
constexpr int32_t kFontFrames[] = {1136, 1137, 1138, 1139, 1040, 1041, 0};
constexpr int32_t kFileFrames[] = {1120, 1121, 1136, 1137, 1152, 0};
constexpr int32_t kColorFrames[] = {702, 703, 704, 705, 706, 707, 708, 709, 710, 720, 721, 718, 719, 0};
constexpr int32_t kOpenHelpId = 11;
constexpr int32_t kSaveHelpId = 10;
constexpr UINT kColorOkMessage = 1034;

// Shared by all three hooks and kept between dialogs; the single help slot holds one file dialog's
// earlier text at a time.
struct CommonDialogHookState {
    HBRUSH dialogBrush = 0;
    bool lastActive = false;
    int32_t helpBeforeFileDialog = 0;  // the help bar's text by number when the file dialog opened
};

// Built on first use, so a call made while other static objects are still being initialised finds
// it ready.
CommonDialogHookState& HookState() {
    static CommonDialogHookState state;
    return state;
}

const win32::ResetRegistration kResetCommonDialogHooks([] { HookState() = CommonDialogHookState{}; });

std::string LowerCaseText(std::string text) {
    // The cast matters: std::tolower is undefined for negative values, which accented characters
    // have where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What the three hooks share. `handled` says whether the message was answered here.
UINT_PTR CommonHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const int32_t* frames, int32_t last,
                    bool fileDialog, bool& handled) {
    // Kept apart from the return value because 0 can also be the answer to a message that was
    // dealt with here, as WM_PAINT shows.
    handled = true;
    switch (message) {
    case WM_ACTIVATE:
    case WM_NCPAINT: PaintDialogCaption(dialog, message, wParam, lParam); return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        DrawDialogControlFrames(dc, dialog, frames, 0, last, 0);
        // Copied before EndPaint for the invalidation below. BeginPaint has validated this area,
        // so the dialog's own painting would otherwise find nothing to draw.
        const RECT painted = ps.rcPaint;
        EndPaint(dialog, &ps);
        if (fileDialog) return 1;
        // The dialog paints its own contents as well.
        InvalidateRect(dialog, &painted, FALSE);
        // Zero passes the message on to the dialog's own procedure; the file dialog's 1 above
        // stops it there.
        return 0;
    }
    default: handled = false; return 0;
    }
}

}  // namespace

void SetCommonDialogBrush(HBRUSH brush) { HookState().dialogBrush = brush; }

bool LastCaptionWasActive() { return HookState().lastActive; }

void PaintDialogCaption(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Only the two activation messages carry the state in wParam; for WM_NCPAINT it is a region
    // handle, so the active window is asked instead.
    const bool active = (message == WM_ACTIVATE || message == WM_NCACTIVATE) ? wParam != 0 : GetActiveWindow() == dialog;
    HookState().lastActive = active;
    PaintCustomDialogFrameNow(dialog, active, HookState().dialogBrush);
}

UINT_PTR FontDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const UINT_PTR result = CommonHook(dialog, message, wParam, lParam, kFontFrames,
                                       static_cast<int32_t>(std::size(kFontFrames)) - 1, false, handled);
    return handled ? result : 0;
}

UINT_PTR FileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The title decides two things separately. "Open" shows help 11 and relabels the type box;
        // "Save As" shows help 10 and keeps the label; "Import File" shows help 10 but is
        // relabelled, as no word is "save". An empty title shows help 10 and changes no label.
        const std::string title = FullWindowTitle(dialog);
        std::istringstream words(title);
        std::string word, first;
        bool save = false;
        while (words >> word) {
            if (first.empty()) first = word;
            if (LowerCaseText(word) == "save") save = true;
        }
        // Must be read before the next call replaces the bar's text, since WM_DESTROY restores
        // this number.
        HookState().helpBeforeFileDialog = HelpBarTextId();
        ShowHelpBarText(LowerCaseText(first) == "open" ? kOpenHelpId : kSaveHelpId);
        if (!title.empty() && !save) SetDlgItemText(dialog, kFileTypeLabelId, kFileTypeLabelText);
        return 0;
    }
    if (message == WM_SETTEXT) {
        PostMessage(dialog, WM_NCPAINT, 0, 0);
        return 0;
    }
    // The dialog's help text goes with it: the bar shows what it showed before the dialog.
    if (message == WM_DESTROY) {
        ShowHelpBarText(HookState().helpBeforeFileDialog);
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
        // The empty rectangle adds no area to repaint; a null pointer would mark the whole client
        // area.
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
