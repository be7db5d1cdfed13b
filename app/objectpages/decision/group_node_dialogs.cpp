// The activity group and Go To dialogs: each binds its element to a named organisation object (a
// code-list entry of kind 12, or a Go To record of table 10) by picking it, typing a new one or,
// after the Update/Add question, renaming the one picked before.
#include "app/objectpages/decision/single_dialogs.h"

#include "app/objectpages/decision/combo_entries.h"
#include "app/objectpages/process/page_controls.h"

#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/process_services.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/diagram/model/connector_rules.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/long_texts.h"
#include "app/documents/named_record_checks.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using process_page_controls::ItemText;

constexpr int32_t kGroupElementTable = 15;
constexpr int32_t kGroupCodeTable = 6;
constexpr int32_t kGoToTable = 10;
constexpr uint8_t kGroupListKind = 12;
constexpr uint8_t kGoToKind = 10;
constexpr int kGroupNameCombo = 1013;
constexpr int kGroupAutomatic = 1234;
constexpr int kGroupNotesButton = 991;
constexpr int kGroupListButton = 1030;
constexpr int kNodeCodeCombo = 1013;
constexpr int kNodeDescription = 450;
constexpr int kNodeRework = 1031;
constexpr size_t kGroupRecordBytes = 69;
constexpr size_t kGoToRecordBytes = 384;

struct GroupNodeState {
    SingleDialogFillers fillers;
    int32_t mode = 0;        // 0 nothing to store, 1 add the prepared record, 2 update or rename
    int32_t lastPicked = 0;  // the key of the object picked last
    int32_t question = -1;   // the Update/Add answer, -1 not asked
    bool stored = false;
    bool existing = false;   // the element has a stored record
    uint8_t groupRecord[kGroupRecordBytes] = {};
    uint8_t goToRecord[kGoToRecordBytes] = {};
    HGLOBAL notes = 0;       // the group's notes block
    bool notesLoaded = false;
    int32_t locks[2] = {repo_lock::Failed, repo_lock::Failed};
};

GroupNodeState& GroupNode() {
    static GroupNodeState state;
    return state;
}

void ReleaseGroupNodeNotes() {
    GroupNodeState& s = GroupNode();
    if (!s.notes) return;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(s.notes))) {
        FreeObjectNotes(block);
        GlobalUnlock(s.notes);
    }
    GlobalFree(s.notes);
    s.notes = 0;
}

const win32::ResetRegistration kResetGroupNodeDialogs([] {
    ReleaseGroupNodeNotes();
    const SingleDialogFillers kept = GroupNode().fillers;
    GroupNode() = GroupNodeState{};
    GroupNode().fillers = kept;
});

uint8_t* GroupNodeElement() { return ObjectDialogWorkingData().element; }

// The element's name field: the text blank-padded to 35 characters, zero-filled to 235.
void StoreShortName(uint8_t* element, const std::string& text) {
    std::memset(element + 12, 0, 236);
    const std::string padded = bytes::pad_text(text, 35);
    std::memcpy(element + 12, padded.data(), padded.size());
}

// Adds the element under the next key or updates it; 0 or the status.
int32_t WriteWorkingElement() {
    GroupNodeState& s = GroupNode();
    uint8_t* element = GroupNodeElement();
    if (!s.existing) {
        const int32_t key = NextRepoKey(kGroupElementTable);
        if (key == 0) return repo_status::NoMemory;
        bytes::store_i32(element, 4, key);
    }
    const int32_t status =
        WriteRepoRecordLocked(s.existing ? repo_write::Update : repo_write::Add, kGroupElementTable, element);
    if (status == 0) s.existing = true;
    return status;
}

void PaintFrames(HWND dialog, const int32_t* ids, int32_t count) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(dialog, &paint);
    DrawPageControlFrames(dc, dialog, ids, 0, count - 1, 0);
    EndPaint(dialog, &paint);
}

void EndGroupNodeDialog(HWND dialog, int32_t table0, int32_t table1, int32_t field0, int32_t field1) {
    GroupNodeState& s = GroupNode();
    ReleaseRepoTable(s.locks[0], table0, field0);
    ReleaseRepoTable(s.locks[1], table1, field1);
    s.locks[0] = s.locks[1] = repo_lock::Failed;
    EndDialog(dialog, s.stored ? IDOK : IDCANCEL);
}

// ---- Activity group ----

