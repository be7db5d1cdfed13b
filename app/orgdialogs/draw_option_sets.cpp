// The drawing options as named kind-4 option sets: defaults, loading, and the copy of an options
// record into the drawing settings that a process diagram keeps in its header records.
#include "app/orgdialogs/draw_option_sets.h"

#include "app/documents/current_diagram_records.h"
#include "app/documents/drawing_options_layout.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <cstring>

namespace dea = records::diagram_element_array;
namespace dop = draw_options;

namespace {

constexpr int32_t kDrawSetNumber = 0;
constexpr int32_t kDrawSetName = 4;
constexpr int32_t kDrawFontBytes = 68;
constexpr int32_t kDrawFontColour = 4;
constexpr int32_t kDrawFontLog = 8;
constexpr uint8_t kDiagramConnectorKind = 7;
constexpr int32_t kToolboxTop = 1, kToolboxLeft = 2;
constexpr int32_t kTopToolboxHeight = 23, kLeftToolboxWidth = 29;

// Kind-block items.
enum KindItem { kColour, kPattern, kColourMode, kUpperField, kUpperFont, kLowerField, kLowerFont, kStatus1 };
// General items.
enum GeneralItem { kMarkedLine, kUnmarkedLine, kGridLine, kToolbox, kStatusBar, kArrowhead, kAllocation, kDescendant };

struct DrawKindDefaults {
    uint8_t kind;
    COLORREF fill;
    int32_t upper, lower, status1;
    // The shape groups of the diagram the block goes to: the first also gets its fonts.
    int32_t group, secondGroup;
};

constexpr DrawKindDefaults kDrawKinds[kDrawOptionKindBlocks] = {
    {1, RGB(0, 128, 128), 1, 5, 1, 1, -1},     {17, RGB(128, 128, 0), 1, 1, 1, 2, -1},
    {6, RGB(255, 128, 128), 1, 6, 6, 3, -1},   {5, RGB(170, 170, 170), 4, 1, 1, 6, 4},
    {4, RGB(0, 255, 255), 1, 4, 1, 5, -1},     {8, RGB(0, 0, 255), 1, 3, 1, 0, -1},
    {10, RGB(255, 255, 0), 2, 1, 0, 9, -1},    {12, RGB(255, 0, 0), 1, 2, 0, 11, -1},
    {13, RGB(255, 255, 170), 1, 1, 0, 12, -1}, {14, RGB(255, 255, 170), 1, 2, 0, 13, -1},
    {16, RGB(255, 255, 0), 1, 1, 0, 14, -1},   {15, RGB(0, 0, 0), 1, 1, 0, 15, -1},
    {18, RGB(255, 0, 0), 1, 1, 0, 8, -1},
};

// Installed once when the diagram editor is loaded; never reset.
DrawOptionDiagramHooks& DrawHooks() {
    static DrawOptionDiagramHooks hooks;
    return hooks;
}

int32_t Word(const uint8_t* record, int32_t at, int32_t word) { return bytes::load_i32(record, static_cast<size_t>(at + word * 4)); }
void SetWord(uint8_t* record, int32_t at, int32_t word, int32_t value) { bytes::store_i32(record, static_cast<size_t>(at + word * 4), value); }

void SetItem(uint8_t* record, int32_t at, int32_t first, int32_t second, int32_t third) {
    SetWord(record, at, 0, first);
    SetWord(record, at, 1, second);
    SetWord(record, at, 2, third);
}

// Font f belongs to block f / 2, its upper field font when even, its lower one when odd.
int32_t FontItemOffset(int32_t font) { return DrawKindItemOffset(font / 2, font % 2 == 0 ? kUpperFont : kLowerFont); }
int32_t ReadDrawFontId(const uint8_t* record, int32_t font) { return Word(record, FontItemOffset(font), 1); }
void WriteDrawFontId(uint8_t* record, int32_t font, int32_t id) { SetWord(record, FontItemOffset(font), 1, id); }

void DefaultFont(uint8_t* font) {
    std::memset(font, 0, kDrawFontBytes);
    uint8_t* log = font + kDrawFontLog;
    bytes::store_i32(log, 0, -16);
    bytes::store_i32(log, 16, 500);
    log[23] = 1;
    log[24] = 4;
    log[25] = 0x20;
    log[26] = 2;
    log[27] = 0x22;
    std::strcpy(reinterpret_cast<char*>(log + 28), "Arial");
}

// Shifts every element by dx, dy; a connector's bend follows dx unless it is straight (-1).
void ShiftElements(const CurrentDiagramRecords& diagram, int32_t dx, int32_t dy) {
    diagram.forEachElement([&](records::RecordSpan e) {
        for (records::Int32Field x : {dea::x1, dea::x2}) e.set(x, e.get(x) + dx);
        for (records::Int32Field y : {dea::y1, dea::y2}) e.set(y, e.get(y) + dy);
        if (dx != 0 && e.get(dea::element_kind) == kDiagramConnectorKind && e.get(dea::elbow_x) != -1)
            e.set(dea::elbow_x, e.get(dea::elbow_x) + dx);
    });
}

// Leaving the top bar gives its 23 pixels back above, leaving the left bar its 29 pixels; entering
// one takes them again.
void MoveForToolbox(const CurrentDiagramRecords& diagram, int32_t from, int32_t to) {
    if (from == to) return;
    if (from == kToolboxTop) ShiftElements(diagram, 0, -kTopToolboxHeight);
    if (from == kToolboxLeft) ShiftElements(diagram, -kLeftToolboxWidth, 0);
    if (to == kToolboxTop) ShiftElements(diagram, 0, kTopToolboxHeight);
    if (to == kToolboxLeft) ShiftElements(diagram, kLeftToolboxWidth, 0);
}

void CopyPen(uint8_t* header, const uint8_t* record, int32_t item, int32_t style, int32_t width, int32_t colour) {
    const int32_t at = DrawGeneralItemOffset(item);
    bytes::store_i32(header, static_cast<size_t>(style), Word(record, at, 0));
    bytes::store_i32(header, static_cast<size_t>(width), Word(record, at, 1));
    bytes::store_i32(header, static_cast<size_t>(colour), Word(record, at, 2));
}

HFONT FontOf(const uint8_t* font) {
    LOGFONTA log{};
    std::memcpy(&log, font + kDrawFontLog, std::min<size_t>(sizeof log, 60));
    return CreateFontIndirectA(&log);
}

void ReplaceFont(uint8_t* group, int32_t slot, const uint8_t* font, bool deleteOld) {
    if (deleteOld)
        if (HGDIOBJ old = bytes::load_u32(group, static_cast<size_t>(slot))) DeleteObject(old);
    bytes::store_u32(group, static_cast<size_t>(slot), FontOf(font));
}

// Block b's two fonts into the first group of its kind.
void MakeGroupFonts(uint8_t* header, const uint8_t* fonts, int32_t block, bool deleteOld) {
    uint8_t* g = header + dop::GroupOffset(kDrawKinds[block].group);
    ReplaceFont(g, dop::kUpperFont, fonts + static_cast<size_t>(2 * block) * kDrawFontBytes, deleteOld);
    ReplaceFont(g, dop::kLowerFont, fonts + static_cast<size_t>(2 * block + 1) * kDrawFontBytes, deleteOld);
}

void CopyKindBlock(uint8_t* header, const uint8_t* record, const uint8_t* fonts, int32_t block, bool deleteOldFonts) {
    const DrawKindDefaults& k = kDrawKinds[block];
    for (int32_t group : {k.group, k.secondGroup}) {
        if (group < 0) continue;
        uint8_t* g = header + dop::GroupOffset(group);
        bytes::store_i32(g, dop::kFillColour, Word(record, DrawKindItemOffset(block, kColour), 2));
        bytes::store_i32(g, dop::kFillPattern, Word(record, DrawKindItemOffset(block, kPattern), 0));
        bytes::store_i32(g, dop::kColourMode, Word(record, DrawKindItemOffset(block, kColourMode), 0));
        g[dop::kUpperField] = static_cast<uint8_t>(Word(record, DrawKindItemOffset(block, kUpperField), 0));
        g[dop::kLowerField] = static_cast<uint8_t>(Word(record, DrawKindItemOffset(block, kLowerField), 0));
        const int32_t upperColour = Word(record, DrawKindItemOffset(block, kUpperFont), 2);
        const int32_t lowerColour = Word(record, DrawKindItemOffset(block, kLowerFont), 2);
        bytes::store_i32(g, dop::kUpperTextColour, upperColour);
        bytes::store_i32(g, dop::kFontColour1, upperColour);
        bytes::store_i32(g, dop::kLowerTextColour, lowerColour);
        bytes::store_i32(g, dop::kFontColour2, lowerColour);
        for (int32_t field = 0; field < 4; ++field)
            bytes::store_i32(g, static_cast<size_t>(dop::kStatusField1 + field * 4), Word(record, DrawKindItemOffset(block, kStatus1 + field), 0));
    }
    if (fonts) MakeGroupFonts(header, fonts, block, deleteOldFonts);
}

HGLOBAL EnsureBuffer(int32_t index) {
    if (!DrawOptionBuffer(index)) AllocDrawOptionBuffers();
    return DrawOptionBuffer(index);
}

}  // namespace

