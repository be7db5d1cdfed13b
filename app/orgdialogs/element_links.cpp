// Records tied to process elements and processes: the back references and partner-role records
// that go with a deleted element, the sub-process structure of a process (recursion, sub-processes
// and external processes), and the design-flow labels of role rows.
#include "app/orgdialogs/org_services.h"

#include "app/base/catalogue_names.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/item_names.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace el = records::element_record;

namespace {

// A byte offset in the element record, not the number of an index field.
constexpr int32_t kStartTaskKey = 501;
// This is a kind of process. The sub-process kind further down has the same value 4 but is a kind
// of element, so the two are not interchangeable.
constexpr uint8_t kDesignFlowProcessKind = 4;
// Layout of the row image that the installed finder fills in: 21 bytes, with the design type in
// byte 4 and the owner key in the four bytes from 5.
constexpr int32_t kDesignRowBytes = 21;
constexpr int32_t kDesignRowTypeAt = 4;
constexpr int32_t kDesignRowKeyAt = 5;
constexpr UINT kDesignTypeStrings = 1500;
constexpr UINT kPartnerTypeString = 1510;
constexpr int32_t kDesignTypeNameChars = 30;
constexpr int32_t kDesignECommerceMode = 4;

// Functions installed from elsewhere. Each may be null, and the code here then does without it:
// labels are not filled in, rules count as kept and no band shapes are deleted.
struct DesignLabelHookState {
    DesignRowFinder finder = nullptr;
    BandShapeDeleter bandShapeDeleter = nullptr;
    DesignRuleChecks rules;
};

// The state is created on first use, so a setter may run while other static objects are still
// being initialised.
DesignLabelHookState& DesignLabelHooks() {
    static DesignLabelHookState hooks;
    return hooks;
}
constexpr int32_t kPartnerRoleTable = 87;
constexpr uint8_t kSubProcessKind = 4;
constexpr uint8_t kExternalProcessKind = 19;

// Copies of the current process's element records.
std::vector<std::vector<uint8_t>> ElementRecords() {
    std::vector<std::vector<uint8_t>> out;
    CopyRecordsInIndexOrder(el::table.number, el::key_index, out);
    return out;
}

int32_t DeletePartnerRolesOn(int32_t field, int32_t elementKey) {
    RepoReply found = RunRepoRequest(repo_op::FindAll, kPartnerRoleTable, 0, field, &elementKey);
    if (found.status != 0) return 0;
    int32_t status = 0;
    // The records are copied out and the result block is freed before the first deletion, so no
    // memory is held locked while the table changes.
    std::vector<std::vector<uint8_t>> copies;
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        for (int32_t i = 0; i < found.count; ++i) {
            const uint8_t* r = p + static_cast<size_t>(i) * records::partner_role_table::size.bytes;
            copies.emplace_back(r, r + records::partner_role_table::size.bytes);
        }
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    for (const auto& c : copies) {
        status = WriteRepoRecord(repo_write::Delete, kPartnerRoleTable, c.data());
        // The first failing deletion ends the loop and its status is returned; records deleted
        // before it stay deleted.
        if (status != 0) break;
    }
    return status;
}

}  // namespace

// Sets the start task to 0 in each element that names the given one, so that none keeps the key of
// a deleted element.
void ClearElementBackReferences(int32_t elementId) {
    for (auto& r : ElementRecords()) {
        // The size is tested first: the key occupies bytes 501 to 504, so a record needs at least
        // 505 bytes before it can be read.
        if (r.size() < kStartTaskKey + 4 || bytes::load_i32(r.data(), kStartTaskKey) != elementId) continue;
        bytes::store_i32(r.data(), kStartTaskKey, 0);
        WriteRepoRecord(repo_write::Update, el::table.number, r.data());
    }
}

