// The event filters dialog: two of the host's form controls, each bound to its own rows, header and
// columns, filled from and checked into the caller's notes blocks. Of the list dialog frame it uses
// only the colours and the painting of frames.
#include "libs/objectfields/event_filters_dialog.h"

#include "libs/objectfields/events_list_dialog.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/skills_grid.h"
#include "libs/objectfields/notes_pages.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kEventFiltersTemplate = "EVENTNOTES";

namespace filter_row {
// The widths add up to the row size: 4 bytes of key, 10 of number and 100 of description make 114.
// A key of 0 marks an empty row, which is what the check and the duplicate search go by.
constexpr size_t kBytes = 114, key = 0, number = 4, number_width = 10, description = 14, description_width = 100;
}
namespace filter_item {
// One entry of the drop list: three 4-byte values and 36 bytes of text make 48. The note is kept
// with the entry so that a pick can fetch the description without searching for the event again.
constexpr size_t kBytes = 48, key = 0, number = 4, note = 8, text = 12, text_width = 36;
}
namespace filter_event_rec {
// kBytes is the least record size the searches accept; shorter records are passed over, since the
// fields are read at fixed offsets up to byte 53.
constexpr size_t kBytes = 69, kind = 0, key = 1, number = 41, note = 50;
}
// Places in the descriptor of column 0 where the item list's handle and its count are stored. Both
// have to change together whenever the list is rebuilt.
constexpr size_t kFilterColumnItemList = 52, kFilterColumnItemCount = 56;

namespace filterctl {
constexpr int kInsertRow = 141, kDeleteRow = 142, kDeleteAll = 8243, kEventList = 8241, kCheck = 8242;
}

// The rows are allocated once at this size and do not grow. Events beyond it are kept only as
// numbers in unshownNumbers.
constexpr int32_t kFilterRows = 200;
constexpr int32_t kFilterColumns = 2;
constexpr int32_t kFilterEventTable = 6;
constexpr int32_t kFilterEventKindIndex = 0, kFilterEventNumberIndex = 3;
// Runs parallel to the locks array of the state: lock i belongs to index i here, both when taking
// and when releasing.
constexpr int32_t kFilterLockedIndexes[] = {kFilterEventKindIndex, kFilterEventNumberIndex};
constexpr uint8_t kFilterEventKind = 16;
constexpr int32_t kFilterNoInheritance = -1;
// CheckFilter returns these as message numbers, so they must differ from 0, which means the filter
// is fine. This one also serves when the text block cannot be enlarged.
constexpr int32_t kFilterEditRefused = 1;
constexpr int32_t kFilterEmptyRowBetween = 117;

constexpr int32_t kFilterFrames[] = {1012, 1005, 1014, 92, 411};

constexpr DWORD kFilterReadOnlyEdit = ES_AUTOHSCROLL | ES_READONLY;
// The hidden edit 450 gives the form controls their row height.
const DialogItem kFilterItems[] = {
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 7, .y = 199, .cx = 40, .cy = 12, .hidden = true},
    {.id = 1012, .kind = "Static", .caption = "DB Audit Events Filter", .x = 7, .y = 7, .cx = 160, .cy = 8},
    {.id = 1067, .kind = "Button", .caption = "Inherited", .style = BS_AUTOCHECKBOX, .x = 7, .y = 19, .cx = 60, .cy = 10},
    {.id = 643, .kind = "Button", .caption = "All Events", .style = BS_PUSHBUTTON, .x = 107, .y = 17, .cx = 60, .cy = 14},
    {.id = 9002, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 35, .cx = 160, .cy = 120},
    {.id = 1065, .kind = "Edit", .style = kFilterReadOnlyEdit, .x = 7, .y = 159, .cx = 160, .cy = 12},
    {.id = 1014, .kind = "Static", .caption = "Drenn Audit Events Filter", .x = 177, .y = 7, .cx = 160, .cy = 8},
    {.id = 1068, .kind = "Button", .caption = "Inherited", .style = BS_AUTOCHECKBOX, .x = 177, .y = 19, .cx = 60, .cy = 10},
    {.id = 6431, .kind = "Button", .caption = "All Events", .style = BS_PUSHBUTTON, .x = 277, .y = 17, .cx = 60, .cy = 14},
    {.id = 9004, .kind = "FFormClass", .style = WS_TABSTOP, .x = 177, .y = 35, .cx = 160, .cy = 120},
    {.id = 1066, .kind = "Edit", .style = kFilterReadOnlyEdit, .x = 177, .y = 159, .cx = 160, .cy = 12},
    {.id = 141, .kind = "Button", .caption = "&Insert row", .style = BS_PUSHBUTTON, .x = 7, .y = 179, .cx = 60, .cy = 14},
    {.id = 142, .kind = "Button", .caption = "De&lete row", .style = BS_PUSHBUTTON, .x = 71, .y = 179, .cx = 60, .cy = 14},
    {.id = 8243, .kind = "Button", .caption = "Delete &All", .style = BS_PUSHBUTTON, .x = 135, .y = 179, .cx = 60, .cy = 14},
    {.id = 8241, .kind = "Button", .caption = "&Event List", .style = BS_PUSHBUTTON, .x = 209, .y = 179, .cx = 60, .cy = 14},
    {.id = 8242, .kind = "Button", .caption = "&Check", .style = BS_PUSHBUTTON, .x = 277, .y = 179, .cx = 60, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON, .x = 209, .y = 199, .cx = 60, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 277, .y = 199, .cx = 60, .cy = 14},
};