void SetDrawOptionDiagramHooks(const DrawOptionDiagramHooks& hooks) { DrawHooks() = hooks; }
bool IsDrawOptionDiagramHooksInstalled() { return DrawHooks().markChanged && DrawHooks().showToolboxButtons; }

void ShowDrawOptionToolbox(uint8_t processKind) {
    if (DrawHooks().showToolboxButtons) DrawHooks().showToolboxButtons(processKind);
}

namespace {

// A set whose field fonts (11 to 26) went missing keeps working: they are stored anew from the font
// table as it stands, under new ids that the set's font items then name. A missing one of the first
// ten fails the load.
int32_t RestoreDrawOptionFonts(OptionSetBuffers& buffers, int32_t font) {
    constexpr int32_t kFirstFieldFont = 10;
    if (font < kFirstFieldFont) return 1;
    return StoreOptionFontsAnew(buffers, kFirstFieldFont, kDrawOptionFontCount - 1);
}

}  // namespace

OptionSetBuffers DrawOptionSetBuffers(uint8_t* record, uint8_t* fonts) {
    OptionSetBuffers b;
    b.block = record;
    b.blockSize = kDrawOptionRecordBytes;
    b.fonts = fonts;
    b.fontCount = kDrawOptionFontCount;
    b.setNumberOffset = kDrawSetNumber;
    b.nameOffset = kDrawSetName;
    b.readFontId = ReadDrawFontId;
    b.writeFontId = WriteDrawFontId;
    b.restoreMissingFont = RestoreDrawOptionFonts;
    return b;
}

