// Conversion of old organisation files. The old files are only read; every new file is built whole
// in memory under a name of its own. The process files are written and read back at once; the
// converted organisation file is handed to the open in memory and written when its upgrade is done,
// before it replaces the old one by rename (see the states in the header).
#include "app/repository/old_org_conversion.h"

#include "app/base/code_page_support.h"
#include "app/base/file_texts.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/program_folder.h"
#include "app/documents/org_conversion_hook.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_backups.h"
#include "app/documents/stored_names.h"
#include "app/orgdialogs/org_services.h"
#include "shared/recordfiles/container_io.h"
#include "app/store/repo_state.h"
#include "libs/currency/currency.h"
#include "outside/orvanti/orvanti.h"
#include "outside/statrill/statrill.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

namespace pr = records::process_record;
namespace cur = records::currency_record;

// Size that Convert16BitOrganization assumes for its caller's path buffer: it copies this many
// bytes back. The conversion hook refuses a name that leaves no room for the closing zero, so 259
// characters is the longest.
constexpr int32_t kOrgPathBuffer = 260;
constexpr int32_t kConvertedVersion = kRepoDataVersion;
constexpr int32_t kCurrencyMappingVersion = 45;   // this version and older map their currencies
constexpr int32_t kElementTableUpgradeVersion = 2;
// Before this version the metric (100) and equation-node (103) tables had 4-byte records.
constexpr int32_t kMeasureLayoutVersion = 48;
constexpr int32_t kOldCurrencyTable = 5;
constexpr int32_t kConvertedElementTable = 14;
constexpr int32_t kConvertedProcessTable = 45;
// Lower bound for the converter list, so that a step of the version file for a table up to 99
// finds a slot even when the repository has fewer tables.
constexpr int32_t kMinTableConverters = 100;
constexpr int32_t kEmptyTableCapacity = 10;
constexpr int32_t kNewBlockRecordCount = 100;
// The last field taken from an old currency record is the 32-bit value at byte 45, so a record
// must have at least 45 + 4 = 49 bytes.
constexpr int32_t kOldCurrencyMinBytes = 49;
// Twelve characters and the closing zero.
constexpr int32_t kProcessFileNameBytes = 13;
constexpr int32_t kConversionTextBuffer = 40;
constexpr int64_t kConvertedFileLimit = INT32_MAX;   // offsets in a container are 32-bit

constexpr char kConversionCannotOpen[] = "Can not Open file. Invalid File Name.";
constexpr char kReadWriteModeText[] = "Organization Should be opened in Read/Write Mode";
constexpr char kReadOnlyFileText[] = "Can not convert file. Make sure the file isn't read only.";
constexpr char kConversionCancelled[] = "Conversion Canceled by the user";
constexpr char kInvalidOrganisationText[] = "Invalid Organization";
// It is told apart inside the branch for versions above kConvertedVersion, so it must stay larger
// than any real version.
constexpr int32_t kNoContainerHeader = 9999;  // fewer bytes than a container header
constexpr char kLatinLocaleNote[] =
    "\nNote: The current system locale is not supported by Norvik Velmora Kestrelle.\n"
    "The organization will be converted using Latin Locale (US,Western Europe)\n";
constexpr char kConversionTitle[] = "Converting Org";
constexpr StatrillPlace kConversionProgressPlace{20, 100, 300, 400};

OrgConversionState& ConversionInstance() {
    static OrgConversionState state;
    return state;
}

const win32::ResetRegistration kResetOrgConversion([] {
    ConversionInstance() = OrgConversionState{};
    ResetOrvantiForTests();
});

// The buffer starts zeroed, so an id without a string gives an empty text. LoadString cuts at 39
// characters, which is why the messages are joined from several ids.
std::string LoadConversionString(UINT id) {
    char buffer[kConversionTextBuffer] = {};
    LoadString(GetModuleHandle(nullptr), id, buffer, sizeof buffer);
    return buffer;
}

// Folder and name are joined without a separator, so a folder given to SetVersionFileFolder must
// end with one.
std::string ConversionVersionFilePath() {
    const OrgConversionState& s = ConversionInstance();
    if (!s.versionFileFolder.empty()) return s.versionFileFolder + kVersionFileName;
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder);
    return std::string(folder) + kVersionFileName;
}

// The number of directory entries of an old file: fixed for an untagged one, else its header's.
int32_t OldDirectoryEntryCount(ContainerReader& reader, int32_t untagged) {
    // UpgradeOrganizationFile sets the directory offset to 0 for a file without a version tag;
    // such a file has no header to take a count from. A header that cannot be read gives -1, which
    // ConvertContainerTables refuses.
    if (ConversionInstance().directoryOffset == 0) return untagged;
    uint8_t header[kContainerHeaderSize];
    if (!reader.read(0, header, kContainerHeaderSize)) return -1;
    return bytes::load_i32(header, 8);
}

