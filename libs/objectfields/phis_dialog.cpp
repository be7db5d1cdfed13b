// The phis dialog over the list dialog frame. Departures from the frame: the list holds one kind of
// the phi table; a phi's type may be typed in and is then created with the phi; the copies row shows
// one colour swatch per copy; the data fields of the entry are rows of the host's form control and
// are stored as link records after the phi itself.
#include "libs/objectfields/phis_dialog.h"

#include "libs/objectfields/data_fields_dialog.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/phi_types_dialog.h"
#include "libs/objectfields/skills_grid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace phi_rec {
// Packed like the type record, so values are read through the bytes helpers. The abbreviation has
// the nine bytes from 40 to 48. The colours take 4 bytes per copy from 54 on: the ninth ends at
// byte 89, and 90 to 93 before the type key are not used here.
constexpr size_t kBytes = 122, key = 0, name = 4, abbreviation = 40, access = 49, maxCopies = 50, colours = 54,
                 type = 94, attachment = 98, note = 102, kind = 106;
}
namespace phi_link_rec {
constexpr size_t kBytes = 24, key = 0, phi = 4, field = 8, order = 12;
}
// A row of the fields grid: the link record (0: not stored yet), the order, the data field (0: an
// empty row), its type.
namespace phi_row {
// The grid control is told this size as its row stride, so it must stay the packed sum: three
// 4-byte values and the type byte make 13.
constexpr size_t kBytes = 13, link = 0, order = 4, field = 8, type = 12;
}

namespace phictl {
constexpr int kAbbreviation = 451, kMaxCopies = 703, kType = 705, kCategory = 706, kAccess = 704;
constexpr int kTypeColour = 107, kTypeBitmap = 108, kCopiesFrame = 130, kCopiesLabel = 770, kChooseColour = 1320;
// Copy numbers and swatches are consecutive ids, addressed as first id plus index: copy 3 has
// index 2 and so the controls 773 and 793.
constexpr int kFirstCopyNumber = 771, kFirstSwatch = 791, kGrid = 9002, kDeleteRow = 142, kFields = 1030;
constexpr int kTypes = 710, kGridFrame = 135, kListName = 285;
}  // namespace phictl

constexpr int32_t kPhiTable = 12, kPhiTypeTableOfPhis = 11, kPhiLinkTable = 65, kPhiDataFieldTable = 58;
constexpr int32_t kPhiAttachmentTable = 44, kPhiDecisionTable = 39, kPhiAuthorizationTable = 28;
constexpr int32_t kPhiWriteAdd = 1, kPhiWriteUpdate = 2, kPhiWriteDelete = 3;
constexpr uint8_t kPhiKindPartnerInteraction = 18;
constexpr int32_t kPhiRows = 200, kPhiCopies = 9, kPhiNameWidth = 35, kPhiAbbreviationWidth = 8;
constexpr int32_t kPhiFieldsColumns = 3;
constexpr uint32_t kPhiWhite = 0x00FFFFFF;
constexpr int32_t kPhiNameExists = 600, kPhiEditingModeWithoutFields = 5;
constexpr int32_t kPhiProcessObjectKind = 1, kPhiBroadcastKind = 18, kPhiTypeProcessKind = 12;

constexpr int32_t kPhiNameTooLong = 3, kPhiNameTaken = 4, kPhiNothingSelected = 20, kPhiFieldTwice = 60;
constexpr int32_t kPhiAbbreviationTooLong = 102, kPhiNoAccess = 103, kPhiCopiesTooLong = 104, kPhiTooManyCopies = 105;
constexpr int32_t kPhiCopiesNotWhole = 106, kPhiUsedByAuthorization = 197;
constexpr int32_t kPhiConfirmDelete = 173, kPhiConfirmBroadcast = 599;

// The key index of the phis and of the types is held too: entries and types are read by key.
const ListTableLock kPhiLocks[] = {{12, 0}, {12, 1}};
// Held beside the frame's locks while the dialog is open: the links by key and by phi, then the
// data fields, attachments and types by key. The decision table is not among them;
// DeletePhiRecords locks it for the moment it needs it.
const ListTableLock kPhiMoreLocks[] = {{65, 0}, {65, 1}, {58, 0}, {44, 0}, {11, 0}};
constexpr int32_t kPhiFrames[] = {401, 705, 704, 450, 706, 451, 703};
constexpr int32_t kPhiFieldsFrames[] = {401, 450, 451};
constexpr int32_t kPhiWriteBackAfterTexts[] = {11, 65, 44};

struct PhiDataFieldChoice {
    int32_t key = 0;
    std::string name;
    uint8_t type = 0;
};

// What the window procedure, the grid callbacks and the save of an entry share for one run of the
// dialog. The callbacks get no context from the grid control, so they find the rows and choices
// through Phis().
struct PhiDialogState {
    ListDialogFrame frame;
    int32_t kind = 0;
    // Set when the kind is not 0. That template has no type, copies or access controls, so code
    // touching them tests this first or tolerates a missing control.
    bool fieldsMode = false;
    // The object the caller asked about; resultFlag becomes 1 once an update of this phi has been
    // broadcast.
    int32_t watchedId = 0;
    int32_t resultFlag = 0;
    int32_t editingMode = 0;
    std::vector<uint8_t> type = std::vector<uint8_t>(65, 0);
    int32_t typeWrite = 0;  // 0 nothing, 1 add the typed type, 2 rewrite the chosen one
    uint32_t typeColour = kPhiWhite;
    HBITMAP typeBitmap = 0;
    int32_t selectedSwatch = -1;
    // Client coordinates, taken anew on each paint of the phi template and used for clicks and for
    // the selection frame.
    RECT swatches[kPhiCopies] = {};
    // Whether leaving the copies field should check it. ClearPhi switches it off; loading a phi or
    // typing in the field switches it on.
    bool maxCopiesEdited = false;
    SkillsGridBlock rows, header, columns;
    DWORD routineToken = 0, fillToken = 0, choiceToken = 0;
    std::vector<PhiDataFieldChoice> choices;
    // The number of leading rows that hold a data field. SavePhiFieldLinks stores no rows beyond
    // them, so CheckPhiGridRows has to run before it.
    int32_t filledRows = 0;
    std::vector<ListTableLock> moreLocks;
};

PhiDialogState& Phis() {
    static PhiDialogState state;
    return state;
}

uint8_t* PhiBytes() { return Phis().frame.record.data(); }
// Does no checking: the caller makes sure that r lies in 0 to 199 and that the rows block was
// allocated.
uint8_t* PhiRow(int32_t r) { return Phis().rows.bytes + static_cast<size_t>(r) * phi_row::kBytes; }
// Gives 0 when there is no grid, which the callers take as no list, no text block or the first
// row.
int32_t PhiGridValue(size_t offset) {
    const PhiDialogState& s = Phis();
    return s.header.bytes ? bytes::load_i32(s.header.bytes, offset) : 0;
}
uint8_t* PhiColumn(int32_t c) { return Phis().columns.bytes + static_cast<size_t>(c) * form_column::size; }

std::string PhiHostString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

int32_t PhiMaxCopies() { return bytes::load_i32(PhiBytes(), phi_rec::maxCopies); }

// ---- The fields grid ----

const PhiDataFieldChoice* PhiChoiceOf(int32_t key) {
    // Key 0 finds the blank entry at the front, so a null result means a field that is not
    // offered, such as a hidden one.
    for (const PhiDataFieldChoice& c : Phis().choices)
        if (c.key == key) return &c;
    return nullptr;
}

std::string PhiCellText(int32_t r, int32_t column) {
    if (r < 0 || r >= kPhiRows || !Phis().rows.bytes) return "";
    // The order column is the row's position and is shown for empty rows as well: row 0 gives "
    // 1", row 11 gives "12".
    if (column == 0) {
        char order[16];
        std::snprintf(order, sizeof order, "%2d", r + 1);
        return order;
    }
    const PhiDataFieldChoice* field = PhiChoiceOf(bytes::load_i32(PhiRow(r), phi_row::field));
    if (field == nullptr || field->key == 0) return "";
    return column == 1 ? field->name : PhiHostString(660 + field->type);
}

