// The filter values dialog: one or two labelled edits, or a list of choices for a coded field.
#include "app/orgdialogs/filter_values.h"

#include "app/base/code_list.h"
#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/value_parsing.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs a modal prompt whose state lives in one static object, because the dialog procedure is
// given no pointer of its own. ShowFilterValuesDialog fills that state and loads the choices
// before the dialog opens, the init step shows the controls the prompts need, and OK reads them
// into the caller's buffers. A refused value keeps the dialog open; an accepted one ends it with 0
// and Cancel ends it with 1. The prompts and their buffers stay the caller's and must outlive the
// call. As the state is shared, one such dialog can be open at a time.
constexpr const char* kFilterTemplate = "ACCFLTRS";
constexpr int kFirstLabel = 201;
constexpr int kSecondLabel = 202;
constexpr int kFirstEdit = 101;
constexpr int kSecondEdit = 102;
constexpr int kChoiceCombo = 301;

struct FilterDialogState {
    // 1 or 2 while the dialog is open; decides whether the second label and edit take part.
    int32_t count = 0;
    FilterValuePrompt* prompts = nullptr;
    // Loaded when the first prompt is a coded one, otherwise empty. Its order is also the order of
    // the combo box, so a selection index is an index into it.
    std::vector<CodeListEntry> choices;
};

FilterDialogState& FilterState() {
    static FilterDialogState state;
    return state;
}

void RegisterFilterTemplate() {
    // Static, so the pointer put into the template stays valid after this function returns.
    static const DialogItem items[] = {
        {kFirstLabel, "Static", ""},
        {kFirstEdit, "Edit", nullptr, ES_AUTOHSCROLL | WS_BORDER},
        {kChoiceCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 0, 60, 0, true},
        {kSecondLabel, "Static", ""},
        {kSecondEdit, "Edit", nullptr, ES_AUTOHSCROLL | WS_BORDER},
        {0, nullptr, nullptr},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Filter Values";
    dialog.cx = 200;
    dialog.items = items;
    // Taken from the array itself, so the entry with id 0 in the middle is counted too and an
    // added control needs no other change here.
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, kFilterTemplate, dialog);
}

int32_t ChoiceCount(const FilterDialogState& s) { return static_cast<int32_t>(s.choices.size()); }

// The index is not checked here: both callers keep it from 0 to ChoiceCount - 1.
std::string ChoiceText(const FilterDialogState& s, int32_t i) {
    namespace cl = records::code_list_table;
    return bytes::load_text(s.choices[static_cast<size_t>(i)].data(), cl::code_text.offset, cl::code_text.width);
}

void InitFilterDialog(HWND dialog) {
    const FilterDialogState& s = FilterState();
    const FilterValuePrompt& first = s.prompts[0];
    SetDlgItemTextA(dialog, kFirstLabel, first.label);
    // 35 characters and the terminating zero just fill the 36-byte buffer, so typing cannot
    // produce text that the later read would cut.
    SendDlgItemMessageA(dialog, kFirstEdit, EM_LIMITTEXT, kFilterValueChars, 0);
    if (s.count > 1) {
        SetDlgItemTextA(dialog, kSecondLabel, s.prompts[1].label);
        SendDlgItemMessageA(dialog, kSecondEdit, EM_LIMITTEXT, kFilterValueChars, 0);
    } else {
        // With one prompt the second pair stays in the template but is hidden, and
        // ReadFilterValues does not read it.
        ShowWindow(GetDlgItem(dialog, kSecondLabel), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, kSecondEdit), SW_HIDE);
    }
    HWND combo = GetDlgItem(dialog, kChoiceCombo);
    if (first.kind != kFilterChoiceKind) {
        ShowWindow(combo, SW_HIDE);
        return;
    }
    // For a coded field the combo box stands in for the first edit, so the two are never shown
    // together.
    ShowWindow(GetDlgItem(dialog, kFirstEdit), SW_HIDE);
    ShowWindow(combo, SW_SHOW);
    // Added in list order to a combo box without CBS_SORT; a sorted one would break the match
    // between selection index and choice.
    for (int32_t i = 0; i < ChoiceCount(s); ++i)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ChoiceText(s, i).c_str()));
    // Preselects the first choice. With an empty list nothing can be selected, and OK then finds
    // no choice.
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

// A typed value read into its buffer and left in its stored form; an invalid one is shown with its
// kind's text and takes the focus.
bool ReadTypedFilterValue(HWND dialog, int edit, const FilterValuePrompt& prompt, FilterDialogState& s) {
    // Clears the whole buffer, so that no bytes of an earlier, longer value remain behind the new
    // text.
    std::memset(prompt.value, 0, kFilterValueChars + 1);
    // The size passed includes the terminating zero, so at most 35 characters arrive.
    GetDlgItemTextA(dialog, edit, prompt.value, kFilterValueChars + 1);
    const bool coded = prompt.kind == kFilterChoiceKind;
    // A result of 0 means the text parsed. The choice list is passed for a coded prompt only;
    // other kinds get a null list with count 0.
    if (ParseValueByType(prompt.kind, prompt.value, coded ? s.choices.data() : nullptr, coded ? ChoiceCount(s) : 0) == 0)
        return true;
    ShowErrorBox(dialog, InvalidFilterValueText(prompt.kind), 0, MB_OK | MB_ICONSTOP);
    // Set after the message box has closed, since the box takes the focus while it is open.
    SetFocus(GetDlgItem(dialog, edit));
    return false;
}

