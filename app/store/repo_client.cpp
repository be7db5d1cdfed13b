// The client routines around CallRepoServer that most code uses: table operations by kind, locking a
// table for a read, record writes by kind and the next free key. Statuses pass through unchanged;
// none of them shows a message.
#include "app/store/repo_locks.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"

#include <limits>
#include <utility>

namespace {

// Key offsets of the tables that NextRepoKey serves; every other table gets key 0.
constexpr std::pair<int32_t, int32_t> kKeyOffsets[] = {
    {2, 0},   {3, 0},   {4, 4},   {5, 0},   {6, 1},   {7, 0},   {71, 0},  {8, 0},   {10, 0},  {11, 0},
    {29, 0},  {12, 0},  {15, 4},  {16, 0},  {17, 0},  {18, 0},  {19, 0},  {79, 0},  {81, 0},  {82, 0},
    {84, 0},  {21, 0},  {22, 0},  {63, 0},  {66, 0},  {23, 0},  {24, 0},  {26, 0},  {27, 0},  {28, 0},
    {30, 0},  {39, 0},  {64, 0},  {41, 20}, {44, 0},  {47, 0},  {51, 0},  {57, 0},  {58, 0},  {59, 0},
    {60, 0},  {61, 0},  {62, 0},  {65, 0},  {67, 0},  {68, 0},  {70, 0},  {72, 0},  {73, 0},  {83, 0},
    {78, 0},  {86, 0},  {87, 0},  {88, 0},  {89, 0},  {90, 0},  {91, 0},  {92, 0},  {93, 0},  {94, 0},
    {95, 0},  {96, 0},  {97, 0},  {102, 0}, {104, 0}, {105, 0}, {106, 0}, {108, 0}, {109, 0}, {110, 0},
    {111, 0}, {113, 0}, {116, 0}, {112, 0}, {115, 0}, {114, 0}, {117, 0},
};
// Table 80 always gets key 1; its records are not read.
constexpr int32_t kFixedKeyTable = 80;

// Scans the pairs in order; for table 41 it gives 20. The -1 for an unlisted table can't be
// mistaken for an offset, since 0 is a real one, and NextRepoKey turns it into key 0.
int32_t KeyOffsetOf(int32_t table) {
    for (const auto& [number, offset] : kKeyOffsets)
        if (number == table) return offset;
    return -1;
}

}  // namespace

RepoReply RunRepoRequest(int32_t operation, int32_t table, int32_t argument, int32_t field, const void* key) {
    // The reference stays in scope until the call has returned, because RequestKey resolves the
    // token while the request is being handled.
    RepoKeyRef ref(key);
    RepoRequest request{operation, table, argument, field, ref.token()};
    RepoReply reply;
    CallRepoServer(request, reply);
    return reply;
}

const RepoLastReplyValues& RepoLastReply() { return RepoServer().lastReply; }

// Kinds 2, 5 and 8 and an unknown kind return without touching the last-reply values. The other
// kinds store their results there only for the statuses tested below, so after a failure the
// values of an earlier call remain.
int32_t RunRepoTableOp(int32_t kind, int32_t table, int32_t field, int32_t key) {
    RepoLastReplyValues& last = RepoServer().lastReply;
    auto run = [&](int32_t op) { return RunRepoRequest(op, table, 0, field, &key); };
    RepoReply reply;
    switch (kind) {
    case 1: reply = run(repo_op::LoadAndIndex); break;
    case 2:
        reply = run(repo_op::DropIndexes);
        // The close is sent only once the indexes are gone; if dropping them fails, that status is
        // returned and no close is requested.
        if (reply.status == 0) reply = run(repo_op::Close);
        return reply.status;
    case 3: reply = run(repo_op::FileFind); break;
    case 4: reply = run(repo_op::OpenFileIndex); break;
    case 5: return run(repo_op::DropFileIndexes).status;
    case 6: reply = run(repo_op::FindAll); break;
    case 7: reply = run(repo_op::IndexField); break;
    case 8: return run(repo_op::DropIndex).status;
    case 10:
        reply = run(repo_op::Access);
        // A missing index still leaves a loaded table, so its records and count are kept. The
        // block is taken only with Ok, and otherwise keeps its earlier value.
        if (reply.status == repo_status::Ok || reply.status == repo_status::NoIndex) {
            last.records = reply.records;
            last.count = reply.count;
        }
        if (reply.status == repo_status::Ok) last.block = reply.block;
        return reply.status;
    default: return repo_status::Undefined;
    }
    if (reply.status == repo_status::Ok) {
        if (kind == 1) last.records = reply.records;
        last.count = reply.count;
        last.block = reply.block;
    }
    return reply.status;
}