// Builds the list anew and so drops all earlier steps and records. It has to run before
// ReadVersionFile, which hangs its steps on these converters and checks table numbers against
// their count.
void CreateTableConverters() {
    OrgConversionState& s = ConversionInstance();
    const auto& tables = RepoServer().tables;
    s.converters.assign(std::max<size_t>(kMinTableConverters, tables.size()), TableConverter{});
    for (size_t n = 0; n < tables.size(); ++n) {
        TableConverter& c = s.converters[n];
        c.kind = tables[n].kind;
        c.recordSize = tables[n].recordSize;
        c.initialCapacity = tables[n].initialCapacity;
    }
}

// Puts a table back to "not in the old file", so that the next container of the same tables starts clean.
void ForgetConvertedRecords(size_t table) {
    // The steps are kept on purpose: they were read once and apply again to the next process file.
    // The record size goes back to today's, so that a table the next file lacks is laid out empty
    // at the right size.
    TableConverter& c = ConversionInstance().converters[table];
    const auto& tables = RepoServer().tables;
    c.hasRecords = false;
    c.records.clear();
    c.records.shrink_to_fit();
    c.count = 0;
    c.capacity = kEmptyTableCapacity;
    c.offset = 0;
    if (table < tables.size()) c.recordSize = tables[table].recordSize;
}

bool BelongsToContainer(size_t table, const TableConverter& c, char kind) {
    if (kind == 'c') return c.kind == 'c';
    return c.kind == 'p' || table == static_cast<size_t>(kConvertedElementTable);
}

// Lays out the new container from the converters. 14 when a table's reshaped records do not have
// the size that the table directory gives them (the steps did not reach the current layout).
int32_t LayOutConvertedContainer(char kind, std::vector<uint8_t>& out, std::vector<ContainerDirEntry>& directory) {
    // Returns 0, 13 when a room cannot be sized or the file would pass the 32-bit offset limit, or
    // 14. It can run again on the same converters, and ConvertOldOrganizationFile does so after
    // the process file names in table 45 have changed.
    OrgConversionState& s = ConversionInstance();
    const auto& tables = RepoServer().tables;
    directory.clear();
    // The directory gets room for every repository table, though only the tables of this container
    // are entered; the unused entries stay zero. The sum is 64-bit so that the limit can be tested
    // before an offset is narrowed.
    int64_t running = kContainerHeaderSize + static_cast<int64_t>(kContainerDirEntrySize) * static_cast<int64_t>(tables.size());
    // The rooms are placed first and the file is made once, at its size.
    for (size_t n = 0; n < tables.size(); ++n) {
        TableConverter& c = s.converters[n];
        if (!BelongsToContainer(n, c, kind)) continue;
        if (!c.hasRecords) {
            // A table the old file lacks gets an empty room of its first capacity: zeros.
            c.capacity = c.initialCapacity != 0 ? c.initialCapacity : kEmptyTableCapacity;
            c.count = 0;
            c.records.clear();
            if (RecordSpaceBytes(c.capacity, c.recordSize) < 0) return 13;
        }
        if (c.recordSize != tables[n].recordSize) return 14;
        // The room covers the capacity, not just the records in use, so the block must hold that
        // many bytes before it is copied.
        const int64_t bytes = RecordSpaceBytes(c.capacity, c.recordSize);
        if (bytes < 0 || (c.hasRecords && static_cast<int64_t>(c.records.size()) < bytes) ||
            running + bytes > kConvertedFileLimit)
            return 13;
        directory.push_back({static_cast<int32_t>(n), c.recordSize, c.count, c.capacity, static_cast<int32_t>(running)});
        running += bytes;
    }
    // The zero fill is also the content of the tables without records; the loop below copies only
    // those that have some.
    out.assign(static_cast<size_t>(running), 0);
    for (const ContainerDirEntry& e : directory) {
        const TableConverter& c = s.converters[static_cast<size_t>(e.table)];
        if (c.hasRecords)
            std::copy_n(c.records.begin(), RecordSpaceBytes(e.capacity, e.recordSize), out.begin() + e.offset);
    }
    const std::vector<uint8_t> header = ContainerHeaderBytes(static_cast<int32_t>(directory.size()), kConvertedVersion);
    std::copy(header.begin(), header.end(), out.begin());
    for (size_t i = 0; i < directory.size(); ++i)
        StoreDirEntry(out.data() + kContainerHeaderSize + i * kContainerDirEntrySize, directory[i]);
    return 0;
}

// Writes a new file whole and reads it back; false (and no file) when either fails.
bool WriteCheckedConvertedFile(const std::string& path, const std::vector<uint8_t>& data) {
    // CompleteOrganisationConversion deletes the old process files, so a new one counts only when
    // its size and all its bytes read back identical.
    if (!WriteFileAtomically(path.c_str(), data.data(), data.size(), NewFileAccess::OwnerOnly)) return false;
    ContainerReader reader;
    std::vector<uint8_t> back(data.size());
    if (reader.open(path) && reader.size() == static_cast<int64_t>(data.size()) &&
        reader.read(0, back.data(), static_cast<int64_t>(back.size())) && back == data)
        return true;
    DeleteFile(path.c_str());
    return false;
}

