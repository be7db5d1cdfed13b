// The task's execution page ("AUTOMATE"): how the task starts and ends, whether it waits for one or
// all inputs, its end condition and its expiration. The page only fills the working element when it
// is validated; the general page stores the element and the end condition left pending here, so a
// condition edited and then cancelled with the dialog is never stored.
#include "app/objectpages/task/task_pages.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/typed_value_text.h"
#include "app/calc/expression_services.h"
#include "app/calc/expressions/expression_editor.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/store/record_walks.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>

namespace task_execution_impl {
using namespace process_page_controls;

// Byte offsets into the working element record. Several are not aligned (277, 567), so wider
// values go through bytes::load_ and bytes::store_ while one-byte flags are indexed directly. The
// general page declares the offsets it shares with this one again for itself, so a change of the
// layout has to be made in both files.
constexpr size_t kElKey = 4;
constexpr size_t kElDefinition = 8;
constexpr size_t kElName = 12;
constexpr size_t kElNumber = 248;
constexpr size_t kElAbbreviation = 277;
constexpr size_t kElExpression = 400;
constexpr size_t kElOutput = 404;
constexpr size_t kElStart = 416;
constexpr size_t kElEnd = 417;
constexpr size_t kElModeTwoExpression = 478;
constexpr size_t kElWaitFor = 567;
// 0 is no expiration, 1 a data field whose key stands at 636, and 2 an amount at 640 with its unit
// at 644. The four fields fill the ten bytes 635 to 644 without a gap, which is why ReadExpiration
// can clear them in one go.
constexpr size_t kElExpiration = 635;
constexpr size_t kElExpirationField = 636;
constexpr size_t kElExpirationAmount = 640;
constexpr size_t kElExpirationUnit = 644;

// The ids count within this page only: 1031 is a radio button here and a static text on the
// general page. PaintExecutionPage lists some of them again as plain numbers, so a changed id has
// to be followed there too.
enum Control : int {
    kTxNameText = 1005, kTxNumberText = 1014, kTxAbbreviationText = 1012, kTxStartManual = 1031, kTxStartAutomatic = 1032,
    kTxOneInput = 1034, kTxAllInputs = 1035, kTxEndManual = 1036, kTxEndAutomatic = 1037, kTxConditionText = 102,
    kTxEditCondition = 630, kTxExpires = 6543, kTxFromContainer = 6555, kTxFieldCombo = 812, kTxAmountEdit = 1018,
    kTxUnitCombo = 1019, kTxExpirationLabel = 134,
};

// The block belongs to the dialog host and is the one the general page works on. What is written
// here at validation is therefore what SaveTaskGeneralPage later writes to table 15.
uint8_t* Element() { return ObjectDialogWorkingData().element; }
// Mode 2 keeps its end condition in a field of its own, at 478 instead of 400. SaveTaskGeneralPage
// makes the same choice when it stores the pending rows; if the two differed, the page would show
// one expression and the save replace the other.
size_t ExpressionOffset() { return OrgValues().editingMode == 2 ? kElModeTwoExpression : kElExpression; }

// Holds the edited condition between the editor and the save: the rows block, its row count and a
// flag that they are waiting to be stored. The block stays with this object until
// DropPendingCondition frees it.
PendingEndCondition& Pending() {
    static PendingEndCondition pending;
    return pending;
}
// The reset goes through DropPendingCondition because overwriting the object alone would lose the
// handle of the rows block.
const win32::ResetRegistration kResetPendingCondition([] { DropPendingCondition(); });

// Each combo is filled only when the page has it. The unit combo is addressed by position and the
// field combo by record key, so ShowExpiration selects in them in two different ways.
void FillExpirationCombos(HWND page) {
    if (Item(page, kTxUnitCombo)) {
        FillDurationUnitCombo(page, kTxUnitCombo);
        // The item data of each unit is made equal to its position. ShowExpiration uses the unit
        // byte of the element directly as the position, so a unit inserted in the middle would
        // change the meaning of stored elements.
        for (int unit = 0; unit < 5; ++unit) SendDlgItemMessageA(page, kTxUnitCombo, CB_SETITEMDATA, static_cast<WPARAM>(unit), unit);
    }
    if (Item(page, kTxFieldCombo)) {
        SendDlgItemMessageA(page, kTxFieldCombo, CB_RESETCONTENT, 0, 0);
        // The blank first entry carries key 0, the same value SelectedKey gives for no selection,
        // so ReadExpiration refuses both with one test.
        AddKeyed(page, kTxFieldCombo, "", 0);
        WalkTableInIndexOrder(58, 1, [&](const uint8_t* r) { AddKeyed(page, kTxFieldCombo, StoredText(r, 4, 35), bytes::load_i32(r, 0)); });
    }
}

// The selection is cleared first, so a key that is no longer listed leaves the combo without a
// choice instead of showing the previous one. Key 0 finds the blank entry here, unlike SelectKeyIn
// on the general page, which skips the search for it.
void SelectByKey(HWND page, int id, int32_t key) {
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == key) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}
// CB_GETCURSEL answers CB_ERR, a negative value, when nothing is selected; that becomes key 0.
int32_t SelectedKey(HWND page, int id) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Everything is switched off first and then only what applies is switched on. Without an
// expiration all four stay off; with one from the input container, the check box and the field
// combo work; otherwise the check box, the amount and the unit. In mode 1 the expiration box is
// hidden, so nothing is enabled.
void EnableExpirationControls(HWND page) {
    for (int id : {kTxAmountEdit, kTxUnitCombo, kTxFromContainer, kTxFieldCombo}) EnableItem(page, id, false);
    if (ShownControl(page, kTxExpires) && IsChecked(page, kTxExpires)) {
        EnableItem(page, kTxFromContainer, true);
        const bool fromField = IsChecked(page, kTxFromContainer);
        EnableItem(page, kTxFieldCombo, fromField);
        EnableItem(page, kTxAmountEdit, !fromField);
        EnableItem(page, kTxUnitCombo, !fromField);
    }
}

