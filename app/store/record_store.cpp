// Record slots, the free list, loading and the three record writes, and write-back into the table's
// container. A failed add, update or delete leaves the records, counts and indexes as they were; a
// failed write-back leaves the file as it was (the container is replaced whole or not at all).
#include "app/store/record_store.h"

#include "app/store/index_places.h"
#include "app/store/repo_messages.h"
#include "app/store/sysfiles_loader.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr UINT kRecordFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;

// The directory entry of a table in its container: the system data file's entries 1 to 6, or the
// first entry carrying the table's number.
int EntryIndexOf(const ContainerPlace& place, char kind, int32_t table) {
    if (kind == 's') return FindSystemEntry(table);
    for (size_t i = 0; i < place.directory.size(); ++i)
        if (place.directory[i].table == table) return static_cast<int>(i);
    return -1;
}

int32_t EntriesOfKind(char kind) {
    auto& s = RepoServer();
    if (kind == 'c') return s.orgTableCount;
    if (kind == 'v') return s.viewTableCount;
    return 0;
}

// After a container's directory changed, the tables that live in it take their offsets from it: each
// from its entry (the first carrying its number), found in one pass over the directory.
void TakeOffsetsFrom(const ContainerPlace& place, char kind) {
    std::vector<bool> taken(RepoServer().tables.size(), false);
    for (size_t i = 0; i < place.directory.size(); ++i) {
        const ContainerDirEntry& e = place.directory[i];
        RepoTableEntry* t = FindRepoTable(e.table);
        if (!t || t->kind != kind) continue;
        if (kind == 's' ? FindSystemEntry(e.table) != static_cast<int>(i) : taken[static_cast<size_t>(e.table)]) continue;
        taken[static_cast<size_t>(e.table)] = true;
        t->fileOffset = e.offset;
    }
}

}  // namespace

std::vector<bool> FreeSlotMap(int32_t freeHead, const uint8_t* records, int32_t slotCount, int32_t recordSize,
                              bool showMessage) {
    std::vector<bool> isFree(static_cast<size_t>(std::max(slotCount, 0)), false);
    if (freeHead == 0 || recordSize < 4 || !records) return isFree;
    int32_t link = freeHead;
    while (link != 0) {
        if (link < 0) {
            if (showMessage) ShowRepoError(repo_text::kIsFreeRec);
            break;
        }
        if (link > slotCount) break;
        size_t slot = static_cast<size_t>(link - 1);
        if (isFree[slot]) break;  // a circular chain ends where it comes back
        isFree[slot] = true;
        link = bytes::load_i32(records, slot * static_cast<size_t>(recordSize));
    }
    return isFree;
}

std::vector<int32_t> LiveSlots(const RepoTableEntry& t, const uint8_t* records, bool showMessage) {
    std::vector<bool> isFree = FreeSlotMap(t.freeHead, records, t.slotCount, t.recordSize, showMessage);
    std::vector<int32_t> live;
    live.reserve(static_cast<size_t>(std::max(t.liveCount, 0)));
    for (int32_t s = 0; s < t.slotCount && static_cast<int32_t>(live.size()) < t.liveCount; ++s)
        if (!isFree[static_cast<size_t>(s)]) live.push_back(s);
    return live;
}

int FillTableFromFile(RepoTableEntry& t, ContainerReader& file, int32_t liveCount, int32_t capacity,
                      int32_t offset) {
    if (t.recordSize <= 0 || liveCount < 0 || capacity < liveCount) return 13;
    const bool chained = t.recordSize >= 4;
    // Records under 4 bytes cannot carry a free list, so such a table gets no spare slots.
    const int32_t slots = chained ? capacity : liveCount;
    const size_t size = static_cast<size_t>(t.recordSize);
    const size_t blockBytes = static_cast<size_t>(slots) * size;
    const int64_t liveBytes = static_cast<int64_t>(liveCount) * t.recordSize;
    if (!file.fits(offset, liveBytes)) return 13;
    const int64_t readBytes = std::min<int64_t>(static_cast<int64_t>(blockBytes), file.size() - offset);

    HGLOBAL block = GlobalAlloc(kRecordFlags, blockBytes);
    if (!block) return 13;
    auto* records = static_cast<uint8_t*>(GlobalLock(block));
    if (!records || !file.read(offset, records, readBytes)) {
        if (records) GlobalUnlock(block);
        GlobalFree(block);
        return 13;
    }
    int32_t head = 0;
    if (chained && capacity > liveCount) {
        head = liveCount + 1;
        for (int32_t i = liveCount; i < capacity - 1; ++i) bytes::store_i32(records, static_cast<size_t>(i) * size, i + 2);
        bytes::store_i32(records, static_cast<size_t>(capacity - 1) * size, 0);
    }
    GlobalUnlock(block);

    if (t.records) GlobalFree(t.records);
    t.records = block;
    t.slotCount = slots;
    t.freeHead = head;
    t.liveCount = liveCount;
    t.capacity = capacity;
    t.fileOffset = offset;
    return 0;
}