// Writes the texts of the visible rows into the block the control reads them from. The handle is
// kept in the header; a block that cannot be locked is skipped without a message.
void StorePhiVisibleTexts() {
    HGLOBAL block = static_cast<HGLOBAL>(PhiGridValue(form_definition::cell_texts));
    auto* texts = static_cast<uint8_t*>(GlobalLock(block));
    if (texts == nullptr) return;
    const size_t room = GlobalSize(block);
    const int32_t first = PhiGridValue(form_definition::first_visible_row);
    // The control reads one cell more than it has columns in each row.
    const size_t stride = static_cast<size_t>(kPhiFieldsColumns + 1) * kFormCellTextBytes;
    // Row r, column c starts at cell r times 4 plus c: row 2, column 1 is cell 9. Rows past the
    // last of the 200 are not written: when the first visible row is 195 and ten rows fit, the
    // loop stops after five.
    for (int32_t r = 0; r < PhiGridValue(form_definition::visible_rows) && first + r < kPhiRows; ++r)
        for (int32_t c = 0; c < kPhiFieldsColumns; ++c) {
            const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
            if (at + kFormCellTextBytes <= room) bytes::store_text(texts, at, kFormCellTextBytes, PhiCellText(first + r, c));
        }
    GlobalUnlock(block);
}

// An empty row is one whose field is 0. A link of 0 makes SavePhiFieldLinks treat a later choice
// in this row as a new record, while the record the row held before is deleted because no row
// names it now.
void ClearPhiRow(int32_t r) {
    if (r < 0 || r >= kPhiRows) return;
    uint8_t* row = PhiRow(r);
    bytes::store_i32(row, phi_row::link, 0);
    bytes::store_i32(row, phi_row::field, 0);
    bytes::store_i32(row, phi_row::order, r + 1);
    row[phi_row::type] = ' ';
}

// The control's entry point into this dialog for row and text requests. For a cell text it is the
// header's current row and column that decide, not the row argument.
int PhiFieldGridCallback(HWND, int32_t kind, int32_t row, char* text) {
    switch (kind) {
    case form_request::ClearRow: ClearPhiRow(row); return 0;
    case form_request::VisibleTexts: StorePhiVisibleTexts(); return 0;
    case form_request::CellText:
        if (text != nullptr)
            bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, kFormCellTextBytes,
                              PhiCellText(PhiGridValue(form_definition::current_row), PhiGridValue(form_definition::current_column)));
        return 0;
    default: return 0;
    }
}

void FillPhiFieldDropList() {
    HWND list = static_cast<HWND>(PhiGridValue(form_definition::open_list));
    if (!list) return;
    // The list is sorted, so a position in it says nothing about the position in choices; the key
    // is attached to the entry and read back by ChoosePhiField.
    for (const PhiDataFieldChoice& c : Phis().choices) {
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name.c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), c.key);
    }
}

void ChoosePhiField(int32_t index) {
    HWND list = static_cast<HWND>(PhiGridValue(form_definition::open_list));
    const int32_t r = PhiGridValue(form_definition::current_row);
    if (!list || index < 0 || r < 0 || r >= kPhiRows) return;
    const auto key = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    bytes::store_i32(PhiRow(r), phi_row::field, key);
    const PhiDataFieldChoice* field = PhiChoiceOf(key);
    PhiRow(r)[phi_row::type] = field != nullptr ? field->type : ' ';
}

// The data fields offered: a blank entry, then every field that is not hidden.
void ReadPhiFieldChoices() {
    PhiDialogState& s = Phis();
    // The blank entry has to stay first with key 0: PhiChoiceOf finds it for empty rows, and
    // picking it in the drop-down empties a row again.
    s.choices.assign(1, PhiDataFieldChoice{0, "", 0});
    WalkHostTable(kPhiDataFieldTable, 0, 122, [&](const uint8_t* r) {
        if (r[121] != 0) return;
        s.choices.push_back({bytes::load_i32(r, 0), TrimmedText(bytes::load_text(r, 4, 36)), r[40]});
    });
}

// Gives the control the header, the rows and the columns to work on directly. These blocks must
// stay allocated while the dialog is open, which is why FreePhiGrid runs after the modal loop.
void BindPhiGrid(HWND dialog) {
    PhiDialogState& s = Phis();
    if (!s.header.bytes) return;
    LibraryHost().RequestInitFormControlLayout(GetDlgItem(dialog, phictl::kGrid), s.header.bytes, s.rows.bytes,
                                               s.columns.bytes, static_cast<int32_t>(phi_row::kBytes));
}

// The data fields dialog may have added fields: the choices are read again, keeping the current cell.
void RefreshPhiFieldChoices(HWND dialog) {
    // The position is noted before the control is bound anew and put back afterwards, so it does
    // not depend on what the binding does to the header.
    const int32_t row = PhiGridValue(form_definition::current_row), column = PhiGridValue(form_definition::current_column);
    ReadPhiFieldChoices();
    BindPhiGrid(dialog);
    if (Phis().header.bytes) {
        bytes::store_i32(Phis().header.bytes, form_definition::current_row, row);
        bytes::store_i32(Phis().header.bytes, form_definition::current_column, column);
    }
}

// Builds the three blocks the grid works on. A false return can leave some of them allocated;
// RunPhiPoolDialog then calls FreePhiGrid, and the dialog runs without a usable grid.
bool AllocatePhiGrid() {
    PhiDialogState& s = Phis();
    if (!s.rows.allocate(static_cast<size_t>(kPhiRows) * phi_row::kBytes) || !s.header.allocate(form_definition::size) ||
        !s.columns.allocate(static_cast<size_t>(kPhiFieldsColumns) * form_column::size))
        return false;
    bytes::store_i32(s.header.bytes, form_definition::column_count, kPhiFieldsColumns);
    // The control's header and column records have room for 32 bits per routine, so the callbacks
    // are passed as address tokens instead of pointers. The tokens are kept for
    // ReleaseAddressToken.
    s.routineToken = MakeAddressToken(reinterpret_cast<const void*>(PhiFieldGridCallback));
    s.fillToken = MakeAddressToken(reinterpret_cast<const void*>(FillPhiFieldDropList));
    s.choiceToken = MakeAddressToken(reinterpret_cast<const void*>(ChoosePhiField));
    bytes::store_u32(s.header.bytes, form_definition::cell_routine, s.routineToken);
    s.header.bytes[form_definition::has_header] = 1;
    const struct {
        const char* title;
        int32_t weight, limit;
    } columns[kPhiFieldsColumns] = {{"Order", 5, 5}, {"Data field", 25, 36}, {"type", 10, 10}};
    for (int32_t c = 0; c < kPhiFieldsColumns; ++c) {
        uint8_t* column = PhiColumn(c);
        bytes::store_text(column, form_column::caption, 36, columns[c].title);
        bytes::store_i32(column, form_column::text_limit, columns[c].limit);
        bytes::store_i32(column, form_column::relative_width, columns[c].weight);
        column[form_column::read_only] = 1;
    }
    PhiColumn(1)[form_column::sorted_list] = 1;
    bytes::store_u32(PhiColumn(1), form_column::fill_routine, s.fillToken);
    bytes::store_u32(PhiColumn(1), form_column::choice_routine, s.choiceToken);
    for (int32_t r = 0; r < kPhiRows; ++r) ClearPhiRow(r);
    return true;
}

// The text block's handle lives in the header, so it must be freed before the header goes. A
// missing header and unset tokens are skipped, so this also cleans up after a partial allocation.
void FreePhiGrid() {
    PhiDialogState& s = Phis();
    if (s.header.bytes)
        if (HGLOBAL texts = static_cast<HGLOBAL>(PhiGridValue(form_definition::cell_texts))) GlobalFree(texts);
    s.rows.free();
    s.header.free();
    s.columns.free();
    for (DWORD* token : {&s.routineToken, &s.fillToken, &s.choiceToken}) {
        if (*token) ReleaseAddressToken(*token);
        *token = 0;
    }
}

