// The fuzz harnesses' entry functions. The container harnesses of the organisation, its processes
// and another organisation share one started server on the generated system data file: each input
// ends with no organisation open and with no more handles of the layer in use than the warm server
// had before it (so an input that leaves a block, window or token behind is a finding); a harness
// that started from a clean program for its own reader warms the server again. The system data
// file and view file harnesses start a clean program per input; the long-text harness keeps one
// read-only organisation open between inputs and checks that each input leaves its text tables as
// it found them; the condition text and picture file harnesses keep one read-only organisation open
// each, with data fields added or the bitmap library loaded in memory. Files go to a work folder
// under /dev/shm when the machine has one, which keeps the file-heavy readers fast.
#include "fuzz/fuzz_inputs.h"
#include "fuzz/rule_inputs.h"
#include "fuzz/table_file_inputs.h"

#include "fuzz/model_file_harness.h"
#include "fuzz/model_xml_import_harness.h"
#include "fuzz/transformer_input_harness.h"
#include "fuzz/diagram_section_harness.h"
#include "fuzz/template_file_harness.h"
#include "fuzz/analysis_params_harness.h"
#include "fuzz/report_file_harness.h"
#include "fuzz/node_object_harness.h"
#include "fuzz/layout_file_harness.h"
#include "fuzz/uml_model_harness.h"
#include "fuzz/uml_text_model_harness.h"
#include "fuzz/tool_model_harness.h"
#include "fuzz/archive_harness.h"
#include "fuzz/old_organisation_harness.h"
#include "fuzz/bitmap_files_harness.h"
#include "fuzz/condition_text_harness.h"
#include "fuzz/measure_expression_harness.h"
#include "fuzz/process_xml_harness.h"
#include "fuzz/tools_answer_harness.h"
#include "fuzz/bo_schema_harness.h"
#include "fuzz/kvl_harness.h"
#include "fuzz/delimited_text_harness.h"
#include "fuzz/dbase_table_harness.h"
#include "fuzz/paradox_table_harness.h"
#include "fuzz/staff_file_harness.h"
#include "fuzz/currency_files_harness.h"
#include "fuzz/settings_store_harness.h"
#include "fuzz/grid_text_harness.h"
#include "fuzz/workbook_harness.h"
#include "fuzz/documentation_files_harness.h"
#include "fuzz/design_flow_file_harness.h"
#include "fuzz/monitor_data_harness.h"
#include "fuzz/sysfiles_currency_harness.h"
#include "fuzz/sheet_cells_harness.h"
#include "fuzz/table_preferences_harness.h"
#include "fuzz/form_file_harness.h"

#include "app/base/string_resources.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/other_org_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/view_tables.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"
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
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

namespace ph = records::process_header;
namespace pr = records::process_record;

constexpr const char* kSampleOrganisation = "BASE.ORG";
constexpr int32_t kOrgTexts = 0;
constexpr int32_t kProcessTexts = 1;

// Every box is answered at once with its default button; a modal dialog is cancelled, as no one
// is there to fill it in.
class QuietPresenter : public Presenter {
public:
    int messageBox(const MessageBoxRequest& request) override { return MessageBoxDefaultButton(request.style); }
    void dialogShown(HWND dialog, const char*) override { EndDialog(dialog, IDCANCEL); }
};

struct FuzzState {
    bool ready = false;
    std::string work;          // ends with '/'
    std::string settings;
    std::string sysFiles;      // the generated system data file
    std::string viewFile;      // the generated view file
    std::string processFile;   // the sample's first process
    int32_t processId = 0;
    uint64_t starts = 0;       // clean starts so far
    uint64_t textsStart = 0;   // the start under which the long-text organisation was opened
    uint64_t conditionsStart = 0;  // the start under which the condition fields were added
    uint64_t libraryStart = 0;     // the start under which the bitmap library was loaded
    uint64_t warmStart = 0;    // the start whose server the container harnesses share
    LiveHandleCounts warmHandles;  // what the warm server holds between inputs
    QuietPresenter presenter;
};

