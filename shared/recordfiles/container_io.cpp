// Directory entries, checked reads and whole-file write-back of container files. A write-back reads
// the container, changes a copy in memory (growth, directory, records) and replaces the file through
// a temporary file, so a failure at any step leaves the old file untouched.
#include "shared/recordfiles/container_io.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Offsets and capacities are stored as 32-bit signed values, so no byte of a container may lie
// past 2,147,483,647.
constexpr int64_t kMaxFileBytes = std::numeric_limits<int32_t>::max();

// The room kept behind a held container's bytes, so that its tables grow by a quarter before the
// bytes move to a new block.
size_t HeldRoom(size_t bytes) { return bytes + bytes / 4; }

}  // namespace

// `at` must have 20 readable bytes; nothing is checked here. The field order is the file's layout
// and must match StoreDirEntry.
ContainerDirEntry LoadDirEntry(const uint8_t* at) {
    ContainerDirEntry e;
    e.table = bytes::load_i32(at, 0);
    e.recordSize = bytes::load_i32(at, 4);
    e.count = bytes::load_i32(at, 8);
    e.capacity = bytes::load_i32(at, 12);
    e.offset = bytes::load_i32(at, 16);
    return e;
}

void StoreDirEntry(uint8_t* at, const ContainerDirEntry& e) {
    bytes::store_i32(at, 0, e.table);
    bytes::store_i32(at, 4, e.recordSize);
    bytes::store_i32(at, 8, e.count);
    bytes::store_i32(at, 12, e.capacity);
    bytes::store_i32(at, 16, e.offset);
}

std::vector<uint8_t> ContainerHeaderBytes(int32_t entries, int32_t dataVersion) {
    std::vector<uint8_t> header(kContainerHeaderSize, 0);
    std::memcpy(header.data(), kContainerTag, sizeof kContainerTag);
    bytes::store_i32(header.data(), 4, dataVersion);
    bytes::store_i32(header.data(), 8, entries);
    header[12] = 1;
    return header;
}

// Works in two passes: the first only computes offsets and may still fail, the second allocates
// and copies. Two tables with rooms of 10 x 30 and 5 x 8 bytes have a 40-byte directory, so they
// start at 36 + 40 = 76 and at 376, and the file is 416 bytes long.
std::vector<uint8_t> BuildContainerFile(const std::vector<ContainerTableRoom>& tables, int32_t dataVersion,
                                        std::vector<ContainerDirEntry>* directory) {
    std::vector<ContainerDirEntry> entries;
    int64_t offset = RecordSpaceBytes(static_cast<int64_t>(tables.size()), kContainerDirEntrySize);
    if (offset < 0) return {};
    offset += kContainerHeaderSize;
    for (const ContainerTableRoom& t : tables) {
        const int64_t room = RecordSpaceBytes(t.capacity, t.recordSize);
        // Subtracting from the limit keeps the sum from passing it, so the offset always fits the
        // 32-bit field it is cast to.
        if (room < 0 || offset > kMaxFileBytes - room) return {};
        entries.push_back({t.table, t.recordSize, t.count, t.capacity, static_cast<int32_t>(offset)});
        offset += room;
    }
    std::vector<uint8_t> file = ContainerHeaderBytes(static_cast<int32_t>(tables.size()), dataVersion);
    file.resize(static_cast<size_t>(offset), 0);
    for (size_t i = 0; i < tables.size(); ++i) {
        StoreDirEntry(file.data() + kContainerHeaderSize + i * kContainerDirEntrySize, entries[i]);
        const ContainerTableRoom& t = tables[i];
        const size_t room = static_cast<size_t>(RecordSpaceBytes(t.capacity, t.recordSize));
        // Surplus bytes are cut at the room's end, so a table cannot run into the next one.
        if (t.records && room > 0) std::memcpy(file.data() + entries[i].offset, t.records, std::min(room, t.recordBytes));
    }
    // Reached only on success; a refused layout leaves the caller's directory as it was.
    if (directory) *directory = std::move(entries);
    return file;
}

ContainerReader::~ContainerReader() {
    if (file_ != HFILE_ERROR) _lclose(file_);
}

// A reader can be reused: the previous file is closed and the size reset first, so after a failed
// open no read of one or more bytes succeeds. `path_` changes only on success.
bool ContainerReader::open(const std::string& path) {
    if (file_ != HFILE_ERROR) {
        _lclose(file_);
        file_ = HFILE_ERROR;
    }
    inMemory_ = false;
    bytes_ = nullptr;
    size_ = 0;
    if (path.empty()) return false;
    HFILE f = _lopen(path.c_str(), OF_READ);
    if (f == HFILE_ERROR) return false;
    int64_t size = FileSize64(f);
    if (size < 0) {
        // `file_` does not own the handle yet, so the destructor would not close it.
        _lclose(f);
        return false;
    }
    file_ = f;
    size_ = size;
    path_ = path;
    return true;
}

