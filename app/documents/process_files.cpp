// Process open, new and close.
//
// A process passes through: not open -> open ('O', read from its file, or 'N', new in memory) ->
// not open. Opening sets the previous current process aside first; every failure before the new
// process is registered closes whatever the attempt loaded and brings the previous process back,
// so a failed open leaves the open processes and the table directory as they were. Invariants of an
// open process: it has a slot, a control block and its own records blocks; its header (table 13)
// carries its id; its process record copy carries its id, kind and name.
#include "app/documents/process_files.h"

#include "app/base/catalogue_names.h"
#include "app/base/file_texts.h"
#include "app/base/menu_state_hook.h"
#include "app/base/number_input.h"
#include "app/base/message_boxes.h"
#include "app/documents/container_files.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/documents/record_getters.h"
#include "app/documents/stored_names.h"
#include "app/store/index_places.h"
#include "app/store/record_store.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/process.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace pr = records::process_record;
namespace ph = records::process_header;
namespace dea = records::diagram_element_array;

namespace {

// Routines run as the last steps of an opening: afterLoad when OpenProcessSteps is asked to run
// upgrades, afterCreate at the end of AddProcessSlot. A null one is skipped.
struct ProcessUpgradeHooks {
    ProcessStepsHook afterLoad = nullptr;
    ProcessStepsHook afterCreate = nullptr;
};

// The static inside the function is made on the first call, so it is ready whatever order the
// static objects of different source files are built in.
ProcessUpgradeHooks& UpgradeHooks() {
    static ProcessUpgradeHooks hooks;
    return hooks;
}

// The frame installs them each time it starts.
const win32::ResetRegistration kResetProcessUpgradeHooks([] { UpgradeHooks() = ProcessUpgradeHooks{}; });

// Installed once by the diagram editor when it is linked in; the test reset keeps it.
NewDiagramOptionsHook& NewDiagramOptions() {
    // Made on first use as well, so code that installs the hook during static initialisation finds
    // it ready.
    static NewDiagramOptionsHook hook = nullptr;
    return hook;
}

// The element array is one block of at most 65,536 bytes: a new process gets that whole block, room
// for the 1,236 elements it holds (more room would let the array pass the limit). The bytes after
// the last whole record are the spare room the array's growth rule looks for.
constexpr int32_t kElementBlockBytes = 65536;
// The division rounds down: 1,236 records of 53 bytes fill 65,508 bytes, which leaves 28 bytes at
// the end of the block.
constexpr int32_t kNewDiagramRoom = kElementBlockBytes / static_cast<int32_t>(dea::size.bytes);
// The element kind that PrepareProcessTables looks for when it sets lastConnector.
constexpr int32_t kConnectorKind = 7;

// The process tables indexed when a process is prepared, with the field of each index.
constexpr std::pair<int32_t, int32_t> kPreparedIndexes[] = {
    {13, 0}, {15, 1}, {16, 0}, {17, 0}, {46, 0}, {40, 0}, {41, 0}, {54, 0}, {55, 0}, {48, 0}, {49, 0},
};

void Message(bool show, int32_t n) {
    if (show) ShowCatalogError(0, n, 0);
}

// Closes the process tables that a failed open or a close leaves in the directory, then empties
// their directory entries.
void CloseAndSetAsideProcessTables() {
    // The tables are closed while their directory entries still describe them; emptying the
    // entries first would lose what the close works from.
    CloseDirectoryProcessTables();
    SetAsideProcessTables();
}

// Brings the process that was current before a failed open back into the directory.
void BringBack(int32_t previous) {
    // With no previous process, or when it cannot be swapped in, currentId becomes 0, so it does
    // not name a process whose tables are not in the directory.
    auto& s = ProcessSlots();
    if (previous != 0 && SwapInProcess(previous) == 0) {
        s.currentId = previous;
        return;
    }
    s.currentId = 0;
}

// Room for `capacity` records (in a block of at least `least` bytes), the spare slots chained as the
// record store chains them.
HGLOBAL NewRecordBlock(RepoTableEntry& t, int32_t capacity, int32_t live, size_t least = 10) {
    const size_t size = static_cast<size_t>(t.recordSize);
    // A table with room for no records still asks for `least` bytes, because a movable block of
    // zero bytes would have no memory to lock.
    const size_t bytes = std::max<size_t>(static_cast<size_t>(capacity) * size, least);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!block) return 0;
    t.records = block;
    t.liveCount = live;
    t.capacity = capacity;
    t.freeHead = 0;
    t.slotCount = live;
    t.fileOffset = 0;
    // Each spare slot holds in its first four bytes the one-based number of the next spare slot,
    // and the last holds 0. With 2 live records and room for 5, the third slot holds 4, the fourth
    // 5 and the fifth 0; freeHead is 3 and slotCount 5. Records under 4 bytes cannot hold a link,
    // so they get no chain and slotCount stays at the live count.
    if (t.recordSize >= 4 && capacity > live) {
        if (auto* r = static_cast<uint8_t*>(GlobalLock(block))) {
            for (int32_t i = live; i < capacity - 1; ++i) bytes::store_i32(r, static_cast<size_t>(i) * size, i + 2);
            bytes::store_i32(r, static_cast<size_t>(capacity - 1) * size, 0);
            GlobalUnlock(block);
            t.freeHead = live + 1;
            t.slotCount = capacity;
        }
    }
    return block;
}

