// The data fields page of a phi ("FIELDPHI") and of a partner interaction ("BUNDLEFIELD"), one
// procedure on one grid: the data fields that travel with the use, in order; for a partner
// interaction also New or Existing, Header or Detail, Mandatory, Optional or Conditional, with the
// condition text of a conditional one. The general page loads and stores the list; this page
// writes the condition texts only when the dialog saves, so that Cancel leaves them as they were.
#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/phi/phi_pages.h"

#include "app/base/message_boxes.h"
#include "app/base/page_answer.h"
#include "app/documents/long_texts.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/page_grid.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace phi_fields_impl {
using namespace process_page_controls;

enum : int {
    kPfName = 1005, kPfNumber = 1014, kPfAbbreviation = 1012, kPfGrid = 9004, kPfCondition = 702,
    kPfInsertRow = 141, kPfDeleteRow = 142, kPfFieldsButton = 824, kPfConditionLabel = 9005,
};
// The grid shows a fixed number of rows: filled ones from the top, cleared ones below. CheckPfRows
// relies on this when it takes the first row without a data field as the end of the list.
constexpr int32_t kPfRows = 200;
constexpr int32_t kPfRowBytes = 19;  // key, data field, three choices, text key, condition slot
// Offsets within one packed row. The fields touch without padding (4 + 4 + 3 + 4 + 4 = 19 bytes),
// so the integers at 11 and 15 are unaligned and go through bytes::load_i32 and store_i32. A new
// field has to raise kPfRowBytes as well.
constexpr size_t kPfKey = 0, kPfField = 4, kPfChoices = 8, kPfTextKey = 11, kPfSlot = 15;
// Marks a choice not made yet. It can't be 0, because 0 is the first entry of each choice list.
constexpr uint8_t kNotChosen = 255;
constexpr uint8_t kConditional = 2;
constexpr int32_t kProcessTexts = 1;

// One condition text held in memory until the save. TakeCondition sets changed only when the typed
// text differs, and StorePfConditions skips the unchanged ones, so untouched texts are not written
// again.
struct ConditionText {
    std::string text;
    bool changed = false;
};

struct FieldsPageState {
    // The grid keeps a raw pointer to this buffer (DefinePfColumns hands over data()), so the
    // vector must not be resized or replaced without defining the grid again.
    std::vector<uint8_t> rows = std::vector<uint8_t>(static_cast<size_t>(kPfRows) * kPfRowBytes);
    // The condition texts of the rows; a row names its text by slot (index + 1), so the text moves
    // with the row and a cleared row lets go of nothing another row holds.
    std::vector<ConditionText> texts;
    PageGrid grid;
    HWND page = 0;
    int32_t shownRow = -1;  // the row whose condition 702 shows
    bool prepared = false;  // the grid is set up for the dialog being opened
};
FieldsPageState& FieldsPage() {
    static FieldsPageState state;
    return state;
}
const win32::ResetRegistration kResetPhiFieldsPage([] { FieldsPage() = FieldsPageState{}; });

uint8_t* PfRow(int32_t row) { return FieldsPage().rows.data() + static_cast<size_t>(row) * kPfRowBytes; }
int32_t PfField(int32_t row) { return bytes::load_i32(PfRow(row), kPfField); }

// Finds the condition text of a row through its slot: slot 3 means texts[2], slot 0 means none.
// The check against the size also covers rows that still carry a slot after the texts were cleared
// on closing. The pointer is good only until the next GiveRowText, whose push_back may move the
// vector.
ConditionText* RowText(int32_t row) {
    auto& s = FieldsPage();
    const int32_t slot = bytes::load_i32(PfRow(row), kPfSlot);
    return slot > 0 && static_cast<size_t>(slot) <= s.texts.size() ? &s.texts[static_cast<size_t>(slot - 1)] : nullptr;
}

void GiveRowText(int32_t row, std::string text) {
    auto& s = FieldsPage();
    // A row that already has a text keeps it, so picking another data field in the row does not
    // wipe its condition.
    if (RowText(row)) return;
    s.texts.push_back({std::move(text), false});
    // The size after push_back is the index plus one, which is just the slot number: the first
    // text gets slot 1.
    bytes::store_i32(PfRow(row), kPfSlot, static_cast<int32_t>(s.texts.size()));
}

