// The data fields dialog over the list dialog frame. Departures from the frame: eight locks taken in
// a fixed order (a refused one ends the open), the editing mode's controls, its own checks (name,
// type, length, alias, array, the workflow server's Drenn name and the integration server's
// system-manager name, initial value), renames carried into every process by the save, the delete
// checks of the tables that refer to a field, and the data-structures editor between two
// acquisitions of the locks.
#include "libs/objectfields/data_fields_dialog.h"

#include "libs/currency/currency.h"
#include "libs/objectfields/dialog_helpers.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/library_message_boxes.h"
#include "shared/records/org_data_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace field = records::data_field_record;

constexpr const char* kFieldsTemplate = "FIELDSADD";

// Controls of the template besides the frame's.
namespace fld {
// These ids have to match kFieldsItems, because controls are found by id alone.
constexpr int kType = 453;
constexpr int kLength = 222;
constexpr int kLengthLabel = 229;
constexpr int kArray = 1037;
constexpr int kCount = 260;
constexpr int kCountLabel = 264;
constexpr int kAlias = 451;
constexpr int kAliasLabel = 456;
constexpr int kInitial = 452;
constexpr int kInitialLabel = 567;
constexpr int kDrenn = 458;
constexpr int kDrennLabel = 1017;
constexpr int kDrennDerive = 1234;
constexpr int kManager = 459;
constexpr int kManagerLabel = 1018;
constexpr int kManagerDerive = 1235;
constexpr int kStructure = 1030;
constexpr int kMainField = 997;
constexpr int kMainFieldLabel = 998;
}  // namespace fld

// A data type is the position in the type box. Type t takes its name from string 660 + t, so the
// struct type 4 is called by string 664 and the eleven types use 660 to 670.
constexpr int32_t kCharType = 0;
constexpr int32_t kStructType = 4;
constexpr int32_t kFirstTypeString = 660;
constexpr int32_t kTypeCount = 11;
constexpr int32_t kFluxtenNameString = 1154;
// The two modes that keep the Drenn name on screen; in the others ApplyEditingMode hides it.
constexpr int32_t kFluxtenMode = 1;
constexpr int32_t kDrennWorkflowMode = 6;
constexpr int32_t kDataFieldsObjectKind = 21;
constexpr int32_t kPlainNumbers = 100;
constexpr int32_t kWholeNumberKind = 1;
// Operation codes of RequestWriteRepoRecord.
constexpr int32_t kWriteAdd = 1;
constexpr int32_t kWriteUpdate = 2;
constexpr int32_t kWriteDelete = 3;
// Also returned if the type box has no selection or shows a type other than the stored one.
constexpr int32_t kNoRecordShown = 20;
constexpr int32_t kNameTooLong = 211;
constexpr int32_t kNameNotValid = 2;
constexpr int32_t kNameTaken = 4;
constexpr int32_t kLengthNotNumber = 305;
constexpr int32_t kAliasTooLong = 174;
constexpr int32_t kArrayCountBad = 119;
constexpr int32_t kInitialValueBad = 59;
constexpr int32_t kDrennTaken = 742;
constexpr int32_t kDrennNotValid = 743;
constexpr int32_t kManagerTaken = 821;
constexpr int32_t kManagerNotValid = 822;
constexpr int32_t kNoFieldForStructure = 38;
constexpr int32_t kConfirmStructureSave = 1192;
constexpr int32_t kConfirmDelete = 173;
constexpr int32_t kUsedByResource = 25;
constexpr int32_t kUsedAsMainField = 1119;
constexpr int32_t kUsedInStructure = 21;
constexpr int32_t kUsedByPhi = 182;
// FindDataFieldUse returns this in place of a use message if a table cannot be locked, which stops
// the deletion as well.
constexpr int32_t kLockFailed = 1;

constexpr int kDrennChars = 35;
// More is read than can be stored: up to 323 characters reach the name check, while
// CheckManagerName keeps at most 99 bytes.
constexpr int kManagerReadChars = 323;
constexpr size_t kManagerBytes = 100;
// The control is read up to 100 characters so that the check sees the longer text; 34 of them are
// kept.
constexpr size_t kInitialStoredChars = 34;
constexpr int kInitialReadChars = 100;
constexpr int kAliasWidth = 35;
constexpr int kNameWidth = 35;

// The index fields of table 58 the dialog searches.
constexpr int32_t kKeyIndex = 0;
constexpr int32_t kNameIndex = 1;
// IsStructNameTaken also uses this number to choose the width of its search key.
constexpr int32_t kDrennIndex = 9;
constexpr int32_t kMainFieldIndex = 10;
constexpr int32_t kManagerIndex = 11;

constexpr const char* kDrennEnglishOnly = "Drenn name must be english alphanumeric";
constexpr const char* kDrennGenerate =
    "Generate an Drenn Name ?\nDrenn name must be english alphanumeric.\n\tPress Yes:\tKestrelle will generate a "
    "name.\n\tPress No: \tItem will not be added, and you may switch to integration mode to add it.";
constexpr const char* kManagerEnglishOnly = "SM name must be english alphanumeric and can't start with numeric value.";
constexpr const char* kManagerGenerate =
    "Generate an SM Name ?\nSM name must be english alphanumeric and can't start with numeric value.\n\tPress "
    "Yes:\tKestrelle will generate a name.\n\tPress No: \tItem will not be added, and you may switch to integration "
    "mode to add it.";