FuzzState& State() {
    static FuzzState state;
    return state;
}

// A property of the program that an input broke: reported like a crash, so the fuzzer keeps it.
void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

void WriteWhole(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Require(static_cast<bool>(out), "an input file can be written");
}

std::string Folder(const std::string& name) {
    const std::string folder = State().work + name + "/";
    fs::create_directories(folder);
    return folder;
}

// A clean program on the system data file at `sysFiles`; the server starts with the first request.
void CleanStart(const std::string& sysFiles) {
    FuzzState& s = State();
    PlatformResetForTests();
    SetSettingsFolder(s.settings);
    SetPresenter(&s.presenter);
    SetRepoSysFilesPath(sysFiles);
    SetViewFilePath(s.viewFile);
    ++s.starts;
}

// A clean program with the server started on the generated system data file.
void CleanStartOnGeneratedFile() {
    CleanStart(State().sysFiles);
    Require(RunRepoRequest(repo_op::Start, 0, 0, 0, nullptr).status == 0, "the generated system data file starts");
}

void RemoveWorkFolder() {
    std::error_code ignored;
    if (!State().work.empty()) fs::remove_all(State().work, ignored);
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
// again for each message an input makes.
void WarmServer() {
    FuzzState& s = State();
    if (s.warmStart == s.starts && s.starts != 0) return;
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
    const LiveHandleCounts now = CountLiveHandles();
    LiveHandleCounts& warm = State().warmHandles;
    // A block the program keeps from one open to the next (and an input may free) is no leak: the
    // counts may fall, and the lower ones hold from then on; none may grow.
    const bool grew = now.windows > warm.windows || now.menus > warm.menus || now.gdiObjects > warm.gdiObjects ||
                      now.deviceContexts > warm.deviceContexts || now.globalBlocks > warm.globalBlocks ||
                      now.addressTokens > warm.addressTokens || now.icons > warm.icons ||
                      now.imageLists > warm.imageLists || now.others > warm.others;
    if (!grew) {
        warm = now;
        return;
    }
    std::fprintf(stderr, "handles in use (warm -> now): windows %ld -> %ld, menus %ld -> %ld, GDI %ld -> %ld, DCs %ld -> %ld, "
                 "blocks %ld -> %ld, tokens %ld -> %ld, icons %ld -> %ld, image lists %ld -> %ld, others %ld -> %ld\n%s",
                 warm.windows, now.windows, warm.menus, now.menus, warm.gdiObjects, now.gdiObjects, warm.deviceContexts,
                 now.deviceContexts, warm.globalBlocks, now.globalBlocks, warm.addressTokens, now.addressTokens,
                 warm.icons, now.icons, warm.imageLists, now.imageLists, warm.others, now.others,
                 GlobalLeakReport().c_str());
    Require(false, "an input leaves no handle of the layer behind");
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

// A KVL file imported into a scratch folder: a refusal leaves it empty, an import leaves an
// organisation that the program opens.
int RunKvl(const uint8_t* data, size_t size) {
    const std::string folder = Folder("kvl");
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path(), ignored);
    const int result = RunKvlInput(folder + "Import.org", data, size);
    if (result == 0) {
        WarmServer();
        Require(OpenOrganization(folder + "Import/", "Import.org", true) == 0, "an imported organisation opens");
        CloseOrganization();
        EndWarmInput();
    } else {
        Require(fs::is_empty(folder), "a refused file leaves nothing behind");
    }
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path(), ignored);
    return result;
}

// The tables an import reads from its source, the bitmap library (read flat) among them.
constexpr int32_t kOtherOrgTables[] = {45, 57, 44, 58, 3, 2, 6, 51, 10, 39, 47, 61, 90, 91};