int ReadTableFromFile(int32_t table) {
    RepoTableEntry* t = FindRepoTable(table);
    if (!t) return 13;
    ContainerPlace* place = ContainerOfKind(t->kind);
    if (!place) return 13;
    int32_t live = t->liveCount;
    int32_t capacity = t->capacity;
    int32_t offset = t->fileOffset;
    if (t->kind == 's' || t->kind == 'c' || t->kind == 'v') {
        int entry = EntryIndexOf(*place, t->kind, table);
        if (entry < 0) return 13;
        const ContainerDirEntry& e = place->directory[static_cast<size_t>(entry)];
        live = e.count;
        capacity = e.capacity;
        offset = e.offset;
    }
    ContainerReader reader;
    if (!OpenContainerOf(*place, reader)) return 13;
    return FillTableFromFile(*t, reader, live, capacity, offset);
}

int AddRecord(int32_t table, const uint8_t* image, int32_t& slot) {
    RepoTableEntry* t = FindRepoTable(table);
    if (!t || !t->loaded()) return 1;
    const size_t size = static_cast<size_t>(t->recordSize);
    const bool fromFreeList = t->freeHead > 0 && t->freeHead <= t->slotCount;
    if (fromFreeList) {
        slot = t->freeHead - 1;
    } else {
        if (t->slotCount == std::numeric_limits<int32_t>::max()) return 13;
        if (!GlobalReAlloc(t->records, (static_cast<size_t>(t->slotCount) + 1) * size, kRecordFlags)) return 13;
        slot = t->slotCount;
    }
    RecordsLock lock(t->records);
    if (!lock.get()) {
        if (!fromFreeList) GlobalReAlloc(t->records, static_cast<size_t>(t->slotCount) * size, GMEM_MOVEABLE);
        return 14;
    }
    uint8_t* at = lock.get() + static_cast<size_t>(slot) * size;
    const int32_t nextHead = fromFreeList ? bytes::load_i32(at, 0) : 0;
    std::memmove(at, image, size);
    if (InsertIntoMemoryIndexes(table, lock.get(), slot) != 0) {
        if (fromFreeList)
            bytes::store_i32(at, 0, nextHead);
        else
            GlobalReAlloc(t->records, static_cast<size_t>(t->slotCount) * size, GMEM_MOVEABLE);
        return 13;
    }
    if (fromFreeList) {
        t->freeHead = nextHead;
    } else {
        ++t->slotCount;
        t->freeHead = 0;  // a head outside the block is no free list
    }
    ++t->liveCount;
    return 0;
}

int UpdateRecord(int32_t table, int32_t field, const uint8_t* image) {
    RepoTableEntry* t = FindRepoTable(table);
    if (!t || !t->loaded()) return 1;
    RepoIndex* index = FindIndexOnField(table, field, RepoIndexKind::Memory);
    if (!index) return 17;
    RecordsLock lock(t->records);
    if (!lock.get()) return 13;
    const size_t size = static_cast<size_t>(t->recordSize);
    // The image may lie inside the block itself; work from a copy.
    std::vector<uint8_t> copy(image, image + size);
    const int32_t slot = index->firstEqual(lock.get(), copy.data() + index->offset());
    if (slot < 0) return 23;
    RemoveFromMemoryIndexes(table, lock.get(), slot);
    std::memcpy(lock.get() + static_cast<size_t>(slot) * size, copy.data(), size);
    // Each array has just given up the entry it gets back, so none needs to grow here.
    InsertIntoMemoryIndexes(table, lock.get(), slot);
    return 0;
}