using FilterCellRoutine = int (*)(HWND grid, int32_t request, int32_t row, char* text);

// One filter: its form control, controls, the caller's block and the blocks bound to the control.
struct EventFilter {
    int control = 0, inherited = 0, allEvents = 0, edit = 0;
    // Each filter has its own message for an event listed twice, so the user can tell which of the
    // two is meant.
    int32_t duplicateMessage = 0;
    HGLOBAL block = 0;  // the caller's notes block
    SkillsGridBlock rows, header, columns, items;
    int32_t itemCount = 0;
    // The next row AddEventToFilter writes to. CheckFilter counts it anew from the keys, as far as
    // the first empty row.
    int32_t usedRows = 0;
    // Numbers of the filter's events past the rows the form holds: stored again after the rows.
    std::vector<std::string> unshownNumbers;
    // The control's blocks have 32-bit fields for its callbacks, so these tokens stand in for the
    // routines' addresses. Each one made has to be released again.
    uint32_t routineToken = 0, fillToken = 0, choiceToken = 0;

    // Neither this nor column checks its argument: callers keep r within 0 to 199 and c within 0
    // to 1.
    uint8_t* row(int32_t r) const { return rows.bytes + static_cast<size_t>(r) * filter_row::kBytes; }
    uint8_t* column(int32_t c) const { return columns.bytes + static_cast<size_t>(c) * form_column::size; }
    // Without a header block this yields 0 and set does nothing, so both may be called before the
    // blocks are allocated or after they are freed.
    int32_t get(size_t offset) const { return header.bytes ? bytes::load_i32(header.bytes, offset) : 0; }
    void set(size_t offset, int32_t value) const {
        if (header.bytes) bytes::store_i32(header.bytes, offset, value);
    }
};

struct EventFiltersState {
    HWND dialog = 0;
    int32_t locks[2] = {-1, -1};  // the events' table on their kind and on their number
    int32_t mode = 0;
    int32_t result = 0;
    bool ended = false;  // commands after the end (the dialog window is still there) change nothing
    EventFilter filters[2];
};

// The form control's callbacks carry no context, so they reach their filter through this single
// state. It follows that only one such dialog can be open at a time.
EventFiltersState& Filters() {
    static EventFiltersState state;
    return state;
}

// The caller's notes block, locked for the time of one step.
class FilterBlock {
public:
    explicit FilterBlock(HGLOBAL handle) : handle_(handle), bytes_(handle ? static_cast<uint8_t*>(GlobalLock(handle)) : nullptr) {}
    ~FilterBlock() {
        if (bytes_) GlobalUnlock(handle_);
    }
    // A copy would unlock the same handle a second time when it is destroyed.
    FilterBlock(const FilterBlock&) = delete;
    FilterBlock& operator=(const FilterBlock&) = delete;
    // Has to be asked before fields(): it turns down a null handle, a failed lock and a block
    // smaller than the notes layout. The fields may be used only while this object lives, because
    // its end unlocks the memory.
    bool ok() const { return bytes_ != nullptr && GlobalSize(handle_) >= notes_block::size.bytes; }
    HostBlock fields() const { return HostBlock(bytes_, notes_block::size); }

private:
    HGLOBAL handle_;
    uint8_t* bytes_;
};

// The filter's numbers as the block holds them: the general note of a notes document, or the text as
// it stands when it is not one (the text a check wrote before the caller stored it).
std::string FilterNumbersText(HGLOBAL handle) {
    FilterBlock block(handle);
    if (!block.ok()) return {};
    const HostBlock b = block.fields();
    const int32_t length = b.get(notes_block::length);
    if (length <= 0) return {};
    std::string text = BlockText(b.get(notes_block::text));
    // The text block can be larger than the text in use, so the stored length has the last word.
    // With a length of 5, "12 7 30" is read as "12 7 ".
    if (text.size() > static_cast<size_t>(length)) text.resize(static_cast<size_t>(length));
    // A plain number list holds no '<', so that character alone decides whether the text is taken
    // as a document.
    if (text.find('<') == std::string::npos) return text;
    return ExtractNoteSection(text, 0);
}