// The tables the dialog locks, in the order it locks them.
const ListTableLock kDataFieldLocks[] = {{58, 0}, {58, 1}, {58, 9}, {58, 11}, {60, 2}, {59, 1}, {117, 0}, {117, 2}};
// The tables it writes back at close.
constexpr int32_t kDataFieldWriteBack[] = {58, 59, 117};
// Framed controls (F1).
constexpr int32_t kDataFieldFrames[] = {450, 451, 453, 452, 401, 260, 222, 458};

constexpr DWORD kEdit = ES_AUTOHSCROLL;
// The type box is deliberately unsorted, since the position of its selection is stored as the data
// type. Several controls here are shown by type, array tick or editing mode, so a visible layout
// rarely contains them all.
const DialogItem kFieldsItems[] = {
    {.id = 286, .kind = "Static", .caption = "Fields Lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 200},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 72, .cy = 8},
    {.id = 450, .kind = "Edit", .style = kEdit, .x = 210, .y = 7, .cx = 125, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "T&ype", .x = 135, .y = 25, .cx = 72, .cy = 8},
    {.id = 453, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 210, .y = 23, .cx = 70, .cy = 120},
    {.id = 229, .kind = "Static", .caption = "length", .x = 284, .y = 25, .cx = 22, .cy = 8},
    {.id = 222, .kind = "Edit", .style = kEdit, .x = 308, .y = 23, .cx = 27, .cy = 12},
    {.id = 1037, .kind = "Button", .caption = "Array", .style = BS_AUTOCHECKBOX, .x = 135, .y = 40, .cx = 40, .cy = 10},
    {.id = 264, .kind = "Static", .caption = "of", .x = 180, .y = 41, .cx = 10, .cy = 8},
    {.id = 260, .kind = "Edit", .style = kEdit, .x = 192, .y = 39, .cx = 30, .cy = 12},
    {.id = 456, .kind = "Static", .caption = "Alias", .x = 135, .y = 57, .cx = 72, .cy = 8},
    {.id = 451, .kind = "Edit", .style = kEdit, .x = 210, .y = 55, .cx = 125, .cy = 12},
    {.id = 567, .kind = "Static", .caption = "Initial Value", .x = 135, .y = 73, .cx = 72, .cy = 8},
    {.id = 452, .kind = "Edit", .style = kEdit, .x = 210, .y = 71, .cx = 125, .cy = 12},
    {.id = 1017, .kind = "Static", .caption = "Drenn Name", .x = 135, .y = 89, .cx = 72, .cy = 8},
    {.id = 458, .kind = "Edit", .style = kEdit, .x = 210, .y = 87, .cx = 104, .cy = 12},
    {.id = 1234, .kind = "Button", .caption = ">>", .style = BS_PUSHBUTTON, .x = 317, .y = 87, .cx = 18, .cy = 12},
    {.id = 1018, .kind = "Static", .caption = "System Manager Name", .x = 135, .y = 105, .cx = 72, .cy = 8},
    {.id = 459, .kind = "Edit", .style = kEdit, .x = 210, .y = 103, .cx = 104, .cy = 12},
    {.id = 1235, .kind = "Button", .caption = ">>", .style = BS_PUSHBUTTON, .x = 317, .y = 103, .cx = 18, .cy = 12},
    {.id = 998, .kind = "Static", .caption = "Main Field", .x = 135, .y = 121, .cx = 72, .cy = 8},
    {.id = 997, .kind = "Static", .x = 210, .y = 121, .cx = 125, .cy = 8},
    {.id = 1030, .kind = "Button", .caption = "&Structure", .style = BS_PUSHBUTTON, .x = 135, .y = 137, .cx = 60, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 185, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 185, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 185, .cx = 62, .cy = 14},
    {.id = 991, .kind = "Button", .caption = "&Notes", .style = BS_PUSHBUTTON, .x = 135, .y = 203, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 203, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 203, .cx = 62, .cy = 14},
};

// One state shared by the functions here and replaced at the start of every run. Validation leaves
// results in it for the save, and the saves leave a mark for the structures editor.
struct DataFieldsDialogState {
    ListDialogFrame frame;
    // Host value 4, read once per run before the dialog opens.
    int32_t editingMode = 0;
    // With 0 the Structure button is not shown and RunStructureEditor does nothing.
    int32_t kind = 0;
    // Anything but 0 disables the Structure button and keeps the structures dialog from being run.
    int32_t id = 0;
    // Set by ValidateDataField and used by SaveDataField, together with oldName, to carry the new
    // name into the processes.
    bool renamed = false;
    char oldName[kListNameBytes] = {};
    // True while the held tables contain saves or deletions made since the structures editor last
    // ran. RunStructureEditor must write those back before it gives the locks away.
    bool savedSinceStructure = false;
};

DataFieldsDialogState& DataFields() {
    static DataFieldsDialogState state;
    return state;
}

std::vector<uint8_t>& Record() { return DataFields().frame.record; }
uint8_t* RecordBytes() { return DataFields().frame.record.data(); }

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
void Show(HWND dialog, int id, bool on) { ShowWindow(Item(dialog, id), on ? SW_SHOW : SW_HIDE); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(Item(dialog, id), on ? TRUE : FALSE); }

// Reads at most `chars` characters and cuts the rest without notice: with 35, a text of 40 comes
// back as its first 35. A caller that wants to refuse a text for its length must therefore ask for
// more than the limit. The extra byte is for the terminator, which the final resize drops.
std::string ItemText(HWND dialog, int id, int chars) {
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    const UINT n = GetDlgItemTextA(dialog, id, text.data(), chars + 1);
    text.resize(n);
    return text;
}

// Gives -1 if nothing is selected.
int32_t SelectedType(HWND dialog) {
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, fld::kType, CB_GETCURSEL, 0, 0));
}