// Undoes a conversion that has not been completed: the new files are deleted, while the old
// process files are merely taken off the list and stay on disk. After a completed conversion the
// lists and the path are empty, so nothing is deleted.
void DeleteConvertedFiles() {
    OrgConversionState& s = ConversionInstance();
    for (const std::string& path : s.newProcessFiles) DeleteFile(path.c_str());
    s.newProcessFiles.clear();
    s.oldProcessFiles.clear();
    if (!s.convertedOrgPath.empty()) DeleteFile(s.convertedOrgPath.c_str());
    s.convertedOrgPath.clear();
    s.convertedOrgBytes = {};
}

// The currencies of an old file as 69-byte records of the current layout, mapped to locales by the
// user. 0, 3 when the mapping was cancelled, 14 when the old table cannot be read.
int32_t ConvertOldCurrencies(const std::string& orgPath) {
    OrgConversionState& s = ConversionInstance();
    ContainerReader reader;
    if (!reader.open(orgPath)) return 14;
    const int32_t entries = OldDirectoryEntryCount(reader, kUntaggedOrgEntries);
    std::vector<ContainerDirEntry> directory;
    if (ReadContainerDirectory(reader, s.directoryOffset, entries, directory) != 0) return 14;
    auto found = std::find_if(directory.begin(), directory.end(), [](const ContainerDirEntry& e) { return e.table == kOldCurrencyTable; });
    // A file without the currency table needs no mapping: the user is not asked and the conversion
    // goes on.
    if (found == directory.end()) return 0;
    const int32_t n = found->count;
    const int32_t oldSize = found->recordSize;
    const int64_t oldBytes = RecordSpaceBytes(n, oldSize);
    // Room only for records the file holds: a damaged count may claim gigabytes.
    if (n < 0 || oldSize < kOldCurrencyMinBytes || oldBytes < 0 || !reader.fits(found->offset, oldBytes)) return 14;
    std::vector<uint8_t> old(static_cast<size_t>(oldBytes));
    if (!reader.read(found->offset, old.data(), oldBytes)) return 14;

    // The extra byte keeps the size above zero for a table without records; a movable block of
    // zero bytes could not be locked. Zeroed memory also supplies the fields that the loop does
    // not write.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(n) * cur::size.bytes + 1);
    auto* records = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!records) {
        if (block) GlobalFree(block);
        return 13;
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* from = old.data() + static_cast<size_t>(i) * static_cast<size_t>(oldSize);
        uint8_t* to = records + static_cast<size_t>(i) * cur::size.bytes;
        // Copied field by field, since the old record may be of another length: the first 49 bytes
        // keep their places, the value at 49 starts as 0, and the rest of the 69 bytes stays zero
        // from the allocation.
        bytes::store_i32(to, 0, bytes::load_i32(from, 0));
        bytes::store_text(to, 4, 36, bytes::load_text(from, 4, 36));
        bytes::store_text(to, 40, 5, bytes::load_text(from, 40, 5));
        bytes::store_i32(to, 45, bytes::load_i32(from, 45));
        bytes::store_i32(to, 49, 0);
    }
    // The dialog works on the locked block itself, so the block is unlocked only after it returns.
    // A result of 0 is the user's cancel; the block is then freed here and nothing is handed over.
    const int32_t mapped = CallConversionDlg(MainFrameWindow(), records, n);
    GlobalUnlock(block);
    if (mapped == 0) {
        GlobalFree(block);
        return 3;
    }
    // The block of an earlier conversion is released before its handle is overwritten. From here
    // on the shared currency block owns the new memory, and ReleaseConvertedCurrencies gives it
    // up.
    ReleaseConvertedCurrencies();
    ConvertedCurrenciesBlock& kept = ConvertedCurrencies();
    kept.records = block;
    kept.count = n;
    kept.confirmed = true;
    return 0;
}

// Keeps the progress window for the length of a scope, so that each return from
// ConvertProcessFiles takes it down. The calls do nothing when the window or its data block could
// not be made.
struct ConversionProgress {
    HWND window = 0;
    HGLOBAL data = 0;

    ConversionProgress() {
        window = Start_Statrill(MainFrameWindow(), &data, kConversionProgressPlace, 1);
        if (auto* p = lock()) {
            bytes::store_u32(p, statrill::kFont, static_cast<uint32_t>(GetStockObject(SYSTEM_FONT)));
            bytes::store_text(p, statrill::kTitle, statrill::kFont - statrill::kTitle, kConversionTitle);
            GlobalUnlock(data);
        }
        if (window) SendMessage(window, statrill::kTakeTexts, 0, 1);
    }
    ~ConversionProgress() {
        // The frame is enabled before the progress window is destroyed; Windows can then give the
        // activation back to it rather than to another program's window.
        if (HWND frame = MainFrameWindow()) EnableWindow(frame, TRUE);
        if (window) DestroyWindow(window);
    }
    // Null when there is no data block. Whoever gets a pointer has to unlock the block again, as
    // the callers here do before they send a message.
    uint8_t* lock() { return data ? static_cast<uint8_t*>(GlobalLock(data)) : nullptr; }
    void showName(const std::string& name) {
        if (auto* p = lock()) {
            bytes::store_text(p, statrill::kItemName, statrill::kItemNameBytes, name);
            GlobalUnlock(data);
        }
        if (window) SendMessage(window, statrill::kTakeTexts, 1, 1);
    }
    // Takes the finished share, from 0 to 1. The message carries the address of the parameter,
    // which works because SendMessage returns only when the window has handled it; a posted
    // message would find the value gone.
    void showDone(float done) {
        if (window) SendMessage(window, statrill::kProgress, 0, reinterpret_cast<LPARAM>(&done));
    }
};

}  // namespace