const DialogItem kGroupItems[] = {
    {.id = -1, .kind = "Static", .caption = "Activity Group"},
    {.id = kGroupNameCombo, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, .cx = 180, .cy = 120},
    {.id = kGroupAutomatic, .kind = "Button", .caption = "Automatic", .style = BS_AUTOCHECKBOX},
    {.id = kGroupNotesButton, .kind = "Button", .caption = "&Notes ", .style = BS_PUSHBUTTON},
    {.id = kGroupListButton, .kind = "Button", .caption = "&Act.group", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

void FillGroupCombo(HWND dialog) {
    SendDlgItemMessageA(dialog, kGroupNameCombo, CB_RESETCONTENT, 0, 0);
    if (GroupNode().fillers.loadTable6ComboByKey)
        GroupNode().fillers.loadTable6ComboByKey(dialog, kGroupListKind, kGroupNameCombo, 0);
    SendDlgItemMessageA(dialog, kGroupNameCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void InitActivityGroupDialog(HWND dialog) {
    GroupNodeState& s = GroupNode();
    SetViewChangesPending(false);
    s.locks[0] = LockRepoTable(kGroupCodeTable, 0);
    s.locks[1] = LockRepoTable(kGroupCodeTable, 1);
    s.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, object_notes::kBlockBytes);
    if (!s.notes) {
        ShowCatalogError(dialog, 0, 1);
        EndGroupNodeDialog(dialog, kGroupCodeTable, kGroupCodeTable, 0, 1);
        return;
    }
    FillGroupCombo(dialog);
    SendDlgItemMessageA(dialog, kGroupNameCombo, CB_LIMITTEXT, 35, 0);
    uint8_t* element = GroupNodeElement();
    const int32_t key = bytes::load_i32(element, 4);
    if (key != 0 && ReadFirstStoredRecord(kGroupElementTable, 1, key, element, kElementRecordSize)) {
        s.existing = true;
        s.lastPicked = bytes::load_i32(element, 470);
        SelectComboEntryByData(dialog, kGroupNameCombo, s.lastPicked);
    }
    CheckDlgButton(dialog, kGroupAutomatic, element[509] ? BST_CHECKED : BST_UNCHECKED);
}

// Refills the combo after the code list ran, keeping the selection (by its key) or the typed text.
void RefreshGroupCombo(HWND dialog) {
    int32_t key = 0;
    const bool picked = SelectedComboEntry(dialog, kGroupNameCombo, nullptr, &key);
    const std::string typed = ItemText(dialog, kGroupNameCombo, 511);
    FillGroupCombo(dialog);
    if (picked) SelectComboEntryByData(dialog, kGroupNameCombo, key);
    else SetDlgItemTextA(dialog, kGroupNameCombo, typed.c_str());
}

void EditGroupNotes(HWND dialog) {
    GroupNodeState& s = GroupNode();
    auto* block = static_cast<uint8_t*>(GlobalLock(s.notes));
    if (!block) return;
    if (!s.notesLoaded) {
        int32_t key = 0;
        SelectedComboEntry(dialog, kGroupNameCombo, nullptr, &key);
        uint8_t group[kGroupRecordBytes] = {};
        const bool found = key != 0 && ReadFirstStoredRecord(kGroupCodeTable, 1, key, group, sizeof group);
        std::memset(block, 0, object_notes::kBlockBytes);
        bytes::store_padded(block, 4, 236, bytes::load_trimmed(GroupNodeElement(), 12, 236));
        char label[64] = {};
        LoadStringA(GetModuleHandle(nullptr), 992, label, sizeof label);
        bytes::store_text(block, 240, 21, label);
        bytes::store_i32(block, object_notes::kTextKey, found ? bytes::load_i32(group, 50) : 0);
        bytes::store_i32(block, object_notes::kOwnerKind, kGroupListKind);
        bytes::store_i32(block, object_notes::kOwnerKey, key);
        LoadObjectNotes(block);
        s.notesLoaded = true;
    }
    ShowNotesDialog(dialog, block);
    GlobalUnlock(s.notes);
}

INT_PTR GroupDialogCommand(HWND dialog, int id) {
    switch (id) {
    case kGroupListButton: {
        const ProcessPageSheets& sheets = InstalledProcessPageSheets();
        if (sheets.showCodeListDialog) sheets.showCodeListDialog(kGroupListKind, dialog, 0);
        else ShowNotAvailable(dialog, "The activity group list");
        RefreshGroupCombo(dialog);
        return TRUE;
    }
    case kGroupNotesButton: EditGroupNotes(dialog); return TRUE;
    case IDOK: {
        const int32_t code = ValidateActivityGroupDialog(dialog);
        if (code == 400) return TRUE;
        if (code != 0) {
            ShowCatalogError(dialog, code, 0);
            SetFocus(GetDlgItem(dialog, kGroupNameCombo));
            return TRUE;
        }
        const int32_t status = StoreActivityGroup();
        if (status != 0) ShowCatalogError(dialog, 0, status);
        break;
    }
    case IDCANCEL: break;
    default: return FALSE;
    }
    ReleaseGroupNodeNotes();
    EndGroupNodeDialog(dialog, kGroupCodeTable, kGroupCodeTable, 0, 1);
    return TRUE;
}

// ---- Go To ----

const DialogItem kNodeItems[] = {
    {.id = -1, .kind = "Static", .caption = "Go To code"},
    {.id = kNodeCodeCombo, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, .cx = 60, .cy = 120},
    {.id = -1, .kind = "Static", .caption = "Description"},
    {.id = kNodeDescription, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .cx = 180},
    {.id = kNodeRework, .kind = "Button", .caption = "&Rework", .style = BS_AUTOCHECKBOX},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

// The code field of a Go To element: upper case, blank-padded to 3, zero-filled to 8.
void StoreGoToCode(uint8_t* element, const std::string& code) {
    std::string upper = TrimmedText(code);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::memset(element + 277, 0, 8);
    const std::string padded = bytes::pad_text(upper, 3);
    std::memcpy(element + 277, padded.data(), 3);
}

// The description of the last Go To element of the process that stands for the Go To key.
std::string GoToDescription(int32_t goToKey) {
    std::string description;
    std::vector<std::vector<uint8_t>> found;
    if (FindRecordsLocked(kGroupElementTable, 2, goToKey, found)) {
        for (const auto& r : found)
            if (r.size() >= kElementRecordSize && r[350] == kGoToKind) description = bytes::load_trimmed(r.data(), 12, 236);
    }
    return description;
}

void InitNodeDialog(HWND dialog) {
    GroupNodeState& s = GroupNode();
    SetViewChangesPending(false);
    s.locks[0] = LockRepoTable(kGoToTable, 1);
    s.locks[1] = LockRepoTable(kGroupElementTable, 2);
    if (s.locks[0] == repo_lock::Failed || s.locks[1] == repo_lock::Failed) {
        ShowCatalogError(dialog, 0, repo_status::NotLoaded);
        EndGroupNodeDialog(dialog, kGoToTable, kGroupElementTable, 1, 2);
        return;
    }
    if (s.fillers.loadGoToElementCombo) s.fillers.loadGoToElementCombo(dialog);
    SendDlgItemMessageA(dialog, kNodeCodeCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(dialog, kNodeDescription, "");
    CheckDlgButton(dialog, kNodeRework, BST_UNCHECKED);
    uint8_t* element = GroupNodeElement();
    element[350] = kGoToKind;
    const int32_t key = bytes::load_i32(element, 4);
    if (key == 0 || !ReadFirstStoredRecord(kGroupElementTable, 1, key, element, kElementRecordSize)) return;
    s.existing = true;
    s.lastPicked = bytes::load_i32(element, 8);
    SelectComboEntryByData(dialog, kNodeCodeCombo, s.lastPicked);
    SetDlgItemTextA(dialog, kNodeDescription, bytes::load_trimmed(element, 12, 236).c_str());
    CheckDlgButton(dialog, kNodeRework, element[351] ? BST_CHECKED : BST_UNCHECKED);
}

void NodeCodeChosen(HWND dialog) {
    GroupNodeState& s = GroupNode();
    s.question = -1;
    int32_t key = 0;
    if (!SelectedComboEntry(dialog, kNodeCodeCombo, nullptr, &key)) return;
    bytes::store_i32(GroupNodeElement(), 8, key);
    SetDlgItemTextA(dialog, kNodeDescription, GoToDescription(key).c_str());
    s.lastPicked = key;
}

// Every other Go To element of the Go To key takes this element's description and code.
int32_t CarryGoToIntoTwins() {
    const uint8_t* element = GroupNodeElement();
    const int32_t goToKey = bytes::load_i32(element, 8), own = bytes::load_i32(element, 4);
    std::vector<std::vector<uint8_t>> twins;
    if (!FindRecordsLocked(kGroupElementTable, 2, goToKey, twins)) return 0;
    for (auto& r : twins) {
        if (r.size() < kElementRecordSize || r[350] != kGoToKind || bytes::load_i32(r.data(), 4) == own) continue;
        std::memcpy(r.data() + 12, element + 12, 236);
        std::memcpy(r.data() + 277, element + 277, 8);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kGroupElementTable, r.data())) return status;
        ForEachElementOfObject(bytes::load_i32(r.data(), 4), kGoToKind, 1);
    }
    return 0;
}

int32_t StoreGoTo() {
    GroupNodeState& s = GroupNode();
    if (const int32_t status = WriteWorkingElement()) return status;
    if (s.mode == 1) {
        s.goToRecord[4] = kGoToKind;
        std::memcpy(s.goToRecord + 262, GroupNodeElement() + 277, 3);
        s.goToRecord[265] = 0;
        bytes::store_padded(s.goToRecord, 5, 236, bytes::load_trimmed(GroupNodeElement(), 12, 236));
        if (const int32_t status = WriteRepoRecordAndTableBack(repo_write::Add, kGoToTable, s.goToRecord)) return status;
    }
    if (s.mode == 1 || s.mode == 2) {
        if (const int32_t status = CarryGoToIntoTwins()) return status;
    }
    s.mode = 0;
    s.stored = true;
    SetViewChangesPending(true);
    BroadcastChangeNotice('P');
    return 0;
}

INT_PTR NodeDialogCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case kNodeCodeCombo:
        if (HIWORD(wParam) == CBN_SELCHANGE) NodeCodeChosen(dialog);
        return TRUE;
    case IDOK: {
        const int32_t code = ValidateNodeDialog(dialog);
        if (code == 400) return TRUE;
        if (code != 0) {
            ShowCatalogError(dialog, code, 0);
            SetFocus(GetDlgItem(dialog, code == 137 ? kNodeDescription : kNodeCodeCombo));
            return TRUE;
        }
        const int32_t status = StoreGoTo();
        if (status != 0) ShowCatalogError(dialog, 0, status);
        break;
    }
    case IDCANCEL: break;
    default: return FALSE;
    }
    EndGroupNodeDialog(dialog, kGoToTable, kGroupElementTable, 1, 2);
    return TRUE;
}

// Asks the Update/Add question (`ask` shows it) once when an object was picked before and still
// exists; 400 after Cancel (the earlier key goes back into the element at `keyOffset`), 2 after
// Update (rename the earlier object), else 0.
int32_t AskRenameOrAdd(const std::function<int()>& ask, bool earlierExists, size_t keyOffset) {
    GroupNodeState& s = GroupNode();
    if (s.lastPicked == 0 || !earlierExists) return 0;
    if (s.question == -1) s.question = ask();
    if (s.question == IDCANCEL) {
        s.question = -1;
        bytes::store_i32(GroupNodeElement(), keyOffset, s.lastPicked);
        return 400;
    }
    return s.question == mess_button::Update ? 2 : 0;
}

}  // namespace

