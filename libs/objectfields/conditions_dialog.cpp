// The conditions dialog over the list dialog frame. Departures from the frame: the decisions that hold
// a phi's states are neither listed nor counted for names; a binary condition gets its choices "Yes"
// and "No" when it is added and cannot stop being binary (nor become binary) later; no notes.
#include "libs/objectfields/conditions_dialog.h"

#include "libs/objectfields/choices_dialog.h"
#include "libs/objectfields/dialog_dispatch.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr const char* kConditionTemplate = "QUESTION";

namespace cond_rec {
// Byte offsets in a table 39 record of 56 bytes. The key and the phi are handled as 32-bit
// numbers, while kind and type take one byte each, at 48 and 49, and are reached by indexing the
// record directly.
constexpr size_t kBytes = 56, key = 0, name = 4, phi = 44, kind = 48, type = 49;
}

namespace condctl {
// These numbers have to match the ids in kConditionItems, since the dialog finds its controls by
// id alone.
constexpr int kBinary = 1037, kType = 94, kTypeLabel = 111, kBroadcast = 1111, kChoice = 1032;
constexpr int kBroadcastAll = 1112, kHidden285 = 285, kBlank = 1005;
}  // namespace condctl

constexpr int32_t kConditionTable = 39;
constexpr int32_t kCondChoiceTable = 47;
constexpr int32_t kCondKeyIndex = 0, kCondNameIndex = 1;
constexpr int32_t kCondWriteAdd = 1, kCondWriteUpdate = 2;
// The two host calls number the same object differently: 8 goes to the check and the update of
// open processes, 14 to the broadcast into all processes.
constexpr int32_t kCondProcessObjectKind = 8, kCondBroadcastObjectKind = 14;
// Values of the kind byte. A record of kind 1 holds a phi's states; the dialog itself writes 0 or
// 2.
constexpr uint8_t kCondTyped = 0, kCondPhiStates = 1, kCondBinary = 2;
// The value given to both choices of a new binary condition, so "Yes" and "No" get 50 each.
constexpr int32_t kCondHalf = 50;
constexpr int32_t kCondNoChoiceButtonId = 1;

// Message numbers of the dialog's own checks. They go to RequestShowCatalogError as its second
// argument with 0 as the third; a status that came back from the host goes the other way round.
constexpr int32_t kCondNothingSelected = 20;
constexpr int32_t kCondNameTooLong = 3;
constexpr int32_t kCondNameTaken = 4;
constexpr int32_t kCondBinaryFixed = 344;
constexpr int32_t kCondConfirmBroadcast = 599;
constexpr int32_t kCondConfirmDelete = 173;
constexpr int kCondNameWidth = 35;

// The key index is held too: the list and the selected condition are read by key, and the choices
// that a binary condition gets are written back at close.
const ListTableLock kConditionLocks[] = {{39, 0}, {39, 1}, {39, 3}, {47, 0}};
constexpr int32_t kConditionFrames[] = {401, 450, 285, 1037, 1005, 94};