// Every 'p' table empty, table 14 with its reserved records and room up to its block limit, a
// header with the id.
int32_t NewProcessTables(int32_t id) {
    // The directory entries are emptied here, so the process that was current must have been
    // swapped out before; AddProcessSlot does that.
    SetAsideProcessTables();
    for (int32_t table : ProcessTableNumbers()) {
        RepoTableEntry& t = *FindRepoTable(table);
        const bool diagram = table == kDiagramTable;
        // The diagram table gets the full element room from the start. The other tables use their
        // initial capacity, with a negative one taken as 0.
        const int32_t room = diagram ? kNewDiagramRoom : std::max(t.initialCapacity, 0);
        if (!NewRecordBlock(t, diagram ? std::max(room, static_cast<int32_t>(dea::reserved_records)) : 0,
                            diagram ? static_cast<int32_t>(dea::reserved_records) : 0,
                            diagram ? static_cast<size_t>(kElementBlockBytes) : 10)) {
            CloseAndSetAsideProcessTables();
            return 13;
        }
        // These tables were created with a capacity of 0, so no chain of spare slots was built and
        // slotCount is 0; their initial capacity is entered only now.
        if (!diagram) t.capacity = room;
    }
    RepoServer().process.clear();
    // The hook writes straight into the locked element block. Without one, the reserved records
    // keep the zeros they were allocated with.
    if (NewDiagramOptionsHook write = NewDiagramOptions()) {
        RepoTableEntry& diagram = *FindRepoTable(kDiagramTable);
        if (auto* elements = static_cast<uint8_t*>(GlobalLock(diagram.records))) {
            write(elements);
            GlobalUnlock(diagram.records);
        }
    }
    // WriteCurrentProcessHeader fails while table 13 has no record, so one that carries just the
    // id is added here; AddProcessSlot overwrites it with the full header later.
    records::RecordBuffer header(ph::size);
    header.set(ph::id, id);
    if (RunRepoRequest(repo_op::Add, kProcessHeaderTable, 1, 0, header.data()).status != 0) {
        CloseAndSetAsideProcessTables();
        return 13;
    }
    return 0;
}