void ShowWholeNumber(HWND dialog, int id, int32_t value) {
    char text[128] = {};
    LibraryHost().RequestFormatTypedValue(kWholeNumberKind, &value, text, 0);
    SetDlgItemTextA(dialog, id, text);
}

// The length is offered for text fields only.
void UpdateLengthVisibility(HWND dialog) {
    const bool text = SelectedType(dialog) == kCharType;
    Show(dialog, fld::kLength, text);
    Show(dialog, fld::kLengthLabel, text);
}

// Follows the Array tick alone; the text in the count control survives while it is hidden.
void UpdateCountVisibility(HWND dialog) {
    const bool array = IsDlgButtonChecked(dialog, fld::kArray) == BST_CHECKED;
    Show(dialog, fld::kCount, array);
    Show(dialog, fld::kCountLabel, array);
}

void FillDataFieldList() {
    // Fields with a nonzero system kind are left out of the list.
    FillListDialog(DataFields().frame, kKeyIndex, field::size.bytes, field::name.offset, field::name.width,
                   [](const uint8_t* record) { return bytes::load_u8(record, field::system_kind.offset) == 0; });
}

// F6 with the switch that resets the type.
void ClearDataFieldDetail(HWND dialog, bool resetType) {
    // Brings the detail back to an empty field. The type box is enabled again because
    // LoadDataField locks it for stored fields. New passes false and so keeps the type, which
    // helps when several fields of one type are entered in a row.
    for (int id : {fld::kStructure, fld::kMainField, fld::kMainFieldLabel}) Show(dialog, id, false);
    Enable(dialog, fld::kType, true);
    if (resetType) SendDlgItemMessageA(dialog, fld::kType, CB_SETCURSEL, 0, 0);
    for (int id : {list_ctl::kName, fld::kDrenn, fld::kManager, fld::kAlias, fld::kInitial}) SetDlgItemTextA(dialog, id, "");
    CheckDlgButton(dialog, fld::kArray, BST_UNCHECKED);
    for (int id : {fld::kCount, fld::kCountLabel, fld::kLength, fld::kLengthLabel}) Show(dialog, id, false);
    // This sets the key to 0 too, so the detail no longer stands for a stored field.
    std::fill(Record().begin(), Record().end(), uint8_t{0});
    ClearListNotes(DataFields().frame);
    for (int id : {list_ctl::kName, fld::kType, fld::kAlias, fld::kInitial, fld::kCount, fld::kLength, fld::kArray})
        Enable(dialog, id, true);
    // The loop above hid the length in every case; this shows it again if the type in the box is
    // text, and so it has to follow the type reset.
    UpdateLengthVisibility(dialog);
    // The default of 1 is set even while the control is hidden, so switching the type to text
    // finds it there.
    ShowWholeNumber(dialog, fld::kLength, 1);
    SetFocus(Item(dialog, list_ctl::kName));
}

// Modes 1 and 6 hide array, alias and initial value and keep the Drenn name; mode 1 also hides the
// system manager's controls and puts another label on the Drenn name. Any other mode hides both
// names. Hidden controls still count: LoadDataField fills them and ValidateDataField reads them,
// so stored values survive an edit in a mode that does not show them.
void ApplyEditingMode(HWND dialog) {
    const int32_t mode = DataFields().editingMode;
    if (mode == kFluxtenMode || mode == kDrennWorkflowMode) {
        for (int id : {fld::kArray, fld::kInitial, fld::kInitialLabel, fld::kAlias, fld::kAliasLabel}) Show(dialog, id, false);
        if (mode == kFluxtenMode) {
            for (int id : {fld::kManager, fld::kManagerLabel, fld::kManagerDerive}) Show(dialog, id, false);
            char label[40] = {};
            LibraryHost().RequestLoadShortString(kFluxtenNameString, label);
            SetDlgItemTextA(dialog, fld::kDrennLabel, label);
        }
        return;
    }
    for (int id : {fld::kDrennLabel, fld::kDrenn, fld::kDrennDerive, fld::kManager, fld::kManagerLabel, fld::kManagerDerive})
        Show(dialog, id, false);
}

// Acquire (step 2 of the open): every lock in order, a refused one ends it; then the notes block.
int32_t AcquireDataFields() {
    DataFieldsDialogState& s = DataFields();
    // The lock list is set on each call, because this runs at open and again after the structures
    // editor.
    s.frame.locks.assign(std::begin(kDataFieldLocks), std::end(kDataFieldLocks));
    return AcquireListDialog(s.frame, true);
}