// The fields lie packed in 19 bytes, at 0, 4, 5, 6, 10, 14 and 18, so they are loaded one by one
// instead of copying a struct. The table number is signed: a byte of 128 or more becomes negative,
// and ReadVersionFile leaves that step out.
ConversionStep LoadConversionStep(const uint8_t* at) {
    ConversionStep step;
    step.version = bytes::load_i32(at, 0);
    step.action = bytes::load_u8(at, 4);
    step.table = static_cast<int8_t>(bytes::load_u8(at, 5));
    step.position = bytes::load_i32(at, 6);
    step.length = bytes::load_i32(at, 10);
    step.condition = bytes::load_i32(at, 14);
    step.fill = bytes::load_u8(at, 18);
    return step;
}

OrgConversionState& OrgConversion() { return ConversionInstance(); }

// An empty folder brings back the program's own folder.
void SetVersionFileFolder(const std::string& folder) { ConversionInstance().versionFileFolder = folder; }

// Connects the open of an organisation with the conversion. A result of 0 covers both a current
// file and a converted one; the working path is empty in the first case and names the reserved
// copy in the second. Other results stop the open.
void InstallOrganisationConversion() {
    SetOrganisationConversionHook([](const std::string& folder, const std::string& fileName, bool forWriting,
                                     int32_t& dataVersion) -> int32_t {
        char path[kOrgPathBuffer] = {};
        const std::string full = folder + fileName;
        // The closing zero needs a byte too. The buffer is zeroed, so copying just the characters
        // leaves the text ended.
        if (full.size() >= sizeof path) return 1;
        std::memcpy(path, full.c_str(), full.size());
        // A copy left by an open that never reached its upgrade is not wanted any more.
        AbandonOrganisationConversion();
        const int32_t result = UpgradeOrganizationFile(path, forWriting);
        if (result == 0) {
            // This is the version the old file had, not the version in the copy's header.
            dataVersion = ConversionInstance().dataVersion;
            Organisation().workingPath = ConversionInstance().convertedOrgPath;
            // The bytes are moved to the organisation, but the path is copied:
            // CompleteOrganisationConversion still needs it for the rename.
            Organisation().workingBytes = std::move(ConversionInstance().convertedOrgBytes);
            ConversionInstance().convertedOrgBytes = {};
        }
        return result;
    });
}

// Gives the number behind a "Ver" or "V32" tag, 0 for a file without a tag, and kNoContainerHeader
// for one too short to tell. The file is put back to its start for the caller.
int32_t ReadContainerVersion(HFILE file) {
    uint8_t header[kContainerHeaderSize] = {};
    _llseek(file, 0, FILE_BEGIN);
    const UINT got = _lread(file, header, sizeof header);
    _llseek(file, 0, FILE_BEGIN);
    if (got == static_cast<UINT>(HFILE_ERROR) || got < sizeof header) return kNoContainerHeader;
    header[3] = 0;
    if (std::memcmp(header, "Ver", 3) == 0 || std::memcmp(header, "V32", 3) == 0) return bytes::load_i32(header, 4);
    return 0;
}

// May change `path` in place to the name the 16-bit conversion hands back, so the buffer must have
// kOrgPathBuffer bytes. Returns 1 when nothing had to be done, 0 after a conversion, and 9999 when
// the file cannot be read.
int32_t Convert16BitOrganization(char* path) {
    uint8_t header[kContainerHeaderSize] = {};
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return 9999;
    const UINT got = _lread(file, header, sizeof header);
    _lclose(file);
    if (got == static_cast<UINT>(HFILE_ERROR) || got < sizeof header) return 9999;
    const int16_t low = static_cast<int16_t>(bytes::load_u32(header, 4) & 0xFFFF);
    // Byte 12 equal to 1 together with a low version word of 32 or more marks a file that needs no
    // 16-bit step: with a word of 45 the path is left alone, with 31 the file goes to the
    // conversion.
    if (header[12] == 1 && low >= 32) return 1;
    char buffer[kOrgPathBuffer] = {};
    std::strncpy(buffer, path, sizeof buffer - 1);
    Org_16_To_32_Conversion(buffer);
    buffer[sizeof buffer - 1] = '\0';
    std::memcpy(path, buffer, sizeof buffer);
    return 0;
}