int32_t DeletePartnerRoleRecords(int32_t elementId) {
    namespace pr = records::partner_role_table;
    // The key index and both element indexes are locked for the whole operation and released in
    // reverse order.
    const int32_t locks[3] = {LockRepoTable(kPartnerRoleTable, pr::key_index),
                              LockRepoTable(kPartnerRoleTable, pr::source_element_index),
                              LockRepoTable(kPartnerRoleTable, pr::target_element_index)};
    int32_t status = DeletePartnerRolesOn(pr::source_element_index, elementId);
    // The element can stand on either side of a pair. The second search runs after the first
    // deletions, so a record naming it on both sides is not deleted twice; it is skipped when the
    // first pass failed.
    if (status == 0) status = DeletePartnerRolesOn(pr::target_element_index, elementId);
    ReleaseRepoTable(locks[2], kPartnerRoleTable, pr::target_element_index);
    ReleaseRepoTable(locks[1], kPartnerRoleTable, pr::source_element_index);
    ReleaseRepoTable(locks[0], kPartnerRoleTable, pr::key_index);
    return status;
}

// Copies the partner role and type of an element into the partner-role records that name it. The
// result is 0 when there are none, NoRecord when the element cannot be read, and otherwise the
// status of the last write.
int32_t UpdatePartnerRoleValues(int32_t elementId) {
    namespace pr = records::partner_role_table;
    constexpr size_t kElPartnerRole = 551, kElPartnerType = 555;
    constexpr size_t kTargetPartnerRole = 58, kTargetPartnerType = 62;
    std::vector<uint8_t> element;
    {
        // The lock lives only in this block, so the element table is free again before the
        // partner-role table is locked.
        RepoTableLock lock(el::table.number, el::key_index);
        if (FindFirstRecord(el::table.number, el::key_index, &elementId, element) != repo_status::Ok ||
            element.size() < el::size.bytes)
            return repo_status::NoRecord;
    }
    const int32_t role = bytes::load_i32(element.data(), kElPartnerRole);
    const int32_t type = bytes::load_i32(element.data(), kElPartnerType);
    const int32_t locks[3] = {LockRepoTable(kPartnerRoleTable, pr::key_index),
                              LockRepoTable(kPartnerRoleTable, pr::source_element_index),
                              LockRepoTable(kPartnerRoleTable, pr::target_element_index)};
    int32_t status = 0;
    // The element may be the first of a pair (field 1) or the second (field 4): each side has its own fields.
    const std::pair<int32_t, size_t> sides[] = {{pr::source_element_index, pr::source_partner_role.offset},
                                                {pr::target_element_index, kTargetPartnerRole}};
    for (const auto& [field, roleAt] : sides) {
        std::vector<std::vector<uint8_t>> found;
        // Each side is searched afresh, so a record with the element on both sides is read again
        // with the values that the first pass wrote, and the second pass does not undo them.
        FindRecords(kPartnerRoleTable, field, &elementId, found);
        for (auto& r : found) {
            if (r.size() < pr::size.bytes) continue;
            bytes::store_i32(r.data(), roleAt, role);
            // The role offset tells the side: a role at 58 goes with a type at 62, and the source
            // role goes with the source type.
            bytes::store_i32(r.data(), roleAt == kTargetPartnerRole ? kTargetPartnerType : pr::source_partner_type.offset, type);
            status = WriteRepoRecord(repo_write::Update, kPartnerRoleTable, r.data());
            if (status != 0) break;
        }
        // The break above leaves only the record loop; this one keeps the other side from being
        // written after a failure.
        if (status != 0) break;
    }
    ReleaseRepoTable(locks[2], kPartnerRoleTable, pr::target_element_index);
    ReleaseRepoTable(locks[1], kPartnerRoleTable, pr::source_element_index);
    ReleaseRepoTable(locks[0], kPartnerRoleTable, pr::key_index);
    return status;
}

