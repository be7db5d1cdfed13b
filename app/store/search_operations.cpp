// Searches through in-memory indexes (301 .. 312) and the file-index family (1101 .. 1106 and
// 1301 .. 1303). A search's copy block is new movable memory that the caller frees; a sorted array
// handed out stays the server's.
#include "app/store/index_places.h"
#include "app/store/record_store.h"
#include "app/store/repo_handlers.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"

#include <cstring>

namespace {

// A new block holding copies of `count` records, taken from `records` at the slots `slotOf` names.
template <class SlotOf>
HGLOBAL CopyRecords(const uint8_t* records, int32_t recordSize, int32_t count, SlotOf slotOf) {
    // Both factors are widened to size_t before they are multiplied, so the products below are not
    // formed in 32-bit signed arithmetic.
    const size_t size = static_cast<size_t>(recordSize);
    // GHND gives movable, zeroed memory. Callers in this file pass a count of at least 1, so a
    // zero-byte block is not requested: FindAll refuses an empty range first and the others copy
    // one record.
    HGLOBAL block = GlobalAlloc(GHND, static_cast<size_t>(count) * size);
    if (!block) return 0;
    auto* out = static_cast<uint8_t*>(GlobalLock(block));
    if (!out) {
        // The block has no other owner yet, so it is freed here. Callers read the 0 as NoMemory.
        GlobalFree(block);
        return 0;
    }
    // The copies are packed in the order slotOf yields them, whatever their places in the source.
    // With 120-byte records and slots 7 and 2, source offset 840 goes to 0 and source offset 240
    // goes to 120. Slots are not checked here, so the caller must pass valid ones.
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(out + static_cast<size_t>(i) * size, records + static_cast<size_t>(slotOf(i)) * size, size);
    GlobalUnlock(block);
    return block;
}

// Expects a loaded table and one of the six operations that RunRepoSearch lets through. The
// records stay locked for the whole call because the index compares keys against the record bytes.
// Operations that need no index are answered first, then Access, then the searches that need both
// an index and a key.
RepoReply SearchTable(const RepoRequest& q, RepoTableEntry& t) {
    RepoReply reply;
    RecordsLock lock(t.records);
    if (!lock.get()) {
        reply.status = NoteRepoFailure(repo_status::NoMemory);
        return reply;
    }
    const uint8_t* records = lock.get();
    // May be null. Access and DescribeField work without a key, so each path that reads the key
    // tests it for itself.
    const uint8_t* key = RequestKey(q);

    if (q.operation == repo_op::CopyRecord) {
        if (!key) {
            reply.status = NoteRepoFailure(repo_status::NoMemory);
            return reply;
        }
        // For this operation the key is not a field value but a slot number in its first four
        // bytes. With a slotCount of 10, slots 0 to 9 are accepted.
        int32_t slot = bytes::load_i32(key, 0);
        if (slot < 0 || slot >= t.slotCount) {
            reply.status = NoteRepoFailure(repo_status::OutOfRange);
            return reply;
        }
        reply.block = CopyRecords(records, t.recordSize, 1, [&](int32_t) { return slot; });
        if (!reply.block) {
            reply.status = NoteRepoFailure(repo_status::NoMemory);
            return reply;
        }
        reply.count = 1;
        reply.recordNumber = slot;
        reply.records = t.records;
        return reply;
    }

    // The reply's members are reused here: count carries the field's offset, recordNumber its
    // length and records its type, which is not a memory handle in this case.
    if (q.operation == repo_op::DescribeField) {
        const RepoFieldDesc* field = FindRepoField(q.table, q.field);
        if (field) {
            reply.count = field->offset;
            reply.recordNumber = field->length;
            reply.records = static_cast<HGLOBAL>(field->type);
        }
        // The status tells only whether a memory index exists. A known field without an index
        // still returns its description together with NoIndex.
        reply.status = FindIndexOnField(q.table, q.field, RepoIndexKind::Memory) ? repo_status::Ok : repo_status::NoIndex;
        return reply;
    }

    RepoIndex* index = FindIndexOnField(q.table, q.field, RepoIndexKind::Memory);
    // Count, record size and records handle are filled in even when the field has no index. The
    // block is then left unset and the status is NoIndex.
    if (q.operation == repo_op::Access) {
        reply.count = t.liveCount;
        reply.recordNumber = t.recordSize;
        reply.records = t.records;
        if (!index)
            reply.status = NoteRepoFailure(repo_status::NoIndex);
        else
            reply.block = index->sortedArray();
        return reply;
    }
    if (!index) {
        reply.status = NoteRepoFailure(repo_status::NoIndex);
        return reply;
    }
    if (!key) {
        reply.status = NoteRepoFailure(repo_status::NoMemory);
        return reply;
    }

    switch (q.operation) {
    case repo_op::FindAll: {
        // The range is half open and counts positions in the sorted array, not slots. First 4 and
        // last 7 mean three matches at positions 4, 5 and 6, and slotAt turns each position into
        // the slot to copy.
        auto [first, last] = index->equalRange(records, key);
        if (first == last) {
            reply.status = NoteRepoFailure(repo_status::NoRecord);
            break;
        }
        reply.block = CopyRecords(records, t.recordSize, last - first,
                                  [&, from = first](int32_t i) { return index->slotAt(from + i); });
        if (!reply.block) {
            reply.status = NoteRepoFailure(repo_status::NoMemory);
            break;
        }
        reply.count = last - first;
        // Only the first match's slot is reported; the other matches are known to the caller by
        // their copies alone.
        reply.recordNumber = index->slotAt(first);
        reply.records = t.records;
        break;
    }
    // Returns the slot and the shared records handle without copying anything, so there is no
    // block for the caller to free.
    case repo_op::FindFirst: {
        const int32_t slot = index->firstEqual(records, key);
        if (slot < 0) {
            reply.status = NoteRepoFailure(repo_status::NoRecord);
            break;
        }
        reply.count = 1;
        reply.recordNumber = slot;
        reply.records = t.records;
        break;
    }
    case repo_op::Position: {
        int32_t slot = bytes::load_i32(key, 0);
        if (slot > t.liveCount) {
            reply.status = NoteRepoFailure(repo_status::OutOfRange);
            break;
        }
        // The reverse of slotAt: it takes a slot and finds its place in the sorted order. The
        // recordNumber of this reply is therefore a position, unlike in the other searches.
        int32_t position = index->positionOf(records, slot);
        if (position < 0) {
            reply.status = NoteRepoFailure(repo_status::NoIndexEntry);
            break;
        }
        reply.count = 1;
        reply.recordNumber = position;
        reply.records = t.records;
        break;
    }
    }
    return reply;
}

}  // namespace

