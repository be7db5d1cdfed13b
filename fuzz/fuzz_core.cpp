// The container harnesses and the set-up they share: the system data file, the organisation, its
// processes, the view file, another organisation, and the notes and long texts kept in them. The
// organisation harnesses share one started server on the generated system data file: each input
// ends with no more handles of the layer in use than the warm server had before it (so an input that
// leaves a block, window or token behind is a finding); a harness that started from a clean program
// for its own reader warms the server again. The process and other-organisation harnesses keep the
// sample organisation open from one input to the next (each on its own copy) and check after each
// that the input left it whole; the view file harness detaches the view tables after each input
// instead of starting a new program; the system data file harness starts a clean program per input,
// as the file is the server's own. The long-text
// harness keeps one read-only organisation open between inputs and checks that each input leaves
// its text tables as it found them. Needs the documents layer and what it stands on, nothing above.
#include "fuzz/fuzz_core.h"
#include "fuzz/fuzz_base.h"
#include "fuzz/fuzz_inputs.h"

#include "app/base/string_resources.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/other_org_files.h"
#include "app/documents/predefined_views.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/view_tables.h"
#include "app/store/index_places.h"
#include "app/store/record_store.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"
#include "shared/records/system_records.h"
#include "shared/records/view_records.h"
#include "shared/recordfiles/container_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

namespace ph = records::process_header;
namespace pr = records::process_record;

constexpr const char* kSampleOrganisation = "BASE.ORG";
constexpr int32_t kOrgTexts = 0;
constexpr int32_t kProcessTexts = 1;

struct FuzzState {
    bool ready = false;
    std::string sysFiles;      // the generated system data file
    std::string viewFile;      // the generated view file
    std::string processFile;   // the sample's first process
    int32_t processId = 0;
    uint64_t starts = 0;       // clean starts so far
    uint64_t textsStart = 0;   // the start under which the long-text organisation was opened
    uint64_t warmStart = 0;    // the start whose server the container harnesses share
    LiveHandleCounts warmHandles;  // what the warm server holds between inputs
    // The organisation a harness keeps open on the warm server between its inputs (the process and
    // other organisation harnesses, each on a copy of its own): its folder (empty when none is kept),
    // what its tables held and the handles in use once it was open.
    std::string keptFolder;
    std::string keptRecords;
    LiveHandleCounts keptHandles;
};

FuzzState& State() {
    static FuzzState state;
    return state;
}

void Require(bool holds, const char* what) { FuzzRequire(holds, what); }
void WriteWhole(const std::string& path, const uint8_t* data, size_t size) { FuzzWriteFile(path, data, size); }
std::string Folder(const std::string& name) { return FuzzWorkFolder(name); }

// Never destroyed: the exit handler that runs them may come after static destructors.
std::vector<void (*)()>& KeptStateEnds() {
    static std::vector<void (*)()>& ends = *new std::vector<void (*)()>;
    return ends;
}

void EndKeptState() {
    for (void (*end)() : KeptStateEnds()) end();
}

// At exit: what the harnesses keep, then the program's state, before the statics it holds blocks of.
void EndAtExit() {
    EndKeptState();
    PlatformResetForTests();
}

// A clean program on the system data file at `sysFiles`; the server starts with the first request.
void CleanStart(const std::string& sysFiles) {
    FuzzState& s = State();
    EndKeptState();
    FuzzResetPlatform();
    SetRepoSysFilesPath(sysFiles);
    SetViewFilePath(s.viewFile);
    s.keptFolder.clear();
    ++s.starts;
}

// A clean program with the server started on the generated system data file.
void CleanStartOnGeneratedFile() {
    CleanStart(State().sysFiles);
    Require(RunRepoRequest(repo_op::Start, 0, 0, 0, nullptr).status == 0, "the generated system data file starts");
}