std::string PfString(UINT id) {
    char text[64] = {};
    LoadStringA(GetModuleHandle(nullptr), id, text, static_cast<int>(sizeof text));
    return text;
}

// Gives the grid the text of one cell, worked out from the row's bytes at each call. Rows outside
// the table and unknown columns give an empty text, as do cells whose value has not been chosen.
std::string PfCellText(int32_t row, int32_t column) {
    if (row < 0 || row >= kPfRows) return {};
    const uint8_t* r = PfRow(row);
    const int32_t field = PfField(row);
    switch (column) {
    case 0: {
        char number[8] = {};
        std::snprintf(number, sizeof number, "%2d", static_cast<int>(row + 1));
        return number;
    }
    case 1: return field != 0 ? GetDataFieldName(field) : std::string();
    case 2: {
        // A row without a data field gets type -1, and so does not reach the string lookup; a real
        // type selects string 660 plus its number.
        const int32_t type = field != 0 ? GetDataFieldTypeByKey(field) : -1;
        return type >= 0 ? PfString(static_cast<UINT>(660 + type)) : std::string();
    }
    case 3:
    case 4:
    case 5: {
        const uint8_t choice = r[kPfChoices + static_cast<size_t>(column - 3)];
        const UINT first = column == 3 ? 2620 : column == 4 ? 2630 : 2640;
        // Columns 3 and 4 know the choices 0 and 1, column 5 also 2. Choice 2 in column 5 gives
        // string 2642, while 255 or a value beyond the list shows an empty cell.
        return choice == kNotChosen || choice > (column == 5 ? 2 : 1) ? std::string() : PfString(first + choice);
    }
    default: return {};
    }
}

// Empties a row: zero for the key, data field, text key and slot, then 255 over the three choices,
// since the zeros alone would read as "first entry chosen". The text itself stays in texts, merely
// without a row.
void ClearPfRow(int32_t row) {
    if (row < 0 || row >= kPfRows) return;
    std::memset(PfRow(row), 0, kPfRowBytes);
    std::memset(PfRow(row) + kPfChoices, kNotChosen, 3);
}

// The condition of the row in 702, shown only for a conditional row with a data field.
void ShowCondition(int32_t row) {
    // Overwrites whatever 702 holds, so text typed there is kept only if TakeCondition ran first.
    // It also records which row the edit now belongs to.
    auto& s = FieldsPage();
    if (!s.page) return;
    const bool conditional = row >= 0 && row < kPfRows && PfField(row) != 0 && PfRow(row)[kPfChoices + 2] == kConditional;
    const ConditionText* text = conditional ? RowText(row) : nullptr;
    SetItemText(s.page, kPfCondition, text ? text->text : std::string());
    ShowWindow(GetDlgItem(s.page, kPfCondition), conditional ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(s.page, kPfConditionLabel), conditional ? SW_SHOW : SW_HIDE);
    // With -1 here the next TakeCondition does nothing, so the emptied edit of a row that isn't
    // conditional cannot overwrite a stored text.
    s.shownRow = conditional ? row : -1;
}

// The text of 702 into the row it shows.
void TakeCondition() {
    auto& s = FieldsPage();
    if (!s.page || s.shownRow < 0) return;
    ConditionText* text = RowText(s.shownRow);
    if (!text) return;
    // Reads at most 32000 characters. The text goes only into memory here; table 77 is not touched
    // before StorePfConditions.
    const std::string typed = ItemText(s.page, kPfCondition, 32000);
    if (typed != text->text) {
        text->text = typed;
        text->changed = true;
    }
}

// Takes over an entry picked in a cell. A picked data field also gets the row an empty text, so
// that TakeCondition has somewhere to put the condition once the row becomes conditional. Showing
// the condition again afterwards makes 702 appear or vanish with the choice in column 5.
void PickPf(int32_t row, int32_t column, int32_t key) {
    uint8_t* r = PfRow(row);
    if (column == 1) {
        bytes::store_i32(r, kPfField, key);
        GiveRowText(row, {});
    } else if (column >= 3 && column <= 5) {
        r[kPfChoices + static_cast<size_t>(column - 3)] = static_cast<uint8_t>(key);
    }
    ShowCondition(row);
}