// Kind 1 asks whether to convert and gives 0 for OK, 30 otherwise. Kind 2 only reports, with the
// path when there is one, and returns 1, as does any other kind.
int32_t AskOrganizationConversion(int32_t kind, const std::string& path) {
    if (kind == 1) {
        std::string first = LoadConversionString(340);
        // The last character of the first string is dropped so that the second follows on
        // directly; an empty string must be left alone, as pop_back needs a character.
        if (!first.empty()) first.pop_back();
        std::string text = first + LoadConversionString(341) + LoadConversionString(342);
        if (!IsSupportedCodePage()) text += kLatinLocaleNote;
        return ShowErrorBox(MainFrameWindow(), text.c_str(), 0, MB_OKCANCEL | MB_ICONERROR) == IDOK ? 0 : 30;
    }
    if (kind == 2) {
        std::string text = LoadConversionString(343) + LoadConversionString(344);
        if (!path.empty()) text += NativePathText(path);
        ShowErrorBox(MainFrameWindow(), text.c_str(), 0, MB_OK);
        return 1;
    }
    return 1;
}

// Hands each step to the converter of its table, in file order, which is the order they are
// applied in. Needs CreateTableConverters and the data version first. Returns 13 when the file
// cannot be opened or read.
int32_t ReadVersionFile() {
    OrgConversionState& s = ConversionInstance();
    ContainerReader reader;
    if (!reader.open(ConversionVersionFilePath())) return 13;
    std::vector<uint8_t> raw(static_cast<size_t>(reader.size()));
    if (!reader.read(0, raw.data(), reader.size())) return 13;
    // Whole steps only; a shorter rest at the end of the file is passed over.
    const size_t count = raw.size() / kConversionStepBytes;
    for (size_t i = 0; i < count; ++i) {
        const ConversionStep step = LoadConversionStep(raw.data() + i * kConversionStepBytes);
        // The old file already has the changes of its own version: for a file of version 45 a step
        // of 45 is skipped and one of 46 is kept.
        if (step.version <= s.dataVersion) continue;
        // A table number outside the converters is a fault of the file: the step is left out.
        if (step.table < 0 || static_cast<size_t>(step.table) >= s.converters.size()) {
            ++s.ignoredSteps;
            continue;
        }
        s.converters[static_cast<size_t>(step.table)].steps.push_back(step);
    }
    return 0;
}

// Reshapes the records of one table step by step, each step working on the size the step before it
// left. The capacity and the count stay as they are. A step that does not fit is counted in
// ignoredSteps and changes nothing.
void ApplyConversionSteps(TableConverter& c) {
    OrgConversionState& s = ConversionInstance();
    for (ConversionStep& step : c.steps) {
        // Condition 44 holds only while the records are 160 bytes long at this point in the
        // sequence; a step with any other nonzero condition is skipped.
        if (!(step.condition == 0 || (step.condition == 44 && c.recordSize == 160))) continue;
        // Action 1 replaces the block with zeros, in room for at least 100 records; the record
        // size and count are not touched.
        if (step.action == 1) {
            // Room for the table's whole capacity, so that writing it never reads past the block.
            const int64_t bytes = RecordSpaceBytes(std::max(c.capacity, kNewBlockRecordCount), c.recordSize);
            if (bytes < 0) {
                ++s.ignoredSteps;
                continue;
            }
            c.records.assign(static_cast<size_t>(bytes), 0);
            continue;
        }
        if (step.action != 11 && step.action != 12) continue;
        // For 87-byte records an insertion at 117 would lie past the end and be ignored. Starting
        // at 87 with 110 bytes reaches the same end, 87 + 110 = 117 + 80 = 197, so the record gets
        // its full length.
        if (step.action == 11 && c.recordSize == 87 && step.position == 117 && step.length == 80) {
            step.position = 87;
            step.length = 110;
        }
        const int64_t p = step.position;
        const int64_t m = step.length;
        const int64_t size = c.recordSize;
        // An insertion may start right behind the last byte, but a removal has to lie wholly
        // inside the record. The sums are 64-bit, so large values from the file cannot wrap.
        const bool fits = p >= 0 && m >= 0 && (step.action == 11 ? p <= size : p + m <= size);
        const int64_t newSize = step.action == 11 ? size + m : size - m;
        const int64_t bytes = fits ? RecordSpaceBytes(c.capacity, newSize) : -1;
        if (bytes < 0 || newSize > INT32_MAX) {
            ++s.ignoredSteps;
            continue;
        }
        std::vector<uint8_t> reshaped(static_cast<size_t>(bytes), 0);
        // With position 4, length 2 and 10-byte records, an insertion keeps bytes 0-3, fills 4-5
        // and puts the old 4-9 at 6, giving 12 bytes; a removal joins 0-3 and 6-9 to 8 bytes. Room
        // beyond the count stays zero.
        for (int64_t i = 0; i < c.count; ++i) {
            const uint8_t* from = c.records.data() + i * size;
            uint8_t* to = reshaped.data() + i * newSize;
            std::memcpy(to, from, static_cast<size_t>(p));
            if (step.action == 11) {
                std::memset(to + p, step.fill, static_cast<size_t>(m));
                std::memcpy(to + p + m, from + p, static_cast<size_t>(size - p));
            } else {
                std::memcpy(to + p, from + p + m, static_cast<size_t>(size - p - m));
            }
        }
        c.records = std::move(reshaped);
        c.recordSize = static_cast<int32_t>(newSize);
    }
}

