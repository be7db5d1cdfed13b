// The phi types dialog over the list dialog frame. Departures from the frame: no notes and no
// broadcast; the colour is edited apart from the record and checked against the other types' colours
// before each save; the picture is chosen in the host's bitmap library window, which asks this dialog
// for the current picture (1224) and reports the chosen one (1324).
#include "libs/objectfields/phi_types_dialog.h"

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

constexpr const char* kPhiTypeTemplate = "PHITYPE";

namespace phitype_rec {
// The layout is packed, so the four-byte values at 41 and 45 are unaligned and must go through the
// bytes helpers. The name has the 36 bytes from 4 to 39. The phis dialog reads the same record
// with the literal offsets 4, 40, 41 and 45, so a change here has to be made there too.
constexpr size_t kBytes = 65, key = 0, name = 4, category = 40, colour = 41, bitmap = 45;
}
namespace phitypectl {
constexpr int kCategory = 701, kColourSample = 107, kBitmapSample = 108, kColourButton = 1320, kBitmapButton = 2000;
}

constexpr UINT kPhiTypeAskPicture = 1224, kPhiTypePictureChosen = 1324;
constexpr int32_t kPhiTypeTable = 11, kPhiOfTypeTable = 12, kPhiTypeIndexOfPhis = 6;
constexpr int32_t kPhiTypeKeyIndex = 0, kPhiTypeColourIndex = 3;
constexpr int32_t kPhiTypeWriteAdd = 1, kPhiTypeWriteUpdate = 2, kPhiTypeWriteDelete = 3;
constexpr int32_t kPhiTypeProcessObjectKind = 12;
constexpr uint32_t kPhiTypeWhite = 0x00FFFFFF;
constexpr int32_t kPhiTypeNameTooLong = 3, kPhiTypeNameTaken = 4, kPhiTypeNothingSelected = 20;
constexpr int32_t kPhiTypeColourTaken = 169, kPhiTypeInUse = 199, kPhiTypeConfirmDelete = 173;
constexpr int kPhiTypeNameWidth = 35;

// Indexes 0, 1 and 3 of table 11 are the ones this dialog searches by: the key, the name and the
// colour. A lookup on another index needs its lock added here.
const ListTableLock kPhiTypeLocks[] = {{11, 0}, {11, 1}, {11, 3}};
constexpr int32_t kPhiTypeFrames[] = {401, 450, 701};

// No control is marked as the default button, so Enter sends id 1, which is New here, unless a
// push button has the focus; Esc sends id 2, Cancel. The category box is not sorted, because its
// index is the stored category.
const DialogItem kPhiTypeItems[] = {
    {.id = 286, .kind = "Static", .caption = "Phi Type lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 110},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Name", .x = 135, .y = 9, .cx = 50, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 190, .y = 7, .cx = 145, .cy = 12},
    {.id = 202, .kind = "Static", .caption = "Category", .x = 135, .y = 27, .cx = 50, .cy = 8},
    {.id = 701, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 190, .y = 25, .cx = 145, .cy = 60},
    {.id = 101, .kind = "Static", .caption = "Color", .x = 135, .y = 47, .cx = 50, .cy = 8},
    {.id = 107, .kind = "Static", .caption = "", .x = 190, .y = 45, .cx = 30, .cy = 12},
    {.id = 1320, .kind = "Button", .caption = " <", .style = BS_PUSHBUTTON, .x = 224, .y = 45, .cx = 16, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Bitmap", .x = 135, .y = 67, .cx = 50, .cy = 8},
    {.id = 108, .kind = "Static", .caption = "", .x = 190, .y = 63, .cx = 20, .cy = 20},
    {.id = 2000, .kind = "Button", .caption = " <", .style = BS_PUSHBUTTON, .x = 224, .y = 67, .cx = 16, .cy = 12},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 95, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 95, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 95, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 113, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 113, .cx = 62, .cy = 14},
};

struct PhiTypeDialogState {
    ListDialogFrame frame;
    uint32_t editedColour = kPhiTypeWhite;
    // Owned by the dialog: whatever replaces it must first go through DropPhiTypeBitmap, or the
    // GDI object leaks.
    HBITMAP bitmap = 0;
};

// The window procedure gets no state pointer, so the state is one static object that
// RunPhiTypeDialog resets at its start. A nested run of this dialog would therefore wipe the outer
// one's state.
PhiTypeDialogState& PhiTypes() {
    static PhiTypeDialogState state;
    return state;
}

uint8_t* PhiTypeBytes() { return PhiTypes().frame.record.data(); }

void DropPhiTypeBitmap() {
    PhiTypeDialogState& s = PhiTypes();
    if (s.bitmap != 0) DeleteObject(s.bitmap);
    s.bitmap = 0;
}

