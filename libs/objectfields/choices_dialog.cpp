// The choices dialog over the list dialog frame. Departures from the frame: the list shows only the
// choices of the decision chosen in combo 1013; a decision typed there is created with the first
// choice saved; a binary decision takes no new choice, keeps one choice of each outcome, and the
// percentages of its two choices always add up to 100.
#include "libs/objectfields/choices_dialog.h"

#include "libs/objectfields/conditions_dialog.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/fields_module.h"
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
#include <cstring>
#include <iterator>
#include <string>

namespace {

// RunAnswerDialog registers the item table under this name just before it runs the dialog by the
// same name, so the two calls must keep using one constant.
constexpr const char* kChoiceTemplate = "ANSWER";

namespace choice_rec {
// Offsets into a packed record: the float at 45 and the text id at 55 are not aligned, so fields
// are read and written through the bytes helpers, never by casting the pointer. The name fills
// offsets 4 to 39, and the outcome is the single byte 49.
constexpr size_t kBytes = 78, key = 0, name = 4, decision = 40, cleared_flag = 44, percent = 45, outcome = 49,
                 expression = 50, note = 55;
}
namespace choice_decision_rec {
// Only the fields this dialog touches are named. An update reads the whole record and writes it
// back, so the other bytes of the 56 keep their stored values.
constexpr size_t kBytes = 56, key = 0, name = 4, cleared_value = 40, type = 48;
}

namespace choicectl {
constexpr int kDecision = 1013, kDecisionLabel = 831, kNameLabel = 833, kPercent = 223, kOutcomeFrame = 130;
constexpr int kTrue = 1032, kFalse = 1038, kGoToConditions = 1031;
}  // namespace choicectl

constexpr int32_t kChoiceTable = 47, kChoiceDecisionTable = 39;
constexpr int32_t kChoiceKeyIndex = 0, kChoiceNameIndex = 1, kChoiceDecisionIndex = 2;
constexpr int32_t kChoiceWriteAdd = 1, kChoiceWriteUpdate = 2, kChoiceWriteDelete = 3;
// The outcome byte is 1 for True, 0 for False and 2 for a choice whose decision is not binary. The
// 2 here is unrelated to the decision type 2 on the same line.
constexpr uint8_t kChoiceBinaryDecision = 2, kChoiceNoOutcome = 2;
constexpr int32_t kChoiceObjectKind = 9, kChoiceDecisionObjectKind = 8, kChoiceBroadcastKind = 14;
constexpr int32_t kChoiceFromConditions = 1;
// Not a failure when a typed decision is looked up: it says that the name is already stored, and
// the existing decision is then used.
constexpr int32_t kChoiceNameExists = 600;

// The check functions return these message numbers and host statuses through the same int32_t,
// with 0 for success.
constexpr int32_t kChoiceNameTooLong = 3, kChoiceNameTaken = 4, kChoiceNoDecision = 19, kChoiceNothingSelected = 20;
constexpr int32_t kChoiceBinaryNoNew = 607, kChoiceLastOfOutcome = 608;
constexpr int32_t kChoiceConfirmDelete = 173, kChoiceConfirmBroadcast = 599;
constexpr int kChoiceNameWidth = 35;

// The key index is held too: the list and the selected choice are read by key.
const ListTableLock kChoiceLocks[] = {{47, 0}, {47, 1}, {47, 2}, {39, 0}};
constexpr int32_t kChoiceFrames[] = {401, 1013, 450, 223, 130};

// The list and the combo are sorted, so a position says nothing about the record behind it; a
// decision's key is taken from the combo's item data. The captions of 831, 833 and 1031 are
// replaced by host strings when the dialog opens.
const DialogItem kChoiceItems[] = {
    {.id = 286, .kind = "Static", .caption = "Choice lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 126},
    {.id = 831, .kind = "Static", .caption = "Decision", .x = 135, .y = 9, .cx = 60, .cy = 8},
    {.id = 1013, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, .x = 198, .y = 7, .cx = 137, .cy = 80},
    {.id = 833, .kind = "Static", .caption = "Choice", .x = 135, .y = 27, .cx = 60, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 25, .cx = 137, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Percent Of Occurrence", .x = 135, .y = 45, .cx = 60, .cy = 16},
    {.id = 223, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 43, .cx = 50, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "%", .x = 251, .y = 45, .cx = 10, .cy = 8},
    {.id = 130, .kind = "Button", .caption = "Outcome", .style = BS_GROUPBOX, .x = 135, .y = 61, .cx = 200, .cy = 24},
    {.id = 1032, .kind = "Button", .caption = "True", .style = BS_AUTORADIOBUTTON, .x = 145, .y = 71, .cx = 60, .cy = 10},
    {.id = 1038, .kind = "Button", .caption = "False", .style = BS_AUTORADIOBUTTON, .x = 215, .y = 71, .cx = 60, .cy = 10},
    {.id = 1031, .kind = "Button", .caption = "Dec&ision", .style = BS_PUSHBUTTON, .x = 135, .y = 91, .cx = 62, .cy = 14},
    {.id = 991, .kind = "Button", .caption = "&Notes", .style = BS_PUSHBUTTON, .x = 204, .y = 91, .cx = 62, .cy = 14},
    {.id = 1111, .kind = "Button", .caption = "&Broadcast", .style = BS_PUSHBUTTON, .x = 273, .y = 91, .cx = 62, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 111, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 111, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 111, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 129, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 129, .cx = 62, .cy = 14},
};

// Everything one run of the dialog works on. The frame holds the choice being edited, while
// decisionKey is the decision whose choices are listed; the key is also copied into the choice
// record before it is saved.
struct ChoiceDialogState {
    ListDialogFrame frame;
    // The caller's id. The value 1 hides the button to the conditions dialog and makes its command
    // do nothing.
    int32_t id = 0;
    // 0 when no stored decision is chosen, for instance when the combo holds a name that matches
    // no entry.
    int32_t decisionKey = 0;
    bool decisionTyped = false;  // the decision record is new and is added with the save
    // Holds the record of a typed decision between CheckChoiceDecision, which fills it, and
    // SaveChoiceDecision, which writes it once the choice itself is stored.
    std::vector<uint8_t> decision = std::vector<uint8_t>(choice_decision_rec::kBytes, 0);
};

// The list filter, the refill callback and the dialog procedure are plain functions without a
// context argument, so they share this one object. A second choices dialog opened while the first
// runs would overwrite its state.
ChoiceDialogState& Choices() {
    static ChoiceDialogState state;
    return state;
}

// The pointer stays good while the record keeps its size. RunAnswerDialog sets that size once, and
// CheckChoice assigns a copy of equal length.
uint8_t* ChoiceBytes() { return Choices().frame.record.data(); }

// The buffer is zeroed first, so a request that writes nothing yields an empty string.
std::string ChoiceHostString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

// The stored decision with the key (empty when it cannot be read).
std::vector<uint8_t> ReadChoiceDecision(int32_t key) {
    FoundHostRecords found = FindHostRecordsByKey(kChoiceDecisionTable, 0, key);
    if (found.status != 0 || found.count() == 0) return {};
    // A shorter stored record is filled up with zeros and a longer one is cut at 56 bytes, so the
    // type byte at 48 can be read whatever size the host reports.
    std::vector<uint8_t> r(found.record(0), found.record(0) + std::min(found.recordSize, choice_decision_rec::kBytes));
    r.resize(choice_decision_rec::kBytes, 0);
    return r;
}

// Key 0 and a decision that cannot be read both count as not binary, so the binary rules apply
// only to a decision that was really found.
bool IsBinaryDecision(int32_t key) {
    if (key == 0) return false;
    const std::vector<uint8_t> d = ReadChoiceDecision(key);
    return !d.empty() && d[choice_decision_rec::type] == kChoiceBinaryDecision;
}

// The stored choices of the decision.
FoundHostRecords ChoicesOfDecision(int32_t decision) {
    return FindHostRecordsByKey(kChoiceTable, kChoiceDecisionIndex, decision);
}

// Filter for FillListDialog. It reads the decision from the shared state, so decisionKey must be
// set before the list is filled; with key 0 every choice would pass.
bool IsChoiceOfListedDecision(const uint8_t* record) {
    const int32_t key = Choices().decisionKey;
    return key == 0 || bytes::load_i32(record, choice_rec::decision) == key;
}

// True when a choice was listed.
bool FillChoiceList() {
    ChoiceDialogState& s = Choices();
    // The list is hidden while it is filled so that it does not repaint for each added entry.
    ShowWindow(GetDlgItem(s.frame.dialog, list_ctl::kList), SW_HIDE);
    FillListDialog(s.frame, kChoiceKeyIndex, choice_rec::kBytes, choice_rec::name, kListNameBytes, IsChoiceOfListedDecision);
    ShowWindow(GetDlgItem(s.frame.dialog, list_ctl::kList), SW_SHOW);
    return SendDlgItemMessageA(s.frame.dialog, list_ctl::kList, LB_GETCOUNT, 0, 0) > 0;
}

void EmptyChoiceList(HWND dialog) { SendDlgItemMessageA(dialog, list_ctl::kList, LB_RESETCONTENT, 0, 0); }

// The radio buttons are disabled even when they are shown: the outcome is displayed for a binary
// decision but cannot be changed here.
void ShowChoiceOutcomeRow(HWND dialog, bool shown) {
    for (int id : {choicectl::kOutcomeFrame, choicectl::kTrue, choicectl::kFalse})
        ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE);
    EnableWindow(GetDlgItem(dialog, choicectl::kTrue), FALSE);
    EnableWindow(GetDlgItem(dialog, choicectl::kFalse), FALSE);
}

// Brings the combo and the outcome row in line with decisionKey. It may change the choice record
// too, so LoadChoice calls it before it reads the outcome.
void ShowChoiceDecision(HWND dialog) {
    ChoiceDialogState& s = Choices();
    char name[240] = {};
    if (s.decisionKey > 0) LibraryHost().RequestGetRepoItemName(kChoiceDecisionTable, s.decisionKey, name, 0);
    // CB_SELECTSTRING with -1 searches from the top for an entry that begins with the name. An
    // empty name is skipped because it would match whatever entry comes first.
    if (name[0] != 0)
        SendDlgItemMessageA(dialog, choicectl::kDecision, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ShowWindow(GetDlgItem(dialog, list_ctl::kNext), SW_SHOW);
    const bool binary = IsBinaryDecision(s.decisionKey);
    ShowChoiceOutcomeRow(dialog, binary);
    // A choice that is listed under a decision of another type must not keep an outcome of 0 or 1,
    // or it would be saved as False or True.
    if (!binary) ChoiceBytes()[choice_rec::outcome] = kChoiceNoOutcome;
    InvalidateRect(GetDlgItem(dialog, choicectl::kOutcomeFrame), nullptr, TRUE);
}

// The list of the current decision and the decision shown; true when a choice was listed.
bool ShowChoicesOfDecision(HWND dialog) {
    // With no decision the list is left as it is, not emptied. A caller that needs an empty list
    // must call EmptyChoiceList first, as the typed branch of ChoiceDecisionChanged does.
    if (Choices().decisionKey == 0) return false;
    const bool listed = FillChoiceList();
    ShowChoiceDecision(dialog);
    return listed;
}

// AfterListSave takes a callback without arguments, so the dialog comes from the shared state and
// the result is dropped.
void RefillChoicesOfDecision() { ShowChoicesOfDecision(Choices().frame.dialog); }

// Starts a blank entry under the same decision: name, percentage, notes and outcome go, while the
// combo and decisionKey stay, so several choices can be entered one after another.
void ClearChoice(HWND dialog) {
    ChoiceDialogState& s = Choices();
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    SetDlgItemTextA(dialog, choicectl::kPercent, "");
    uint8_t* r = ChoiceBytes();
    // Saved across the zeroing of the record, which would otherwise detach the next choice from
    // its decision.
    const int32_t decision = bytes::load_i32(r, choice_rec::decision);
    std::fill(s.frame.record.begin(), s.frame.record.end(), uint8_t{0});
    bytes::store_i32(r, choice_rec::decision, decision);
    ClearListNotes(s.frame);
    CheckDlgButton(dialog, choicectl::kTrue, BST_UNCHECKED);
    CheckDlgButton(dialog, choicectl::kFalse, BST_UNCHECKED);
    // Must follow the zeroing, because the 0 it leaves in this byte means False.
    r[choice_rec::outcome] = kChoiceNoOutcome;
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

void LoadChoiceDecisions(HWND dialog) { LibraryHost().RequestLoadDecisionCombo(dialog, 1, 3); }

BOOL OpenChoices(HWND dialog) {
    ChoiceDialogState& s = Choices();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kChoiceLocks), std::end(kChoiceLocks));
    // Nothing may be read or shown until the frame has its locks. On failure the user sees the
    // status and the dialog ends without going through CloseChoices; RunAnswerDialog still
    // releases the frame.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    ShowChoiceOutcomeRow(dialog, false);
    LoadChoiceDecisions(dialog);
    // Reset before ClearChoice and the add mode, so the dialog opens with an empty list and no
    // decision until the user picks or types one.
    s.decisionKey = 0;
    ClearChoice(dialog);
    const std::string decision = ChoiceHostString(910), choice = ChoiceHostString(911);
    SetDlgItemTextA(dialog, choicectl::kDecisionLabel, decision.c_str());
    SetDlgItemTextA(dialog, choicectl::kNameLabel, choice.c_str());
    SetDlgItemTextA(dialog, choicectl::kGoToConditions, ChoiceHostString(859).c_str());
    // The words for the labels come from the host, and the others are built from them: "Choice"
    // gives the list label "Choice lis&t" and the object name "Choices".
    SetDlgItemTextA(dialog, list_ctl::kListLabel, (choice + " lis&t").c_str());
    s.frame.objectName = choice + "s";
    EnterListAddMode(s.frame);
    if (s.id == kChoiceFromConditions) ShowWindow(GetDlgItem(dialog, choicectl::kGoToConditions), SW_HIDE);
    return TRUE;
}

// The decision of combo 1013 changed (a selection, or the typed text when the combo lost the focus).
void ChoiceDecisionChanged(HWND dialog, bool selection) {
    ChoiceDialogState& s = Choices();
    if (selection) {
        const LRESULT at = SendDlgItemMessageA(dialog, choicectl::kDecision, CB_GETCURSEL, 0, 0);
        s.decisionKey = at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(dialog, choicectl::kDecision, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        // SendMessage returns only when the New command is done, so the entry is blank and the
        // list empty before the lines below continue. ClearChoice keeps the old decision in the
        // record, which is why the new key is stored after it.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
    } else {
        char typed[kListNameBytes + 1] = {};
        GetDlgItemTextA(dialog, choicectl::kDecision, typed, sizeof typed);
        // The entries hold the stored names, blank-padded.
        const std::string padded = bytes::pad_text(TrimmedText(typed), kChoiceNameWidth);
        // The exact search needs the padding: a typed "Credit" is compared as 6 letters and 29
        // blanks. No match gives a negative position and thus key 0, which leaves the list empty
        // and lets the save create the decision.
        const LRESULT at = SendDlgItemMessageA(dialog, choicectl::kDecision, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(padded.c_str()));
        s.decisionKey = at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(dialog, choicectl::kDecision, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        EmptyChoiceList(dialog);
    }
    bytes::store_i32(ChoiceBytes(), choice_rec::decision, s.decisionKey);
    ShowChoicesOfDecision(dialog);
}

void LoadChoice(HWND dialog) {
    ChoiceDialogState& s = Choices();
    // Without a selected and readable record the entry fields stay untouched.
    if (!SelectListRecord(s.frame, kChoiceKeyIndex)) return;
    const uint8_t* r = ChoiceBytes();
    s.frame.noteTextId = bytes::load_i32(r, choice_rec::note);
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, choice_rec::name, kListNameBytes).c_str());
    // Set before ShowChoiceDecision, which selects the combo entry and shows or hides the outcome
    // row by this key.
    s.decisionKey = bytes::load_i32(r, choice_rec::decision);
    ShowChoiceDecision(dialog);
    const float percent = bytes::load_f32(r, choice_rec::percent);
    char text[64] = {};
    LibraryHost().RequestFormatTypedValue(2, &percent, text, sizeof text);
    SetDlgItemTextA(dialog, choicectl::kPercent, text);
    CheckDlgButton(dialog, choicectl::kTrue, BST_UNCHECKED);
    CheckDlgButton(dialog, choicectl::kFalse, BST_UNCHECKED);
    // The row is visible just when ShowChoiceDecision found a binary decision, so for other types
    // both buttons stay unchecked. An outcome of 2 would check neither as well.
    if (IsWindowVisible(GetDlgItem(dialog, choicectl::kTrue))) {
        if (r[choice_rec::outcome] == 1) CheckDlgButton(dialog, choicectl::kTrue, BST_CHECKED);
        if (r[choice_rec::outcome] == 0) CheckDlgButton(dialog, choicectl::kFalse, BST_CHECKED);
    }
}

// The decision of the entry: the selected one, or a typed name (an existing decision's key, or a new
// decision added with the save).
int32_t CheckChoiceDecision(HWND dialog, uint8_t* r) {
    ChoiceDialogState& s = Choices();
    s.decisionTyped = false;
    char typed[kListNameBytes + 1] = {};
    GetDlgItemTextA(dialog, choicectl::kDecision, typed, sizeof typed);
    const LRESULT at = SendDlgItemMessageA(dialog, choicectl::kDecision, CB_GETCURSEL, 0, 0);
    if (at >= 0) {
        // An entry is selected but its text is empty, so the selection cannot be taken as the
        // user's choice.
        if (typed[0] == 0) return kChoiceNothingSelected;
        s.decisionKey = static_cast<int32_t>(SendDlgItemMessageA(dialog, choicectl::kDecision, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    } else {
        if (TrimmedText(typed).empty()) return kChoiceNoDecision;
        std::fill(s.decision.begin(), s.decision.end(), uint8_t{0});
        bytes::store_padded(s.decision.data(), choice_decision_rec::name, kListNameBytes, TrimmedText(typed));
        // Prepares the record only; the decision is added later by SaveChoiceDecision. Result 600
        // means the name exists, and the key read below is then that of the existing decision,
        // with decisionTyped left false so that it is updated and not added again.
        const int32_t result = LibraryHost().RequestAddNamedRecordTable39(s.decision.data());
        if (result != 0 && result != kChoiceNameExists) return result;
        s.decisionTyped = result == 0;
        s.decisionKey = bytes::load_i32(s.decision.data(), choice_decision_rec::key);
    }
    bytes::store_i32(r, choice_rec::decision, s.decisionKey);
    return 0;
}

// Checks the entry in the order its parts depend on each other: the decision first, since the
// binary rule and the duplicate test need decisionKey. focus is set just for the decision and the
// percentage; the other errors leave the caller's value.
int32_t CheckChoice(HWND dialog, int* focus) {
    ChoiceDialogState& s = Choices();
    // The checks fill a copy, which replaces the record only after the last one has passed. A
    // refused entry therefore leaves the choice record unchanged, though decisionKey may already
    // have moved.
    std::vector<uint8_t> copy = s.frame.record;
    uint8_t* r = copy.data();
    if (const int32_t error = CheckChoiceDecision(dialog, r); error != 0) {
        *focus = choicectl::kDecision;
        return error;
    }
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kChoiceNothingSelected;
    // A decision typed just now is not stored yet and has no type to look up, so it is exempt. For
    // a stored binary decision a third choice would break the pair that adds up to 100.
    if (s.frame.addFlag != 0 && !s.decisionTyped && IsBinaryDecision(s.decisionKey)) return kChoiceBinaryNoNew;
    char padded[kListNameBytes] = {};
    if (const int32_t error = ReadListName(dialog, kChoiceNameTooLong, padded)) return error;
    bytes::store_padded(r, choice_rec::name, kListNameBytes, std::string(padded, kChoiceNameWidth));
    const FoundHostRecords same = FindHostRecords(kChoiceTable, kChoiceNameIndex, padded, kListNameBytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        const uint8_t* other = same.record(i);
        // A name may repeat under different decisions. "Yes" under decision 4 does not block "Yes"
        // under decision 9, but a second "Yes" under 4 is refused. Comparing the keys keeps a
        // choice from colliding with itself when it is updated.
        if (bytes::load_i32(other, choice_rec::key) != s.frame.recordKey() &&
            bytes::load_i32(other, choice_rec::decision) == s.decisionKey)
            return kChoiceNameTaken;
    }
    float percent = 0;
    if (const int32_t error = LibraryHost().RequestReadPercentControl(dialog, choicectl::kPercent, &percent); error != 0) {
        *focus = choicectl::kPercent;
        return error;
    }
    bytes::store_f32(r, choice_rec::percent, percent);
    s.frame.record = copy;
    return 0;
}

// The decision rewritten after its choice (a typed decision added); then the table written back.
int32_t SaveChoiceDecision() {
    ChoiceDialogState& s = Choices();
    int32_t status = 0;
    if (s.decisionTyped) {
        // The field is zeroed in both branches, so every save of a choice and every delete leaves
        // it 0 in the decision.
        bytes::store_i32(s.decision.data(), choice_decision_rec::cleared_value, 0);
        status = LibraryHost().RequestWriteRepoRecord(kChoiceWriteAdd, kChoiceDecisionTable, s.decision.data());
        // Cleared as soon as the add succeeds, so that a further save under this decision updates
        // it rather than adding it twice.
        if (status == 0) s.decisionTyped = false;
    } else {
        std::vector<uint8_t> d = ReadChoiceDecision(s.decisionKey);
        if (!d.empty()) {
            bytes::store_i32(d.data(), choice_decision_rec::cleared_value, 0);
            status = LibraryHost().RequestWriteRepoRecord(kChoiceWriteUpdate, kChoiceDecisionTable, d.data());
        }
    }
    const int32_t written = LibraryHost().RequestWriteRepoTable(kChoiceDecisionTable);
    // The table is written back even after a failed record write. If both fail, the status of the
    // table write is the one reported.
    return written != 0 ? written : status;
}

// The other choice of a binary decision takes the rest of 100 %.
int32_t BalanceBinaryChoices(const uint8_t* r) {
    // Called after the choice is stored, and for updates only. If the edited choice is set to 30,
    // the loop skips it by its key, gives the first other choice 100 - 30 = 70 and stops, relying
    // on a binary decision having just two. With no other choice it answers 0.
    FoundHostRecords others = ChoicesOfDecision(bytes::load_i32(r, choice_rec::decision));
    for (size_t i = 0; others.status == 0 && i < others.count(); ++i) {
        uint8_t* other = others.record(i);
        if (bytes::load_i32(other, choice_rec::key) == bytes::load_i32(r, choice_rec::key)) continue;
        bytes::store_f32(other, choice_rec::percent, 100.0f - bytes::load_f32(r, choice_rec::percent));
        return LibraryHost().RequestWriteRepoRecord(kChoiceWriteUpdate, kChoiceTable, other);
    }
    return 0;
}

// Writes in the order notes, choice, other half of a binary pair, decision, and stops at the first
// failure. CheckChoice must have run before, since it puts the checked values into the record and
// sets decisionKey.
int32_t SaveChoice(HWND) {
    ChoiceDialogState& s = Choices();
    uint8_t* r = ChoiceBytes();
    const int32_t textIdBefore = s.frame.noteTextId;
    int32_t textId = textIdBefore;
    // The notes go first because the choice record carries their text id, which may change with
    // the save.
    if (const int32_t status = SaveListNotes(s.frame, &textId); status != 0) return status;
    s.frame.noteTextId = textId;
    bytes::store_i32(r, choice_rec::note, textId);
    int32_t status = 0;
    if (s.frame.addFlag != 0) {
        bytes::store_i32(r, choice_rec::key, LibraryHost().RequestNextRepoKey(kChoiceTable));
        status = LibraryHost().RequestWriteRepoRecord(kChoiceWriteAdd, kChoiceTable, r);
        // The key is taken back when the add fails, so the record does not look like a stored
        // choice on the next attempt.
        if (status != 0) bytes::store_i32(r, choice_rec::key, 0);
    } else {
        status = LibraryHost().RequestWriteRepoRecord(kChoiceWriteUpdate, kChoiceTable, r);
    }
    if (status != 0) {
        // The choice was not written, so the notes are taken back to the earlier text id and the
        // record is set to match.
        bytes::store_i32(r, choice_rec::note, TakeBackListNotes(s.frame, textIdBefore));
        return status;
    }
    if (s.frame.addFlag == 0 && IsBinaryDecision(s.decisionKey)) status = BalanceBinaryChoices(r);
    if (status != 0) return status;
    return SaveChoiceDecision();
}

void PropagateChoiceToOpenProcesses(int32_t choice, int32_t decision) {
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kChoiceObjectKind, choice);
    LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kChoiceDecisionObjectKind, decision);
    SetCursor(previous);
}

void NextChoice(HWND dialog, bool broadcast) {
    ChoiceDialogState& s = Choices();
    // Asked before any check or write: declining leaves both the entry and the repository as they
    // were.
    if (broadcast && LibraryHost().RequestAskCatalogOkCancel(dialog, kChoiceConfirmBroadcast, 0) != IDOK) return;
    // Read before the save, because the steps afterwards need to know what kind of save it was.
    // Only an update is passed on to processes; a newly added choice is not.
    const bool update = s.frame.addFlag == 0;
    if (!CheckAndSaveListRecord(dialog, CheckChoice, SaveChoice)) return;
    if (update) {
        // A broadcast goes to all processes by the decision's key under its own kind number, while
        // the plain save reaches open processes with the choice and its decision separately.
        if (broadcast)
            LibraryHost().RequestPropagateObjectChangeToAllProcesses(dialog, kChoiceBroadcastKind, s.decisionKey);
        else
            PropagateChoiceToOpenProcesses(s.frame.recordKey(), s.decisionKey);
    }
    SetListChanged(1);
    AfterListSave(s.frame, update, RefillChoicesOfDecision);
}

void OkChoice(HWND dialog) {
    ChoiceDialogState& s = Choices();
    const bool update = s.frame.addFlag == 0;
    if (!CheckAndSaveListRecord(dialog, CheckChoice, SaveChoice)) return;
    if (update) PropagateChoiceToOpenProcesses(s.frame.recordKey(), s.decisionKey);
    SetListChanged(1);
    // Closing goes through the Cancel command, so the tables are written and the locks released in
    // one place. A refused or failed save returns earlier and keeps the dialog open.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
}

// A binary decision keeps at least one choice of each outcome.
bool IsLastOfItsOutcome(const uint8_t* r) {
    // With True choices 5 and 6 and False choice 7, deleting 5 is allowed because 6 remains, while
    // 7 is the last of its outcome. If the choices cannot be read the answer is true, so the
    // delete is refused.
    const FoundHostRecords all = ChoicesOfDecision(bytes::load_i32(r, choice_rec::decision));
    for (size_t i = 0; all.status == 0 && i < all.count(); ++i) {
        const uint8_t* other = all.record(i);
        if (bytes::load_i32(other, choice_rec::key) != bytes::load_i32(r, choice_rec::key) &&
            other[choice_rec::outcome] == r[choice_rec::outcome])
            return false;
    }
    return true;
}

// Refuses first what can be decided without asking: no stored choice, the last of a binary
// outcome, a choice that processes still use. The confirmation comes after these, so the user is
// not asked about a delete that cannot happen.
void DeleteChoice(HWND dialog) {
    ChoiceDialogState& s = Choices();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kChoiceNothingSelected, 0);
        return;
    }
    if (IsBinaryDecision(s.decisionKey) && IsLastOfItsOutcome(ChoiceBytes())) {
        LibraryHost().RequestShowCatalogError(dialog, kChoiceLastOfOutcome, 0);
        return;
    }
    if (!ListObjectFreeOfProcesses(dialog, kChoiceObjectKind, key)) return;
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kChoiceConfirmDelete, 0) != IDOK) return;
    // The record is read again, so the delete and the note id use the stored values and not what
    // was edited in the dialog. A read that succeeds but finds nothing becomes status 1, which
    // keeps record(0) from being used on an empty result.
    FoundHostRecords stored = FindHostRecordsByKey(kChoiceTable, kChoiceKeyIndex, key);
    int32_t status = stored.status == 0 && stored.count() == 0 ? 1 : stored.status;
    // Otherwise SaveChoiceDecision could add a decision left over from an earlier check instead of
    // updating the present one.
    s.decisionTyped = false;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kChoiceWriteDelete, kChoiceTable, stored.record(0));
    if (status == 0) status = SaveChoiceDecision();
    // The notes go last: as long as the choice record exists it refers to their text id.
    if (status == 0) status = DeleteListNotes(s.frame, bytes::load_i32(stored.record(0), choice_rec::note));
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SetListChanged(1);
    AfterListSave(s.frame, s.frame.addFlag == 0, RefillChoicesOfDecision);
}