int RunOtherOrganisation(const uint8_t* data, size_t size) {
    static const std::string folder = SampleCopy("otherorganisation");
    WarmServer();
    WriteWhole(folder + "OTHER.ORG", data, size);
    // The open organisation gives the directory size the other file must have.
    Require(OpenOrganization(folder, kSampleOrganisation, false) == 0, "the sample organisation opens");
    int status = 1;
    for (int32_t table : kOtherOrgTables) {
        int32_t count = -1;
        HGLOBAL block = ReadContainerTable(folder + "OTHER.ORG", table, &count);
        const RepoTableEntry* t = FindRepoTable(table);
        Require(t != nullptr, "the table is in the dictionary");
        if (block == 0) {
            Require(count == 0, "an unread table has no slots");
            continue;
        }
        Require(count >= 0 && GlobalSize(block) >= static_cast<SIZE_T>(count) * static_cast<SIZE_T>(t->recordSize),
                "the block holds every slot");
        GlobalFree(block);
        std::vector<std::vector<uint8_t>> records;
        const int32_t recordSize = ReadContainerRecords(folder + "OTHER.ORG", table, records);
        Require(recordSize == t->recordSize, "the records are read as the table's size");
        Require(records.size() <= static_cast<size_t>(count), "no more records than slots");
        for (const auto& r : records) Require(r.size() == static_cast<size_t>(recordSize), "each record whole");
        if (table == 45) status = 0;
    }
    CloseOrganization();
    EndWarmInput();
    return status;
}

int RunProcess(const uint8_t* data, size_t size) {
    static const std::string folder = SampleCopy("process");
    WarmServer();
    WriteWhole(folder + State().processFile, data, size);
    // Read-only: the input is only read, and the organisation beside it never changes.
    Require(OpenOrganization(folder, kSampleOrganisation, false) == 0, "the sample organisation opens");
    uint8_t header[ph::size.bytes] = {};
    const int status = OpenProcess(State().processId, header, false, true);
    if (status == 0) CloseProcess(State().processId);
    CloseOrganization();
    EndWarmInput();
    return status;
}

int RunViewFile(const uint8_t* data, size_t size) {
    const std::string folder = Folder("view");
    // View tables closed keep what a later load relies on (their indexes): each view file starts
    // from a clean program.
    CleanStartOnGeneratedFile();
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
        CloseViewTables();
    }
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

// A profile call into a buffer of exactly `size` bytes (so that the sanitizer sees a byte written
// past it); the text the call gave, with the terminators of a list.
std::string ProfileCall(const char* section, const char* key, DWORD size, const char* file) {
    std::vector<char> buffer(size, 'X');
    const DWORD n = GetPrivateProfileStringA(section, key, "default", buffer.data(), size, file);
    const bool list = !section || !key;
    Require(n < size, "a profile call leaves room for its terminator");
    Require(buffer[n] == '\0', "a profile text is terminated");
    if (list && size >= 2) {
        // Whole: each name with its zero, then one more; cut: two zeros end the buffer (size - 2).
        Require((n > 0 && buffer[n - 1] == '\0') || (n + 1 < size && buffer[n + 1] == '\0'),
                "a list ends in two terminators");
    }
    return std::string(buffer.data(), n);
}

// Names of a list (sections or keys), read into a buffer large enough for all of them.
std::vector<std::string> ProfileNames(const char* section, const char* file) {
    DWORD size = 4096;
    std::string list;
    for (;;) {
        list = ProfileCall(section, nullptr, size, file);
        if (list.size() + 2 < size || size >= (1u << 20)) break;
        size *= 2;
    }
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find('\0', at);
        if (end == std::string::npos) end = list.size();
        names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

void EnumeratePrinters(DWORD level) {
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, level, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    Require(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, level, buffer.data(), needed, &needed, &count) == TRUE,
            "the printers fit the buffer asked for");
}