void SetSingleDialogFillers(const SingleDialogFillers& fillers) { GroupNode().fillers = fillers; }

const SingleDialogFillers& InstalledSingleDialogFillers() { return GroupNode().fillers; }

int32_t ValidateActivityGroupDialog(HWND dialog) {
    GroupNodeState& s = GroupNode();
    uint8_t* element = GroupNodeElement();
    const std::string typed = TrimmedText(ItemText(dialog, kGroupNameCombo, 511));
    if (typed.empty()) return 91;
    int32_t key = 0;
    if (ComboPickedUnchanged(dialog, kGroupNameCombo, &key)) {
        std::string picked;
        SelectedComboEntry(dialog, kGroupNameCombo, &picked, nullptr);
        StoreShortName(element, TrimmedText(picked));
        bytes::store_i32(element, 470, key);
        ReadFirstStoredRecord(kGroupCodeTable, 1, key, s.groupRecord, sizeof s.groupRecord);
        s.mode = 2;
    } else {
        uint8_t earlier[kGroupRecordBytes] = {};
        const bool earlierExists = ReadFirstStoredRecord(kGroupCodeTable, 1, s.lastPicked, earlier, sizeof earlier);
        const int32_t asked = AskRenameOrAdd(
            [&] { return ShowRenameQuestion(dialog, "activity group", bytes::load_trimmed(earlier, 5, 36), typed); },
            earlierExists, 470);
        if (asked == 400) return 400;
        ClearTableRecordBuffer(kGroupCodeTable, s.groupRecord);
        s.groupRecord[0] = kGroupListKind;
        bytes::store_text(s.groupRecord, 5, 36, typed);
        const int32_t prepared = AddNamedRecordTable6(s.groupRecord);
        if (prepared != name_check::Prepared && prepared != name_check::Exists) return prepared;
        if (asked == 2) {
            std::memcpy(s.groupRecord, earlier, sizeof earlier);
            bytes::store_i32(element, 470, s.lastPicked);
            s.mode = 2;
        } else {
            bytes::store_i32(element, 470, bytes::load_i32(s.groupRecord, 1));
            s.mode = prepared == name_check::Exists ? 2 : 1;
            if (prepared == name_check::Exists) ReadFirstStoredRecord(kGroupCodeTable, 1, bytes::load_i32(s.groupRecord, 1), s.groupRecord, sizeof s.groupRecord);
        }
        StoreShortName(element, typed);
    }
    element[350] = 15;
    if (GetDlgItem(dialog, kGroupAutomatic)) element[509] = IsDlgButtonChecked(dialog, kGroupAutomatic) == BST_CHECKED ? 1 : 0;
    return 0;
}

