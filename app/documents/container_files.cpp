// Layouts of the organisation, process and view containers, and reading their directories into
// the table directory. Every read is checked against the file's size before anything is taken
// from it, and every write builds the whole file first and replaces the old one only when complete.
#include "app/documents/container_files.h"

#include "app/base/disk_space.h"
#include "app/base/file_texts.h"
#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/store/index_places.h"
#include "app/store/record_store.h"
#include "app/store/repo_state.h"
#include "app/store/sysfiles_loader.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>

namespace {

// The system data file's entry that sizes a new organisation's table and gives its defaults.
const OrgDefaultEntry* DefaultRoomOf(int32_t table) {
    // A null result means the table has no default entry: WriteOrgFile then keeps the table's
    // initialCapacity and leaves its room empty.
    for (const OrgDefaultEntry& d : kOrgDefaultEntries)
        if (d.table == table) return &d;
    return nullptr;
}

// Overwrites directory entries in place and never grows the file, so the caller must already have
// sized it for every entry from `at` on.
void WriteEntries(std::vector<uint8_t>& file, size_t at, const std::vector<ContainerDirEntry>& directory) {
    for (size_t i = 0; i < directory.size(); ++i)
        StoreDirEntry(file.data() + at + i * kContainerDirEntrySize, directory[i]);
}

// The slots written for a table: a 'p' table its live slots, a 'd' table every slot up to the last
// one that must be kept.
std::vector<int32_t> SlotsToWrite(const ProcessTableImage& t) {
    std::vector<int32_t> slots;
    const int32_t slotCount = std::max(t.slotCount, 0);
    // A slot beyond the end of the free map counts as live, so a short or empty map never causes a
    // record to be dropped.
    auto isFree = [&](int32_t s) { return static_cast<size_t>(s) < t.isFree.size() && t.isFree[static_cast<size_t>(s)]; };
    if (t.kind == 'd') {
        // The first guess is that the live records fill the first liveCount slots; the count below
        // shows whether free slots among them push live ones further back.
        int32_t end = std::min(std::max(t.liveCount, 0), slotCount);
        int32_t seenLive = 0;
        for (int32_t s = 0; s < end; ++s)
            if (!isFree(s)) ++seenLive;
        // Live records behind a free slot: keep going until every live record is in.
        for (int32_t s = end; s < slotCount && seenLive < t.liveCount; ++s) {
            if (!isFree(s)) ++seenLive;
            end = s + 1;
        }
        for (int32_t s = 0; s < end; ++s) slots.push_back(s);
        return slots;
    }
    // Gaps are closed here, so a record's position in the file can differ from its slot in memory.
    // The scan stops once liveCount records are found.
    for (int32_t s = 0; s < slotCount && static_cast<int32_t>(slots.size()) < t.liveCount; ++s)
        if (!isFree(s)) slots.push_back(s);
    return slots;
}

}  // namespace

bool ReadProcessDirectory(ContainerReader& reader, std::vector<ContainerDirEntry>& directory) {
    // Refused before the directory is read, since a newer data version may lay its tables out
    // differently.
    if (ContainerDataVersion(reader) > kRepoDataVersion) return false;
    const int64_t at = ContainerDirectoryOffset(reader);
    // The number of entries to read comes from the program's own table list, so a process file
    // must carry an entry for each process table, even an empty one.
    const int32_t tables = static_cast<int32_t>(ProcessTableNumbers().size());
    return ReadContainerDirectory(reader, at, tables, directory) == 0 &&
           ContainerDirectorySound(reader, at, directory, "pd");
}

void SetAsideProcessTables() {
    auto& server = RepoServer();
    for (int32_t table : ProcessTableNumbers()) {
        RepoTableEntry& t = server.tables[static_cast<size_t>(table)];
        t.records = 0;
        t.freeHead = 0;
        t.liveCount = 0;
        // ReadProcessFileDirectory later takes initialCapacity as the least room a table gets, so
        // the table falls back to that and not to the size the previous process had reached.
        t.capacity = t.initialCapacity;
        t.fileOffset = 0;
        t.slotCount = 0;
        for (auto& place : server.indexes[static_cast<size_t>(table)]) place.reset();
    }
}

