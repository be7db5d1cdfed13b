// The table of open processes (255 slots) and the current-process switch. The repository has one
// table directory, so the process tables (kinds 'p' and 'd') show the records of one process at a
// time; each open process keeps its tables' directory entries and index places, the diagram
// editor's per-process values, a copy of its process record and its notes in its control block,
// and the switch copies these in and out. Records never move: each open process keeps its own
// record blocks and indexes, only the directory's view of them changes.
#pragma once

#include "app/store/repo_state.h"
#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kProcessSlotCount = 255;
constexpr int32_t kFirstProcessId = 1;
constexpr int32_t kLastProcessId = 31999;
constexpr int32_t kProcessRecordSize = 734;   // table 45
constexpr int32_t kProcessHeaderSize = 421;   // table 13, one record

// The process tables that the switch and the process file handle.
constexpr int32_t kProcessHeaderTable = 13;
constexpr int32_t kDiagramTable = 14;
constexpr int32_t kProcessListTable = 45;

// Which level of its diagram a diagram window shows and which element it is editing.
struct LevelState {
    int16_t levelDepth = 1;          // 1 the top level is shown, 2 the inner level of a container
    int32_t currentLevel = 0;        // element id of the element whose inner level is shown
    int32_t hitElementId = 0;        // element last pressed with the pointer
    int32_t editIndex = -1;          // array index of the element being edited
    uint32_t editObjectRef = 0;      // that element's object reference
    int32_t containerObjectRef = 0;  // the container's object reference on an inner level
};

// The diagram editor's values of one process that travel with the switch: its element count (the
// live count of table 14), the last connector, the selection, the tool and level shown, its windows
// and the values it shows.
struct DiagramState {
    int32_t elementCount = 0;
    int32_t lastConnector = 34;   // 34 when the diagram has no connector
    int32_t selectedIndex = -1;   // -1 when nothing is selected
    uint8_t tool = 0;             // 0 the pointer
    LevelState level;
    HWND processWindow = 0;
    HWND viewWindow = 0;          // the process's diagram window, read by GetProcessViewWindow
    HWND toolboxWindow = 0;
    HWND statusBoxWindow = 0;
    int32_t viewValue = 0;
};

// What the diagram editor shows of the current process: byte 541 and the stamps at 496 and 511 of
// its process record.
struct DiagramDisplayedValues {
    uint8_t flag = 0;
    std::string createdStamp;
    std::string secondStamp;
};

class ProcessActionLog;

// The snapshot of the process tables that an undo puts back: one directory entry per kind-'p'
// table and table 14, each with a private copy of its records, and the diagram state.
struct UndoSnapshot {
    bool allocated = false;
    struct Table {
        int32_t table = 0;
        RepoTableEntry entry;
        std::vector<uint8_t> records;
    };
    std::vector<Table> tables;
    DiagramState diagram;
};

// What a redo puts back: the state an undo took away, and the state the undo left, which must still
// be there (an edit that the log does not record may have changed it since).
struct RedoStep {
    UndoSnapshot before;
    UndoSnapshot after;
};

// One list of the control block: the process's change list and a second of the same shape.
struct ProcessChangeList {
    std::vector<int32_t> entries;
};

struct ProcessControlBlock {
    std::vector<RepoTableEntry> savedEntries;    // one per 'p' or 'd' table, in table order
    std::vector<RepoIndexPlaces> savedIndexes;   // the 16 index places of each of those tables
    UndoSnapshot undo;
    // The undos that can be redone, the newest last; a new edit empties the list.
    std::vector<RedoStep> redo;
    DiagramState diagram;
    DiagramState undoDiagram;
    std::array<uint8_t, kProcessRecordSize> processRecord{};
    std::string processFile;                     // the file last read from or written to
    HWND viewWindow = 0;
    HWND dialog = 0;
    std::unique_ptr<ProcessActionLog> actionLog;
    std::vector<char> notes = std::vector<char>(10, 0);  // the notes text and its terminating NUL
    int32_t notesLength = 0;
    ProcessChangeList changes;
    ProcessChangeList secondList;

    ProcessControlBlock();
    ~ProcessControlBlock();
};

namespace slot_state {
constexpr char Free = 0;
constexpr char New = 'N';     // never saved
constexpr char Opened = 'O';  // read from or saved to its file
}  // namespace slot_state

struct ProcessSlot {
    int32_t id = 0;
    char state = slot_state::Free;
    uint8_t writable = 0;
    HWND window = 0;
    std::unique_ptr<ProcessControlBlock> block;
    uint8_t busy = 0;  // an undo replays actions: the recorder ignores what it produces
};

// The switch's state. States: no slot table (no organisation) -> slot table allocated with the
// organisation -> freed when it closes. While allocated, currentId is 0 or the id of an open
// process whose tables the directory shows; every other open process's tables live only in its
// control block.
struct ProcessSlotsState {
    bool allocated = false;
    std::vector<ProcessSlot> slots;
    int32_t currentId = 0;
    int32_t openCount = 0;
    int32_t processBeingOpened = 0;  // the slot index SetProcessWindow fills, -1 when none
    uint8_t currentWritable = 0;
    int32_t currentKind = 0;
    DiagramState currentDiagram;         // the diagram editor's values of the current process
    DiagramDisplayedValues displayed;
};

ProcessSlotsState& ProcessSlots();
// Closes every open process's tables, frees the slot table and forgets the current process.
void ResetProcessSlotsForTests();

// The 'p' and 'd' tables in table order.
std::vector<int32_t> ProcessTableNumbers();
// Closes the tables of the current process in the directory and drops their indexes.
void CloseDirectoryProcessTables();

bool AllocProcessSlotTable();
// Frees every slot's control block (the records of processes that are not current with it).
void FreeProcessSlotTable();

int32_t CurrentProcessId();
int32_t SelectCurrentProcess(int32_t id);
int32_t SwapOutProcess(int32_t id);
int32_t SwapInProcess(int32_t id);
int32_t FindProcessSlot(int32_t id);
int32_t FindFreeProcessSlot();
int32_t AllocProcessControlBlock(int32_t slot);
void FreeProcessControlBlock(int32_t slot);
// The slot's control block, or null when the slot is out of range or has none.
ProcessControlBlock* ProcessBlock(int32_t slot);
ProcessControlBlock* ProcessBlockOf(int32_t id);

int32_t ListOpenProcessIds(HGLOBAL* out);
int32_t ListOpenProcessWindows(HGLOBAL* out);
HWND GetProcessWindow(int32_t id);
void SetProcessWindow(HWND window);
HWND GetProcessViewWindow(int32_t id);
void StoreProcessWindows();
HWND GetProcessObjectRef(int32_t id);
void ClearProcessObjectRef(HWND window);
HWND GetProcessDialogRef(int32_t id);
void SetProcessDialogRef(int32_t id, HWND dialog);
void ClearProcessDialogRef(HWND dialog);
int32_t AnyProcessDialogOpen();
char GetProcessSlotState(int32_t id);
uint8_t IsProcessWritable(int32_t id);
int32_t CheckProcessSlots();
// Another open process (not `id`) whose 236-byte name equals `name` exactly; 0 when none.
int32_t FindOpenProcessByName(const char* name, int32_t id);

// The diagram editor's values of the current process take the element count from the directory
// (the element array is table 14; its live count is the element count).
void CaptureCurrentDiagram();

// Appends {kind (its low byte), key} to the current process's change list; nothing when no
// process is current.
void AppendProcessChange(int32_t kind, int32_t key);