int32_t StoreActivityGroup() {
    GroupNodeState& s = GroupNode();
    uint8_t* element = GroupNodeElement();
    if (s.notesLoaded && s.notes) {
        if (auto* block = static_cast<uint8_t*>(GlobalLock(s.notes))) {
            int32_t saved = SaveObjectNotes(block);
            if (saved == 0) saved = SaveOrgTextsTable();
            if (saved == 0) bytes::store_i32(s.groupRecord, 50, bytes::load_i32(block, object_notes::kTextKey));
            GlobalUnlock(s.notes);
            if (saved != 0) return saved;
        }
    }
    if (const int32_t status = WriteWorkingElement()) return status;
    const int32_t groupKey = bytes::load_i32(element, 470);
    int32_t status = 0;
    if (s.mode == 1) {
        status = WriteRepoRecordLocked(repo_write::Add, kGroupCodeTable, s.groupRecord);
    } else if (s.mode == 2) {
        s.groupRecord[0] = kGroupListKind;
        bytes::store_i32(s.groupRecord, 1, groupKey);
        bytes::store_padded(s.groupRecord, 5, 36, bytes::load_trimmed(element, 12, 236));
        status = WriteRepoRecordLocked(repo_write::Update, kGroupCodeTable, s.groupRecord);
        if (status == 0) {
            SetCursor(LoadCursor(0, IDC_WAIT));
            PropagateOpenProcessChange(27, groupKey);
            SetCursor(LoadCursor(0, IDC_ARROW));
        }
    }
    // A group that did not reach the table is reported, never taken for stored.
    if (status == 0 && (s.mode == 1 || s.mode == 2)) status = WriteRepoTableBack(kGroupCodeTable);
    if (status != 0) return status;
    s.mode = 0;
    s.stored = true;
    SetViewChangesPending(true);
    BroadcastChangeNotice('P');
    return 0;
}