int DeleteRecord(int32_t table, int32_t field, const uint8_t* image) {
    RepoTableEntry* t = FindRepoTable(table);
    if (!t || !t->loaded()) return 1;
    if (t->recordSize < 4) return 13;  // no room for the free-list link
    RecordsLock lock(t->records);
    if (!lock.get()) return 13;
    const size_t size = static_cast<size_t>(t->recordSize);
    std::vector<uint8_t> copy(image, image + size);
    const uint8_t* records = lock.get();

    // The record whose bytes equal the image exactly: letter case matters here, so of two records
    // that differ only in case the named one goes.
    int32_t slot = -1;
    RepoIndex* index = FindIndexOnField(table, field, RepoIndexKind::Memory);
    if (!index) index = FirstMemoryIndex(table);
    if (index) {
        auto [first, last] = index->equalRange(records, copy.data() + index->offset());
        for (int32_t p = first; p < last && slot < 0; ++p) {
            int32_t s = index->slotAt(p);
            if (std::memcmp(records + static_cast<size_t>(s) * size, copy.data(), size) == 0) slot = s;
        }
    } else {
        for (int32_t s : LiveSlots(*t, records, true)) {
            if (std::memcmp(records + static_cast<size_t>(s) * size, copy.data(), size) == 0) {
                slot = s;
                break;
            }
        }
    }
    if (slot < 0) return 19;
    RepoIndexPlaces& places = RepoServer().indexes[static_cast<size_t>(table)];
    for (auto& each : places)
        if (each && each->kind() == RepoIndexKind::Memory && !each->contains(slot)) return 19;

    RemoveFromMemoryIndexes(table, records, slot);
    --t->liveCount;
    bytes::store_i32(lock.get(), static_cast<size_t>(slot) * size, t->freeHead);
    t->freeHead = slot + 1;
    return 0;
}

bool ContainerDirectorySound(const ContainerReader& file, int64_t directoryOffset,
                             const std::vector<ContainerDirEntry>& directory, std::string_view kinds) {
    const int64_t dataStart =
        directoryOffset + static_cast<int64_t>(directory.size()) * kContainerDirEntrySize;
    std::vector<bool> seen(RepoServer().tables.size(), false);
    std::vector<std::pair<int64_t, int64_t>> rooms;  // [offset, end) of every table that has room
    rooms.reserve(directory.size());
    for (const ContainerDirEntry& e : directory) {
        const RepoTableEntry* t = FindRepoTable(e.table);
        if (!t || kinds.find(t->kind) == std::string_view::npos || seen[static_cast<size_t>(e.table)]) return false;
        seen[static_cast<size_t>(e.table)] = true;
        if (e.recordSize != t->recordSize || e.count < 0 || e.capacity < e.count || e.offset < 0) return false;
        const int64_t room = RecordSpaceBytes(e.capacity, e.recordSize);
        if (room < 0 || !file.fits(e.offset, room)) return false;
        if (room == 0) continue;
        if (e.offset < dataStart) return false;  // inside the header or the directory
        rooms.emplace_back(e.offset, e.offset + room);
    }
    std::sort(rooms.begin(), rooms.end());
    for (size_t i = 1; i < rooms.size(); ++i)
        if (rooms[i].first < rooms[i - 1].second) return false;
    return true;
}

int ReadContainerTables(ContainerPlace& place, char kind, int32_t entries, bool takeCounts) {
    ContainerReader reader;
    if (!OpenContainerOf(place, reader)) return 14;
    if (kind == 'c' && ContainerDataVersion(reader) > kRepoDataVersion) return 14;
    // A tagged organisation file's header names as many entries as its directory holds.
    if (kind == 'c' && place.directoryOffset > 0 && ContainerHeaderEntryCount(reader) != entries) return 14;
    std::vector<ContainerDirEntry> directory;
    if (ReadContainerDirectory(reader, place.directoryOffset, entries, directory) != 0) return 14;
    for (ContainerDirEntry& e : directory) {
        if (kind == 'c' && e.table == 1) {
            e.count = 1;
            e.capacity = 1;
        }
    }
    if (!ContainerDirectorySound(reader, place.directoryOffset, directory, std::string_view(&kind, 1))) return 14;
    place.directory = std::move(directory);
    for (const ContainerDirEntry& e : place.directory) {
        RepoTableEntry* t = FindRepoTable(e.table);
        if (takeCounts) t->liveCount = e.count;
        t->capacity = e.capacity;
        t->fileOffset = e.offset;
    }
    return 0;
}