RepoReply RunRepoSearch(const RepoRequest& q) {
    RepoReply reply;
    // The operation is checked before the table, so an unknown operation answers Undefined
    // whatever table it names. Both early failures set the status directly and do not go through
    // NoteRepoFailure.
    switch (q.operation) {
    case repo_op::FindAll: case repo_op::Position: case repo_op::CopyRecord: case repo_op::FindFirst:
    case repo_op::Access: case repo_op::DescribeField:
        break;
    default:
        reply.status = repo_status::Undefined;
        return reply;
    }
    RepoTableEntry* t = FindRepoTable(q.table);
    if (!t || !t->loaded()) {
        reply.status = repo_status::NotLoaded;
        return reply;
    }
    return SearchTable(q, *t);
}

RepoReply RunFileIndexOperation(const RepoRequest& q) {
    // Operation codes up to DropFileIndexes start from a reply that echoes the request, and higher
    // codes start from a blank one. This also shapes the Undefined and NotLoaded answers below.
    const bool echoes = q.operation <= repo_op::DropFileIndexes;
    RepoReply reply = echoes ? EchoReply(q, 0) : RepoReply{};
    if (q.operation != repo_op::OpenFileIndex && q.operation != repo_op::DropFileIndex &&
        q.operation != repo_op::DropFileIndexes) {
        reply.status = repo_status::Undefined;
        return reply;
    }
    // The table must be in the directory but need not be loaded, because a file index works on its
    // own image of the records.
    if (!FindRepoTable(q.table)) {
        reply.status = repo_status::NotLoaded;
        return reply;
    }
    switch (q.operation) {
    case repo_op::OpenFileIndex: {
        RepoIndex* index = nullptr;
        // The index pointer is used only after status 0; on failure the reply keeps its echoed
        // values apart from the status.
        reply.status = OpenFileIndex(q.table, q.field, index);
        if (reply.status != 0) {
            NoteRepoFailure(reply.status);
            break;
        }
        reply.count = index->count();
        reply.records = 0;
        reply.block = index->sortedArray();
        break;
    }
    case repo_op::DropFileIndex:
        DropIndexOnField(q.table, q.field, RepoIndexKind::File);
        reply.records = 0;
        break;
    case repo_op::DropFileIndexes:
        DropIndexesOfKind(q.table, RepoIndexKind::File);
        reply.records = 0;
        break;
    }
    return reply;
}