int RunProfiles(const uint8_t* data, size_t size) {
    const std::string& settings = State().settings;
    WriteWhole(settings + "/app.ini", data, size);
    WriteWhole(settings + "/WIN.INI", data, size);
    // Buffers of 1 and 2 bytes, a few small ones and one large, and one the input chooses.
    const DWORD sizes[] = {1, 2, 7, 4096, 1u + (size ? data[0] : 0u) * 17u};

    for (DWORD n : sizes) ProfileCall(nullptr, nullptr, n, "app.ini");
    std::vector<std::string> sections = ProfileNames(nullptr, "app.ini");
    sections.resize(std::min<size_t>(sections.size(), 4));
    for (const std::string& section : sections) {
        for (DWORD n : sizes) ProfileCall(section.c_str(), nullptr, n, "app.ini");
        std::vector<std::string> keys = ProfileNames(section.c_str(), "app.ini");
        keys.resize(std::min<size_t>(keys.size(), 4));
        for (const std::string& key : keys) {
            for (DWORD n : sizes) ProfileCall(section.c_str(), key.c_str(), n, "app.ini");
            GetPrivateProfileIntA(section.c_str(), key.c_str(), -7, "app.ini");
        }
    }

    if (WritePrivateProfileStringA("Fuzz Section", "Fuzz Key", "fuzz value", "app.ini"))
        Require(ProfileCall("Fuzz Section", "Fuzz Key", 64, "app.ini") == "fuzz value", "a written value reads back");
    if (WritePrivateProfileStringA("Fuzz Section", "Fuzz Key", nullptr, "app.ini"))
        Require(ProfileCall("Fuzz Section", "Fuzz Key", 64, "app.ini") == "default", "a deleted key gives the default");

    // The same text as WIN.INI: its devices are the printers. Each printer's information reads the
    // profile files again, so the full level (with device modes) is left to the smaller inputs.
    EnumeratePrinters(4);
    if (size <= 1024) EnumeratePrinters(2);
    char name[300];
    DWORD nameSize = sizeof name;
    GetDefaultPrinterA(name, &nameSize);
    return 0;
}

// The organisation whose data fields the condition texts name, opened read-only: the fields are
// added in memory only.
void EnsureConditionFields() {
    FuzzState& s = State();
    static const std::string folder = SampleCopy("conditions");
    if (s.conditionsStart == s.starts && s.starts != 0 && Organisation().open) return;
    CleanStartOnGeneratedFile();
    Require(OpenOrganization(folder, kSampleOrganisation, false) == 0, "the sample organisation opens");
    SetUpConditionFields();
    s.conditionsStart = s.starts;
}

// The organisation whose bitmap library takes the icon files, opened read-only: pictures are
// added in memory only, and each input deletes those it added.
void EnsureBitmapLibrary() {
    FuzzState& s = State();
    static const std::string folder = SampleCopy("library");
    if (s.libraryStart == s.starts && s.starts != 0 && Organisation().open) return;
    CleanStartOnGeneratedFile();
    Require(OpenOrganization(folder, kSampleOrganisation, false) == 0, "the sample organisation opens");
    SetUpBitmapLibrary();
    s.libraryStart = s.starts;
}

// The data version older programs wrote the sample's files as: before the present one, after the
// versions whose conversion asks for the currencies to be mapped.
constexpr int32_t kOlderDataVersion = 46;

