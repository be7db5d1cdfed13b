// Drawing options of a diagram: the defaults written into a new process's header records, the
// completion of groups that older diagrams lack, the pens and brushes built from the header records
// and their release, and the style block handed to the libraries that draw diagrams.
#include "app/diagram/model/draw_options.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include "app/diagram/model/shape_pictures.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/base/message_boxes.h"
#include "app/orgdialogs/draw_option_sets.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>

namespace dop = draw_options;

namespace {

// One row holds the starting values of one shape group, and its position in kGroups is the group
// number that GroupOffset takes. Moving a row would therefore give its size and colours to another
// group.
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

// The handle fields of the current diagram's header records: the three pens and three brushes of
// the head and each group's brush (`fonts` false), or the two fonts of each group that has them.
void DeleteDiagramOptionObjects(bool fonts) {
    // Offsets count from record 0. With fewer than kFirstElement records the header is incomplete,
    // and the group offsets could lie outside it.
    ElementArray array;
    if (!array.ok() || array.count() < diagram_element::kFirstElement) return;
    uint8_t* o = array.at(0);
    // Clearing the field after the delete lets this run twice: the second pass loads 0 and skips
    // DeleteObject.
    auto release = [&](int32_t offset) {
        if (HGDIOBJ object = bytes::load_u32(o, static_cast<size_t>(offset))) DeleteObject(object);
        bytes::store_u32(o, static_cast<size_t>(offset), 0);
    };
    if (!fonts)
        for (int32_t offset : {dop::kMarkedPen, dop::kUnmarkedPen, dop::kGridPen, dop::kMarkedBrush, dop::kUnmarkedBrush,
                               dop::kBackgroundBrush})
            release(offset);
    for (int32_t g = 0; g < dop::kGroupCount; ++g) {
        const int32_t base = dop::GroupOffset(g);
        // Groups 4 and 15 get no brush from GroupFillBrush, so there is none to release. Both
        // lists of exceptions have to change together.
        if (!fonts && g != 4 && g != 15) release(base + dop::kFillBrush);
        // The font exceptions differ from the brush ones: group 15 has its fonts released, while
        // groups 7 and 10 have a brush but are passed over here.
        if (fonts && g != 4 && g != 7 && g != 10) {
            release(base + dop::kUpperFont);
            release(base + dop::kLowerFont);
        }
    }
}

// Fills a group that an older diagram lacks with its completion values.
void CompleteShapeGroup(uint8_t* group, int32_t width, int32_t height, COLORREF fill, uint8_t lower, bool pattern) {
    // A nonzero width is what marks a group as present in CompleteDrawOptions, so a group filled
    // here is not filled again on the next run.
    bytes::store_i32(group, dop::kDefaultWidth, width);
    bytes::store_i32(group, dop::kDefaultHeight, height);
    bytes::store_u32(group, dop::kFillColour, fill);
    // Leftover bytes in these fields would later be passed to DeleteObject as handles; zero means
    // there is nothing to delete.
    for (int32_t offset : {dop::kFillBrush, dop::kUpperFont, dop::kLowerFont}) bytes::store_u32(group, static_cast<size_t>(offset), 0);
    group[dop::kUpperField] = 1;
    group[dop::kLowerField] = lower;
    bytes::store_u32(group, dop::kUpperTextColour, 0);
    bytes::store_u32(group, dop::kLowerTextColour, 0);
    bytes::store_i32(group, dop::kColourMode, 0);
    bytes::store_i32(group, dop::kStatusField1, 1);
    if (pattern) bytes::store_i32(group, dop::kFillPattern, 10);
}

// The fill brush of group g by its pattern.
HBRUSH GroupFillBrush(int32_t g, const uint8_t* group) {
    // Pattern 10 stands for a solid fill; other values are taken as a hatch style of
    // CreateHatchBrush.
    const COLORREF colour = bytes::load_u32(group, dop::kFillColour);
    const int32_t pattern = bytes::load_i32(group, dop::kFillPattern);
    switch (g) {
    case 4: case 15: return 0;
    // These groups ignore the stored pattern, so changing it has no effect on their brush.
    case 7: case 10: case 12: case 14: return CreateSolidBrush(colour);
    case 0: case 9:
        if (pattern == 10) return CreateSolidBrush(colour);
        // Windows numbers its hatch styles 0 to 5. A stored 4 is used as it is, while a 7 falls
        // back to style 3.
        return CreateHatchBrush(pattern >= 0 && pattern <= 5 ? pattern : 3, colour);
    default: return pattern == 10 ? CreateSolidBrush(colour) : CreateHatchBrush(pattern, colour);
    }
}

// Applies one index operation to field 1 of table 56. A failure is shown to the user but not
// returned, so the callers carry on either way.
void ShowShapeBitmapTableStatus(int32_t op) {
    const int32_t status = RunRepoRequest(op, 56, 0, 1, nullptr).status;
    if (status != 0) ShowDataServerError(status);
}

}  // namespace