// The walk of the nesting check: the path from the process under test down to the process being
// visited, each entry with the process it was reached from.
class CProcessNestingCheck {
public:
    // The process under test has no parent, which the 0 marks; the upward walk in IsOnNestingPath
    // ends there. The path is not cleared here, so an object serves for one check only.
    uint8_t StartNestingCheck(int32_t processId) {
        path_.push_back({processId, 0});
        result_ = VisitSubProcesses(processId, 0);
        return result_;
    }

private:
    struct PathEntry {
        int32_t process;
        int32_t from;
    };
    static constexpr int32_t kElementTable = 15, kKeyField = 1, kKindField = 20;
    static constexpr size_t kReferencedProcess = 273;

    // 1 when no loop lies below the process, 0 on a loop or a failure.
    uint8_t VisitSubProcesses(int32_t process, int32_t) {
        // Remembered because the visit changes the current process. The caller's selection is
        // restored at the end, also when this call is a nested one.
        const int32_t current = CurrentProcessId();
        const bool openedHere = OpenProcess(process, nullptr, false, false) == 0;
        // Table requests work on the current process, so it has to be selected before the element
        // table is locked and searched.
        SelectCurrentProcess(process);
        const int32_t keyLock = LockRepoTable(kElementTable, kKeyField);
        int32_t kindLock = repo_lock::Failed;
        if (keyLock == repo_lock::Failed) {
            result_ = 0;
        } else if ((kindLock = LockRepoTable(kElementTable, kKindField)) == repo_lock::Failed) {
            ReleaseRepoTable(keyLock, kElementTable, kKeyField);
            result_ = 0;
        } else {
            const uint8_t kind = kSubProcessKind;
            std::vector<std::vector<uint8_t>> found;
            const int32_t status = FindRecords(kElementTable, kKindField, &kind, found);
            if (status == repo_status::NoRecord) {
                // A process without sub-process elements is a leaf, and no loop can lie below it.
                result_ = 1;
            } else if (status != repo_status::Ok) {
                // A search that fails gives no verdict: the check cannot pass on it.
                result_ = 0;
            } else {
                for (const auto& r : found) {
                    if (r.size() < kReferencedProcess + 4) continue;
                    const int32_t sub = bytes::load_i32(r.data(), kReferencedProcess);
                    // The test comes before the descent, since a loop would otherwise recurse
                    // without end. If process 5 contains 7 and 7 contains 5, the visit of 7 finds
                    // 5 as its own parent on the path, and the result is 0.
                    if (IsOnNestingPath(sub, process)) {
                        result_ = 0;
                        break;
                    }
                    path_.push_back({sub, process});
                    result_ = VisitSubProcesses(sub, process);
                    // The entry is removed after its subtree, so the path holds only ancestors. A
                    // sub-process used twice side by side is therefore no loop.
                    if (path_.size() > 1) path_.pop_back();
                    if (result_ == 0) break;
                }
            }
            ReleaseRepoTable(keyLock, kElementTable, kKeyField);
            ReleaseRepoTable(kindLock, kElementTable, kKindField);
        }
        // Only a process for which this call's OpenProcess returned 0 is closed again.
        if (openedHere) CloseProcess(process);
        if (current != 0) SelectCurrentProcess(current);
        return result_;
    }

    // Compares the candidate with the process itself and then with its ancestors, taken from the
    // path's end towards its start. With the entries (5 from 0) and (7 from 5) and process 7, the
    // values compared are 7 and 5; the 0 ends the walk.
    bool IsOnNestingPath(int32_t candidate, int32_t process) const {
        size_t i = path_.size();
        for (int32_t compared = process; compared != 0;) {
            if (compared == candidate) return true;
            if (i == 0) break;
            compared = path_[--i].from;
        }
        return false;
    }

    std::vector<PathEntry> path_;
    uint8_t result_ = 0;
};

// Turns the verdict round: 0 means that no loop was found, 1 that there is a loop or that the
// check could not be completed. Each call uses a new object and so starts with an empty path.
int32_t CheckProcessNesting(int32_t processId) {
    CProcessNestingCheck check;
    return check.StartNestingCheck(processId) ? 0 : 1;
}

