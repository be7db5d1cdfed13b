// Reading "sysfiles.dat" into table descriptors, the default records of a new organisation, and
// writing the organisation file. Every read of the system data file is checked against its size: a
// damaged dictionary leaves the object not loaded, a damaged system table is left out.
#include "shared/recordfiles/table_file.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "shared/notesxml/library_message_boxes.h"
#include "shared/recordfiles/new_org_records.h"
#include "shared/recordfiles/sysfiles_dictionary.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstring>

namespace {

namespace cls = records::classification_record;

constexpr int kReadFailed = 999;
constexpr const char kCannotOpenSysFiles[] = "could not open syfiles.dat";
constexpr const char kFileCreationCaption[] = "Failure in File Creation";

// The system tables a new organisation starts from, in the order they are read: the header entry's
// number and the table that takes its records. Entry 25 serves table 0, as it does for an
// organisation the main program creates.
struct SystemTableSource {
    int32_t entry;
    uint32_t table;
};
// The order matters: reading stops at the first entry the header lacks, so a missing entry 25
// leaves tables 8 and 5 without system records too.
constexpr SystemTableSource kSystemTableSources[] = {{25, 0}, {8, 8}, {5, 5}};

constexpr int32_t kDefaultCalendarKey = 2;
constexpr uint8_t kTaskClassificationKind = 2;
constexpr size_t kClassificationNameChars = 30;

struct DefaultClassification {
    int string;
    const char* name;  // the program's own text of the string
    int32_t group;
};
// The position in this list decides each record's key, 1 for the first row to 8 for the last, so
// moving or inserting a row renumbers those after it.
constexpr DefaultClassification kDefaultClassifications[] = {
    {966, "Real Value Added", 1},     {967, "Business Value Added", 1}, {968, "No Value Added", 1},
    {969, "Quality Control", 2},      {970, "Not Quality Control", 2},  {971, "Potential Workflow", 3},
    {972, "Not Workflow", 3},         {973, "Current Workflow", 3},
};

// A record of the table's size from an image of `bytes` bytes: the image, cut or zero-filled.
std::vector<uint8_t> SizedRecord(const TableFileDesc& table, const uint8_t* image, size_t bytes) {
    // The result is exactly one record long, which is what AppendRecord copies. A 140-byte image
    // gives its first 140 bytes and 60 zeros in a 200-byte record, or is cut to 100 in a 100-byte
    // one.
    std::vector<uint8_t> record(static_cast<size_t>(std::max(table.recordSize(), 0)), 0);
    std::memcpy(record.data(), image, std::min(bytes, record.size()));
    return record;
}

}  // namespace

// The settings record is added only once the dictionary is read. A failed read returns before the
// first AddTable, so the object then has no tables and loaded_ stays 0.
CTableFile::CTableFile(int32_t codePage, TableFileOptions options) : options_(std::move(options)) {
    if (ReadTableDictionary() != 0) return;
    loaded_ = 1;
    AddSettingsRecord(codePage);
}

// One table that cannot be copied abandons the whole copy, so a caller never gets a partial set.
// The mapped folder is not carried over; NativeFolder works it out again on demand.
std::unique_ptr<CTableFile> CTableFile::Copy() const {
    std::unique_ptr<CTableFile> copy(new CTableFile(Unread{}, options_));
    copy->orgPath_ = orgPath_;
    copy->orgName_ = orgName_;
    for (size_t i = 0; i < tables_.Count(); ++i) {
        std::unique_ptr<TableFileDesc> table = tables_.At(i)->Copy();
        if (!table) return nullptr;
        copy->AddTable(std::move(table));
    }
    copy->loaded_ = loaded_;
    return copy;
}