BOOL OpenDataFields(HWND dialog, LPARAM init) {
    DataFieldsDialogState& s = DataFields();
    s.frame.dialog = dialog;
    SetListChanged(0);
    if (int32_t failure = AcquireDataFields()) {
        // Nothing is held after a failed acquire; the dialog cannot work without its tables.
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    // Both numbers arrive packed into one value by RunFieldsAddDialog: 0x00030002 means kind 2 and
    // id 3.
    s.kind = LOWORD(static_cast<uintptr_t>(init));
    s.id = HIWORD(static_cast<uintptr_t>(init));
    for (int id : {fld::kStructure, fld::kMainField, fld::kMainFieldLabel}) Show(dialog, id, false);
    if (s.id != 0) Enable(dialog, fld::kStructure, false);
    ReadListObjectName(s.frame, false);
    HWND types = Item(dialog, fld::kType);
    SendMessage(types, CB_RESETCONTENT, 0, 0);
    // Position in the box equals type code, so the strings must be added in this order.
    for (int32_t t = 0; t < kTypeCount; ++t) {
        char name[40] = {};
        LibraryHost().RequestLoadShortString(kFirstTypeString + t, name);
        SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    ClearDataFieldDetail(dialog, true);
    UpdateLengthVisibility(dialog);
    FillDataFieldList();
    // Once per run is enough, since nothing else in this dialog's own code shows the controls it
    // hides.
    ApplyEditingMode(dialog);
    EnterListAddMode(s.frame);
    return TRUE;
}

// F8: the selected field in the detail.
void LoadDataField(HWND dialog) {
    DataFieldsDialogState& s = DataFields();
    // Without a selected record the detail stays unchanged.
    if (!SelectListRecord(s.frame, kKeyIndex)) return;
    const uint8_t* r = RecordBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, field::name.offset, field::name.width).c_str());
    const int32_t type = bytes::load_u8(r, field::data_type.offset);
    SendDlgItemMessageA(dialog, fld::kType, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
    // The type of a stored field is fixed; ValidateDataField refuses a different one as well.
    Enable(dialog, fld::kType, false);
    SetDlgItemTextA(dialog, fld::kDrenn, bytes::load_text(r, field::identifier.offset, field::identifier.width).c_str());
    SetDlgItemTextA(dialog, fld::kManager,
                    bytes::load_text(r, field::system_manager_name.offset, field::system_manager_name.width).c_str());
    SetDlgItemTextA(dialog, fld::kAlias, bytes::load_text(r, field::alias.offset, field::alias.width).c_str());
    SetDlgItemTextA(dialog, fld::kInitial, bytes::load_text(r, field::initial_value.offset, field::initial_value.width).c_str());
    const uint8_t hidden = bytes::load_u8(r, field::system_kind.offset);
    // The button needs three things at once: a struct field, a dialog started with a nonzero kind,
    // and a system kind other than 1.
    Show(dialog, fld::kStructure, type == kStructType && s.kind != 0 && hidden != 1);
    // The record holds the main field as a key into the same table 58, with 0 for none. Its name
    // is looked up for display, and a key that leads to no record shows an empty name.
    const int32_t mainField = bytes::load_i32(r, field::main_field.offset);
    Show(dialog, fld::kMainField, mainField != 0);
    Show(dialog, fld::kMainFieldLabel, mainField != 0);
    if (mainField != 0) {
        const FoundHostRecords main = FindHostRecordsByKey(field::table.number, kKeyIndex, mainField);
        const std::string name =
            main.status == 0 && main.count() > 0 ? bytes::load_text(main.record(0), field::name.offset, field::name.width) : "";
        SetDlgItemTextA(dialog, fld::kMainField, name.c_str());
    }
    // link_value holds the number of elements, with 0 meaning that the field is no array. A stored
    // 10 ticks the box and shows 10.
    const int32_t count = bytes::load_i32(r, field::link_value.offset);
    CheckDlgButton(dialog, fld::kArray, count != 0 ? BST_CHECKED : BST_UNCHECKED);
    if (count != 0)
        ShowWholeNumber(dialog, fld::kCount, count);
    else
        SetDlgItemTextA(dialog, fld::kCount, "");
    const int32_t length = bytes::load_i32(r, field::length.offset);
    if (length != 0)
        ShowWholeNumber(dialog, fld::kLength, length);
    else
        SetDlgItemTextA(dialog, fld::kLength, "");
    // Ties the Notes button to the long text of this field.
    s.frame.noteTextId = bytes::load_i32(r, field::long_text.offset);
    // Setting a check box or a selection from code sends no notification, so both visibility rules
    // are applied by hand.
    UpdateCountVisibility(dialog);
    UpdateLengthVisibility(dialog);
}

// The Drenn name from the field name (button 1234, and an empty Drenn name in the check).
void DeriveDrennName(HWND dialog) {
    // The zeroed buffer is far longer than the 35 characters copied, so the text stays terminated
    // even when strncpy fills its limit.
    char text[272] = {};
    std::strncpy(text, TrimmedText(ItemText(dialog, list_ctl::kName, kNameWidth)).c_str(), kNameWidth);
    LibraryHost().RequestSanitizeIdentifier(text, 32);
    LibraryHost().RequestClearTextTailBytes(text, kNameWidth);
    SetDlgItemTextA(dialog, fld::kDrenn, text);
}

// The same steps as for the Drenn name with wider limits: up to 80 characters of the name control
// are taken.
void DeriveManagerName(HWND dialog) {
    char text[272] = {};
    std::strncpy(text, TrimmedText(ItemText(dialog, list_ctl::kName, 80)).c_str(), 80);
    LibraryHost().RequestSanitizeIdentifier(text, 81);
    LibraryHost().RequestClearTextTailBytes(text, 80);
    SetDlgItemTextA(dialog, fld::kManager, text);
}

// Accepts ASCII letters, digits, underscore and blank: "Total_1" passes, "a-b" does not. Reading
// bytes as unsigned places accented characters above 'z', where they fail. An empty text passes,
// so callers deal with that case themselves.
bool IsEnglishName(const std::string& text) {
    for (unsigned char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

// In these modes a name that is not English is simply refused; in the others the user is offered a
// generated one.
bool IsModeWithoutGeneration() {
    return DataFields().editingMode == kFluxtenMode || DataFields().editingMode == kDrennWorkflowMode;
}

// A name of table 58 at `index` that another struct field (type 4) carries.
bool IsStructNameTaken(int32_t index, const std::string& text) {
    // The search key is zero filled and longer than the text can become, so the lookup may read
    // its full width past the end of a short name.
    std::vector<uint8_t> key(kManagerBytes + 1, 0);
    std::memcpy(key.data(), text.data(), std::min(text.size(), kManagerBytes));
    const size_t keyBytes = index == kDrennIndex ? field::identifier.width : field::system_manager_name.width;
    const FoundHostRecords found = FindHostRecords(field::table.number, index, key.data(), keyBytes);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
        const uint8_t* other = found.record(i);
        // The field's own record does not count, nor do fields of other types: two plain fields
        // may share a name that two structs may not.
        if (bytes::load_i32(other, 0) != DataFields().frame.recordKey() &&
            bytes::load_u8(other, field::data_type.offset) == kStructType)
            return true;
    }
    return false;
}

// Checks the Drenn name and puts it into the record. An empty or blank one is first derived from
// the field name; a bad one is refused or, in modes that allow it, replaced by a generated one.
// Each error returns before the store, so the record's former identifier stays.
int32_t CheckDrennName(HWND dialog, int* focus) {
    std::string text = ItemText(dialog, fld::kDrenn, kDrennChars);
    if (text.empty()) {
        DeriveDrennName(dialog);
        text = ItemText(dialog, fld::kDrenn, kDrennChars);
    }
    char buffer[272] = {};
    std::strncpy(buffer, text.c_str(), kDrennChars);
    LibraryHost().RequestClearTextTailBytes(buffer, kDrennChars);
    text = TrimmedText(buffer);
    std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
    *focus = fld::kDrenn;
    // The clean-up runs on the copy in `buffer` and only its result counts. A name that gets
    // through is kept as typed.
    if (LibraryHost().RequestSanitizeIdentifier(buffer, 32) > 1) return kDrennNotValid;
    text = TrimmedText(text);
    if (text.empty()) {
        DeriveDrennName(dialog);
        text = TrimmedText(ItemText(dialog, fld::kDrenn, kDrennChars));
    }
    // The type comes from the record, not from the box, so ValidateDataField has to store it
    // before calling this.
    const int32_t type = bytes::load_u8(RecordBytes(), field::data_type.offset);
    if (type == kStructType && IsStructNameTaken(kDrennIndex, text)) return kDrennTaken;
    if (!IsEnglishName(text)) {
        if (IsModeWithoutGeneration()) {
            ShowFieldsErrorBox(dialog, kDrennEnglishOnly, nullptr, MB_OK);
            return kAlreadyReported;
        }
        if (ShowFieldsErrorBox(dialog, kDrennGenerate, nullptr, MB_YESNO) != IDYES) return kAlreadyReported;
        // The next key of table 58 makes the number: with 120 the name becomes "Drenn_120". It is
        // shown in the control too, so screen and record agree.
        text = "Drenn_" + std::to_string(LibraryHost().RequestNextRepoKey(field::table.number));
        SetDlgItemTextA(dialog, fld::kDrenn, text.c_str());
    }
    bytes::store_text(RecordBytes(), field::identifier.offset, field::identifier.width, text);
    return 0;
}

// Checks the system manager's name and puts it into the record. An empty control takes the field
// name from the record, where ValidateDataField has already stored it.
int32_t CheckManagerName(HWND dialog, int* focus) {
    uint8_t* r = RecordBytes();
    auto clearStored = [&] { std::memset(r + field::system_manager_name.offset, 0, kManagerBytes); };
    std::string text = ItemText(dialog, fld::kManager, kManagerReadChars);
    if (text.empty()) {
        text = bytes::load_text(r, field::name.offset, field::name.width);
        SetDlgItemTextA(dialog, fld::kManager, text.c_str());
    }
    *focus = fld::kManager;
    int32_t unused = 0;
    const int32_t verdict = ValidateJyName(text.c_str(), text.c_str(), &unused);
    // The verdict is used in three steps: below 2 the name is accepted, at 2 it may be replaced by
    // a generated one, above 2 it is refused outright.
    if (verdict > 2) {
        clearStored();
        return kManagerNotValid;
    }
    if (verdict == 2) {
        if (IsModeWithoutGeneration()) {
            ShowFieldsErrorBox(dialog, kManagerEnglishOnly, nullptr, MB_OK);
            clearStored();
            return kAlreadyReported;
        }
        const int answer = ShowFieldsErrorBox(dialog, kManagerGenerate, nullptr, MB_YESNO);
        if (answer == IDYES) {
            // With 120 as the next key this gives "SM_120", which then goes through the same check
            // as a typed name.
            text = "SM_" + std::to_string(LibraryHost().RequestNextRepoKey(field::table.number));
            SetDlgItemTextA(dialog, fld::kManager, text.c_str());
        } else if (answer == IDNO) {
            clearStored();
            return kAlreadyReported;
        }
    }
    // A name that still does not pass is left empty in the record without an error, and
    // SaveDataField then calls Write_jy for it.
    if (ValidateJyName(text.c_str(), text.c_str(), &unused) >= 2) {
        clearStored();
        return 0;
    }
    const int32_t type = bytes::load_u8(r, field::data_type.offset);
    if (type == kStructType && IsStructNameTaken(kManagerIndex, text)) return kManagerTaken;
    clearStored();
    // At most 99 bytes are copied into the 100 just cleared, so a zero always ends the text: of a
    // name of 120 characters, 99 are kept.
    std::memcpy(r + field::system_manager_name.offset, text.data(), std::min(text.size(), kManagerBytes - 1));
    return 0;
}

// Reads a number typed in a control (lengths and counts): false when it is not one.
bool ReadNumber(HWND dialog, int id, double* value) {
    // The text is copied into a writable, zero filled buffer of 64 bytes; at most 40 are used, so
    // it stays terminated.
    std::string text = ItemText(dialog, id, 40);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(64, '\0');
    return _NumConvGet(value, buffer.data(), kPlainNumbers, 0) != 0;
}

// Checks the detail and fills the frame's record from it; returns 0 or the first error. `focus` is
// set ahead of each group of checks, so on an error it names the control concerned. The table
// itself is untouched until SaveDataField, but the record may already hold part of the input.
int32_t ValidateDataField(HWND dialog, int* focus) {
    DataFieldsDialogState& s = DataFields();
    uint8_t* r = RecordBytes();
    *focus = list_ctl::kName;
    char padded[kListNameBytes] = {};
    if (int32_t error = ReadListName(dialog, kNameTooLong, padded)) return error;
    char copy[272] = {};
    std::memcpy(copy, padded, kNameWidth);
    // Run on a copy for its result alone: 2, 3 and 6 refuse the name, any other result lets it
    // through as typed.
    const int32_t changes = LibraryHost().RequestSanitizeIdentifier(copy, kNameWidth);
    if (changes == 2 || changes == 3 || changes == 6) return kNameNotValid;
    const std::string stored = bytes::load_text(r, field::name.offset, field::name.width);
    s.renamed = std::strncmp(stored.c_str(), padded, kNameWidth) != 0;
    std::memset(s.oldName, 0, sizeof s.oldName);
    std::memcpy(s.oldName, stored.data(), std::min<size_t>(stored.size(), kNameWidth));
    bytes::store_text(r, field::name.offset, field::name.width, std::string(padded, kNameWidth));

    *focus = fld::kType;
    const int32_t type = SelectedType(dialog);
    // A missing selection is -1 and has to be caught before the type is narrowed to one byte.
    if (type < 0) return kNoRecordShown;
    if (s.frame.addFlag == 0 && type != bytes::load_u8(r, field::data_type.offset)) return kNoRecordShown;
    // Stored this early because the checks of both integration names read the type from the
    // record.
    bytes::store_u8(r, field::data_type.offset, static_cast<uint8_t>(type));

    *focus = list_ctl::kName;
    // The record's own key is passed along, so that a field keeping its name does not collide with
    // itself.
    if (IsListNameTaken(field::table.number, kNameIndex, padded, s.frame.recordKey())) return kNameTaken;

    // Types other than text, and a text field with an empty length, end with 0. Fractions are
    // dropped, so 12.7 becomes 12.
    bytes::store_i32(r, field::length.offset, 0);
    if (type == kCharType && !ItemText(dialog, fld::kLength, 40).empty()) {
        double length = 0;
        *focus = fld::kLength;
        if (!ReadNumber(dialog, fld::kLength, &length)) return kLengthNotNumber;
        bytes::store_i32(r, field::length.offset, static_cast<int32_t>(std::trunc(length)));
    }

    *focus = fld::kAlias;
    // Reading 70 characters makes a too long alias noticeable. The limit applies after trimming:
    // 35 characters followed by blanks pass, 36 characters give message 174.
    const std::string alias = TrimmedText(ItemText(dialog, fld::kAlias, 70));
    if (static_cast<int>(alias.size()) > kAliasWidth) return kAliasTooLong;
    bytes::store_padded(r, field::alias.offset, field::alias.width, alias);

    // Clearing the tick stores 0 and so turns an array back into a single field. With the tick
    // set, an empty or unreadable count is an error.
    int32_t count = 0;
    if (IsDlgButtonChecked(dialog, fld::kArray) == BST_CHECKED) {
        *focus = fld::kCount;
        double value = 0;
        if (ItemText(dialog, fld::kCount, 40).empty() || !ReadNumber(dialog, fld::kCount, &value)) return kArrayCountBad;
        count = static_cast<int32_t>(std::trunc(value));
    }
    bytes::store_i32(r, field::link_value.offset, count);

    if (int32_t error = CheckDrennName(dialog, focus)) return error;
    if (int32_t error = CheckManagerName(dialog, focus)) return error;

    *focus = fld::kInitial;
    // Cleared before the control is read, so emptying the control removes a stored initial value.
    std::memset(r + field::initial_value.offset, 0, field::initial_value.width);
    std::string initial = ItemText(dialog, fld::kInitial, kInitialReadChars);
    if (initial.empty()) return 0;
    const int32_t length = bytes::load_i32(r, field::length.offset);
    // The text is checked against the type and the length stored a few steps earlier, and before
    // it is cut to 34 characters.
    if (LibraryHost().RequestValidateTypedValueText(initial.c_str(), type, length) != 0) return kInitialValueBad;
    initial.resize(std::min(initial.size(), kInitialStoredChars));
    bytes::store_text(r, field::initial_value.offset, field::initial_value.width, initial);
    return 0;
}

// The save of Next, OK and Delete (`deleting`): 0 or the first error.
int32_t SaveDataField(HWND dialog, bool deleting) {
    DataFieldsDialogState& s = DataFields();
    uint8_t* r = RecordBytes();
    // Kept so that a failed write can put the notes back as they were.
    const int32_t textIdBefore = bytes::load_i32(r, field::long_text.offset);
    int32_t textId = textIdBefore;
    // The notes go first, because the field record has to carry the id of their text.
    if (int32_t status = SaveListNotes(s.frame, &textId)) return status;
    bytes::store_i32(r, field::long_text.offset, textId);

    char* drenn = reinterpret_cast<char*>(r + field::identifier.offset);
    // A blank identifier is filled from the field name directly inside the record, then trimmed
    // below.
    if (drenn[0] == 0 || drenn[0] == ' ') {
        char name[kListNameBytes] = {};
        std::memcpy(name, r + field::name.offset, kNameWidth);
        LibraryHost().RequestDefaultNameFrom(name, drenn);
    }
    bytes::store_text(r, field::identifier.offset, field::identifier.width,
                      TrimmedText(bytes::load_text(r, field::identifier.offset, field::identifier.width)));
    // Called only if CheckManagerName, or the stored record, left the system manager's name empty.
    if (r[field::system_manager_name.offset] == 0) Write_jy(r);

    const HWND host = LibraryHost().hostWindow();
    const int32_t key = s.frame.recordKey();
    if (deleting) {
        // The stored record is read first: a field that cannot be read loses nothing, its verbs included.
        const FoundHostRecords stored = FindHostRecordsByKey(field::table.number, kKeyIndex, key);
        if (stored.status != 0) return stored.status;
        DeleteAllRelatedVerbs(key, host);
        // The rows of table 59 that belong to this field go before the field itself, each one
        // after its long text. If a row cannot be deleted the function returns at once, with the
        // field still in table 58.
        const FoundHostRecords members = FindHostRecordsByKey(59, 1, key);
        for (size_t i = 0; members.status == 0 && i < members.count(); ++i) {
            const uint8_t* member = members.record(i);
            LibraryHost().RequestDeleteLongText(bytes::load_i32(member, 53), 0);
            if (int32_t status = LibraryHost().RequestWriteRepoRecord(kWriteDelete, 59, member)) return status;
        }
        // The record as read from the table is passed, not the frame's, which was changed above.
        return LibraryHost().RequestWriteRepoRecord(kWriteDelete, field::table.number, stored.record(0));
    }
    const int32_t type = bytes::load_u8(r, field::data_type.offset);
    if (s.frame.addFlag == 0) {
        if (s.renamed) {
            char newName[kListNameBytes] = {};
            std::memcpy(newName, r + field::name.offset, kNameWidth);
            LibraryHost().RequestRenameDataNameInAllProcesses(dialog, s.oldName, newName);
        }
        if (type == kStructType) CreateFieldDefaultVerbs(key, host);
        const int32_t status = LibraryHost().RequestWriteRepoRecord(kWriteUpdate, field::table.number, r);
        // The record was not written, so the saved notes are taken back and the id in the frame's
        // record is replaced to match.
        if (status != 0) bytes::store_i32(r, field::long_text.offset, TakeBackListNotes(s.frame, textIdBefore));
        return status;
    }
    const int32_t newKey = LibraryHost().RequestNextRepoKey(field::table.number);
    // The key must be in the record before the write, and the default verbs of a struct field are
    // created under the same key.
    bytes::store_i32(r, field::key.offset, newKey);
    if (type == kStructType) CreateFieldDefaultVerbs(newKey, host);
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kWriteAdd, field::table.number, r);
    if (status != 0) bytes::store_i32(r, field::long_text.offset, TakeBackListNotes(s.frame, textIdBefore));
    return status;
}

// Validate and save (Next and OK). True when the record was written.
bool ValidateAndSaveDataField(HWND dialog) {
    // The lambda fixes `deleting` to false, which gives the save the one-argument form that is
    // expected here.
    return CheckAndSaveListRecord(dialog, ValidateDataField, [](HWND d) { return SaveDataField(d, false); });
}

void NextDataField(HWND dialog) {
    DataFieldsDialogState& s = DataFields();
    // Read before the save and the list refresh, so the frame is told the mode in which the user
    // pressed Next.
    const bool update = s.frame.addFlag == 0;
    if (!ValidateAndSaveDataField(dialog)) return;
    AfterListSave(s.frame, update, FillDataFieldList);
    s.savedSinceStructure = true;
}

// The first table that still refers to the field, as its message; 0 when none does.
int32_t FindDataFieldUse(int32_t key) {
    struct Use {
        int32_t table;
        int32_t field;
        int32_t message;
    };
    // Each row is a table, the index field that holds the data field's key, and the message for a
    // hit. The order decides what is reported: a field used by both a resource and a structure
    // gives message 25.
    static constexpr Use kUses[] = {{60, 2, kUsedByResource}, {58, kMainFieldIndex, kUsedAsMainField},
                                    {59, 2, kUsedInStructure}, {65, 2, kUsedByPhi}};
    for (const Use& use : kUses) {
        const int32_t code = LibraryHost().RequestLockRepoTable(use.table, use.field);
        // A table that cannot be read must not pass for one without references.
        if (code == -1) return kLockFailed;
        const FoundHostRecords found = FindHostRecordsByKey(use.table, use.field, key);
        // Released before the result is looked at, so neither way out of the loop leaves the table
        // locked.
        LibraryHost().RequestReleaseRepoTable(code, use.table, use.field);
        if (found.status == 0 && found.count() > 0) return use.message;
    }
    return 0;
}

// The refusals come first and the question last: no selected field, a reference in another table,
// use in a process, and then the confirmation.
void DeleteDataField(HWND dialog) {
    DataFieldsDialogState& s = DataFields();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kNoRecordShown, 0);
        return;
    }
    if (int32_t use = FindDataFieldUse(key)) {
        LibraryHost().RequestShowCatalogError(dialog, use, 0);
        return;
    }
    if (!ListObjectFreeOfProcesses(dialog, kDataFieldsObjectKind, key)) return;
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kConfirmDelete, 0) != IDOK) return;
    // Taken before SaveDataField, which may write another id into the record.
    const int32_t textId = bytes::load_i32(RecordBytes(), field::long_text.offset);
    int32_t status = SaveDataField(dialog, true);
    // The text is removed only once the field is gone, so a failed deletion leaves the field with
    // its notes.
    if (status == 0 && textId != 0) status = DeleteListNotes(s.frame, textId);
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    AfterListSave(s.frame, true, FillDataFieldList);
    s.savedSinceStructure = true;
}