// True when the process has an element of kind 4 or 19. Id 0 asks about the current process, and a
// process that cannot be selected gives false.
bool ProcessHasSubOrExternalProcesses(int32_t processId) {
    namespace er = records::element_record;
    const int32_t current = CurrentProcessId();
    if (processId != 0 && processId != current && SelectCurrentProcess(processId) != 0) return false;
    bool found = false;
    for (const auto& r : ElementRecords()) {
        if (r.size() < er::size.bytes) continue;
        const uint8_t kind = r[er::kind.offset];
        if (kind == kSubProcessKind || kind == kExternalProcessKind) found = true;
    }
    // The element copies came from the selected process; the one that was current before is
    // selected again, if it differs.
    if (current != 0 && current != CurrentProcessId()) SelectCurrentProcess(current);
    return found;
}

// Passes on the answer of BreaksDesignRow unchanged: 1 means that the element conflicts with its
// row, and 0 that it does not or that nothing could be checked.
int32_t IsDesignElementAllowed(const uint8_t* element) { return BreaksDesignRow(element); }

// For type 0 or an unknown type no table applies and the text is left untouched, so a caller that
// wants an empty text must clear it first.
void GetDesignOwnerName(uint8_t ownerType, int32_t ownerKey, char* text) {
    if (!text) return;
    int32_t table = 0;
    if (ownerType == 2 || ownerType == 4 || ownerType == 5) table = 2;
    else if (ownerType == 1 || ownerType == 3) table = 3;
    else if (ownerType == 6) table = 6;
    if (table != 0) GetRepoItemName(table, ownerKey, text, 0);
}

namespace {

// False also when there is no current process or its record cannot be read; callers then treat the
// diagram as one without design rows.
bool IsDesignFlowCurrent() {
    uint8_t record[kProcessRecordSize] = {};
    const int32_t id = CurrentProcessId();
    return id != 0 && ReadOpenProcessRecord(id, record) == 0 &&
           record[records::process_record::process_kind.offset] == kDesignFlowProcessKind;
}

// The top coordinate of a shape of the current diagram; false when the index is no element.
bool DesignShapeTop(int32_t shapeIndex, int32_t* top) {
    namespace dea = records::diagram_element_array;
    const RepoTableEntry* table = FindRepoTable(dea::table.number);
    // The index is checked against the live count before the memory is locked, so these early
    // returns have nothing to unlock.
    if (shapeIndex < 0 || !table || !table->loaded() || shapeIndex >= table->liveCount) return false;
    const auto* base = static_cast<const uint8_t*>(GlobalLock(table->records));
    if (!base) return false;
    *top = bytes::load_i32(base + static_cast<size_t>(shapeIndex) * dea::size.bytes, dea::y1.offset);
    GlobalUnlock(table->records);
    return true;
}

void LabelDesignShape(int32_t shapeIndex, int32_t variant, char* buffer) { GetDesignShapeLabel(shapeIndex, variant, buffer); }
// The initialiser runs during static initialisation and installs the labeler as a side effect; the
// comma expression merely gives the constant its value.
[[maybe_unused]] const bool kDesignShapeLabelerInstalled = (SetDesignShapeLabeler(LabelDesignShape), true);

}  // namespace

void GetDesignShapeLabel(int32_t shapeIndex, int32_t variant, char* buffer) {
    if (!buffer) return;
    // Emptied first, so each early return below leaves an empty label.
    buffer[0] = '\0';
    int32_t top = 0;
    if (!DesignLabelHooks().finder || !IsDesignFlowCurrent() || !DesignShapeTop(shapeIndex, &top)) return;
    uint8_t row[kDesignRowBytes] = {};
    // The row is found by the shape's top coordinate, and a negative answer means that no row was
    // found.
    if (DesignLabelHooks().finder(top, row) < 0) return;
    const uint8_t type = row[kDesignRowTypeAt];
    // For a row of type 2 with owner key 12, variant 0 gives string 1502, and any other variant
    // gives the name of item 12 in table 2.
    if (variant != 0) GetDesignOwnerName(type, bytes::load_i32(row, kDesignRowKeyAt), buffer);
    else LoadDesignTypeName(type, buffer);
}