void ClearPhiGrid(HWND dialog) {
    PhiDialogState& s = Phis();
    if (!s.rows.bytes) return;
    for (int32_t r = 0; r < kPhiRows; ++r) ClearPhiRow(r);
    s.filledRows = 0;
    for (size_t offset : {form_definition::first_visible_row, form_definition::current_row, form_definition::current_column})
        bytes::store_i32(s.header.bytes, offset, 0);
    LibraryHost().RequestInvalidateControlArea(dialog, phictl::kGrid);
}

void LoadPhiGridRows(HWND dialog, int32_t phiKey) {
    PhiDialogState& s = Phis();
    ClearPhiGrid(dialog);
    if (!s.rows.bytes) return;
    // Index 1 of the link table is searched by phi key. A failed search leaves the grid empty and
    // reports nothing.
    FoundHostRecords found = FindHostRecordsByKey(kPhiLinkTable, 1, phiKey);
    std::vector<const uint8_t*> links;
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) links.push_back(found.record(i));
    // The pointers refer to records inside found, which must therefore outlive them. The sort is
    // stable, so links with equal order stay as the search returned them.
    std::stable_sort(links.begin(), links.end(), [](const uint8_t* a, const uint8_t* b) {
        return bytes::load_i32(a, phi_link_rec::order) < bytes::load_i32(b, phi_link_rec::order);
    });
    for (size_t i = 0; i < links.size() && i < static_cast<size_t>(kPhiRows); ++i) {
        uint8_t* row = PhiRow(static_cast<int32_t>(i));
        const int32_t field = bytes::load_i32(links[i], phi_link_rec::field);
        bytes::store_i32(row, phi_row::link, bytes::load_i32(links[i], phi_link_rec::key));
        // Orders are renumbered from the position: links stored with 2, 5 and 9 show as 1, 2 and
        // 3, and the next save stores them so.
        bytes::store_i32(row, phi_row::order, static_cast<int32_t>(i) + 1);
        bytes::store_i32(row, phi_row::field, field);
        const PhiDataFieldChoice* choice = PhiChoiceOf(field);
        row[phi_row::type] = choice != nullptr ? choice->type : ' ';
    }
    s.filledRows = static_cast<int32_t>(std::min(links.size(), static_cast<size_t>(kPhiRows)));
    LibraryHost().RequestInvalidateControlArea(dialog, phictl::kGrid);
}

// Guards more than the display: with the grid hidden, the check of the rows and the saving of
// links are left out too, so a save leaves the stored links untouched.
bool PhiGridShown() { return Phis().editingMode != kPhiEditingModeWithoutFields; }

// ---- The type and the copies ----

void DropPhiTypeBitmapShown() {
    PhiDialogState& s = Phis();
    if (s.typeBitmap != 0) DeleteObject(s.typeBitmap);
    s.typeBitmap = 0;
}