// Close: tables written back while the organisation is open for writing; a failure keeps the
// dialog open.
void CloseDataFields(HWND dialog) {
    DataFieldsDialogState& s = DataFields();
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        // The tables are still held at this point; a failure returns before the release, so
        // closing can be tried again.
        if (int32_t status = WriteBackListTables(kDataFieldWriteBack, std::size(kDataFieldWriteBack))) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
        SetListChanged(1);
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(s.frame);
    EndDialog(dialog, 1);
}

// Hands the tables over to the structures dialog: pending changes are written back, the locks are
// released for its run and then taken again. Nothing in between may rely on tables being held.
void RunStructureEditor(HWND dialog) {
    DataFieldsDialogState& s = DataFields();
    if (s.kind == 0) return;
    if (s.frame.recordKey() == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kNoFieldForStructure, 0);
        return;
    }
    // Releasing the locks with saves not yet written back would put them at risk, so the user must
    // agree to the write first. Declining leaves the dialog and its locks as they were.
    if (s.savedSinceStructure) {
        if (LibraryHost().RequestAskCatalogOkCancel(dialog, kConfirmStructureSave, 0) != IDOK) return;
        if (int32_t status = WriteBackListTables(kDataFieldWriteBack, std::size(kDataFieldWriteBack))) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
    }
    ReleaseListDialog(s.frame);
    if (s.id == 0) RunDataStructuresDialog(dialog);
    if (int32_t failure = AcquireDataFields()) {
        // The tables could not be taken again, and without them the dialog cannot go on, so it
        // ends here.
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return;
    }
    // Everything saved so far has been written back, so the next use of the button needs no
    // question until something is saved again.
    s.savedSinceStructure = false;
}