namespace {

// The directory of a container just attached, with the tables' counts; on failure nothing stays
// attached.
int ReadAttachedDirectory(ContainerPlace& place, char kind, ContainerReader& reader) {
    place.directoryOffset = kind == 'c' ? ContainerDirectoryOffset(reader) : 0;
    const int status = ReadContainerTables(place, kind, EntriesOfKind(kind), true);
    if (status != 0) place.clear();
    return status;
}

}  // namespace

int AttachContainerFile(char kind, const std::string& path) {
    ContainerPlace* place = ContainerOfKind(kind);
    if (!place || (kind != 'c' && kind != 'v')) return 14;
    ContainerReader reader;
    if (!reader.open(path)) return 14;
    place->clear();
    place->path = path;
    return ReadAttachedDirectory(*place, kind, reader);
}

int AttachUnwrittenContainer(char kind, const std::string& path, std::vector<uint8_t> bytes) {
    ContainerPlace* place = ContainerOfKind(kind);
    if (!place || (kind != 'c' && kind != 'v')) return 14;
    place->clear();
    place->path = path;
    HoldUnwrittenContainer(*place, std::move(bytes));
    ContainerReader reader;
    OpenContainerOf(*place, reader);
    return ReadAttachedDirectory(*place, kind, reader);
}

namespace {

int WriteTableIntoItsContainer(int32_t table) {
    RepoTableEntry* t = FindRepoTable(table);
    if (!t || !t->loaded()) return 1;
    if (t->kind == 'p' || t->kind == 'd' || t->recordSize < 4) return 0;
    ContainerPlace* place = ContainerOfKind(t->kind);
    if (!place || !place->attached()) return 23;
    // The organisation file's directory is taken from the file itself, which may have been
    // rewritten since it was read (a held one changes only here); the counts of the tables in
    // memory stay as they are.
    if (t->kind == 'c' && !place->held && ReadContainerTables(*place, 'c', EntriesOfKind('c'), false) != 0) return 13;
    int entry = EntryIndexOf(*place, t->kind, table);
    if (entry < 0) return 13;

    RecordsLock lock(t->records);
    if (!lock.get()) return 13;
    std::vector<int32_t> live = LiveSlots(*t, lock.get(), true);
    TableWriteBack write;
    write.entryIndex = entry;
    write.recordSize = t->recordSize;
    write.records = lock.get();
    write.liveSlots = &live;
    WriteBackOutcome outcome;
    int status = WriteTableIntoContainer(*place, write, outcome);
    if (status != 0) return status;
    t->capacity = outcome.capacity;
    TakeOffsetsFrom(*place, t->kind);
    return 0;
}

}  // namespace

int WriteTableToFile(int32_t table) {
    const RepoTableEntry* t = FindRepoTable(table);
    const bool loaded = t != nullptr && t->loaded();
    const int status = WriteTableIntoItsContainer(table);
    // Only a loaded table has changes that a failed write loses.
    if (status != 0 && loaded) ++RepoServer().failedFileWrites;
    return status;
}

int HoldContainerOfKind(char kind) {
    ContainerPlace* place = ContainerOfKind(kind);
    if (!place || HoldContainerFile(*place) != 0) return 13;
    // The directory as the held bytes give it, once: from here on only write-backs change it.
    if (kind == 'c' && ReadContainerTables(*place, 'c', EntriesOfKind('c'), false) != 0) {
        place->held = false;
        place->heldFile = {};
        return 13;
    }
    return 0;
}

int WriteHeldContainerOfKind(char kind) {
    ContainerPlace* place = ContainerOfKind(kind);
    const int status = place ? WriteHeldContainerFile(*place) : 0;
    if (status != 0) ++RepoServer().failedFileWrites;
    return status;
}

void CloseTable(int32_t table) {
    RepoTableEntry* t = FindRepoTable(table);
    if (!t) return;
    DropIndexesOfKind(table, RepoIndexKind::Memory);
    if (t->records) GlobalFree(t->records);
    t->records = 0;
    t->slotCount = 0;
    t->freeHead = 0;
}