void ContainerReader::openBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
    if (file_ != HFILE_ERROR) {
        _lclose(file_);
        file_ = HFILE_ERROR;
    }
    inMemory_ = true;
    // Only the pointer is kept, not a copy. Anything that resizes or moves the vector, such as a
    // write-back that grows a held container, makes this reader unusable until it is opened again.
    bytes_ = bytes.data();
    size_ = static_cast<int64_t>(bytes.size());
    path_ = path;
}

bool ContainerReader::fits(int64_t offset, int64_t bytes) const {
    // The end is tested by subtraction, as offset + bytes could overflow. In a 100-byte file,
    // offset 90 takes 10 bytes but not 11, and offset 100 takes 0.
    return offset >= 0 && bytes >= 0 && offset <= size_ && bytes <= size_ - offset;
}

bool ContainerReader::read(int64_t offset, void* out, int64_t bytes) {
    if (inMemory_) {
        if (!fits(offset, bytes)) return false;
        if (bytes > 0) std::memcpy(out, bytes_ + offset, static_cast<size_t>(bytes));
        return true;
    }
    if (file_ == HFILE_ERROR || !fits(offset, bytes)) return false;
    if (bytes == 0) return true;
    if (FileSeek64(file_, offset, FILE_BEGIN) != offset) return false;
    auto* p = static_cast<uint8_t*>(out);
    // _lread may return less than asked, so it is repeated until the range is complete. Zero bytes
    // means the file ended early and counts as failure; `out` may then be partly filled.
    while (bytes > 0) {
        UINT chunk = bytes > (1 << 30) ? (1u << 30) : static_cast<UINT>(bytes);
        UINT got = _lread(file_, p, chunk);
        if (got == static_cast<UINT>(HFILE_ERROR) || got == 0) return false;
        p += got;
        bytes -= got;
    }
    return true;
}

int64_t RecordSpaceBytes(int64_t count, int64_t recordSize) {
    if (count < 0 || recordSize < 0) return -1;
    // Dividing first avoids overflow in the product, and the test for 0 avoids a division by zero.
    // For 20-byte entries the largest count is 107,374,182.
    if (recordSize != 0 && count > kMaxFileBytes / recordSize) return -1;
    return count * recordSize;
}

int32_t CheckContainerTag(const std::string& path) {
    ContainerReader reader;
    uint8_t header[kContainerHeaderSize];
    // A file that cannot be opened gives 9999 too, the same as one that is too short.
    if (!reader.open(path) || !reader.read(0, header, kContainerHeaderSize)) return 9999;
    // "V32" is compared with its terminator, "Ver" by three bytes only, so any fourth byte is
    // accepted there.
    if (std::memcmp(header, "V32", 4) == 0 || std::memcmp(header, "Ver", 3) == 0)
        return bytes::load_i32(header, 4);
    return 0;
}

int64_t ContainerDirectoryOffset(ContainerReader& reader) {
    uint8_t tag[4];
    // A failed read gives 0 as well, so 0 alone does not prove that an untagged file is readable.
    if (!reader.read(0, tag, 4)) return 0;
    if (std::memcmp(tag, "V32", 4) == 0 || std::memcmp(tag, "Ver", 3) == 0) return kContainerHeaderSize;
    return 0;
}

int32_t ContainerDataVersion(ContainerReader& reader) {
    uint8_t header[kContainerHeaderSize];
    if (ContainerDirectoryOffset(reader) == 0 || !reader.read(0, header, kContainerHeaderSize)) return 0;
    return bytes::load_i32(header, 4);
}

int32_t ContainerHeaderEntryCount(ContainerReader& reader) {
    uint8_t header[kContainerHeaderSize];
    // -1 rather than 0, because 0 is a possible count in a tagged header.
    if (ContainerDirectoryOffset(reader) == 0 || !reader.read(0, header, kContainerHeaderSize)) return -1;
    return bytes::load_i32(header, 8);
}

