// Drawing options of a diagram: the defaults written into a new process's header records, the
// style block handed to the libraries that draw diagrams, and the release of the pens, brushes and
// fonts that option records hold.
#include "app/diagram/draw_options.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"

#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"

#include <cstring>

namespace dop = draw_options;

namespace {

// One row of built-in defaults for a group of element kinds. The position of a row in kGroups is
// its group number, the same number GroupOfKind returns, so rows must not be reordered.
// InitDefaultDrawOptions narrows upper and lower to one byte, so they have to stay within 0 to
// 255.
struct GroupDefaults {
    int32_t width, height, mode, upper, lower;
    COLORREF fill;
    int32_t pattern, status;
};

// Groups 0..15: Decision, Task, PIP, Phi, External Process, Process, External Entity, descendant
// fill, Bundle, Go To, Stop, Choice, Annotation, Role, Multiple Instance, Activity Group.
constexpr GroupDefaults kGroups[dop::kGroupCount] = {
    {50, 50, 0, 1, 3, RGB(0, 0, 255), 10, 1},     {68, 40, 0, 1, 5, RGB(0, 128, 128), 10, 1},
    {68, 40, 0, 1, 1, RGB(128, 128, 0), 10, 1},   {28, 0, 2, 1, 6, RGB(0, 128, 192), 0, 6},
    {72, 36, 0, 4, 1, RGB(0, 255, 128), 10, 0},   {68, 40, 1, 1, 4, RGB(0, 255, 255), 10, 1},
    {68, 30, 0, 4, 1, RGB(170, 170, 170), 10, 1}, {68, 30, 0, 0, 0, RGB(192, 192, 192), 10, 0},
    {68, 25, 0, 1, 1, RGB(255, 128, 0), 10, 1},   {34, 34, 0, 2, 1, RGB(255, 255, 0), 0, 1},
    {50, 40, 0, 4, 2, RGB(255, 0, 0), 10, 1},     {25, 25, 0, 1, 2, RGB(128, 0, 64), 10, 1},
    {60, 60, 0, 1, 1, RGB(255, 255, 170), 10, 1}, {60, 30, 0, 1, 2, RGB(255, 255, 170), 10, 1},
    {60, 50, 0, 1, 1, RGB(255, 255, 0), 10, 1},   {1, 1, 0, 1, 1, RGB(0, 0, 0), 10, 1},
};

// The handle fields of an option record: the pens and brushes of the head, and each group's
// brush and fonts.
void DeleteOptionObjects(uint8_t* options, size_t size) {
    // Deletes the object whose handle sits at an offset and zeroes the field, so a second pass
    // over the same record finds nothing left to delete.
    auto release = [&](size_t offset) {
        // A handle takes four bytes, so one that would run past the end is skipped: in a buffer of
        // 100 bytes offset 96 is still handled and 97 is not.
        if (offset + 4 > size) return;
        if (HGDIOBJ object = bytes::load_u32(options, offset)) DeleteObject(object);
        bytes::store_u32(options, offset, 0);
    };
    for (int32_t offset : {dop::kMarkedPen, dop::kUnmarkedPen, dop::kGridPen, dop::kMarkedBrush, dop::kUnmarkedBrush,
                           dop::kBackgroundBrush})
        release(static_cast<size_t>(offset));
    // The group offsets are relative to the group's own base, so each one is added to GroupOffset
    // before the bounds check.
    for (int32_t g = 0; g < dop::kGroupCount; ++g) {
        const int32_t base = dop::GroupOffset(g);
        for (int32_t offset : {dop::kFillBrush, dop::kUpperFont, dop::kLowerFont}) release(static_cast<size_t>(base + offset));
    }
}

// Deletes the objects named in the buffer but keeps the buffer itself allocated, with its handle
// fields zeroed. A null buffer, or one that can't be locked, is left alone.
void FreeBufferObjects(HGLOBAL buffer) {
    if (!buffer) return;
    if (auto* p = static_cast<uint8_t*>(GlobalLock(buffer))) {
        DeleteOptionObjects(p, GlobalSize(buffer));
        GlobalUnlock(buffer);
    }
}

}  // namespace