// Shows the condition as the next save would leave it: the stored expression first, then the
// pending rows in its place when there are any.
void ShowConditionText(HWND page) {
    const uint8_t* e = Element();
    char text[1501] = {};
    const int32_t id = bytes::load_i32(e, ExpressionOffset());
    auto& pending = Pending();
    if (id != 0) {
        ExpressionToText(id, text, nullptr, 0);
    }
    if (pending.pending && pending.rows) {
        // Rows edited since the last save are what the condition will be.
        const void* rows = GlobalLock(pending.rows);
        // Cleared so that nothing of the stored expression's text can stay behind the text of the
        // rows.
        std::memset(text, 0, sizeof text);
        // Id 0 with a rows block asks for the text of the rows themselves, since they have no
        // stored expression yet.
        ExpressionToText(0, text, rows, pending.count);
        GlobalUnlock(pending.rows);
    }
    SetItemText(page, kTxConditionText, text);
}

// Both buttons of each pair are set, so no pair depends on what it showed before. For the inputs,
// 1 alone means one input: an element holding 0 shows "All Inputs" and gets 2 at the next
// validation.
void ShowTaskExecutionSettings(HWND page) {
    const uint8_t* e = Element();
    ShowConditionText(page);
    SetCheck(page, kTxStartAutomatic, e[kElStart] != 0);
    SetCheck(page, kTxStartManual, e[kElStart] == 0);
    SetCheck(page, kTxOneInput, e[kElWaitFor] == 1);
    SetCheck(page, kTxAllInputs, e[kElWaitFor] != 1);
    SetCheck(page, kTxEndAutomatic, e[kElEnd] != 0);
    SetCheck(page, kTxEndManual, e[kElEnd] == 0);
}