void RepaintPhiSamples(HWND dialog) {
    for (int id : {phictl::kCopiesFrame, phictl::kTypeBitmap, phictl::kTypeColour})
        InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

// Starts from no type, white and no picture, so a type key of 0 or of a type that no longer exists
// leaves neutral details behind instead of those of the previous phi.
void ShowPhiTypeDetails(HWND dialog) {
    PhiDialogState& s = Phis();
    DropPhiTypeBitmapShown();
    s.typeColour = kPhiWhite;
    SetDlgItemTextA(dialog, phictl::kCategory, "");
    SendDlgItemMessageA(dialog, phictl::kType, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const int32_t key = bytes::load_i32(PhiBytes(), phi_rec::type);
    FoundHostRecords found = FindHostRecordsByKey(kPhiTypeTableOfPhis, 0, key);
    if (key != 0 && found.status == 0 && found.count() > 0) {
        const uint8_t* t = found.record(0);
        const std::string name = bytes::load_text(t, 4, kListNameBytes);
        SendDlgItemMessageA(dialog, phictl::kType, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        // Offsets 4, 40, 41 and 45 are the name, category, colour and bitmap of the type record as
        // laid out in the types dialog. Category 1 is shown as string 604.
        SetDlgItemTextA(dialog, phictl::kCategory, PhiHostString(603 + t[40]).c_str());
        const int32_t bitmap = bytes::load_i32(t, 45);
        if (bitmap != 0) s.typeBitmap = LibraryHost().RequestLoadLibraryBitmap(dialog, bitmap);
        s.typeColour = bytes::load_u32(t, 41);
    }
    RepaintPhiSamples(dialog);
}

void FillPhiTypeCombo(HWND dialog) { LibraryHost().RequestLoadTable11Combo(dialog, 1); }

// With 3 copies the frame, the label, the colour button, the numbers 771 to 773 and the swatches
// 791 to 793 are shown and the other six pairs hidden; 0 hides the whole row.
void ShowPhiCopiesRow(HWND dialog, int32_t copies) {
    const int show = copies > 0 ? SW_SHOW : SW_HIDE;
    for (int id : {phictl::kCopiesFrame, phictl::kCopiesLabel, phictl::kChooseColour}) ShowWindow(GetDlgItem(dialog, id), show);
    for (int i = 0; i < kPhiCopies; ++i) {
        const int shown = i < copies ? SW_SHOW : SW_HIDE;
        ShowWindow(GetDlgItem(dialog, phictl::kFirstCopyNumber + i), shown);
        ShowWindow(GetDlgItem(dialog, phictl::kFirstSwatch + i), shown);
    }
    InvalidateRect(GetDlgItem(dialog, phictl::kCopiesFrame), nullptr, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

void UnselectPhiSwatch(HWND dialog) {
    PhiDialogState& s = Phis();
    if (s.selectedSwatch >= 0) {
        RECT grown = s.swatches[s.selectedSwatch];
        // Grown by 4 pixels on each side so that the selection frame around the swatch is erased
        // with it.
        InflateRect(&grown, 4, 4);
        InvalidateRect(dialog, &grown, TRUE);
    }
    s.selectedSwatch = -1;
}

// The number of copies from 703: 0, or 104 (more than two characters), 106 (not a whole number of at
// least 0), 105 (above 9).
int32_t ReadPhiMaxCopies(HWND dialog) {
    // The count is set to 0 and the row hidden before the text is looked at, so an error leaves a
    // phi without copies, and the loop near the end then zeroes the nine colours.
    uint8_t* r = PhiBytes();
    UnselectPhiSwatch(dialog);
    ShowPhiCopiesRow(dialog, 0);
    bytes::store_i32(r, phi_rec::maxCopies, 0);
    char text[64] = {};
    GetDlgItemTextA(dialog, phictl::kMaxCopies, text, sizeof text);
    int32_t error = 0;
    const std::string trimmed = TrimmedText(text);
    if (!trimmed.empty()) {
        double value = 0;
        // An empty field is 0 copies. The length is tested first: "100" is too long, while "10"
        // passes that test, parses and is then above 9.
        if (trimmed.size() > 2)
            error = kPhiCopiesTooLong;
        else if (LibraryHost().RequestParseNumberField(trimmed.c_str(), &value, 0) != 0)
            error = kPhiCopiesNotWhole;
        else if (value > kPhiCopies)
            error = kPhiTooManyCopies;
        else
            bytes::store_i32(r, phi_rec::maxCopies, static_cast<int32_t>(value));
    }
    if (PhiMaxCopies() == 0)
        for (int i = 0; i < kPhiCopies; ++i) bytes::store_u32(r, phi_rec::colours + 4 * static_cast<size_t>(i), 0);
    ShowPhiCopiesRow(dialog, PhiMaxCopies());
    return error;
}

void PhiMaxCopiesLeft(HWND dialog) {
    // The focus can also leave the field of a cleared entry in which nothing was typed; then there
    // is nothing to check. On an error the focus is put back into the field.
    if (!Phis().maxCopiesEdited) return;
    if (const int32_t error = ReadPhiMaxCopies(dialog); error != 0) {
        LibraryHost().RequestShowCatalogError(dialog, error, 0);
        SetFocus(GetDlgItem(dialog, phictl::kMaxCopies));
    }
}

void RememberPhiSwatches(HWND dialog) {
    PhiDialogState& s = Phis();
    for (int i = 0; i < kPhiCopies; ++i) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, phictl::kFirstSwatch + i), &r);
        LibraryHost().RequestMapScreenRectToClient(dialog, &r);
        s.swatches[i] = r;
    }
}

void ClickPhiSwatch(HWND dialog, int x, int y) {
    PhiDialogState& s = Phis();
    for (int i = 0; i < PhiMaxCopies() && i < kPhiCopies; ++i) {
        const RECT& r = s.swatches[i];
        // Left and top belong to the swatch, right and bottom do not, as in Win32 rectangles. A
        // click outside the visible swatches keeps the present selection.
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
        // The old selection has to be cleared while selectedSwatch still names it, because its
        // rectangle is what gets erased.
        UnselectPhiSwatch(dialog);
        s.selectedSwatch = i;
        LibraryHost().RequestDrawSelectionFrame(r.left, r.top, r.right, r.bottom, dialog, 0);
        return;
    }
}

void ChoosePhiCopyColour(HWND dialog) {
    PhiDialogState& s = Phis();
    if (PhiMaxCopies() <= 0 || s.selectedSwatch < 0) return;
    // Swatch 2, the third copy, has its colour at 54 + 4 * 2 = 62. The choice goes straight into
    // the record and reaches the table when the phi is saved.
    const size_t at = phi_rec::colours + 4 * static_cast<size_t>(s.selectedSwatch);
    COLORREF colour = bytes::load_u32(PhiBytes(), at);
    LibraryHost().RequestChooseColorDialog(dialog, &colour);
    bytes::store_u32(PhiBytes(), at, colour);
    InvalidateRect(GetDlgItem(dialog, phictl::kCopiesFrame), nullptr, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

void PaintPhis(HWND dialog) {
    PhiDialogState& s = Phis();
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(dialog, &ps);
    if (s.fieldsMode) {
        LibraryHost().RequestDrawDialogControlFrames(dc, dialog, kPhiFieldsFrames, 0, static_cast<int32_t>(std::size(kPhiFieldsFrames)) - 1, 1);
    } else {
        LibraryHost().RequestDrawDialogControlFrames(dc, dialog, kPhiFrames, 0, static_cast<int32_t>(std::size(kPhiFrames)) - 1, 1);
        // The rectangles are taken here so that ClickPhiSwatch has them from the first paint on;
        // before it they are empty and a click cannot hit one.
        RememberPhiSwatches(dialog);
        for (int i = 0; i < PhiMaxCopies() && i < kPhiCopies; ++i) {
            const RECT& r = s.swatches[i];
            const uint32_t colour = bytes::load_u32(PhiBytes(), phi_rec::colours + 4 * static_cast<size_t>(i));
            // A stored colour of 0 is drawn white; ReadPhiMaxCopies writes 0 into the colours when
            // the count is 0.
            HBRUSH brush = CreateSolidBrush(colour == 0 ? kPhiWhite : colour);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
            LibraryHost().RequestDrawBevelLines(dc, r.left, r.top, r.right, r.bottom);
        }
        LibraryHost().RequestPaintColorSample(dc, dialog, s.typeColour, phictl::kTypeColour);
        LibraryHost().RequestDrawBitmapPreview(dc, dialog, s.typeBitmap);
    }
    EndPaint(dialog, &ps);
    // This call draws on the window and not on the paint context, so it comes after EndPaint. It
    // renews the frame that a repaint has erased.
    if (s.selectedSwatch >= 0) {
        const RECT& r = s.swatches[s.selectedSwatch];
        LibraryHost().RequestDrawSelectionFrame(r.left, r.top, r.right, r.bottom, dialog, 0);
    }
}

// ---- The entry ----

void FillPhiList() { FillListFromTable12ByKind(Phis().frame.dialog, Phis().kind); }

// Brings the record and the controls to the state of a blank entry without deciding the mode; New
// and the opening follow it with EnterListAddMode, LoadPhi with the selected record.
void ClearPhi(HWND dialog) {
    PhiDialogState& s = Phis();
    uint8_t* r = PhiBytes();
    for (int id : {list_ctl::kName, phictl::kAbbreviation, phictl::kMaxCopies}) SetDlgItemTextA(dialog, id, "");
    bytes::store_i32(r, phi_rec::key, 0);
    bytes::store_i32(r, phi_rec::attachment, 0);
    bytes::store_i32(r, phi_rec::note, 0);
    ClearListNotes(s.frame);
    UnselectPhiSwatch(dialog);
    for (int i = 0; i < kPhiCopies; ++i) bytes::store_u32(r, phi_rec::colours + 4 * static_cast<size_t>(i), kPhiWhite);
    bytes::store_i32(r, phi_rec::maxCopies, 0);
    if (!s.fieldsMode) ShowPhiCopiesRow(dialog, 0);
    SendDlgItemMessageA(dialog, phictl::kAccess, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(dialog, phictl::kType, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(dialog, phictl::kCategory, "");
    bytes::store_i32(r, phi_rec::type, 0);
    s.typeColour = kPhiWhite;
    DropPhiTypeBitmapShown();
    // This must follow the emptying of the copies field above, because that sends EN_CHANGE and
    // PhisCommand answers by setting the flag.
    s.maxCopiesEdited = false;
    ClearPhiGrid(dialog);
}

void LoadPhi(HWND dialog) {
    PhiDialogState& s = Phis();
    const int32_t loaded = s.frame.recordKey();
    const LRESULT at = SendDlgItemMessageA(dialog, list_ctl::kList, LB_GETCURSEL, 0, 0);
    // Choosing the entry that is already loaded for editing returns at once, so unsaved changes
    // survive a click on the same list line.
    if (at >= 0 && loaded != 0 &&
        static_cast<int32_t>(SendDlgItemMessageA(dialog, list_ctl::kList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0)) == loaded &&
        s.frame.addFlag == 0)
        return;
    ClearPhi(dialog);
    if (SelectListRecord(s.frame, 0)) {
        const uint8_t* r = PhiBytes();
        // The frame has to know the note's text id, as SavePhiRecord starts from it and goes back
        // to it when writing the phi fails.
        s.frame.noteTextId = bytes::load_i32(r, phi_rec::note);
        SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, phi_rec::name, kListNameBytes).c_str());
        SetDlgItemTextA(dialog, phictl::kAbbreviation, bytes::load_text(r, phi_rec::abbreviation, 9).c_str());
        LoadPhiGridRows(dialog, s.frame.recordKey());
        if (!s.fieldsMode) {
            SetDlgItemTextA(dialog, phictl::kMaxCopies, std::to_string(PhiMaxCopies()).c_str());
            SendDlgItemMessageA(dialog, phictl::kAccess, CB_SETCURSEL, r[phi_rec::access], 0);
            ShowPhiTypeDetails(dialog);
            ShowPhiCopiesRow(dialog, PhiMaxCopies());
        }
        s.maxCopiesEdited = true;
    }
    LibraryHost().RequestInvalidateControlArea(dialog, phictl::kGrid);
}

// The rows before the first empty one; 117 when a row after them holds a data field, 60 when a field
// stands twice.
int32_t CheckPhiGridRows() {
    PhiDialogState& s = Phis();
    s.filledRows = kPhiRows;
    for (int32_t r = 0; r < kPhiRows; ++r)
        if (bytes::load_i32(PhiRow(r), phi_row::field) == 0) {
            s.filledRows = r;
            break;
        }
    // With fields in rows 0, 1 and 3, row 2 ends the filled rows at 2; the scan starts at 3 and
    // finds the field after the gap.
    for (int32_t r = s.filledRows + 1; r < kPhiRows; ++r)
        if (bytes::load_i32(PhiRow(r), phi_row::field) != 0) return 117;
    for (int32_t r = 0; r < s.filledRows; ++r)
        for (int32_t later = r + 1; later < s.filledRows; ++later)
            if (bytes::load_i32(PhiRow(r), phi_row::field) == bytes::load_i32(PhiRow(later), phi_row::field)) return kPhiFieldTwice;
    return 0;
}

// The type of the entry: the chosen one, a typed name (an existing type, or a new one of category 0
// added with the save), or none.
int32_t CheckPhiEntryType(HWND dialog, uint8_t* r) {
    PhiDialogState& s = Phis();
    // Cleared first, since a check that failed further on may have left a pending write from the
    // previous attempt.
    s.typeWrite = 0;
    const LRESULT at = SendDlgItemMessageA(dialog, phictl::kType, CB_GETCURSEL, 0, 0);
    char typed[36] = {};
    GetDlgItemTextA(dialog, phictl::kType, typed, 35);
    int32_t typeKey = 0;
    if (at >= 0) {
        typeKey = static_cast<int32_t>(SendDlgItemMessageA(dialog, phictl::kType, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    } else if (typed[0] != 0) {
        std::fill(s.type.begin(), s.type.end(), uint8_t{0});
        bytes::store_text(s.type.data(), 4, kListNameBytes, typed);
        const int32_t result = LibraryHost().RequestAddNamedRecordTable11(s.type.data());
        // 600 says that a type of this name exists and is accepted like success: the key is taken
        // from the record in both cases. As typeWrite then stays 0, ValidatePhiEntry goes on to
        // load that type like a chosen one.
        if (result != 0 && result != kPhiNameExists) return result;
        typeKey = bytes::load_i32(s.type.data(), 0);
        if (result == 0) {
            // Category 0 is the first of the types dialog's categories, string 603. The record is
            // prepared here; SavePhiRecord writes it after the phi.
            s.type[40] = 0;
            s.typeWrite = kPhiWriteAdd;
        }
    }
    bytes::store_i32(r, phi_rec::type, typeKey);
    return 0;
}

// Checks the controls and moves their values into the record step by step, so a refused entry can
// leave the record partly changed. For errors of the grid, the abbreviation, the type, the copies
// and the access, *focus names the control to return to; for the name, or with nothing selected,
// it keeps the caller's value.
int32_t ValidatePhiEntry(HWND dialog, int* focus) {
    PhiDialogState& s = Phis();
    uint8_t* r = PhiBytes();
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kPhiNothingSelected;
    char padded[kListNameBytes] = {};
    if (const int32_t error = ReadListName(dialog, kPhiNameTooLong, padded)) return error;
    if (IsListNameTaken(kPhiTable, 1, padded, s.frame.recordKey())) return kPhiNameTaken;
    bytes::store_padded(r, phi_rec::name, kListNameBytes, std::string(padded, kPhiNameWidth));
    char abbreviation[72] = {};
    // Up to 70 characters are read although 8 are allowed, so that an overlong abbreviation is
    // reported and not silently cut.
    GetDlgItemTextA(dialog, phictl::kAbbreviation, abbreviation, 71);
    const std::string shortName = TrimmedText(abbreviation);
    if (shortName.size() > static_cast<size_t>(kPhiAbbreviationWidth)) {
        *focus = phictl::kAbbreviation;
        return kPhiAbbreviationTooLong;
    }
    bytes::store_padded(r, phi_rec::abbreviation, 9, shortName);
    // This check sets filledRows, and it runs under the same condition as the saving of links in
    // SavePhiRecord; the two conditions must stay alike.
    if (PhiGridShown() && s.rows.bytes) {
        if (const int32_t error = CheckPhiGridRows(); error != 0) {
            *focus = phictl::kGrid;
            return error;
        }
    }
    r[phi_rec::kind] = static_cast<uint8_t>(s.kind);
    // In the fields template the type, copies and access controls do not exist, so those parts of
    // the record keep their loaded or cleared values.
    if (s.fieldsMode) return 0;
    if (const int32_t error = CheckPhiEntryType(dialog, r); error != 0) {
        *focus = phictl::kType;
        return error;
    }
    // Read again even if the field was checked on losing the focus, since a save can be started by
    // a key while the focus is still in it.
    if (const int32_t error = ReadPhiMaxCopies(dialog); error != 0) {
        *focus = phictl::kMaxCopies;
        return error;
    }
    const LRESULT access = SendDlgItemMessageA(dialog, phictl::kAccess, CB_GETCURSEL, 0, 0);
    if (access < 0) {
        *focus = phictl::kAccess;
        return kPhiNoAccess;
    }
    r[phi_rec::access] = static_cast<uint8_t>(access);
    const int32_t typeKey = bytes::load_i32(r, phi_rec::type);
    // A chosen type is fetched whole and written back unchanged with the phi. The copy takes the
    // smaller of the two sizes, so a longer record does not run past the 65 bytes.
    if (typeKey != 0 && s.typeWrite == 0) {
        FoundHostRecords found = FindHostRecordsByKey(kPhiTypeTableOfPhis, 0, typeKey);
        if (found.status == 0 && found.count() > 0) {
            std::memcpy(s.type.data(), found.record(0), std::min(found.recordSize, s.type.size()));
            s.typeWrite = kPhiWriteUpdate;
        }
    }
    return 0;
}

// The link records of the phi follow the leading filled rows: records no row holds are deleted, the
// others rewritten with their row's field and order, and new rows added. The first failing write is
// the answer.
int32_t SavePhiFieldLinks(int32_t phiKey) {
    // Two passes: first the stored links are deleted or rewritten, then rows without a link are
    // added. With links 10, 11 and 12 stored and rows holding 10, 12 and a new field, 11 is
    // deleted, 12 moves to order 2 and the new record gets order 3.
    PhiDialogState& s = Phis();
    auto rowOfLink = [&](int32_t link) {
        for (int32_t r = 0; r < s.filledRows; ++r)
            if (bytes::load_i32(PhiRow(r), phi_row::link) == link) return r;
        // Rows from filledRows on are not searched, so a link named by an emptied row counts as
        // gone.
        return -1;
    };
    FoundHostRecords stored = FindHostRecordsByKey(kPhiLinkTable, 1, phiKey);
    for (size_t i = 0; stored.status == 0 && i < stored.count(); ++i) {
        uint8_t* link = stored.record(i);
        const int32_t r = rowOfLink(bytes::load_i32(link, phi_link_rec::key));
        int32_t status = 0;
        if (r < 0) {
            status = LibraryHost().RequestWriteRepoRecord(kPhiWriteDelete, kPhiLinkTable, link);
        } else {
            bytes::store_i32(link, phi_link_rec::field, bytes::load_i32(PhiRow(r), phi_row::field));
            bytes::store_i32(link, phi_link_rec::order, r + 1);
            status = LibraryHost().RequestWriteRepoRecord(kPhiWriteUpdate, kPhiLinkTable, link);
        }
        if (status != 0) return status;
    }
    for (int32_t r = 0; r < s.filledRows; ++r) {
        uint8_t* row = PhiRow(r);
        if (bytes::load_i32(row, phi_row::link) != 0) continue;
        uint8_t link[phi_link_rec::kBytes] = {};
        const int32_t key = LibraryHost().RequestNextRepoKey(kPhiLinkTable);
        bytes::store_i32(link, phi_link_rec::key, key);
        bytes::store_i32(link, phi_link_rec::phi, phiKey);
        bytes::store_i32(link, phi_link_rec::field, bytes::load_i32(row, phi_row::field));
        bytes::store_i32(link, phi_link_rec::order, r + 1);
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kPhiWriteAdd, kPhiLinkTable, link); status != 0) return status;
        // A retry after a later failure must not add the row twice.
        bytes::store_i32(row, phi_row::link, key);
    }
    return 0;
}

// Writes in a fixed order: the note text, whose id the phi record needs, then the phi, its type
// and the links, which need the phi's key. The first failure ends it; what was written before
// stays, except for the note, which is taken back when the phi itself cannot be written.
int32_t SavePhiRecord(HWND) {
    PhiDialogState& s = Phis();
    uint8_t* r = PhiBytes();
    const int32_t textIdBefore = s.frame.noteTextId;
    int32_t textId = textIdBefore;
    if (const int32_t status = SaveListNotes(s.frame, &textId); status != 0) return status;
    s.frame.noteTextId = textId;
    bytes::store_i32(r, phi_rec::note, textId);
    if (s.frame.addFlag != 0) {
        bytes::store_i32(r, phi_rec::key, LibraryHost().RequestNextRepoKey(kPhiTable));
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kPhiWriteAdd, kPhiTable, r); status != 0) {
            bytes::store_i32(r, phi_rec::key, 0);
            bytes::store_i32(r, phi_rec::note, TakeBackListNotes(s.frame, textIdBefore));
            return status;
        }
    } else if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kPhiWriteUpdate, kPhiTable, r); status != 0) {
        bytes::store_i32(r, phi_rec::note, TakeBackListNotes(s.frame, textIdBefore));
        return status;
    }
    if (!s.fieldsMode && s.typeWrite != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(s.typeWrite, kPhiTypeTableOfPhis, s.type.data()); status != 0)
            return status;
        if (s.typeWrite == kPhiWriteUpdate) {
            HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
            LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kPhiTypeProcessKind, bytes::load_i32(r, phi_rec::type));
            SetCursor(previous);
        }
        s.typeWrite = 0;
    }
    if (!PhiGridShown() || !s.rows.bytes) return 0;
    return SavePhiFieldLinks(s.frame.recordKey());
}

