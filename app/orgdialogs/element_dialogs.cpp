// The small object dialogs of two design-flow elements: "STOP" names the start task of a stop
// element (outside a design flow a new stop is stored at once, named "Stop"), and "ROLE" gives the
// row header of a design flow its design type and the owner that the row assigns. Both edit one
// element record (table 15) and write it on OK; Cancel changes nothing.
#include "app/orgdialogs/org_services.h"

#include "app/base/frame_drawing.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/item_names.h"
#include "app/documents/record_getters.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kElementTable = 15;
constexpr int32_t kElementKeyField = 1;
// A stored record must have at least this many bytes to be accepted, and exactly this many are
// copied into the dialog state.
constexpr size_t kElementBytes = 667;
constexpr uint8_t kStopKind = 11;
constexpr uint8_t kRoleKind = 14;
constexpr int kTypeCombo = 1011;
// Both dialogs use this id: in STOP the list holds the start tasks, in ROLE the owners of the
// selected design type.
constexpr int kNameCombo = 1013;
constexpr int kNameLabel = 286;
constexpr int kSheetButton = 1030;
constexpr UINT kFirstDesignTypeString = 1500;

// The single state that both dialogs work on. PrepareElementRecord fills the element, the dialog
// procedure edits it and writes it on OK, and RunElementDialog reads the outcome. Since there is
// one instance, a second element dialog opened from within the first would overwrite the record
// being edited.
struct ElementDialogState {
    ElementDialogFillers fillers;
    ElementDialogSheets sheets;
    // Raw record image. The offsets used here are 4 for the key, 12 for the name, 350 for the
    // kind, 487 for the design type (one byte), 488 for the owner key and 501 for the start task.
    uint8_t element[kElementBytes] = {};
    // Decides between Update and Add when the record is stored.
    bool existing = false;
    // Type and owner as they were when the ROLE dialog opened, kept to tell whether OK changes the
    // row. -1 equals none of the types 0 to 6.
    int32_t oldType = -1;
    int32_t oldOwner = 0;
    int32_t writeStatus = 0;
    bool accepted = false;
    // Set before the record is written, so it counts only together with accepted.
    bool rowChanged = false;
};

ElementDialogState& ElementDialogs() {
    static ElementDialogState state;
    return state;
}

// A reset returns the state to its defaults but carries the fillers and sheets over. They are
// installed once through the setters, and without them the lists would stay empty and the sheet
// button would find nothing to open.
const win32::ResetRegistration kResetElementDialogs([] {
    ElementDialogFillers kept = ElementDialogs().fillers;
    ElementDialogSheets sheets = ElementDialogs().sheets;
    ElementDialogs() = ElementDialogState{};
    ElementDialogs().fillers = kept;
    ElementDialogs().sheets = sheets;
});

// A fresh element record of the kind and key; the stored one read over it when the key is set.
// False when a set key has no stored element.
bool PrepareElementRecord(uint8_t kind, int32_t key) {
    ElementDialogState& s = ElementDialogs();
    // The state outlives each dialog, so the bytes of the element edited before must go first.
    // Otherwise they would be stored with a new element.
    std::memset(s.element, 0, sizeof(s.element));
    s.element[350] = kind;
    bytes::store_i32(s.element, 4, key);
    s.existing = false;
    s.oldType = -1;
    s.oldOwner = 0;
    // Key 0 stands for a new element: the cleared record with its kind is all that is needed, and
    // StoreElementRecord assigns the key later.
    if (key == 0) return true;
    std::vector<uint8_t> stored;
    const int32_t code = LockRepoTable(kElementTable, kElementKeyField);
    if (code == repo_lock::Failed) return false;
    // A record shorter than the expected size is treated like a missing one, because the copy
    // below reads the full 667 bytes.
    const bool found = FindFirstRecord(kElementTable, kElementKeyField, &key, stored) == repo_status::Ok &&
                       stored.size() >= kElementBytes;
    ReleaseRepoTable(code, kElementTable, kElementKeyField);
    if (!found) return false;
    // This also replaces the kind and key set above, so the kind argument takes effect only for a
    // new element.
    std::memcpy(s.element, stored.data(), kElementBytes);
    s.existing = true;
    return true;
}