// Reads the event's long text and takes its general section as the description. The handle that
// the host returns is freed here once it has been copied, and note 0 or a failed read gives an
// empty description.
std::string EventDescriptionText(int32_t noteId) {
    if (noteId == 0) return {};
    int32_t length = 0;
    HGLOBAL text = LibraryHost().RequestReadLongText(noteId, &length, 0);
    if (text == 0) return {};
    std::string whole = BlockText(text);
    GlobalFree(text);
    if (length > 0 && whole.size() > static_cast<size_t>(length)) whole.resize(static_cast<size_t>(length));
    std::string description = ExtractNoteSection(whole, 0);
    // Leaves room for the terminator: at most 99 characters go into the 100-byte field.
    if (description.size() > filter_row::description_width - 1) description.resize(filter_row::description_width - 1);
    return description;
}

// Looks through all 200 rows and not just the first usedRows, so events picked by hand since the
// last check are found too. Empty rows have key 0, so a search for key 0 would match them.
bool FilterHoldsEvent(const EventFilter& f, int32_t key) {
    for (int32_t r = 0; r < kFilterRows; ++r)
        if (bytes::load_i32(f.row(r), filter_row::key) == key) return true;
    return false;
}

// Puts the event into the next row unless the filter holds it already.
void AddEventToFilter(EventFilter& f, const uint8_t* event) {
    const int32_t key = bytes::load_i32(event, filter_event_rec::key);
    if (FilterHoldsEvent(f, key)) return;
    // With the rows full the event is not lost: its number is remembered once, as text, and
    // CheckFilter appends it to the numbers from the rows. Otherwise saving a long filter would
    // cut it down to what the form can show.
    if (f.usedRows >= kFilterRows) {
        const std::string number = std::to_string(bytes::load_i32(event, filter_event_rec::number));
        if (std::find(f.unshownNumbers.begin(), f.unshownNumbers.end(), number) == f.unshownNumbers.end())
            f.unshownNumbers.push_back(number);
        return;
    }
    uint8_t* row = f.row(f.usedRows);
    bytes::store_i32(row, filter_row::key, key);
    bytes::store_text(row, filter_row::number, filter_row::number_width,
                      std::to_string(bytes::load_i32(event, filter_event_rec::number)));
    bytes::store_text(row, filter_row::description, filter_row::description_width,
                      EventDescriptionText(bytes::load_i32(event, filter_event_rec::note)));
    ++f.usedRows;
}

FoundHostRecords AllEvents() {
    return FindHostRecords(kFilterEventTable, kFilterEventKindIndex, &kFilterEventKind, 1);
}

// The item list of column 0: every event, by its number.
void RebuildFilterItems(EventFilter& f) {
    FoundHostRecords events = AllEvents();
    // These are pointers into the search result, so events has to stay alive until the entries
    // have been copied below.
    std::vector<const uint8_t*> found;
    for (size_t i = 0; events.status == 0 && events.recordSize >= filter_event_rec::kBytes && i < events.count(); ++i)
        if (events.record(i)[filter_event_rec::kind] == kFilterEventKind) found.push_back(events.record(i));
    // Column 0 still names the old list after this, so its handle and count must be overwritten
    // before the control uses them again. That happens at the end, and also when the allocation
    // fails, with a count of 0.
    f.items.free();
    f.itemCount = 0;
    // Room for at least one entry is asked for, so that having no events does not lead to an
    // allocation of zero bytes.
    if (f.items.allocate(std::max<size_t>(found.size(), 1) * filter_item::kBytes)) {
        for (const uint8_t* event : found) {
            uint8_t* entry = f.items.bytes + static_cast<size_t>(f.itemCount) * filter_item::kBytes;
            const int32_t number = bytes::load_i32(event, filter_event_rec::number);
            bytes::store_i32(entry, filter_item::key, bytes::load_i32(event, filter_event_rec::key));
            bytes::store_i32(entry, filter_item::number, number);
            bytes::store_i32(entry, filter_item::note, bytes::load_i32(event, filter_event_rec::note));
            bytes::store_text(entry, filter_item::text, filter_item::text_width, std::to_string(number));
            ++f.itemCount;
        }
    }
    bytes::store_u32(f.column(0), kFilterColumnItemList, f.items.handle);
    bytes::store_i32(f.column(0), kFilterColumnItemCount, f.itemCount);
}

// Hands the blocks to the control again, keeping its current cell.
void BindFilter(const EventFilter& f, int32_t rowBytes) {
    const int32_t row = f.get(form_definition::current_row);
    const int32_t column = f.get(form_definition::current_column);
    LibraryHost().RequestInitFormControlLayout(GetDlgItem(Filters().dialog, f.control), f.header.bytes, f.rows.bytes,
                                               f.columns.bytes, rowBytes);
    f.set(form_definition::current_row, row);
    f.set(form_definition::current_column, column);
}