void SetDefaultDrawOptions(uint8_t* record, uint8_t* fonts) {
    SetItem(record, DrawGeneralItemOffset(kMarkedLine), 0, 2, static_cast<int32_t>(RGB(255, 0, 0)));
    SetItem(record, DrawGeneralItemOffset(kUnmarkedLine), 0, 2, static_cast<int32_t>(RGB(0, 0, 255)));
    SetItem(record, DrawGeneralItemOffset(kGridLine), 0, 1, static_cast<int32_t>(RGB(192, 192, 192)));
    SetWord(record, DrawGeneralItemOffset(kToolbox), 0, kToolboxTop);
    SetWord(record, DrawGeneralItemOffset(kToolbox), 2, static_cast<int32_t>(RGB(255, 255, 255)));
    SetWord(record, DrawGeneralItemOffset(kStatusBar), 0, 1);
    SetWord(record, DrawGeneralItemOffset(kArrowhead), 0, 1);
    SetWord(record, DrawGeneralItemOffset(kAllocation), 0, 1);
    SetWord(record, DrawGeneralItemOffset(kDescendant), 2, static_cast<int32_t>(RGB(192, 192, 192)));
    for (int32_t block = 0; block < kDrawOptionKindBlocks; ++block) {
        const DrawKindDefaults& k = kDrawKinds[block];
        SetWord(record, DrawKindItemOffset(block, kColour), 2, static_cast<int32_t>(k.fill));
        SetWord(record, DrawKindItemOffset(block, kPattern), 0, 10);
        SetWord(record, DrawKindItemOffset(block, kPattern), 2, static_cast<int32_t>(k.fill));
        SetWord(record, DrawKindItemOffset(block, kColourMode), 0, 0);
        // The external block's upper field names the process kind in the defaults; loading and
        // set-up give every block its own kind.
        SetItem(record, DrawKindItemOffset(block, kUpperField), k.upper, block == 3 ? 4 : k.kind, 0);
        SetItem(record, DrawKindItemOffset(block, kLowerField), k.lower, k.kind, 0);
        SetWord(record, DrawKindItemOffset(block, kUpperFont), 2, 0);
        SetWord(record, DrawKindItemOffset(block, kLowerFont), 2, block == 5 ? static_cast<int32_t>(RGB(128, 0, 64)) : 0);
        for (int32_t field = 0; field < 4; ++field)
            SetItem(record, DrawKindItemOffset(block, kStatus1 + field), field == 0 ? k.status1 : 0, k.kind, 0);
    }
    for (int32_t font = 0; font < kDrawOptionFontCount; ++font) DefaultFont(fonts + static_cast<size_t>(font) * kDrawFontBytes);
    // A loaded set takes its field colours from its fonts, so each font carries its item's colour:
    // with a black font the decision's maroon labels turned black once the stored set was read back.
    for (int32_t font = 0; font < 2 * kDrawOptionKindBlocks; ++font)
        bytes::store_i32(fonts + static_cast<size_t>(font) * kDrawFontBytes, kDrawFontColour, Word(record, FontItemOffset(font), 2));
    for (int32_t block = 0; block < kDrawOptionKindBlocks; ++block) {
        SetItem(record, DrawKindItemOffset(block, kUpperFont), 2 * block, 0, Word(record, DrawKindItemOffset(block, kUpperFont), 2));
        SetItem(record, DrawKindItemOffset(block, kLowerFont), 2 * block + 1, 0, Word(record, DrawKindItemOffset(block, kLowerFont), 2));
    }
}