std::vector<uint8_t> BuildProcessContainer(const std::vector<ProcessTableImage>& tables, int32_t dataVersion) {
    const size_t n = tables.size();
    std::vector<uint8_t> file = ContainerHeaderBytes(static_cast<int32_t>(n), dataVersion);
    // Sized for one entry more than there are tables, while the records start right after the last
    // real entry. With 2 tables the file begins at 36 + 3 x 20 = 96 bytes and the records at 36 +
    // 2 x 20 = 76, so they overlay the spare entry.
    file.resize(kContainerHeaderSize + (n + 1) * kContainerDirEntrySize, 0);
    size_t offset = kContainerHeaderSize + n * kContainerDirEntrySize;
    std::vector<ContainerDirEntry> directory;
    for (const ProcessTableImage& t : tables) {
        std::vector<int32_t> slots = SlotsToWrite(t);
        const size_t size = static_cast<size_t>(std::max(t.recordSize, 0));
        const int32_t count = static_cast<int32_t>(slots.size());
        // The count is written as the capacity too, because the file holds no spare room; the
        // reader enlarges the capacity when it loads the table.
        directory.push_back({t.table, t.recordSize, count, count, static_cast<int32_t>(offset)});
        // Grows only, so a file with few or no records keeps its full length including the spare
        // entry.
        if (file.size() < offset + slots.size() * size) file.resize(offset + slots.size() * size, 0);
        for (int32_t s : slots) {
            std::memcpy(file.data() + offset, t.records + static_cast<size_t>(s) * size, size);
            offset += size;
        }
    }
    WriteEntries(file, kContainerHeaderSize, directory);
    return file;
}

std::vector<uint8_t> BuildOrgFile(const std::vector<OrgTableRoom>& tables, int32_t dataVersion,
                                  std::vector<ContainerDirEntry>& directory) {
    std::vector<ContainerTableRoom> rooms;
    // Every table starts with count 0 and no source records; a negative capacity becomes an empty
    // room.
    for (const OrgTableRoom& t : tables)
        rooms.push_back({t.table, t.recordSize, 0, std::max(t.capacity, 0), nullptr, 0});
    return BuildContainerFile(rooms, dataVersion, &directory);
}

// Works in three stages: size the rooms, fill the image with default records, then write it. The
// repository is touched only after the write succeeds, so a failure leaves the attached
// organisation file and the table entries as they were.
int32_t WriteOrgFile(const std::string& path) {
    auto& server = RepoServer();
    std::vector<OrgTableRoom> rooms;
    for (size_t n = 0; n < server.tables.size(); ++n) {
        const RepoTableEntry& t = server.tables[n];
        if (t.kind != 'c') continue;
        OrgTableRoom room{static_cast<int32_t>(n), t.recordSize, t.initialCapacity};
        // The system data file's capacity replaces the table's own: with initialCapacity 50 and an
        // entry of capacity 200, the room holds 200 records. A missing entry ends the whole
        // creation.
        if (const OrgDefaultEntry* d = DefaultRoomOf(room.table)) {
            int entry = FindSystemEntry(d->entry);
            if (entry < 0) return 1;
            room.capacity = server.system.directory[static_cast<size_t>(entry)].capacity;
        }
        // Comes after the default lookup so that table 1 has room for exactly one record whatever
        // was chosen before.
        if (room.table == 1) room.capacity = 1;
        rooms.push_back(room);
    }
    std::vector<ContainerDirEntry> directory;
    std::vector<uint8_t> file;
    try {
        file = BuildOrgFile(rooms, kRepoDataVersion, directory);
    } catch (const std::bad_alloc&) {
        return 1;  // no memory for the new file's image
    }
    if (file.empty()) return 1;  // rooms beyond what a container can hold

    // The default records, copied whole from the system data file into their tables' room.
    ContainerReader system;
    if (!system.open(server.system.path)) return 1;
    for (ContainerDirEntry& e : directory) {
        const OrgDefaultEntry* d = DefaultRoomOf(e.table);
        if (!d || !d->copyRecords) continue;
        // The index cannot be negative here, because the sizing loop has already returned 1 for
        // any default entry that is missing.
        const ContainerDirEntry& source = server.system.directory[static_cast<size_t>(FindSystemEntry(d->entry))];
        const int64_t bytes = RecordSpaceBytes(source.capacity, source.recordSize);
        const int64_t room = RecordSpaceBytes(e.capacity, e.recordSize);
        // Records are copied as one block, so both sides must have the same record size; a
        // negative space or a count outside 0 to capacity stops the creation before any byte is
        // taken.
        if (bytes < 0 || room < 0 || source.recordSize != e.recordSize || source.count < 0 ||
            source.count > source.capacity)
            return 1;
        // The smaller of the two spaces limits the copy, so it cannot run past the table's room
        // into the next table's.
        const int64_t copied = std::min(bytes, room);
        if (!system.read(source.offset, file.data() + e.offset, copied)) return 1;
        e.count = source.count;
    }
    // The image still holds the entries with count 0 from BuildOrgFile; without this second
    // writing the copied records would not be counted in the file.
    WriteEntries(file, kContainerHeaderSize, directory);
    if (!WriteFileAtomically(path.c_str(), file.data(), file.size(), NewFileAccess::OwnerOnly)) return 13;

    ContainerPlace& place = server.organisation;
    place.clear();
    place.path = path;
    place.directoryOffset = kContainerHeaderSize;
    place.directory = directory;
    for (const ContainerDirEntry& e : directory) {
        RepoTableEntry* t = FindRepoTable(e.table);
        t->liveCount = e.count;
        t->capacity = e.capacity;
        t->fileOffset = e.offset;
    }
    return 0;
}