void ShowDataFieldNotes() { ShowListNotes(DataFields().frame, "Data", 0, true); }

BOOL DataFieldsCommand(HWND dialog, int id, int code) {
    DataFieldsDialogState& s = DataFields();
    // Once the dialog has given its tables back (it is ending) no command has anything to work on.
    if (s.frame.notes == 0) return TRUE;
    // Handled ahead of the switch, so typing in any edit control refreshes the buttons, whatever
    // its id.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadDataField(dialog);
        return TRUE;
    case fld::kType:
        if (code == CBN_SELCHANGE) UpdateLengthVisibility(dialog);
        return TRUE;
    // The automatic check box has already switched by the time its command arrives.
    case fld::kArray: UpdateCountVisibility(dialog); return TRUE;
    case fld::kDrennDerive: DeriveDrennName(dialog); return TRUE;
    case fld::kManagerDerive: DeriveManagerName(dialog); return TRUE;
    case list_ctl::kNew:
        ClearDataFieldDetail(dialog, false);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextDataField(dialog); return TRUE;
    case list_ctl::kOk:
        // The organisation-changed flag is set by the close, after the tables are written back.
        if (!ValidateAndSaveDataField(dialog)) return TRUE;
        // OK closes through the Cancel command, so both ways out share the write back and the
        // release.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeleteDataField(dialog); return TRUE;
    case list_ctl::kNotes: ShowDataFieldNotes(); return TRUE;
    case fld::kStructure: RunStructureEditor(dialog); return TRUE;
    case list_ctl::kCancel: CloseDataFields(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR DataFieldsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OpenDataFields(dialog, lParam);
    case WM_PAINT:
        PaintListDialog(dialog, kDataFieldFrames, static_cast<int32_t>(std::size(kDataFieldFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // The WM_CTLCOLOR messages expect the brush itself as the result.
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return DataFieldsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Prepares a fresh state, registers the template and runs the dialog until it ends. The editing
// mode and the record's size must be set beforehand, because the open already uses both. The
// result is 1 whatever the dialog did.
int32_t RunFieldsAddDialog(HWND owner, int32_t kind, int32_t id) {
    DataFields() = DataFieldsDialogState{};
    DataFieldsDialogState& s = DataFields();
    s.editingMode = LibraryHost().RequestGetHostValue(4);
    s.frame.table = field::table.number;
    s.frame.record.assign(field::size.bytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Data Fields";
    tpl.cx = 342;
    tpl.cy = 224;
    tpl.items = kFieldsItems;
    tpl.count = std::size(kFieldsItems);
    RegisterDialogTemplate(FieldsModule().instance, kFieldsTemplate, tpl);
    // Without this, -1 would arrive in the dialog as 65535, the high word of the packed value, and
    // would disable the Structure button like any other id.
    const int32_t shownId = id == -1 ? 0 : id;
    const LPARAM init = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(kind), static_cast<WORD>(shownId)));
    DialogBoxParamA(FieldsModule().instance, kFieldsTemplate, owner, DataFieldsProc, init);
    // A dialog ended from outside its own close still gives every lock back.
    ReleaseListDialog(s.frame);
    return 1;
}
