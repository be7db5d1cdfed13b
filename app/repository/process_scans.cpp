// The reference test by object kind and the walks over the processes. The change list of a process
// is kept in its control block as {kind, key} pairs. A walk disables its owner and shows the progress
// window WAITdlg, remembers the current process, visits the saved processes in the order of table
// 45's key index (opening for the walk those that are not open and closing them again), then the
// new processes that were never saved; after every process it dispatches the pending messages and
// stops when a command reached the progress window (9999). On every path it enables the owner,
// closes the progress window and makes the remembered process current again; a process it opened
// is closed before it moves on, so a cancelled walk leaves no process open that was not open.
#include "app/repository/process_scans.h"

#include "app/base/message_boxes.h"
#include "app/calc/expression_services.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/repository/progress_window.h"
#include "app/repository/record_writers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <array>
#include <functional>
#include <vector>

namespace {

constexpr int32_t kCancelledWalk = 9999;
constexpr int32_t kGeneratedCase = 2;

struct KeyTest {
    int32_t table;
    int32_t field;
};

// An element with the key on the field whose kind byte passes the test.
bool ElementWith(int32_t field, int32_t key, const std::function<bool(const uint8_t*)>& test) {
    const int32_t table = records::element_record::table.number;
    const int32_t code = LockRepoTable(table, field);
    // Unreadable counts as used, as RepoKeyExists answers.
    if (code == repo_lock::Failed) return true;
    std::vector<std::vector<uint8_t>> found;
    const int32_t status = FindRecords(table, field, &key, found);
    ReleaseRepoTable(code, table, field);
    if (status != repo_status::Ok) return false;
    for (const auto& r : found) {
        if (test(r.data())) return true;
    }
    return false;
}

bool AnyKey(std::initializer_list<KeyTest> tests, int32_t key) {
    for (const KeyTest& t : tests) {
        if (RepoKeyExists(t.table, key, t.field) != 0) return true;
    }
    return false;
}

bool ProcessRecordHolds(std::initializer_list<size_t> offsets, int32_t key) {
    std::array<uint8_t, kProcessRecordSize> record{};
    if (ReadOpenProcessRecord(CurrentProcessId(), record.data()) != 0) return false;
    for (size_t offset : offsets) {
        if (bytes::load_i32(record.data(), offset) == key) return true;
    }
    return false;
}

// Disables the owner and shows the progress window for the walk; enables the owner, closes the
// window and makes the caller's current process current again when the walk ends.
class ProgressWalk {
public:
    explicit ProgressWalk(HWND owner) : owner_(owner), current_(CurrentProcessId()) {
        if (owner_ != 0) EnableWindow(owner_, FALSE);
        progress_ = OpenProgressWindow(owner_, kWaitTemplate);
        CancelFlag() = 0;
    }
    ~ProgressWalk() {
        CloseProgressWindow(progress_);
        if (current_ != 0) SelectCurrentProcess(current_);
        if (owner_ != 0) EnableWindow(owner_, TRUE);
    }
    ProgressWalk(const ProgressWalk&) = delete;
    ProgressWalk& operator=(const ProgressWalk&) = delete;