// Several kinds can share one group: 1 and 2 both give 1, 4 and 19 both give 5. Group 7, the
// descendant fill, is not reached from any kind. Kinds 0, 7, 9 and those above 19 give -1, which
// must be tested before it is used as a group number.
int32_t draw_options::GroupOfKind(uint8_t kind) {
    switch (kind) {
    case 8: return 0;
    case 1: case 2: return 1;
    case 17: return 2;
    case 6: return 3;
    case 3: return 4;
    case 4: case 19: return 5;
    case 5: return 6;
    case 18: return 8;
    case 10: return 9;
    case 11: return 10;
    case 12: return 11;
    case 13: return 12;
    case 14: return 13;
    case 16: return 14;
    case 15: return 15;
    default: return -1;
    }
}

// Writes plain values only and creates no pens, brushes or fonts. There is no size check here: the
// caller must pass the start of a buffer that reaches past the last group.
void InitDefaultDrawOptions(uint8_t* e) {
    if (!e) return;
    bytes::store_i32(e, dop::kMarkedLineWidth, 2);
    bytes::store_i32(e, dop::kUnmarkedLineWidth, 2);
    bytes::store_i32(e, dop::kGridLineWidth, 1);
    // The same step that CurrentGridStep in the drawing helpers falls back to when no usable step
    // is stored.
    bytes::store_i32(e, dop::kGridStep, 136);
    e[dop::kOptionByte20] = 10;
    e[dop::kShowGrid] = 1;
    e[dop::kToolboxPlacement] = 1;
    bytes::store_u32(e, dop::kMarkedLineColour, RGB(255, 0, 0));
    bytes::store_u32(e, dop::kUnmarkedLineColour, RGB(0, 0, 255));
    e[dop::kShowArrowheads] = 1;
    e[dop::kOptionByte74] = 1;
    e[dop::kShowStatusBox] = 1;
    bytes::store_u32(e, dop::kGridLineColour, RGB(192, 192, 192));
    // Three adjacent 32-bit fields covering bytes 106 to 117. None of them starts at a multiple of
    // four, hence the byte helpers instead of a pointer cast.
    for (int32_t offset : {106, 110, 114}) bytes::store_i32(e, static_cast<size_t>(offset), 0);
    bytes::store_i32(e, dop::kOptionSetKey, 1);
    bytes::store_u32(e, dop::kStatusBoxHandle, 0);
    for (int32_t g = 0; g < dop::kGroupCount; ++g) {
        uint8_t* group = e + dop::GroupOffset(g);
        const GroupDefaults& d = kGroups[g];
        bytes::store_i32(group, dop::kDefaultWidth, d.width);
        bytes::store_i32(group, dop::kDefaultHeight, d.height);
        bytes::store_i32(group, dop::kColourMode, d.mode);
        group[dop::kUpperField] = static_cast<uint8_t>(d.upper);
        group[dop::kLowerField] = static_cast<uint8_t>(d.lower);
        bytes::store_u32(group, dop::kUpperTextColour, RGB(0, 0, 0));
        bytes::store_u32(group, dop::kFillColour, d.fill);
        bytes::store_i32(group, dop::kStatusField1, d.status);
        bytes::store_i32(group, dop::kFillPattern, d.pattern);
        // The one default that kGroups has no column for: group 0 gets its own lower text colour,
        // the other groups black.
        bytes::store_u32(group, dop::kLowerTextColour, g == 0 ? RGB(128, 0, 64) : RGB(0, 0, 0));
    }
}

