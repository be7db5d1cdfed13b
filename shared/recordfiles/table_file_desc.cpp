// Table descriptors of the record-file layer: appending with linear growth, and the container that
// a file of descriptors makes.
#include "shared/recordfiles/table_file_desc.h"

#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "shared/records/system_records.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <string>

namespace {

// A block size of count x size records, or -1 beyond what a container can hold.
int64_t BlockBytes(int64_t count, int32_t recordSize) { return RecordSpaceBytes(count, recordSize); }

// Locks a block for the length of a scope.
class BlockLock {
public:
    // A null block and a failed lock both give a null pointer, so users must test get() before
    // touching the data.
    explicit BlockLock(HGLOBAL block) : block_(block), data_(block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {}
    ~BlockLock() {
        // Only a lock that succeeded is undone, which keeps the block's lock count balanced.
        // Copying is deleted for the same reason: two objects would unlock one lock twice.
        if (data_) GlobalUnlock(block_);
    }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;
    uint8_t* get() const { return data_; }

private:
    HGLOBAL block_;
    uint8_t* data_;
};

}  // namespace

// The capacity is only a number at this point; no block exists until Grow, AllocRecords or
// SetRecords supplies one.
TableFileDesc::TableFileDesc(uint32_t table, int32_t recordSize, uint32_t growthStep, char kind, uint32_t capacity)
    : table_(table), recordSize_(recordSize), growthStep_(growthStep), kind_(kind), capacity_(capacity) {}

TableFileDesc::~TableFileDesc() {
    if (records_) GlobalFree(records_);
}

std::unique_ptr<TableFileDesc> TableFileDesc::EmptyCopy() const {
    return std::make_unique<TableFileDesc>(table_, recordSize_, growthStep_, kind_, capacity_);
}

// Gives an independent block, so either descriptor can grow or be destroyed without touching the
// other. Null means the records could not be copied; a table without a block still copies
// successfully.
std::unique_ptr<TableFileDesc> TableFileDesc::Copy() const {
    std::unique_ptr<TableFileDesc> copy = EmptyCopy();
    copy->recordCount_ = recordCount_;
    copy->fileOffset_ = fileOffset_;
    copy->lastConnectorIndex = lastConnectorIndex;
    if (!records_) return copy;
    // Sized by the capacity, not by the source block, which Grow may have made larger. The spare
    // bytes beyond the capacity are not carried over.
    const int64_t bytes = BlockBytes(capacity_, recordSize_);
    if (bytes < 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, static_cast<SIZE_T>(bytes));
    if (!block) return nullptr;
    bool copied = false;
    {
        // The inner scope releases both locks before the new block is freed or handed to the copy.
        BlockLock from(records_), to(block);
        if (from.get() && to.get()) {
            std::memcpy(to.get(), from.get(), static_cast<size_t>(bytes));
            copied = true;
        }
    }
    if (!copied) {
        GlobalFree(block);
        return nullptr;
    }
    copy->records_ = block;
    return copy;
}

// Adds room for one step of records. On failure it returns 1 with the block, capacity and records
// as they were.
int TableFileDesc::Grow() {
    const uint32_t step = growthStep_ == 0 ? 1 : growthStep_;
    if (!records_) {
        const int64_t bytes = BlockBytes(step, recordSize_);
        if (bytes <= 0) return 1;
        HGLOBAL block = GlobalAlloc(GHND, static_cast<SIZE_T>(bytes));
        if (!block) return 1;
        records_ = block;
        // The first block holds one step, and the capacity follows it, whatever was stated before.
        // For tables from the dictionary the two are equal.
        capacity_ = step;
        return 0;
    }
    // Widened first, so that a capacity near the 32-bit limit cannot wrap to a small size.
    const int64_t bytes = BlockBytes(static_cast<int64_t>(capacity_) + step, recordSize_);
    if (bytes <= 0) return 1;
    // The room grows by the table's step, as the file records it; the block under it at least
    // doubles, so that a table filled record by record is not copied once per step.
    const SIZE_T held = GlobalSize(records_);
    // Take 100-byte records, a step of 10 and a block of 1000 bytes. Capacity 20 needs 2000 and
    // gets 2000; 30 needs 3000 and gets 4000; 40 needs 4000, which is already held, so only the
    // capacity changes.
    if (static_cast<uint64_t>(bytes) > held) {
        const SIZE_T wanted = std::max(static_cast<SIZE_T>(bytes), 2 * held);
        // The block may move, so a pointer from an earlier lock must not be kept across this call.
        // A failed reallocation leaves the old block valid, which is why records_ is replaced only
        // after the test.
        HGLOBAL grown = GlobalReAlloc(records_, wanted, GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (!grown) return 1;
        records_ = grown;
    }
    capacity_ += step;
    return 0;
}

// Copies exactly recordSize_ bytes, so the caller's buffer must be at least that long.
int TableFileDesc::AppendRecord(const void* record) {
    if (!record || recordSize_ <= 0) return 1;
    if (!records_ && Grow() != 0) return 1;
    if (recordCount_ >= capacity_ && Grow() != 0) return 1;
    // Locked only after any growth, since growing can replace the handle.
    BlockLock lock(records_);
    if (!lock.get()) return 1;
    std::memcpy(lock.get() + static_cast<size_t>(recordCount_) * static_cast<size_t>(recordSize_), record,
                static_cast<size_t>(recordSize_));
    ++recordCount_;
    return 0;
}

// Takes ownership of the block and frees the former one, unless the same handle is passed back.
// Capacity equals the count, so the next append goes through Grow even when the block has spare
// bytes.
void TableFileDesc::SetRecords(HGLOBAL block, uint32_t count) {
    if (records_ && records_ != block) GlobalFree(records_);
    records_ = block;
    capacity_ = count;
    recordCount_ = count;
}

// The new block is obtained before the old one is freed, so a failure keeps the existing records.
// The record count is not changed.
int TableFileDesc::AllocRecords() {
    const int64_t bytes = BlockBytes(capacity_, recordSize_);
    if (bytes < 0) return 1;
    HGLOBAL block = GlobalAlloc(GHND, static_cast<SIZE_T>(bytes));
    if (!block) return 1;
    if (records_) GlobalFree(records_);
    records_ = block;
    return 0;
}

// Measures the room, not the use: 3 records of 100 bytes in a capacity of 10 give 1000.
int64_t TableFileDesc::GetDataSize() const { return BlockBytes(capacity_, recordSize_); }

ContainerDirEntry TableFileDesc::DirEntry() const {
    return ContainerDirEntry{static_cast<int32_t>(table_), recordSize_, static_cast<int32_t>(recordCount_),
                             static_cast<int32_t>(capacity_), static_cast<int32_t>(fileOffset_)};
}

void TableFileDesc::FillDirEntry(uint8_t* entry) const { StoreDirEntry(entry, DirEntry()); }

// With duplicate numbers the first one added is found. The list keeps ownership of the result.
TableFileDesc* TableDescList::Find(uint32_t table) const {
    for (const auto& d : items_)
        if (d->tableNumber() == table) return d.get();
    return nullptr;
}

namespace {

int WriteContainerOfTables(const std::string& path, bool native, const std::vector<TableFileDesc*>& tables) {
    std::deque<BlockLock> locks;  // a deque never moves its elements
    std::vector<ContainerTableRoom> rooms;
    for (const TableFileDesc* t : tables) {
        ContainerTableRoom room{static_cast<int32_t>(t->tableNumber()), t->recordSize(), static_cast<int32_t>(t->recordCount()),
                                static_cast<int32_t>(t->capacity()), nullptr, 0};
        // A table without a block still takes its place in the container, with a null pointer and
        // 0 bytes. For the others the lock must last until the file is built, because the room
        // holds a raw pointer into the block.
        if (t->records()) {
            locks.emplace_back(t->records());
            if (!locks.back().get()) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return 1;
            }
            room.records = locks.back().get();
            room.recordBytes = GlobalSize(t->records());
        }
        rooms.push_back(room);
    }
    std::vector<ContainerDirEntry> directory;
    std::vector<uint8_t> file;
    try {
        file = BuildContainerFile(rooms, records::data_version, &directory);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 1;
    }
    if (file.empty()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 1;
    }
    // Organisation and process files hold the users' passwords: a new one is its owner's alone.
    const BOOL written = native ? WriteNativeFileAtomically(path, file.data(), file.size(), NewFileAccess::OwnerOnly)
                                : WriteFileAtomically(path.c_str(), file.data(), file.size(), NewFileAccess::OwnerOnly);
    if (!written) {
        // Unlocking clears the last error, which the caller shows.
        const DWORD error = GetLastError();
        locks.clear();
        SetLastError(error);
        return 1;
    }
    // Offsets are stored only after a successful write, so a failed one leaves the descriptors as
    // they were. The loop pairs table i with directory entry i, so rooms must be pushed in table
    // order with none skipped.
    for (size_t i = 0; i < tables.size(); ++i) tables[i]->setFileOffset(static_cast<uint32_t>(directory[i].offset));
    return 0;
}

}  // namespace

int WriteTableContainer(const std::string& path, const std::vector<TableFileDesc*>& tables) {
    return WriteContainerOfTables(path, false, tables);
}

int WriteNativeTableContainer(const std::string& nativePath, const std::vector<TableFileDesc*>& tables) {
    return WriteContainerOfTables(nativePath, true, tables);
}