    void show(const std::string& name) const { ShowProgressText(progress_, name.c_str()); }
    // Dispatches what is waiting; true when a command reached the progress window meanwhile.
    static bool cancelled() {
        PumpPendingMessages();
        return CancelFlag() != 0;
    }

private:
    HWND owner_;
    HWND progress_ = 0;
    int32_t current_;
};

enum class WalkEnd { Unreadable, Finished, Ended, Cancelled };

// How a member of the walk treats the saved processes it visits.
struct WalkRules {
    bool forWriting = false;
    // Locked processes (lock byte 564 = 1) take no changes: passed over.
    bool skipLocked = false;
    // A changing member: the processes the walk opened are saved before they are closed, those
    // already open are left unsaved with their view repainted and marked changed.
    bool changes = false;
};

bool IsLockedProcess(int32_t id) {
    std::array<uint8_t, kProcessRecordSize> record{};
    return ReadOpenProcessRecord(id, record.data()) == 0 && record[564] == 1;
}

// The changes of a process that was open before the walk wait for the user's own save.
void MarkOpenProcessChanged() {
    if (HWND view = CurrentDiagramWindow()) {
        InvalidateRect(view, nullptr, TRUE);
        SetWindowLongA(view, 8, 1);
    }
}

// Runs `visit` on every process (saved ones first); ends the walk when it returns true. `skip`
// filters saved records, `skipNew` new processes.
WalkEnd VisitProcesses(const ProgressWalk& walk, const WalkRules& rules,
                       const std::function<bool(const uint8_t* record)>& skip,
                       const std::function<bool(int32_t)>& skipNew, const std::function<bool(int32_t id)>& visit) {
    std::vector<std::vector<uint8_t>> saved;
    if (WalkIndex(kProcessListTable, 0, [&](const uint8_t* r) {
            saved.emplace_back(r, r + kProcessRecordSize);
        }) != repo_status::Ok) {
        return WalkEnd::Unreadable;
    }
    for (const auto& r : saved) {
        walk.show(records::RecordView(r.data(), records::process_record::size).get(records::process_record::name));
        if (!skip(r.data())) {
            int32_t id = bytes::load_i32(r.data(), 0);
            std::array<uint8_t, kProcessHeaderSize> header{};
            int32_t opened = OpenProcess(id, header.data(), rules.forWriting, false);
            if (opened == 0 || opened == 10) {
                bool done = false;
                if (SelectCurrentProcess(id) == 0 && !(rules.skipLocked && IsLockedProcess(id))) {
                    done = visit(id);
                    if (rules.changes && opened == 0) SaveProcess(id, true);
                    if (rules.changes && opened == 10) MarkOpenProcessChanged();
                }
                if (opened == 0) {
                    ProcessSlots().openCount++;
                    CloseProcess(id);
                    ProcessSlots().openCount--;
                }
                if (done) return WalkEnd::Ended;
            }
        }
        if (ProgressWalk::cancelled()) return WalkEnd::Cancelled;
    }
    std::vector<int32_t> fresh;
    for (const ProcessSlot& slot : ProcessSlots().slots)
        if (slot.state == slot_state::New) fresh.push_back(slot.id);
    for (int32_t id : fresh) {
        // A pending message may have closed it meanwhile.
        if (GetProcessSlotState(id) != slot_state::New) continue;
        if (!skipNew(id) && SelectCurrentProcess(id) == 0 && visit(id)) return WalkEnd::Ended;
        if (ProgressWalk::cancelled()) return WalkEnd::Cancelled;
    }
    return WalkEnd::Finished;
}

bool IsGeneratedCase(int32_t id) {
    std::array<uint8_t, kProcessRecordSize> record{};
    return ReadOpenProcessRecord(id, record.data()) == 0 && record[132] == kGeneratedCase;
}

}  // namespace

int32_t IsInProcessChangeList(int32_t kind, int32_t key) {
    const ProcessControlBlock* block = ProcessBlockOf(CurrentProcessId());
    if (block == nullptr) return 0;
    const auto& e = block->changes.entries;
    for (size_t i = 0; i + 1 < e.size(); i += 2) {
        if (static_cast<int8_t>(e[i]) == kind && e[i + 1] == key) return 2;
    }
    return 0;
}

int32_t IsKeyUsedByOpenProcess(int32_t key) {
    for (const ProcessSlot& slot : ProcessSlots().slots) {
        if (slot.state == slot_state::Free) continue;
        std::array<uint8_t, kProcessRecordSize> record{};
        if (ReadOpenProcessRecord(slot.id, record.data()) == 0 && bytes::load_i32(record.data(), 652) == key) return 1;
    }
    return 0;
}

