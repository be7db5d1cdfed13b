// Process save, save under another file name, and the copy of a process under a new id.
//
// Transitions of the saved process: 'N' -> 'O' on the first successful save; 'O' stays 'O'; a
// failed write leaves the state, and the file on disk, as they were. Invariants: on disk a process
// file is always its old version or its new one, whole (the file is written to a temporary name in
// the organisation folder and renamed over it only when complete); the backups of the save exist
// only while it runs and are removed when it succeeds; a copy made by Save As gets a table-45
// record only when its file was written, and never shares a notes text with its source.
#include "app/documents/process_save.h"

#include "app/base/default_names.h"
#include "app/base/file_texts.h"
#include "app/base/message_boxes.h"
#include "app/documents/container_files.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_backups.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/documents/stored_names.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>

namespace pr = records::process_record;
namespace ph = records::process_header;

namespace {

constexpr UINT kProcessCopied = 1238;     // to the view window: the process now has the id in wParam
constexpr UINT kProcessSaving = 1239;     // to the view window: the process is about to be saved

ProcessNameEditor& NameEditor() {
    static ProcessNameEditor editor = nullptr;
    return editor;
}
// Constant-initialised, so a hook installed while the program loads is never lost.
ProcessTotalsHook g_totalsHook = nullptr;
ProcessSavedHook g_savedHook = nullptr;
ProcessDrawingCheckHook g_drawingCheckHook = nullptr;

// The hooks the frame installs at start-up go with a test reset; those installed at load stay.
void ResetFrameHooks() {
    NameEditor() = nullptr;
    g_totalsHook = nullptr;
}
const win32::ResetRegistration kResetProcessSave(ResetFrameHooks);

void ComputeTotals(int32_t id) {
    if (g_totalsHook != nullptr) g_totalsHook(id);
}

void NotifySaved(int32_t before, int32_t after) {
    if (g_savedHook != nullptr) g_savedHook(before, after);
}

// The current process's drawing, examined and repaired before it is written; what needs the user
// is summed up over the window that has the focus.
void CheckDrawing() {
    if (g_drawingCheckHook != nullptr) g_drawingCheckHook(GetFocus(), 1);
}

ProcessSlot& SlotAt(int32_t slot) { return ProcessSlots().slots[static_cast<size_t>(slot)]; }

void Notify(HWND window, UINT message, WPARAM wParam) {
    if (window && IsWindow(window)) SendMessageA(window, message, wParam, 0);
}

void ShowSaveError(const std::string& text) { ShowErrorBox(0, text.c_str(), 0, MB_OK | MB_ICONSTOP); }

// The header's creation stamp, when empty, becomes today's; the record's copy follows it.
void StampCreationDate(ProcessControlBlock& block) {
    records::RecordBuffer header(ph::size);
    if (ReadCurrentProcessHeader(header.data()) != 0) return;
    if (header.get(ph::created).empty()) {
        header.set(ph::created, CreationStamp());
        WriteCurrentProcessHeader(header.data());
    }
    records::RecordSpan record(block.processRecord.data(), pr::size);
    if (record.get(pr::created_copy).empty()) record.set(pr::created_copy, header.get(ph::created));
}

// The notes of the control block as a new movable block (the caller frees it).
HGLOBAL NotesBlock(const ProcessControlBlock& block) {
    const size_t n = static_cast<size_t>(std::max(block.notesLength, 0));
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n + 1);
    if (!text) return 0;
    if (auto* p = static_cast<char*>(GlobalLock(text))) {
        std::memcpy(p, block.notes.data(), std::min(n, block.notes.size()));
        GlobalUnlock(text);
    }
    return text;
}

// Stores the notes under a new key; 0 when they are empty or cannot be stored.
int32_t StoreNotesUnderNewKey(const ProcessControlBlock& block) {
    if (block.notesLength <= 0) return 0;
    HGLOBAL text = NotesBlock(block);
    if (!text) return 0;
    int32_t key = StoreNewLongText(&text, block.notesLength, 0);
    GlobalFree(text);
    return key;
}