// Brings the stored kind of expiration back into the controls. With kind 0 the field, amount and
// unit keep what they show, but the closing EnableExpirationControls switches them off.
void ShowExpiration(HWND page) {
    const uint8_t* e = Element();
    SetCheck(page, kTxExpires, e[kElExpiration] != 0);
    if (e[kElExpiration] == 1) {
        SetCheck(page, kTxFromContainer, true);
        if (Item(page, kTxFieldCombo)) SelectByKey(page, kTxFieldCombo, bytes::load_i32(e, kElExpirationField));
    } else if (e[kElExpiration] == 2) {
        SetCheck(page, kTxFromContainer, false);
        // The value layout that FormatTypedValue takes here is a float at 0 and the unit byte at
        // 4, the same layout ReadExpiration gets back from the duration controls.
        uint8_t duration[8] = {};
        bytes::store_f32(duration, 0, bytes::load_f32(e, kElExpirationAmount));
        duration[4] = e[kElExpirationUnit];
        char text[100] = {};
        FormatTypedValue(2, duration, text, 0);
        SetItemText(page, kTxAmountEdit, text);
        if (Item(page, kTxUnitCombo)) SendDlgItemMessageA(page, kTxUnitCombo, CB_SETCURSEL, e[kElExpirationUnit], 0);
    }
    EnableExpirationControls(page);
}

// Runs the editor on copies of the pending handle and count and takes them over only when they
// come back different. The element is not touched, so cancelling the dialog needs nothing undone
// here.
void EditEndCondition(HWND page) {
    auto& pending = Pending();
    const uint8_t* e = Element();
    ExpressionEditorRequest request;
    request.owner = GetParent(page);
    HGLOBAL rows = pending.rows;
    int32_t count = pending.count;
    request.rows = &rows;
    request.rowCount = &count;
    // The editor gets the stored id along with the rows, so at the first edit, when no rows are
    // pending, it still knows which expression the element has.
    request.expressionId = bytes::load_i32(e, ExpressionOffset());
    request.elementKey = bytes::load_i32(e, kElKey);
    request.elementIndex = ObjectDialogWorkingData().elementIndex;
    request.outputContainer = bytes::load_i32(e, kElOutput);
    HGLOBAL context = 0;
    // Without an output container the pair would name structure 0, of which no field is a member.
    if (bytes::load_i32(e, kElOutput) != 0) {
        // One entry of eight bytes: the element's key at 0 and its output container at 4, passed
        // on as a list of one structure. The block has to outlive RunExpressionEditor and is freed
        // straight after it.
        context = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
        if (auto* pair = static_cast<uint8_t*>(GlobalLock(context))) {
            bytes::store_i32(pair, 0, bytes::load_i32(e, kElKey));
            bytes::store_i32(pair, 4, bytes::load_i32(e, kElOutput));
            GlobalUnlock(context);
        }
        request.structures = context;
        request.structureCount = 1;
    }
    RunExpressionEditor(request);
    if (context) GlobalFree(context);
    // A different handle or a different count marks the condition as edited. From then on Pending
    // holds the new block, and the flag tells the general page to store it.
    if (rows != pending.rows || count != pending.count) {
        pending.rows = rows;
        pending.count = count;
        pending.pending = true;
        ShowConditionText(page);
    }
}

// The name, number and abbreviation are set again at each painting because they belong to the
// general page and may have changed there since this page was last drawn.
void PaintExecutionPage(HWND page) {
    static const int32_t kFramed[] = {1012, 287, 1005, 1014, 1004, 96, 611, 102, 222, 223};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The bounds are the first and last index, both included, so the ten ids give 0 and 9.
    DrawDialogControlFrames(dc, page, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
    EndPaint(page, &ps);
    const uint8_t* e = Element();
    SetItemText(page, kTxNameText, StoredText(e, kElName, 235));
    // The number is two characters that need not be followed by a zero byte, so the length is
    // limited to 2 instead of reading on into the next field.
    SetItemText(page, kTxNumberText, std::string(reinterpret_cast<const char*>(e + kElNumber), strnlen(reinterpret_cast<const char*>(e + kElNumber), 2)));
    SetItemText(page, kTxAbbreviationText, StoredText(e, kElAbbreviation, 8));
}

}  // namespace task_execution_impl