// The common part of the three open routines, which have already checked that `id` is not open. It
// loads the tables into the directory, fills the control block, registers the slot and only then
// compares the id in the file with the one asked for. Until the slot is registered, a failure
// undoes its own steps and calls BringBack; after that, CloseProcess does the undoing. The result
// is 0, or a status of 13, 23, 30 or 33, or the one PrepareProcessTables gave.
int32_t OpenProcessSteps(int32_t id, const std::string& fileName, uint8_t* header, bool forWriting,
                         bool showMessages, bool runUpgrades) {
    auto& s = ProcessSlots();
    const std::string path = OrgStoredPath(fileName, kProcessFileNameChars);
    if (path.empty()) {
        if (showMessages) {
            std::vector<uint8_t> record(pr::size.bytes, 0);
            ReadProcessRecord(id, record.data());
            ShowRefusedNames(file_text::kProcessNotOpened, {RefusedNameLine(ProcessRecordText(record.data()), fileName)});
        }
        return 30;
    }
    // The name and the free slot are checked before the current process is swapped out, so a
    // failure up to here has nothing to undo.
    const int32_t slot = FindFreeProcessSlot();
    if (slot < 0) {
        Message(showMessages, 488);
        return 33;
    }
    const int32_t previous = s.currentId;
    if (previous != 0) SwapOutProcess(previous);

    // Opening with the access that is wanted finds a missing file, or one that cannot be written
    // when forWriting is set, before its directory is read. The handle is closed at once, so it
    // does not hold the file.
    HFILE probe = _lopen(path.c_str(), forWriting ? OF_READWRITE : OF_READ);
    if (probe == HFILE_ERROR) {
        Message(showMessages, 481);
        BringBack(previous);
        return 30;
    }
    _lclose(probe);

    if (ReadProcessFileDirectory(path) != 0) {
        Message(showMessages, 1);
        BringBack(previous);
        return 13;
    }
    // From here the tables of the new process are in the directory, so a failure must close them
    // before BringBack puts the previous ones there.
    if (AllocProcessControlBlock(slot) != 0) {
        CloseAndSetAsideProcessTables();
        Message(showMessages, 1);
        BringBack(previous);
        return 13;
    }
    if (int32_t status = PrepareProcessTables(); status != 0) {
        FreeProcessControlBlock(slot);
        CloseAndSetAsideProcessTables();
        Message(showMessages, 489);
        BringBack(previous);
        return status;
    }

    ProcessControlBlock& block = *ProcessBlock(slot);
    // A list record that cannot be read does not stop the opening. The copy is zeroed, its notes
    // key is then 0, and the notes step below is skipped.
    if (ReadProcessRecord(id, block.processRecord.data()) != 0) block.processRecord.fill(0);
    records::RecordSpan record(block.processRecord.data(), pr::size);
    block.notes.assign(10, 0);
    block.notesLength = 0;
    // notesLength leaves out the closing zero byte: a text of 5 characters gives 6 bytes in notes
    // and a length of 5. A key that yields no text is cleared in the control block's copy of the
    // record.
    if (int32_t key = record.get(pr::notes); key != 0) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(key, &length, 0);
        if (text && length > 0) {
            const std::string joined = BlockText(text);
            block.notes.assign(joined.begin(), joined.end());
            block.notes.push_back(0);
            block.notesLength = static_cast<int32_t>(joined.size());
        } else {
            record.set(pr::notes, 0);
        }
        if (text) GlobalFree(text);
    }

    // The slot must carry the id before the process is swapped out and in below, since open
    // processes are found by the id in their slot.
    ProcessSlot& entry = s.slots[static_cast<size_t>(slot)];
    entry.state = slot_state::Opened;
    entry.id = id;
    entry.writable = forWriting ? 1 : 0;
    entry.busy = 0;
    ++s.openCount;
    s.currentId = id;
    s.processBeingOpened = slot;
    block.processFile = fileName;
    block.viewWindow = 0;
    block.dialog = 0;
    SwapOutProcess(id);
    SwapInProcess(id);  // the displayed values follow the record

    std::vector<uint8_t> stored(ph::size.bytes, 0);
    ReadCurrentProcessHeader(stored.data());
    // The caller's buffer is filled before the id check, so after status 23 it holds the header of
    // the file that was turned down.
    if (header) std::memcpy(header, stored.data(), stored.size());
    // The slot is registered by now, so CloseProcess takes everything back. It leaves no process
    // current, which is why the previous one is selected again afterwards.
    if (records::RecordView(stored.data(), ph::size).get(ph::id) != id) {
        CloseProcess(id);
        Message(showMessages, 481);
        if (previous != 0) SelectCurrentProcess(previous);
        return 23;
    }
    s.currentWritable = entry.writable;
    s.currentKind = records::RecordView(stored.data(), ph::size).get(ph::process_kind);
    if (runUpgrades && UpgradeHooks().afterLoad) {
        UpgradeHooks().afterLoad();
        // The hook may have changed the header, so the caller's copy is read again.
        if (header) ReadCurrentProcessHeader(header);
    }
    return 0;
}

}  // namespace

