// Reads and changes organisation and process files that are not open. Every file is read through a
// size-checked reader and its directory checked whole before a record is taken from it; every write
// replaces the file whole through a temporary file, so a failed write leaves the old file as it was.
#include "app/documents/other_org_files.h"

#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/documents/container_files.h"
#include "app/documents/file_copies.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_backups.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/stored_names.h"
#include "shared/recordfiles/container_io.h"
#include "app/store/record_store.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>

namespace {

// Every read of another organisation file takes the same path: open the file, check its whole
// directory, find the table's entry, and only then take the records that the entry points to. The
// two functions that change a process list load the complete file into memory, alter the list and
// its directory entry there, and replace the file in one step. Copying a process file works
// likewise, with a directory check of its own, and ends by adding a record to the open
// organisation. The size of an organisation directory comes from the open repository, so these
// reads fail while its table count is not positive.
constexpr int32_t kPaddedBlockBoundary = 65536;
// Has to be exempted both where slots are laid out and where they are read back: skipping padding
// in a flat block would drop real records.
constexpr int32_t kAlwaysFlatTable = 51;
constexpr uint8_t kLinkedFileKind = 12;

// A whole organisation file with its directory, checked as the open organisation's is.
struct OtherOrgFile {
    ContainerReader reader;
    int64_t directoryOffset = 0;
    std::vector<ContainerDirEntry> directory;
};

// The file is not asked how many directory entries it has; the open repository's count is used,
// which holds only for the same data version. On true, `file` carries the open reader, the
// directory's offset and its entries, which the later steps use together.
bool ReadOtherOrgDirectory(const std::string& path, OtherOrgFile& file) {
    const int32_t entries = RepoServer().orgTableCount;
    if (entries <= 0 || !file.reader.open(path)) return false;
    file.directoryOffset = ContainerDirectoryOffset(file.reader);
    if (ReadContainerDirectory(file.reader, file.directoryOffset, entries, file.directory) != 0) return false;
    return ContainerDirectorySound(file.reader, file.directoryOffset, file.directory, "c");
}

// Gives the position and not the entry, because RewriteProcessList computes from it where the
// entry lies in the file. The first match wins; -1 means the table is not listed.
int32_t EntryIndexOfTable(const std::vector<ContainerDirEntry>& directory, int32_t table) {
    for (size_t i = 0; i < directory.size(); ++i)
        if (directory[i].table == table) return static_cast<int32_t>(i);
    return -1;
}

bool ReadWholeFile(ContainerReader& reader, std::vector<uint8_t>& image) {
    image.assign(static_cast<size_t>(reader.size()), 0);
    return reader.read(0, image.data(), reader.size());
}

// Replaces the organisation file's table 45 by `records` (count set, capacity kept, the room beyond
// the records keeping its bytes) and writes the directory back; false when that failed.
bool RewriteProcessList(OtherOrgFile& file, int32_t entryIndex, const std::vector<uint8_t>& records,
                        int32_t count, const std::string& path) {
    // Starting from a full copy keeps the header and all other tables byte for byte.
    std::vector<uint8_t> image;
    if (!ReadWholeFile(file.reader, image)) return false;
    ContainerDirEntry& entry = file.directory[static_cast<size_t>(entryIndex)];
    // Offset, record size and capacity stay as they are, so no other table moves. Records beyond a
    // lowered count remain in the file, but readers stop at the count.
    entry.count = count;
    std::memcpy(image.data() + entry.offset, records.data(), records.size());
    StoreDirEntry(image.data() + file.directoryOffset + static_cast<int64_t>(entryIndex) * kContainerDirEntrySize, entry);
    return WriteFileAtomically(path.c_str(), image.data(), image.size(), NewFileAccess::OwnerOnly) != FALSE;
}

}  // namespace

bool IsPaddingSlot(int32_t slot, int32_t recordSize) { return IsProgressTick(slot, recordSize) != 0; }