// The list is rebuilt before the binding, so the control is handed the column with the new list's
// handle. Used on opening and after the event list dialog, which is why the current cell has to
// survive it.
void RefreshFilterEvents() {
    for (EventFilter& f : Filters().filters) {
        RebuildFilterItems(f);
        BindFilter(f, 0);
    }
}

// A row outside the form or a missing rows block gives an empty text, so the callers need no range
// check of their own. Column 0 is the number; any other column gives the description.
std::string FilterCellText(const EventFilter& f, int32_t r, int32_t column) {
    if (r < 0 || r >= kFilterRows || !f.rows.bytes) return "";
    const uint8_t* row = f.row(r);
    return column == 0 ? bytes::load_text(row, filter_row::number, filter_row::number_width)
                       : bytes::load_text(row, filter_row::description, filter_row::description_width);
}

// Fills the control's own text block for the rows now in view. Text r, c lies at (r * 3 + c)
// cells, because a row takes two columns and one spare cell: visible row 2, column 1 is cell 7.
// Near the end of the form the loop stops at row 199, even if the control shows more.
void StoreFilterVisibleTexts(const EventFilter& f) {
    HGLOBAL block = static_cast<HGLOBAL>(f.get(form_definition::cell_texts));
    auto* texts = static_cast<uint8_t*>(GlobalLock(block));
    if (texts == nullptr) return;
    const size_t room = GlobalSize(block);
    const int32_t first = f.get(form_definition::first_visible_row);
    // The control reads one cell more than it has columns in each row.
    const size_t stride = static_cast<size_t>(kFilterColumns + 1) * kFormCellTextBytes;
    for (int32_t r = 0; r < f.get(form_definition::visible_rows) && first + r < kFilterRows; ++r) {
        for (int32_t c = 0; c < kFilterColumns; ++c) {
            const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
            // The control owns this block and sets its size, so a cell that would not fit
            // completely is not written.
            if (at + kFormCellTextBytes > room) break;
            bytes::store_text(texts, at, kFormCellTextBytes, FilterCellText(f, first + r, c));
        }
    }
    GlobalUnlock(block);
}

int FilterCellRequest(EventFilter& f, int32_t request, int32_t row, char* text) {
    switch (request) {
    case form_request::LeaveCell: return 0;
    // Zeroing the whole row also sets its key to 0, which makes the row count as empty in the next
    // check.
    case form_request::ClearRow:
        if (row >= 0 && row < kFilterRows) std::memset(f.row(row), 0, filter_row::kBytes);
        return 0;
    case form_request::VisibleTexts: StoreFilterVisibleTexts(f); return 0;
    // The cell asked for is the current one from the header, not the row passed in. The caller's
    // buffer must hold the full field, 10 bytes for the number or 100 for the description, because
    // that much is cleared first.
    case form_request::CellText: {
        if (text == nullptr) return 0;
        const int32_t column = f.get(form_definition::current_column);
        const size_t limit = column == 0 ? filter_row::number_width : filter_row::description_width;
        std::memset(text, 0, limit);
        bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, limit,
                          FilterCellText(f, f.get(form_definition::current_row), column));
        return 0;
    }
    default: return 0;
    }
}

void FillFilterDropList(const EventFilter& f) {
    HWND list = static_cast<HWND>(f.get(form_definition::open_list));
    if (!list || !f.items.bytes) return;
    for (int32_t i = 0; i < f.itemCount; ++i) {
        const uint8_t* entry = f.items.bytes + static_cast<size_t>(i) * filter_item::kBytes;
        const std::string number = bytes::load_text(entry, filter_item::text, filter_item::text_width);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(number.c_str()));
        // The list may put a string elsewhere than at the end, so a line's position says nothing
        // about its entry. The entry's index is stored with the line for PickFilterEvent to read
        // back; a negative position means the line was not added.
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), i);
    }
}

// The picked event goes into the current row.
void PickFilterEvent(const EventFilter& f, int32_t index) {
    HWND list = static_cast<HWND>(f.get(form_definition::open_list));
    const int32_t r = f.get(form_definition::current_row);
    if (!list || index < 0 || r < 0 || r >= kFilterRows || !f.items.bytes) return;
    // Translates the position in the list into the entry's index. A failed request gives -1, which
    // the range check below turns away, as it does an index past the list.
    const auto entryIndex = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    if (entryIndex < 0 || entryIndex >= f.itemCount) return;
    const uint8_t* entry = f.items.bytes + static_cast<size_t>(entryIndex) * filter_item::kBytes;
    uint8_t* row = f.row(r);
    // The key is what makes the row count as filled. An event that another row already holds is
    // accepted here and reported only by CheckFilter.
    bytes::store_i32(row, filter_row::key, bytes::load_i32(entry, filter_item::key));
    bytes::store_text(row, filter_row::number, filter_row::number_width,
                      std::to_string(bytes::load_i32(entry, filter_item::number)));
    if (const int32_t note = bytes::load_i32(entry, filter_item::note))
        bytes::store_text(row, filter_row::description, filter_row::description_width, EventDescriptionText(note));
}