int32_t ReadOrgTables(const std::string& path) {
    ContainerReader reader;
    // Opened only to tell a file that cannot be opened (14) from the results of
    // AttachContainerFile, which opens it by path itself.
    if (!reader.open(path)) return 14;
    return AttachContainerFile('c', path);
}

int32_t ReadProcessFileDirectory(const std::string& path) {
    auto& server = RepoServer();
    ContainerReader reader;
    if (!reader.open(path)) return 13;
    const std::vector<int32_t> tables = ProcessTableNumbers();
    const int64_t directoryOffset = ContainerDirectoryOffset(reader);
    std::vector<ContainerDirEntry> directory;
    // Read and checked before anything is reset, so a file refused here leaves the process tables
    // and the process place unchanged.
    if (!ReadProcessDirectory(reader, directory)) return 13;

    SetAsideProcessTables();
    for (const ContainerDirEntry& e : directory) {
        RepoTableEntry& t = server.tables[static_cast<size_t>(e.table)];
        t.liveCount = e.count;
        // A saved file has capacity equal to count, so the table's own minimum matters: an entry
        // with 40 records and an initialCapacity of 100 gives room for 100.
        t.capacity = std::max({e.capacity, e.count, t.initialCapacity});
        t.fileOffset = e.offset;
    }
    ContainerPlace& place = server.process;
    place.clear();
    place.path = path;
    place.directoryOffset = directoryOffset;
    // The local directory is given away here, so the loop over its entries has to come first.
    place.directory = std::move(directory);
    for (int32_t table : tables) {
        RepoTableEntry& t = server.tables[static_cast<size_t>(table)];
        if (FillTableFromFile(t, reader, t.liveCount, t.capacity, t.fileOffset) != 0) {
            // One failed table discards the whole process: all process tables are closed, then the
            // counts and offsets taken from the directory are reset, so no half-loaded process
            // remains.
            for (int32_t loaded : tables) CloseTable(loaded);
            SetAsideProcessTables();
            place.clear();
            return 13;
        }
    }
    return 0;
}