void SetDrawOptionFontIndexes(uint8_t* record) {
    for (int32_t block = 0; block < kDrawOptionKindBlocks; ++block) {
        for (int32_t item : {int32_t{kUpperField}, int32_t{kLowerField}, kStatus1 + 0, kStatus1 + 1, kStatus1 + 2, kStatus1 + 3})
            SetWord(record, DrawKindItemOffset(block, item), 1, kDrawKinds[block].kind);
        SetWord(record, DrawKindItemOffset(block, kUpperFont), 0, 2 * block);
        SetWord(record, DrawKindItemOffset(block, kLowerFont), 0, 2 * block + 1);
    }
}

int32_t LoadDrawOptionSet(int32_t set, uint8_t* record, uint8_t* fonts, bool withFonts) {
    OptionSetBuffers b = DrawOptionSetBuffers(record, fonts);
    if (!withFonts) b.fontCount = 0;
    const int32_t status = LoadOptionSet(option_set_kind::Drawing, set, b);
    if (status != 0) return status;
    if (withFonts)
        for (int32_t font = 0; font < kDrawOptionFontCount; ++font)
            SetWord(record, FontItemOffset(font), 2, bytes::load_i32(fonts + static_cast<size_t>(font) * kDrawFontBytes, kDrawFontColour));
    SetDrawOptionFontIndexes(record);
    return 0;
}

int32_t ApplyDrawOptions(DrawApplyMode mode, const uint8_t* record, const uint8_t* fonts) {
    CurrentDiagramRecords diagram;
    uint8_t* header = diagram.header();
    if (!header || !record) return 1;
    const int32_t toolbox = Word(record, DrawGeneralItemOffset(kToolbox), 0);
    if (mode != DrawApplyMode::NewProcess) MoveForToolbox(diagram, header[dop::kToolboxPlacement], toolbox);
    header[dop::kToolboxPlacement] = static_cast<uint8_t>(toolbox);
    CopyPen(header, record, kMarkedLine, dop::kMarkedLineStyle, dop::kMarkedLineWidth, dop::kMarkedLineColour);
    CopyPen(header, record, kUnmarkedLine, dop::kUnmarkedLineStyle, dop::kUnmarkedLineWidth, dop::kUnmarkedLineColour);
    CopyPen(header, record, kGridLine, dop::kGridLineStyle, dop::kGridLineWidth, dop::kGridLineColour);
    bytes::store_i32(header, dop::kBackgroundColour, Word(record, DrawGeneralItemOffset(kToolbox), 2));
    header[dop::kShowStatusBox] = static_cast<uint8_t>(Word(record, DrawGeneralItemOffset(kStatusBar), 0) != 0);
    header[dop::kShowArrowheads] = static_cast<uint8_t>(Word(record, DrawGeneralItemOffset(kArrowhead), 0) != 0);
    header[dop::kPresetOption] = static_cast<uint8_t>(Word(record, DrawGeneralItemOffset(kAllocation), 0) != 0);
    bytes::store_i32(header + dop::GroupOffset(7), dop::kFillColour, Word(record, DrawGeneralItemOffset(kDescendant), 2));
    // An opened process's groups hold the font handles of the session that saved it: they name
    // nothing of this one, or another window's font, and are only written over.
    const bool deleteOld = mode == DrawApplyMode::DialogApply;
    for (int32_t block = 0; block < kDrawOptionKindBlocks; ++block) CopyKindBlock(header, record, fonts, block, deleteOld);
    bytes::store_i32(header, dop::kOptionSetKey, Word(record, kDrawSetNumber, 0));
    if (mode == DrawApplyMode::DialogApply && DrawHooks().markChanged) DrawHooks().markChanged(GetProcessViewWindow(CurrentProcessId()));
    return 0;
}

int32_t CurrentDiagramOptionSet() {
    CurrentDiagramRecords diagram;
    return diagram.header() ? bytes::load_i32(diagram.header(), dop::kOptionSetKey) : 0;
}

