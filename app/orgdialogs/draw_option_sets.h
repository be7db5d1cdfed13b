// The drawing options of process diagrams as named kind-4 option sets: the 1858-byte options record
// (8 general items and 13 kind blocks of 11 items, each item three words) with its table of 26
// fonts, their defaults, loading with the fonts' colours and the record's kind and font words
// rewritten, and the copying of a record into the drawing settings of the current process's diagram.
#pragma once

#include "app/orgdialogs/option_sets.h"
#include "platform/win32/types.h"

#include <cstdint>

constexpr int32_t kDrawOptionRecordBytes = 1858;
constexpr int32_t kDrawOptionFontCount = 26;
constexpr int32_t kDrawOptionKindBlocks = 13;

// Byte offset of item `item` (0-10) of kind block `block` (0-12), and of general item 0-7.
constexpr int32_t DrawKindItemOffset(int32_t block, int32_t item) { return 142 + block * 132 + item * 12; }
constexpr int32_t DrawGeneralItemOffset(int32_t item) { return 46 + item * 12; }

// How a record is applied: a new process (no tool box move, old fonts kept, changed mark left), a
// new window (tool box move, old fonts kept), the dialog's Apply (tool box move, old fonts deleted,
// the diagram window marked changed) and an opened process (tool box move, old fonts deleted).
enum class DrawApplyMode { NewProcess, NewWindow, DialogApply, OpenedProcess };

// Installed by the diagram editor: marks its window changed and lays out the tool box buttons.
struct DrawOptionDiagramHooks {
    void (*markChanged)(HWND diagramWindow) = nullptr;
    void (*showToolboxButtons)(uint8_t processKind) = nullptr;
};
void SetDrawOptionDiagramHooks(const DrawOptionDiagramHooks& hooks);
bool IsDrawOptionDiagramHooksInstalled();
// Lays out the tool box buttons for the process kind through the hook (nothing without it).
void ShowDrawOptionToolbox(uint8_t processKind);

OptionSetBuffers DrawOptionSetBuffers(uint8_t* record, uint8_t* fonts);
// The defaults: red, blue and silver pens, a top tool box on white, status bar, arrowheads and
// allocation marks on, the thirteen kinds' colours and fields, and 26 black 16-pixel Arial fonts.
void SetDefaultDrawOptions(uint8_t* record, uint8_t* fonts);
// Writes each kind block's object kind into its field items and its font numbers (2k upper, 2k + 1
// lower) into its font items.
void SetDrawOptionFontIndexes(uint8_t* record);
// A stored set into the record (and, with `withFonts`, into the font table, each font's colour
// copied into its font item); the kind and font words rewritten. 0 or the repository status.
int32_t LoadDrawOptionSet(int32_t set, uint8_t* record, uint8_t* fonts, bool withFonts);
// Copies the record and fonts into the drawing settings of the current process's diagram. 0, or 1
// when no diagram is open.
int32_t ApplyDrawOptions(DrawApplyMode mode, const uint8_t* record, const uint8_t* fonts);
// The option set last applied to the current process's diagram (0 none open).
int32_t CurrentDiagramOptionSet();
// The working record and font table that the dialog and the loaders share (the buffers of
// AllocDrawOptionBuffers, allocated when missing), locked while the object lives; null pointers
// when there is no memory.
class DrawOptionWork {
public:
    DrawOptionWork();
    ~DrawOptionWork();
    DrawOptionWork(const DrawOptionWork&) = delete;
    DrawOptionWork& operator=(const DrawOptionWork&) = delete;
    bool ok() const { return record && fonts; }
    uint8_t* record = nullptr;
    uint8_t* fonts = nullptr;
};