int ReadContainerDirectory(ContainerReader& reader, int64_t offset, int32_t entries,
                           std::vector<ContainerDirEntry>& out) {
    int64_t bytes = RecordSpaceBytes(entries, kContainerDirEntrySize);
    // Room only for entries the file holds: a count read from a damaged header may claim gigabytes.
    if (bytes < 0 || !reader.fits(offset, bytes)) return 14;
    std::vector<uint8_t> raw(static_cast<size_t>(bytes));
    if (!reader.read(offset, raw.data(), bytes)) return 14;
    // `out` is cleared only after the read succeeded; on 14 the caller keeps its previous entries.
    out.clear();
    out.reserve(static_cast<size_t>(entries));
    for (int32_t i = 0; i < entries; ++i) out.push_back(LoadDirEntry(raw.data() + i * kContainerDirEntrySize));
    return 0;
}

namespace {

// Writes a table into a container's bytes: every check is made before the first byte changes, so a
// failure leaves `file` as it was. `directory` receives the new directory. 0 or 13.
int WriteTableIntoBytes(const ContainerPlace& place, const TableWriteBack& table, std::vector<uint8_t>& file,
                        std::vector<ContainerDirEntry>& directory, WriteBackOutcome& outcome) {
    const int64_t fileBytes = static_cast<int64_t>(file.size());
    if (fileBytes > kMaxFileBytes) return 13;
    // All changes go to this copy. `entry` refers into it, so the vector must not be resized
    // below. The caller has already checked `entryIndex`.
    directory = place.directory;
    ContainerDirEntry& entry = directory[static_cast<size_t>(table.entryIndex)];
    const int64_t size = table.recordSize;
    const int64_t live = static_cast<int64_t>(table.liveSlots->size());
    const int64_t oldSpace = RecordSpaceBytes(entry.capacity, size);
    // The table's present room must lie wholly inside the file, otherwise the copy at the end
    // would write outside the buffer.
    if (entry.offset < 0 || oldSpace < 0 || entry.offset > fileBytes || oldSpace > fileBytes - entry.offset)
        return 13;

    const int64_t oldEnd = entry.offset + oldSpace;
    const int64_t dirBytes = RecordSpaceBytes(static_cast<int64_t>(directory.size()), kContainerDirEntrySize);
    if (dirBytes < 0 || place.directoryOffset < 0) return 13;
    int64_t delta = 0;
    // Room only grows: with fewer live records than before, capacity and offsets stay and just the
    // count drops.
    if (live > entry.capacity) {
        // An empty room may name any offset; one inside the header or the directory cannot grow
        // there without moving them under the records written into it.
        if (oldEnd < place.directoryOffset + dirBytes) return 13;
        // New room for (live + 1) x 1.2 records, cut to a whole number.
        const int64_t newCapacity = static_cast<int64_t>(static_cast<double>(live + 1) * 1.2);
        // Capacity 10 with 11 live records: 12 x 1.2 = 14.4, cut to 14, so records of 30 bytes
        // need 4 x 30 = 120 more bytes. The new capacity always exceeds the old one, since live +
        // 1 already does.
        delta = RecordSpaceBytes(newCapacity - entry.capacity, size);
        if (delta < 0 || fileBytes + delta > kMaxFileBytes) return 13;
        for (size_t i = 0; i < directory.size(); ++i) {
            // The growing table keeps its offset. With capacity 0 its end equals its offset, so
            // the test below would otherwise move it behind its own new room.
            if (static_cast<int32_t>(i) == table.entryIndex) continue;
            if (directory[i].offset >= oldEnd) directory[i].offset = static_cast<int32_t>(directory[i].offset + delta);
        }
        entry.capacity = static_cast<int32_t>(newCapacity);
        outcome.grew = true;
    }
    entry.count = static_cast<int32_t>(live);

    // The last check, made against the grown size: the whole directory must fit, as it is
    // rewritten below without further tests.
    if (place.directoryOffset + dirBytes > fileBytes + delta) return 13;

    // The gap opens at the end of the old room, which moves everything behind it up by `delta`.
    // The directory ends at or before that point when the table grows, so its offset stays valid.
    if (delta > 0) file.insert(file.begin() + oldEnd, static_cast<size_t>(delta), uint8_t{0});
    // A tagged file's header counts the directory's entries: the true count is written with it.
    if (place.directoryOffset >= kContainerHeaderSize)
        bytes::store_i32(file.data(), 8, static_cast<int32_t>(directory.size()));
    // Every entry is stored, not just the changed table's, because growth may have shifted the
    // offsets of others.
    for (size_t i = 0; i < directory.size(); ++i)
        StoreDirEntry(file.data() + place.directoryOffset + static_cast<int64_t>(i) * kContainerDirEntrySize,
                      directory[i]);

    // Taken only after the insert, which may move the buffer to a new block.
    uint8_t* out = file.data() + entry.offset;
    // Slot numbers index the caller's records and may have gaps; the output has none. Slots 0, 2
    // and 5 become records 0, 1 and 2. Bytes behind the last live record keep their old content,
    // and `count` tells where the valid ones end.
    for (int32_t slot : *table.liveSlots) {
        std::memcpy(out, table.records + static_cast<int64_t>(slot) * size, static_cast<size_t>(size));
        out += size;
    }
    outcome.capacity = entry.capacity;
    return 0;
}

// The container file's bytes whole; false when it cannot be read or is past the largest container.
// `roomToGrow`: room kept behind them for the tables to grow by a quarter before the bytes move.
bool ReadContainerBytes(const std::string& path, std::vector<uint8_t>& file, bool roomToGrow) {
    ContainerReader reader;
    if (!reader.open(path) || reader.size() > kMaxFileBytes) return false;
    // Reserving before the resize gets the extra room in one allocation; 1000 bytes reserve 1250.
    if (roomToGrow) file.reserve(HeldRoom(static_cast<size_t>(reader.size())));
    file.resize(static_cast<size_t>(reader.size()));
    return reader.read(0, file.data(), reader.size());
}

}  // namespace