namespace {

// Table `table` of a file whose directory is read and checked: its slots in a new block (the 64 KB
// padding slots laid out as the open organisation has them), their number in `count` and the record
// size in `recordSize`; 0 when the table is missing or its records lie outside the file.
HGLOBAL ReadTableOfFile(OtherOrgFile& file, int32_t table, int32_t* count, int32_t* recordSize) {
    const int32_t index = EntryIndexOfTable(file.directory, table);
    if (index < 0) return 0;
    const ContainerDirEntry& entry = file.directory[static_cast<size_t>(index)];
    // A negative size, a record size below 1 or a span that leaves the file ends the read before
    // memory is allocated for the records.
    const int64_t bytes = RecordSpaceBytes(entry.count, entry.recordSize);
    if (bytes < 0 || entry.recordSize <= 0 || !file.reader.fits(entry.offset, bytes)) return 0;
    std::vector<uint8_t> flat(static_cast<size_t>(bytes));
    if (!file.reader.read(entry.offset, flat.data(), bytes)) return 0;

    const int32_t n = entry.recordSize;
    int32_t slots = entry.count;
    // Exactly 65536 bytes stay flat, since the last record then ends on the boundary without
    // crossing it.
    if (bytes > kPaddedBlockBoundary && table != kAlwaysFlatTable) {
        slots = 0;
        // Counts slots until every record has a place. With 100 records of 734 bytes, slots 0 to
        // 88 end at 65326; slot 89 would run to 66060, across 65536, and is padding. The other 11
        // records take slots 90 to 100, so 101 slots are needed.
        for (int32_t placed = 0; placed < entry.count; ++slots)
            if (!IsPaddingSlot(slots, n)) ++placed;
    }
    // The extra byte gives an empty table a real block too, so 0 keeps meaning failure. Zero
    // filling is what padding slots contain, as the copy loop never writes to them.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(slots) * n + 1);
    auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return 0;
    }
    for (int32_t slot = 0, record = 0; slot < slots; ++slot) {
        // Equal numbers mean that no padding was counted, so slot and record numbers coincide;
        // this also keeps table 51 flat.
        if (slots != entry.count && IsPaddingSlot(slot, n)) continue;
        std::memcpy(p + static_cast<size_t>(slot) * n, flat.data() + static_cast<size_t>(record) * n, static_cast<size_t>(n));
        ++record;
    }
    GlobalUnlock(block);
    *count = slots;
    *recordSize = n;
    return block;
}

}  // namespace

// The count is cleared first because ReadTableOfFile sets it only on success. The record size is
// not passed on, so a caller that walks the slots must know it for IsPaddingSlot.
HGLOBAL ReadContainerTable(const std::string& path, int32_t table, int32_t* count) {
    *count = 0;
    OtherOrgFile file;
    if (!ReadOtherOrgDirectory(path, file)) return 0;
    int32_t size = 0;
    return ReadTableOfFile(file, table, count, &size);
}

namespace {

// Table `table` of a file whose directory is read and checked, as record size and copies of its
// records (padding slots left out); 0 when the table cannot be read.
int32_t RecordsOfFile(OtherOrgFile& file, int32_t table, std::vector<std::vector<uint8_t>>& out) {
    out.clear();
    int32_t slots = 0;
    int32_t size = 0;
    HGLOBAL block = ReadTableOfFile(file, table, &slots, &size);
    if (!block) return 0;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    const size_t room = GlobalSize(block);
    // `slots` includes padding here, yet the answer matches the layout: padding is added only when
    // the records alone exceed the boundary, and without padding slots and records are equal in
    // number.
    const bool padded = size > 0 && static_cast<int64_t>(slots) * size > kPaddedBlockBoundary && table != kAlwaysFlatTable;
    for (int32_t slot = 0; p && size > 0 && slot < slots; ++slot) {
        if (padded && IsPaddingSlot(slot, size)) continue;
        const size_t at = static_cast<size_t>(slot) * size;
        if (at + size > room) break;
        out.emplace_back(p + at, p + at + size);
    }
    if (p) GlobalUnlock(block);
    GlobalFree(block);
    // An empty table also returns its record size, so callers tell it from a failure by this value
    // and not by an empty `out`.
    return size;
}

}  // namespace

int32_t ReadContainerRecords(const std::string& path, int32_t table, std::vector<std::vector<uint8_t>>& out) {
    out.clear();
    // One open and one directory check: the record size comes from the directory the slots were read by.
    OtherOrgFile file;
    if (!ReadOtherOrgDirectory(path, file)) return 0;
    return RecordsOfFile(file, table, out);
}

bool ReadAllContainerRecords(const std::string& path, std::map<int32_t, std::vector<std::vector<uint8_t>>>& out) {
    out.clear();
    OtherOrgFile file;
    if (!ReadOtherOrgDirectory(path, file)) return false;
    for (const ContainerDirEntry& entry : file.directory) {
        std::vector<std::vector<uint8_t>> records;
        // A table that cannot be read is left out without failing the call, whereas an empty one
        // is present with no records.
        if (RecordsOfFile(file, entry.table, records) != 0) out.emplace(entry.table, std::move(records));
    }
    return true;
}