// The values into their buffers, each checked by its kind while the dialog is open, so that a bad
// one is corrected there. False keeps the dialog.
bool ReadFilterValues(HWND dialog) {
    FilterDialogState& s = FilterState();
    const FilterValuePrompt& first = s.prompts[0];
    // An empty first byte is the sign for "nothing chosen" below, so the buffer must be cleared
    // before the selection is copied.
    std::memset(first.value, 0, kFilterValueChars + 1);
    if (first.kind == kFilterChoiceKind) {
        // The chosen text becomes its code byte through the loaded list; no choice, or an empty
        // list, is refused.
        const LRESULT at = SendDlgItemMessageA(dialog, kChoiceCombo, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives -1 without a selection, which leaves the buffer empty. The copy stops
        // at 35 characters, so the last byte keeps the zero set above.
        if (at >= 0 && at < ChoiceCount(s))
            std::strncpy(first.value, ChoiceText(s, static_cast<int32_t>(at)).c_str(), kFilterValueChars);
        // The test for an empty buffer comes first, so the parser is not called without a choice.
        if (first.value[0] == 0 || ParseValueByType(first.kind, first.value, s.choices.data(), ChoiceCount(s)) != 0) {
            ShowErrorBox(dialog, InvalidFilterValueText(first.kind), 0, MB_OK | MB_ICONSTOP);
            return false;
        }
    } else if (!ReadTypedFilterValue(dialog, kFirstEdit, first, s)) {
        return false;
    }
    // Reached once the first value is already converted in its buffer. If the second is refused,
    // the next OK reads both again from their controls, so the first is not converted twice.
    return s.count < 2 || ReadTypedFilterValue(dialog, kSecondEdit, s.prompts[1], s);
}

// The 3-D borders of the two value fields; the other controls keep the dialog's grey.
void PaintFilterFrames(HWND dialog) {
    static const int32_t framed[] = {kFirstEdit, kSecondEdit};
    PAINTSTRUCT paint;
    // BeginPaint also validates the window. The procedure answers WM_PAINT itself, so without this
    // pair the message would keep coming.
    HDC dc = BeginPaint(dialog, &paint);
    DrawDialogControlFrames(dc, dialog, framed, 0, 1, 0);
    EndPaint(dialog, &paint);
}

// The value given to EndDialog becomes the result of DialogBoxParamA, which ShowFilterValuesDialog
// turns into its own 0 or 1.
INT_PTR CALLBACK FilterValuesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitFilterDialog(dialog);
        // TRUE lets the dialog manager place the first focus.
        return TRUE;
    case WM_PAINT: PaintFilterFrames(dialog); return TRUE;
    case WM_CTLCOLORSTATIC: return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (ReadFilterValues(dialog)) EndDialog(dialog, 0);
            return TRUE;
        }
        // Escape arrives here as well as the button. The buffers may by then hold text from an OK
        // that was refused, so a caller should use them only after a result of 0.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Returns string literals, which the caller must not free.
const char* InvalidFilterValueText(int32_t kind) {
    switch (kind) {
    case 0: return "Invalid value";
    case 1: case 2: case 3: return "Invalid Number";
    case 4: return "Invalid Date";
    case 5: return "Invalid Time";
    case 6: return "Invalid Date & Time";
    case 7: return "Invalid Duration";
    case 8: return "Invalid Cost";
    default: return "";
    }
}

int32_t ShowFilterValuesDialog(HWND owner, int32_t count, FilterValuePrompt* prompts) {
    // Nothing to ask counts as accepted, so the caller goes on without a dialog.
    if (count <= 0 || !prompts) return 0;
    RegisterFilterTemplate();
    FilterDialogState& s = FilterState();
    // The template has room for two values: a count of 5 is treated as 2 and the later prompts are
    // left alone.
    s.count = std::min(count, 2);
    s.prompts = prompts;
    // Must come before the dialog opens, because WM_INITDIALOG fills the combo box from this list.
    if (prompts[0].kind == kFilterChoiceKind) s.choices = ReadCodeList(prompts[0].codeList ? prompts[0].codeList : "");
    const INT_PTR result = DialogBoxParamA(GetModuleHandle(nullptr), kFilterTemplate, owner, FilterValuesDlgProc, 0);
    // Drops the pointer to the caller's prompts and the loaded choices, so the next call starts
    // without leftovers.
    s = FilterDialogState{};
    // DialogBoxParamA gives -1 when the dialog cannot be created, and this reports it as
    // cancelled.
    return result == 0 ? 0 : 1;
}
