// Record walks over the repository: find-all copies and index-order walks. The search block of a
// find-all belongs to the walker and is freed here; the record block and the sorted array of an
// index belong to the server and are only locked for the walk.
#include "app/store/record_walks.h"

#include "app/store/record_store.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>

// Runs the find-all and copies each match out of the reply's block, so the caller's vectors stay
// valid after the block is freed. `out` is emptied first and stays empty on a failed search. A
// search that matches nothing through a block that locks gives Ok with an empty `out`.
int32_t FindRecords(int32_t table, int32_t field, const void* key, std::vector<std::vector<uint8_t>>& out) {
    out.clear();
    RepoReply reply = RunRepoRequest(repo_op::FindAll, table, 0, field, key);
    if (reply.status != repo_status::Ok) return reply.status;
    const RepoTableEntry* entry = FindRepoTable(table);
    int32_t size = entry != nullptr ? entry->recordSize : 0;
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(reply.block));
    if (p != nullptr && size > 0) {
        size_t room = GlobalSize(reply.block);
        // Both limits matter: GlobalSize may round a block up, so `count` ends the real records,
        // and the room stops a count larger than the block. With records of 100 bytes, a block of
        // 250 and a count of 3, two are copied, as the third would end at 300.
        for (int32_t i = 0; i < reply.count && static_cast<size_t>(i + 1) * size <= room; ++i) {
            out.emplace_back(p + static_cast<size_t>(i) * size, p + static_cast<size_t>(i + 1) * size);
        }
        GlobalUnlock(reply.block);
    }
    GlobalFree(reply.block);
    return p == nullptr ? repo_status::LockFailed : repo_status::Ok;
}

// False means only that the table could not be locked; a search that fails afterwards still
// returns true with `out` empty. The key is passed by address as a 32-bit integer, so `field` must
// be one with such a key.
bool FindRecordsLocked(int32_t table, int32_t field, int32_t key, std::vector<std::vector<uint8_t>>& out) {
    out.clear();
    const int32_t code = LockRepoTable(table, field);
    if (code == repo_lock::Failed) return false;
    if (FindRecords(table, field, &key, out) != repo_status::Ok) out.clear();
    ReleaseRepoTable(code, table, field);
    return true;
}

// Copies all matches through FindRecords and keeps the first. `record` is assigned only on Ok, so
// the caller's old contents survive a failure or NoRecord.
int32_t FindFirstRecord(int32_t table, int32_t field, const void* key, std::vector<uint8_t>& record) {
    std::vector<std::vector<uint8_t>> found;
    int32_t status = FindRecords(table, field, key, found);
    if (status != repo_status::Ok) return status;
    if (found.empty()) return repo_status::NoRecord;
    record = std::move(found.front());
    return repo_status::Ok;
}

namespace {

// The walk of WalkIndex with writable records. Slots outside the record block are skipped, so a
// damaged sorted array never leads a visit out of bounds.
int32_t WalkRecordBlock(int32_t table, int32_t field, const std::function<void(uint8_t*)>& visit) {
    RepoReply reply = RunRepoRequest(repo_op::Access, table, 0, field, nullptr);
    if (reply.status != repo_status::Ok) return reply.status;
    if (reply.count <= 0) return repo_status::Ok;
    const RepoTableEntry* entry = FindRepoTable(table);
    if (entry == nullptr || reply.records == 0 || reply.block == 0) return repo_status::NoIndex;
    uint8_t* records = static_cast<uint8_t*>(GlobalLock(reply.records));
    const uint8_t* order = static_cast<const uint8_t*>(GlobalLock(reply.block));
    if (records != nullptr && order != nullptr) {
        size_t recordRoom = GlobalSize(reply.records);
        // The sorted array holds one 4-byte slot number per entry, hence the division.
        size_t orderRoom = GlobalSize(reply.block) / 4;
        for (int32_t i = 0; i < reply.count && static_cast<size_t>(i) < orderRoom; ++i) {
            int32_t slot = bytes::load_i32(order, static_cast<size_t>(i) * 4);
            size_t at = static_cast<size_t>(slot) * static_cast<size_t>(entry->recordSize);
            // Slots count from 0 here. With 50-byte records in a block of 1000, slot 19 ends at
            // exactly 1000 and is visited, while slot 20 would end at 1050 and is skipped.
            if (slot < 0 || at + static_cast<size_t>(entry->recordSize) > recordRoom) continue;
            visit(records + at);
        }
    }
    if (order != nullptr) GlobalUnlock(reply.block);
    if (records != nullptr) GlobalUnlock(reply.records);
    return repo_status::Ok;
}

// Runs the walk with the table locked (loaded and indexed on `field` as needed).
int32_t WalkLocked(int32_t table, int32_t field, const std::function<void(uint8_t*)>& visit) {
    const int32_t lock = LockRepoTable(table, field);
    if (lock == repo_lock::Failed) return repo_status::NotLoaded;
    // The status is kept so that the table is released before returning, whatever the walk gave.
    const int32_t status = WalkRecordBlock(table, field, visit);
    ReleaseRepoTable(lock, table, field);
    return status;
}

}  // namespace