int32_t ValidateNodeDialog(HWND dialog) {
    GroupNodeState& s = GroupNode();
    uint8_t* element = GroupNodeElement();
    const int32_t elementIndex = ObjectDialogWorkingData().elementIndex;
    int32_t key = 0;
    const bool picked = ComboPickedUnchanged(dialog, kNodeCodeCombo, &key);
    bytes::store_i32(element, 8, picked ? key : 0);
    if (picked) {
        std::string code;
        SelectedComboEntry(dialog, kNodeCodeCombo, &code, nullptr);
        StoreGoToCode(element, code);
    } else {
        uint8_t earlier[kGoToRecordBytes] = {};
        const int32_t asked =
            AskRenameOrAdd([dialog] { return ShowCatalogMessageDialog(dialog, 120, 0); },
                           ReadFirstStoredRecord(kGoToTable, 0, s.lastPicked, earlier, sizeof earlier), 8);
        if (asked == 400) return 400;
        const std::string typed = TrimmedText(ItemText(dialog, kNodeCodeCombo, 511));
        if (typed.empty()) return 91;
        ClearTableRecordBuffer(kGoToTable, s.goToRecord);
        s.goToRecord[4] = kGoToKind;
        std::string upper = typed;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bytes::store_text(s.goToRecord, 262, 9, upper);
        const int32_t prepared = AddAbbrevRecordTable10(s.goToRecord);
        if (prepared != name_check::Prepared && prepared != name_check::Exists) return prepared;
        StoreGoToCode(element, upper);
        if (asked == 2) {
            bytes::store_i32(element, 8, s.lastPicked);
            s.mode = 2;
        } else {
            bytes::store_i32(element, 8, bytes::load_i32(s.goToRecord, 0));
            if (prepared == name_check::Prepared) s.mode = 1;
            else if (IsGoToPairConnected(elementIndex, bytes::load_i32(element, 8))) return 589;
        }
    }
    const std::string description = TrimmedText(ItemText(dialog, kNodeDescription, 511));
    if (description.size() > 35) return 137;
    StoreShortName(element, description);
    SetDlgItemTextA(dialog, kNodeDescription, bytes::pad_text(description, 35).c_str());
    if (s.mode == 0) s.mode = 2;
    if (IsGoToPairConnected(elementIndex, bytes::load_i32(element, 8))) return 589;
    element[351] = IsDlgButtonChecked(dialog, kNodeRework) == BST_CHECKED ? 1 : 0;
    return 0;
}