// The general page's way to the rows, which it stores together with the element and then drops.
PendingEndCondition& TaskPendingCondition() { return task_execution_impl::Pending(); }

// Frees the rows and puts the object back to empty, so a second call finds no handle and does
// nothing harmful. It runs when the page is created, when it closes, and after SaveTaskGeneralPage
// has stored the rows.
void DropPendingCondition() {
    auto& pending = task_execution_impl::Pending();
    if (pending.rows) GlobalFree(pending.rows);
    pending = PendingEndCondition{};
}

// Turns the three radio pairs into their bytes. It has nothing to refuse and returns 0, in the
// same form as ReadExpiration so that the validation can chain the two.
int32_t ReadExecutionSettings(HWND page) {
    using namespace task_execution_impl;
    uint8_t* e = Element();
    e[kElStart] = IsChecked(page, kTxStartManual) ? 0 : 1;
    e[kElWaitFor] = IsChecked(page, kTxOneInput) ? 1 : 2;
    // Manual end counts only while its button is part of the visible page; a hidden button gives
    // 1, an automatic end.
    e[kElEnd] = ShownControl(page, kTxEndManual) && IsChecked(page, kTxEndManual) ? 0 : 1;
    return 0;
}

// Reads the expiration into the element and returns 0 or an error code, with the focus on the
// control at fault where this function finds it: 20 for no data field chosen, 6 for an amount of
// zero. Codes of the duration reader are passed on.
int32_t ReadExpiration(HWND page) {
    using namespace task_execution_impl;
    uint8_t* e = Element();
    // Old values go first, so changing from a data field to an amount leaves no stale field key.
    // The kind byte is written only after the checks, so a refused input leaves the element at
    // kind 0.
    std::memset(e + kElExpiration, 0, 10);
    if (!IsChecked(page, kTxExpires)) return 0;
    if (IsChecked(page, kTxFromContainer)) {
        const int32_t field = Item(page, kTxFieldCombo) ? SelectedKey(page, kTxFieldCombo) : 0;
        if (field == 0) {
            if (HWND combo = Item(page, kTxFieldCombo)) SetFocus(combo);
            return 20;
        }
        e[kElExpiration] = 1;
        bytes::store_i32(e, kElExpirationField, field);
        return 0;
    }
    uint8_t duration[16] = {};
    // On success the buffer holds the amount as a float at 0 and the unit at 4. Any other code is
    // returned before the buffer is used.
    const int32_t code = ReadDurationControlsBelowLimit(page, kTxAmountEdit, kTxUnitCombo, duration);
    if (code != 0) return code;
    if (bytes::load_f32(duration, 0) == 0.0f) {
        if (HWND edit = Item(page, kTxAmountEdit)) SetFocus(edit);
        return 6;
    }
    bytes::store_f32(e, kElExpirationAmount, bytes::load_f32(duration, 0));
    e[kElExpirationUnit] = duration[4];
    e[kElExpiration] = 2;
    return 0;
}