// Several kinds can share a group: 1 and 2 both give 1, 4 and 19 both give 5. No kind leads to
// group 7. Callers have to test for -1 before they pass the result to GroupOffset.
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

// Writes plain values into header records that must reach to the end of group 15. It creates no
// pens or brushes; CreateDrawOptionObjects derives those from these values. The hook at the end of
// the file runs it for new processes.
void InitDefaultDrawOptions(uint8_t* e) {
    if (!e) return;
    bytes::store_i32(e, dop::kMarkedLineWidth, 2);
    bytes::store_i32(e, dop::kUnmarkedLineWidth, 2);
    bytes::store_i32(e, dop::kGridLineWidth, 1);
    // 136 is twice 68, the default width of groups 1 and 2, which is the same rule
    // CompleteDrawOptions uses for a missing step.
    bytes::store_i32(e, dop::kGridStep, 136);
    e[dop::kGridOption] = 10;
    e[dop::kShowGrid] = 1;
    e[dop::kToolboxPlacement] = 1;
    bytes::store_u32(e, dop::kMarkedLineColour, RGB(255, 0, 0));
    bytes::store_u32(e, dop::kUnmarkedLineColour, RGB(0, 0, 255));
    e[dop::kShowArrowheads] = 1;
    e[dop::kPresetOption] = 1;
    e[dop::kShowStatusBox] = 1;
    bytes::store_u32(e, dop::kGridLineColour, RGB(192, 192, 192));
    // These are the styles that CreateDrawOptionObjects reads for the marked, unmarked and grid
    // pens; 0 is a solid line.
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
        // The lower text colour has no column in kGroups; group 0 is the one exception to black.
        bytes::store_u32(group, dop::kLowerTextColour, g == 0 ? RGB(128, 0, 64) : RGB(0, 0, 0));
    }
}

// Packs the options into a movable block: 19 bytes of grid and line settings, then nine entries of
// 32 bytes, 307 bytes in all. Pens, brushes and fonts are copied as handle values, so the block is
// usable only until the matching release function deletes them. Returns 0 without a complete
// header or without memory.
HGLOBAL NewDiagramStyleBlock() {
    ElementArray array;
    if (!array.ok() || array.count() < diagram_element::kFirstElement) return 0;
    const uint8_t* o = array.at(0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDiagramStyleBlockBytes);
    auto* b = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    // This covers both a failed allocation and a failed lock; in the second case the block exists
    // and has to be freed.
    if (!b) {
        if (block) GlobalFree(block);
        return 0;
    }
    bytes::store_i32(b, 0, bytes::load_i32(o, dop::kGridStep));
    b[4] = o[dop::kGridOption];
    b[5] = o[dop::kShowGrid];
    bytes::store_u32(b, 6, bytes::load_u32(o, dop::kGridPen));
    b[10] = o[dop::kShowArrowheads];
    bytes::store_u32(b, 11, bytes::load_u32(o, dop::kMarkedPen));
    bytes::store_u32(b, 15, bytes::load_u32(o, dop::kUnmarkedPen));
    // Task, PIP, Phi, External Process, Process, External Entity, Decision, Choice, Go To.
    const int32_t groups[9] = {1, 2, 3, 4, 5, 6, 0, 11, 9};
    // Runs parallel to the group list above: entry k describes groups[k] and carries types[k], so
    // both arrays must keep the same order.
    const uint8_t types[9] = {1, 2, 6, 6, 6, 6, 6, 6, 6};
    for (int k = 0; k < 9; ++k) {
        // Entry 0 starts at 19 and entry 8, which holds group 9, at 19 + 256 = 275.
        uint8_t* s = b + 19 + 32 * k;
        const uint8_t* g = o + dop::GroupOffset(groups[k]);
        s[0] = types[k];
        bytes::store_u32(s, 1, bytes::load_u32(g, dop::kFillBrush));
        // The header keeps the colour mode in 32 bits; the block takes its low byte, enough for
        // the defaults 0 to 2.
        s[5] = g[dop::kColourMode];
        bytes::store_u32(s, 6, bytes::load_u32(g, dop::kUpperFont));
        bytes::store_u32(s, 10, bytes::load_u32(g, dop::kLowerFont));
        bytes::store_u32(s, 14, bytes::load_u32(g, dop::kFontColour1));
        bytes::store_u32(s, 18, bytes::load_u32(g, dop::kFontColour2));
        s[22] = g[dop::kUpperField];
        s[23] = g[dop::kLowerField];
        bytes::store_u32(s, 24, bytes::load_u32(g, dop::kUpperTextColour));
        bytes::store_u32(s, 28, bytes::load_u32(g, dop::kLowerTextColour));
    }
    GlobalUnlock(block);
    return block;
}