namespace {

// A metric or equation-node table of 4-byte records, as files before version 48 hold them, takes
// today's record size; each record keeps its 4 bytes first.
void WidenMeasureTable(TableConverter& c, int32_t table) {
    const OrgConversionState& s = ConversionInstance();
    if ((table != 100 && table != 103) || s.dataVersion >= kMeasureLayoutVersion || c.recordSize != 4) return;
    const int32_t size = RepoServer().tables[static_cast<size_t>(table)].recordSize;
    if (size <= 4) return;
    // The widening runs as a single insertion behind byte 4, with zeros as fill; a target size of
    // 12 would insert 8 bytes. The file's own steps are set aside meanwhile and put back, because
    // the next process file needs them again.
    std::vector<ConversionStep> fileSteps = std::move(c.steps);
    c.steps = {ConversionStep{kMeasureLayoutVersion, 11, static_cast<int8_t>(table), 4, size - 4, 0, 0}};
    ApplyConversionSteps(c);
    c.steps = std::move(fileSteps);
}

}  // namespace

// Opens a gap of 15 records at index 20 in a table of 53-byte records and writes fields of records
// 21 to 26. With 40 records the room becomes 55 and records 20-39 move to 35-54. Tables of another
// record size are left alone.
void UpgradeElementTable(TableConverter& c) {
    constexpr int32_t kElementBytes = 53;
    constexpr int32_t kInserted = 15;
    constexpr int32_t kFirstMoved = 20;
    if (c.recordSize != kElementBytes) return;
    // At least 27 records, since index 26 is written below even when the old table is short.
    const int32_t room = std::max(c.count + kInserted, 27);
    c.records.resize(static_cast<size_t>(room) * kElementBytes, 0);
    c.capacity = room;
    // From the last record down: going upwards, a record moved by 15 could overwrite one that has
    // not been moved yet.
    for (int32_t i = c.count - 1; i >= kFirstMoved; --i)
        std::memmove(c.records.data() + static_cast<size_t>(i + kInserted) * kElementBytes,
                     c.records.data() + static_cast<size_t>(i) * kElementBytes, kElementBytes);
    auto record = [&](int32_t i) { return c.records.data() + static_cast<size_t>(i) * kElementBytes; };
    // Sets only the listed fields; bytes 16-19, 22 and 39-52 of the record keep what they held.
    auto shape = [&](int32_t i, int32_t x, int32_t y, int32_t colour) {
        uint8_t* r = record(i);
        bytes::store_i32(r, 0, x);
        bytes::store_i32(r, 4, y);
        bytes::store_i32(r, 8, 0);
        bytes::store_i32(r, 12, 0);
        bytes::store_u8(r, 20, 4);
        bytes::store_u8(r, 21, 2);
        bytes::store_i32(r, 23, 0);
        bytes::store_i32(r, 27, 0);
        bytes::store_i32(r, 31, 0);
        bytes::store_i32(r, 35, colour);
    };
    shape(21, 40, 40, 255);
    shape(23, 50, 40, 0x002424FF);
    shape(25, 35, 35, 255);
    for (int32_t i : {22, 24, 26}) {
        bytes::store_i32(record(i), 0, 1);
        bytes::store_i32(record(i), 31, 0);
    }
    c.count += kInserted;
}

// Reads every table of an old container into its converter, brings it to the current layout and
// lays the new container out in `out`. The converters keep the records afterwards, which is how
// ConvertProcessFiles gets at table 45. Returns 0, 13 or 14.
int32_t ConvertContainerTables(const std::string& oldPath, std::vector<uint8_t>& out, char kind, int32_t entries) {
    OrgConversionState& s = ConversionInstance();
    ContainerReader reader;
    if (!reader.open(oldPath)) return 13;
    std::vector<ContainerDirEntry> directory;
    if (entries < 0 || ReadContainerDirectory(reader, s.directoryOffset, entries, directory) != 0) return 14;
    const int64_t tableCount = static_cast<int64_t>(RepoServer().tables.size());
    for (const ContainerDirEntry& e : directory) {
        // Checked against the repository's tables, not the converter list, which may be longer:
        // later code takes the record size from the table list by this number.
        if (e.table < 0 || e.table >= tableCount || e.offset < 0 || e.offset > reader.size()) return 14;
        // A count beyond the room, or a negative size, would move records outside the block.
        if (e.recordSize < 0 || e.capacity < 0 || e.count < 0 || e.count > e.capacity) return 14;
        TableConverter& c = s.converters[static_cast<size_t>(e.table)];
        const int64_t bytes = RecordSpaceBytes(e.capacity, e.recordSize);
        if (bytes < 0 || bytes > kConvertedFileLimit) return 13;
        // Room only for records the file holds: a damaged capacity may claim gigabytes.
        if (!reader.fits(e.offset, bytes)) return 13;
        c.offset = e.offset;
        c.recordSize = e.recordSize;
        c.count = e.count;
        c.capacity = e.capacity;
        c.records.assign(static_cast<size_t>(bytes), 0);
        if (!reader.read(e.offset, c.records.data(), bytes)) return 13;
        c.hasRecords = true;
        // The order matters: the file's steps come first, and WidenMeasureTable acts only on a
        // table that still has 4-byte records after them. The element table is extended last, once
        // its records may have reached 53 bytes.
        ApplyConversionSteps(c);
        WidenMeasureTable(c, e.table);
        if (e.table == kConvertedElementTable && s.dataVersion <= kElementTableUpgradeVersion) UpgradeElementTable(c);
    }
    std::vector<ContainerDirEntry> written;
    return LayOutConvertedContainer(kind, out, written);
}

