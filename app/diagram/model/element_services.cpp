// Reading and changing the current diagram's element array in place: selection and the element
// being edited, text keys, growing and appending, element ids, highlighting, the deletion mark and
// compaction, extent and scroll ranges, and the name shown for a sub-process element.
//
// Deletion is two steps: MarkElementDeleted leaves the record in place (its kind and level kept, so
// compaction still knows a connector) and CompactDiagramElements removes the marked records later;
// an index held across a compaction is stale.
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/scroll.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace de = diagram_element;
namespace el = records::element_record;

namespace {

constexpr int32_t kDefaultGridStep = 136;
constexpr int32_t kDrawingCells = 150;     // the drawing is 150 grid cells wide and high
constexpr uint32_t kMaxScrollRange = 32767;
constexpr int32_t kDefaultGrowth = 500;    // records added when no number is asked for

// Record 0 of the array holds the grid step. A missing record or a step of zero or less gives the
// default, so callers may divide by the result.
int32_t GridStep(const ElementArray& array) {
    if (!array.valid(0)) return kDefaultGridStep;
    const int32_t step = ElementInt(array.at(0), de::kGridStep);
    return step > 0 ? step : kDefaultGridStep;
}

// "#32770" is the class name of standard Windows dialog boxes, whose free slot for user data is
// DWLP_USER. Windows of other classes keep the flag at offset 8 of their own extra bytes, so their
// class must reserve that room.
int DialogChangedOffset(HWND window) {
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0 ? DWLP_USER : 8;
}

}  // namespace

// Gives 0 when no process is current and also when the stored handle names a window that has since
// been destroyed, so callers need to test the result only for 0.
HWND CurrentDiagramWindow() {
    const ProcessSlotsState& s = ProcessSlots();
    if (!s.allocated || s.currentId == 0) return 0;
    HWND view = s.currentDiagram.viewWindow;
    return view && IsWindow(view) ? view : 0;
}

namespace {
// The hook lives in a function-local static and is handed out by reference, so the setter and the
// caller below work on the same variable.
ToolboxButtonsShower& ToolboxShower() {
    static ToolboxButtonsShower shower = nullptr;
    return shower;
}
}  // namespace

// Returns the hook that was set before, so a caller can put it back afterwards.
ToolboxButtonsShower SetToolboxButtonsShower(ToolboxButtonsShower shower) { return std::exchange(ToolboxShower(), shower); }

void ShowToolboxButtonsThroughHook(uint8_t processKind) {
    if (ToolboxShower()) ToolboxShower()(processKind);
}

void RepaintCurrentDiagram() {
    if (HWND view = CurrentDiagramWindow()) InvalidateRect(view, nullptr, TRUE);
}

void SetDialogChanged(HWND window) {
    if (window && IsWindow(window)) SetWindowLongA(window, DialogChangedOffset(window), 1);
}

void ClearDialogChanged(HWND window) {
    if (window && IsWindow(window)) SetWindowLongA(window, DialogChangedOffset(window), 0);
}

int32_t IsDialogChanged(HWND window) {
    if (!window || !IsWindow(window)) return 0;
    return GetWindowLongA(window, DialogChangedOffset(window)) != 0 ? 1 : 0;
}

int32_t SelectedElementIndex() { return CurrentDiagram().selectedIndex; }

void SetSelectedElementIndex(int32_t index) { CurrentDiagram().selectedIndex = index; }

// Both results become 0 when the selected index names no element. Either pointer may be null.
void GetSelectedElementRef(int32_t* objectId, int32_t* kind) {
    int32_t id = 0, k = 0;
    const int32_t selected = CurrentDiagram().selectedIndex;
    ElementArray array;
    if (array.isElement(selected)) {
        id = ElementObjectId(array.at(selected));
        k = array.at(selected)[de::kKind];
    }
    if (objectId) *objectId = id;
    if (kind) *kind = k;
}