// The control calls back without context: one thin routine per filter.
int FirstFilterCell(HWND, int32_t request, int32_t row, char* text) { return FilterCellRequest(Filters().filters[0], request, row, text); }
int SecondFilterCell(HWND, int32_t request, int32_t row, char* text) { return FilterCellRequest(Filters().filters[1], request, row, text); }
void FillFirstFilterList() { FillFilterDropList(Filters().filters[0]); }
void FillSecondFilterList() { FillFilterDropList(Filters().filters[1]); }
void PickFirstFilterEvent(int32_t index) { PickFilterEvent(Filters().filters[0], index); }
void PickSecondFilterEvent(int32_t index) { PickFilterEvent(Filters().filters[1], index); }

// Runs before a new dialog, when one ends and once more after it, so it has to cope with blocks
// and tokens that are already gone. The caller's notes block is not touched, since it belongs to
// the caller.
void FreeFilterRecords(EventFilter& f) {
    if (f.items.handle) LibraryHost().RequestUnlockAllLocks(f.items.handle);
    f.items.free();
    if (f.header.bytes) {
        // The handle of the cell texts is kept only in the header, so this must come before the
        // header is freed or the handle would be lost.
        if (HGLOBAL texts = static_cast<HGLOBAL>(f.get(form_definition::cell_texts))) {
            LibraryHost().RequestUnlockAllLocks(texts);
            GlobalFree(texts);
            f.set(form_definition::cell_texts, 0);
        }
    }
    f.columns.free();
    f.header.free();
    f.rows.free();
    for (uint32_t* token : {&f.routineToken, &f.fillToken, &f.choiceToken}) {
        if (*token) ReleaseAddressToken(*token);
        *token = 0;
    }
    f.itemCount = 0;
}

// Allocates a filter's blocks and describes its two columns to the control. On false some blocks
// may already exist, and the caller has to release them with FreeFilterRecords.
bool PrepareFilter(EventFilter& f, FilterCellRoutine routine, void (*fill)(), void (*pick)(int32_t)) {
    if (!f.rows.allocate(static_cast<size_t>(kFilterRows) * filter_row::kBytes) || !f.header.allocate(form_definition::size) ||
        !f.columns.allocate(static_cast<size_t>(kFilterColumns) * form_column::size))
        return false;
    f.set(form_definition::column_count, kFilterColumns);
    f.routineToken = MakeAddressToken(reinterpret_cast<const void*>(routine));
    f.fillToken = MakeAddressToken(reinterpret_cast<const void*>(fill));
    f.choiceToken = MakeAddressToken(reinterpret_cast<const void*>(pick));
    bytes::store_u32(f.header.bytes, form_definition::cell_routine, f.routineToken);
    f.header.bytes[form_definition::has_header] = 1;
    uint8_t* number = f.column(0);
    bytes::store_text(number, form_column::caption, 36, "Number");
    bytes::store_i32(number, form_column::text_limit, static_cast<int32_t>(filter_row::number_width));
    bytes::store_i32(number, form_column::relative_width, 50);
    bytes::store_u32(number, form_column::fill_routine, f.fillToken);
    bytes::store_u32(number, form_column::choice_routine, f.choiceToken);
    // Typed text is never stored by the cell routine. A row gets its number and description
    // together with the event's key, from a pick in the list, from the load or from All Events, so
    // the three stay in step.
    number[form_column::read_only] = 1;
    number[form_column::sorted_list] = 1;
    uint8_t* description = f.column(1);
    bytes::store_text(description, form_column::caption, 36, "Event Description");
    bytes::store_i32(description, form_column::text_limit, static_cast<int32_t>(filter_row::description_width));
    bytes::store_i32(description, form_column::relative_width, 100);
    description[form_column::read_only] = 1;
    description[form_column::skipped] = 1;
    RebuildFilterItems(f);
    return true;
}

// Must come before LoadFilter, which appends at usedRows. The remembered numbers go as well, or
// they would be saved again with the new content.
void ClearFilterRows(EventFilter& f) {
    if (f.rows.bytes) std::memset(f.rows.bytes, 0, static_cast<size_t>(kFilterRows) * filter_row::kBytes);
    f.usedRows = 0;
    f.unshownNumbers.clear();
    f.set(form_definition::first_visible_row, 0);
    f.set(form_definition::current_row, 0);
    f.set(form_definition::current_column, 0);
}