// Converts the file of each process in table 45 and puts the new file name into the process's
// record in memory. Needs the organisation's tables converted already. The first failure ends it
// with 13; the files made until then are listed for DeleteConvertedFiles.
int32_t ConvertProcessFiles(const std::string& orgPath) {
    OrgConversionState& s = ConversionInstance();
    TableConverter& processes = s.converters[kConvertedProcessTable];
    if (!processes.hasRecords || processes.count == 0) return 0;
    // The name, file name and kind are read at today's offsets, so a shorter record would be read
    // past its end.
    if (processes.recordSize < static_cast<int32_t>(pr::size.bytes)) return 13;
    ConversionProgress progress;
    int32_t entries = -1;
    const int32_t count = processes.count;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* record = processes.records.data() + static_cast<size_t>(i) * static_cast<size_t>(processes.recordSize);
        progress.showName(bytes::load_text(record, pr::name.offset, pr::name.width));
        const std::string oldName = bytes::load_text(record, pr::file_name.offset, pr::file_name.width);
        std::string newPath = s.folder + ProcessFileTemplate(record[pr::process_kind.offset]);
        const std::string oldPath = StoredNamePath(s.folder, oldName, kProcessFileNameChars);
        ContainerReader old;
        // A process whose file is missing keeps its record as it is; so does one whose name is not a
        // plain file name of the folder (the open then takes it off the list and says so), and one
        // that names the organisation file itself, which would be deleted with the old process files
        // once the upgraded organisation had taken its place.
        if (oldPath.empty() || MapWindowsPath(oldPath) == MapWindowsPath(orgPath) || !old.open(oldPath)) continue;
        // The entry count is taken from the first process file that opens and used for all the
        // others. An organisation of version 0 has untagged process files with the fixed count.
        if (entries < 0) entries = s.dataVersion == 0 ? kUntaggedProcessEntries : OldDirectoryEntryCount(old, kUntaggedProcessEntries);
        if (!MakeUniqueFileName(newPath)) return 13;
        const auto& tables = RepoServer().tables;
        for (size_t n = 0; n < tables.size(); ++n)
            if (BelongsToContainer(n, s.converters[n], 'p')) ForgetConvertedRecords(n);
        std::vector<uint8_t> file;
        if (ConvertContainerTables(oldPath, file, 'p', entries) != 0 || !WriteCheckedConvertedFile(newPath, file)) return 13;
        // Listed only once the file has been written and checked; from then on a failure of the
        // conversion deletes it. The old file is just noted here and goes after the final rename.
        s.newProcessFiles.push_back(newPath);
        s.oldProcessFiles.push_back(oldPath);
        const std::string newName = newPath.substr(s.folder.size());
        // The whole field is cleared first, so no rest of a longer old name stays behind the new
        // one and the text is always ended.
        std::memset(record + pr::file_name.offset, 0, kProcessFileNameBytes);
        std::memcpy(record + pr::file_name.offset, newName.c_str(), std::min<size_t>(newName.size(), kProcessFileNameBytes - 1));
        // Process 3 of 4 reports 0.75. Processes passed over above report nothing, but still count
        // in the total.
        progress.showDone(static_cast<float>(i + 1) / static_cast<float>(count));
    }
    return 0;
}

// Returns 0, 2 when the version file fails, 3 when the user cancels the currency mapping, or 13 or
// 14 for files that cannot be converted. The mapping comes first, so a cancel happens before any
// new file exists.
int32_t ConvertOldOrganizationFile(const std::string& orgPath) {
    OrgConversionState& s = ConversionInstance();
    if (s.dataVersion <= kCurrencyMappingVersion) {
        if (const int32_t currencies = ConvertOldCurrencies(orgPath); currencies != 0) return currencies;
    }
    CreateTableConverters();
    if (ReadVersionFile() != 0) return 2;
    // The copy lies in the organisation's own folder, so that CompleteOrganisationConversion can
    // put it in place with a plain rename.
    std::string converted = s.folder + "ORGWFXXXXXX";
    if (!MakeUniqueFileName(converted)) return 13;
    ContainerReader reader;
    if (!reader.open(orgPath)) return 14;
    const int32_t entries = OldDirectoryEntryCount(reader, kUntaggedOrgEntries);
    std::vector<uint8_t> orgFile;
    if (const int32_t tables = ConvertContainerTables(orgPath, orgFile, 'c', entries); tables != 0) return tables;
    // Table 45 is laid out again once the process files have their new names.
    if (ConvertProcessFiles(orgPath) != 0) return 13;
    std::vector<ContainerDirEntry> directory;
    if (LayOutConvertedContainer('c', orgFile, directory) != 0) return 14;
    // An empty file holds the copy's name until the upgrade writes the copy there.
    std::FILE* reserved = CreatePlainFileStream(converted.c_str(), "wb", NewFileAccess::OwnerOnly);
    if (!reserved) return 13;
    s.convertedOrgPath = converted;  // deleted with the new process files from here on
    if (std::fclose(reserved) != 0) return 13;
    s.convertedOrgBytes = std::move(orgFile);
    // Frees the records of all tables; the finished bytes are held on their own by now.
    s.converters.clear();
    return 0;
}