// The organisation file at `path` rewritten with each table's room cut to its records (at least
// one): the same organisation in a few kilobytes instead of the room a new file gets. Every input
// of the container harnesses is written, read and rewritten whole, so their speed follows its size.
bool CompactOrganisationFile(const std::string& path) {
    std::string file = FuzzFileBytes(path);
    if (file.size() < static_cast<size_t>(kContainerHeaderSize)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const int32_t entries = bytes::load_i32(bytes, 8);
    if (entries <= 0 || static_cast<size_t>(kContainerHeaderSize) + static_cast<size_t>(entries) * kContainerDirEntrySize > file.size())
        return false;
    std::vector<ContainerTableRoom> rooms;
    for (int32_t i = 0; i < entries; ++i) {
        const ContainerDirEntry e = LoadDirEntry(bytes + kContainerHeaderSize + static_cast<size_t>(i) * kContainerDirEntrySize);
        const size_t recordBytes = static_cast<size_t>(e.count) * static_cast<size_t>(e.recordSize);
        if (e.count < 0 || e.recordSize <= 0 || e.offset < 0 || static_cast<size_t>(e.offset) + recordBytes > file.size())
            return false;
        rooms.push_back({e.table, e.recordSize, e.count, std::max(e.count, 1), bytes + e.offset, recordBytes});
    }
    const std::vector<uint8_t> compact = BuildContainerFile(rooms, bytes::load_i32(bytes, 4));
    if (compact.empty()) return false;
    WriteWhole(path, compact.data(), compact.size());
    return true;
}

// An organisation of two saved processes with elements and notes, made as the program makes one.
bool MakeSampleOrganisation(const std::string& folder) {
    struct Plan {
        const char* name;
        const char* notes;
        std::vector<std::pair<int32_t, const char*>> elements;
    };
    const Plan plans[] = {
        {"Order Handling", "Orders are handled the day they arrive.", {{1, "Take order"}, {2, "Ship goods"}}},
        {"Invoice Run", "Invoices go out at the end of each month.", {{1, "Send invoices"}}},
    };
    if (CreateOrganization(folder, kSampleOrganisation) != 0) return false;
    for (const Plan& plan : plans) {
        records::RecordBuffer header(ph::size);
        header.set(ph::name, plan.name);
        header.set(ph::process_kind, uint8_t{3});
        if (AddProcessSlot(header.data()) != 0) return false;
        const int32_t id = header.get(ph::id);
        for (const auto& [key, name] : plan.elements) {
            namespace el = records::element_record;
            namespace de = records::diagram_element_array;
            records::RecordBuffer element(el::size);
            element.set(el::key, key);
            element.set(el::name, name);
            element.set(el::kind, uint8_t{1});
            records::RecordBuffer shape(de::size);
            shape.set(de::x1, 100 * key);
            shape.set(de::element_kind, uint8_t{1});
            shape.set(de::object_id, static_cast<int16_t>(key));
            if (RunRepoRequest(repo_op::Add, el::table.number, 1, 1, element.data()).status != 0 ||
                RunRepoRequest(repo_op::Add, de::table.number, 1, 0, shape.data()).status != 0)
                return false;
        }
        HGLOBAL notes = NewTextBlock(plan.notes);
        SetProcessNotesText(id, notes, static_cast<int32_t>(std::strlen(plan.notes)));
        GlobalFree(notes);
        if (SaveProcess(id, true) != 0) return false;
        std::vector<uint8_t> record(pr::size.bytes, 0);
        ReadOpenProcessRecord(id, record.data());
        if (State().processId == 0) {
            State().processId = id;
            State().processFile = records::RecordView(record.data(), pr::size).get(pr::file_name);
        }
        if (CloseProcess(id) != 0) return false;
    }
    return CloseOrganization() == 0 && CompactOrganisationFile(folder + kSampleOrganisation);
}

// A copy of the sample organisation's folder for one harness.
std::string SampleCopy(const std::string& name) {
    const std::string folder = Folder(name);
    fs::copy(FuzzSampleFolder(), folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return folder;
}

// The shared server, started once: with the sample organisation opened and closed once, so the
// handles counted are those every later input starts and must end with. The message catalogue stays
// loaded, as in a running program that has shown messages, rather than being read and indexed
// again for each message an input makes. An organisation another harness kept open is closed.
void WarmServer() {
    FuzzState& s = State();
    if (s.warmStart == s.starts && s.starts != 0) {
        if (Organisation().open) CloseOrganization();
        s.keptFolder.clear();
        return;
    }
    CleanStartOnGeneratedFile();
    Require(LockRepoTable(records::message_table::table.number, records::message_table::number_index) != repo_lock::Failed,
            "the message catalogue loads");
    static const std::string folder = SampleCopy("warm");
    Require(OpenOrganization(folder, kSampleOrganisation, false) == 0, "the sample organisation opens");
    CloseOrganization();
    s.warmStart = s.starts;
    s.warmHandles = CountLiveHandles();
}

// The end of a container input: nothing open, nothing of the layer left behind.
void EndWarmInput() {
    if (Organisation().open) CloseOrganization();
    State().keptFolder.clear();
    FuzzRequireNoMoreHandlesThan(State().warmHandles);
}

// ---- The harnesses ----

int RunSysFiles(const uint8_t* data, size_t size) {
    const std::string folder = Folder("sysfiles");
    WriteWhole(folder + "sysfiles.dat", data, size);
    CleanStart(folder + "sysfiles.dat");
    const int status = RunRepoRequest(repo_op::Start, 0, 0, 0, nullptr).status;
    if (status == 0) {
        // A new organisation takes rooms and default records from the file; the views its tables.
        if (CreateOrganization(folder, "NEW.ORG") == 0) CloseOrganization();
        std::error_code ignored;
        fs::remove(folder + "NEW.ORG", ignored);
        if (LoadViewTables() == 0) CloseViewTables();
    }
    RunRepoRequest(repo_op::Stop, 0, 0, 0, nullptr);
    return status;
}

// A file name that keeps to the organisation's folder: the harness opens nothing outside it.
bool BareFileName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

int RunOrganisation(const uint8_t* data, size_t size) {
    static const std::string folder = SampleCopy("organisation");
    WarmServer();
    WriteWhole(folder + "FUZZ.ORG", data, size);
    const int status = OpenOrganization(folder, "FUZZ.ORG", true);
    if (status == 0) {
        std::vector<ProcessRecordImage> processes;
        ReadAllProcessRecords(processes);
        int opened = 0;
        for (const ProcessRecordImage& r : processes) {
            records::RecordView record(r.data(), pr::size);
            if (!BareFileName(record.get(pr::file_name)) || ++opened > 3) continue;
            if (OpenProcess(record.get(pr::id), nullptr, false, true) == 0) CloseProcess(record.get(pr::id));
        }
        CloseOrganization();
    }
    EndWarmInput();
    return status;
}

// Every live record of every organisation table, with the table's number and count: the open
// organisation whole, as the server holds it.
std::string OrganisationRecords() {
    std::string all;
    const RepoServerState& server = RepoServer();
    for (size_t n = 0; n < server.tables.size(); ++n) {
        const RepoTableEntry& t = server.tables[n];
        if (t.kind != 'c' || !t.loaded()) continue;
        RecordsLock lock(t.records);
        Require(lock.get() != nullptr, "an organisation table's records can be locked");
        const std::vector<int32_t> live = LiveSlots(t, lock.get(), false);
        all += std::to_string(n) + ":" + std::to_string(t.liveCount) + ":" + std::to_string(live.size()) + ";";
        for (int32_t slot : live)
            all.append(reinterpret_cast<const char*>(lock.get()) + static_cast<size_t>(slot) * static_cast<size_t>(t.recordSize),
                       static_cast<size_t>(t.recordSize));
    }
    return all;
}

// No table of a process or its diagram is loaded: the process closed whole.
bool NoProcessTableLoaded() {
    for (const RepoTableEntry& t : RepoServer().tables)
        if ((t.kind == 'p' || t.kind == 'd') && t.loaded()) return false;
    return true;
}

// The sample organisation copied to `folder`, opened read-only on the warm server and kept open for
// the harness's next inputs. True when it was opened now: the caller then runs what a first input
// makes and later ones reuse, and calls KeepOrganisationAsItIs.
bool OpenKeptOrganisation(const std::string& folder) {
    FuzzState& s = State();
    if (s.keptFolder == folder && s.warmStart == s.starts && s.starts != 0 && Organisation().open) return false;
    WarmServer();
    Require(OpenOrganization(folder, kSampleOrganisation, false) == 0, "the sample organisation opens");
    return true;
}

// The kept organisation's state now is the one each later input must leave.
void KeepOrganisationAsItIs(const std::string& folder) {
    FuzzState& s = State();
    s.keptRecords = OrganisationRecords();
    s.keptHandles = CountLiveHandles();
    s.keptFolder = folder;
}

// The end of an input on the kept organisation: still open, every table as it was, no process table
// loaded and no more handles in use than before.
void RequireKeptOrganisationWhole() {
    FuzzState& s = State();
    Require(Organisation().open, "the organisation stays open after an input");
    Require(NoProcessTableLoaded(), "an input leaves no process table loaded");
    Require(OrganisationRecords() == s.keptRecords, "an input leaves the organisation as it found it");
    FuzzRequireNoMoreHandlesThan(s.keptHandles);
}

int RunProcess(const uint8_t* data, size_t size) {
    static const std::string folder = SampleCopy("process");
    FuzzState& s = State();
    if (OpenKeptOrganisation(folder)) {
        // The sample's first process opened and closed once from its own file.
        fs::copy_file(FuzzSampleFolder() + s.processFile, folder + s.processFile, fs::copy_options::overwrite_existing);
        Require(OpenProcess(s.processId, nullptr, false, true) == 0, "the sample process opens");
        CloseProcess(s.processId);
        KeepOrganisationAsItIs(folder);
    }
    WriteWhole(folder + s.processFile, data, size);
    // Read-only: the input is only read, and the organisation beside it never changes.
    uint8_t header[ph::size.bytes] = {};
    const int status = OpenProcess(s.processId, header, false, true);
    if (status == 0) CloseProcess(s.processId);
    RequireKeptOrganisationWhole();
    return status;
}

// The slots of a block ReadContainerTable read, the padding slots left out.
std::vector<std::vector<uint8_t>> BlockRecords(HGLOBAL block, int32_t table, int32_t count, int32_t recordSize) {
    std::vector<std::vector<uint8_t>> records;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    Require(p != nullptr, "a table's block can be locked");
    const bool padded = static_cast<int64_t>(count) * recordSize > 65536 && table != 51;
    for (int32_t slot = 0; slot < count; ++slot) {
        if (padded && IsPaddingSlot(slot, recordSize)) continue;
        const uint8_t* at = p + static_cast<size_t>(slot) * static_cast<size_t>(recordSize);
        records.emplace_back(at, at + recordSize);
    }
    GlobalUnlock(block);
    return records;
}

// Another organisation's file read as an import reads its source, every table from one open; the
// process list (laid out around the 64 KB boundaries) and the bitmap library (always flat) also
// read alone as blocks, which must hold the same records. 0 when its process table could be read,
// else 1.
int ReadAsOtherOrganisation(const std::string& path) {
    std::map<int32_t, std::vector<std::vector<uint8_t>>> tables;
    const bool read = ReadAllContainerRecords(path, tables);
    Require(read || tables.empty(), "an unread file gives no table");
    for (const auto& [table, records] : tables) {
        const RepoTableEntry* t = FindRepoTable(table);
        Require(t != nullptr && t->kind == 'c', "a table read is one of the organisation file");
        for (const auto& r : records) Require(r.size() == static_cast<size_t>(t->recordSize), "each record whole");
    }
    for (int32_t table : {45, 51}) {
        int32_t count = -1;
        HGLOBAL block = ReadContainerTable(path, table, &count);
        const auto it = tables.find(table);
        if (block == 0) {
            Require(count == 0, "an unread table has no slots");
            Require(it == tables.end(), "a table read alone is read with the others");
            continue;
        }
        Require(it != tables.end(), "a table read with the others is read alone");
        const int32_t recordSize = FindRepoTable(table)->recordSize;
        Require(count >= 0 && GlobalSize(block) >= static_cast<SIZE_T>(count) * static_cast<SIZE_T>(recordSize),
                "the block holds every slot");
        Require(BlockRecords(block, table, count, recordSize) == it->second, "a table read alone holds the same records");
        GlobalFree(block);
    }
    return tables.count(45) != 0 ? 0 : 1;
}

int RunOtherOrganisation(const uint8_t* data, size_t size) {
    static const std::string folder = SampleCopy("otherorganisation");
    if (OpenKeptOrganisation(folder)) {
        Require(ReadAsOtherOrganisation(folder + kSampleOrganisation) == 0, "the sample reads as another organisation");
        KeepOrganisationAsItIs(folder);
    }
    WriteWhole(folder + "OTHER.ORG", data, size);
    const int status = ReadAsOtherOrganisation(folder + "OTHER.ORG");
    RequireKeptOrganisationWhole();
    return status;
}

// The view file detached as a new program finds it: every view table closed with all its indexes
// (closing keeps the file's), the predefined view list freed and no view file attached. The message
// catalogue, which a view load also asks for, stays loaded as the warm server keeps it.
void DetachViewFile() {
    RepoServerState& server = RepoServer();
    for (size_t n = 0; n < server.tables.size(); ++n) {
        if (server.tables[n].kind != 'v') continue;
        DropAllIndexes(static_cast<int32_t>(n));
        CloseTable(static_cast<int32_t>(n));
    }
    server.view.clear();
    FreePredefinedViewList();
}

int RunViewFile(const uint8_t* data, size_t size) {
    const std::string folder = Folder("view");
    WarmServer();
    WriteWhole(folder + "viewfils.dat", data, size);
    SetViewFilePath(folder + "viewfils.dat");
    const int status = LoadViewTables();
    if (status == 0) {
        // A view written back grows its table inside the file.
        namespace vd = records::view_definition;
        for (int i = 0; i < 30; ++i) {
            records::RecordBuffer view(vd::size);
            view.set(vd::name, "View " + std::to_string(i));
            if (RunRepoRequest(repo_op::Add, vd::table.number, 1, 0, view.data()).status != 0) break;
        }
        RunRepoRequest(repo_op::WriteBack, vd::table.number, 0, 0, nullptr);
    }
    DetachViewFile();
    SetViewFilePath(State().viewFile);
    EndWarmInput();
    return status;
}

int RunNotes(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int direction = data[0] % 3;
    const int section = (data[0] / 3) % 10 - 1;  // -1 to 8: one beyond the sections a document has
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string plain(text.c_str());  // what a block holds: up to the first zero byte

    ConvertXmlEscapes(text, direction);
    Require(ConvertXmlEscapes(ConvertXmlEscapes(plain, 0), 1) == plain, "unescaping undoes escaping");

    HGLOBAL block = NewTextBlock(text);
    Require(block != 0, "a text block");
    Require(WrapNoteSection(&block, section) == 0, "a section is wrapped");
    std::string wrapped = BlockText(block);
    std::vector<char> buffer(wrapped.begin(), wrapped.end());
    buffer.push_back('\0');
    ExtractNoteSection(buffer.data(), section);
    Require(std::string(buffer.data()) == plain, "a wrapped section is extracted whole");
    GlobalFree(block);

    // The input as a stored notes text: every section extracted from it, and from the raw text.
    HGLOBAL document = NewTextBlock(text);
    EnsureNotesXml(&document);
    const std::string stored = BlockText(document);
    GlobalFree(document);
    for (const std::string& source : {stored, plain}) {
        for (int n = kGeneralNoteSection; n <= kLastNoteSection + 1; ++n) {
            std::vector<char> copy(source.begin(), source.end());
            copy.push_back('\0');
            const int length = ExtractNoteSection(copy.data(), n);
            Require(length >= 0 && static_cast<size_t>(length) <= source.size(), "an extract is no longer than its text");
        }
    }
    HGLOBAL counted = NewTextBlock(plain);
    WrapNoteSectionLength(&counted, section);
    GlobalFree(counted);
    return 0;
}

// The organisation and process whose text tables the long-text inputs use, opened read-only: the
// texts change only in memory.
void EnsureTextsOpen() {
    FuzzState& s = State();
    static const std::string folder = SampleCopy("texts");
    if (s.textsStart == s.starts && s.starts != 0 && Organisation().open) return;
    CleanStartOnGeneratedFile();
    Require(OpenOrganization(folder, kSampleOrganisation, false) == 0, "the sample organisation opens");
    Require(OpenProcess(s.processId, nullptr, false, false) == 0, "the sample process opens");
    s.textsStart = s.starts;
}

int32_t LiveCount(int32_t table) {
    const RepoTableEntry* t = FindRepoTable(table);
    return t && t->loaded() ? t->liveCount : -1;
}

// A text read back by its key; `length` counts its terminating zero.
std::string ReadBack(int32_t key, int32_t flag) {
    int32_t length = 0;
    HGLOBAL block = ReadLongText(key, &length, flag);
    if (!block) return "<none>";
    std::string text = BlockText(block);
    GlobalFree(block);
    Require(length == static_cast<int32_t>(text.size()) + 1, "a long text's length counts its zero");
    return text;
}

void LongTextRoundTrip(const std::string& text, int32_t flag) {
    const int32_t table = flag ? kProcessTextsTable : kOrgTextsTable;
    const int32_t before = LiveCount(table);
    HGLOBAL block = NewTextBlock(text);
    const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(text.size()), flag);
    Require(key != 0, "a long text is stored");
    Require(ReadBack(key, flag) == BlockText(block), "a stored text reads back as its notes document");
    GlobalFree(block);

    std::string reversed(text.c_str());
    std::reverse(reversed.begin(), reversed.end());
    HGLOBAL replacement = NewTextBlock(reversed);
    ReplaceLongText(key, &replacement, static_cast<int32_t>(reversed.size()), flag);
    Require(ReadBack(key, flag) == BlockText(replacement), "a replaced text reads back");
    GlobalFree(replacement);

    DeleteLongText(key, flag);
    Require(ReadBack(key, flag) == "<none>", "a deleted text is gone");
    if (flag == kOrgTexts) Require(LiveCount(table) == before, "the text table is as it was");
}

int RunLongTexts(const uint8_t* data, size_t size) {
    EnsureTextsOpen();
    const std::string text(reinterpret_cast<const char*>(data), size);
    LongTextRoundTrip(text, kOrgTexts);
    LongTextRoundTrip(text, kProcessTexts);
    return 0;
}


}  // namespace