std::string CreationStamp() {
    // Room for eight date and six time characters, each with a closing zero byte; the stamp joins
    // them without a separator, up to 14 characters.
    char date[9] = {};
    char time[7] = {};
    GetTodayDateStamp(date);
    GetDefaultStartTime(time);
    return std::string(date) + time;
}

// Works on the tables now in the directory, so it runs after they are loaded or created and before
// the process counts as open. It builds the indexes, then works out the diagram state from the
// element array. The first index that fails ends it with that status.
int32_t PrepareProcessTables() {
    for (const auto& [table, field] : kPreparedIndexes) {
        const RepoTableEntry* t = FindRepoTable(table);
        // A table that is absent or of another kind is passed over and is not an error.
        if (!t || (t->kind != 'p' && t->kind != 'd')) continue;
        int32_t status = RunRepoRequest(repo_op::IndexField, table, 0, field, nullptr).status;
        if (status != 0) return status;
    }
    RepoTableEntry* elements = FindRepoTable(kDiagramTable);
    auto& s = ProcessSlots();
    // Reset first, so that a process without a loaded element array does not keep the counts of
    // the one before it.
    s.currentDiagram = DiagramState{};
    if (!elements || !elements->loaded()) return 0;
    s.currentDiagram.elementCount = elements->liveCount;
    RecordsLock lock(elements->records);
    if (!lock.get()) return 13;
    const size_t size = static_cast<size_t>(elements->recordSize);
    // The smaller of the two counts keeps the scan within the slots of the table.
    const int32_t count = std::min(elements->liveCount, elements->slotCount);
    // The reserved records at the front are not elements and are skipped. Later matches replace
    // earlier ones: with connectors at 20 and 35, lastConnector ends as 35.
    for (int32_t i = static_cast<int32_t>(dea::reserved_records); i < count; ++i)
        if (lock.get()[static_cast<size_t>(i) * size + dea::element_kind.offset] == kConnectorKind) s.currentDiagram.lastConnector = i;
    // Byte 141 of the array (in record 2) holds a value that never outlives a session.
    if (GlobalSize(elements->records) >= 145) bytes::store_i32(lock.get(), 141, 0);
    return 0;
}

// A process that is already open gives 10 without a message even when showMessages is set;
// OpenProcessByFileName shows 487 in that case.
int32_t OpenProcess(int32_t id, uint8_t* header, bool forWriting, bool showMessages) {
    if (FindProcessSlot(id) >= 0) return 10;
    std::string fileName;
    // 0 names no process: a slot of that id could never be found again, nor closed.
    if (id == 0 || GetProcessFileName(fileName, id) != 0) {
        Message(showMessages, 486);
        return 14;
    }
    return OpenProcessSteps(id, fileName, header, forWriting, showMessages, true);
}

// Differs from OpenProcess only in that the afterLoad hook is not run.
int32_t OpenProcessForUpdate(int32_t id, uint8_t* header, bool forWriting, bool showMessages) {
    if (FindProcessSlot(id) >= 0) return 10;
    std::string fileName;
    if (id == 0 || GetProcessFileName(fileName, id) != 0) {
        Message(showMessages, 486);
        return 14;
    }
    return OpenProcessSteps(id, fileName, header, forWriting, showMessages, false);
}

int32_t OpenProcessByFileName(const std::string& fileName, uint8_t* header, bool forWriting, bool showMessages) {
    const int32_t id = FindProcessIdByFile(fileName);
    if (id == 0) {
        Message(showMessages, 486);
        return 14;
    }
    if (FindProcessSlot(id) >= 0) {
        Message(showMessages, 487);
        return 10;
    }
    // The control block keeps the name as the list holds it; the caller's spelling is used only
    // when the list gives none.
    std::string stored;
    if (GetProcessFileName(stored, id) != 0) stored = fileName;
    return OpenProcessSteps(id, stored, header, forWriting, showMessages, true);
}

