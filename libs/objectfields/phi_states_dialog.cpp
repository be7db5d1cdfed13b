// The phi states dialog over the list dialog frame. Departures from the frame: the list holds the
// states of the phi chosen in combo 1013; the check may prepare a new phi and the phi's decision,
// which the save adds after the state; no notes and no broadcast.
#include "libs/objectfields/phi_states_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/phis_dialog.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kPhiStateTemplate = "PHISTATE";

namespace state_rec {
// Byte offsets in a packed record. The percentage is a four-byte float starting at odd offset 45,
// so fields go through the bytes helpers and not through a struct cast.
constexpr size_t kBytes = 78, key = 0, name = 4, decision = 40, cleared_flag = 44, percent = 45, outcome = 49,
                 check_flag = 54;
}
namespace state_decision_rec {
constexpr size_t kBytes = 56, key = 0, name = 4, cleared_value = 40, phi = 44, flag = 48;
}
namespace state_phi_rec {
constexpr size_t kBytes = 122, key = 0, name = 4, kind = 106;
}

namespace statectl {
constexpr int kPhi = 1013, kPhiLabel = 831, kStateLabel = 833, kGoToPhis = 1031;
}

constexpr int32_t kStateTable = 47, kStateDecisionTable = 39, kStatePhiTable = 12;
constexpr int32_t kStateWriteAdd = 1, kStateWriteUpdate = 2, kStateWriteDelete = 3;
// The decision table's index by phi key; the lock list holds this index of table 39 as well.
constexpr int32_t kStateDecisionPhiIndex = 3;
constexpr uint8_t kStateDecisionFlag = 1, kStateNoOutcome = 2;
// The two add-named-record requests answer this when the name is already there. The callers take
// it as a find, not an error, and read the existing key from the buffer.
constexpr int32_t kStateNameExists = 600;
constexpr int32_t kStateObjectKind = 9, kStateDecisionObjectKind = 8;
constexpr int32_t kStateNameTooLong = 3, kStateNameTaken = 4, kStateNothingSelected = 20, kStateNoPhiName = 91;
constexpr int32_t kStateConfirmDelete = 173;
constexpr int kStateNameWidth = 35;

// The key indexes are held too: states, decisions and phis are read by key.
const ListTableLock kPhiStateLocks[] = {{47, 1}, {47, 2}, {39, 3}, {47, 0}, {39, 0}, {12, 0}};
constexpr int32_t kPhiStateFrames[] = {401, 1013, 450, 223, 130};