bool FuzzSetUp() {
    FuzzState& s = State();
    if (s.ready) return true;
    if (!FuzzSetUpBase()) return false;
    s.sysFiles = ProgramFolder() + "sysfiles.dat";
    s.viewFile = ProgramFolder() + "viewfils.dat";
    if (!fs::exists(s.sysFiles) || !fs::exists(s.viewFile)) {
        std::fprintf(stderr, "procyra fuzz: %s and %s must lie beside the program\n", s.sysFiles.c_str(), s.viewFile.c_str());
        return false;
    }
    RegisterMainStrings();
    CleanStartOnGeneratedFile();
    if (!MakeSampleOrganisation(Folder("sample"))) {
        std::fprintf(stderr, "procyra fuzz: the sample organisation cannot be made\n");
        return false;
    }
    s.ready = true;
    CleanStart(s.sysFiles);
    // The program's state goes before the statics it holds blocks of (registered last, runs first):
    // a harness may end with an organisation still open.
    std::atexit(EndAtExit);
    return true;
}

std::string FuzzSampleFolder() { return FuzzWorkRoot() + "sample/"; }
std::string FuzzSampleOrganisation() { return kSampleOrganisation; }
std::string FuzzSampleProcessFile() { return State().processFile; }

void FuzzEndAtCleanStart(void (*end)()) {
    std::vector<void (*)()>& ends = KeptStateEnds();
    if (std::find(ends.begin(), ends.end(), end) == ends.end()) ends.push_back(end);
}