// An id of 0 only asks for the current value. Any other id is stored in the level state and, when
// the edited index names an element, in its record too, so the two agree.
int32_t SetCurrentElementObjectId(int32_t id) {
    LevelState& level = CurrentDiagram().level;
    if (id != 0) {
        level.editObjectRef = static_cast<uint32_t>(id);
        ElementArray array;
        if (array.isElement(level.editIndex)) SetElementInt(array.at(level.editIndex), de::kObjectId, id);
    }
    return static_cast<int32_t>(level.editObjectRef);
}

int32_t IsEditStateNotNew() { return CurrentDiagram().level.levelDepth != 1 ? 1 : 0; }

// The result is 0 whether or not the index named an element; it does not tell whether the key was
// stored.
int32_t SetElementTextKey(int32_t index, int32_t key) {
    ElementArray array;
    if (array.isElement(index)) SetElementInt(array.at(index), de::kTextKey, key);
    return 0;
}

int32_t GetElementTextKey(int32_t index) {
    ElementArray array;
    return array.isElement(index) ? ElementInt(array.at(index), de::kTextKey) : 0;
}

// Makes room for n more records; 0 or less asks for one and grows by the default number when there
// is none. Returns 0 when the room is there, -1 when it cannot be had. The block may move, so
// pointers to records taken before the call are stale.
int32_t GrowElementArray(int32_t n) {
    RepoTableEntry* table = FindRepoTable(kDiagramTable);
    {
        ElementArray array;
        if (!array.ok() || !table) return -1;
    }
    const int64_t r = de::kBytes;
    const int64_t c = table->liveCount;
    if (n < 0) n = 0;
    // Refused before anything changes when the records in use and those asked for would reach the
    // byte limit; n = 0 counts as one more record.
    if (r * (n > 0 ? n + c : c + 1) >= de::kMaxBytes) return -1;
    const int64_t size = static_cast<int64_t>(GlobalSize(table->records));
    // The strict comparison keeps room beyond what was asked: with 10 live records and n = 5 the
    // block must be larger than 16 records to be left as it is.
    if ((n + c) * r < size - r) return 0;
    // A block at the limit cannot keep a record spare: its room is what it holds.
    if (size >= de::kMaxBytes && (n > 0 ? n + c : c + 1) * r <= size) return 0;
    // Grow by what was asked (500 records by default) as far as the 65,536-byte limit allows. The
    // limit counts the block's own size, so a block near the limit grows to the limit itself
    // rather than being refused while far below 1,236 records.
    const int64_t wanted = n > 0 ? n : kDefaultGrowth;
    const int64_t target = std::min<int64_t>(size + wanted * r, de::kMaxBytes);
    // After the cut to the limit the block must still gain at least one whole record and, for a
    // given n, hold all the records asked for.
    if (target - size < r || (n > 0 && target < (c + n) * r)) return -1;
    if (!GlobalReAlloc(table->records, static_cast<SIZE_T>(target), GMEM_MOVEABLE | GMEM_ZEROINIT)) return -1;
    ElementArray array;  // the block may have moved
    if (!array.ok()) return -1;
    array.setCounts(array.count(), array.lastConnector());
    return 0;
}

// Returns the index at which the record landed, or -1. Connectors stay in front of the shapes, so
// adding one moves the first shape to the end and an index held for that shape is stale.
int32_t AppendDiagramElement(const uint8_t* record) {
    if (!record) return -1;
    // The record is copied first because it may lie inside the array's own block, which
    // GrowElementArray may move.
    uint8_t copy[de::kBytes];
    std::memcpy(copy, record, sizeof copy);
    {
        ElementArray array;
        if (!array.ok() || array.count() < de::kFirstElement) return -1;
    }
    if (GrowElementArray(0) != 0) return -1;
    ElementArray array;
    const int32_t index = array.count();
    if (!array.ok() || static_cast<SIZE_T>(index + 1) * de::kBytes > GlobalSize(FindRepoTable(kDiagramTable)->records))
        return -1;
    std::memcpy(array.at(index), copy, sizeof copy);
    int32_t last = array.lastConnector();
    int32_t placed = index;
    if (copy[de::kKind] == de::kConnectorKind) {
        // The connector changes places with the first shape, which goes to the end.
        placed = last + 1;
        // With last = 5 and count = 9 the connector goes to 6, the shape from 6 goes to 9, and
        // last becomes 6. When there are no shapes, placed equals index and the record is already
        // where it belongs.
        if (placed != index) {
            std::memcpy(array.at(index), array.at(placed), de::kBytes);
            std::memcpy(array.at(placed), copy, sizeof copy);
        }
        last = placed;
    }
    array.setCounts(index + 1, last);
    return placed;
}