// The phi combo is CBS_DROPDOWN, so a name can be typed that is not in its list; CheckState turns
// such a name into a new phi. The list and the combo are both sorted, so a position says nothing
// about a key.
const DialogItem kPhiStateItems[] = {
    {.id = 286, .kind = "Static", .caption = "Phi State lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 100},
    {.id = 831, .kind = "Static", .caption = "Phi", .x = 135, .y = 9, .cx = 50, .cy = 8},
    {.id = 1013, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, .x = 190, .y = 7, .cx = 145, .cy = 80},
    {.id = 833, .kind = "Static", .caption = "State", .x = 135, .y = 27, .cx = 50, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 190, .y = 25, .cx = 145, .cy = 12},
    {.id = 1031, .kind = "Button", .caption = "&Phi", .style = BS_PUSHBUTTON, .x = 135, .y = 47, .cx = 62, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 85, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 85, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 85, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 103, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 103, .cx = 62, .cy = 14},
};

// Shared by all handlers of the dialog. Picking a phi sets phiKey, from which decisionKey is
// looked up, and decisionKey filters the state list. CheckState fills the two record buffers and
// raises the flags; SaveStateWith writes what is flagged.
struct PhiStateDialogState {
    ListDialogFrame frame;
    int32_t phiKey = 0;
    // 0 means that the phi has no decision yet, and so no states to list.
    int32_t decisionKey = 0;
    // True only between a check that prepared the record and the save that adds it. Each flag is
    // dropped once its record is stored.
    bool newDecision = false, newPhi = false;
    std::vector<uint8_t> decision = std::vector<uint8_t>(state_decision_rec::kBytes, 0);
    std::vector<uint8_t> phi = std::vector<uint8_t>(state_phi_rec::kBytes, 0);
};

// One static instance serves every handler, so only one of these dialogs can run at a time.
// RunPhiStateDialog resets it before each run.
PhiStateDialogState& PhiStates() {
    static PhiStateDialogState state;
    return state;
}

uint8_t* StateBytes() { return PhiStates().frame.record.data(); }

std::string PhiStateHostString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

// Gets only the record, so the decision to compare with comes from the shared state: decisionKey
// must be set before the list is filled.
bool IsStateOfShownDecision(const uint8_t* record) {
    return bytes::load_i32(record, state_rec::decision) == PhiStates().decisionKey;
}

void FillStateList() {
    PhiStateDialogState& s = PhiStates();
    // Returns without touching the list, so callers empty it first; otherwise the states of the
    // previous phi would stay on view.
    if (s.decisionKey == 0) return;
    FillListDialog(s.frame, 0, state_rec::kBytes, state_rec::name, kListNameBytes, IsStateOfShownDecision);
}

void EmptyStateList(HWND dialog) { SendDlgItemMessageA(dialog, list_ctl::kList, LB_RESETCONTENT, 0, 0); }

// The decision that holds the phi's states (0 when it has none yet).
int32_t FindPhiDecision(int32_t phi) {
    if (phi == 0) return 0;
    // The first match is used, as a phi is taken to have one decision. A search that fails gives
    // 0, the same as finding none.
    const FoundHostRecords found = FindHostRecordsByKey(kStateDecisionTable, kStateDecisionPhiIndex, phi);
    if (found.status != 0 || found.count() == 0) return 0;
    return bytes::load_i32(found.record(0), state_decision_rec::key);
}

// Leaves the combo without a selection; a caller that wants to keep the current phi selects it
// again by key afterwards.
void FillStatePhis(HWND dialog) {
    HWND combo = GetDlgItem(dialog, statectl::kPhi);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    WalkHostTable(kStatePhiTable, 0, static_cast<int32_t>(state_phi_rec::kBytes), [&](const uint8_t* r) {
        // Partner interfaces and interactions share the table; they have no states.
        if (r[state_phi_rec::kind] != 0) return;
        const std::string name = bytes::load_text(r, state_phi_rec::name, kListNameBytes);
        // The combo sorts, so the returned position is where this name landed, and the key must be
        // attached there at once, before another insert shifts it. Errors come back negative and
        // leave the item without a key.
        const LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(r, state_phi_rec::key));
    });
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Goes from key to name, then selects by text. CB_SELECTSTRING takes the first entry that begins
// with the text; in the sorted list "Sales" stands before "Sales East", so the shorter name is met
// first. Selecting by message raises no CBN_SELCHANGE, so PhiOfStatesChanged does not run again. A
// key of 0 or an empty name leaves the selection alone.
void SelectStatePhi(HWND dialog, int32_t phi) {
    char name[240] = {};
    if (phi > 0) LibraryHost().RequestGetRepoItemName(kStatePhiTable, phi, name, 0);
    if (name[0] != 0)
        SendDlgItemMessageA(dialog, statectl::kPhi, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

// Gives 0 when no entry is selected, which the callers treat as no phi.
int32_t SelectedStatePhi(HWND dialog) {
    const LRESULT at = SendDlgItemMessageA(dialog, statectl::kPhi, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(dialog, statectl::kPhi, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Resets the key to 0, so the record counts as unsaved, but leaves its decision field and the phi
// combo as they are: CheckState writes the decision afresh, and the next state usually belongs to
// the same phi.
void ClearState(HWND dialog) {
    uint8_t* r = StateBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    bytes::store_i32(r, state_rec::key, 0);
    bytes::store_padded(r, state_rec::name, kListNameBytes, "");
    r[state_rec::cleared_flag] = 0;
    bytes::store_f32(r, state_rec::percent, 0);
    r[state_rec::outcome] = kStateNoOutcome;
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

BOOL OpenPhiStates(HWND dialog) {
    PhiStateDialogState& s = PhiStates();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kPhiStateLocks), std::end(kPhiStateLocks));
    // On failure the dialog ends before anything is filled; RunPhiStateDialog does the release
    // after the modal call returns.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    // This lock covers only the reading of the phis. A result of -1 is taken as no lock held, so
    // the combo is still filled but nothing is released.
    const int32_t lock = LibraryHost().RequestLockRepoTable(kStatePhiTable, 0);
    FillStatePhis(dialog);
    if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, kStatePhiTable, 0);
    s.decisionKey = 0;
    ClearState(dialog);
    s.frame.objectName = PhiStateHostString(858);
    EnterListAddMode(s.frame);
    return TRUE;
}

void PhiOfStatesChanged(HWND dialog) {
    PhiStateDialogState& s = PhiStates();
    s.phiKey = SelectedStatePhi(dialog);
    // Sent, not posted, so the detail is cleared and add mode entered before the list changes to
    // the other phi.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
    EmptyStateList(dialog);
    s.decisionKey = 0;
    if (s.phiKey == 0) return;
    // Must come before FillStateList, whose filter compares with this key.
    s.decisionKey = FindPhiDecision(s.phiKey);
    FillStateList();
    SelectStatePhi(dialog, s.phiKey);
}

void LoadState(HWND dialog) {
    PhiStateDialogState& s = PhiStates();
    if (!SelectListRecord(s.frame, 0)) return;
    const uint8_t* r = StateBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, state_rec::name, kListNameBytes).c_str());
    // A state holds no phi key, only its decision's, so the phi is reached through the decision.
    // If that lookup fails, the combo keeps its selection.
    const FoundHostRecords decision = FindHostRecordsByKey(kStateDecisionTable, 0, bytes::load_i32(r, state_rec::decision));
    if (decision.status == 0 && decision.count() > 0) {
        s.phiKey = bytes::load_i32(decision.record(0), state_decision_rec::phi);
        SelectStatePhi(dialog, s.phiKey);
    }
}

// The decision of the phi, found or prepared to be added with the save.
int32_t PrepareStateDecision(int32_t phi) {
    PhiStateDialogState& s = PhiStates();
    std::fill(s.decision.begin(), s.decision.end(), uint8_t{0});
    // Every prepared decision gets the same name, string 858, so it is the phi field that tells
    // decisions apart.
    bytes::store_padded(s.decision.data(), state_decision_rec::name, kListNameBytes, PhiStateHostString(858));
    s.decision[state_decision_rec::flag] = kStateDecisionFlag;
    // With the phi known the host finds a decision the phi already has.
    bytes::store_i32(s.decision.data(), state_decision_rec::phi, phi);
    const int32_t result = LibraryHost().RequestAddNamedRecordTable39(s.decision.data());
    if (result != 0 && result != kStateNameExists) return result;
    // Result 0 means a fresh record that the save must still add; with 600 the buffer refers to a
    // stored decision, which must not be added twice.
    s.newDecision = result == 0;
    // Stored again after the call, so that the record carries this phi whatever the host left in
    // the buffer.
    bytes::store_i32(s.decision.data(), state_decision_rec::phi, phi);
    s.decisionKey = bytes::load_i32(s.decision.data(), state_decision_rec::key);
    return 0;
}

// Returns 0 or an error code, with `focus` naming the control at fault. The work is done on a copy
// of the record that replaces the frame's only at the end, so a failed check leaves the loaded
// state unchanged. It also settles phiKey and decisionKey for the save.
int32_t CheckState(HWND dialog, int* focus) {
    PhiStateDialogState& s = PhiStates();
    // An earlier check may have prepared records and then failed on the state name; without this
    // reset they would be added by a later save.
    s.newDecision = false;
    s.newPhi = false;
    std::vector<uint8_t> copy = s.frame.record;
    uint8_t* r = copy.data();
    char typed[kListNameBytes] = {};
    // The count includes the terminator: 36 bytes hold at most 35 characters, and longer text is
    // cut.
    GetDlgItemTextA(dialog, statectl::kPhi, typed, kStateNameWidth + 1);
    *focus = statectl::kPhi;
    // With an entry selected the phi exists and only its decision may be missing. Without one the
    // text is a typed name: the host either prepares a new phi or, with 600, points to the
    // existing one.
    if (SendDlgItemMessageA(dialog, statectl::kPhi, CB_GETCURSEL, 0, 0) >= 0) {
        if (typed[0] == 0) return kStateNothingSelected;
        s.phiKey = SelectedStatePhi(dialog);
        s.decisionKey = FindPhiDecision(s.phiKey);
        if (s.decisionKey == 0)
            if (const int32_t error = PrepareStateDecision(s.phiKey); error != 0) return error;
    } else {
        if (TrimmedText(typed).empty()) return kStateNoPhiName;
        std::fill(s.phi.begin(), s.phi.end(), uint8_t{0});
        bytes::store_padded(s.phi.data(), state_phi_rec::name, kListNameBytes, TrimmedText(typed));
        const int32_t result = LibraryHost().RequestAddNamedRecordTable12(s.phi.data());
        if (result != 0 && result != kStateNameExists) return result;
        s.newPhi = result == 0;
        s.phiKey = bytes::load_i32(s.phi.data(), state_phi_rec::key);
        // A phi that is only prepared cannot have a stored decision, so the lookup is skipped and
        // a decision is always prepared. For a name that existed, the stored decision is used if
        // there is one.
        s.decisionKey = s.newPhi ? 0 : FindPhiDecision(s.phiKey);
        if (s.decisionKey == 0)
            if (const int32_t error = PrepareStateDecision(s.phiKey); error != 0) return error;
    }
    bytes::store_i32(r, state_rec::decision, s.decisionKey);
    *focus = list_ctl::kName;
    // In update mode a key of 0 means that no state was loaded from the list, so there is nothing
    // to update.
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kStateNothingSelected;
    char padded[kListNameBytes] = {};
    if (const int32_t error = ReadListName(dialog, kStateNameTooLong, padded)) return error;
    bytes::store_padded(r, state_rec::name, kListNameBytes, std::string(padded, kStateNameWidth));
    const FoundHostRecords same = FindHostRecords(kStateTable, 1, padded, kListNameBytes);
    // Names need to be unique only within one decision. Saving state 7 of decision 3, a match with
    // key 7 is the state itself and passes, key 9 in decision 4 passes too, but key 9 in decision
    // 3 is a duplicate. If the search fails, no duplicate is reported.
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i)
        if (bytes::load_i32(same.record(i), state_rec::key) != s.frame.recordKey() &&
            bytes::load_i32(same.record(i), state_rec::decision) == s.decisionKey)
            return kStateNameTaken;
    bytes::store_f32(r, state_rec::percent, 0);
    r[state_rec::check_flag] = 0;
    s.frame.record = copy;
    return 0;
}

// The state written (or deleted), then a new decision and a new phi.
int32_t SaveStateWith(int32_t mode) {
    // Stops at the first failing step and returns its status; steps already done are not undone.
    // The state itself is written first, so a failure there adds neither decision nor phi.
    PhiStateDialogState& s = PhiStates();
    uint8_t* r = StateBytes();
    int32_t status = 0;
    if (mode == kStateWriteAdd) {
        bytes::store_i32(r, state_rec::key, LibraryHost().RequestNextRepoKey(kStateTable));
        status = LibraryHost().RequestWriteRepoRecord(kStateWriteAdd, kStateTable, r);
        // Back to 0, so the record again counts as unsaved and the next attempt draws a new key.
        if (status != 0) bytes::store_i32(r, state_rec::key, 0);
    } else if (mode == kStateWriteUpdate) {
        status = LibraryHost().RequestWriteRepoRecord(kStateWriteUpdate, kStateTable, r);
    } else {
        // Deletes the record as stored, not the one in the frame, which may differ. A search that
        // succeeds but finds nothing becomes status 23, so record(0) is not asked of an empty
        // result.
        FoundHostRecords stored = FindHostRecordsByKey(kStateTable, 0, s.frame.recordKey());
        status = stored.status == 0 && stored.count() == 0 ? 23 : stored.status;
        if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kStateWriteDelete, kStateTable, stored.record(0));
    }
    if (status != 0) return status;
    if (s.newDecision) {
        s.decision[state_decision_rec::cleared_value] = 0;
        if ((status = LibraryHost().RequestWriteRepoRecord(kStateWriteAdd, kStateDecisionTable, s.decision.data())) != 0) return status;
        s.newDecision = false;
    }
    // Requested after every successful add, update or delete, even when no decision was added. The
    // phi table is written only with a new phi, and the state table waits for ClosePhiStates.
    if ((status = LibraryHost().RequestWriteRepoTable(kStateDecisionTable)) != 0) return status;
    if (s.newPhi) {
        if ((status = LibraryHost().RequestWriteRepoRecord(kStateWriteAdd, kStatePhiTable, s.phi.data())) != 0) return status;
        if ((status = LibraryHost().RequestWriteRepoTable(kStatePhiTable)) != 0) return status;
        s.newPhi = false;
    }
    return 0;
}