DesignRuleChecks SetDesignRuleChecks(const DesignRuleChecks& checks) { return std::exchange(DesignLabelHooks().rules, checks); }

// Returns 0 when the element fits its row or nothing can be checked: a hook is absent, the process
// is no design flow, or the row's assignment is not available. A conflict is shown to the user and
// returned as 720.
int32_t CheckDesignElementRules(HWND owner, int32_t shapeIndex, const uint8_t* record) {
    constexpr int32_t kBrokenRule = 720;
    const DesignRuleChecks& rules = DesignLabelHooks().rules;
    if (!rules.getRowAssignment || !rules.checkRowConsistency || !IsDesignFlowCurrent()) return 0;
    int32_t assignment[4] = {};
    if (rules.getRowAssignment(shapeIndex, assignment) != 0) return 0;
    if (rules.checkRowConsistency(shapeIndex, record) == 0) return 0;
    ShowCatalogError(owner, kBrokenRule, shapeIndex);
    return kBrokenRule;
}

// Makes the same check as CheckDesignElementRules without a message. It starts from a record, so
// the shape is first looked up by the element's kind and key.
int32_t BreaksDesignRow(const uint8_t* record) {
    namespace er = records::element_record;
    const DesignRuleChecks& rules = DesignLabelHooks().rules;
    if (!record || !rules.getRowAssignment || !rules.checkRowConsistency || !rules.findShape || !IsDesignFlowCurrent()) return 0;
    const int32_t shape = rules.findShape(record[er::kind.offset], bytes::load_i32(record, er::key.offset));
    if (shape <= 0) return 0;
    // The assigned values are not used; the call only establishes that the shape's row has an
    // assignment to check against.
    int32_t assignment[4] = {};
    if (rules.getRowAssignment(shape, assignment) != 0) return 0;
    return rules.checkRowConsistency(shape, record) != 0 ? 1 : 0;
}

// The four slots are tried in the order role, organisational unit, application, function, and the
// first that is not 0 wins. With {0, 12, 0, 0} the orgUnit selector receives 12 and the mode, and
// 12 is returned. The key is returned even when its selector is absent.
int32_t ShowDesignOwnerInPage(HWND page, int32_t mode, int32_t shapeIndex, const DesignOwnerSelectors& selectors) {
    const DesignRuleChecks& rules = DesignLabelHooks().rules;
    if (!rules.getRowAssignment || !IsDesignFlowCurrent()) return 0;
    int32_t assigned[4] = {};
    if (rules.getRowAssignment(shapeIndex, assigned) != 0) return 0;
    if (assigned[0] != 0) {
        if (selectors.role) selectors.role(page, assigned[0]);
        return assigned[0];
    }
    if (assigned[1] != 0) {
        if (selectors.orgUnit) selectors.orgUnit(page, assigned[1], mode);
        return assigned[1];
    }
    if (assigned[2] != 0) {
        if (selectors.application) selectors.application(page, assigned[2]);
        return assigned[2];
    }
    if (assigned[3] != 0 && selectors.function) selectors.function(page, assigned[3]);
    return assigned[3];
}

DesignRowFinder SetDesignRowFinder(DesignRowFinder finder) { return std::exchange(DesignLabelHooks().finder, finder); }

BandShapeDeleter SetBandShapeDeleter(BandShapeDeleter deleter) {
    return std::exchange(DesignLabelHooks().bandShapeDeleter, deleter);
}