int CTableFile::ReadTableDictionary() {
    const std::string path = options_.sysFilesPath.empty() ? ProgramFolder() + "sysfiles.dat" : options_.sysFilesPath;
    ContainerReader file;
    if (!file.open(path)) {
        ShowTextMessage(options_.owner, kCannotOpenSysFiles);
        return kReadFailed;
    }
    std::vector<ContainerDirEntry> header;
    std::vector<SysFilesDictLine> lines;
    try {
        if (!ReadSysFilesHeader(file, header) || !ReadSysFilesDictionary(file, header[0], lines, !options_.dictionaryInFileOrder)) return kReadFailed;
    } catch (const std::bad_alloc&) {
        return kReadFailed;
    }
    for (const SysFilesDictLine& line : lines) {
        // Lines with other names describe fields, which this layer does not keep.
        if (line.name != kSysFilesTableLineName) continue;
        // A line that no container could hold is no table.
        const int32_t number = ParseDictTableNumber(line.number);
        // The product is taken in 64 bits so that it cannot overflow before the test. With
        // 1024-byte records a room of 1024 is exactly the limit and passes, while 1025 is refused.
        // A room of 0 is accepted, and Grow then steps by one record.
        if (number < 0 || line.size < 1 || line.size > kMaxRecordSize || line.room < 0 ||
            static_cast<int64_t>(line.room) * line.size > kMaxInitialRoomBytes)
            continue;
        const auto room = static_cast<uint32_t>(line.room);
        // The room serves as both growth step and starting capacity. No memory is taken for
        // records here; the first append does that.
        AddTable(std::make_unique<TableFileDesc>(static_cast<uint32_t>(number), line.size, room,
                                                 static_cast<char>(line.kind), room));
    }
    // System records come before the defaults because SetRecords replaces a table's block: a
    // record appended earlier would be freed with the old one.
    ReadSystemTables(file, header);
    AddDefaultCalendar();
    if (options_.defaultClassifications) AddDefaultClassifications();
    return 0;
}

void CTableFile::ReadSystemTables(ContainerReader& file, const std::vector<ContainerDirEntry>& header) {
    for (const SystemTableSource& source : kSystemTableSources) {
        const ContainerDirEntry* entry = nullptr;
        // Entry 0 is the dictionary itself, so the search starts at 1. The first entry with the
        // number wins.
        for (size_t i = 1; i < header.size() && !entry; ++i)
            if (header[i].table == source.entry) entry = &header[i];
        if (!entry) return;
        TableFileDesc* table = FindTable(source.table);
        // The whole capacity is read, not just the records in use, so the block may have spare
        // room behind them. Given capacity 20 and count 12, the table is told 12, and Grow later
        // finds the spare bytes through GlobalSize.
        const int64_t bytes = RecordSpaceBytes(entry->capacity, entry->recordSize);
        // The record size must equal the dictionary's, because the descriptor finds records by its
        // own size. A mismatch or bad range skips this table alone, and the loop goes on.
        if (!table || entry->recordSize != table->recordSize() || entry->count < 0 || entry->count > entry->capacity ||
            bytes <= 0 || !file.fits(entry->offset, bytes))
            continue;
        // The descriptor later resizes and frees this block with the Global functions, so it has
        // to come from GlobalAlloc. Until SetTableRecords takes it, each failure here must free
        // it.
        HGLOBAL block = GlobalAlloc(GHND, static_cast<SIZE_T>(bytes));
        if (!block) continue;
        auto* data = static_cast<uint8_t*>(GlobalLock(block));
        const bool read = data && file.read(entry->offset, data, bytes);
        if (data) GlobalUnlock(block);
        if (!read) {
            GlobalFree(block);
            continue;
        }
        SetTableRecords(source.table, block, static_cast<uint32_t>(entry->count));
    }
}

void CTableFile::AddDefaultCalendar() {
    TableFileDesc* table = FindTable(records::calendar_table::table.number);
    if (!table) return;
    const records::RecordBuffer calendar = DefaultCalendarRecord(kDefaultCalendarKey);
    table->AppendRecord(SizedRecord(*table, calendar.data(), calendar.size()).data());
}