int32_t SaveState(HWND) { return SaveStateWith(PhiStates().frame.addFlag != 0 ? kStateWriteAdd : kStateWriteUpdate); }

void PropagateStateDecision(int32_t decision) {
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kStateDecisionObjectKind, decision);
    SetCursor(previous);
}

// After a change: the detail cleared, the phis read again and the phi's states listed.
void AfterStateChange(HWND dialog, bool update, bool refillPhis) {
    PhiStateDialogState& s = PhiStates();
    SetListChanged(1);
    HWND list = GetDlgItem(dialog, list_ctl::kList);
    // Read before the list is emptied, since the reset loses the scroll position; it is put back
    // only after an update.
    const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
    EmptyStateList(dialog);
    // Deleting a state adds neither phi nor decision, so DeleteState skips this and keeps the
    // current decisionKey.
    if (refillPhis) {
        FillStatePhis(dialog);
        if (s.phiKey != 0) {
            SelectStatePhi(dialog, s.phiKey);
            // Looked up again from the stored records, as the save may just have added the
            // decision.
            s.decisionKey = FindPhiDecision(s.phiKey);
        }
    }
    FillStateList();
    if (update) SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

void NextState(HWND dialog) {
    PhiStateDialogState& s = PhiStates();
    // Noted before the save, because AfterStateChange sends the New command, which puts the frame
    // back into add mode.
    const bool update = s.frame.addFlag == 0;
    if (!CheckAndSaveListRecord(dialog, CheckState, SaveState)) return;
    // Only a changed state is passed on to open processes, not an added one; decisionKey is the
    // one CheckState settled.
    if (update) PropagateStateDecision(s.decisionKey);
    AfterStateChange(dialog, update, true);
}

void OkState(HWND dialog) {
    PhiStateDialogState& s = PhiStates();
    const bool update = s.frame.addFlag == 0;
    if (!CheckAndSaveListRecord(dialog, CheckState, SaveState)) return;
    if (update) PropagateStateDecision(s.decisionKey);
    SetListChanged(1);
    // Closes through the Cancel command, so the table write, the notice and the release are the
    // same for both buttons.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
}

void DeleteState(HWND dialog) {
    PhiStateDialogState& s = PhiStates();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kStateNothingSelected, 0);
        return;
    }
    // Checked before the question, so the user is not asked to confirm a delete that cannot go
    // ahead.
    if (!ListObjectFreeOfProcesses(dialog, kStateObjectKind, key)) return;
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kStateConfirmDelete, 0) != IDOK) return;
    // A failed check may have left a prepared decision or phi behind, and SaveStateWith would add
    // it along with the delete.
    s.newDecision = false;
    s.newPhi = false;
    if (const int32_t status = SaveStateWith(kStateWriteDelete); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    AfterStateChange(dialog, s.frame.addFlag == 0, false);
}