// The type box has no CBS_SORT on purpose: the position of its selection is what the record stores
// as the type, so the strings must stay in the order they are added. The list box is sorted and
// needs LBS_NOTIFY for LBN_SELCHANGE to arrive.
const DialogItem kConditionItems[] = {
    {.id = 286, .kind = "Static", .caption = "Decision lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 110},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 60, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 7, .cx = 137, .cy = 12},
    {.id = 1005, .kind = "Static", .caption = "", .x = 135, .y = 23, .cx = 10, .cy = 8},
    {.id = 285, .kind = "Static", .caption = "", .x = 150, .y = 23, .cx = 10, .cy = 8},
    {.id = 1037, .kind = "Button", .caption = "&Binary", .style = BS_AUTOCHECKBOX, .x = 198, .y = 25, .cx = 60, .cy = 10},
    {.id = 111, .kind = "Static", .caption = "Type", .x = 135, .y = 43, .cx = 60, .cy = 8},
    {.id = 94, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 198, .y = 41, .cx = 100, .cy = 60},
    {.id = 1032, .kind = "Button", .caption = "Cho&ice", .style = BS_PUSHBUTTON, .x = 135, .y = 62, .cx = 62, .cy = 14},
    {.id = 1111, .kind = "Button", .caption = "&Broadcast", .style = BS_PUSHBUTTON, .x = 204, .y = 62, .cx = 62, .cy = 14},
    {.id = 1112, .kind = "Button", .caption = "&Broadcast All", .style = BS_PUSHBUTTON, .x = 273, .y = 62, .cx = 62, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 95, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 95, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 95, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 113, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 113, .cx = 62, .cy = 14},
};

// One state is shared by every function here, the dialog procedure included. RunQuestionDialog
// replaces it with a fresh one before each run, so nothing carries over from the previous run.
struct ConditionDialogState {
    ListDialogFrame frame;
    // The value 1 hides the Choice button at open and also makes ConditionsCommand ignore its
    // command.
    int32_t id = 0;
};

ConditionDialogState& Conditions() {
    static ConditionDialogState state;
    return state;
}

// The pointer leads into the frame's vector, so it must not be kept across anything that reassigns
// or resizes the record.
uint8_t* ConditionBytes() { return Conditions().frame.record.data(); }

// The buffer starts zeroed, so a load that writes nothing gives an empty string.
std::string CondHostString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

// The test names the kinds to show, so a kind it does not know, such as 3, stays out of the list
// just as the phi states of kind 1 do.
bool IsListedCondition(const uint8_t* record) {
    return record[cond_rec::kind] == kCondTyped || record[cond_rec::kind] == kCondBinary;
}

// Takes no arguments because AfterConditionChange also hands it to AfterListSave as the routine
// that refills the list.
void FillConditionList() {
    FillListDialog(Conditions().frame, kCondKeyIndex, cond_rec::kBytes, cond_rec::name, kListNameBytes, IsListedCondition);
}

bool IsBinaryChecked(HWND dialog) { return IsDlgButtonChecked(dialog, condctl::kBinary) == BST_CHECKED; }

// While "Binary" is checked the condition has no type.
void ApplyConditionTypeRule(HWND dialog) {
    // More than looks depends on this: ValidateCondition stores the type only if the box carries
    // WS_VISIBLE, so hiding it here is what turns a binary condition's type into 0. The whole
    // dialog is invalidated so that WM_PAINT draws the frames again.
    const int show = IsBinaryChecked(dialog) ? SW_HIDE : SW_SHOW;
    ShowWindow(GetDlgItem(dialog, condctl::kTypeLabel), show);
    ShowWindow(GetDlgItem(dialog, condctl::kType), show);
    InvalidateRect(dialog, nullptr, TRUE);
}

// Zeroing the record also zeroes its key, which marks the detail as not belonging to a stored
// condition. The check box must be cleared before the type rule runs, because the rule reads it.
// The type box keeps its selection, so a further condition starts with the type last shown.
void ClearCondition(HWND dialog) {
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    std::fill(Conditions().frame.record.begin(), Conditions().frame.record.end(), uint8_t{0});
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
    CheckDlgButton(dialog, condctl::kBinary, BST_UNCHECKED);
    ApplyConditionTypeRule(dialog);
}

BOOL OpenConditions(HWND dialog) {
    ConditionDialogState& s = Conditions();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kConditionLocks), std::end(kConditionLocks));
    // A list whose tables cannot be held would save into tables nobody writes back: it ends here.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    // Broadcast All stays hidden: ConditionsCommand has no case for its id.
    ShowWindow(GetDlgItem(dialog, condctl::kBroadcastAll), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, condctl::kHidden285), SW_HIDE);
    ClearCondition(dialog);
    SetDlgItemTextA(dialog, condctl::kBlank, " ");
    // The word for a decision comes from the host's strings and replaces the template's caption.
    // If string 910 is "Decision", the label becomes "Decision lis&t", with Alt+T as its mnemonic,
    // and the object name "Decisions".
    const std::string decision = CondHostString(910);
    SetDlgItemTextA(dialog, list_ctl::kListLabel, (decision + " lis&t").c_str());
    s.frame.objectName = decision + "s";
    EnterListAddMode(s.frame);
    FillConditionList();
    // The order fixes the meaning of the stored type byte: string 1160 is position 0, 1161
    // position 1 and 1162 position 2. Reordering them would relabel the records already stored.
    for (int32_t string : {1160, 1161, 1162}) {
        const std::string type = CondHostString(string);
        SendDlgItemMessageA(dialog, condctl::kType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.c_str()));
    }
    SendDlgItemMessageA(dialog, condctl::kType, CB_SETCURSEL, 0, 0);
    if (s.id == kCondNoChoiceButtonId) ShowWindow(GetDlgItem(dialog, condctl::kChoice), SW_HIDE);
    return TRUE;
}

// Shows the selected record. If none can be selected, the detail stays as it was. The type byte
// serves directly as the position in the type box, and the type rule is called by hand because
// CheckDlgButton sends no WM_COMMAND.
void LoadCondition(HWND dialog) {
    if (!SelectListRecord(Conditions().frame, kCondKeyIndex)) return;
    const uint8_t* r = ConditionBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, cond_rec::name, kListNameBytes).c_str());
    CheckDlgButton(dialog, condctl::kBinary, r[cond_rec::kind] == kCondBinary ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageA(dialog, condctl::kType, CB_SETCURSEL, r[cond_rec::type], 0);
    ApplyConditionTypeRule(dialog);
}