// The events named by the numbers of the block's text, in their order; numbers no event has are dropped.
void LoadFilter(EventFilter& f) {
    const std::string text = FilterNumbersText(f.block);
    size_t at = 0;
    while (at < text.size()) {
        // The last number has no space after it, so the end of the text serves instead. For "12 7"
        // the first pass takes "12" and goes on at 3, the second takes "7" and ends the loop. Two
        // spaces in a row give an empty token, which is skipped.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string token = text.substr(at, end - at);
        at = end + 1;
        if (token.empty()) continue;
        const auto number = static_cast<int32_t>(std::strtol(token.c_str(), nullptr, 10));
        FoundHostRecords events = FindHostRecordsByKey(kFilterEventTable, kFilterEventNumberIndex, number);
        // If several events share the number, each of them is added. A number repeated in the text
        // brings nothing new, since AddEventToFilter skips events it already holds.
        for (size_t i = 0; events.status == 0 && events.recordSize >= filter_event_rec::kBytes && i < events.count(); ++i)
            if (events.record(i)[filter_event_rec::kind] == kFilterEventKind) AddEventToFilter(f, events.record(i));
    }
}

bool IsFilterInherited(const EventFilter& f) { return IsDlgButtonChecked(Filters().dialog, f.inherited) == BST_CHECKED; }

// While inherited the filter's control and its All Events button are disabled.
void ApplyFilterInherited(EventFilter& f) {
    HWND dialog = Filters().dialog;
    const bool inherited = IsFilterInherited(f);
    // The flag goes into the header before the binding and the repaint, so that the control works
    // with the new state in both.
    if (f.header.bytes) f.header.bytes[form_definition::disabled] = inherited ? 1 : 0;
    BindFilter(f, 0);
    SendDlgItemMessageA(dialog, f.control, kFormRepaintMessage, inherited ? 1 : 0, 0);
    EnableWindow(GetDlgItem(dialog, f.control), !inherited);
    EnableWindow(GetDlgItem(dialog, f.allEvents), !inherited);
}

// Writes the filter into its block: 0, or the message of what is wrong.
int32_t CheckFilter(EventFilter& f) {
    EventFiltersState& s = Filters();
    FilterBlock block(f.block);
    // Without a usable block there is nowhere to write to, so the filter passes unchecked and
    // nothing is stored.
    if (!block.ok()) return 0;
    HostBlock b = block.fields();
    // Cleared first, so that each way out before the end leaves the block with no numbers:
    // inherited, refused or empty.
    b.set(notes_block::length, 0);
    if (IsFilterInherited(f)) {
        b.set(notes_block::inherited, 1);
        return 0;
    }
    b.set(notes_block::inherited, 0);
    // Makes the control finish the cell being edited before the rows are read. An answer other
    // than 0 means that it would not leave the cell, and the check stops there.
    if (SendDlgItemMessageA(s.dialog, f.control, kFormLeaveCellMessage, 0, 0) != 0) return kFilterEditRefused;
    // Stands if no empty row is found, that is, when all 200 rows are filled.
    f.usedRows = kFilterRows;
    for (int32_t r = 0; r < kFilterRows; ++r) {
        if (bytes::load_i32(f.row(r), filter_row::key) == 0) {
            f.usedRows = r;
            break;
        }
    }
    // Filled rows must follow each other without a gap. With rows 0, 1 and 3 filled, usedRows is 2
    // and the key in row 3 gives message 117. Row usedRows itself is known to be empty, so the
    // search starts after it.
    for (int32_t r = f.usedRows + 1; r < kFilterRows; ++r)
        if (bytes::load_i32(f.row(r), filter_row::key) != 0) return kFilterEmptyRowBetween;
    // Events are compared by key, not by number, so two different events with the same number are
    // not reported as duplicates.
    for (int32_t r = 0; r < f.usedRows; ++r)
        for (int32_t later = r + 1; later < f.usedRows; ++later)
            if (bytes::load_i32(f.row(r), filter_row::key) == bytes::load_i32(f.row(later), filter_row::key))
                return f.duplicateMessage;
    SetDlgItemTextA(s.dialog, f.edit, "");
    std::vector<std::string> listed;
    for (int32_t r = 0; r < f.usedRows; ++r)
        listed.push_back(bytes::load_trimmed(f.row(r), filter_row::number, filter_row::number_width));
    // An event that did not fit in the form may have been put into a row by hand since, so a
    // number already listed is not added twice.
    for (const std::string& number : f.unshownNumbers)
        if (std::find(listed.begin(), listed.end(), number) == listed.end()) listed.push_back(number);
    if (listed.empty()) {
        // Where inheritance is possible, an empty filter is stored as inherited even though the
        // box is not checked. In mode -1 it stays a filter of its own with no numbers.
        if (s.mode != kFilterNoInheritance) b.set(notes_block::inherited, 1);
        return 0;
    }
    std::string numbers;
    for (const std::string& number : listed) {
        if (!numbers.empty()) numbers += ' ';
        numbers += number;
    }
    HGLOBAL text = b.get(notes_block::text);
    // Ten bytes a number cover up to nine digits and a space: three numbers ask for 31 bytes.
    // Numbers kept past the rows are not cut to that width and can be longer, so the real text
    // length is taken if it is greater.
    const size_t room = listed.size() * filter_row::number_width + 1;
    if (text == 0 || GlobalSize(text) < std::max(room, numbers.size() + 1)) {
        const size_t size = std::max(room, numbers.size() + 1);
        // Enlarging may give another handle, so the result is stored back in the block. If it
        // fails, the old text block is still valid and still the one the notes block names.
        HGLOBAL grown = text ? GlobalReAlloc(text, size, GMEM_MOVEABLE | GMEM_ZEROINIT) : GlobalAlloc(GHND, size);
        if (grown == 0) return kFilterEditRefused;
        text = grown;
        b.set(notes_block::text, text);
    }
    if (auto* to = static_cast<char*>(GlobalLock(text))) {
        std::memcpy(to, numbers.c_str(), numbers.size() + 1);
        GlobalUnlock(text);
    }
    b.set(notes_block::length, static_cast<int32_t>(numbers.size()));
    SetDlgItemTextA(s.dialog, f.edit, numbers.c_str());
    return 0;
}