void GoToPhis(HWND dialog) {
    PhiStateDialogState& s = PhiStates();
    s.phiKey = SelectedStatePhi(dialog);
    int32_t result = 0;
    RunPhiPoolDialog(dialog, 0, &result, 0);
    // The phi dialog may have changed the phis, so the combo is read again. The selection is
    // restored by key, so it also follows a renamed phi.
    FillStatePhis(dialog);
    if (s.phiKey != 0) SelectStatePhi(dialog, s.phiKey);
}

// Serves OK and Cancel alike. Cancel drops only the unsaved detail: states already saved with Next
// or deleted are not taken back.
void ClosePhiStates(HWND dialog) {
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kStateTable); status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            // The dialog stays open with its locks held, so closing can be tried again.
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(PhiStates().frame);
    EndDialog(dialog, 1);
}

BOOL PhiStatesCommand(HWND dialog, int id, int code) {
    PhiStateDialogState& s = PhiStates();
    // While this field is 0 every command, Cancel included, counts as handled and does nothing.
    if (s.frame.notes == 0) return TRUE;
    // Tested before the id, so a change in any edit control only refreshes the buttons. Typing in
    // the phi combo sends a different code and has no effect until the check.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadState(dialog);
        return TRUE;
    case statectl::kPhi:
        if (code == CBN_SELCHANGE) PhiOfStatesChanged(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearState(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextState(dialog); return TRUE;
    case list_ctl::kOk: OkState(dialog); return TRUE;
    case list_ctl::kDelete: DeleteState(dialog); return TRUE;
    case statectl::kGoToPhis: GoToPhis(dialog); return TRUE;
    case list_ctl::kCancel: ClosePhiStates(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR PhiStatesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenPhiStates(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kPhiStateFrames, static_cast<int32_t>(std::size(kPhiStateFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // Colour messages are among those whose result a dialog procedure returns directly, so the
        // value goes back as it is.
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return PhiStatesCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunPhiStateDialog(HWND owner, int32_t id) {
    // The state is static and would otherwise carry the keys, flags and buffers of the previous
    // run into this one.
    PhiStates() = PhiStateDialogState{};
    PhiStateDialogState& s = PhiStates();
    s.frame.table = kStateTable;
    s.frame.record.assign(state_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Phi State";
    tpl.cx = 342;
    tpl.cy = 124;
    tpl.items = kPhiStateItems;
    tpl.count = std::size(kPhiStateItems);
    // Must come before DialogBoxParamA, which is given only the template's name.
    RegisterDialogTemplate(FieldsModule().instance, kPhiStateTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kPhiStateTemplate, owner, PhiStatesProc,
                    static_cast<LPARAM>(MAKELONG(1, static_cast<WORD>(id))));
    // Covers an opening that failed, where ClosePhiStates never ran. After a normal close this is
    // the second release. The result is 1 however the dialog ended.
    ReleaseListDialog(s.frame);
    return 1;
}