void AfterPhiChange(bool update) {
    PhiDialogState& s = Phis();
    HWND dialog = s.frame.dialog;
    SetListChanged(1);
    AfterListSave(s.frame, update, FillPhiList);
    DropPhiTypeBitmapShown();
    RepaintPhiSamples(dialog);
    // The save may have added a type by name, which the type box has to offer from now on.
    if (!s.fieldsMode) FillPhiTypeCombo(dialog);
}

void NextPhi(HWND dialog, bool broadcast) {
    PhiDialogState& s = Phis();
    // Asked before checking and saving, so a refusal leaves entry and table as they are.
    if (broadcast && LibraryHost().RequestAskCatalogOkCancel(dialog, kPhiConfirmBroadcast, 0) != IDOK) return;
    const bool update = s.frame.addFlag == 0;
    if (!CheckAndSaveListRecord(dialog, ValidatePhiEntry, SavePhiRecord)) return;
    const int32_t key = s.frame.recordKey();
    // A phi added just now has a key that processes cannot refer to yet, so neither kind of
    // propagation runs for it, and a broadcast then amounts to a plain save.
    if (update) {
        if (broadcast) {
            LibraryHost().RequestPropagateObjectChangeToAllProcesses(dialog, kPhiBroadcastKind, key);
            if (key == s.watchedId) s.resultFlag = 1;
        } else {
            HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
            LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kPhiProcessObjectKind, key);
            SetCursor(previous);
        }
    }
    AfterPhiChange(update);
}

