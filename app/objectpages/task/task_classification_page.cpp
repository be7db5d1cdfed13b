// The task's classification page: eight radio buttons in three groups and two code combos.
#include "app/objectpages/task/task_classification_page.h"

#include "app/base/message_boxes.h"
#include "app/base/page_answer.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/task_procedure_page.h"
#include "app/store/record_walks.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <iterator>
#include <string>

namespace task_classification_impl {
using namespace process_page_controls;

// Shows and edits five classification values that live in the first workstep record of the open
// task dialog. Activation copies them, with the element's name, number and abbreviation, into the
// controls; validation writes the controls back into the same record. Save and closing therefore
// only answer the host with 0. One static flag ties the two directions together: creating the page
// clears it, activation sets it, and validation does nothing without it. The two code combos are
// filled from table 6 before the first activation and again after the code list sheet was opened.
enum : int {
    kCpName = 1005, kCpNumber = 1014, kCpAbbreviation = 1012, kCpFirstRadio = 1031, kCpFourthCombo = 92,
    kCpFifthCombo = 93, kCpCodesButton = 610, kCpFunctionButton = 1332,
};
// Classification values in the workstep record.
constexpr size_t kWsValueAdded = 16;
constexpr size_t kWsQuality = 20;
constexpr size_t kWsWorkflow = 24;
// These two hold the 16-bit key of a table 6 record, with 0 for no code, while the three before
// hold a fixed choice number.
constexpr size_t kWsFourth = 28;
constexpr size_t kWsFifth = 32;

struct ClassificationPageState {
    // True once the controls show the record's values; until then they must not be written back.
    bool shown = false;
};
ClassificationPageState& Classification() {
    static ClassificationPageState state;
    return state;
}
const win32::ResetRegistration kResetClassificationPage([] { Classification() = ClassificationPageState{}; });

// The first workstep of the task set's list; null while the list is empty.
uint8_t* FirstWorkstep() {
    // A non-null result leaves the list locked, so the caller has to unlock TaskWorkstepList()
    // afterwards, and only in that case.
    HGLOBAL list = TaskWorkstepList();
    // The size test also refuses a block too small for one record, whatever the count says.
    if (!list || TaskWorkstepCount() < 1 || GlobalSize(list) < static_cast<SIZE_T>(kWorkstepBytes)) return nullptr;
    return static_cast<uint8_t*>(GlobalLock(list));
}

// Classification codes (table 6, kind 2) of classification 4 or 5 under a blank entry.
void FillCodes(HWND page, int combo, int32_t classification) {
    // Remembers the chosen code by its item data, not its position, because the refilled list can
    // have other entries or another order. -1 means nothing was selected; 0 is the blank entry.
    const int32_t selected = [&] {
        const LRESULT at = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
        return at < 0 ? -1 : static_cast<int32_t>(SendDlgItemMessageA(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    }();
    SendDlgItemMessageA(page, combo, CB_RESETCONTENT, 0, 0);
    // The blank entry takes index 0 and key 0, which is why SelectCode can start its search at 1.
    AddKeyed(page, combo, " ", 0);
    WalkTableInIndexOrder(6, 1, [&](const uint8_t* r) {
        // Read from the record: byte 0 the kind, bytes 1-2 the key, 36 bytes of text from byte 5,
        // and the classification number at byte 41.
        if (r[0] == 2 && bytes::load_i32(r, 41) == classification)
            AddKeyed(page, combo, bytes::load_trimmed(r, 5, 36), bytes::load_u16(r, 1));
    });
    // A code that is no longer in the table matches no entry, so nothing is selected again for it.
    if (selected >= 0) {
        const LRESULT count = SendDlgItemMessageA(page, combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (static_cast<int32_t>(SendDlgItemMessageA(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == selected)
                SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
    }
}

// Drops the old selection first. Code 0 skips the loop and leaves the combo without a selection,
// which SelectedCode reads as 0 again.
void SelectCode(HWND page, int combo, int32_t code) {
    SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT count = SendDlgItemMessageA(page, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 1; code != 0 && i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == code)
            SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
}
// No selection and the blank entry both give 0.
int32_t SelectedCode(HWND page, int combo) {
    const LRESULT at = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void InitClassificationPage(HWND page) {
    // The state outlives the page, so a flag left from an earlier dialog would let this page store
    // controls it has not filled yet.
    Classification() = ClassificationPageState{};
    for (int i = 0; i < 8; ++i) {
        char text[40] = {};
        // Strings 966 to 973 label buttons 1031 to 1038 in order; i = 3 puts string 969 on button
        // 1034.
        LoadStringA(GetModuleHandle(nullptr), static_cast<UINT>(966 + i), text, static_cast<int>(sizeof text));
        SetItemText(page, kCpFirstRadio + i, text);
    }
    // The entries must exist before activation, as SelectCode can only pick what is in the combo.
    FillCodes(page, kCpFourthCombo, 4);
    FillCodes(page, kCpFifthCombo, 5);
}

void ShowClassification(HWND page) {
    const uint8_t* e = ObjectDialogWorkingData().element;
    SetItemText(page, kCpName, StoredText(e, 12, 235));
    SetItemText(page, kCpNumber, StoredText(e, 248, 2));
    SetItemText(page, kCpAbbreviation, StoredText(e, 277, 8));
    const uint8_t* w = FirstWorkstep();
    // Without a workstep the values count as 0, which checks the first button of each group and
    // selects no code.
    const int32_t valueAdded = w ? bytes::load_i32(w, kWsValueAdded) : 0;
    const int32_t quality = w ? bytes::load_i32(w, kWsQuality) : 0;
    const int32_t workflow = w ? bytes::load_i32(w, kWsWorkflow) : 0;
    // A value that belongs to no other button of its group, 0 included, checks the group's first
    // one.
    CheckRadioButton(page, 1031, 1033, valueAdded == 2 ? 1032 : valueAdded == 3 ? 1033 : 1031);
    CheckRadioButton(page, 1034, 1035, quality == 5 ? 1035 : 1034);
    CheckRadioButton(page, 1036, 1038, workflow == 7 ? 1037 : workflow == 8 ? 1038 : 1036);
    SelectCode(page, kCpFourthCombo, w ? bytes::load_i32(w, kWsFourth) : 0);
    SelectCode(page, kCpFifthCombo, w ? bytes::load_i32(w, kWsFifth) : 0);
    if (w) GlobalUnlock(TaskWorkstepList());
    Classification().shown = true;
}

// Writes the choices into the first workstep; a page never shown changes nothing.
void StoreClassification(HWND page) {
    // Before the first activation no button is checked, so storing would replace the record's
    // values with 1, 4 and 6 and both codes with 0.
    if (!Classification().shown) return;
    uint8_t* w = FirstWorkstep();
    if (!w) return;
    // The values run on through the three groups as button id minus 1030: 1033 stores 3, 1035
    // stores 5, 1038 stores 8. A group with nothing checked stores its first value.
    bytes::store_i32(w, kWsValueAdded, IsChecked(page, 1032) ? 2 : IsChecked(page, 1033) ? 3 : 1);
    bytes::store_i32(w, kWsQuality, IsChecked(page, 1035) ? 5 : 4);
    bytes::store_i32(w, kWsWorkflow, IsChecked(page, 1037) ? 7 : IsChecked(page, 1038) ? 8 : 6);
    bytes::store_i32(w, kWsFourth, SelectedCode(page, kCpFourthCombo));
    bytes::store_i32(w, kWsFifth, SelectedCode(page, kCpFifthCombo));
    GlobalUnlock(TaskWorkstepList());
}

// WS_GROUP on 1031, 1034 and 1036 starts a new radio group, so a click clears only the buttons of
// its own group.
const DialogItem kClassificationItems[] = {
    {IDC_STATIC, "Static", "Task", 0, 7, 6, 30, 10},
    {kCpName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 4, 170, 12},
    {IDC_STATIC, "Static", "RN", 0, 215, 6, 14, 10},
    {kCpNumber, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 230, 4, 24, 12},
    {kCpAbbreviation, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 260, 4, 60, 12},
    {1031, "Button", "", BS_AUTORADIOBUTTON | WS_GROUP, 10, 28, 110, 10},
    {1032, "Button", "", BS_AUTORADIOBUTTON, 10, 42, 110, 10},
    {1033, "Button", "", BS_AUTORADIOBUTTON, 10, 56, 110, 10},
    {1034, "Button", "", BS_AUTORADIOBUTTON | WS_GROUP, 130, 28, 110, 10},
    {1035, "Button", "", BS_AUTORADIOBUTTON, 130, 42, 110, 10},
    {1036, "Button", "", BS_AUTORADIOBUTTON | WS_GROUP, 250, 28, 110, 10},
    {1037, "Button", "", BS_AUTORADIOBUTTON, 250, 42, 110, 10},
    {1038, "Button", "", BS_AUTORADIOBUTTON, 250, 56, 110, 10},
    {IDC_STATIC, "Static", "Classification 4", 0, 10, 80, 70, 10},
    {kCpFourthCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 85, 78, 150, 100},
    {IDC_STATIC, "Static", "Classification 5", 0, 10, 98, 70, 10},
    {kCpFifthCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 85, 96, 150, 100},
    {kCpCodesButton, "Button", "Cla&ssification", BS_PUSHBUTTON, 10, 120, 60, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace task_classification_impl

INT_PTR ClassificationDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace task_classification_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_INITDIALOG: InitClassificationPage(page); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL || id == 402 || id == 407) {
            // The dialog-wide buttons are handled by the parent; the page only passes their id on.
            SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0);
            return TRUE;
        }
        if (id == kCpCodesButton || id == kCpFunctionButton) {
            const ProcessPageSheets& sheets = InstalledProcessPageSheets();
            if (sheets.showCodeListDialog) sheets.showCodeListDialog(id == kCpCodesButton ? 2 : 12, GetParent(page), 0);
            else ShowNotAvailable(GetParent(page), "The code list sheet");
            // The sheet may have changed the codes. FillCodes keeps the current choice if its code
            // still exists.
            FillCodes(page, kCpFourthCombo, 4);
            FillCodes(page, kCpFifthCombo, 5);
            return TRUE;
        }
        return FALSE;
    }
    case opm::PageActivated: ShowClassification(page); return TRUE;
    case opm::PageValidate:
        StoreClassification(page);
        // The page has no input to refuse, so the answer is 0 in every case.
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageSave:
    case opm::PageClosing: AnswerPageHost(lParam, 0); return TRUE;
    default: return FALSE;
    }
}

void RegisterTaskClassificationTemplate(HINSTANCE instance) {
    using namespace task_classification_impl;
    RegisterObjectPageTemplate(instance, "CLASSFCATION", kClassificationItems, std::size(kClassificationItems));
}