INT_PTR ActivityGroupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: InitActivityGroupDialog(dialog); return TRUE;
    case WM_PAINT: {
        const int32_t ids[] = {kGroupNameCombo};
        PaintFrames(dialog, ids, 1);
        return TRUE;
    }
    case WM_COMMAND: return GroupDialogCommand(dialog, LOWORD(wParam));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    default: return FALSE;
    }
}

INT_PTR NodeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: InitNodeDialog(dialog); return TRUE;
    case WM_PAINT: {
        const int32_t ids[] = {kNodeCodeCombo, kNodeDescription};
        PaintFrames(dialog, ids, 2);
        return TRUE;
    }
    case WM_COMMAND: return NodeDialogCommand(dialog, wParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    default: return FALSE;
    }
}

int32_t OpenActivityGroupDialog(HWND owner, int32_t* elementKey) {
    GroupNodeState& s = GroupNode();
    s.stored = s.notesLoaded = s.existing = false;
    s.mode = s.lastPicked = 0;
    s.question = -1;
    uint8_t* element = GroupNodeElement();
    std::memset(element, 0, kElementRecordSize);
    element[350] = 15;
    bytes::store_i32(element, 4, elementKey ? *elementKey : 0);
    RegisterSingleDialogTemplates(GetModuleHandle(nullptr));
    if (DialogBoxParamA(GetModuleHandle(nullptr), "ACTIVITYGROUP", owner, ActivityGroupDlgProc, 0) == -1)
        MessageBoxA(owner, "Can't load dialog box!\n", nullptr, MB_OK);
    ReleaseGroupNodeNotes();
    if (s.stored) {
        if (elementKey) *elementKey = bytes::load_i32(element, 4);
        SetFocus(CurrentDiagramWindow());
        SetDialogChanged(CurrentDiagramWindow());
    }
    return 0;
}

int32_t OpenNodeDialog(HWND owner, int32_t kind, int32_t*, int32_t* elementKey, int32_t firstField) {
    GroupNodeState& s = GroupNode();
    s.stored = s.existing = false;
    s.mode = s.lastPicked = 0;
    s.question = -1;
    uint8_t* element = GroupNodeElement();
    std::memset(element, 0, kElementRecordSize);
    bytes::store_i32(element, 0, firstField);
    bytes::store_i32(element, 4, elementKey ? *elementKey : 0);
    if (kind != kGoToKind) return 0;
    RegisterSingleDialogTemplates(GetModuleHandle(nullptr));
    if (DialogBoxParamA(GetModuleHandle(nullptr), "NODE", owner, NodeDlgProc, 0) == -1)
        MessageBoxA(owner, "Can't load dialog box!\n", nullptr, MB_OK);
    if (s.stored) {
        if (elementKey) *elementKey = bytes::load_i32(element, 4);
        SetDialogChanged(CurrentDiagramWindow());
    }
    return 0;
}

void RegisterSingleDialogTemplates(HINSTANCE instance) {
    RegisterGroupNodeTemplates(instance);
    RegisterMultiInstanceTemplate(instance);
    RegisterExternalTemplates(instance);
}

void RegisterGroupNodeTemplates(HINSTANCE instance) {
    DialogTemplate group;
    group.caption = "Activity Group Object";
    group.items = kGroupItems;
    group.count = std::size(kGroupItems);
    RegisterDialogTemplate(instance, "ACTIVITYGROUP", group);
    DialogTemplate node;
    node.caption = "Go To Object";
    node.items = kNodeItems;
    node.count = std::size(kNodeItems);
    RegisterDialogTemplate(instance, "NODE", node);
}