// Builds a new process in memory and makes it current. The caller's header supplies values such as
// kind and name, and on success receives the finished header with the new id. The result is 33
// when no slot or id is free and 13 when the tables or the control block cannot be made; in both
// cases the previous process is current again.
int32_t AddProcessSlot(uint8_t* header) {
    auto& s = ProcessSlots();
    const int32_t slot = FindFreeProcessSlot();
    if (slot < 0) return 33;
    const int32_t previous = s.currentId;
    // The id is taken before the swap, so that running out of ids leaves the current process in
    // place.
    const int32_t id = NewProcessId();
    if (id <= 0) return 33;
    if (previous != 0) SwapOutProcess(previous);
    if (NewProcessTables(id) != 0 || PrepareProcessTables() != 0) {
        CloseAndSetAsideProcessTables();
        BringBack(previous);
        return 13;
    }
    if (AllocProcessControlBlock(slot) != 0) {
        CloseAndSetAsideProcessTables();
        BringBack(previous);
        return 13;
    }
    ProcessSlot& entry = s.slots[static_cast<size_t>(slot)];
    // This state makes MakeProcessBackupName choose the "NW." form, as there is no process file to
    // copy yet: id 7 of kind 0 gives "BTEMPNW.007".
    entry.state = slot_state::New;

    records::RecordBuffer h(ph::size);
    if (header) std::memcpy(h.data(), header, ph::size.bytes);
    // The id, the preset fields and the stamp are set after the caller's header is copied in, so
    // its own values for them are not kept.
    h.set(ph::id, id);
    h.set(ph::preset_value, ph::new_preset_value);
    h.set(ph::preset_flag, 0);
    const std::string stamp = CreationStamp();
    h.set(ph::created, stamp);

    // The process record repeats the kind, name, origin and carried value of the header.
    // UpdateProcessHeader copies the same fields again, so a field added to one place belongs in
    // the other too.
    ProcessControlBlock& block = *entry.block;
    records::RecordSpan record(block.processRecord.data(), pr::size);
    block.processRecord.fill(0);
    record.set(pr::id, id);
    record.set(pr::process_kind, h.get(ph::process_kind));
    record.set(pr::header_carried_value, h.get(ph::carried_value));
    record.set(pr::generated_from, h.get(ph::generated_from));
    std::memcpy(block.processRecord.data() + pr::name.offset, h.data() + ph::name.offset, ph::name.width);
    // Input and output start as the organisation's default structure, so the drawing check before
    // the first save finds nothing to repair.
    const int32_t defaultStructure = FindDefaultStructureKey();
    record.set(pr::first_structure, defaultStructure);
    record.set(pr::second_structure, defaultStructure);
    record.set(pr::created, stamp);
    record.set(pr::second_stamp, stamp);
    block.notes.assign(10, 0);
    block.notesLength = 0;
    // Stays empty because the process has no file yet.
    block.processFile.clear();

    entry.id = id;
    entry.writable = 1;
    entry.busy = 0;
    s.currentId = id;
    s.currentWritable = 1;
    s.currentKind = h.get(ph::process_kind);
    s.processBeingOpened = slot;
    ++s.openCount;

    // Zoom and the step marks are also fixed here, whatever the caller's header held.
    h.set(ph::zoom, ph::new_zoom);
    for (auto step : {ph::upgrade_step_1, ph::upgrade_step_2, ph::upgrade_step_3, ph::upgrade_step_4,
                      ph::upgrade_step_5, ph::upgrade_step_6, ph::upgrade_step_7})
        h.set(step, 1);
    // Replaces the record with only an id that NewProcessTables added. It has to come before the
    // swap below, which takes the displayed values from what is stored.
    WriteCurrentProcessHeader(h.data());
    SwapOutProcess(id);
    SwapInProcess(id);
    if (UpgradeHooks().afterCreate) UpgradeHooks().afterCreate();
    // Read back after the hook, so the caller sees its changes too.
    if (header) ReadCurrentProcessHeader(header);
    return 0;
}

void SetProcessUpgradeHooks(ProcessStepsHook afterLoad, ProcessStepsHook afterCreate) {
    // Both hooks are replaced together; passing null for one removes it.
    UpgradeHooks() = ProcessUpgradeHooks{afterLoad, afterCreate};
}
bool IsProcessUpgradeHooksInstalled() { return UpgradeHooks().afterLoad && UpgradeHooks().afterCreate; }