// The old picture goes first even when the record has none, so that an id of 0 leaves an empty
// preview rather than the previous entry's picture.
void LoadPhiTypeBitmap(HWND dialog) {
    DropPhiTypeBitmap();
    const int32_t id = bytes::load_i32(PhiTypeBytes(), phitype_rec::bitmap);
    if (id != 0) PhiTypes().bitmap = LibraryHost().RequestLoadLibraryBitmap(dialog, id);
}

// The samples are drawn by the dialog's own WM_PAINT, not by the static controls, so the dialog
// must be invalidated along with the two controls.
void RepaintPhiTypeSamples(HWND dialog) {
    InvalidateRect(GetDlgItem(dialog, phitypectl::kColourSample), nullptr, TRUE);
    InvalidateRect(GetDlgItem(dialog, phitypectl::kBitmapSample), nullptr, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

void FillPhiTypeList() {
    FillListDialog(PhiTypes().frame, kPhiTypeKeyIndex, phitype_rec::kBytes, phitype_rec::name, kListNameBytes, nullptr);
}

// Resets the record together with the controls, leaving the key at 0 for an entry that is not
// stored. It neither drops the picture nor repaints: callers with a picture on show do that
// themselves, as the New command does.
void ClearPhiType(HWND dialog) {
    PhiTypeDialogState& s = PhiTypes();
    uint8_t* r = PhiTypeBytes();
    s.editedColour = kPhiTypeWhite;
    bytes::store_u32(r, phitype_rec::colour, kPhiTypeWhite);
    r[phitype_rec::category] = 0;
    bytes::store_padded(r, phitype_rec::name, kListNameBytes, "");
    bytes::store_i32(r, phitype_rec::key, 0);
    bytes::store_i32(r, phitype_rec::bitmap, 0);
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    SendDlgItemMessageA(dialog, phitypectl::kCategory, CB_SETCURSEL, 0, 0);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

BOOL OpenPhiTypes(HWND dialog) {
    PhiTypeDialogState& s = PhiTypes();
    s.frame.dialog = dialog;
    s.frame.locks.assign(std::begin(kPhiTypeLocks), std::end(kPhiTypeLocks));
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    ReadListObjectName(s.frame, false);
    ClearPhiType(dialog);
    // The strings are added in order of category, so 603 becomes index 0, 604 index 1 and 605
    // index 2. The phis dialog relies on the same mapping when it shows string 603 plus the
    // category.
    for (int32_t string : {603, 604, 605}) {
        char text[64] = {};
        LibraryHost().RequestLoadShortString(string, text);
        SendDlgItemMessageA(dialog, phitypectl::kCategory, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    EnterListAddMode(s.frame);
    // ClearPhiType ran while the box was still empty, when selecting index 0 had no effect, so the
    // first category is selected again now.
    SendDlgItemMessageA(dialog, phitypectl::kCategory, CB_SETCURSEL, 0, 0);
    FillPhiTypeList();
    return TRUE;
}

void LoadPhiType(HWND dialog) {
    PhiTypeDialogState& s = PhiTypes();
    if (!SelectListRecord(s.frame, kPhiTypeKeyIndex)) return;
    const uint8_t* r = PhiTypeBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, phitype_rec::name, kListNameBytes).c_str());
    SendDlgItemMessageA(dialog, phitypectl::kCategory, CB_SETCURSEL, r[phitype_rec::category], 0);
    s.editedColour = bytes::load_u32(r, phitype_rec::colour);
    LoadPhiTypeBitmap(dialog);
    RepaintPhiTypeSamples(dialog);
}

// The checks come before the first store, so a refused entry leaves the record as it was. Returns
// 0 or a catalog message number; the colour is left to ConfirmPhiTypeColour.
int32_t CheckPhiType(HWND dialog, int*) {
    PhiTypeDialogState& s = PhiTypes();
    uint8_t* r = PhiTypeBytes();
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kPhiTypeNothingSelected;
    char padded[kListNameBytes] = {};
    if (const int32_t error = ReadListName(dialog, kPhiTypeNameTooLong, padded)) return error;
    const FoundHostRecords same = FindHostRecords(kPhiTypeTable, 1, padded, kListNameBytes);
    // A hit on the entry itself is not a clash: saving type 7 under its unchanged name finds
    // record 7, and 7 equals its own key. While adding, the record's key is 0, so a stored type of
    // that name counts as taken.
    if (same.status == 0 && same.count() > 0 && bytes::load_i32(same.record(0), phitype_rec::key) != s.frame.recordKey())
        return kPhiTypeNameTaken;
    bytes::store_padded(r, phitype_rec::name, kListNameBytes, std::string(padded, kPhiTypeNameWidth));
    const LRESULT category = SendDlgItemMessageA(dialog, phitypectl::kCategory, CB_GETCURSEL, 0, 0);
    r[phitype_rec::category] = category < 0 ? 0 : static_cast<uint8_t>(category);
    return 0;
}

// False when another type has the edited colour and the user keeps the stored one.
bool ConfirmPhiTypeColour(HWND dialog) {
    PhiTypeDialogState& s = PhiTypes();
    uint8_t* r = PhiTypeBytes();
    // White may be shared freely; another colour is looked up among the stored types.
    if (s.editedColour != kPhiTypeWhite) {
        const FoundHostRecords same = FindHostRecords(kPhiTypeTable, kPhiTypeColourIndex, &s.editedColour, 4);
        bool taken = false;
        // Several types can share a colour once the user has accepted that, so the hits are all
        // examined instead of just the first.
        for (size_t i = 0; same.status == 0 && i < same.count(); ++i)
            taken = taken || bytes::load_i32(same.record(i), phitype_rec::key) != s.frame.recordKey();
        if (taken) {
            SetFocus(GetDlgItem(dialog, phitypectl::kColourButton));
            if (LibraryHost().RequestAskCatalogOkCancel(dialog, kPhiTypeColourTaken, 0) != IDOK) {
                s.editedColour = bytes::load_u32(r, phitype_rec::colour);
                RepaintPhiTypeSamples(dialog);
                return false;
            }
        }
    }
    bytes::store_u32(r, phitype_rec::colour, s.editedColour);
    return true;
}

// An update writes the record under its present key; an add draws a new key first. When the add
// fails the key goes back to 0, so the record does not pose as a stored type and a retry draws a
// fresh key.
int32_t SavePhiType(HWND) {
    uint8_t* r = PhiTypeBytes();
    if (PhiTypes().frame.addFlag == 0) return LibraryHost().RequestWriteRepoRecord(kPhiTypeWriteUpdate, kPhiTypeTable, r);
    bytes::store_i32(r, phitype_rec::key, LibraryHost().RequestNextRepoKey(kPhiTypeTable));
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kPhiTypeWriteAdd, kPhiTypeTable, r);
    if (status != 0) bytes::store_i32(r, phitype_rec::key, 0);
    return status;
}

void PropagatePhiType(int32_t key) {
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kPhiTypeProcessObjectKind, key);
    SetCursor(previous);
}

// Saves the entry; true when it was written (the open processes redraw an updated type).
bool StorePhiType(HWND dialog) {
    PhiTypeDialogState& s = PhiTypes();
    const bool update = s.frame.addFlag == 0;
    int focus = list_ctl::kName;
    if (const int32_t error = CheckPhiType(dialog, &focus); error != 0) {
        LibraryHost().RequestShowCatalogError(dialog, error, 0);
        SetFocus(GetDlgItem(dialog, focus));
        return false;
    }
    if (!ConfirmPhiTypeColour(dialog)) return false;
    if (const int32_t status = SavePhiType(dialog); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return false;
    }
    SetListChanged(1);
    // A type added just now has a new key that open processes cannot refer to yet, so just an
    // update is passed on.
    if (update) PropagatePhiType(s.frame.recordKey());
    return true;
}

void AfterPhiTypeChange(bool update) {
    PhiTypeDialogState& s = PhiTypes();
    AfterListSave(s.frame, update, FillPhiTypeList);
    DropPhiTypeBitmap();
    RepaintPhiTypeSamples(s.frame.dialog);
}

void DeletePhiType(HWND dialog) {
    PhiTypeDialogState& s = PhiTypes();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kPhiTypeNothingSelected, 0);
        return;
    }
    // Deleting a type that a phi still points to would leave that phi with a dangling key, so this
    // is tested before the user is asked.
    if (LibraryHost().RequestRepoKeyExists(kPhiOfTypeTable, key, kPhiTypeIndexOfPhis) == 1) {
        LibraryHost().RequestShowCatalogError(dialog, kPhiTypeInUse, 0);
        return;
    }
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kPhiTypeConfirmDelete, 0) != IDOK) return;
    // The delete uses the stored record, not the dialog's copy, which can hold unsaved edits.
    FoundHostRecords stored = FindHostRecordsByKey(kPhiTypeTable, kPhiTypeKeyIndex, key);
    // An empty search result with status 0 is turned into failure 1, so that record(0) below is
    // not reached without a record.
    int32_t status = stored.status == 0 && stored.count() == 0 ? 1 : stored.status;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kPhiTypeWriteDelete, kPhiTypeTable, stored.record(0));
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SetListChanged(1);
    AfterPhiTypeChange(s.frame.addFlag == 0);
}

