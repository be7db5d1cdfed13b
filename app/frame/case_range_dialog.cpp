// SELECTRANGE: the total stands in edit 450 (as the proposal) and in static 286 after "Out Of";
// OK accepts a whole number from 1 to the total, anything else out of range is refused with a
// message and the dialog stays. The total and the chosen number are kept for the one dialog run.
#include "app/frame/case_range_dialog.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/typed_value_text.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

constexpr char kSelectRangeTemplate[] = "SELECTRANGE";
constexpr int kNumberEdit = 450;
constexpr int kSelectRangeLabel = 140;
constexpr int kTotalText = 286;
constexpr int kNumberChars = 9;

struct CaseRange {
    int32_t total = 0;
    int32_t chosen = 0;
};
CaseRange g_range;

const DialogItem kSelectRangeItems[] = {
    {.id = kNumberEdit, .kind = "Edit", .style = ES_AUTOHSCROLL},
    {.id = kSelectRangeLabel, .kind = "Static", .caption = "Out Of"},
    {.id = kTotalText, .kind = "Static"},
    {.id = IDOK, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
};

void RegisterSelectRangeTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate dialog;
    dialog.caption = "Select Number of cases ";
    dialog.items = kSelectRangeItems;
    dialog.count = std::size(kSelectRangeItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kSelectRangeTemplate, dialog);
    registered = true;
}

void OnSelectRangeOk(HWND dialog) {
    char text[kNumberChars + 1] = {};
    GetDlgItemText(dialog, kNumberEdit, text, sizeof text);
    TrimName(text, kNumberChars);
    double value = 0;
    if (text[0] == 0 || ParseNumberField(text, &value, 0) != 0) {
        SetFocus(GetDlgItem(dialog, kNumberEdit));
        return;
    }
    int32_t n = static_cast<int32_t>(value);
    if (n > 0 && n <= g_range.total) {
        g_range.chosen = n;
        EndDialog(dialog, n);
        return;
    }
    char caption[64] = {};
    LoadString(GetModuleHandle(nullptr), caption_string::Info, caption, sizeof caption);
    MessageBox(dialog, "Please enter valid number", caption, MB_OK | MB_ICONSTOP);
    SetFocus(GetDlgItem(dialog, kNumberEdit));
}

INT_PTR CALLBACK SelectRangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        g_range.chosen = 0;
        char text[300] = {};
        int32_t total = g_range.total;
        FormatTypedValue(1, &total, text, 0);
        SetDlgItemText(dialog, kNumberEdit, text);
        SetDlgItemText(dialog, kTotalText, text);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t ids[] = {kNumberEdit, kSelectRangeLabel, kTotalText};
        DrawDialogControlFrames(dc, dialog, ids, 0, 2, 0);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnSelectRangeOk(dialog); return TRUE;
        case IDCANCEL:
            g_range.chosen = -1;
            EndDialog(dialog, -1);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int32_t SelectCaseRangeDialog(HWND owner, int32_t total) {
    RegisterSelectRangeTemplate();
    g_range.total = total;
    INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), kSelectRangeTemplate, owner, SelectRangeDlgProc, 0);
    return result < 0 ? -1 : static_cast<int32_t>(result);
}

int32_t OpenExternalEntityDialog(int32_t, HWND owner) { return ShowExternalEntityDialog(owner); }