void SetNewDiagramOptionsHook(NewDiagramOptionsHook hook) { NewDiagramOptions() = hook; }
bool IsNewDiagramOptionsHookInstalled() { return NewDiagramOptions() != nullptr; }

// Closes an open process and leaves none current, even when another one was current before the
// call; a caller that needs one selects it afterwards, as OpenProcessSteps does. The result is 10
// when the process is not open or cannot be selected.
int32_t CloseProcess(int32_t id) {
    const int32_t slot = FindProcessSlot(id);
    if (slot < 0) return 10;
    // The tables closed below are the ones in the directory, so this process must be selected
    // first; otherwise the tables of another process would be closed.
    if (SelectCurrentProcess(id) != 0) return 10;
    auto& s = ProcessSlots();
    DestroyProcessActionLog(id);
    FreeUndoSnapshot(slot);
    CloseAndSetAsideProcessTables();
    FreeProcessControlBlock(slot);
    s.currentId = 0;
    // Reset only after the log, the snapshot and the control block are released, because this
    // drops the id and the block pointer from the slot.
    s.slots[static_cast<size_t>(slot)] = ProcessSlot{};
    if (s.processBeingOpened == slot) s.processBeingOpened = -1;
    // The count is kept from going below 0, and the menus are told only when the last open process
    // closes.
    if (--s.openCount <= 0) {
        s.openCount = 0;
        RequestMenuState(menu_state::NoProcessOpen);
    }
    return 0;
}

// Gives the copy held in the control block, which can differ from the list of processes while the
// process is open. `record` must have room for a whole process record.
int32_t ReadOpenProcessRecord(int32_t id, uint8_t* record) {
    const ProcessControlBlock* block = ProcessBlockOf(id);
    if (!block || !record) return 1;
    std::memcpy(record, block->processRecord.data(), block->processRecord.size());
    return 0;
}

namespace {
// The catalogue names an open process by its own record.
[[maybe_unused]] const bool kOpenProcessNamesInstalled = (SetOpenProcessRecordReader(ReadOpenProcessRecord), true);
}  // namespace

// Changes the control block's copy only; the list of processes is not written here.
int32_t WriteOpenProcessRecord(int32_t id, const uint8_t* record) {
    ProcessControlBlock* block = ProcessBlockOf(id);
    if (!block || !record) return 1;
    std::memcpy(block->processRecord.data(), record, block->processRecord.size());
    return 0;
}

int32_t MarkProcessDiagramState() {
    const int32_t id = ProcessSlots().currentId;
    std::vector<uint8_t> record(pr::size.bytes);
    if (id == 0 || ReadOpenProcessRecord(id, record.data()) != 0) return 1;
    const DiagramState& diagram = ProcessSlots().currentDiagram;
    const int32_t reserved = static_cast<int32_t>(dea::reserved_records);
    // An array with just the reserved records counts as not drawn and stores 1; one element more
    // stores 2.
    const bool drawn = diagram.elementCount > reserved || diagram.lastConnector > reserved;
    bytes::store_u8(record.data(), pr::diagram_state.offset, drawn ? 2 : 1);
    return WriteOpenProcessRecord(id, record.data());
}

// The caller owns the returned block and frees it. The extra zeroed byte ends the text, so empty
// notes give a block holding an empty string, while 0 means that the process is not open or memory
// ran out.
HGLOBAL CopyProcessNotesText(int32_t id, int32_t* length) {
    const ProcessControlBlock* block = ProcessBlockOf(id);
    if (!block) return 0;
    const size_t n = static_cast<size_t>(std::max(block->notesLength, 0));
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n + 1);
    if (!copy) return 0;
    if (auto* p = static_cast<char*>(GlobalLock(copy))) {
        std::memcpy(p, block->notes.data(), std::min(n, block->notes.size()));
        GlobalUnlock(copy);
    }
    if (length) *length = static_cast<int32_t>(n);
    return copy;
}