// The element's name, blank-padded to its 235 characters.
void SetElementName(const std::string& name) {
    const std::string padded = bytes::pad_text(name, 235);
    std::memcpy(ElementDialogs().element + 12, padded.data(), 235);
    ElementDialogs().element[12 + 235] = 0;
}

// Updates the stored element, or adds it under the next key; 0 or the repository status.
int32_t StoreElementRecord() {
    ElementDialogState& s = ElementDialogs();
    if (!s.existing) {
        // The key is drawn only at this point, so a cancelled dialog uses none. It is left in the
        // record, where RunElementDialog and OpenStopDialog pick it up for the caller.
        const int32_t key = NextRepoKey(kElementTable);
        if (key == 0) return repo_status::NoMemory;
        bytes::store_i32(s.element, 4, key);
    }
    const int32_t status = WriteRepoRecordLocked(s.existing ? repo_write::Update : repo_write::Add, kElementTable, s.element);
    // From here on the record has a stored counterpart; another store of the same state must
    // update it and not add a second one.
    if (status == 0) s.existing = true;
    return status;
}

// The selected entry's whole item data; -1 when nothing is selected.
int32_t SelectedData(HWND dialog, int id) {
    const LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers CB_ERR, a negative value, when the list has no selection.
    if (index < 0) return -1;
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Selects the entry whose item data is the key; false when none has it.
bool SelectByData(HWND dialog, int id, int32_t key) {
    const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == key) {
            SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    return false;
}

// Selects the entry whose text, trimmed of blanks, is the trimmed name.
void SelectByText(HWND dialog, int id, const std::string& name) {
    const std::string wanted = TrimmedText(name);
    const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[400] = {};
        // CB_GETLBTEXT takes no buffer size, so the length is asked first. 399 characters still
        // fit with their terminator; longer entries are passed over.
        if (SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof(text))) continue;
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (TrimmedText(text) == wanted) {
            SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

// LoadStringA cuts the text to 63 characters plus the terminator; an id without a string gives an
// empty text.
std::string LoadedString(UINT id) {
    char text[64] = {};
    LoadStringA(GetModuleHandle(nullptr), id, text, sizeof(text));
    return text;
}

// ---- STOP ----

const DialogItem kStopItems[] = {
    {.id = -1, .kind = "Static", .caption = "Start Task"},
    {.id = kNameCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 180, .cy = 120},
    {.id = IDOK, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
};

void FillStartTasks(HWND dialog) {
    ElementDialogState& s = ElementDialogs();
    // The filler is optional. Without it the list stays empty, and OK then stores the element with
    // the start task it already had.
    if (s.fillers.loadTaskElementCombo) s.fillers.loadTaskElementCombo(dialog, kNameCombo);
    const int32_t startTask = bytes::load_i32(s.element, 501);
    // The list must be filled before this, since the stored task is found by its item data. 0
    // means that no start task is set.
    if (startTask != 0) SelectByData(dialog, kNameCombo, startTask);
}

INT_PTR StopDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    ElementDialogState& s = ElementDialogs();
    switch (message) {
    case WM_INITDIALOG: FillStartTasks(dialog); return TRUE;
    case WM_PAINT:
        // Task names run long: the list drops down as wide as the widest one.
        SetComboDropWidth(dialog, kNameCombo);
        // FALSE hands the message on to the default dialog handling, which does the painting
        // itself.
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const int32_t task = SelectedData(dialog, kNameCombo);
            // Only a positive key is taken over. With nothing selected SelectedData gives -1, and
            // the start task in the record stays as it was.
            if (task > 0) bytes::store_i32(s.element, 501, task);
            s.writeStatus = StoreElementRecord();
            if (s.writeStatus != 0) ShowCatalogError(dialog, 0, s.writeStatus);
            else s.accepted = true;
            // A failed write closes the dialog too, but with IDCANCEL and with accepted still
            // false, so the caller's key is left alone.
            EndDialog(dialog, s.writeStatus == 0 ? IDOK : IDCANCEL);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// ---- ROLE ----

const DialogItem kRoleItems[] = {
    {.id = -1, .kind = "Static", .caption = "Type"},
    {.id = kTypeCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 160, .cy = 100},
    {.id = kNameLabel, .kind = "Static", .caption = "Name"},
    {.id = kNameCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 160, .cy = 120},
    {.id = kSheetButton, .kind = "Button", .caption = "", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
};

// The text of a design type: strings 1500-1506; in editing mode 4 an external entity is a partner type.
std::string DesignTypeName(int32_t type) {
    if (type == 5 && OrgValues().editingMode == 4) return LoadedString(1510);
    return LoadedString(kFirstDesignTypeString + static_cast<UINT>(type));
}

// The repository table of the owners of a design type.
int32_t OwnerTableOf(int32_t type) {
    if (type == 1 || type == 3) return 3;
    return type == 6 ? 6 : 2;
}

void FillDesignTypes(HWND dialog) {
    SendDlgItemMessageA(dialog, kTypeCombo, CB_RESETCONTENT, 0, 0);
    // Type 6 is offered only in editing mode 4.
    const int32_t last = OrgValues().editingMode == 4 ? 6 : 5;
    for (int32_t type = 0; type <= last; ++type) {
        const std::string text = DesignTypeName(type);
        const LRESULT index = SendDlgItemMessageA(dialog, kTypeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The type travels as item data, so the rest of the dialog reads it from there and does
        // not depend on an entry's position.
        SendDlgItemMessageA(dialog, kTypeCombo, CB_SETITEMDATA, static_cast<WPARAM>(index), type);
    }
}

// The owners of the selected type in 1013, with the sheet button named after the type; type 0
// ("Any") has no owner and hides them.
void RefreshRoleNameCombo(HWND dialog) {
    const ElementDialogFillers& f = ElementDialogs().fillers;
    const int32_t type = SelectedData(dialog, kTypeCombo);
    const int show = type > 0 ? SW_SHOW : SW_HIDE;
    for (int id : {kNameLabel, kNameCombo, kSheetButton}) ShowWindow(GetDlgItem(dialog, id), show);
    // The list is emptied before the type is tested, so that choosing type 0 leaves no owners of
    // the former type behind.
    SendDlgItemMessageA(dialog, kNameCombo, CB_RESETCONTENT, 0, 0);
    if (type <= 0) return;
    switch (type) {
    case 1:
        if (f.loadResourceCombo) f.loadResourceCombo(dialog, 2, 0, kNameCombo, 2);
        break;
    case 3:
        // Without the applications of the integration server.
        if (f.loadResourceCombo) f.loadResourceCombo(dialog, 3, 0, kNameCombo, 0);
        break;
    case 2:
    case 4:
    case 5:
        // The loader numbers its kinds differently from the design types: 2 becomes 0, 4 becomes 2
        // and 5 becomes 1. OpenOwnerSheet uses the same mapping, and the two must stay in step for
        // the sheet to show the objects that the list offers.
        if (f.loadOrgUnitCombo) f.loadOrgUnitCombo(dialog, type == 2 ? 0 : type == 4 ? 2 : 1, 0, kNameCombo);
        break;
    case 6:
        if (f.loadTable6ComboByKey) f.loadTable6ComboByKey(dialog, 15, kNameCombo, 0);
        break;
    default: break;
    }
    // The ampersand makes the first letter of the type name the button's keyboard shortcut.
    SetDlgItemTextA(dialog, kSheetButton, ("&" + DesignTypeName(type)).c_str());
}

// Button 1030: the sheet of the selected type's objects; afterwards the owners are listed again
// and the one that was selected stays selected (unless the sheet deleted it).
void OpenOwnerSheet(HWND dialog) {
    const ElementDialogSheets& sheets = ElementDialogs().sheets;
    const int32_t type = SelectedData(dialog, kTypeCombo);
    if (type <= 0) return;
    // The key is remembered now because refreshing the list below empties it, and the selection
    // goes with it.
    const int32_t selected = SelectedData(dialog, kNameCombo);
    bool shown = false;
    switch (type) {
    case 1:
        // The assignment in the condition notes whether a sheet is installed. When it is not,
        // shown stays false and the message below appears in place of a refresh.
        if ((shown = sheets.showRolesSheet != nullptr)) sheets.showRolesSheet(2, dialog);
        break;
    case 2:
    case 4:
    case 5:
        if ((shown = sheets.showOrgObjectByType != nullptr))
            sheets.showOrgObjectByType(type == 2 ? 0 : type == 4 ? 2 : 1, dialog);
        break;
    case 3:
        if ((shown = sheets.showApplicationsSheet != nullptr)) sheets.showApplicationsSheet(dialog, 0);
        break;
    case 6:
        if ((shown = sheets.showCodeListDialog != nullptr)) sheets.showCodeListDialog(15, dialog, 0);
        break;
    default: return;
    }
    if (!shown) {
        ShowNotAvailable(dialog, ("The " + DesignTypeName(type) + " sheet").c_str());
        return;
    }
    RefreshRoleNameCombo(dialog);
    if (selected != -1) SelectByData(dialog, kNameCombo, selected);
}

// The owner is found by its name and not by item data: the stored key is turned into a name
// through the table of its type, and the entry with that text is selected.
void SelectOwnerByName(HWND dialog, int32_t type, int32_t owner) {
    if (type <= 0 || owner == 0) return;
    char name[300] = {};
    GetRepoItemName(OwnerTableOf(type), owner, name, 0);
    SelectByText(dialog, kNameCombo, name);
}

void InitRoleDialog(HWND dialog) {
    ElementDialogState& s = ElementDialogs();
    FillDesignTypes(dialog);
    // A new element starts with type 1.
    int32_t type = 1;
    if (s.existing) {
        s.oldType = s.element[487];
        s.oldOwner = bytes::load_i32(s.element, 488);
        type = s.oldType;
    }
    // Setting the selection by program sends no CBN_SELCHANGE, so the owner list has to be
    // refreshed explicitly afterwards, and before an owner can be looked up in it.
    if (!SelectByData(dialog, kTypeCombo, type)) SelectByData(dialog, kTypeCombo, 1);
    RefreshRoleNameCombo(dialog);
    if (s.existing) SelectOwnerByName(dialog, type, s.oldOwner);
}

// 0, or catalogue message 20 when no type, or no owner for a type that needs one, is selected.
int32_t AcceptRoleDialog(HWND dialog) {
    ElementDialogState& s = ElementDialogs();
    const int32_t type = SelectedData(dialog, kTypeCombo);
    // Both selections are checked before the record is touched, so a refused OK leaves the element
    // as it was.
    if (type < 0) return 20;
    int32_t owner = 0;
    std::string name;
    if (type == 0) {
        // Type 0 needs no owner: the element takes the type's own name, and the owner key is
        // stored as 0.
        name = DesignTypeName(0);
    } else {
        const LRESULT index = SendDlgItemMessageA(dialog, kNameCombo, CB_GETCURSEL, 0, 0);
        if (index < 0) return 20;
        owner = static_cast<int32_t>(SendDlgItemMessageA(dialog, kNameCombo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
        char text[400] = {};
        if (SendDlgItemMessageA(dialog, kNameCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) < static_cast<LRESULT>(sizeof(text)))
            SendDlgItemMessageA(dialog, kNameCombo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        name = TrimmedText(text);
    }
    // A new element always counts as changed. For a stored one with type 2 and owner 7, choosing
    // owner 9 counts as a change, while the same pair does not, even if the owner's name written
    // below is different by now.
    s.rowChanged = !s.existing || type != s.oldType || owner != s.oldOwner;
    s.element[487] = static_cast<uint8_t>(type);
    bytes::store_i32(s.element, 488, owner);
    SetElementName(name);
    return 0;
}

INT_PTR RoleDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    ElementDialogState& s = ElementDialogs();
    switch (message) {
    case WM_INITDIALOG: InitRoleDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kTypeCombo:
            if (HIWORD(wParam) == CBN_SELCHANGE) RefreshRoleNameCombo(dialog);
            return TRUE;
        case kSheetButton: OpenOwnerSheet(dialog); return TRUE;
        case IDOK: {
            const int32_t code = AcceptRoleDialog(dialog);
            // An incomplete selection keeps the dialog open so that the user can correct it; a
            // failed write further down closes it.
            if (code != 0) {
                ShowCatalogError(dialog, code, 0);
                return TRUE;
            }
            s.writeStatus = StoreElementRecord();
            if (s.writeStatus != 0) ShowCatalogError(dialog, 0, s.writeStatus);
            else s.accepted = true;
            EndDialog(dialog, s.writeStatus == 0 ? IDOK : IDCANCEL);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void RegisterElementDialogTemplates(HINSTANCE instance) {
    DialogTemplate stop;
    stop.caption = "Stop Object";
    stop.items = kStopItems;
    stop.count = std::size(kStopItems);
    RegisterDialogTemplate(instance, "STOP", stop);
    DialogTemplate role;
    role.caption = "Role Object";
    role.items = kRoleItems;
    role.count = std::size(kRoleItems);
    RegisterDialogTemplate(instance, "ROLE", role);
}

// Runs a dialog over the prepared element; hands the key back after OK.
void RunElementDialog(HWND owner, const char* templateName, DLGPROC procedure, int32_t* elementKey, bool* accepted) {
    ElementDialogState& s = ElementDialogs();
    // Results of the previous run are cleared, since a cancelled dialog writes neither of them.
    s.accepted = false;
    s.writeStatus = 0;
    // The templates must be registered before the dialog is created, because it is looked up by
    // the template name.
    RegisterElementDialogTemplates(GetModuleHandle(nullptr));
    if (DialogBoxParamA(GetModuleHandle(nullptr), templateName, owner, procedure, 0) == -1)
        MessageBoxA(owner, "Can't load dialog box!\n", nullptr, MB_OK);
    // For a new element this is the key assigned while storing; for an existing one it is the key
    // that was passed in.
    if (s.accepted && elementKey) *elementKey = bytes::load_i32(s.element, 4);
    if (accepted) *accepted = s.accepted;
}

}  // namespace

void SetElementDialogFillers(const ElementDialogFillers& fillers) { ElementDialogs().fillers = fillers; }
const ElementDialogFillers& InstalledElementDialogFillers() { return ElementDialogs().fillers; }

// The former sheets are returned, so a caller can put them back later.
ElementDialogSheets SetElementDialogSheets(const ElementDialogSheets& sheets) {
    return std::exchange(ElementDialogs().sheets, sheets);
}

// The result is 0 on every path, including failures, which are reported to the user here. A caller
// learns of an OK through accepted, and of a stop stored without a dialog through the key.
int32_t OpenStopDialog(HWND owner, int32_t* elementKey, int32_t mode, bool* accepted) {
    ElementDialogState& s = ElementDialogs();
    if (accepted) *accepted = false;
    const int32_t key = elementKey ? *elementKey : 0;
    if (!PrepareElementRecord(kStopKind, key)) {
        ShowCatalogError(owner, 0, repo_status::NoRecord);
        return 0;
    }
    // The dialog needs both a current process of kind 4 and a mode other than -1. Otherwise a new
    // stop is stored directly.
    if (IsCurrentProcessKind4() != 0 && mode != -1) {
        RunElementDialog(owner, "STOP", StopDialogProc, elementKey, accepted);
        return 0;
    }
    // Outside the dialog there is nothing to edit on a stop that is already stored.
    if (key != 0) return 0;
    SetElementName("Stop");
    const int32_t status = StoreElementRecord();
    if (status != 0) {
        ShowCatalogError(owner, 0, status);
        return 0;
    }
    if (elementKey) *elementKey = bytes::load_i32(s.element, 4);
    return 0;
}

int32_t OpenRoleDialog(HWND owner, int32_t* elementKey, bool* accepted, bool* rowChanged) {
    if (accepted) *accepted = false;
    if (rowChanged) *rowChanged = false;
    // Neither PrepareElementRecord nor RunElementDialog clears this flag, so a value from an
    // earlier dialog would survive without this line.
    ElementDialogs().rowChanged = false;
    if (!PrepareElementRecord(kRoleKind, elementKey ? *elementKey : 0)) {
        ShowCatalogError(owner, 0, repo_status::NoRecord);
        return 0;
    }
    RunElementDialog(owner, "ROLE", RoleDialogProc, elementKey, accepted);
    // The flag is set before the write, so a change whose write failed must not be reported as
    // one.
    if (rowChanged) *rowChanged = ElementDialogs().accepted && ElementDialogs().rowChanged;
    return 0;
}