// Returns 0 when the file is current or has been converted, 1 when it cannot be opened and 13 when
// it is refused, cancelled or fails to convert; the user has been told in each failing case.
// `path` needs kOrgPathBuffer bytes and may come back changed.
int32_t UpgradeOrganizationFile(char* path, bool forWriting) {
    OrgConversionState& s = ConversionInstance();
    // The result is not needed: a file that cannot be read fails at the open below, which tells
    // the user.
    Convert16BitOrganization(path);
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) {
        ShowErrorBox(MainFrameWindow(), kConversionCannotOpen, 0, MB_OK | MB_ICONERROR);
        return 1;
    }
    const int32_t v = ReadContainerVersion(file);
    s.dataVersion = v;
    // Version 0 means no tag and no header, so the directory starts at byte 0.
    s.directoryOffset = v != 0 ? kContainerHeaderSize : 0;
    const std::string full = path;
    const size_t cut = full.find_last_of("/\\");
    // The separator stays on the folder, as file names are appended to it directly.
    s.folder = cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
    if (v == kConvertedVersion) {
        _lclose(file);
        return 0;
    }
    if (v > kConvertedVersion) {
        _lclose(file);
        // A file too short for a container header is no organisation of any version: say so, and
        // which file it is, rather than that this system is too old for it.
        if (v == kNoContainerHeader) {
            const std::string text = NativePathText(full) + file_text::kNotAnOrganisation;
            ShowErrorBox(MainFrameWindow(), text.c_str(), 0, MB_OK | MB_ICONERROR);
        } else {
            AskOrganizationConversion(2, full);
        }
        return 13;
    }
    _lclose(file);
    if (AskOrganizationConversion(1) != 0) return 13;
    if (!forWriting) {
        ShowErrorBox(MainFrameWindow(), kReadWriteModeText, 0, MB_OK);
        return 13;
    }
    // A read-only file fails here, before any new file is made. The handle stays open during the
    // conversion to keep other programs from writing to the old file.
    file = _lopen(path, OF_READWRITE | OF_SHARE_DENY_WRITE);
    if (file == HFILE_ERROR) {
        ShowErrorBox(MainFrameWindow(), kReadOnlyFileText, 0, MB_OK | MB_ICONINFORMATION);
        return 13;
    }
    const int32_t converted = ConvertOldOrganizationFile(path);
    _lclose(file);
    if (converted != 0) {
        // The old files have not been changed, so removing the new ones restores the state before
        // the open. After a cancel the currency block has already been freed by
        // ConvertOldCurrencies.
        DeleteConvertedFiles();
        s.converters.clear();
        if (converted != 3) ReleaseConvertedCurrencies();
        ShowErrorBox(MainFrameWindow(), converted == 3 ? kConversionCancelled : kInvalidOrganisationText, 0, MB_OK);
        return 13;
    }
    // The organisation is opened on the converted copy; the upgrade puts it in place.
    s.originalOrgPath = full;
    // The copy has a header whatever the old file had, so its directory lies behind it.
    s.directoryOffset = kContainerHeaderSize;
    return 0;
}

// To be called once the upgrade has written the copy under its reserved name. Returns 0 at once
// when there was no conversion. If the rename fails, 13 is returned with the state kept, so the
// conversion can still be abandoned.
int32_t CompleteOrganisationConversion() {
    OrgConversionState& s = ConversionInstance();
    if (s.convertedOrgPath.empty()) return 0;
    // One rename puts the converted organisation in place of the old one; until then every old
    // file is as it was.
    if (!MoveFileEx(s.convertedOrgPath.c_str(), s.originalOrgPath.c_str(), MOVEFILE_REPLACE_EXISTING)) return 13;
    // The copy's name no longer exists after the rename, so places that hold it are pointed to the
    // final name or emptied.
    if (RepoServer().organisation.path == s.convertedOrgPath) RepoServer().organisation.path = s.originalOrgPath;
    if (Organisation().workingPath == s.convertedOrgPath) Organisation().workingPath.clear();
    s.convertedOrgPath.clear();
    s.originalOrgPath.clear();
    // Only now, with the new organisation in place and naming the new process files, are the old
    // ones no longer needed.
    for (const std::string& old : s.oldProcessFiles) DeleteFile(old.c_str());
    s.oldProcessFiles.clear();
    // The new files are in use from here on. Emptying the list keeps a later
    // AbandonOrganisationConversion, which runs at the next open, from deleting them.
    s.newProcessFiles.clear();
    return 0;
}

// Drops a conversion that was not completed and leaves the old files as they were. After a
// completed one it has only the currency block to release.
void AbandonOrganisationConversion() {
    OrgConversionState& s = ConversionInstance();
    DeleteConvertedFiles();
    s.originalOrgPath.clear();
    ReleaseConvertedCurrencies();
}