// Gives 1 for an array without elements. MarkElementDeleted zeroes the id of its record, so marked
// records do not count and the highest id can be given out again after its element is deleted.
int32_t NextElementId() {
    ElementArray array;
    int32_t largest = 0;
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) largest = std::max(largest, ElementInt(array.at(i), de::kElementId));
    return largest + 1;
}

int32_t FindElementById(int32_t elementId) {
    ElementArray array;
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
        if (ElementInt(array.at(i), de::kElementId) == elementId) return i;
    }
    return -1;
}

// A process whose open record cannot be read counts as kind 2.
int32_t GetProcessDiagramType(int32_t processId) {
    uint8_t record[kProcessRecordSize] = {};
    if (ReadOpenProcessRecord(processId, record) != 0) return 2;
    return records::RecordView(record, records::process_record::size).get(records::process_record::process_kind);
}

// One pass sets the mark on the matching elements and clears it on the others. An identifier that
// matches nothing therefore clears the old highlight, but returns 0 and asks for no repaint.
int32_t HighlightElementsById(int32_t identifier) {
    bool any = false;
    {
        ElementArray array;
        if (!array.ok()) return 0;
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            const bool match = ElementInt(e, de::kElementId) == identifier;
            e[de::kHighlight] = match ? 1 : 0;
            any = any || match;
        }
    }
    if (any) RepaintCurrentDiagram();
    return any ? 1 : 0;
}

void MarkElementDeleted(int32_t slot) {
    ElementArray array;
    if (!array.isElement(slot)) return;
    uint8_t* e = array.at(slot);
    e[de::kState] = de::kDeletedMark;
    // With its right and bottom edges and its id at 0, the record no longer affects
    // GetDiagramExtent or NextElementId while it waits for compaction.
    for (int32_t offset : {de::kLeft, de::kTop, de::kRight, de::kBottom, de::kElbowX, de::kElementId, de::kObjectId})
        SetElementInt(e, offset, 0);
}

void CompactDiagramElements() {
    ElementArray array;
    if (!array.ok() || array.count() <= de::kFirstElement) return;
    int32_t count = array.count();
    int32_t last = array.lastConnector();
    int32_t i = de::kFirstElement;
    while (i < count) {
        uint8_t* e = array.at(i);
        if (!IsElementDeleted(e)) {
            ++i;
            continue;
        }
        // One connector fewer moves the boundary between connectors and shapes down by one, in
        // step with the records that slide forward.
        if (e[de::kKind] == de::kConnectorKind && last >= de::kFirstElement) --last;
        // With count = 10 and i = 4, records 5 to 9 move to 4 to 8, slot 9 is cleared and count
        // becomes 9. The index i stays, because the record now at 4 has not been looked at yet.
        std::memmove(e, e + de::kBytes, static_cast<size_t>(count - i - 1) * de::kBytes);
        std::memset(array.at(count - 1), 0, de::kBytes);
        --count;
    }
    array.setCounts(count, last);
}