int32_t RepoKeyExists(int32_t table, int32_t key, int32_t field) {
    int32_t code = LockRepoTable(table, field);
    if (code == repo_lock::Failed) {
        ShowCatalogError(GetFocus(), 0, 1);
        return 1;
    }
    std::vector<uint8_t> record;
    int32_t found = FindFirstRecord(table, field, &key, record) == repo_status::Ok ? 1 : 0;
    ReleaseRepoTable(code, table, field);
    return found;
}

int32_t RefersToRepoObject(int32_t kind, int32_t key) {
    auto kindIs = [](std::initializer_list<uint8_t> kinds) {
        return [kinds](const uint8_t* r) {
            for (uint8_t k : kinds) {
                if (r[350] == k) return true;
            }
            return false;
        };
    };
    int32_t changes = IsInProcessChangeList(kind, key);
    switch (kind) {
    case 1: return AnyKey({{16, 1}}, key) ? 1 : changes;
    case 2: {
        // In a process of kind 0 a Process element that names a task is a sub-process, not a use.
        std::array<uint8_t, kProcessRecordSize> record{};
        const bool kindZero = ReadOpenProcessRecord(CurrentProcessId(), record.data()) == 0 && record[132] == 0;
        if (ElementWith(2, key, [kindZero](const uint8_t* r) {
                return r[350] != 8 && r[350] != 12 && !(kindZero && r[350] == 4);
            }))
            return 1;
        return changes;
    }
    case 3: return AnyKey({{19, 3}}, key) ? 1 : 0;
    case 4:
        if (AnyKey({{21, 3}, {15, 6}, {15, 42}, {66, 2}, {15, 85}}, key)) return 1;
        if (changes) return changes;
        return ProcessRecordHolds({460}, key) ? 1 : 0;
    case 5: return AnyKey({{18, 2}}, key) ? 1 : 0;
    case 6: return AnyKey({{24, 3}}, key) ? 1 : 0;
    case 8:
        if (AnyKey({{40, 0}, {50, 1}}, key) || ElementWith(2, key, kindIs({8}))) return 1;
        return changes;
    case 9:
        if (AnyKey({{41, 0}, {50, 2}, {17, 19}}, key) || ElementWith(2, key, kindIs({12})) || AnyKey({{106, 14}}, key)) {
            return 1;
        }
        return changes;
    case 10: return AnyKey({{15, 5}, {15, 83}}, key) ? 1 : changes;
    case 11:
        if (AnyKey({{55, 0}}, key)) return 1;
        if (changes) return changes;
        return AnyKey({{15, 12}}, key) ? 1 : 0;
    case 19:
        if (ElementWith(7, key, kindIs({1, 4}))) return 1;
        if (changes) return changes;
        return ProcessRecordHolds({464}, key) ? 1 : 0;
    case 20:
        if (AnyKey({{15, 5}}, key)) return 1;
        if (changes) return changes;
        return ProcessRecordHolds({456}, key) ? 1 : 0;
    case 21:
        if (AnyKey({{64, 1}, {63, 2}, {63, 3}, {62, 2}, {13, 16}, {70, 4}, {70, 5}, {71, 5}, {15, 33}, {15, 40},
                    {110, 3}, {66, 5}, {97, 3}},
                   key)) {
            return 1;
        }
        if (FindExpressionUsingField(key) != 0 || AnyKey({{101, 3}}, key)) return 1;
        if (ProcessRecordHolds({448, 452, 652}, key)) return 1;
        return changes;
    case 23:
        if (AnyKey({{66, 3}, {15, 51}}, key) || ElementWith(56, key, [](const uint8_t* r) { return r[448] == 0; }) ||
            AnyKey({{13, 17}}, key)) {
            return 1;
        }
        return changes;
    case 24: return ElementWith(55, key, [](const uint8_t* r) { return r[443] == 0; }) ? 1 : changes;
    case 25: return AnyKey({{15, 10}, {17, 17}}, key) ? 1 : 0;
    case 26: return AnyKey({{17, 12}}, key) ? 1 : 0;
    case 27: return AnyKey({{15, 63}}, key) ? 1 : changes;
    case 28: return AnyKey({{15, 84}}, key) ? 1 : changes;
    case 29: return AnyKey({{106, 15}}, key) ? 1 : changes;
    case 31:
        if (AnyKey({{83, 2}}, key)) return 1;
        if (changes) return changes;
        return ProcessRecordHolds({630}, key) ? 1 : 0;
    default: return 0;
    }
}