RepoReply RunFileIndexSearch(const RepoRequest& q) {
    RepoReply reply;
    if (q.operation != repo_op::FileFind && q.operation != repo_op::FilePosition &&
        q.operation != repo_op::FileCopyRecord) {
        reply.status = repo_status::Undefined;
        return reply;
    }
    // Copying by record number needs the image but no sort order, so the table's first file index
    // serves whatever field it is on. The other two operations depend on the order and need the
    // index of the requested field.
    RepoIndex* index = q.operation == repo_op::FileCopyRecord ? FirstFileIndex(q.table)
                                                              : FindIndexOnField(q.table, q.field, RepoIndexKind::File);
    if (!FindRepoTable(q.table)) {
        reply.status = repo_status::NotLoaded;
        return reply;
    }
    if (!index) {
        reply.status = NoteRepoFailure(repo_status::NoIndex);
        return reply;
    }
    const uint8_t* key = RequestKey(q);
    if (!key) {
        reply.status = NoteRepoFailure(repo_status::NoMemory);
        return reply;
    }
    // This pointer is borrowed from the index, so nothing here may drop or refresh the index while
    // it is in use.
    const uint8_t* image = index->image().data();
    const int32_t recordSize = FindRepoTable(q.table)->recordSize;

    switch (q.operation) {
    case repo_op::FileFind: {
        const int32_t n = index->firstEqual(image, key);
        if (n < 0) {
            // A key that is not found answers NoIndexEntry here, while the in-memory searches
            // answer NoRecord.
            reply.status = NoteRepoFailure(repo_status::NoIndexEntry);
            break;
        }
        reply.block = CopyRecords(image, recordSize, 1, [&](int32_t) { return n; });
        if (!reply.block) {
            reply.status = NoteRepoFailure(repo_status::NoMemory);
            break;
        }
        reply.count = 1;
        reply.recordNumber = n;
        break;
    }
    case repo_op::FilePosition: {
        int32_t n = bytes::load_i32(key, 0);
        if (n > index->imageCount()) {
            reply.status = NoteRepoFailure(repo_status::OutOfRange);
            break;
        }
        int32_t position = index->positionOf(image, n);
        if (position < 0) {
            reply.status = NoteRepoFailure(repo_status::NoIndexEntry);
            break;
        }
        reply.count = 1;
        reply.recordNumber = position;
        // This block is the index's own sorted array and must not be freed by the caller, unlike
        // the copies that FileFind and FileCopyRecord return.
        reply.block = index->sortedArray();
        break;
    }
    case repo_op::FileCopyRecord: {
        int32_t n = bytes::load_i32(key, 0);
        // Record numbers count from 0 within the image, so an imageCount of 5 accepts 0 to 4.
        if (n < 0 || n >= index->imageCount()) {
            reply.status = NoteRepoFailure(repo_status::OutOfRange);
            break;
        }
        reply.block = CopyRecords(image, recordSize, 1, [&](int32_t) { return n; });
        if (!reply.block) {
            reply.status = NoteRepoFailure(repo_status::NoMemory);
            break;
        }
        reply.count = 1;
        reply.recordNumber = n;
        break;
    }
    }
    return reply;
}