// Reads one long text and reduces it to its general section within the same buffer before copying
// it out. The block belongs to this function and is freed on the way out even when locking it
// failed. Key 0 and a text that can't be read both give an empty string.
std::string LoadConditionText(int32_t key) {
    int32_t length = 0;
    HGLOBAL block = key != 0 ? ReadLongText(key, &length, kProcessTexts) : 0;
    if (!block) return {};
    std::string text;
    if (auto* p = static_cast<char*>(GlobalLock(block))) {
        ExtractNoteSection(p, kGeneralNoteSection);
        text = p;
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return text;
}

// The rows from the list, by position, each with its condition text.
void LoadPfRows() {
    auto& s = FieldsPage();
    for (int32_t row = 0; row < kPfRows; ++row) ClearPfRow(row);
    s.texts.clear();
    const uint8_t* list = PhiFieldList();
    const int32_t count = list ? std::clamp(PhiFieldCount(), 0, kPhiFieldListEntries) : 0;
    std::vector<const uint8_t*> entries;
    for (int32_t i = 0; i < count; ++i) entries.push_back(list + static_cast<size_t>(i) * kPhiFieldRecordSize);
    // Sorts pointers, not records, so the shared list stays as it is. Entries with equal positions
    // keep their list order, and gaps close up: positions 2, 5 and 9 become rows 0, 1 and 2.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const uint8_t* a, const uint8_t* b) { return bytes::load_i32(a, 12) < bytes::load_i32(b, 12); });
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto row = static_cast<int32_t>(i);
        uint8_t* r = PfRow(row);
        bytes::store_i32(r, kPfKey, bytes::load_i32(entries[i], 0));
        bytes::store_i32(r, kPfField, bytes::load_i32(entries[i], 8));
        std::memcpy(r + kPfChoices, entries[i] + 16, 3);
        const int32_t textKey = bytes::load_i32(entries[i], 19);
        bytes::store_i32(r, kPfTextKey, textKey);
        GiveRowText(row, LoadConditionText(textKey));
    }
    // Unlocked only now because the sorted pointers lead into this block until the last row is
    // copied.
    if (list) GlobalUnlock(ObjectDialogBlock(0));
    if (HWND grid = PageGridWindow(s.grid)) SendMessageA(grid, kFormFirstCellMessage, 0, 0);
    RepaintPageGrid(s.grid);
    // Matches the grid, which was just sent to its first cell.
    ShowCondition(0);
}

// 0, 117 (a data field below an empty row) or 60 (a data field twice); on 0 the list is rewritten
// from the rows. -1 when the grid's cell refused.
int32_t CheckPfRows() {
    auto& s = FieldsPage();
    // Ends the cell edit first, since a value still being typed isn't in the rows yet.
    // TakeCondition then does the same for the text in 702, so the checks below see what the user
    // sees.
    if (!EndPageGridEdit(s.grid)) return -1;
    TakeCondition();
    int32_t count = 0;
    while (count < kPfRows && PfField(count) != 0) ++count;
    // Counting stopped at the first empty row; a data field further down means a gap. Fields in
    // rows 0, 1 and 3 give count 2, and row 3 then leads to 117.
    for (int32_t row = count; row < kPfRows; ++row)
        if (PfField(row) != 0) return 117;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (PfField(i) == PfField(j)) return 60;
    uint8_t* list = PhiFieldList();
    if (!list) return 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* e = list + static_cast<size_t>(i) * kPhiFieldRecordSize;
        const uint8_t* r = PfRow(i);
        // Rebuilds the entry from nothing, so bytes 4 to 7 end up zero too. StorePfConditions
        // tests them to tell whether the entry has been stored since. The position at byte 12
        // becomes the row index, which leaves no gaps.
        std::memset(e, 0, kPhiFieldRecordSize);
        bytes::store_i32(e, 0, bytes::load_i32(r, kPfKey));
        bytes::store_i32(e, 8, PfField(i));
        bytes::store_i32(e, 12, i);
        std::memcpy(e + 16, r + kPfChoices, 3);
        bytes::store_i32(e, 19, bytes::load_i32(r, kPfTextKey));
    }
    GlobalUnlock(ObjectDialogBlock(0));
    PhiFieldCount() = count;
    return 0;
}