namespace {

// The first shape from `from` on that the band deletion takes; -1 none.
int32_t NextShapeInsideBand(int32_t from, const RECT& band, int32_t levelDepth) {
    namespace dea = records::diagram_element_array;
    const RepoTableEntry* table = FindRepoTable(dea::table.number);
    if (!table || !table->loaded()) return -1;
    const auto* base = static_cast<const uint8_t*>(GlobalLock(table->records));
    if (!base) return -1;
    int32_t found = -1;
    // The walk never starts at or before the last connector. With from 0 and lastConnector 4 it
    // begins at index 5.
    for (int32_t i = std::max(from, ProcessSlots().currentDiagram.lastConnector + 1); i < table->liveCount; ++i) {
        const uint8_t* e = base + static_cast<size_t>(i) * dea::size.bytes;
        const int32_t level = bytes::load_i32(e, dea::level.offset);
        // Depth 1 accepts only shapes at level 0, and each other depth only shapes whose level is
        // not 0. Entries with a state above 1 are passed over.
        if (e[dea::state.offset] > 1 || (levelDepth == 1) != (level == 0)) continue;
        // The comparisons are strict: a shape that touches or crosses an edge of the band is not
        // taken.
        if (bytes::load_i32(e, dea::x1.offset) > band.left && bytes::load_i32(e, dea::x2.offset) < band.right &&
            bytes::load_i32(e, dea::y1.offset) > band.top && bytes::load_i32(e, dea::y2.offset) < band.bottom) {
            found = i;
            break;
        }
    }
    // Unlocked before returning, because the caller deletes the shape next and that changes this
    // table. Only the index is handed out, not a pointer.
    GlobalUnlock(table->records);
    return found;
}

}  // namespace

// Returns 1 when there is no current process or the band's left edge is -1, and otherwise 0, also
// when no deleter is installed or single deletions fail.
int32_t DeleteShapesInsideBand(HWND window, const RECT& band, int32_t levelDepth) {
    if (CurrentProcessId() == 0 || band.left == -1) return 1;
    // The window keeps the id of its process in its extra bytes at offset 0. Selecting that
    // process makes the deletions work on the diagram that this window shows.
    if (const int32_t own = window ? GetWindowLongA(window, 0) : 0; own != 0) SelectCurrentProcess(own);
    const BandShapeDeleter remove = DesignLabelHooks().bandShapeDeleter;
    if (!remove) return 0;
    int32_t from = 0;
    for (int32_t i = NextShapeInsideBand(from, band, levelDepth); i >= 0; i = NextShapeInsideBand(from, band, levelDepth)) {
        HRGN region = 0;
        const bool deleted = remove(i, &region) == 0;
        // The deleter may hand back a region, which belongs to this loop and is freed in either
        // case. It is used for repainting only when the shape has really gone.
        if (region) {
            if (deleted && window) InvalidateRgn(window, region, TRUE);
            DeleteObject(region);
        }
        // A deletion compacts the array: the walk starts again at the first shape.
        from = deleted ? 0 : i + 1;
    }
    return 0;
}

// The buffer must hold 31 bytes, 30 characters and the terminator. Type 3 reads string 1503; type
// 5 reads 1505, or 1510 in editing mode 4.
void LoadDesignTypeName(int32_t type, char* text) {
    if (!text) return;
    text[0] = '\0';
    const bool partnerType = type == 5 && OrgValues().editingMode == kDesignECommerceMode;
    LoadStringA(GetModuleHandleA(nullptr), partnerType ? kPartnerTypeString : kDesignTypeStrings + type, text,
                kDesignTypeNameChars + 1);
}

// Gives the same label as GetDesignShapeLabel, but for a height in the diagram and not for a
// shape. The text is not cleared on the early returns, so the caller should set it beforehand.
void GetDesignElementLabel(int32_t y, int32_t variant, char* text) {
    if (!text || !DesignLabelHooks().finder) return;
    uint8_t record[kProcessRecordSize] = {};
    const int32_t id = CurrentProcessId();
    if (id == 0 || ReadOpenProcessRecord(id, record) != 0 ||
        record[records::process_record::process_kind.offset] != kDesignFlowProcessKind)
        return;
    uint8_t row[kDesignRowBytes] = {};
    if (DesignLabelHooks().finder(y, row) < 0) return;
    const uint8_t type = row[kDesignRowTypeAt];
    if (variant != 0) GetDesignOwnerName(type, bytes::load_i32(row, kDesignRowKeyAt), text);
    else LoadDesignTypeName(type, text);
}