void SetDiagramScrollRanges(HWND view) {
    if (!view) return;
    uint32_t step;
    {
        ElementArray array;
        step = static_cast<uint32_t>(GridStep(array));
    }
    RECT client{};
    GetClientRect(view, &client);
    // A view wider or taller than the drawing has nothing to scroll: the range is 0 there, where
    // unsigned arithmetic would wrap round to a huge range and be capped at 32767.
    auto range = [step](LONG extent) -> int {
        const uint32_t cells = static_cast<uint32_t>(std::max<LONG>(extent, 0)) / step;
        if (cells >= static_cast<uint32_t>(kDrawingCells)) return 0;
        // With a step of 136, a view 1360 wide shows 10 cells, which leaves (150 - 10) * 136 =
        // 19040 to scroll.
        return static_cast<int>(std::min((static_cast<uint32_t>(kDrawingCells) - cells) * step, kMaxScrollRange));
    };
    SetScrollRange(view, SB_HORZ, 0, range(client.right - client.left), TRUE);
    SetScrollRange(view, SB_VERT, 0, range(client.bottom - client.top), TRUE);
}

// An array without elements gives 0 for both. Either pointer may be null.
void GetDiagramExtent(int32_t* maxX, int32_t* maxY) {
    uint32_t x = 0, y = 0;
    ElementArray array;
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
        x = std::max(x, static_cast<uint32_t>(ElementInt(array.at(i), de::kRight)));
        y = std::max(y, static_cast<uint32_t>(ElementInt(array.at(i), de::kBottom)));
    }
    if (maxX) *maxX = static_cast<int32_t>(x);
    if (maxY) *maxY = static_cast<int32_t>(y);
}

void GetDiagramOrigin(int32_t* minX, int32_t* minY) {
    int32_t x = 0, y = 0;
    {
        ElementArray array;
        if (array.count() > de::kFirstElement) {
            // The search starts at the far edge of the drawing, 150 * 136 = 20400 for the default
            // step. A minimum still there at the end means that no element lies nearer, and is
            // reported as 0.
            const int32_t start = kDrawingCells * GridStep(array);
            x = start;
            y = start;
            for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
                x = std::min(x, ElementInt(array.at(i), de::kLeft));
                y = std::min(y, ElementInt(array.at(i), de::kTop));
            }
            if (x == start) x = 0;
            if (y == start) y = 0;
        }
    }
    if (minX) *minX = x;
    if (minY) *minY = y;
}

// The bits do not follow the parameter order: c is bit 1 and b is bit 2. With a and b set the
// result is 5, with a and c set it is 3. UnpackFlagBits relies on the same order.
uint8_t PackFlagBits(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return static_cast<uint8_t>((a ? 1 : 0) | (c ? 2 : 0) | (b ? 4 : 0) | (d ? 8 : 0));
}

void UnpackFlagBits(uint8_t flags, uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d) {
    if (a) *a = flags & 1 ? 1 : 0;
    if (c) *c = flags & 2 ? 1 : 0;
    if (b) *b = flags & 4 ? 1 : 0;
    if (d) *d = flags & 8 ? 1 : 0;
}

// The text buffer must hold 100 bytes. It is set to a single blank first, which remains when the
// element is not found.
void GetSubprocessName(int32_t elementKey, char* text) {
    if (!text) return;
    namespace er = records::element_record;
    namespace pr = records::process_record;
    std::strcpy(text, " ");
    RepoReply found = RunRepoRequest(repo_op::FindAll, el::table.number, 0, el::key_index, &elementKey);
    if (found.status != 0) return;
    std::string own, suffix;
    int32_t processId = 0;
    if (auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        records::RecordView element(copy, er::size);
        own = element.get(er::name);
        suffix = element.get(er::number_text);
        processId = element.get(er::process);
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    // The element's own name stays when it refers to no process or when neither read of the
    // process succeeds.
    std::string name = own;
    uint8_t record[kProcessRecordSize] = {};
    if (processId != 0 && ReadOpenProcessRecord(processId, record) == 0) {
        name = records::RecordView(record, pr::size).get(pr::name).substr(0, 35);
    } else if (processId != 0 && ReadProcessRecord(processId, record) == 0) {
        name = records::RecordView(record, pr::size).get(pr::name);
        // The number text is added only to a name from the second read: "Check" with "02" shows as
        // "Check 02", with "00" as "Check".
        if (!suffix.empty() && suffix != "00") name += " " + suffix;
    }
    lstrcpynA(text, name.empty() ? " " : name.c_str(), 100);
}