// Returns an unlocked movable block that the caller has to free, or 0 on failure. Pens, brushes
// and fonts are copied as handle values, so the block shares them with the option records; they
// must stay alive while it is in use and must not be deleted through it.
HGLOBAL NewDiagramStyleBlock() {
    ElementArray array;
    // The options lie in the header records ahead of the first element, so an array with fewer
    // records can't supply them.
    if (!array.ok() || array.count() < diagram_element::kFirstElement) return 0;
    const uint8_t* o = array.at(0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDiagramStyleBlockBytes);
    auto* b = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!b) {
        if (block) GlobalFree(block);
        return 0;
    }
    // The head fills bytes 0 to 18 without padding: the step at 0, two flag bytes, the grid pen at
    // 6, the arrowhead byte at 10, and the two line pens at 11 and 15.
    bytes::store_i32(b, 0, bytes::load_i32(o, dop::kGridStep));
    b[4] = o[dop::kOptionByte20];
    b[5] = o[dop::kShowGrid];
    bytes::store_u32(b, 6, bytes::load_u32(o, dop::kGridPen));
    b[10] = o[dop::kShowArrowheads];
    bytes::store_u32(b, 11, bytes::load_u32(o, dop::kMarkedPen));
    bytes::store_u32(b, 15, bytes::load_u32(o, dop::kUnmarkedPen));
    // Task, PIP, Phi, External Process, Process, External Entity, Decision, Choice, Go To.
    const int32_t groups[9] = {1, 2, 3, 4, 5, 6, 0, 11, 9};
    // Runs parallel to the group list: entry 0 (Task) has type 1, entry 1 (PIP) type 2, the others
    // 6. Both arrays must change together, along with the loop limit.
    const uint8_t types[9] = {1, 2, 6, 6, 6, 6, 6, 6, 6};
    for (int k = 0; k < 9; ++k) {
        // Entries are 32 bytes each and start right after the head. The last one, k = 8, begins at
        // 19 + 256 = 275 and ends at byte 306, so the block needs at least 307 bytes.
        uint8_t* s = b + 19 + 32 * k;
        const uint8_t* g = o + dop::GroupOffset(groups[k]);
        s[0] = types[k];
        bytes::store_u32(s, 1, bytes::load_u32(g, dop::kFillBrush));
        // The option record keeps the mode as a 32-bit value; only its low byte goes into the
        // entry, which is enough for the defaults 0 to 2.
        s[5] = g[dop::kColourMode];
        bytes::store_u32(s, 6, bytes::load_u32(g, dop::kUpperFont));
        bytes::store_u32(s, 10, bytes::load_u32(g, dop::kLowerFont));
        bytes::store_u32(s, 14, bytes::load_u32(g, dop::kFontColour1));
        bytes::store_u32(s, 18, bytes::load_u32(g, dop::kFontColour2));
        s[22] = g[dop::kUpperField];
        s[23] = g[dop::kLowerField];
        bytes::store_u32(s, 24, bytes::load_u32(g, dop::kUpperTextColour));
        // Covers bytes 28 to 31 and so completes the entry; a further field would need a larger
        // stride.
        bytes::store_u32(s, 28, bytes::load_u32(g, dop::kLowerTextColour));
    }
    GlobalUnlock(block);
    return block;
}

// The handles are read out of buffer 0 and deleted before the close request for table 56 is made.
void FreeDrawOptionObjects() {
    FreeBufferObjects(DrawOptionBuffer(0));
    RunRepoRequest(repo_op::Close, 56, 0, 0, nullptr);
}

// Does the same for buffer 1, but makes no repository request.
void FreeDrawOptionObjects2() { FreeBufferObjects(DrawOptionBuffer(1)); }

void InitDrawOptionsForNewProcess() {
    // The stored option sets come with the drawing options dialog; until then the "default" set is
    // the built-in defaults, written into the header records of the current diagram.
    const RepoTableEntry* table = FindRepoTable(kDiagramTable);
    // Without allocated process slots, a current process and loaded diagram records there is
    // nowhere to write, so the call does nothing.
    if (!ProcessSlots().allocated || CurrentProcessId() == 0 || !table || !table->records) return;
    // InitDefaultDrawOptions writes without bounds, so the memory must hold 35 full records before
    // it is called.
    if (GlobalSize(table->records) < static_cast<SIZE_T>(35 * diagram_element::kBytes)) return;
    if (auto* elements = static_cast<uint8_t*>(GlobalLock(table->records))) {
        InitDefaultDrawOptions(elements);
        GlobalUnlock(table->records);
    }
}
