// The delete of a procedure-table object. Each table is locked on the index fields it is searched on
// and every lock is released with its own code, also when a step fails.
#include "libs/objectfields/procedure_delete.h"

#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <initializer_list>
#include <vector>

namespace {

constexpr int32_t kProcTable = 78;
constexpr int32_t kGoalRuleLinkTable = 79;
constexpr int32_t kProcDetailTable = 80;
constexpr int32_t kProcLinkTable = 81;
constexpr int32_t kProcOrgUnitTable = 2;
constexpr int32_t kProcDeleteMode = 3;
constexpr int32_t kProcNotDone = 1;
constexpr int32_t kProcedureKind = 3;
constexpr int32_t kFunctionKind = 2;
// Byte offsets into a raw record of the procedure table. The kind is read as one byte, the note
// text id and the unit key as 32-bit values.
constexpr size_t kProcKindOffset = 40;
constexpr size_t kProcNoteOffset = 60;
constexpr size_t kProcUnitOffset = 72;

// The locks of one table on its index fields, given back in reverse order when the scope ends.
class ProcTableLocks {
public:
    // A refused lock stays in the list with code -1, so position i always matches the i-th field
    // of the braces. With {0, 1, 2}, held(1) answers for field 1 even when field 0 was refused.
    ProcTableLocks(int32_t table, std::initializer_list<int32_t> fields) : table_(table) {
        for (int32_t field : fields) locks_.push_back({field, LibraryHost().RequestLockRepoTable(table, field)});
    }
    // Entries with code -1 are passed over because there is nothing to give back for them.
    ~ProcTableLocks() {
        for (auto it = locks_.rbegin(); it != locks_.rend(); ++it)
            if (it->code != -1) LibraryHost().RequestReleaseRepoTable(it->code, table_, it->field);
    }
    // A copy would release the same lock codes a second time from its own destructor.
    ProcTableLocks(const ProcTableLocks&) = delete;
    ProcTableLocks& operator=(const ProcTableLocks&) = delete;
    bool held(size_t i) const { return i < locks_.size() && locks_[i].code != -1; }

private:
    struct Held {
        int32_t field;
        int32_t code;
    };
    int32_t table_;
    std::vector<Held> locks_;
};

// Deletes every record of the table whose index field holds the key.
int32_t DeleteProcRecordsByKey(int32_t table, int32_t field, int32_t key) {
    // The matches are gathered before the first delete, so the loop does not search a table it is
    // changing. The first failing delete ends the loop, and the records already deleted stay
    // deleted. No match, or a search that fails, skips the loop and gives 0.
    FoundHostRecords found = FindHostRecordsByKey(table, field, key);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i)
        if (int32_t status = LibraryHost().RequestWriteRepoRecord(kProcDeleteMode, table, found.record(i))) return status;
    return 0;
}

int32_t DeleteProcedureDetails(int32_t key) {
    {
        // The inner block gives the detail lock back before the link table is locked, so this
        // function does not hold both tables at once.
        ProcTableLocks detailLock(kProcDetailTable, {0});
        FoundHostRecords detail = FindHostRecordsByKey(kProcDetailTable, 0, key);
        // A procedure without its detail record keeps its links.
        if (detail.status != 0 || detail.count() == 0) return 0;
        if (int32_t status = LibraryHost().RequestWriteRepoRecord(kProcDeleteMode, kProcDetailTable, detail.record(0)))
            return status;
        if (int32_t status = LibraryHost().RequestWriteRepoTable(kProcDetailTable)) return status;
    }
    ProcTableLocks linkLocks(kProcLinkTable, {0, 1, 2});
    // The key may stand in field 1 or in field 2 of a link, so both are searched. Field 0 is
    // locked too but not searched here.
    for (int32_t field : {1, 2})
        if (int32_t status = DeleteProcRecordsByKey(kProcLinkTable, field, key)) return status;
    return LibraryHost().RequestWriteRepoTable(kProcLinkTable);
}

int32_t DeleteFunctionUnit(int32_t unitKey) {
    // Called without the policies dialog (code 20) nothing else holds the unit table.
    ProcTableLocks unitLock(kProcOrgUnitTable, {0});
    FoundHostRecords unit = FindHostRecordsByKey(kProcOrgUnitTable, 0, unitKey);
    // A missing unit counts as done, so the function object itself can still be deleted.
    if (unit.status != 0 || unit.count() == 0) return 0;
    if (int32_t status = LibraryHost().RequestWriteRepoRecord(kProcDeleteMode, kProcOrgUnitTable, unit.record(0)))
        return status;
    return LibraryHost().RequestWriteRepoTable(kProcOrgUnitTable);
}

int32_t DeleteGoalRuleLinks(int32_t key) {
    ProcTableLocks locks(kGoalRuleLinkTable, {0, 1, 2});
    // The 1 returned here also ends DeleteProcedureObject, before the note text and the object's
    // own record are touched.
    if (!locks.held(0) || !locks.held(1)) return kProcNotDone;
    for (int32_t field : {1, 2})
        if (int32_t status = DeleteProcRecordsByKey(kGoalRuleLinkTable, field, key)) return status;
    return LibraryHost().RequestWriteRepoTable(kGoalRuleLinkTable);
}

}  // namespace

int32_t DeleteProcedureObject(int32_t key) {
    if (key == 0) return 0;
    // This lock lasts until the function returns, while the helpers below take and release the
    // locks of their own tables.
    ProcTableLocks lock(kProcTable, {0});
    if (!lock.held(0)) return kProcNotDone;
    FoundHostRecords found = FindHostRecordsByKey(kProcTable, 0, key);
    if (found.status != 0 || found.count() == 0) return kProcNotDone;
    // The object's bytes are copied because they are needed to the end: first for the kind, unit
    // key and note id, and finally as the record handed to the delete.
    const std::vector<uint8_t> object(found.record(0), found.record(0) + found.recordSize);
    const int32_t kind = bytes::load_u8(object.data(), kProcKindOffset);
    // What hangs on the object goes first and its own record last. When a step fails, the record
    // is still there with the kind and the keys that lead to the rest.
    if (kind == kProcedureKind)
        if (int32_t status = DeleteProcedureDetails(key)) return status;
    if (kind == kFunctionKind)
        if (int32_t status = DeleteFunctionUnit(bytes::load_i32(object.data(), kProcUnitOffset))) return status;
    if (int32_t status = DeleteGoalRuleLinks(key)) return status;
    // A text id of 0 means the object has no note, so neither text call is made.
    if (const int32_t textId = bytes::load_i32(object.data(), kProcNoteOffset); textId != 0) {
        if (int32_t status = LibraryHost().RequestDeleteLongText(textId, 0)) return status;
        LibraryHost().RequestSaveOrgTextsTable();
    }
    if (int32_t status = LibraryHost().RequestWriteRepoRecord(kProcDeleteMode, kProcTable, object.data())) return status;
    return LibraryHost().RequestWriteRepoTable(kProcTable);
}