int32_t ScanProcessesForObject(HWND owner, int32_t kind, int32_t key) {
    ProgressWalk walk(owner);
    int32_t found = 0;
    auto skipCase = [kind](int32_t generated) { return kind == kProcessObjectKind && generated; };
    const WalkEnd end = VisitProcesses(
        walk, WalkRules{}, [&](const uint8_t* r) { return skipCase(r[132] == kGeneratedCase); },
        [&](int32_t id) { return skipCase(IsGeneratedCase(id)); },
        [&](int32_t id) {
            if (RefersToRepoObject(kind, key) == 0) return false;
            found = id;
            return true;
        });
    return end == WalkEnd::Cancelled ? kCancelledWalk : found;
}

HGLOBAL ListProcessesUsingObject(HWND owner, int32_t kind, int32_t key, int32_t* count) {
    *count = 0;
    RepoReply list = RunRepoRequest(repo_op::Access, kProcessListTable, 0, 0, nullptr);
    if (list.status != repo_status::Ok) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(list.count + kProcessSlotCount) * 4);
    if (block == 0) return 0;
    std::vector<int32_t> ids;
    ProgressWalk walk(owner);
    const WalkEnd end = VisitProcesses(
        walk, WalkRules{true, false, false}, [](const uint8_t*) { return false; },
        [&](int32_t id) { return kind == kProcessObjectKind && IsGeneratedCase(id); },
        [&](int32_t id) {
            if (RefersToRepoObject(kind, key) != 0) ids.push_back(id);
            return false;
        });
    if (end == WalkEnd::Unreadable || end == WalkEnd::Cancelled) {
        GlobalFree(block);
        // A cancelled walk answers the number 9999 in place of a block, as its callers expect.
        return end == WalkEnd::Cancelled ? static_cast<HGLOBAL>(kCancelledWalk) : 0;
    }
    if (void* p = GlobalLock(block)) {
        size_t room = GlobalSize(block) / 4;
        for (size_t i = 0; i < ids.size() && i < room; ++i) bytes::store_i32(p, i * 4, ids[i]);
        GlobalUnlock(block);
    }
    *count = static_cast<int32_t>(ids.size());
    return block;
}

int32_t PropagateObjectChangeToAllProcesses(HWND owner, int32_t kind, int32_t key) {
    ProgressWalk walk(owner);
    int32_t failed = 0;
    const WalkEnd end = VisitProcesses(
        walk, WalkRules{true, true, true}, [](const uint8_t*) { return false; },
        [&](int32_t id) { return kind == kProcessObjectKind && IsGeneratedCase(id); },
        [&](int32_t id) {
            if (PropagateRepoObjectChange(kind, key) == 0) return false;
            failed = id;
            return true;
        });
    return end == WalkEnd::Cancelled ? kCancelledWalk : failed;
}

int32_t RenameDataNameInAllProcesses(HWND owner, const char* oldName, const char* newName) {
    ProgressWalk walk(owner);
    const WalkEnd end = VisitProcesses(
        walk, WalkRules{true, true, true}, [](const uint8_t*) { return false; }, [](int32_t) { return false; },
        [&](int32_t) {
            RenameDataNameInExpressions(oldName, newName);
            return false;
        });
    return end == WalkEnd::Cancelled ? kCancelledWalk : 0;
}