// Stores the notes of a process that is being saved: replaced under their key, or under a new key
// when there is none and the notes are not empty.
void StoreNotes(ProcessControlBlock& block) {
    records::RecordSpan record(block.processRecord.data(), pr::size);
    const int32_t key = record.get(pr::notes);
    if (key != 0) {
        HGLOBAL text = NotesBlock(block);
        if (text) {
            ReplaceLongText(key, &text, block.notesLength, 0);
            GlobalFree(text);
        }
    } else {
        record.set(pr::notes, StoreNotesUnderNewKey(block));
    }
}

// The process name a new process gets from the name dialog (unless called without dialogs).
// False when the name is left empty.
bool NameNewProcess(int32_t id, bool withoutDialogs, records::RecordBuffer& header) {
    if (withoutDialogs) return true;
    char name[ph::name.width + 1] = {};
    std::memcpy(name, header.data() + ph::name.offset, ph::name.width);
    int32_t result = 0;
    if (ProcessNameEditor editor = NameEditor()) editor(0, name, &result, id);
    std::string text(name);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return false;
    header.set(ph::name, text);
    return true;
}

// After a write the process's tables live at the new file's offsets, should one be reloaded.
void TakeOffsetsOfWrittenFile(const std::string& path) {
    ContainerReader reader;
    if (!reader.open(path)) return;
    std::vector<ContainerDirEntry> directory;
    const int32_t tables = static_cast<int32_t>(ProcessTableNumbers().size());
    if (ReadContainerDirectory(reader, ContainerDirectoryOffset(reader), tables, directory) != 0) return;
    for (const ContainerDirEntry& e : directory)
        if (RepoTableEntry* t = FindRepoTable(e.table)) t->fileOffset = e.offset;
    RepoServer().process.clear();
    RepoServer().process.path = path;
}

void FinishSave(ProcessSlot& slot, const std::string& fileName) {
    TakeOffsetsOfWrittenFile(OrgStoredPath(fileName, kProcessFileNameChars));
    slot.state = slot_state::Opened;
    slot.block->processFile = fileName;
    slot.block->changes.entries.clear();
    slot.block->secondList.entries.clear();
    if (slot.block->actionLog) slot.block->actionLog->reset();
}

// The copy branch of Save As: the current process, read from its file, becomes a new process with
// a new id under `fileName`. 0, or 2 when the file could not be written (nothing is registered and
// the process stays as it was).
int32_t SaveAsCopy(int32_t slotIndex, const std::string& fileName, const std::string& processName) {
    ProcessSlot& slot = SlotAt(slotIndex);
    ProcessControlBlock& block = *slot.block;
    const OrganisationState& org = Organisation();
    const auto savedRecord = block.processRecord;
    records::RecordBuffer savedHeader(ph::size);
    ReadCurrentProcessHeader(savedHeader.data());

    // The copy's own notes text, so that changing or deleting one never touches the other's.
    records::RecordSpan record(block.processRecord.data(), pr::size);
    int32_t notesKey = 0;
    if (org.writable) {
        notesKey = StoreNotesUnderNewKey(block);
        record.set(pr::notes, notesKey);
        SaveOrgTextsTable();
    }
    const int32_t newId = NewProcessId();
    if (newId <= 0) {
        block.processRecord = savedRecord;
        if (notesKey) {
            DeleteLongText(notesKey, 0);
            SaveOrgTextsTable();
        }
        ShowCatalogError(0, 491, 0);
        return 2;
    }
    record.set(pr::id, newId);
    record.set(pr::file_name, fileName);
    records::RecordBuffer header = savedHeader;
    header.set(ph::id, newId);
    header.set(ph::name, processName);
    std::memcpy(block.processRecord.data() + pr::name.offset, header.data() + ph::name.offset, ph::name.width);
    WriteCurrentProcessHeader(header.data());

    if (WriteProcessContainer(OrgStoredPath(fileName, kProcessFileNameChars)) != 0) {
        WriteCurrentProcessHeader(savedHeader.data());
        block.processRecord = savedRecord;
        if (notesKey) {
            DeleteLongText(notesKey, 0);
            SaveOrgTextsTable();
        }
        ShowCatalogError(0, 491, 0);
        return 2;
    }
    records::RecordBuffer added(block.processRecord.data(), pr::size.bytes);
    AddProcessRecord(added.data());
    SaveProcessList();
    FinishSave(slot, fileName);
    slot.id = newId;
    ProcessSlots().currentId = newId;
    Notify(block.viewWindow, kProcessCopied, static_cast<WPARAM>(newId));
    return 0;
}