DrawOptionWork::DrawOptionWork() {
    HGLOBAL r = EnsureBuffer(0);
    HGLOBAL f = EnsureBuffer(1);
    if (!r || !f) return;
    record = static_cast<uint8_t*>(GlobalLock(r));
    fonts = static_cast<uint8_t*>(GlobalLock(f));
}

DrawOptionWork::~DrawOptionWork() {
    if (record) GlobalUnlock(DrawOptionBuffer(0));
    if (fonts) GlobalUnlock(DrawOptionBuffer(1));
}

namespace {

constexpr int32_t kDrawDefaultSet = 1;

// The option tables are in memory: an organisation is open and its view tables loaded. The
// loaders do not load the view file themselves, so that opening a window never writes sets into
// a view file that nothing else had read.
bool OptionTablesReachable() {
    return Organisation().open && OptionTablesLoaded();
}

// Set 1 into the working buffers; when it is missing, the defaults, stored as set 1 under `name`
// unless the organisation is read-only.
void LoadOrStoreSetOne(const DrawOptionWork& work, bool withFonts, const char* name) {
    if (LoadDrawOptionSet(kDrawDefaultSet, work.record, work.fonts, withFonts) == 0) return;
    SetDefaultDrawOptions(work.record, work.fonts);
    bytes::store_i32(work.record, kDrawSetNumber, kDrawDefaultSet);
    std::memset(work.record + kDrawSetName, 0, static_cast<size_t>(kOptionSetNameChars));
    std::strncpy(reinterpret_cast<char*>(work.record + kDrawSetName), name, static_cast<size_t>(kOptionSetNameChars - 1));
    if (Organisation().readOnly) return;
    OptionCounters counters;
    if (ScanOptionCounters(option_set_kind::Drawing, counters) != 0) return;
    OptionSetBuffers b = DrawOptionSetBuffers(work.record, work.fonts);
    // A set 1 that is there but cannot be read (a font record gone) is replaced, never doubled.
    // Written at once, as the dialog does: kept only in memory, the organisation reopened or the
    // program started again would find the set's chunks without its fonts, or no set at all.
    if (ReplaceOptionSet(option_set_kind::Drawing, kDrawDefaultSet, b, counters) == 0) WriteBackOptionTables();
}

// Without an organisation's option tables there is no set to apply: the diagram keeps its own
// defaults, of which only the background is left to the option set (white).
void ApplyBuiltInDefaults() {
    CurrentDiagramRecords diagram;
    if (diagram.header()) bytes::store_u32(diagram.header(), dop::kBackgroundColour, RGB(255, 255, 255));
}

}  // namespace

void InitDrawOptionsForNewProcess() {
    DrawOptionWork work;
    if (!work.ok()) return;
    if (!OptionTablesReachable()) return ApplyBuiltInDefaults();
    LoadOrStoreSetOne(work, false, "default");
    ApplyDrawOptions(DrawApplyMode::NewProcess, work.record, work.fonts);
}

void ApplyDrawOptionsToDiagram() {
    DrawOptionWork work;
    if (!work.ok()) return;
    if (!OptionTablesReachable()) return ApplyBuiltInDefaults();
    LoadOrStoreSetOne(work, true, "Default");
    // A new window's options are no edit of the user's: the changed mark stays as it was.
    ApplyDrawOptions(DrawApplyMode::NewWindow, work.record, work.fonts);
}

namespace {

// An opened process without option tables keeps its colours; the font numbers it was saved with
// name nothing of this session, so its groups get the built-in fonts.
void MakeBuiltInFonts(const DrawOptionWork& work) {
    CurrentDiagramRecords diagram;
    if (!diagram.header()) return;
    SetDefaultDrawOptions(work.record, work.fonts);
    for (int32_t block = 0; block < kDrawOptionKindBlocks; ++block) MakeGroupFonts(diagram.header(), work.fonts, block, false);
}

}  // namespace

void ApplyDrawOptionFonts() {
    DrawOptionWork work;
    if (!work.ok()) return;
    if (!OptionTablesReachable()) {
        ApplyBuiltInDefaults();
        return MakeBuiltInFonts(work);
    }
    const int32_t applied = CurrentDiagramOptionSet();
    // A set deleted since it was applied gives way to set 1, a missing set 1 to the defaults: the
    // groups hold the font numbers of the session that saved the process, which are never drawn with.
    if (LoadDrawOptionSet(applied, work.record, work.fonts, true) != 0) LoadOrStoreSetOne(work, true, "Default");
    ApplyDrawOptions(DrawApplyMode::OpenedProcess, work.record, work.fonts);
}