// Both filters in turn; a refused one is shown and the rest is not checked.
bool CheckFilters() {
    // Each block is written as soon as its own filter passes. If the second is refused, the first
    // already holds its new numbers.
    for (EventFilter& f : Filters().filters) {
        if (const int32_t error = CheckFilter(f); error != 0) {
            LibraryHost().RequestShowCatalogError(Filters().dialog, error, 0);
            return false;
        }
    }
    return true;
}

// Prepares the controls in a fixed order: lists first, then the check boxes, then the enabled
// state that is read from those boxes, and the rows last. The final binding passes the row size of
// 114, once the rows are filled.
BOOL OpenFilters(HWND dialog) {
    EventFiltersState& s = Filters();
    s.dialog = dialog;
    const bool inheritance = s.mode != kFilterNoInheritance;
    for (EventFilter& f : s.filters) {
        f.usedRows = 0;
        if (!inheritance) {
            CheckDlgButton(dialog, f.inherited, BST_UNCHECKED);
            ShowWindow(GetDlgItem(dialog, f.inherited), SW_HIDE);
        }
    }
    RefreshFilterEvents();
    for (EventFilter& f : s.filters) {
        FilterBlock block(f.block);
        const bool inherited = inheritance && block.ok() && block.fields().get(notes_block::inherited) == 1;
        CheckDlgButton(dialog, f.inherited, inherited ? BST_CHECKED : BST_UNCHECKED);
        // The numbers are shown as stored, including any that no longer belong to an event and so
        // get no row.
        if (!inherited) SetDlgItemTextA(dialog, f.edit, FilterNumbersText(f.block).c_str());
    }
    for (EventFilter& f : s.filters) ApplyFilterInherited(f);
    for (EventFilter& f : s.filters) {
        ClearFilterRows(f);
        LoadFilter(f);
        LibraryHost().RequestInvalidateControlArea(dialog, f.control);
    }
    for (EventFilter& f : s.filters) BindFilter(f, static_cast<int32_t>(filter_row::kBytes));
    return TRUE;
}

// Adds the missing events and keeps the rows already there. Starting from an empty form with 250
// events, 200 go into rows and 50 are remembered as numbers. The check that follows writes the
// result to the block and the edit field.
void AddAllEvents(EventFilter& f) {
    FoundHostRecords events = AllEvents();
    for (size_t i = 0; events.status == 0 && events.recordSize >= filter_event_rec::kBytes && i < events.count(); ++i)
        if (events.record(i)[filter_event_rec::kind] == kFilterEventKind) AddEventToFilter(f, events.record(i));
    BindFilter(f, 0);
    CheckFilters();
    SendDlgItemMessageA(Filters().dialog, f.control, kFormRepaintMessage, 1, 0);
}