std::vector<uint8_t> ProcessContainerBytes() {
    // Must come before the loop, which takes the records and counts as they stand at that moment.
    CaptureCurrentDiagram();
    std::vector<ProcessTableImage> images;
    std::deque<RecordsLock> locks;  // RecordsLock cannot move; a deque never moves its elements
    for (int32_t table : ProcessTableNumbers()) {
        RepoTableEntry& t = *FindRepoTable(table);
        ProcessTableImage image;
        image.table = table;
        image.kind = t.kind;
        image.recordSize = t.recordSize;
        // A table that is not loaded, or whose records cannot be locked, keeps an image with no
        // slots. It still gets an entry of count 0, which keeps the number of entries at what
        // ReadProcessDirectory expects.
        if (t.loaded()) {
            locks.emplace_back(t.records);
            image.records = locks.back().get();
            if (image.records) {
                image.slotCount = t.slotCount;
                image.liveCount = t.liveCount;
                image.isFree = FreeSlotMap(t.freeHead, image.records, t.slotCount, t.recordSize, false);
            }
        }
        images.push_back(std::move(image));
    }
    // The images only point at the table records, so the locks have to last until this call has
    // copied them; they are released on return.
    return BuildProcessContainer(images, kRepoDataVersion);
}

int32_t WriteProcessContainer(const std::string& path) {
    std::vector<uint8_t> file = ProcessContainerBytes();
    return WriteFileAtomically(path.c_str(), file.data(), file.size(), NewFileAccess::OwnerOnly) ? 0 : 1;
}

// `header` must have room for kProcessHeaderSize bytes. The directory is searched entry by entry
// and no table is changed, so this can be used while another process is open.
bool ReadProcessFileHeader(const std::string& path, uint8_t* header) {
    ContainerReader reader;
    if (!reader.open(path)) return false;
    const int64_t at = ContainerDirectoryOffset(reader);
    const int32_t tables = static_cast<int32_t>(ProcessTableNumbers().size());
    for (int32_t i = 0; i < tables; ++i) {
        uint8_t raw[kContainerDirEntrySize];
        if (!reader.read(at + static_cast<int64_t>(i) * kContainerDirEntrySize, raw, kContainerDirEntrySize)) return false;
        ContainerDirEntry e = LoadDirEntry(raw);
        if (e.table != kProcessHeaderTable) continue;
        // The first entry for the header table decides; one without records gives false rather
        // than reading whatever lies at its offset.
        return e.count >= 1 && reader.read(e.offset, header, kProcessHeaderSize);
    }
    return false;
}

bool LacksRoomForProcessFile() {
    int64_t need = kContainerHeaderSize;
    CaptureCurrentDiagram();
    for (int32_t table : ProcessTableNumbers()) {
        const RepoTableEntry& t = *FindRepoTable(table);
        // The diagram table is counted by the current diagram's elements instead of its liveCount.
        // A table of 3 records of 100 bytes adds 20 + 300 = 320 bytes to the need.
        const int64_t count = table == kDiagramTable ? ProcessSlots().currentDiagram.elementCount : t.liveCount;
        need += kContainerDirEntrySize + static_cast<int64_t>(t.recordSize) * std::max<int64_t>(count, 0);
    }
    const int64_t free = FreeDiskBytes(Organisation().folder);
    // A negative figure for the free space gives false, so it does not count as a lack of room. An
    // exact fit does: 1000 bytes free for a need of 1000 gives true.
    return free >= 0 && free <= need;
}

int32_t ReadViewTablesFile(const std::string& path) { return AttachContainerFile('v', path); }

int32_t OpenViewFile(const std::string& path) {
    ContainerReader reader;
    // Tried first so that a file that cannot be opened gets its own message and code 30, apart
    // from the 13 and 14 that reading the directory can give.
    if (!reader.open(path)) {
        ShowErrorBox(0, LoadFileString(file_string::kCannotOpenViews).c_str(), 0, MB_OK | MB_ICONSTOP);
        return 30;
    }
    int32_t status = ReadViewTablesFile(path);
    // Only 13 and 14 bring up a message; any other status goes back to the caller silently.
    if (status == 13) ShowCatalogError(0, 1, 0);
    if (status == 14) ShowErrorBox(0, LoadFileString(file_string::kInvalidViews).c_str(), 0, MB_OK | MB_ICONSTOP);
    return status;
}
