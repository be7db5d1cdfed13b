// Table operations (load, index, drop, write back, close, empty, stop) and the record writes (add,
// update, delete). Operations that need the records answer 1 while the table is not loaded; a table
// number outside the directory is a table that cannot be loaded and answers 1 as well.
#include "app/store/index_places.h"
#include "app/store/record_store.h"
#include "app/store/repo_handlers.h"
#include "app/store/repo_state.h"
#include "app/store/sysfiles_loader.h"

namespace {

// Loads the table when it is not loaded (101 and 103).
int32_t EnsureLoaded(int32_t table) {
    // The table must exist in the directory, since the pointer is not tested here;
    // RunTableOperation has checked it. A failed read is noted here, so callers need not note it
    // again.
    RepoTableEntry* t = FindRepoTable(table);
    if (t->loaded()) return 0;
    int status = ReadTableFromFile(table);
    return status == 0 ? 0 : NoteRepoFailure(status);
}

void IndexReply(RepoReply& reply, const RepoTableEntry& t, const RepoIndex& index) {
    reply.count = t.liveCount;
    reply.records = t.records;
    // The block is the index's own array, which the server keeps; it is not a copy for the caller
    // to free.
    reply.block = index.sortedArray();
}

}  // namespace

RepoReply RunTableOperation(const RepoRequest& q) {
    RepoReply reply;
    // Stop concerns the whole server, so it is handled before the table number is looked at and
    // works with any number in the request.
    if (q.operation == repo_op::Stop) {
        StopRepoServer();
        return reply;
    }
    // Unknown operations are refused before the table lookup, so they answer Undefined even for a
    // table that does not exist.
    switch (q.operation) {
    case repo_op::LoadTable: case repo_op::IndexField: case repo_op::LoadAndIndex: case repo_op::DropIndex:
    case repo_op::DropIndexes: case repo_op::RebuildIndexes: case repo_op::WriteBack: case repo_op::Close:
    case repo_op::WriteBackAndClose: case repo_op::RefreshFileIndexes: case repo_op::Empty:
        break;
    default:
        reply.status = repo_status::Undefined;
        return reply;
    }
    RepoTableEntry* t = FindRepoTable(q.table);
    if (!t) {
        reply.status = repo_status::NotLoaded;
        return reply;
    }
    // Loading obviously starts without records, and dropping an index is allowed on a table that
    // is not loaded. IndexField is also let through, so its answer for such a table comes from
    // OpenMemoryIndex.
    const bool needsRecords = q.operation != repo_op::LoadTable && q.operation != repo_op::LoadAndIndex &&
                              q.operation != repo_op::DropIndex && q.operation != repo_op::DropIndexes &&
                              q.operation != repo_op::IndexField;
    if (needsRecords && !t->loaded()) {
        reply.status = repo_status::NotLoaded;
        return reply;
    }

    switch (q.operation) {
    case repo_op::LoadTable:
        reply.status = EnsureLoaded(q.table);
        if (reply.status == 0) {
            // The values are read after EnsureLoaded, because loading is what fills the directory
            // entry that t points to.
            reply.count = t->liveCount;
            reply.records = t->records;
        }
        break;
    case repo_op::LoadAndIndex:
        reply.status = EnsureLoaded(q.table);
        // The failure has already been noted by EnsureLoaded. On success the case runs on into
        // IndexField, so both operations build the index and the reply in the same way.
        if (reply.status != 0) break;
        [[fallthrough]];
    case repo_op::IndexField: {
        RepoIndex* index = nullptr;
        reply.status = OpenMemoryIndex(q.table, q.field, index);
        if (reply.status == 0)
            IndexReply(reply, *t, *index);
        else
            NoteRepoFailure(reply.status);
        break;
    }
    case repo_op::DropIndex:
        DropIndexOnField(q.table, q.field, RepoIndexKind::Memory);
        reply.records = t->records;
        break;
    case repo_op::DropIndexes:
        DropIndexesOfKind(q.table, RepoIndexKind::Memory);
        reply.records = t->records;
        break;
    case repo_op::RebuildIndexes:
        reply.status = RebuildAllIndexes(q.table);
        reply.records = t->records;
        break;
    case repo_op::WriteBack:
        reply.status = WriteTableToFile(q.table);
        // File indexes are refreshed only after a successful write, so a failed write does not set
        // off a refresh.
        if (reply.status == 0) reply.status = RefreshFileIndexes(q.table);
        break;
    case repo_op::Close:
        CloseTable(q.table);
        break;
    case repo_op::WriteBackAndClose:
        // Process tables are saved with their process and stay loaded.
        if (t->kind == 'p' || t->kind == 'd') break;
        reply.status = WriteTableToFile(q.table);
        // After a failed write the table stays loaded, so the records in memory are not lost. A
        // failed refresh still closes the table, since the records have been written by then, and
        // its status is returned.
        if (reply.status != 0) break;
        reply.status = RefreshFileIndexes(q.table);
        CloseTable(q.table);
        break;
    case repo_op::RefreshFileIndexes:
        // Nothing is written: the record count in the argument is not needed to refresh from memory.
        reply.status = RefreshFileIndexes(q.table);
        break;
    case repo_op::Empty:
        // The count is set to zero before the write, which is given only the table number and so
        // has to take the count from the directory entry. The table is closed whatever the write
        // answers, and the reply carries the write's status.
        t->liveCount = 0;
        reply.status = WriteTableToFile(q.table);
        CloseTable(q.table);
        break;
    }
    return reply;
}

// Checks operation, table and record image in that order, so the three writes below can rely on a
// loaded table and a non-null image.
RepoReply RunRecordWrite(const RepoRequest& q) {
    RepoReply reply;
    if (q.operation != repo_op::Add && q.operation != repo_op::Update && q.operation != repo_op::Delete) {
        reply.status = repo_status::Undefined;
        return reply;
    }
    RepoTableEntry* t = FindRepoTable(q.table);
    if (!t || !t->loaded()) {
        reply.status = repo_status::NotLoaded;
        return reply;
    }
    const uint8_t* image = RequestKey(q);
    if (!image) {
        reply.status = NoteRepoFailure(repo_status::NoMemory);
        return reply;
    }
    switch (q.operation) {
    case repo_op::Add: {
        // AddRecord returns the chosen slot through this variable, and it is passed on only after
        // status 0.
        int32_t slot = -1;
        reply.status = AddRecord(q.table, image, slot);
        if (reply.status == 0) {
            reply.recordNumber = slot;
            reply.records = t->records;
        }
        break;
    }
    case repo_op::Update:
        reply.status = UpdateRecord(q.table, q.field, image);
        if (reply.status == 0) {
            reply.records = t->records;
            reply.block = FindIndexOnField(q.table, q.field, RepoIndexKind::Memory)->sortedArray();
        }
        break;
    case repo_op::Delete:
        reply.status = DeleteRecord(q.table, q.field, image);
        if (reply.status == 0) {
            // Read after the deletion, so the caller gets the number of records that remain.
            reply.count = t->liveCount;
            reply.records = t->records;
            // Without a memory index on the field the deletion still counts as done, and the block
            // is simply left unset.
            if (RepoIndex* index = FindIndexOnField(q.table, q.field, RepoIndexKind::Memory))
                reply.block = index->sortedArray();
        }
        break;
    }
    // One place notes the failures of all three writes. The earlier returns do not reach it, and
    // of those only the missing image is noted.
    if (reply.status != 0) NoteRepoFailure(reply.status);
    return reply;
}