// Copies the text and leaves the handle with the caller. A null text or a length of 0 or less does
// not fail.
int32_t SetProcessNotesText(int32_t id, HGLOBAL text, int32_t length) {
    ProcessControlBlock* block = ProcessBlockOf(id);
    if (!block) return 1;
    const size_t want = static_cast<size_t>(std::max(length, 0));
    std::vector<char> notes(want + 1, 0);
    if (text && want > 0) {
        const auto* p = static_cast<const char*>(GlobalLock(text));
        if (p) {
            // The copy stops at the end of the block. If that has 4 bytes and the length is 6, the
            // last two stay zero and the stored length is still 6.
            std::memcpy(notes.data(), p, std::min(want, GlobalSize(text)));
            GlobalUnlock(text);
        }
    }
    block->notes = std::move(notes);
    block->notesLength = static_cast<int32_t>(want);
    return 0;
}

// The header is the first record of table 13 of whichever process is in the directory. On failure
// the result is 1 and the buffer is left as it was, so callers that ignore the result start with a
// zeroed one.
int32_t ReadCurrentProcessHeader(uint8_t* header) {
    const RepoTableEntry* t = FindRepoTable(kProcessHeaderTable);
    if (!t || !t->loaded() || t->liveCount < 1 || t->slotCount < 1 || !header) return 1;
    RecordsLock lock(t->records);
    if (!lock.get()) return 1;
    std::memcpy(header, lock.get(), std::min<size_t>(ph::size.bytes, static_cast<size_t>(t->recordSize)));
    return 0;
}

int32_t WriteCurrentProcessHeader(const uint8_t* header) {
    RepoTableEntry* t = FindRepoTable(kProcessHeaderTable);
    if (!t || !t->loaded() || t->liveCount < 1 || t->slotCount < 1 || !header) return 1;
    {
        // The inner braces release the lock before the indexes are rebuilt from the same records.
        RecordsLock lock(t->records);
        if (!lock.get()) return 1;
        std::memcpy(lock.get(), header, std::min<size_t>(ph::size.bytes, static_cast<size_t>(t->recordSize)));
    }
    // The id may have changed: the header's index is rebuilt from the record.
    return RebuildAllIndexes(kProcessHeaderTable) == 0 ? 0 : 1;
}

// Selects the process for the read and then goes back to the previous one, even when the read
// failed. If none was current before, this process stays current.
int32_t ReadProcessHeader(int32_t id, uint8_t* header) {
    const int32_t previous = CurrentProcessId();
    if (SelectCurrentProcess(id) != 0) return 1;
    int32_t status = ReadCurrentProcessHeader(header);
    if (previous != 0 && previous != id) SelectCurrentProcess(previous);
    return status;
}

// Writes the header of an open, writable process and carries its shared fields over to the record
// in the control block. Neither the process file nor the list is written here.
int32_t UpdateProcessHeader(int32_t id, const uint8_t* header) {
    const int32_t slot = FindProcessSlot(id);
    if (slot < 0 || !ProcessSlots().slots[static_cast<size_t>(slot)].writable || !header) return 1;
    const int32_t previous = CurrentProcessId();
    if (SelectCurrentProcess(id) != 0) return 1;
    // Works on a copy, so the fields put back below do not change the caller's buffer.
    records::RecordBuffer h(header, ph::size.bytes);
    // With a read-only organisation the name, the kind and the kept value stay as stored, whatever
    // the caller passed; the other fields are still taken over.
    if (Organisation().readOnly) {
        records::RecordBuffer stored(ph::size);
        ReadCurrentProcessHeader(stored.data());
        std::memcpy(h.data() + ph::name.offset, stored.data() + ph::name.offset, ph::name.width);
        h.set(ph::process_kind, stored.get(ph::process_kind));
        h.set(ph::kept_value, stored.get(ph::kept_value));
    }
    WriteCurrentProcessHeader(h.data());
    ProcessControlBlock& block = *ProcessBlock(slot);
    records::RecordSpan record(block.processRecord.data(), pr::size);
    // The id comes from the parameter and not from the header, so the record keeps the id its slot
    // is found by.
    record.set(pr::id, id);
    record.set(pr::process_kind, h.get(ph::process_kind));
    record.set(pr::header_carried_value, h.get(ph::carried_value));
    std::memcpy(block.processRecord.data() + pr::name.offset, h.data() + ph::name.offset, ph::name.width);
    record.set(pr::generated_from, h.get(ph::generated_from));
    if (previous != 0 && previous != id) SelectCurrentProcess(previous);
    return 0;
}