// Like Next without a broadcast, but it ends in the Cancel command, whose handler writes the
// tables back and can keep the dialog open if that fails.
void OkPhi(HWND dialog) {
    PhiDialogState& s = Phis();
    const bool update = s.frame.addFlag == 0;
    if (!CheckAndSaveListRecord(dialog, ValidatePhiEntry, SavePhiRecord)) return;
    if (update) {
        HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
        LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kPhiProcessObjectKind, s.frame.recordKey());
        SetCursor(previous);
    }
    SetListChanged(1);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
}

// Removes the phi with its links, its attachment, the decision that holds its states and its note.
int32_t DeletePhiRecords(int32_t key) {
    PhiDialogState& s = Phis();
    FoundHostRecords phi = FindHostRecordsByKey(kPhiTable, 0, key);
    if (phi.status != 0) return phi.status;
    if (phi.count() == 0) return 23;
    // The links go before the phi, so a failure in between leaves a phi with fewer fields and not
    // links to a phi that is gone.
    FoundHostRecords links = FindHostRecordsByKey(kPhiLinkTable, 1, key);
    for (size_t i = 0; links.status == 0 && i < links.count(); ++i)
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kPhiWriteDelete, kPhiLinkTable, links.record(i)); status != 0)
            return status;
    if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kPhiWriteDelete, kPhiTable, phi.record(0)); status != 0)
        return status;
    // The found record is still read after the phi's delete, for the attachment here and for the
    // note at the end.
    if (const int32_t attachment = bytes::load_i32(phi.record(0), phi_rec::attachment); attachment != 0) {
        FoundHostRecords stored = FindHostRecordsByKey(kPhiAttachmentTable, 0, attachment);
        if (stored.status == 0 && stored.count() > 0)
            if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kPhiWriteDelete, kPhiAttachmentTable, stored.record(0)); status != 0)
                return status;
    }
    // The host reads the decision by key before it deletes it: the key index is held as well.
    const int32_t lock = LibraryHost().RequestLockRepoTable(kPhiDecisionTable, 3);
    const int32_t keyLock = LibraryHost().RequestLockRepoTable(kPhiDecisionTable, 0);
    int32_t status = 0;
    // Index 3 of the decision table is searched by phi key. Having no decision is normal and
    // leaves status at 0.
    FoundHostRecords decision = FindHostRecordsByKey(kPhiDecisionTable, 3, key);
    if (decision.status == 0 && decision.count() > 0) {
        status = LibraryHost().RequestDeleteTable39Record(bytes::load_i32(decision.record(0), 0));
        // Written back at once, because this table is not among those ClosePhis writes.
        if (status == 0) status = LibraryHost().RequestWriteRepoTable(kPhiDecisionTable);
    }
    // -1 marks a lock that was not obtained. Both locks are given back before the status is looked
    // at, so a failed delete does not keep them.
    if (keyLock != -1) LibraryHost().RequestReleaseRepoTable(keyLock, kPhiDecisionTable, 0);
    if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, kPhiDecisionTable, 3);
    if (status != 0) return status;
    return DeleteListNotes(s.frame, bytes::load_i32(phi.record(0), phi_rec::note));
}

void DeletePhi(HWND dialog) {
    PhiDialogState& s = Phis();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kPhiNothingSelected, 0);
        return;
    }
    // The tests that can refuse come before the question, so the user is not asked to confirm a
    // delete that is going to be refused.
    if (LibraryHost().RequestRepoKeyExists(kPhiAuthorizationTable, key, 1) == 1) {
        LibraryHost().RequestShowCatalogError(dialog, kPhiUsedByAuthorization, 0);
        return;
    }
    if (!ListObjectFreeOfProcesses(dialog, kPhiProcessObjectKind, key)) return;
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kPhiConfirmDelete, 0) != IDOK) return;
    if (const int32_t status = DeletePhiRecords(key); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    AfterPhiChange(s.frame.addFlag == 0);
}