// The returned code records how much had to be done, and ReleaseRepoTable undoes just that much.
// Pass it back with the same table and field.
int32_t LockRepoTableWithStatus(int32_t table, int32_t field, int32_t* status) {
    int32_t code = repo_lock::AlreadyReady;
    RepoReply reply = RunRepoRequest(repo_op::Access, table, 0, field, nullptr);
    if (reply.status == repo_status::NotLoaded) {
        reply = RunRepoRequest(repo_op::LoadAndIndex, table, 0, field, nullptr);
        code = repo_lock::Loaded;
    }
    if (reply.status == repo_status::NoIndex) {
        reply = RunRepoRequest(repo_op::IndexField, table, 0, field, nullptr);
        code = repo_lock::Indexed;
    }
    if (status) *status = reply.status;
    // The code was set before the load or index request was known to succeed, so the final status
    // decides whether it counts.
    return reply.status == repo_status::Ok ? code : repo_lock::Failed;
}

int32_t LockRepoTable(int32_t table, int32_t field) { return LockRepoTableWithStatus(table, field, nullptr); }

// Undoes what the lock did: a table it loaded loses its indexes and is closed, and an index it
// made is dropped while the table stays loaded. Other codes change nothing, so a table that was
// ready beforehand stays so.
void ReleaseRepoTable(int32_t code, int32_t table, int32_t field) {
    if (code == repo_lock::Loaded) {
        if (RunRepoRequest(repo_op::DropIndexes, table, 0, field, nullptr).status == repo_status::Ok)
            RunRepoRequest(repo_op::Close, table, 0, field, nullptr);
    } else if (code == repo_lock::Indexed) {
        RunRepoRequest(repo_op::DropIndex, table, 0, field, nullptr);
    }
}

// Must agree with kKeyOffsets: tables 4, 6, 15 and 41, which have a key field other than 0 here,
// are the ones with a nonzero offset there. NextRepoKey sorts by this field and reads the key at
// that offset.
int32_t RepoKeyField(int32_t table) {
    if (table == 4 || table == 6 || table == 15) return 1;
    if (table == 41) return 5;
    return 0;
}

int32_t WriteRepoRecord(int32_t kind, int32_t table, const void* record) {
    int32_t op = 0;
    switch (kind) {
    case repo_write::Add: op = repo_op::Add; break;
    case repo_write::Update: op = repo_op::Update; break;
    case repo_write::Delete: op = repo_op::Delete; break;
    case repo_write::WriteBack: op = repo_op::WriteBack; break;
    default: return repo_status::Undefined;
    }
    return RunRepoRequest(op, table, 1, RepoKeyField(table), record).status;
}

// A table that was already loaded is changed without being written back here;
// WriteRepoRecordAndTableBack does both.
int32_t WriteRepoRecordLocked(int32_t kind, int32_t table, const void* record) {
    const int32_t field = RepoKeyField(table);
    const int32_t code = LockRepoTable(table, field);
    if (code == repo_lock::Failed) return repo_status::NotLoaded;
    int32_t status = WriteRepoRecord(kind, table, record);
    // A table loaded only for this write is closed again, so the change must reach the file first.
    if (status == repo_status::Ok && code == repo_lock::Loaded) status = WriteRepoTableBack(table);
    // Runs after a failed write too, so the lock is always undone; the caller gets the write's
    // status, not the release's.
    ReleaseRepoTable(code, table, field);
    return status;
}