// Returns 0 or the number of the message to show. The input goes into the frame's record step by
// step, so after an error the record may already hold the new name or kind; the table is not
// touched before SaveCondition.
int32_t ValidateCondition(HWND dialog) {
    ConditionDialogState& s = Conditions();
    uint8_t* r = ConditionBytes();
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kCondNothingSelected;
    char padded[kListNameBytes] = {};
    if (int32_t error = ReadListName(dialog, kCondNameTooLong, padded)) return error;
    bytes::store_padded(r, cond_rec::name, kListNameBytes, std::string(padded, kCondNameWidth));
    const uint8_t kind = IsBinaryChecked(dialog) ? kCondBinary : kCondTyped;
    // The "Yes" and "No" choices are created only when a binary condition is added, so a stored
    // one may not change sides. For example, a record of kind 0 with "Binary" now ticked gives 2
    // against 0 and ends with message 344.
    if (s.frame.addFlag == 0 && r[cond_rec::kind] != kind) return kCondBinaryFixed;
    r[cond_rec::kind] = kind;
    const FoundHostRecords same = FindHostRecords(kConditionTable, kCondNameIndex, padded, kListNameBytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        const uint8_t* other = same.record(i);
        // Two finds do not count as duplicates: the condition itself, recognised by its key, and a
        // phi's states, which the user cannot see in the list. For a new condition the key is
        // still 0, so each visible namesake counts.
        if (bytes::load_i32(other, cond_rec::key) != s.frame.recordKey() && other[cond_rec::kind] != kCondPhiStates)
            return kCondNameTaken;
    }
    bytes::store_i32(r, cond_rec::phi, 0);
    const LRESULT type = SendDlgItemMessageA(dialog, condctl::kType, CB_GETCURSEL, 0, 0);
    // The style bit of the box itself is tested, not whether it can be seen on the screen, so the
    // answer follows ApplyConditionTypeRule even if the dialog as a whole is hidden.
    const bool typeShown = (static_cast<DWORD>(GetWindowLongA(GetDlgItem(dialog, condctl::kType), GWL_STYLE)) & WS_VISIBLE) != 0;
    // CB_GETCURSEL gives -1 without a selection, and the test for more than 0 turns that into 0. A
    // shown box at position 2 stores 2, a hidden one stores 0.
    r[cond_rec::type] = typeShown && type > 0 ? static_cast<uint8_t>(type) : 0;
    return 0;
}

// Writes the record that ValidateCondition filled; a nonzero result is the host's status. An
// update goes out under the key it already has, an addition first takes a new key.
int32_t SaveCondition() {
    uint8_t* r = ConditionBytes();
    if (Conditions().frame.addFlag == 0) return LibraryHost().RequestWriteRepoRecord(kCondWriteUpdate, kConditionTable, r);
    const int32_t key = LibraryHost().RequestNextRepoKey(kConditionTable);
    bytes::store_i32(r, cond_rec::key, key);
    if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kCondWriteAdd, kConditionTable, r); status != 0) {
        // The key goes back to 0 because no stored record carries it; otherwise the detail would
        // look like an existing condition on the next attempt.
        bytes::store_i32(r, cond_rec::key, 0);
        return status;
    }
    // The choices are attached by key, so the condition has to be written first.
    if (r[cond_rec::kind] == kCondBinary) return LibraryHost().RequestAddYesNoChoices(key, kCondHalf, kCondHalf);
    return 0;
}

// Check and save; false with the message shown when either failed (the detail keeps the input).
bool ValidateAndSaveCondition(HWND dialog) {
    if (const int32_t error = ValidateCondition(dialog); error != 0) {
        LibraryHost().RequestShowCatalogError(dialog, error, 0);
        return false;
    }
    if (const int32_t status = SaveCondition(); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return false;
    }
    return true;
}

void PropagateConditionToOpenProcesses(int32_t key) {
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kCondProcessObjectKind, key);
    SetCursor(previous);
}

// Shared by Next, Broadcast and Delete: flags the change, then lets the frame refill the list and
// move on. `update` tells the frame whether an existing record was being edited.
void AfterConditionChange(bool update) {
    SetListChanged(1);
    AfterListSave(Conditions().frame, update, FillConditionList);
}