int32_t CopyProcessFileIntoOrganization(const std::string& sourcePath, uint8_t* record, int32_t presetId) {
    namespace pr = records::process_record;
    namespace ph = records::process_header;
    records::RecordSpan rec(record, pr::size);
    std::string fileName;
    if (MakeTempProcessFileName(fileName, rec.get(pr::process_kind)) != 0) return 0;
    // Must come before AddProcessRecord: the new record carries this same file name and would
    // otherwise be removed with the others.
    RemoveProcessRecordsByFile(fileName);
    rec.set(pr::file_name, fileName);

    ContainerReader reader;
    if (!reader.open(sourcePath)) {
        ShowCatalogError(0, 480, 0);
        return 0;
    }
    std::vector<ContainerDirEntry> directory;
    if (!ReadProcessDirectory(reader, directory)) return 0;
    const int32_t index = EntryIndexOfTable(directory, kProcessHeaderTable);
    if (index < 0) return 0;
    const ContainerDirEntry& header = directory[static_cast<size_t>(index)];
    // The id is read and patched inside the image at this offset, so the header record must exist,
    // have the expected size and lie within the file.
    if (header.count < 1 || header.recordSize != ph::size.bytes || !reader.fits(header.offset, ph::size.bytes)) return 0;
    std::vector<uint8_t> image;
    if (!ReadWholeFile(reader, image)) return 0;
    // Compares with the id the record had in its source organisation, so it has to run before the
    // new id is stored in the record.
    if (bytes::load_i32(image.data() + header.offset, ph::id.offset) != rec.get(pr::id)) return 0;

    // A new id is drawn only once the source has passed its checks. A negative preset is refused
    // by the next line.
    const int32_t id = presetId != 0 ? presetId : NewProcessId();
    if (id <= 0) return 0;
    bytes::store_i32(image.data() + header.offset, ph::id.offset, id);
    const std::string target = OrgFilePath(fileName);
    // The id is already patched in memory, so the target never exists with the old one and the
    // source stays untouched. The record is added only after this succeeds, so a failed write
    // leaves no list entry without its file.
    if (!WriteFileAtomically(target.c_str(), image.data(), image.size(), NewFileAccess::OwnerOnly)) return 0;
    rec.set(pr::id, id);
    AddProcessRecord(record);
    return id;
}

bool KeepListedProcessRecords(const std::string& path, const std::vector<int32_t>& ids) {
    OtherOrgFile file;
    if (!ReadOtherOrgDirectory(path, file)) return false;
    const int32_t index = EntryIndexOfTable(file.directory, kProcessListTable);
    if (index < 0) return false;
    const ContainerDirEntry entry = file.directory[static_cast<size_t>(index)];
    const size_t n = static_cast<size_t>(kProcessRecordSize);
    if (entry.offset < 0 || entry.recordSize != kProcessRecordSize) return false;
    std::vector<uint8_t> records(static_cast<size_t>(entry.count) * n);
    if (!file.reader.read(entry.offset, records.data(), static_cast<int64_t>(records.size()))) return false;
    std::vector<uint8_t> kept;
    int32_t count = 0;
    // Walking the ids on the outside gives their order to the result: ids 7, 9, 3 over stored
    // records 3, 5, 7 keep 7 and 3, with count 2.
    for (int32_t id : ids) {
        for (int32_t i = 0; i < entry.count; ++i) {
            const uint8_t* r = records.data() + static_cast<size_t>(i) * n;
            if (bytes::load_i32(r, 0) != id) continue;
            kept.insert(kept.end(), r, r + n);
            ++count;
            // Only the first record with an id is kept.
            break;
        }
    }
    return RewriteProcessList(file, index, kept, count, path);
}

bool EmptyProcessTableOfFile(const std::string& path) {
    OtherOrgFile file;
    if (!ReadOtherOrgDirectory(path, file)) return false;
    const int32_t index = EntryIndexOfTable(file.directory, kProcessListTable);
    if (index < 0) return false;
    const ContainerDirEntry entry = file.directory[static_cast<size_t>(index)];
    if (entry.offset < 0 || entry.recordSize != kProcessRecordSize) return false;
    // Sized by capacity and not by count, so records left beyond the count by an earlier trim are
    // cleared as well.
    const std::vector<uint8_t> zeros(static_cast<size_t>(entry.capacity) * kProcessRecordSize, 0);
    return RewriteProcessList(file, index, zeros, 0, path);
}

bool ReadLinkedFileNames(std::vector<std::string>& names) {
    namespace at = records::attachment_table;
    names.clear();
    // Lives until the function returns, so the table stays open during the lookup below.
    RepoTableLock byKind(at::table.number, at::kind_index);
    if (byKind.failed()) return false;
    std::vector<std::vector<uint8_t>> linked;
    const uint8_t kind = kLinkedFileKind;
    FindRecords(at::table.number, at::kind_index, &kind, linked);
    for (const std::vector<uint8_t>& r : linked) {
        std::string name = records::RecordView(r.data(), at::size).get(at::text);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return true;
}

int32_t CopyAttachmentFiles(const std::string& sourceFolder, const std::string& targetFolder) {
    std::vector<std::string> names;
    if (!ReadLinkedFileNames(names)) return 1;
    for (const std::string& name : names) {
        const std::string from = StoredNamePath(sourceFolder, name, kAttachmentNameChars);
        // The target path is built from the same name and length limit, so this test of the name
        // serves for both.
        if (from.empty()) continue;
        // A failed copy neither stops the loop nor changes the result; 0 says only that the names
        // could be read.
        CopyFileReporting(from, StoredNamePath(targetFolder, name, kAttachmentNameChars));
    }
    return 0;
}