int32_t WriteRepoTableBack(int32_t table) { return WriteRepoRecord(repo_write::WriteBack, table, nullptr); }

// A table that nothing else holds loaded would be closed by a locked write before a separate
// write-back could reach it (status 1): the hold spans both.
int32_t WriteRepoRecordAndTableBack(int32_t kind, int32_t table, const void* record) {
    const RepoTableLock held(table, RepoKeyField(table));
    if (held.failed()) return repo_status::NotLoaded;
    const int32_t status = WriteRepoRecord(kind, table, record);
    // The write-back finishes before `held` is destroyed, and a failed write skips it.
    return status != 0 ? status : WriteRepoTableBack(table);
}

// Differs from the delete in WriteRepoRecord only in that the caller picks the field instead of
// RepoKeyField.
int32_t DeleteRepoRecord(int32_t table, const void* record, int32_t field) {
    return RunRepoRequest(repo_op::Delete, table, 1, field, record).status;
}

// Returns one more than the highest key, 1 for an empty table, and 0 when no key can be given.
// Nothing is reserved: a second call before the record is added gives the same key.
int32_t NextRepoKey(int32_t table) {
    if (table == kFixedKeyTable) return 1;
    const int32_t keyOffset = KeyOffsetOf(table);
    if (keyOffset < 0) return 0;
    const int32_t field = RepoKeyField(table);

    bool built = false;
    // Unlike LockRepoTable, this does not load the table; one that is not loaded ends with key 0.
    RepoReply reply = RunRepoRequest(repo_op::Access, table, 0, field, nullptr);
    if (reply.status == repo_status::NoIndex) {
        built = RunRepoRequest(repo_op::IndexField, table, 0, field, nullptr).status == repo_status::Ok;
        reply = RunRepoRequest(repo_op::Access, table, 0, field, nullptr);
    }
    int32_t key = 0;
    if (reply.status == repo_status::Ok) {
        key = 1;
        const int32_t recordSize = reply.recordNumber;
        // The four key bytes must lie inside the record: offset 20 needs records of at least 24
        // bytes.
        if (reply.count > 0 && keyOffset + 4 <= recordSize) {
            // The last entry of the sorted array names the record with the highest key.
            auto* order = static_cast<const int32_t*>(GlobalLock(reply.block));
            auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
            // Both sizes are measured from the blocks themselves, so a count or slot that does not
            // fit them is never followed.
            size_t entries = GlobalSize(reply.block) / sizeof(int32_t);
            if (order && records && static_cast<size_t>(reply.count) <= entries) {
                int32_t slot = bytes::load_i32(order, static_cast<size_t>(reply.count - 1) * 4);
                // With slot 2, records of 100 bytes and offset 4, the key is at byte 204. The
                // product is taken in size_t to avoid 32-bit overflow; a negative slot would wrap,
                // but the next test rejects it before any read.
                size_t at = static_cast<size_t>(slot) * static_cast<size_t>(recordSize) + static_cast<size_t>(keyOffset);
                if (slot >= 0 && at + 4 <= GlobalSize(reply.records)) {
                    int32_t highest = bytes::load_i32(records, at);
                    // At the largest 32-bit value adding one would overflow, so the answer is 0.
                    key = highest < std::numeric_limits<int32_t>::max() ? highest + 1 : 0;
                }
            }
            if (order) GlobalUnlock(reply.block);
            if (records) GlobalUnlock(reply.records);
        }
    }
    // Comes after the unlocks because dropping an index frees its sorted array; only an index made
    // here is dropped.
    if (built) RunRepoRequest(repo_op::DropIndex, table, 0, field, nullptr);
    return key;
}