// Changes the header in place and leaves groups that are already present alone. It has to run
// before the brushes are made, because they use the colours and patterns filled in here.
void CompleteDrawOptions(uint8_t* o) {
    if (!o) return;
    // A step of 0 means it was not stored. Widths of 68 and 72 in groups 1 and 2 give 2 * 72 =
    // 144.
    if (bytes::load_i32(o, dop::kGridStep) == 0) {
        const uint32_t task = bytes::load_u32(o + dop::GroupOffset(1), dop::kDefaultWidth);
        const uint32_t pip = bytes::load_u32(o + dop::GroupOffset(2), dop::kDefaultWidth);
        bytes::store_i32(o, dop::kGridStep, static_cast<int32_t>(2 * std::max(task, pip)));
    }
    uint8_t* group = o + dop::GroupOffset(15);
    // Group 15 is missing only at width 0; the upper limit of 120 below does not apply to it.
    if (bytes::load_i32(group, dop::kDefaultWidth) == 0) CompleteShapeGroup(group, 1, 1, 0, 1, true);
    // The width is read unsigned, so a negative one becomes huge and counts as missing too. 120 is
    // kept, 121 is replaced.
    auto lacks = [&](int32_t g) {
        const uint32_t width = bytes::load_u32(o + dop::GroupOffset(g), dop::kDefaultWidth);
        return width == 0 || width > 120;
    };
    // The annotation group keeps its pattern: it is always drawn solid.
    if (lacks(12)) CompleteShapeGroup(o + dop::GroupOffset(12), 60, 60, RGB(255, 255, 170), 2, false);
    if (lacks(13)) CompleteShapeGroup(o + dop::GroupOffset(13), 60, 30, RGB(255, 255, 170), 2, true);
    if (lacks(14)) CompleteShapeGroup(o + dop::GroupOffset(14), 60, 50, RGB(255, 255, 0), 2, true);
    // These values are separate from kGroups: a completed group 8 is 68 by 20, a new one 68 by 25
    // with another colour. A change in one place does not reach the other.
    if (lacks(8)) CompleteShapeGroup(o + dop::GroupOffset(8), 68, 20, RGB(255, 255, 0), 1, true);
}

// Stores new handles over the old fields without deleting what they held, so FreeDrawOptionObjects
// has to come between two calls. Fonts are not made here.
void CreateDrawOptionObjects() {
    // The index request comes before the header check and so runs even when no diagram is loaded;
    // FreeDrawOptionObjects drops the index again.
    ShowShapeBitmapTableStatus(repo_op::IndexField);
    ElementArray array;
    if (!array.ok() || array.count() < diagram_element::kFirstElement) return;
    uint8_t* o = array.at(0);
    CompleteDrawOptions(o);
    // The three arguments are offsets into the header, not the values themselves.
    auto pen = [&](int32_t style, int32_t width, int32_t colour) {
        return CreatePen(bytes::load_i32(o, static_cast<size_t>(style)), bytes::load_i32(o, static_cast<size_t>(width)),
                         bytes::load_u32(o, static_cast<size_t>(colour)));
    };
    bytes::store_u32(o, dop::kMarkedPen, pen(106, dop::kMarkedLineWidth, dop::kMarkedLineColour));
    bytes::store_u32(o, dop::kUnmarkedPen, pen(110, dop::kUnmarkedLineWidth, dop::kUnmarkedLineColour));
    bytes::store_u32(o, dop::kGridPen, pen(114, dop::kGridLineWidth, dop::kGridLineColour));
    bytes::store_u32(o, dop::kMarkedBrush, CreateSolidBrush(bytes::load_u32(o, dop::kMarkedLineColour)));
    bytes::store_u32(o, dop::kUnmarkedBrush, CreateSolidBrush(bytes::load_u32(o, dop::kUnmarkedLineColour)));
    // The background colour is read at offset 84.
    bytes::store_u32(o, dop::kBackgroundBrush, CreateSolidBrush(bytes::load_u32(o, 84)));
    for (int32_t g = 0; g < dop::kGroupCount; ++g) {
        uint8_t* group = o + dop::GroupOffset(g);
        bytes::store_u32(group, dop::kFillBrush, GroupFillBrush(g, group));
    }
}

// Orphan bitmaps are purged while the index still exists, and only then is it dropped. Fonts stay
// alive until FreeDrawOptionObjects2.
void FreeDrawOptionObjects() {
    PurgeOrphanShapeBitmaps();
    ShowShapeBitmapTableStatus(repo_op::DropIndex);
    DeleteDiagramOptionObjects(false);
}

void FreeDrawOptionObjects2() { DeleteDiagramOptionObjects(true); }

namespace {
// Every new process starts with the default drawing options, whoever creates it.
[[maybe_unused]] const bool kNewProcessesGetDefaultOptions = (SetNewDiagramOptionsHook(InitDefaultDrawOptions), true);
// The drawing options dialog marks the diagram changed and lays out its tool box after an Apply.
[[maybe_unused]] const bool kDrawOptionHooksInstalled =
    (SetDrawOptionDiagramHooks(DrawOptionDiagramHooks{SetDialogChanged, ShowToolboxButtonsThroughHook}), true);
}  // namespace