void RunPhiTypesFromPhis(HWND dialog) {
    // The selected index is taken before the types dialog runs and turned into a key before the
    // box is refilled; after the refill the index could point to a different type, for instance
    // when one sorting earlier was added.
    const LRESULT at = SendDlgItemMessageA(dialog, phictl::kType, CB_GETCURSEL, 0, 0);
    RunPhiTypeDialog(dialog);
    const int32_t key = at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(dialog, phictl::kType, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    FillPhiTypeCombo(dialog);
    bytes::store_i32(PhiBytes(), phi_rec::type, key);
    // A type deleted meanwhile is no longer found, so the details come up neutral and the box
    // without a selection, and the next save stores type 0.
    ShowPhiTypeDetails(dialog);
}

void RunFieldsFromPhis(HWND dialog) {
    RunFieldsAddDialog(dialog, 0, -1);
    RefreshPhiFieldChoices(dialog);
    LibraryHost().RequestInvalidateControlArea(dialog, phictl::kGrid);
}

// The tables are written back before the locks are released. The first failing write skips the
// rest, and the dialog stays open with its locks so that closing can be tried again.
void ClosePhis(HWND dialog) {
    PhiDialogState& s = Phis();
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        int32_t status = LibraryHost().RequestWriteRepoTable(kPhiTable);
        if (status == 0) status = LibraryHost().RequestSaveOrgTextsTable();
        for (int32_t table : kPhiWriteBackAfterTexts)
            if (status == 0) status = LibraryHost().RequestWriteRepoTable(table);
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    DropPhiTypeBitmapShown();
    ReleaseListDialog(s.frame);
    for (ListTableLock& lock : s.moreLocks) {
        if (lock.code != -1) LibraryHost().RequestReleaseRepoTable(lock.code, lock.table, lock.field);
        // -1 keeps the sweep after the modal loop from releasing the lock a second time.
        lock.code = -1;
    }
    EndDialog(dialog, 1);
}

BOOL OpenPhis(HWND dialog, LPARAM init) {
    PhiDialogState& s = Phis();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kPhiLocks), std::end(kPhiLocks));
    bool failed = AcquireListDialog(s.frame, true) != 0;
    s.moreLocks.assign(std::begin(kPhiMoreLocks), std::end(kPhiMoreLocks));
    // The locks are taken all or none: the first refusal stops the loop, and the block below gives
    // back those already obtained.
    for (ListTableLock& lock : s.moreLocks) {
        if (failed) break;
        lock.code = LibraryHost().RequestLockRepoTable(lock.table, lock.field);
        failed = lock.code == -1;
    }
    if (failed) {
        for (ListTableLock& lock : s.moreLocks) {
            if (lock.code != -1) LibraryHost().RequestReleaseRepoTable(lock.code, lock.table, lock.field);
            lock.code = -1;
        }
        ReleaseListDialog(s.frame);
        LibraryHost().RequestShowCatalogError(dialog, 0, 1);
        EndDialog(dialog, 1);
        return TRUE;
    }
    s.selectedSwatch = -1;
    // The counterpart of MAKELONG in RunPhiPoolDialog: object 300 arrives as 300 * 65536, and the
    // high word gives 300 again.
    s.watchedId = HIWORD(static_cast<DWORD>(init));
    BindPhiGrid(dialog);
    // Index 0 of the box is string 544 and index 1 string 545; the unsorted box keeps this order,
    // and the index is the stored access value.
    for (int32_t string : {544, 545}) {
        const std::string text = PhiHostString(string);
        SendDlgItemMessageA(dialog, phictl::kAccess, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    char caption[31] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    s.frame.objectName = caption;
    ClearPhi(dialog);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
    EnterListAddMode(s.frame);
    FillPhiList();
    if (!s.fieldsMode) FillPhiTypeCombo(dialog);
    // Needed before a phi is loaded, because LoadPhiGridRows takes the type of each row from the
    // choices.
    RefreshPhiFieldChoices(dialog);
    if (!PhiGridShown())
        for (int id : {phictl::kGrid, phictl::kDeleteRow, phictl::kFields, phictl::kGridFrame, list_ctl::kListLabel})
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    return TRUE;
}

BOOL PhisCommand(HWND dialog, int id, int code) {
    PhiDialogState& s = Phis();
    // Commands sent while the dialog is still being set up are swallowed as long as frame.notes is
    // 0.
    if (s.frame.notes == 0) return TRUE;
    if (id == phictl::kMaxCopies && code == EN_KILLFOCUS) {
        PhiMaxCopiesLeft(dialog);
        return TRUE;
    }
    if (code == EN_CHANGE) {
        if (id == phictl::kMaxCopies) s.maxCopiesEdited = true;
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadPhi(dialog);
        return TRUE;
    case phictl::kType:
        if (code == CBN_SELCHANGE) {
            const LRESULT at = SendDlgItemMessageA(dialog, phictl::kType, CB_GETCURSEL, 0, 0);
            // Without a selection the type is 0. The record is set first because
            // ShowPhiTypeDetails reads the key from there, not from the box.
            bytes::store_i32(PhiBytes(), phi_rec::type,
                             at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(dialog, phictl::kType, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
            ShowPhiTypeDetails(dialog);
        }
        return TRUE;
    case list_ctl::kNew:
        ClearPhi(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextPhi(dialog, false); return TRUE;
    case list_ctl::kBroadcast: NextPhi(dialog, true); return TRUE;
    case list_ctl::kOk: OkPhi(dialog); return TRUE;
    case list_ctl::kDelete: DeletePhi(dialog); return TRUE;
    case list_ctl::kNotes:
        ShowListNotes(s.frame, PhiHostString(s.fieldsMode ? 1622 : 1620).c_str(), 0, false);
        return TRUE;
    case phictl::kChooseColour: ChoosePhiCopyColour(dialog); return TRUE;
    case phictl::kTypes: RunPhiTypesFromPhis(dialog); return TRUE;
    case phictl::kFields: RunFieldsFromPhis(dialog); return TRUE;
    case phictl::kDeleteRow:
        SendMessage(GetDlgItem(dialog, phictl::kGrid), WM_COMMAND, MAKEWPARAM(kFormDeleteRowCommand, 0), 0);
        return TRUE;
    case list_ctl::kCancel: ClosePhis(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR PhisProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OpenPhis(dialog, lParam);
    case WM_PAINT: PaintPhis(dialog); return TRUE;
    case WM_LBUTTONDOWN:
        // Client coordinates are signed, so each half is cast to a signed 16-bit value before it
        // is widened; a plain word would turn -1 into 65535.
        if (!Phis().fieldsMode) ClickPhiSwatch(dialog, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return PhisCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

// ---- Templates ----

const DialogItem kPhiPoolItems[] = {
    {.id = 285, .kind = "Static", .caption = "Phi lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 236},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 55, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 195, .y = 7, .cx = 150, .cy = 12},
    {.id = 101, .kind = "Static", .caption = "Abbreviation", .x = 135, .y = 25, .cx = 55, .cy = 8},
    {.id = 451, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 195, .y = 23, .cx = 50, .cy = 12},
    {.id = 109, .kind = "Static", .caption = "Max Copies", .x = 255, .y = 25, .cx = 45, .cy = 8},
    {.id = 703, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 305, .y = 23, .cx = 40, .cy = 12},
    {.id = 103, .kind = "Static", .caption = "Type", .x = 135, .y = 41, .cx = 55, .cy = 8},
    {.id = 705, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, .x = 195, .y = 39, .cx = 150, .cy = 80},
    {.id = 110, .kind = "Static", .caption = "Category", .x = 135, .y = 57, .cx = 55, .cy = 8},
    {.id = 706, .kind = "Static", .caption = "", .x = 195, .y = 57, .cx = 150, .cy = 8},
    {.id = 104, .kind = "Static", .caption = "Access", .x = 135, .y = 71, .cx = 55, .cy = 8},
    {.id = 704, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 195, .y = 69, .cx = 80, .cy = 40},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Color", .x = 135, .y = 87, .cx = 25, .cy = 8},
    {.id = 107, .kind = "Static", .caption = "", .x = 162, .y = 85, .cx = 25, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Bitmap", .x = 195, .y = 87, .cx = 30, .cy = 8},
    {.id = 108, .kind = "Static", .caption = "", .x = 228, .y = 83, .cx = 16, .cy = 16},
    {.id = 710, .kind = "Button", .caption = "T&ype", .style = BS_PUSHBUTTON, .x = 283, .y = 83, .cx = 62, .cy = 14},
    {.id = 130, .kind = "Button", .caption = "", .style = BS_GROUPBOX, .x = 135, .y = 101, .cx = 210, .cy = 30},
    {.id = 770, .kind = "Static", .caption = "Copies color", .x = 140, .y = 109, .cx = 45, .cy = 8},
    {.id = 771, .kind = "Static", .caption = " 1", .x = 188, .y = 106, .cx = 12, .cy = 8},
    {.id = 772, .kind = "Static", .caption = " 2", .x = 204, .y = 106, .cx = 12, .cy = 8},
    {.id = 773, .kind = "Static", .caption = " 3", .x = 220, .y = 106, .cx = 12, .cy = 8},
    {.id = 774, .kind = "Static", .caption = " 4", .x = 236, .y = 106, .cx = 12, .cy = 8},
    {.id = 775, .kind = "Static", .caption = " 5", .x = 252, .y = 106, .cx = 12, .cy = 8},
    {.id = 776, .kind = "Static", .caption = " 6", .x = 268, .y = 106, .cx = 12, .cy = 8},
    {.id = 777, .kind = "Static", .caption = " 7", .x = 284, .y = 106, .cx = 12, .cy = 8},
    {.id = 778, .kind = "Static", .caption = " 8", .x = 300, .y = 106, .cx = 12, .cy = 8},
    {.id = 779, .kind = "Static", .caption = " 9", .x = 316, .y = 106, .cx = 12, .cy = 8},
    {.id = 791, .kind = "Static", .caption = "", .x = 188, .y = 116, .cx = 12, .cy = 10},
    {.id = 792, .kind = "Static", .caption = "", .x = 204, .y = 116, .cx = 12, .cy = 10},
    {.id = 793, .kind = "Static", .caption = "", .x = 220, .y = 116, .cx = 12, .cy = 10},
    {.id = 794, .kind = "Static", .caption = "", .x = 236, .y = 116, .cx = 12, .cy = 10},
    {.id = 795, .kind = "Static", .caption = "", .x = 252, .y = 116, .cx = 12, .cy = 10},
    {.id = 796, .kind = "Static", .caption = "", .x = 268, .y = 116, .cx = 12, .cy = 10},
    {.id = 797, .kind = "Static", .caption = "", .x = 284, .y = 116, .cx = 12, .cy = 10},
    {.id = 798, .kind = "Static", .caption = "", .x = 300, .y = 116, .cx = 12, .cy = 10},
    {.id = 799, .kind = "Static", .caption = "", .x = 316, .y = 116, .cx = 12, .cy = 10},
    {.id = 1320, .kind = "Button", .caption = ">>>", .style = BS_PUSHBUTTON, .x = 140, .y = 118, .cx = 24, .cy = 11},
    {.id = 286, .kind = "Static", .caption = "Fields list", .x = 135, .y = 135, .cx = 60, .cy = 8},
    {.id = 135, .kind = "Static", .caption = "", .x = 135, .y = 144, .cx = 210, .cy = 72},
    {.id = 9002, .kind = "FFormClass", .style = WS_TABSTOP, .x = 135, .y = 144, .cx = 210, .cy = 72},
    {.id = 142, .kind = "Button", .caption = "Delete &row", .style = BS_PUSHBUTTON, .x = 135, .y = 219, .cx = 62, .cy = 14},
    {.id = 1030, .kind = "Button", .caption = "&Fields", .style = BS_PUSHBUTTON, .x = 204, .y = 219, .cx = 62, .cy = 14},
    {.id = 991, .kind = "Button", .caption = "&Notes", .style = BS_PUSHBUTTON, .x = 273, .y = 219, .cx = 35, .cy = 14},
    {.id = 1111, .kind = "Button", .caption = "&Broadcast", .style = BS_PUSHBUTTON, .x = 310, .y = 219, .cx = 35, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 239, .cx = 40, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 178, .y = 239, .cx = 40, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 221, .y = 239, .cx = 40, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 264, .y = 239, .cx = 40, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 307, .y = 239, .cx = 38, .cy = 14},
};

// The reduced template: it lacks the type, copies, access and broadcast controls, which is why the
// code above tests fieldsMode. Ids shared with kPhiPoolItems mean the same control in both.
const DialogItem kPartnerInteractionItems[] = {
    {.id = 285, .kind = "Static", .caption = "Partner Interaction lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 170},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 55, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 195, .y = 7, .cx = 150, .cy = 12},
    {.id = 101, .kind = "Static", .caption = "Abbreviation", .x = 135, .y = 25, .cx = 55, .cy = 8},
    {.id = 451, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 195, .y = 23, .cx = 50, .cy = 12},
    {.id = 286, .kind = "Static", .caption = "Fields list", .x = 135, .y = 41, .cx = 60, .cy = 8},
    {.id = 135, .kind = "Static", .caption = "", .x = 135, .y = 50, .cx = 210, .cy = 100},
    {.id = 9002, .kind = "FFormClass", .style = WS_TABSTOP, .x = 135, .y = 50, .cx = 210, .cy = 100},
    {.id = 142, .kind = "Button", .caption = "Delete &row", .style = BS_PUSHBUTTON, .x = 135, .y = 153, .cx = 62, .cy = 14},
    {.id = 1030, .kind = "Button", .caption = "&Fields", .style = BS_PUSHBUTTON, .x = 204, .y = 153, .cx = 62, .cy = 14},
    {.id = 991, .kind = "Button", .caption = "&Notes", .style = BS_PUSHBUTTON, .x = 273, .y = 153, .cx = 72, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 173, .cx = 40, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 178, .y = 173, .cx = 40, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 221, .y = 173, .cx = 40, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 264, .y = 173, .cx = 40, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 307, .y = 173, .cx = 38, .cy = 14},
};

// Carries the wanted kind to IsPhiOfAskedKind, since FillListDialog is given a plain function that
// gets nothing but the record.
struct PhiListKind {
    int32_t kind = 0;
};
PhiListKind& ListedPhiKind() {
    static PhiListKind listed;
    return listed;
}
bool IsPhiOfAskedKind(const uint8_t* record) { return record[phi_rec::kind] == static_cast<uint8_t>(ListedPhiKind().kind); }

}  // namespace

// Sets up a frame with just the dialog and the table, so it does not depend on the state in
// Phis(). The kind must be stored before FillListDialog runs, as the filter reads it.
void FillListFromTable12ByKind(HWND dialog, int32_t kind) {
    ListDialogFrame frame;
    frame.dialog = dialog;
    frame.table = kPhiTable;
    ListedPhiKind().kind = kind;
    FillListDialog(frame, 0, phi_rec::kBytes, phi_rec::name, kListNameBytes, IsPhiOfAskedKind);
}

// Builds the state, runs the dialog modally and cleans up after it. A kind of 0 gives the full phi
// template, another kind the fields template. `result` may be null; otherwise it gets 1 when the
// object was updated with a broadcast and 0 if not.
int32_t RunPhiPoolDialog(HWND owner, int32_t objectId, int32_t* result, int32_t kind) {
    Phis() = PhiDialogState{};
    PhiDialogState& s = Phis();
    s.kind = kind;
    s.fieldsMode = kind != 0;
    s.editingMode = LibraryHost().RequestGetHostValue(4);
    s.frame.table = kPhiTable;
    s.frame.record.assign(phi_rec::kBytes, 0);
    // A failed allocation is not fatal: what was obtained is given back and the dialog still
    // opens, with the grid code testing for missing blocks.
    if (!AllocatePhiGrid()) FreePhiGrid();
    const char* name = s.fieldsMode ? "PIPOOLFIELDS" : "PHIPOOL";
    DialogTemplate tpl{};
    tpl.caption = s.fieldsMode ? "Partner Interactions" : "Phis";
    tpl.cx = 352;
    tpl.cy = s.fieldsMode ? 194 : 260;
    tpl.items = s.fieldsMode ? kPartnerInteractionItems : kPhiPoolItems;
    tpl.count = s.fieldsMode ? std::size(kPartnerInteractionItems) : std::size(kPhiPoolItems);
    RegisterDialogTemplate(FieldsModule().instance, name, tpl);
    DialogBoxParamA(FieldsModule().instance, name, owner, PhisProc, static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(objectId))));
    ReleaseListDialog(s.frame);
    for (ListTableLock& lock : s.moreLocks) {
        if (lock.code != -1) LibraryHost().RequestReleaseRepoTable(lock.code, lock.table, lock.field);
        lock.code = -1;
    }
    DropPhiTypeBitmapShown();
    // After the modal loop the grid control is gone, so the blocks and the callback tokens it was
    // using can be released.
    FreePhiGrid();
    if (result != nullptr) *result = s.resultFlag;
    return 1;
}