// The other dialog may change decisions and choices, so afterwards the combo and the list are both
// built again. If no choice is listed for the decision, the entry is cleared too.
void GoToConditions(HWND dialog) {
    ChoiceDialogState& s = Choices();
    RunQuestionDialog(dialog, kChoiceFromConditions);
    EmptyChoiceList(dialog);
    // The key is read before the combo is loaded again, since a position holds only for the
    // present entries. ShowChoicesOfDecision then selects the decision by its name.
    const LRESULT at = SendDlgItemMessageA(dialog, choicectl::kDecision, CB_GETCURSEL, 0, 0);
    s.decisionKey = at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(dialog, choicectl::kDecision, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    LoadChoiceDecisions(dialog);
    bool listed = false;
    if (s.decisionKey != 0) {
        listed = ShowChoicesOfDecision(dialog);
        // The fresh list has no selection, so the entry being edited is marked again by its name.
        if (s.frame.recordKey() != 0) {
            const std::string name = bytes::load_text(ChoiceBytes(), choice_rec::name, kListNameBytes);
            SendDlgItemMessageA(dialog, list_ctl::kList, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        }
    }
    if (!listed) ClearChoice(dialog);
}

// When host value 1 is not 0, the choice table and then the texts must be written before the
// dialog may end. A failure is shown and leaves the dialog open with its locks still held, so
// closing can be tried again.
void CloseChoices(HWND dialog) {
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        int32_t status = LibraryHost().RequestWriteRepoTable(kChoiceTable);
        if (status == 0) status = LibraryHost().RequestSaveOrgTextsTable();
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
    }
    // The notice is sent on every close that gets this far, whether or not anything was saved.
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(Choices().frame);
    EndDialog(dialog, 1);
}

BOOL ChoicesCommand(HWND dialog, int id, int code) {
    ChoiceDialogState& s = Choices();
    // While the frame has no notes, commands are swallowed, so a notification arriving early
    // cannot work on a frame that is not set up.
    if (s.frame.notes == 0) return TRUE;
    // Tested before the id, so a change in either edit field updates the buttons, including the
    // changes made by the dialog's own SetDlgItemTextA calls.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadChoice(dialog);
        return TRUE;
    case choicectl::kDecision:
        if (code == CBN_SELCHANGE) ChoiceDecisionChanged(dialog, true);
        if (code == CBN_KILLFOCUS) ChoiceDecisionChanged(dialog, false);
        return TRUE;
    // Also sent by ChoiceDecisionChanged when a decision is selected, so this must leave
    // decisionKey alone.
    case list_ctl::kNew:
        ClearChoice(dialog);
        EmptyChoiceList(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextChoice(dialog, false); return TRUE;
    case list_ctl::kBroadcast: NextChoice(dialog, true); return TRUE;
    case list_ctl::kOk: OkChoice(dialog); return TRUE;
    case list_ctl::kDelete: DeleteChoice(dialog); return TRUE;
    case list_ctl::kNotes: ShowListNotes(s.frame, ChoiceHostString(911).c_str(), 0, false); return TRUE;
    case choicectl::kGoToConditions:
        // Checked again here, since hiding the button does not stop its command from arriving, for
        // example by a mnemonic.
        if (s.id != kChoiceFromConditions) GoToConditions(dialog);
        return TRUE;
    case list_ctl::kCancel: CloseChoices(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR ChoicesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenChoices(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kChoiceFrames, static_cast<int32_t>(std::size(kChoiceFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // The color messages are an exception for dialog procedures: the brush is returned
        // directly and not as a handled flag.
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return ChoicesCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunAnswerDialog(HWND owner, int32_t id) {
    // Clears whatever the last run left, including a typed decision. The object itself stays in
    // place, so references to it remain good.
    Choices() = ChoiceDialogState{};
    ChoiceDialogState& s = Choices();
    s.id = id;
    s.frame.table = kChoiceTable;
    // Gives the record its full size before any function writes to it through ChoiceBytes;
    // ClearChoice zeroes it but never enlarges it.
    s.frame.record.assign(choice_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Choices";
    tpl.cx = 342;
    tpl.cy = 150;
    tpl.items = kChoiceItems;
    tpl.count = std::size(kChoiceItems);
    RegisterDialogTemplate(FieldsModule().instance, kChoiceTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kChoiceTemplate, owner, ChoicesProc,
                    static_cast<LPARAM>(MAKELONG(1, static_cast<WORD>(id))));
    // Covers an end that did not pass through CloseChoices, such as a failed open. After a normal
    // close it is a second release of the same frame, so ReleaseListDialog has to accept that.
    ReleaseListDialog(s.frame);
    return 1;
}