// The changed condition texts into table 77, their keys into the rows, the list and (once the
// general page stored the list) the field records. 0 or the failed status.
int32_t StorePfConditions() {
    int32_t status = 0;
    const int32_t count = std::clamp(PhiFieldCount(), 0, kPhiFieldListEntries);
    uint8_t* list = PhiFieldList();
    if (!list) return 0;
    for (int32_t i = 0; i < count && i < kPfRows && status == 0; ++i) {
        ConditionText* text = RowText(i);
        if (!text || !text->changed) continue;
        uint8_t* r = PfRow(i);
        int32_t key = bytes::load_i32(r, kPfTextKey);
        // An emptied condition removes its long text and sets the key to 0; otherwise an existing
        // key is replaced in place and key 0 gets a new text. The length counts the closing zero,
        // so a text of 10 characters is passed as 11.
        if (text->text.empty()) {
            if (key != 0) DeleteLongText(key, kProcessTexts);
            key = 0;
        } else {
            HGLOBAL block = NewTextBlock(text->text);
            if (!block) {
                status = repo_status::NoMemory;
                break;
            }
            if (key != 0) ReplaceLongText(key, &block, static_cast<int32_t>(text->text.size() + 1), kProcessTexts);
            else key = StoreNewLongText(&block, static_cast<int32_t>(text->text.size() + 1), kProcessTexts);
            GlobalFree(block);
            if (key == 0) {
                status = repo_status::NoMemory;
                break;
            }
        }
        text->changed = false;
        bytes::store_i32(r, kPfTextKey, key);
        uint8_t* e = list + static_cast<size_t>(i) * kPhiFieldRecordSize;
        bytes::store_i32(e, 19, key);
        // Only an entry with both keys set has a record in table 62 to update. The others carry
        // the text key in the list alone.
        if (bytes::load_i32(e, 0) != 0 && bytes::load_i32(e, 4) != 0)
            status = WriteRepoRecordLocked(repo_write::Update, 62, e);
    }
    GlobalUnlock(ObjectDialogBlock(0));
    return status;
}

// Fills the read-only head from the edited use that the general page works on. It runs at each
// activation, so a name or number changed there shows up here.
void ShowPfHeader(HWND page) {
    const uint8_t* use = ObjectDialogWorkingData().phiUse;
    SetItemText(page, kPfName, bytes::load_trimmed(use, 8, 36));
    SetItemText(page, kPfNumber, bytes::load_text(use, 44, 3));
    SetItemText(page, kPfAbbreviation, bytes::load_trimmed(use, 49, 9));
}

// The grid's columns: the phi set shows the first three, the partner interaction set all six.
void DefinePfColumns() {
    auto& s = FieldsPage();
    PageGrid& g = s.grid;
    g.control = kPfGrid;
    g.rowCount = kPfRows;
    g.rowBytes = kPfRowBytes;
    g.rows = s.rows.data();
    g.askBeforeMove = true;
    g.text = PfCellText;
    g.clear = ClearPfRow;
    g.pick = PickPf;
    FillDataFieldPickList(g, 1);
    const bool partner = ObjectDialogWorkingData().setCode == page_set_code::PartnerInteraction;
    if (partner) {
        SetPageGridList(g, 3, {{0, PfString(2620)}, {1, PfString(2621)}});
        SetPageGridList(g, 4, {{0, PfString(2630)}, {1, PfString(2631)}});
        SetPageGridList(g, 5, {{0, PfString(2640)}, {1, PfString(2641)}, {2, PfString(2642)}});
    }
    const PageGridColumn columns[] = {{"#", 5, 2, true, false, 0},          {"Data field", 36, 20, true, true, 0},
                                      {"type", 10, 5, true, false, 0},      {"Nw/Ex", 10, 8, true, false, 0},
                                      {"Hd/Dt", 10, 8, true, false, 0},     {"M/O/C", 10, 8, true, false, 0}};
    // Both kinds use the same column table; passing 3 instead of 6 cuts off the three choice
    // columns.
    DefinePageGridColumns(g, columns, partner ? 6 : 3);
    for (int32_t row = 0; row < kPfRows; ++row) ClearPfRow(row);
}