// An older organisation opened in a folder of older process files, on the shared server.
int RunOldOrganisation(const uint8_t* data, size_t size) {
    static const std::string older = [] {
        const std::string folder = Folder("older-processes");
        PrepareOlderProcessFiles(FuzzSampleFolder(), folder, kOlderDataVersion);
        return folder;
    }();
    // No record-layout steps: the sample's records already have today's layout.
    static const std::string versions = [] {
        const std::string folder = Folder("versions");
        WriteWhole(folder + "verfile.dat", nullptr, 0);
        return folder;
    }();
    WarmServer();
    // The first conversion on a server makes what later ones reuse (the progress window's two GDI
    // objects and one other handle; the currency mapping's window), the same after every later one:
    // the sample converted once, and once asked for its currencies, belongs to the warm state.
    static uint64_t conversionWarmed = 0;
    FuzzState& s = State();
    if (conversionWarmed != s.warmStart) {
        for (int32_t version : {kOlderDataVersion, kOlderDataVersion - 1}) {
            const std::string sample = FuzzOlderSampleOrganisation(version);
            RunOldOrganisationInput(older, Folder("oldorganisation"), versions,
                                    reinterpret_cast<const uint8_t*>(sample.data()), sample.size());
        }
        s.warmHandles = CountLiveHandles();
        conversionWarmed = s.warmStart;
    }
    const int status = RunOldOrganisationInput(older, Folder("oldorganisation"), versions, data, size);
    EndWarmInput();
    return status;
}

int RunUmlModel(const uint8_t* data, size_t size) {
    CleanStart(State().sysFiles);
    return RunUmlModelFile(Folder("umlmodel"), data, size);
}

}  // namespace

void FuzzRequire(bool holds, const char* what) { Require(holds, what); }

std::string FuzzFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* FuzzTargetName(FuzzTarget target) {
    switch (target) {
    case FuzzTarget::SysFiles: return "sysfiles";
    case FuzzTarget::Organisation: return "organisation";
    case FuzzTarget::Process: return "process";
    case FuzzTarget::ViewFile: return "viewfile";
    case FuzzTarget::Notes: return "notes";
    case FuzzTarget::LongTexts: return "longtexts";
    case FuzzTarget::Profiles: return "profiles";
    case FuzzTarget::OtherOrganisation: return "otherorganisation";
    case FuzzTarget::UmlModel: return "umlmodel";
    case FuzzTarget::XmlFile: return "xmlfile";
    case FuzzTarget::RuleSetXml: return "rulesetxml";
    case FuzzTarget::Tovex: return "tovex";
    case FuzzTarget::Srml: return "srml";
    case FuzzTarget::UmlStateModels: return "umlstatemodels";
    case FuzzTarget::UmlComponents: return "umlcomponents";
    case FuzzTarget::TransformerInput: return "transformerinput";
    case FuzzTarget::DiagramSection: return "diagramsection";
    case FuzzTarget::LayoutFile: return "layoutfile";
    case FuzzTarget::ModelXmlImport: return "modelxmlimport";
    case FuzzTarget::ModelXmlReaders: return "modelxmlreaders";
    case FuzzTarget::TableFiles: return "tablefiles";
    case FuzzTarget::ToolModel: return "toolmodel";
    case FuzzTarget::UmlTextModel: return "umltextmodel";
    case FuzzTarget::Archive: return "archive";
    case FuzzTarget::SettingsStore: return "settingsstore";
    case FuzzTarget::CurrencyFiles: return "currencyfiles";
    case FuzzTarget::ConditionText: return "conditiontext";
    case FuzzTarget::BitmapFiles: return "bitmapfiles";
    case FuzzTarget::OldOrganisation: return "oldorganisation";
    case FuzzTarget::ProcessXml: return "processxml";
    case FuzzTarget::Workbook: return "workbook";
    case FuzzTarget::ModelFile: return "modelfile";
    case FuzzTarget::MeasureExpression: return "measureexpression";
    case FuzzTarget::ToolsAnswer: return "toolsanswer";
    case FuzzTarget::SysFilesCurrency: return "sysfilescurrency";
    case FuzzTarget::Kvl: return "kvl";
    case FuzzTarget::DelimitedText: return "delimitedtext";
    case FuzzTarget::DbaseTable: return "dbasetable";
    case FuzzTarget::NodeObject: return "nodeobject";
    case FuzzTarget::BoSchema: return "boschema";
    case FuzzTarget::TablePreferences: return "tablepreferences";
    case FuzzTarget::SheetCells: return "sheetcells";
    case FuzzTarget::GridText: return "gridtext";
    case FuzzTarget::DocumentationFiles: return "documentationfiles";
    case FuzzTarget::TemplateFile: return "templatefile";
    case FuzzTarget::DesignFlowFile: return "designflowfile";
    case FuzzTarget::MonitorData: return "monitordata";
    case FuzzTarget::FormFile: return "formfile";
    case FuzzTarget::AnalysisParams: return "analysisparams";
    case FuzzTarget::ReportFile: return "reportfile";
    case FuzzTarget::ParadoxTable: return "paradoxtable";
    case FuzzTarget::StaffFile: return "stafffile";
    }
    return "unknown";
}