// Takes no table lock and loads or indexes nothing itself, unlike WalkTableInIndexOrder.
int32_t WalkIndex(int32_t table, int32_t field, const std::function<void(const uint8_t*)>& visit) {
    return WalkRecordBlock(table, field, [&](uint8_t* record) { visit(record); });
}

// The key is the integer in a record's first four bytes. The search starts from 0, so an empty
// table, or one with only negative keys, gives 0.
int32_t HighestRecordKey(int32_t table, int32_t& highest) {
    highest = 0;
    const auto take = [&](const uint8_t* record) { highest = std::max(highest, bytes::load_i32(record, 0)); };
    int32_t status = WalkIndex(table, 0, take);
    // Without an index on field 0, one is requested and the walk is repeated once; if that did not
    // help, the second walk's status tells the caller.
    if (status == repo_status::NoIndex) {
        RunRepoRequest(repo_op::IndexField, table, 0, 0, nullptr);
        status = WalkIndex(table, 0, take);
    }
    return status;
}

int32_t WalkTableInIndexOrder(int32_t table, int32_t field, const std::function<void(const uint8_t*)>& visit) {
    return WalkLocked(table, field, [&](uint8_t* record) { visit(record); });
}

// `update` writes straight into the record block and no index is re-sorted afterwards, so it must
// leave indexed fields unchanged. Use UpdateEachRecord for changes that go through the record
// write.
int32_t UpdateRecordsInIndexOrder(int32_t table, int32_t field, const std::function<void(uint8_t*)>& update) {
    return WalkLocked(table, field, update);
}

// Goes by slot number and needs no index, but the table must already be loaded.
int32_t WalkLiveRecords(int32_t table, const std::function<void(const uint8_t*)>& visit) {
    const RepoTableEntry* entry = FindRepoTable(table);
    if (entry == nullptr || !entry->loaded() || entry->recordSize <= 0) return repo_status::NotLoaded;
    const RecordsLock lock(entry->records);
    if (lock.get() == nullptr) return repo_status::LockFailed;
    const size_t size = static_cast<size_t>(entry->recordSize);
    const size_t room = GlobalSize(entry->records);
    for (int32_t slot : LiveSlots(*entry, lock.get(), false)) {
        const size_t at = static_cast<size_t>(slot) * size;
        // LiveSlots returns ascending slots, so once one falls outside the block all later ones do
        // too.
        if (at + size > room) break;
        visit(lock.get() + at);
    }
    return repo_status::Ok;
}

int32_t CopyRecordsInIndexOrder(int32_t table, int32_t field, std::vector<std::vector<uint8_t>>& out) {
    out.clear();
    const RepoTableEntry* entry = nullptr;
    return WalkTableInIndexOrder(table, field, [&](const uint8_t* record) {
        // Looked up at the first visit, when WalkLocked already holds the table.
        if (entry == nullptr) entry = FindRepoTable(table);
        out.emplace_back(record, record + entry->recordSize);
    });
}

// Works on copies taken beforehand, because an update removes and reinserts index entries and
// would shift the order under a running walk. The outer lock spans copying, updates and
// write-back.
int32_t UpdateEachRecord(int32_t table, int32_t field, bool writeBack, const std::function<bool(uint8_t*)>& change) {
    const int32_t lock = LockRepoTable(table, field);
    if (lock == repo_lock::Failed) return 1;
    std::vector<std::vector<uint8_t>> records;
    int32_t status = CopyRecordsInIndexOrder(table, field, records);
    if (status == repo_status::Ok) {
        for (std::vector<uint8_t>& image : records) {
            // When `change` returns false the record is not written, and whatever it altered in
            // the copy is dropped.
            if (!change(image.data())) continue;
            status = WriteRepoRecord(repo_write::Update, table, image.data());
            // The first failed update ends the loop; records updated before it keep their new
            // contents.
            if (status != repo_status::Ok) break;
        }
    }
    // Runs after a failed update as well, so the changes already made are still offered to the
    // file. The returned status covers only the copying and the updates.
    if (writeBack) WriteRepoTableBack(table);
    ReleaseRepoTable(lock, table, field);
    return status;
}