// The row buttons go to the form control in use.
void PassRowCommand(int id) {
    EventFiltersState& s = Filters();
    // The host tells which form control is in use. If it names none, or one that is not in this
    // dialog, the button does nothing.
    const auto current = static_cast<HWND>(LibraryHost().RequestGetHostValue(3));
    for (EventFilter& f : s.filters) {
        if (current == 0 || GetDlgItem(s.dialog, f.control) != current) continue;
        SendMessageA(current, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        if (id == filterctl::kDeleteAll) {
            // The control knows nothing of the numbers past its rows. Left here, they would be
            // written back by the check that follows.
            f.unshownNumbers.clear();
            CheckFilters();
        }
    }
}

void EndFilters(HWND dialog, int32_t result) {
    EventFiltersState& s = Filters();
    if (s.ended) return;
    // Set before anything is freed, because the window outlives EndDialog for a while and its
    // commands would otherwise reach blocks that are gone.
    s.ended = true;
    for (EventFilter& f : s.filters) FreeFilterRecords(f);
    s.result = result;
    EndDialog(dialog, result);
}

// Only the control's ID is looked at, not the notification code. IDs not listed here are left to
// the default handling.
BOOL FiltersCommand(HWND dialog, int id) {
    EventFiltersState& s = Filters();
    if (s.ended) return TRUE;
    switch (id) {
    case 1067: ApplyFilterInherited(s.filters[0]); return TRUE;
    case 1068: ApplyFilterInherited(s.filters[1]); return TRUE;
    case 643: AddAllEvents(s.filters[0]); return TRUE;
    case 6431: AddAllEvents(s.filters[1]); return TRUE;
    case filterctl::kCheck: CheckFilters(); return TRUE;
    case filterctl::kInsertRow: case filterctl::kDeleteRow: case filterctl::kDeleteAll: PassRowCommand(id); return TRUE;
    case filterctl::kEventList: {
        int32_t key = 0;
        RunEventListDialog(dialog, &key);
        // Events may have been added, changed or removed in that dialog, so both drop lists are
        // read again. The key it hands back is not used.
        RefreshFilterEvents();
        return TRUE;
    }
    case IDOK:
        // The dialog stays open when a filter is refused, so the user can correct it.
        if (CheckFilters()) EndFilters(dialog, 1);
        return TRUE;
    case IDCANCEL: EndFilters(dialog, 0); return TRUE;
    default: return FALSE;
    }
}

INT_PTR FiltersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenFilters(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kFilterFrames, static_cast<int32_t>(std::size(kFilterFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return FiltersCommand(dialog, LOWORD(wParam));
    default: return FALSE;
    }
}

void ReleaseFilterLocks() {
    EventFiltersState& s = Filters();
    for (size_t i = 0; i < std::size(kFilterLockedIndexes); ++i) {
        // -1 stands for no lock held. Setting it again after the release lets this run twice
        // without releasing a lock a second time.
        if (s.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(s.locks[i], kFilterEventTable, kFilterLockedIndexes[i]);
        s.locks[i] = -1;
    }
}

}  // namespace

// Returns 1 after OK and 0 after Cancel or when the dialog could not be prepared. The caller's
// blocks are written in place by each check, also by those before a Cancel, so the caller has to
// go by the result and not by their content.
int32_t RunEventNotesDialog(HWND owner, HGLOBAL firstFilter, HGLOBAL secondFilter, int32_t mode) {
    EventFiltersState& s = Filters();
    // Has to come before the state is reset, which would drop the handles and tokens of an earlier
    // run without releasing them.
    for (EventFilter& f : s.filters) FreeFilterRecords(f);
    s = EventFiltersState{};
    s.mode = mode;
    // These IDs must match those in kFilterItems; the controls are reached only through them.
    s.filters[0].control = 9002;
    s.filters[0].inherited = 1067;
    s.filters[0].allEvents = 643;
    s.filters[0].edit = 1065;
    s.filters[0].duplicateMessage = 22;
    s.filters[0].block = firstFilter;
    s.filters[1].control = 9004;
    s.filters[1].inherited = 1068;
    s.filters[1].allEvents = 6431;
    s.filters[1].edit = 1066;
    s.filters[1].duplicateMessage = 44;
    s.filters[1].block = secondFilter;
    // The events are searched by kind and by number while the dialog is open.
    for (size_t i = 0; i < std::size(kFilterLockedIndexes); ++i)
        s.locks[i] = LibraryHost().RequestLockRepoTable(kFilterEventTable, kFilterLockedIndexes[i]);
    const bool prepared = PrepareFilter(s.filters[0], FirstFilterCell, FillFirstFilterList, PickFirstFilterEvent) &&
                          PrepareFilter(s.filters[1], SecondFilterCell, FillSecondFilterList, PickSecondFilterEvent);
    // The second filter may not have been started when the first fails, yet both are freed, which
    // does no harm to an untouched one. The locks are already taken by now and have to be given
    // back here too.
    if (!prepared) {
        for (EventFilter& f : s.filters) FreeFilterRecords(f);
        ReleaseFilterLocks();
        return 0;
    }
    for (EventFilter& f : s.filters) ClearFilterRows(f);
    DialogTemplate tpl{};
    tpl.caption = "Events Selection";
    tpl.cx = 344;
    tpl.cy = 220;
    tpl.items = kFilterItems;
    tpl.count = std::size(kFilterItems);
    // The template must be registered under its name before the dialog is started by that name.
    RegisterDialogTemplate(FieldsModule().instance, kEventFiltersTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kEventFiltersTemplate, owner, FiltersProc, 0);
    // Catches the case where the dialog never opened and so EndFilters did not run; the result is
    // then still 0.
    for (EventFilter& f : s.filters) FreeFilterRecords(f);
    ReleaseFilterLocks();
    return s.result;
}