// The host drives this page with its own messages: activation copies the element into the
// controls, validation copies them back, and closing releases the pending rows. Each answer to the
// host is 0 to go on or 1 to stop.
INT_PTR AutomateDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace task_execution_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_PAINT: PaintExecutionPage(page); return TRUE;
    // For a dialog procedure 0 means that the message was not handled, so the controls keep the
    // system's default colours.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG:
        // A new dialog must not start with rows edited for another element.
        DropPendingCondition();
        // Mode 1 has no expiration: its controls are hidden and the combos stay empty.
        // EnableExpirationControls looks at the visibility and so keeps them disabled as well.
        if (OrgValues().editingMode == 1) {
            for (int id : {kTxExpires, kTxFromContainer, kTxFieldCombo, kTxAmountEdit, kTxUnitCombo, kTxExpirationLabel}) ShowItem(page, id, false);
        } else {
            FillExpirationCombos(page);
        }
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL:
        case 402:
        // OK, Apply and Cancel are decided by the host, since they concern all pages of the dialog
        // and not this one alone.
        case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return TRUE;
        case kTxEditCondition: EditEndCondition(page); return TRUE;
        case kTxExpires:
        case kTxFromContainer: EnableExpirationControls(page); return TRUE;
        default: return FALSE;
        }
    case opm::PageValidate: {
        int32_t code = ReadExecutionSettings(page);
        // The expiration is read only after the settings went through, so one validation reports
        // one error.
        if (code == 0) code = ReadExpiration(page);
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    // Nothing is written here: the element already has this page's values from the validation, and
    // the general page writes it.
    case opm::PageSave: AnswerPageHost(lParam, 0); return TRUE;
    case opm::PageClosing:
        DropPendingCondition();
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageActivated:
        ShowTaskExecutionSettings(page);
        ShowExpiration(page);
        return TRUE;
    default: return FALSE;
    }
}

// ---- Template ----

namespace task_execution_impl {

constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL;

// Placed by hand: the three choices side by side leave room for the condition and expiration.
const DialogItem kAutomateItems[] = {
    {IDC_STATIC, "Static", "Task", 0, 7, 6, 30, 10},
    {kTxNameText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 4, 170, 12},
    {IDC_STATIC, "Static", "RN", 0, 215, 6, 14, 10},
    {kTxNumberText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 230, 4, 24, 12},
    {kTxAbbreviationText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 260, 4, 60, 12},
    {132, "Button", "Start Execution", BS_GROUPBOX, 7, 22, 115, 46},
    {kTxStartManual, "Button", "Manual", BS_AUTORADIOBUTTON | WS_GROUP, 14, 35, 100, 10},
    {kTxStartAutomatic, "Button", "Automatic", BS_AUTORADIOBUTTON, 14, 50, 100, 10},
    {133, "Button", "Automatic Execution Wait for", BS_GROUPBOX, 130, 22, 115, 46},
    {kTxOneInput, "Button", "One Input", BS_AUTORADIOBUTTON | WS_GROUP, 137, 35, 100, 10},
    {kTxAllInputs, "Button", "All Inputs", BS_AUTORADIOBUTTON, 137, 50, 100, 10},
    {135, "Button", "End Execution", BS_GROUPBOX, 253, 22, 120, 46},
    {kTxEndManual, "Button", "Manual", BS_AUTORADIOBUTTON | WS_GROUP, 260, 35, 100, 10},
    {kTxEndAutomatic, "Button", "Automatic", BS_AUTORADIOBUTTON, 260, 50, 100, 10},
    {IDC_STATIC, "Static", "End Condition", 0, 7, 74, 100, 10},
    {kTxConditionText, "Edit", "", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 7, 86, 366, 40},
    {kTxEditCondition, "Button", "End E&xp.", BS_PUSHBUTTON, 303, 130, 70, 14},
    {kTxExpirationLabel, "Button", "Expiration", BS_GROUPBOX, 7, 148, 366, 46},
    {kTxExpires, "Button", "Expiration", BS_AUTOCHECKBOX, 14, 162, 70, 10},
    {kTxFromContainer, "Button", "Input Container", BS_AUTOCHECKBOX, 14, 178, 80, 10},
    {kTxFieldCombo, "ComboBox", "", kList, 100, 176, 130, 100},
    {kTxAmountEdit, "Edit", "", ES_AUTOHSCROLL, 100, 160, 60, 12},
    {kTxUnitCombo, "ComboBox", "", kList, 165, 160, 65, 80},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace task_execution_impl

// Registers the hand-placed controls under the template name "AUTOMATE". The count comes from the
// array, so a control added to the list needs no second change.
void RegisterTaskExecutionTemplate(HINSTANCE instance) {
    using namespace task_execution_impl;
    RegisterObjectPageTemplate(instance, "AUTOMATE", kAutomateItems, std::size(kAutomateItems));
}