int32_t SaveUnderFileName(const std::string& fileName, const std::string& processName) {
    const OrganisationState& org = Organisation();
    const int32_t id = CurrentProcessId();
    if (org.readOnly || id == 0) return 0;
    if (!IsPlainStoredName(fileName, kProcessFileNameChars)) {
        ShowRefusedNames(file_text::kProcessNotSaved, {RefusedNameLine(file_text::kNewFileName, fileName)});
        return 2;
    }
    CheckDrawing();
    if (LacksRoomForProcessFile()) {
        const std::string text = LoadFileString(file_string::kInsufficientSpace);
        const std::string caption = LoadFileString(file_string::kSaveProcessError);
        MessageBoxA(0, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
        return 10;
    }
    RemoveProcessRecordsByFile(fileName);
    ComputeTotals(id);
    const int32_t slotIndex = FindProcessSlot(id);
    if (slotIndex < 0) {
        ShowCatalogError(0, 490, 0);
        return 10;
    }
    ProcessSlot& slot = SlotAt(slotIndex);
    ProcessControlBlock& block = *slot.block;
    Notify(block.viewWindow, kProcessSaving, 0);
    block.changes.entries.clear();
    block.secondList.entries.clear();

    if (slot.state != slot_state::New) return SaveAsCopy(slotIndex, fileName, processName);

    records::RecordBuffer header(ph::size);
    ReadCurrentProcessHeader(header.data());
    header.set(ph::name, processName);
    WriteCurrentProcessHeader(header.data());
    records::RecordSpan record(block.processRecord.data(), pr::size);
    std::memcpy(block.processRecord.data() + pr::name.offset, header.data() + ph::name.offset, ph::name.width);
    record.set(pr::file_name, fileName);
    if (WriteProcessContainer(OrgStoredPath(fileName, kProcessFileNameChars)) != 0) {
        ShowCatalogError(0, 491, 0);
        return 2;
    }
    if (org.writable) {
        record.set(pr::notes, StoreNotesUnderNewKey(block));
        SaveOrgTextsTable();
        records::RecordBuffer added(block.processRecord.data(), pr::size.bytes);
        AddProcessRecord(added.data());
        SaveProcessList();
    }
    FinishSave(slot, fileName);
    return 0;
}

}  // namespace

void SetProcessTotalsHook(ProcessTotalsHook hook) { g_totalsHook = hook; }
bool IsProcessTotalsHookInstalled() { return g_totalsHook != nullptr; }

void SetProcessSavedHook(ProcessSavedHook hook) { g_savedHook = hook; }
bool IsProcessSavedHookInstalled() { return g_savedHook != nullptr; }

void SetProcessDrawingCheckHook(ProcessDrawingCheckHook hook) { g_drawingCheckHook = hook; }
bool IsProcessDrawingCheckHookInstalled() { return g_drawingCheckHook != nullptr; }

ProcessNameEditor SetProcessNameEditor(ProcessNameEditor editor) {
    ProcessNameEditor previous = NameEditor();
    NameEditor() = editor;
    return previous;
}