// Saves and moves on to the next entry. With `broadcast` the question comes before the save, so
// declining it leaves the table as it was.
void NextCondition(HWND dialog, bool broadcast) {
    ConditionDialogState& s = Conditions();
    if (broadcast && LibraryHost().RequestAskCatalogOkCancel(dialog, kCondConfirmBroadcast, 0) != IDOK) return;
    const bool update = s.frame.addFlag == 0;
    if (!ValidateAndSaveCondition(dialog)) return;
    const int32_t key = s.frame.recordKey();
    // A condition added just now got its key in this very save, so no process can refer to it yet
    // and there is nothing to propagate.
    if (update) {
        if (broadcast)
            LibraryHost().RequestPropagateObjectChangeToAllProcesses(dialog, kCondBroadcastObjectKind, key);
        else
            PropagateConditionToOpenProcesses(key);
    }
    AfterConditionChange(update);
}

void OkCondition(HWND dialog) {
    ConditionDialogState& s = Conditions();
    const bool update = s.frame.addFlag == 0;
    if (!ValidateAndSaveCondition(dialog)) return;
    if (update) PropagateConditionToOpenProcesses(s.frame.recordKey());
    SetListChanged(1);
    // The close runs through the Cancel command, and SendMessage returns only after
    // CloseConditions has finished. If the write back fails there, the dialog stays open.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
}

void DeleteCondition(HWND dialog) {
    ConditionDialogState& s = Conditions();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kCondNothingSelected, 0);
        return;
    }
    // The check on processes comes before the question, so the user is not asked to confirm a
    // deletion that would be refused.
    if (!ListObjectFreeOfProcesses(dialog, kCondProcessObjectKind, key)) return;
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kCondConfirmDelete, 0) != IDOK) return;
    if (const int32_t status = LibraryHost().RequestDeleteTable39Record(key); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    AfterConditionChange(s.frame.addFlag == 0);
}

// Serves Cancel and OK alike, so records saved earlier with Next are written back on Cancel too;
// Cancel drops just the input not yet saved. A failed write returns early with the locks still
// held, and the user can try to close again.
void CloseConditions(HWND dialog) {
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        int32_t status = LibraryHost().RequestWriteRepoTable(kConditionTable);
        if (status == 0) status = LibraryHost().RequestWriteRepoTable(kCondChoiceTable);
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    // The locks go after the write back, which needs the tables held, and before the dialog ends.
    ReleaseListDialog(Conditions().frame);
    EndDialog(dialog, 1);
}

BOOL ConditionsCommand(HWND dialog, int id, int code) {
    ConditionDialogState& s = Conditions();
    // Commands that still arrive after the frame has been released are swallowed here.
    if (s.frame.notes == 0) return TRUE;
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadCondition(dialog);
        return TRUE;
    // The automatic check box has already switched when its command arrives, so the rule sees the
    // new state.
    case condctl::kBinary: ApplyConditionTypeRule(dialog); return TRUE;
    case list_ctl::kNew:
        ClearCondition(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextCondition(dialog, false); return TRUE;
    case condctl::kBroadcast: NextCondition(dialog, true); return TRUE;
    case list_ctl::kOk: OkCondition(dialog); return TRUE;
    case list_ctl::kDelete: DeleteCondition(dialog); return TRUE;
    case condctl::kChoice:
        if (s.id != kCondNoChoiceButtonId) RunAnswerDialog(dialog, kCondNoChoiceButtonId);
        return TRUE;
    case list_ctl::kCancel: CloseConditions(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR ConditionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenConditions(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kConditionFrames, static_cast<int32_t>(std::size(kConditionFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // For the WM_CTLCOLOR messages a dialog procedure returns the brush itself instead of TRUE
        // or FALSE.
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return ConditionsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Resets the state, registers the template and runs the dialog until it ends. The record must get
// its 56 bytes before the dialog opens, because the first clear and every offset rely on them.
int32_t RunQuestionDialog(HWND owner, int32_t id) {
    Conditions() = ConditionDialogState{};
    ConditionDialogState& s = Conditions();
    s.id = id;
    s.frame.table = kConditionTable;
    s.frame.record.assign(cond_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Condition";
    tpl.cx = 342;
    tpl.cy = 134;
    tpl.items = kConditionItems;
    tpl.count = std::size(kConditionItems);
    RegisterDialogTemplate(FieldsModule().instance, kConditionTemplate, tpl);
    // ConditionsProc ignores the packed parameter; the id reaches the dialog through the state set
    // above.
    DialogBoxParamA(FieldsModule().instance, kConditionTemplate, owner, ConditionsProc,
                    static_cast<LPARAM>(MAKELONG(1, static_cast<WORD>(id))));
    // Also covers a dialog that ended without CloseConditions. After a normal close this is the
    // second release.
    ReleaseListDialog(s.frame);
    return 1;
}