bool FuzzSetUp() {
    FuzzState& s = State();
    if (s.ready) return true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display is needed: no window is made
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "procyra-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("procyra fuzz: no work folder");
        return false;
    }
    s.work = pattern + "/";
    std::atexit(RemoveWorkFolder);
    s.settings = Folder("settings");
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
    std::atexit(PlatformResetForTests);
    return true;
}

std::string FuzzSampleFolder() { return State().work + "sample/"; }
std::string FuzzSampleOrganisation() { return kSampleOrganisation; }
std::string FuzzSampleProcessFile() { return State().processFile; }
std::string FuzzWorkFolder(const std::string& name) { return Folder(name); }
std::string FuzzSettingsFolder() { return State().settings; }
void FuzzOpenConditionFields() { EnsureConditionFields(); }
void FuzzOpenBitmapLibrary() { EnsureBitmapLibrary(); }
std::string FuzzOlderSampleOrganisation(int32_t version) {
    return AsOlderFile(FuzzFileBytes(FuzzSampleFolder() + kSampleOrganisation), version);
}

int RunFuzzInput(FuzzTarget target, const uint8_t* data, size_t size) {
    Require(FuzzSetUp(), "the fuzz environment is set up");
    switch (target) {
    case FuzzTarget::SysFiles: return RunSysFiles(data, size);
    case FuzzTarget::Organisation: return RunOrganisation(data, size);
    case FuzzTarget::Process: return RunProcess(data, size);
    case FuzzTarget::ViewFile: return RunViewFile(data, size);
    case FuzzTarget::Notes: return RunNotes(data, size);
    case FuzzTarget::LongTexts: return RunLongTexts(data, size);
    case FuzzTarget::Profiles: return RunProfiles(data, size);
    case FuzzTarget::OtherOrganisation: return RunOtherOrganisation(data, size);
    case FuzzTarget::UmlModel: return RunUmlModel(data, size);
    case FuzzTarget::XmlFile: return RunRuleFileInput(RuleFileKind::XmlFile, Folder("xmlfile"), data, size);
    case FuzzTarget::RuleSetXml: return RunRuleFileInput(RuleFileKind::RuleSetXml, Folder("rulesetxml"), data, size);
    case FuzzTarget::Tovex: return RunRuleFileInput(RuleFileKind::Tovex, Folder("tovex"), data, size);
    case FuzzTarget::Srml: return RunRuleFileInput(RuleFileKind::Srml, Folder("srml"), data, size);
    case FuzzTarget::UmlStateModels:
        CleanStart(State().sysFiles);
        return RunUmlStateModels(Folder("umlstatemodels"), data, size);
    case FuzzTarget::UmlComponents:
        CleanStart(State().sysFiles);
        return RunUmlComponents(Folder("umlcomponents"), data, size);
    case FuzzTarget::TransformerInput:
        CleanStart(State().sysFiles);
        return RunTransformerInput(Folder("transformerinput"), data, size);
    case FuzzTarget::DiagramSection:
        CleanStart(State().sysFiles);
        return RunDiagramSection(data, size);
    case FuzzTarget::LayoutFile: return RunLayoutFileInput(Folder("layoutfile"), data, size);
    case FuzzTarget::ModelXmlImport:
        CleanStart(State().sysFiles);
        return RunModelXmlImport(Folder("modelxmlimport"), data, size);
    case FuzzTarget::ModelXmlReaders:
        CleanStart(State().sysFiles);
        return RunModelXmlReaders(Folder("modelxmlreaders"), data, size);
    case FuzzTarget::TableFiles: return RunTableFileInput(Folder("tablefiles"), data, size);
    case FuzzTarget::ToolModel: return RunToolModelFile(Folder("toolmodel"), data, size);
    case FuzzTarget::UmlTextModel: return RunUmlTextModelInput(Folder("umltextmodel"), data, size);
    case FuzzTarget::Archive: return RunArchiveInput(data, size);
    case FuzzTarget::SettingsStore: return RunSettingsStoreInput(State().settings, data, size);
    case FuzzTarget::CurrencyFiles: return RunCurrencyFilesInput(Folder("currencyfiles"), data, size);
    case FuzzTarget::ConditionText:
        EnsureConditionFields();
        return RunConditionTextInput(data, size);
    case FuzzTarget::BitmapFiles:
        EnsureBitmapLibrary();
        return RunBitmapFileInput(Folder("bitmapfiles"), data, size);
    case FuzzTarget::OldOrganisation: return RunOldOrganisation(data, size);
    case FuzzTarget::ProcessXml:
        CleanStart(State().sysFiles);
        return RunProcessXmlInput(Folder("processxml"), data, size);
    case FuzzTarget::Workbook: return RunWorkbookInput(Folder("workbook"), data, size);
    case FuzzTarget::ModelFile:
        CleanStart(State().sysFiles);
        return RunModelFileInput(Folder("modelfile"), data, size);
    case FuzzTarget::MeasureExpression: return RunMeasureExpressionInput(data, size);
    case FuzzTarget::ToolsAnswer: return RunToolsAnswerInput(data, size);
    case FuzzTarget::SysFilesCurrency: return RunSysFilesCurrencyInput(Folder("sysfilescurrency"), data, size);
    case FuzzTarget::Kvl: return RunKvl(data, size);
    case FuzzTarget::DelimitedText: return RunDelimitedTextInput(Folder("delimitedtext"), data, size);
    case FuzzTarget::DbaseTable: return RunDbaseTableInput(Folder("dbasetable"), data, size);
    case FuzzTarget::NodeObject: return RunNodeObject(data, size);
    case FuzzTarget::BoSchema: return RunBoSchemaInput(data, size);
    case FuzzTarget::TablePreferences: return RunTablePreferencesInput(data, size);
    case FuzzTarget::SheetCells: return RunSheetCellsInput(Folder("sheetcells"), data, size);
    case FuzzTarget::GridText: return RunGridTextInput(data, size);
    case FuzzTarget::DocumentationFiles: return RunDocumentationFilesInput(Folder("documentationfiles"), data, size);
    case FuzzTarget::TemplateFile: return RunTemplateFile(Folder("templatefile"), data, size);
    case FuzzTarget::DesignFlowFile: return RunDesignFlowFileInput(Folder("designflowfile"), data, size);
    case FuzzTarget::MonitorData: return RunMonitorDataInput(Folder("monitordata"), data, size);
    case FuzzTarget::FormFile: return RunFormFileInput(Folder("formfile"), data, size);
    case FuzzTarget::AnalysisParams: return RunAnalysisParamsInput(Folder("analysisparams"), data, size);
    case FuzzTarget::ReportFile: return RunReportFileInput(Folder("reportfile"), data, size);
    case FuzzTarget::ParadoxTable: return RunParadoxTableInput(Folder("paradoxtable"), data, size);
    case FuzzTarget::StaffFile: return RunStaffFileInput(data, size);
    }
    return 0;
}