namespace {

int32_t SaveProcessFile(int32_t id, bool withoutDialogs, bool refuseReadOnlyOrganisation, bool withTotals) {
    const OrganisationState& org = Organisation();
    if (refuseReadOnlyOrganisation && org.readOnly) {
        ShowSaveError(file_text::kCannotSaveProcess);
        return 100;
    }
    const int32_t slotIndex = FindProcessSlot(id);
    if (slotIndex < 0 || SelectCurrentProcess(id) != 0) {
        ShowCatalogError(0, 490, 0);
        return 10;
    }
    ProcessSlot& slot = SlotAt(slotIndex);
    ProcessControlBlock& block = *slot.block;
    CheckDrawing();
    StampCreationDate(block);
    if (withTotals) ComputeTotals(id);
    if (!slot.writable) return 1;
    if (LacksRoomForProcessFile()) {
        ShowSaveError(LoadFileString(file_string::kInsufficientSpace));
        return 10;
    }
    Notify(block.viewWindow, kProcessSaving, 0);

    records::RecordSpan record(block.processRecord.data(), pr::size);
    if (slot.state == slot_state::New) {
        records::RecordBuffer header(ph::size);
        ReadCurrentProcessHeader(header.data());
        if (!NameNewProcess(id, withoutDialogs, header)) return 1;
        // A process that has no identifier yet gets one made from its name.
        DefaultNameFrom(reinterpret_cast<const char*>(header.data() + ph::name.offset),
                        reinterpret_cast<char*>(header.data() + ph::identifier.offset));
        WriteCurrentProcessHeader(header.data());
        if (!withoutDialogs)
            std::memcpy(block.processRecord.data() + pr::name.offset, header.data() + ph::name.offset, ph::name.width);
        std::string fileName;
        if (MakeTempProcessFileName(fileName, record.get(pr::process_kind)) != 0) return 1;
        record.set(pr::file_name, fileName);
        RemoveProcessRecordsByFile(fileName);
    }
    const std::string fileName = record.get(pr::file_name);
    const std::string path = OrgStoredPath(fileName, kProcessFileNameChars);
    if (path.empty()) {
        ShowRefusedNames(file_text::kProcessNotSaved, {RefusedProcessLine(block.processRecord.data())});
        return 2;
    }

    if (org.writable) {
        StoreNotes(block);
        records::RecordBuffer image(block.processRecord.data(), pr::size.bytes);
        if (slot.state == slot_state::New)
            AddProcessRecord(image.data());
        else
            UpdateProcessRecord(image.data());
        SaveProcessList();
        SaveOrgTextsTable();
    }
    WriteProcessBackups(id, path);
    if (WriteProcessContainer(path) != 0) {
        ShowCatalogError(0, 491, 0);
        return 2;
    }
    FinishSave(slot, fileName);
    RemoveProcessBackups(id);
    if (!withoutDialogs) NotifySaved(id, id);
    return 0;
}

}  // namespace

int32_t SaveProcess(int32_t id, bool withoutDialogs) { return SaveProcessFile(id, withoutDialogs, true, true); }

int32_t SaveOpenProcess(int32_t id, bool withoutDialogs) { return SaveProcessFile(id, withoutDialogs, false, false); }

int32_t SaveProcessAsFile(const std::string& fileName, const std::string& processName) {
    const int32_t before = CurrentProcessId();
    const int32_t status = SaveUnderFileName(fileName, processName);
    if (status != 0) return status;
    NotifySaved(before, CurrentProcessId());
    return 0;
}

int32_t SaveProcessAs(const std::string& fileName, const std::string& processName) {
    const int32_t status = SaveUnderFileName(fileName, processName);
    // The window keeps its entry: only its changed mark goes.
    if (status == 0) NotifySaved(CurrentProcessId(), CurrentProcessId());
    return status;
}