void FuzzCleanStart() { CleanStart(State().sysFiles); }
void FuzzCleanStartOnGeneratedFile() { CleanStartOnGeneratedFile(); }
uint64_t FuzzStarts() { return State().starts; }
void FuzzWarmServer() { WarmServer(); }
uint64_t FuzzWarmStart() { return State().warmStart; }
void FuzzRecountWarmHandles() { State().warmHandles = CountLiveHandles(); }
void FuzzEndWarmInput() { EndWarmInput(); }
std::string FuzzSampleCopy(const std::string& name) { return SampleCopy(name); }

namespace {

// Each entry prepares the environment first: a libFuzzer harness calls it once before any input.
template <int (*Run)(const uint8_t*, size_t)>
int Entry(const uint8_t* data, size_t size) {
    Require(FuzzSetUp(), "the fuzz environment is set up");
    return Run(data, size);
}

}  // namespace

int RunSysFilesInput(const uint8_t* data, size_t size) { return Entry<RunSysFiles>(data, size); }
int RunOrganisationInput(const uint8_t* data, size_t size) { return Entry<RunOrganisation>(data, size); }
int RunProcessInput(const uint8_t* data, size_t size) { return Entry<RunProcess>(data, size); }
int RunViewFileInput(const uint8_t* data, size_t size) { return Entry<RunViewFile>(data, size); }
int RunOtherOrganisationInput(const uint8_t* data, size_t size) { return Entry<RunOtherOrganisation>(data, size); }
int RunNotesInput(const uint8_t* data, size_t size) { return Entry<RunNotes>(data, size); }
int RunLongTextsInput(const uint8_t* data, size_t size) { return Entry<RunLongTexts>(data, size); }