void CTableFile::AddDefaultClassifications() {
    TableFileDesc* table = FindTable(cls::table.number);
    if (!table) return;
    int32_t key = 0;
    for (const DefaultClassification& d : kDefaultClassifications) {
        // Both an unset function and an empty string from it lead to the built-in name, so no
        // classification is left nameless.
        std::string name = options_.loadString ? options_.loadString(d.string) : std::string();
        if (name.empty()) name = d.name;
        records::RecordBuffer record(cls::size);
        record.set(cls::kind, kTaskClassificationKind);
        record.set(cls::key, ++key);
        record.set(cls::name, name.substr(0, kClassificationNameChars));
        record.set(cls::group, d.group);
        table->AppendRecord(SizedRecord(*table, record.data(), record.size()).data());
    }
}

void CTableFile::AddSettingsRecord(int32_t codePage) {
    TableFileDesc* table = FindTable(records::org_settings_record::table.number);
    if (!table) return;
    records::RecordBuffer settings = NewOrgSettingsRecord(codePage);
    // The byte has to be set before SizedRecord copies the image; the appended record is a
    // separate copy.
    settings.set(records::ByteField{410}, options_.settingsByte410);
    // Only the image that the settings readers move is laid down; the rest of the record stays zero.
    table->AppendRecord(SizedRecord(*table, settings.data(), records::org_settings_record::moved_bytes).data());
}

// The block is given up in either case, so the caller must not use or free it afterwards.
void CTableFile::SetTableRecords(uint32_t table, HGLOBAL block, uint32_t count) {
    if (TableFileDesc* t = FindTable(table))
        t->SetRecords(block, count);
    else if (block)
        GlobalFree(block);
}

void CTableFile::CollectProcessTables(TableDescList& list) const {
    for (size_t i = 0; i < tables_.Count(); ++i) {
        const TableFileDesc* t = tables_.At(i);
        if (t->kind() == 'p' || t->kind() == 'd') list.Add(t->EmptyCopy());
    }
}

std::string CTableFile::GetFolder() const { return FolderOfPath(orgPath_); }

// The cache is tied to the full organisation path, so setting another path maps again on the next
// call. An empty mapping is not kept and is tried again. The reference is to the cached member,
// whose text changes with that remapping.
const std::string& CTableFile::NativeFolder() const {
    if (nativeFolder_.empty() || nativeFolderOf_ != orgPath_) {
        nativeFolderOf_ = orgPath_;
        nativeFolder_ = MapWindowsPath(GetFolder());
        if (!nativeFolder_.empty() && nativeFolder_.back() != '/') nativeFolder_ += '/';
    }
    return nativeFolder_;
}

// The cut falls just after the last separator of either kind: "C:\Org\a.org" has it at index 6, so
// seven characters, "C:\Org\", are kept.
std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int CTableFile::WriteOrganizationFile() {
    std::vector<TableFileDesc*> organisationTables;
    for (size_t i = 0; i < tables_.Count(); ++i)
        if (tables_.At(i)->kind() == 'c') organisationTables.push_back(tables_.At(i));
    // No system call has failed when the path is empty, so an error is set for the message to
    // describe instead of a stale one.
    if (orgPath_.empty()) SetLastError(ERROR_PATH_NOT_FOUND);
    if (orgPath_.empty() || WriteTableContainer(orgPath_, organisationTables) != 0) {
        ShowFileCreationFailure(options_.owner, orgPath_);
        return 1;
    }
    return 0;
}

void ShowTextMessage(HWND owner, const std::string& text) { ShowFieldsMessage(owner, text.c_str()); }

void ShowFileCreationFailure(HWND owner, const std::string& path) {
    // The error is read before anything else, since the calls below can overwrite it. Callers
    // likewise must not make other system calls between the failure and this one.
    const DWORD error = GetLastError();
    char text[512] = "";
    // System texts may hold inserts such as %1, and no arguments are given for them, hence the
    // ignore flag. If no text is found the buffer stays empty and the box still appears under its
    // caption.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text, nullptr);
    MessageBoxA(owner, text, kFileCreationCaption, MB_OK | MB_ICONINFORMATION);
    ShowTextMessage(owner, path);
}