// While held, the bytes may be newer than the file, so readers must come through here to see
// unwritten changes. The place must outlive the reader's use and `heldFile` must not be resized
// meanwhile.
bool OpenContainerOf(const ContainerPlace& place, ContainerReader& reader) {
    if (!place.held) return reader.open(place.path);
    reader.openBytes(place.heldFile, place.path);
    return true;
}

int HoldContainerFile(ContainerPlace& place) {
    if (!place.attached()) return 13;
    // A second hold must not read the file again, as that would discard changes made under the
    // first.
    if (place.held) return 0;
    std::vector<uint8_t> file;
    if (!ReadContainerBytes(place.path, file, true)) return 13;
    place.heldFile = std::move(file);
    place.held = true;
    place.heldChanged = false;
    return 0;
}

// Marked as changed from the start, so the file is written at the end of the hold even when no
// table is written back in between.
void HoldUnwrittenContainer(ContainerPlace& place, std::vector<uint8_t> bytes) {
    bytes.reserve(HeldRoom(bytes.size()));
    place.heldFile = std::move(bytes);
    place.held = true;
    place.heldChanged = true;
}

int WriteHeldContainerFile(ContainerPlace& place) {
    if (!place.held) return 0;
    const bool changed = place.heldChanged;
    // The hold ends before the write is tried, so the place is released whatever the result. After
    // 13 the held changes are gone, and a second call finds no hold and returns 0.
    std::vector<uint8_t> file = std::move(place.heldFile);
    place.heldFile = {};
    place.held = false;
    place.heldChanged = false;
    // An unchanged container is not written, so a hold used just for reading leaves the file
    // alone.
    if (!changed) return 0;
    return WriteFileAtomically(place.path.c_str(), file.data(), file.size(), NewFileAccess::OwnerOnly) ? 0 : 13;
}

int WriteTableIntoContainer(ContainerPlace& place, const TableWriteBack& table, WriteBackOutcome& outcome) {
    outcome = WriteBackOutcome{};
    // These tests protect the indexing and the dereference of `liveSlots` in WriteTableIntoBytes,
    // which does not repeat them. `records` is not tested: it must cover every slot named in
    // `liveSlots`.
    if (!place.attached() || place.readOnly || table.entryIndex < 0 ||
        table.entryIndex >= static_cast<int32_t>(place.directory.size()) || table.recordSize <= 0 || !table.liveSlots)
        return 13;

    std::vector<ContainerDirEntry> directory;
    if (place.held) {
        if (const int status = WriteTableIntoBytes(place, table, place.heldFile, directory, outcome); status != 0) {
            // The growth may have been noted before a later check failed, so the outcome is reset.
            outcome = WriteBackOutcome{};
            return status;
        }
        // Without this mark WriteHeldContainerFile would drop the changes at the end of the hold.
        place.heldChanged = true;
    } else {
        std::vector<uint8_t> file;
        if (!ReadContainerBytes(place.path, file, false)) return 13;
        if (const int status = WriteTableIntoBytes(place, table, file, directory, outcome); status != 0) {
            outcome = WriteBackOutcome{};
            return status;
        }
        if (!WriteFileAtomically(place.path.c_str(), file.data(), file.size(), NewFileAccess::OwnerOnly)) {
            outcome = WriteBackOutcome{};
            return 13;
        }
    }
    // Last on purpose: the place takes the new directory only once the bytes or the file match it,
    // so its offsets never run ahead of the container.
    place.directory = std::move(directory);
    return 0;
}