// The head of each template: the use's name, reference number and abbreviation.
std::vector<DialogItem> PfTemplate(const char* kindLabel) {
    return {
        {IDC_STATIC, "Static", kindLabel, 0, 7, 6, 70, 10},
        {kPfName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 80, 4, 130, 12},
        {IDC_STATIC, "Static", "RN", 0, 215, 6, 14, 10},
        {kPfNumber, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 230, 4, 24, 12},
        {kPfAbbreviation, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 260, 4, 60, 12},
        // The grid's rows take the height of this edit.
        {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 4, .cx = 20, .cy = 12, .hidden = true},
        {kPfGrid, "FormClass", "", WS_BORDER, 7, 22, 362, 110},
        {kPfConditionLabel, "Static", "Condition", 0, 7, 136, 40, 10},
        {kPfCondition, "Edit", "", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 50, 136, 319, 40},
        {kPfInsertRow, "Button", "Insert &row", BS_PUSHBUTTON, 7, 180, 52, 14},
        {kPfDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 63, 180, 52, 14},
        {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
        {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
    };
}

}  // namespace phi_fields_impl

// Sets up state and grid ahead of the dialog. The new state is built before it is assigned, so
// when memory runs out the old one stays and the answer is 1; otherwise it is 0.
int32_t PreparePhiFieldsGrid(HWND) {
    using namespace phi_fields_impl;
    auto& s = FieldsPage();
    try {
        s = FieldsPageState{};
    } catch (const std::bad_alloc&) {
        return 1;
    }
    DefinePfColumns();
    s.prepared = true;
    return 0;
}

INT_PTR PhiFieldsDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace phi_fields_impl;
    namespace opm = object_page_message;
    auto& s = FieldsPage();
    switch (message) {
    case WM_INITDIALOG:
        // Covers a dialog opened without the preparation call. The flag is used up right after, so
        // the next dialog does not start on this one's rows.
        if (!s.prepared) PreparePhiFieldsGrid(GetParent(page));
        s.prepared = false;
        // Has to be set before LoadPfRows, whose ShowCondition returns at once while there is no
        // page.
        s.page = page;
        BindPageGrid(s.grid, page, false);
        LoadPfRows();
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case IDOK:
        case IDCANCEL:
        case 402:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0); return TRUE;
        case kPfInsertRow:
        case kPfDeleteRow:
            // Taken before the rows shift: shownRow is an index and would point at another row
            // after an insertion or deletion. The text then moves with its row through the slot.
            TakeCondition();
            ForwardToPageGrid(page, s.grid, id);
            ShowCondition(PageGridCurrentRow(s.grid));
            return TRUE;
        case kPfFieldsButton:
            if (InstalledProcessPageSheets().showDataFieldsDialog) InstalledProcessPageSheets().showDataFieldsDialog(GetParent(page), 1, -1);
            else ShowNotAvailable(GetParent(page), "The data fields list");
            // Data fields may have been added or renamed in that dialog, so the pick list is
            // filled again and the cells, which look names up as they paint, are redrawn.
            FillDataFieldPickList(s.grid, 1);
            RepaintPageGrid(s.grid);
            return TRUE;
        default: return FALSE;
        }
    }
    case kFormAskMoveMessage: {
        int32_t row = 0, column = 0;
        PageGridMoveTarget(wParam, &row, &column);
        // A move within the same row leaves 702 alone. On a change of row the old row's text is
        // taken before the new row's text replaces it.
        if (row != PageGridCurrentRow(s.grid)) {
            TakeCondition();
            ShowCondition(row);
        }
        AnswerPageHost(lParam, 0);
        return TRUE;
    }
    case opm::PageActivated:
        ShowPfHeader(page);
        LoadPfRows();
        return TRUE;
    case opm::PageValidate: {
        const int32_t code = CheckPfRows();
        // The answer -1, a cell that would not end its edit, keeps the user on the page without a
        // message here; only positive codes have a catalogue text.
        if (code > 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = StorePfConditions();
        if (status != 0) ShowCatalogError(GetParent(page), 0, status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        ReleasePageGrid(s.grid);
        s.texts.clear();
        // Without a page, ShowCondition and TakeCondition do nothing, so late messages cannot
        // reach controls that are gone.
        s.page = 0;
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageRefresh: AnswerPageHost(lParam, 0); return TRUE;
    default: return FALSE;
    }
}

void RegisterPhiFieldsTemplate(HINSTANCE instance) {
    using namespace phi_fields_impl;
    const std::vector<DialogItem> phi = PfTemplate("Phi");
    RegisterObjectPageTemplate(instance, "FIELDPHI", phi.data(), phi.size());
    const std::vector<DialogItem> partner = PfTemplate("Partner Interaction");
    RegisterObjectPageTemplate(instance, "BUNDLEFIELD", partner.data(), partner.size());
}