// The chooser starts from the current colour and writes into a local copy; if it leaves the copy
// alone, the colour is unchanged. The record is not touched, so the choice counts from the next
// save on.
void ChoosePhiTypeColour(HWND dialog) {
    PhiTypeDialogState& s = PhiTypes();
    COLORREF colour = s.editedColour;
    LibraryHost().RequestChooseColorDialog(dialog, &colour);
    s.editedColour = colour;
    RepaintPhiTypeSamples(dialog);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

// The choice arrives through PhiTypesProc as a change of the record's picture id, not as a return
// value, so the picture is reloaded from the record when the call comes back.
void ChoosePhiTypeBitmap(HWND dialog) {
    PhiTypeDialogState& s = PhiTypes();
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return;
    LibraryHost().RequestOpenBitmapLibrary(dialog, 0);
    LoadPhiTypeBitmap(dialog);
    RepaintPhiTypeSamples(dialog);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

// A failed table write returns early: the dialog stays open with its locks held, so the user can
// try again. The locks are therefore given back after the write has succeeded, not before it.
void ClosePhiTypes(HWND dialog) {
    DropPhiTypeBitmap();
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kPhiTypeTable); status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(PhiTypes().frame);
    EndDialog(dialog, 1);
}

void PaintPhiTypes(HWND dialog) {
    PhiTypeDialogState& s = PhiTypes();
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(dialog, &ps);
    LibraryHost().RequestDrawDialogControlFrames(dc, dialog, kPhiTypeFrames, 0, static_cast<int32_t>(std::size(kPhiTypeFrames)) - 1, 1);
    LibraryHost().RequestPaintColorSample(dc, dialog, s.editedColour, phitypectl::kColourSample);
    LibraryHost().RequestDrawBitmapPreview(dc, dialog, s.bitmap);
    EndPaint(dialog, &ps);
}

BOOL PhiTypesCommand(HWND dialog, int id, int code) {
    PhiTypeDialogState& s = PhiTypes();
    // Setting up the controls already sends commands. With frame.notes still 0, each of them,
    // Cancel included, is swallowed before it can reach the record.
    if (s.frame.notes == 0) return TRUE;
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadPhiType(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearPhiType(dialog);
        EnterListAddMode(s.frame);
        DropPhiTypeBitmap();
        RepaintPhiTypeSamples(dialog);
        return TRUE;
    case list_ctl::kNext: {
        const bool update = s.frame.addFlag == 0;
        if (StorePhiType(dialog)) AfterPhiTypeChange(update);
        return TRUE;
    }
    case list_ctl::kOk:
        // Closing goes through the Cancel command, so a table write that fails there keeps the
        // dialog open here as well.
        if (StorePhiType(dialog)) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeletePhiType(dialog); return TRUE;
    case phitypectl::kColourButton: ChoosePhiTypeColour(dialog); return TRUE;
    case phitypectl::kBitmapButton: ChoosePhiTypeBitmap(dialog); return TRUE;
    case list_ctl::kCancel: ClosePhiTypes(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR PhiTypesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenPhiTypes(dialog);
    case WM_PAINT: PaintPhiTypes(dialog); return TRUE;
    // For the colour messages the dialog manager takes the brush straight from the procedure's
    // return value, so it is returned as it is and not reduced to TRUE.
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return PhiTypesCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    case kPhiTypeAskPicture:
        // The library window asks for the picture shown here.
        SendMessage(static_cast<HWND>(wParam), kPhiTypeAskPicture,
                    static_cast<WPARAM>(bytes::load_i32(PhiTypeBytes(), phitype_rec::bitmap)), 0);
        return TRUE;
    // The id goes into the record at once but into the table with the next save, so Cancel drops
    // it.
    case kPhiTypePictureChosen:
        bytes::store_i32(PhiTypeBytes(), phitype_rec::bitmap, static_cast<int32_t>(wParam));
        LoadPhiTypeBitmap(dialog);
        RepaintPhiTypeSamples(dialog);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunPhiTypeDialog(HWND owner) {
    PhiTypes() = PhiTypeDialogState{};
    PhiTypeDialogState& s = PhiTypes();
    s.frame.table = kPhiTypeTable;
    s.frame.record.assign(phitype_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Phi Types";
    tpl.cx = 342;
    tpl.cy = 134;
    tpl.items = kPhiTypeItems;
    tpl.count = std::size(kPhiTypeItems);
    RegisterDialogTemplate(FieldsModule().instance, kPhiTypeTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kPhiTypeTemplate, owner, PhiTypesProc, 0);
    // Also covers a dialog that ended without passing through ClosePhiTypes, as after a failed
    // open.
    ReleaseListDialog(s.frame);
    DropPhiTypeBitmap();
    return 1;
}
