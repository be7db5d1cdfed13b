// Paired openers and closers of the object dialogs' repository tables.
#include "app/objectpages/host/table_sets.h"

#include "app/store/repo_locks.h"
#include "app/store/repository.h"

#include <array>
#include <vector>

namespace {

struct HeldIndex {
    int32_t table, field, code;
};
using HeldFrame = std::vector<HeldIndex>;
struct TableIndexPair {
    int32_t table, field;
};
using TableIndexList = std::vector<TableIndexPair>;

enum TableSetKind { kElementSet, kTaskSet, kProcessElementSet, kPhiSet, kProcessEditSet, kTableSetKinds };

struct TableSetsState {
    std::array<std::vector<HeldFrame>, kTableSetKinds> frames;
};
TableSetsState& TableSets() {
    static TableSetsState state;
    return state;
}

// The element pages' tables: settings (94), elements (15 on 20), field mappings, phi fields, data
// mappings, data fields and structures.
const TableIndexList kElementTableIndexes = {{94, 0}, {15, 20}, {63, 0}, {63, 1}, {63, 3}, {62, 0}, {62, 1},
                                            {62, 2}, {64, 0}, {64, 1}, {60, 1}, {58, 0}, {65, 1}};
// Code lists (6): loaded on field 1, indexed on field 0 as well.
const TableIndexList kCodeListIndexes = {{6, 1}, {6, 0}};

TableIndexList Joined(std::initializer_list<TableIndexList> parts) {
    TableIndexList all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Holds each (table, field) in order on a new frame of the kind: LockRepoTable loads a table that
// is not loaded and builds an index that is missing, and records which it did. Stops at the first
// failure, whose status it returns, with what it held so far kept on the frame.
int32_t HoldTableIndexes(TableSetKind kind, const TableIndexList& pairs) {
    auto& frames = TableSets().frames[kind];
    frames.emplace_back();
    for (const TableIndexPair& p : pairs) {
        int32_t status = repo_status::Ok;
        const int32_t code = LockRepoTableWithStatus(p.table, p.field, &status);
        if (code == repo_lock::Failed) return status != repo_status::Ok ? status : repo_status::NotServed;
        frames.back().push_back({p.table, p.field, code});
    }
    return repo_status::Ok;
}

// Undoes the newest frame of the kind, in reverse order; 0.
int32_t ReleaseTableIndexes(TableSetKind kind) {
    auto& frames = TableSets().frames[kind];
    if (frames.empty()) return repo_status::Ok;
    const HeldFrame frame = std::move(frames.back());
    frames.pop_back();
    for (auto it = frame.rbegin(); it != frame.rend(); ++it) ReleaseRepoTable(it->code, it->table, it->field);
    return repo_status::Ok;
}

}  // namespace

int32_t OpenElementTables() { return HoldTableIndexes(kElementSet, kElementTableIndexes); }
int32_t CloseElementTables() { return ReleaseTableIndexes(kElementSet); }

int32_t OpenTaskDialogTables() {
    // Work steps, resource requirements, staff, financial transactions, roles, code lists, the
    // chart of accounts, calendars; then the element tables and the procedure links (83).
    const TableIndexList own = {{18, 0}, {18, 1}, {18, 2}, {21, 0}, {21, 1}, {21, 2}, {66, 1}, {66, 0},
                                {23, 1}, {23, 2}, {23, 0}, {24, 1}, {24, 0}, {3, 0}};
    const TableIndexList accounts = {{7, 1}, {7, 0}, {8, 1}};
    return HoldTableIndexes(kTaskSet, Joined({own, kCodeListIndexes, accounts, kElementTableIndexes, {{83, 0}, {83, 1}}}));
}
int32_t CloseTaskDialogTables() { return ReleaseTableIndexes(kTaskSet); }

int32_t OpenProcessElementDialogTables() {
    const TableIndexList own = {{66, 1}, {66, 0}, {83, 0}, {83, 1}, {45, 5}};
    return HoldTableIndexes(kProcessElementSet, Joined({own, kCodeListIndexes, kElementTableIndexes}));
}
int32_t CloseProcessElementDialogTables() { return ReleaseTableIndexes(kProcessElementSet); }

int32_t OpenPhiDialogTables() { return HoldTableIndexes(kPhiSet, Joined({{{39, 3}}, kElementTableIndexes})); }
int32_t ClosePhiDialogTables() { return ReleaseTableIndexes(kPhiSet); }

int32_t OpenProcessEditTables() {
    return HoldTableIndexes(kProcessEditSet, Joined({{{45, 5}}, kCodeListIndexes, {{3, 0}, {50, 0}}, kElementTableIndexes}));
}
int32_t CloseProcessEditTables() { return ReleaseTableIndexes(kProcessEditSet); }

int32_t PreparePageSetTables(int32_t setCode) {
    switch (setCode) {
    case 1: return OpenTaskDialogTables();
    case 4: return OpenProcessElementDialogTables();
    case 6:
    case 18: return OpenPhiDialogTables();
    case 9: return OpenProcessEditTables();
    default: return 0;
    }
}

int32_t ReleasePageSetTables(int32_t setCode) {
    switch (setCode) {
    case 1: return CloseTaskDialogTables();
    case 4: return CloseProcessElementDialogTables();
    case 6:
    case 18: return ClosePhiDialogTables();
    case 9: return CloseProcessEditTables();
    default: return 0;
    }
}

void ResetElementTablesForTest() {
    for (auto& f : TableSets().frames) f.clear();
}
