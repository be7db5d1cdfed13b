// Element records copy the names and values of the organisation's objects so that a process file
// is readable alone; these writers keep the copies in step. Every table a writer locks it releases
// again; a table that cannot be locked ends the writer with 1.
#include "app/repository/record_writers.h"

#include "app/base/typed_value_operations.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/decision_links.h"
#include "app/diagram/object_dialogs.h"
#include "app/documents/element_numbers.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/element_services.h"
#include "app/objectpages/process_services.h"
#include "app/documents/record_getters.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/editing_mode.h"
#include "app/repository/list_fillers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Record = std::vector<uint8_t>;

constexpr int32_t kElementTable = 15;
constexpr int32_t kPhiUseTable = 16;
constexpr int32_t kTaskValuesTable = 18;
constexpr int32_t kRoleAssignmentTable = 21;
// Full record lengths. The writers that add a record allocate a zero-filled buffer of this size
// first, so each field offset plus its width has to stay within it, and a field that is not set is
// stored as zero.
constexpr size_t kElementSize = 667;
constexpr size_t kPhiUseSize = 126;
constexpr size_t kTaskValuesSize = 58;
constexpr size_t kRoleAssignmentSize = 47;
constexpr size_t kElementNameOffset = 12;
// The name field runs from 12 to 247, so it ends directly before the suffix at 248; a longer copy
// would overwrite the suffix and then the unit key at 251.
constexpr size_t kElementNameWidth = 236;
constexpr int32_t kWriterTableFailed = 1;

// Element record fields.
constexpr size_t kElKey = 4;
// Which table this key belongs to depends on the element's kind: a task of table 10, a decision of
// table 39 for kind 8, a choice of table 47 for kind 12.
constexpr size_t kElDefinition = 8;
constexpr size_t kElSuffix = 248;
constexpr size_t kElUnit = 251;
constexpr size_t kElRole = 255;
// On a decision element (kind 8) this field carries the decision's flag instead, and the value 2
// marks a two-way decision.
constexpr size_t kElFunction = 259;
// Decision elements reuse the two duration values for percentages: here that of outcome 1, and in
// the working value that of outcome 0. A choice element keeps its percentage here as well.
constexpr size_t kElElapsed = 263;
constexpr size_t kElElapsedUnit = 267;
constexpr size_t kElCalendar = 268;
constexpr size_t kElProcess = 273;
constexpr size_t kElText = 277;
constexpr size_t kElKind = 350;
constexpr size_t kElWorking = 360;
constexpr size_t kElWorkingUnit = 364;
constexpr size_t kElApplication = 412;
constexpr size_t kElActivityGroup = 470;
constexpr size_t kElOwnerType = 487;
constexpr size_t kElOwner = 488;

// Task record fields (table 10).
constexpr size_t kTaskName = 5;
constexpr size_t kTaskUnit = 241;
constexpr size_t kTaskRole = 245;
constexpr size_t kTaskValue = 249;
constexpr size_t kTaskElapsed = 257;
constexpr size_t kTaskElapsedUnit = 261;
constexpr size_t kTaskText = 262;
constexpr size_t kTaskWorking = 271;
constexpr size_t kTaskWorkingUnit = 275;
// These 20 bytes go unchanged to offset 16 of a task-values record, where they fill 16 to 35 and
// end just before the field at 36.
constexpr size_t kTaskValueBytes = 289;
constexpr size_t kTaskValueBytesLength = 20;

// A record of an organisation table by its key field; false when missing or unreadable.
bool WriterReadRecord(int32_t table, int32_t field, int32_t key, Record& out) {
    // The lock code is kept because the release needs it again. The record is copied into `out`,
    // so the caller can go on using it after the table is released.
    const int32_t code = LockRepoTable(table, field);
    if (code == repo_lock::Failed) return false;
    const bool found = FindFirstRecord(table, field, &key, out) == repo_status::Ok;
    ReleaseRepoTable(code, table, field);
    return found;
}

// Runs `change` on every record with the key on the field and updates it; the first failed update
// ends it. 0, 1 when the table cannot be read, or the failed status.
int32_t WriterUpdateEach(int32_t table, int32_t field, int32_t key, const std::function<bool(uint8_t*)>& change) {
    // The matching records are collected before the first one is written, so a change that touches
    // the searched field cannot disturb the search.
    std::vector<Record> found;
    if (!FindRecordsLocked(table, field, key, found)) return kWriterTableFailed;
    int32_t status = 0;
    for (Record& r : found) {
        // A `change` that returns false leaves the stored record as it is and the loop goes on
        // with the next one.
        if (!change(r.data())) continue;
        status = WriteRepoRecordLocked(repo_write::Update, table, r.data());
        if (status != 0) return status;
    }
    return status;
}

// Replaces the whole 236-byte field, so nothing of a longer old name remains behind the new one.
// Text is cut at 235 bytes to keep a closing zero. `padTo` fills with blanks up to that column:
// "Sale" with 35 gives 4 letters, 31 blanks and then zeros, while 0 adds no blanks.
void WriterSetName(uint8_t* element, const char* text, size_t padTo) {
    char name[kElementNameWidth] = {};
    const size_t length = std::min(std::strlen(text), kElementNameWidth - 1);
    std::memcpy(name, text, length);
    for (size_t i = length; i < padTo && i < kElementNameWidth - 1; ++i) name[i] = ' ';
    std::memcpy(element + kElementNameOffset, name, kElementNameWidth);
}

// The name of the task, when it exists.
bool WriterTaskName(int32_t taskKey, char* name) {
    // The buffer must hold 236 bytes. It is emptied first because a caller may pass the text on
    // without looking at the result, as the dialog notification does.
    name[0] = '\0';
    Record task;
    if (taskKey == 0 || !WriterReadRecord(10, 0, taskKey, task)) return false;
    std::memcpy(name, task.data() + kTaskName, kElementNameWidth - 1);
    name[kElementNameWidth - 1] = '\0';
    return true;
}

// A missing record leaves the element's present name alone, so a copy outlives the object it was
// taken from.
void WriterNameFromTable(uint8_t* element, int32_t table, int32_t keyField, int32_t key, size_t nameOffset) {
    Record r;
    if (!WriterReadRecord(table, keyField, key, r)) return;
    char name[kElementNameWidth] = {};
    // The copy ends at the record's end when that comes first: a 100-byte record with its name at
    // 4 yields at most 96 bytes. `nameOffset` must lie within the record, because the subtraction
    // is unsigned. The name then ends at its first zero byte.
    std::memcpy(name, r.data() + nameOffset, std::min(kElementNameWidth - 1, r.size() - nameOffset));
    WriterSetName(element, name, 0);
}

// A zero definition key or a missing task keeps the name the element already has.
void WriterNameFromTask(uint8_t* element) {
    char name[kElementNameWidth] = {};
    if (WriterTaskName(bytes::load_i32(element, kElDefinition), name)) WriterSetName(element, name, 0);
}

// Works on the record buffer and leaves writing it back to the caller. The kind byte decides which
// object supplies the name, so an element reached through a key that belongs to another sort of
// object is still refreshed from its own source.
void RefreshElementRecord(uint8_t* e) {
    const uint8_t kind = bytes::load_u8(e, kElKind);
    switch (kind) {
    case 1: {
        const int32_t application = bytes::load_i32(e, kElApplication);
        Record resource;
        if (application != 0 && WriterReadRecord(3, 0, application, resource)) {
            int32_t first = 0;
            int32_t second = 0;
            GetResourceTable60Entries(application, &first, &second);
            // An entry of zero does not overwrite: the element keeps the value it already has at
            // 379 or 404.
            if (first != 0) bytes::store_i32(e, 379, first);
            if (second != 0) bytes::store_i32(e, 404, second);
        }
        WriterNameFromTask(e);
        return;
    }
    case 3:
        // Kind 3 has no working time of its own here: it is set equal to the elapsed time, value
        // and unit together, before the naming shared with kind 19.
        bytes::store_f32(e, kElWorking, bytes::load_f32(e, kElElapsed));
        bytes::store_u8(e, kElWorkingUnit, bytes::load_u8(e, kElElapsedUnit));
        [[fallthrough]];
    case 19: {
        // The name comes from the first source that applies: the linked process, then the task
        // unless the editing mode is 4, then the unit in table 2.
        if (bytes::load_i32(e, kElProcess) != 0) {
            char text[300] = {};
            GetSubprocessName(bytes::load_i32(e, kElKey), text);
            WriterSetName(e, text, 35);
            CopySubProcessHeaderToElement(e, CurrentProcessId());
        } else if (bytes::load_i32(e, kElDefinition) != 0 && CurrentEditingMode() != 4) {
            WriterNameFromTask(e);
        } else {
            WriterNameFromTable(e, 2, 0, bytes::load_i32(e, kElUnit), 4);
        }
        return;
    }
    case 4: {
        char text[300] = {};
        GetSubprocessName(bytes::load_i32(e, kElKey), text);
        // An empty name, or one that starts with a blank, is not taken over. The element keeps its
        // old name, and that is the text RelinkOrphanedProcessElements searches by when the
        // process is gone.
        if (text[0] != '\0' && text[0] != ' ') {
            // Padding to 235 fills the whole field with blanks up to the closing zero, whereas
            // kinds 3 and 19 pad to 35.
            WriterSetName(e, text, 235);
            CopySubProcessHeaderToElement(e, CurrentProcessId());
        }
        return;
    }
    case 5: WriterNameFromTable(e, 2, 0, bytes::load_i32(e, kElUnit), 4); return;
    case 8: WriterNameFromTable(e, 39, 0, bytes::load_i32(e, kElDefinition), 4); return;
    // Kind 10 takes its name from no other object, so it must leave before the default case, which
    // would look up a task.
    case 10: return;
    case 12: WriterNameFromTable(e, 47, 0, bytes::load_i32(e, kElDefinition), 4); return;
    case 14: {
        char name[300] = {};
        GetDesignOwnerName(bytes::load_u8(e, kElOwnerType), bytes::load_i32(e, kElOwner), name);
        // Unlike the cases that read a table, this one writes whatever it got: if no owner name is
        // delivered, the element's name is cleared.
        WriterSetName(e, name, 0);
        return;
    }
    // Table 6 differs from the other sources: it is searched on field 1, and its name starts at 5
    // instead of 4.
    case 15: WriterNameFromTable(e, 6, 1, bytes::load_i32(e, kElActivityGroup), 5); return;
    default: WriterNameFromTask(e); return;
    }
}

// Phi record (table 12): name 4, text 40, state values from 54, value 94. The abbreviation at 49
// is the use's own, typed on its phi dialog: only a use without one shows the phi's.
void RefreshPhiUseRecord(uint8_t* use) {
    Record phi;
    // When the phi cannot be read, the use keeps all its copies.
    if (!WriterReadRecord(12, 0, bytes::load_i32(use, 4), phi)) return;
    std::memcpy(use + 8, phi.data() + 4, 36);
    const uint8_t* own = use + 49;
    // The first eight of the nine bytes decide: if each is a blank or zero, the use has no
    // abbreviation of its own. A single other character is enough to keep what was typed.
    if (std::all_of(own, own + 8, [](uint8_t c) { return c == ' ' || c == 0; })) std::memcpy(use + 49, phi.data() + 40, 9);
    const uint8_t digit = bytes::load_u8(use, 47);
    // The digit at 47 selects one of nine consecutive 4-byte values: '1' reads offset 54, '3'
    // reads 54 + 4 * 2 = 62, and '9' reads 86, the last before the value at 94. The '0' that
    // AddPhiUse stores selects none, and the field at 62 stays as it is.
    if (digit >= '1' && digit <= '9') bytes::store_i32(use, 62, bytes::load_i32(phi.data(), 54 + 4 * (digit - '1')));
}

// Phi uses that also follow the phi's access byte, its value and its data fields.
void RefreshPhiUseWithFields(uint8_t* use) {
    RefreshPhiUseRecord(use);
    Record phi;
    if (!WriterReadRecord(12, 0, bytes::load_i32(use, 4), phi)) return;
    bytes::store_u8(use, 48, bytes::load_u8(phi.data(), records::phi_table::access.offset));
    // This overwrites the value that UpdatePhiUseRecord can set for a single use. The plain
    // refresh leaves offset 70 alone, so a value set on one use survives an ordinary phi change
    // but not this one.
    bytes::store_i32(use, 70, bytes::load_i32(phi.data(), 94));
}

// The use's data fields (table 62, 44 bytes) follow the phi's (table 65) position by position.
int32_t SyncPhiUseFields(int32_t useKey, int32_t phiKey) {
    constexpr int32_t kPhiFieldTable = 65;
    constexpr int32_t kUseFieldTable = 62;
    constexpr size_t kUseFieldSize = 44;
    std::vector<Record> phiFields;
    std::vector<Record> useFields;
    if (!FindRecordsLocked(kPhiFieldTable, 1, phiKey, phiFields)) return kWriterTableFailed;
    if (!FindRecordsLocked(kUseFieldTable, 1, useKey, useFields)) return kWriterTableFailed;
    // Rows are paired by their position in the two result lists, not by key. With three use rows
    // and two phi fields, the first two are updated and the third is deleted; with one row and
    // three fields, one is updated and two are added below.
    for (size_t i = 0; i < useFields.size(); ++i) {
        uint8_t* r = useFields[i].data();
        int32_t status = 0;
        if (i < phiFields.size()) {
            bytes::store_i32(r, 8, bytes::load_i32(phiFields[i].data(), 8));
            status = WriteRepoRecordLocked(repo_write::Update, kUseFieldTable, r);
        } else {
            status = WriteRepoRecordLocked(repo_write::Delete, kUseFieldTable, r);
        }
        if (status != 0) return status;
    }
    // Starts where the use's own rows ended, so the loop does nothing when the use already had as
    // many rows as the phi.
    for (size_t i = useFields.size(); i < phiFields.size(); ++i) {
        Record added(kUseFieldSize, 0);
        // Each added row draws its own key and names the use at 4; the field at 8 is what ties it
        // to the phi's field.
        bytes::store_i32(added.data(), 0, NextRepoKey(kUseFieldTable));
        bytes::store_i32(added.data(), 4, useKey);
        bytes::store_i32(added.data(), 8, bytes::load_i32(phiFields[i].data(), 8));
        const int32_t status = WriteRepoRecordLocked(repo_write::Add, kUseFieldTable, added.data());
        if (status != 0) return status;
    }
    return 0;
}

int32_t ApplyPhiWithFields(int32_t phiKey) {
    std::vector<Record> uses;
    if (!FindRecordsLocked(kPhiUseTable, 1, phiKey, uses)) return kWriterTableFailed;
    int32_t status = 0;
    for (Record& u : uses) {
        RefreshPhiUseWithFields(u.data());
        status = WriteRepoRecordLocked(repo_write::Update, kPhiUseTable, u.data());
        // The fields are synchronised after the use itself has been written, and a failed write
        // skips them. The first nonzero status ends the work, and uses handled before it keep
        // their changes.
        if (status == 0) status = SyncPhiUseFields(bytes::load_i32(u.data(), 0), phiKey);
        if (status != 0) return status;
    }
    return status;
}

int32_t ApplyTaskValuesToElements(int32_t taskKey) {
    Record task;
    // The task is read once, before the loop. If it is missing, every element found is skipped and
    // the result is 0.
    const bool haveTask = WriterReadRecord(10, 0, taskKey, task);
    std::vector<Record> found;
    if (!FindRecordsLocked(kElementTable, 2, taskKey, found)) return kWriterTableFailed;
    int32_t status = 0;
    for (Record& r : found) {
        uint8_t* e = r.data();
        const uint8_t kind = bytes::load_u8(e, kElKind);
        // Field 2 is also searched with decision and choice keys, so an element of another kind
        // may carry the same number. Without the kind test, such an element would receive the
        // task's name and durations.
        if ((kind != 1 && kind != 2 && kind != 3) || !haveTask) continue;
        const uint8_t* t = task.data();
        char name[kElementNameWidth] = {};
        std::memcpy(name, t + kTaskName, kElementNameWidth - 1);
        WriterSetName(e, name, 0);
        std::memcpy(e + kElText, t + kTaskText, 4);
        // The row rules judge the element as it would be written with the task's owners.
        Record proposed = r;
        bytes::store_i32(proposed.data(), kElRole, bytes::load_i32(t, kTaskRole));
        bytes::store_i32(proposed.data(), kElUnit, bytes::load_i32(t, kTaskUnit));
        bytes::store_i32(proposed.data(), kElFunction, bytes::load_i32(t, kTaskValue));
        // A result of 0 lets the element take the task's role, unit and function. Any other result
        // leaves those three as they are, while the name, the text and the durations still follow
        // the task.
        if (IsDesignElementAllowed(proposed.data()) == 0) {
            const int32_t role = bytes::load_i32(t, kTaskRole);
            if (role != bytes::load_i32(e, kElRole)) {
                // Must run before the role is stored below: SetElementRole reads the old role from
                // this record to find the assignment it has to change.
                const int32_t roleStatus = SetElementRole(e, role);
                if (roleStatus != 0) return roleStatus;
            }
            bytes::store_i32(e, kElRole, role);
            bytes::store_i32(e, kElUnit, bytes::load_i32(t, kTaskUnit));
            bytes::store_i32(e, kElFunction, bytes::load_i32(t, kTaskValue));
        }
        bytes::store_f32(e, kElElapsed, bytes::load_f32(t, kTaskElapsed));
        bytes::store_u8(e, kElElapsedUnit, bytes::load_u8(t, kTaskElapsedUnit));
        bytes::store_f32(e, kElWorking, bytes::load_f32(t, kTaskWorking));
        bytes::store_u8(e, kElWorkingUnit, bytes::load_u8(t, kTaskWorkingUnit));
        status = WriteRepoRecordLocked(repo_write::Update, kElementTable, e);
        if (status != 0) return status;
        const int32_t elementKey = bytes::load_i32(e, kElKey);
        // SetElementRole above may have added an assignment with the element's earlier working
        // time, because the new time is stored after it. This call brings the element's
        // assignments to the task's value.
        UpdateElementRoleAssignments(elementKey, bytes::load_f32(t, kTaskWorking), bytes::load_u8(t, kTaskWorkingUnit));
        WriterUpdateEach(kTaskValuesTable, 1, elementKey, [&](uint8_t* values) {
            std::memcpy(values + 16, t + kTaskValueBytes, kTaskValueBytesLength);
            return true;
        });
    }
    return status;
}

// Choice records (table 47): decision 40 (index field 2), percentage 45, outcome 49.
void WriterLinksGetPercentage(int32_t choiceKey, float percentage) {
    // Searches the links of table 41 by the choice's key, so one changed percentage reaches every
    // link of that choice.
    WriterUpdateEach(41, 0, choiceKey, [percentage](uint8_t* link) {
        bytes::store_f32(link, 16, percentage);
        return true;
    });
}

int32_t ApplyTwoWayDecision(int32_t decisionKey) {
    std::vector<Record> elements;
    if (!FindRecordsLocked(kElementTable, 2, decisionKey, elements)) return kWriterTableFailed;
    std::vector<Record> choices;
    // The choices are read once, since all elements of the loop belong to the same decision.
    if (!FindRecordsLocked(47, 2, decisionKey, choices)) return kWriterTableFailed;
    int32_t status = 0;
    for (Record& r : elements) {
        uint8_t* e = r.data();
        if (bytes::load_u8(e, kElKind) != 8) continue;
        WriterNameFromTable(e, 39, 0, decisionKey, 4);
        // An element whose flag is not 2, or a decision without choices, still gets the new name;
        // its percentages and links stay untouched.
        if (bytes::load_i32(e, kElFunction) == 2 && !choices.empty()) {
            for (const Record& c : choices) {
                const float percentage = bytes::load_f32(c.data(), 45);
                const uint8_t outcome = bytes::load_u8(c.data(), 49);
                // With 70 for outcome 1 and 30 for outcome 0, the element holds 70 in the elapsed
                // value and 30 in the working value, the same placement AddDecisionElement uses.
                // Another outcome changes neither, but its links still get the percentage.
                if (outcome == 1) bytes::store_f32(e, kElElapsed, percentage);
                if (outcome == 0) bytes::store_f32(e, kElWorking, percentage);
                WriterLinksGetPercentage(bytes::load_i32(c.data(), 0), percentage);
            }
        }
        status = WriteRepoRecordLocked(repo_write::Update, kElementTable, e);
        if (status != 0) return status;
    }
    return status;
}

int32_t ApplyDecisionChoices(int32_t decisionKey) {
    std::vector<Record> elements;
    // Field 7 is searched with the decision's key, so this reaches the choice elements through
    // their decision. Each element's own choice is then found through its definition key.
    if (!FindRecordsLocked(kElementTable, 7, decisionKey, elements)) return kWriterTableFailed;
    int32_t status = 0;
    for (Record& r : elements) {
        uint8_t* e = r.data();
        Record choice;
        // Elements of other kinds, and those whose choice record cannot be read, are passed over
        // without ending the loop.
        if (bytes::load_u8(e, kElKind) != 12 || !WriterReadRecord(47, 0, bytes::load_i32(e, kElDefinition), choice)) continue;
        const float percentage = bytes::load_f32(choice.data(), 45);
        WriterLinksGetPercentage(bytes::load_i32(choice.data(), 0), percentage);
        bytes::store_f32(e, kElElapsed, percentage);
        char name[40] = {};
        // The choice's name fills 4 to 39, directly before its decision key at 40. The 40-byte
        // zero-filled buffer closes a name that uses all 36 bytes.
        std::memcpy(name, choice.data() + 4, 36);
        WriterSetName(e, name, 0);
        status = WriteRepoRecordLocked(repo_write::Update, kElementTable, e);
        if (status != 0) return status;
    }
    return status;
}

int32_t ApplyAllDecisions() {
    std::vector<Record> decisions;
    // Field 20 is searched with an element kind, here 8. The list has one entry for each decision
    // element, so a decision used three times is applied three times, with the same result each
    // time.
    if (!FindRecordsLocked(kElementTable, 20, 8, decisions)) return kWriterTableFailed;
    int32_t status = 0;
    for (const Record& d : decisions) {
        const int32_t key = bytes::load_i32(d.data(), kElDefinition);
        // The element's own copy of the flag chooses the path, not the decision record in table
        // 39.
        status = bytes::load_i32(d.data(), kElFunction) == 2 ? ApplyTwoWayDecision(key) : ApplyDecisionChoices(key);
        if (status != 0) return status;
    }
    return status;
}

// Table-6 lag settings: the lag value (45-48) and its unit bytes (49-51) go to the links' 35 and 39.
int32_t ApplyLagRecord(int32_t key) {
    Record lag;
    // Without a lag record there is nothing to pass on, and that counts as success.
    if (!WriterReadRecord(6, 1, key, lag)) return 0;
    return WriterUpdateEach(17, 12, key, [&lag](uint8_t* link) {
        std::memcpy(link + 35, lag.data() + 45, 4);
        std::memcpy(link + 39, lag.data() + 49, 3);
        // Byte 42 follows the three unit bytes at 39 to 41 and is cleared with them, so no old
        // value stays behind the new lag.
        bytes::store_u8(link, 42, 0);
        return true;
    });
}

// Builds a record with a fresh key but does not store it; the caller must add it. An empty `task`
// is accepted and leaves the 20 value bytes zero.
Record NewTaskValuesRecord(int32_t elementKey, int32_t taskKey, const Record& task) {
    Record values(kTaskValuesSize, 0);
    bytes::store_i32(values.data(), 0, NextRepoKey(kTaskValuesTable));
    bytes::store_i32(values.data(), 4, elementKey);
    bytes::store_i32(values.data(), 8, taskKey);
    if (!task.empty()) std::memcpy(values.data() + 16, task.data() + kTaskValueBytes, kTaskValueBytesLength);
    bytes::store_i32(values.data(), 36, 1);
    return values;
}

// The task writer (element kinds 1 and 3): the element, and for kind 1 its task values and the
// role assignment of the task's role.
int32_t AddTaskElement(uint8_t kind, int32_t taskKey, uint8_t* e) {
    Record task;
    // With no task record, the key already drawn for the element comes back and nothing is added.
    if (!WriterReadRecord(10, 0, taskKey, task)) return bytes::load_i32(e, kElKey);
    const uint8_t* t = task.data();
    bytes::store_u8(e, kElKind, kind);
    bytes::store_i32(e, kElDefinition, taskKey);
    char name[kElementNameWidth] = {};
    std::memcpy(name, t + kTaskName, kElementNameWidth - 1);
    WriterSetName(e, name, 0);
    std::memcpy(e + kElText, t + kTaskText, 4);
    bytes::store_i32(e, kElUnit, bytes::load_i32(t, kTaskUnit));
    bytes::store_i32(e, kElRole, bytes::load_i32(t, kTaskRole));
    bytes::store_i32(e, kElFunction, bytes::load_i32(t, kTaskValue));
    bytes::store_f32(e, kElElapsed, bytes::load_f32(t, kTaskElapsed));
    bytes::store_u8(e, kElElapsedUnit, bytes::load_u8(t, kTaskElapsedUnit));
    bytes::store_i32(e, kElCalendar, 1);
    bytes::store_f32(e, kElWorking, bytes::load_f32(t, kTaskWorking));
    bytes::store_u8(e, kElWorkingUnit, bytes::load_u8(t, kTaskWorkingUnit));
    if (kind == 1) bytes::store_u8(e, 352, 1);
    // The element goes in first, because the task-values record and the role assignment both refer
    // to it by key.
    if (WriteRepoRecordLocked(repo_write::Add, kElementTable, e) != 0) return 0;
    const int32_t elementKey = bytes::load_i32(e, kElKey);
    // The task-values and role records of a task element only.
    if (kind != 1) return elementKey;
    // Has to precede the role assignment, which stores this record's key at 8.
    Record values = NewTaskValuesRecord(elementKey, taskKey, task);
    if (WriteRepoRecordLocked(repo_write::Add, kTaskValuesTable, values.data()) != 0) return 0;
    const int32_t role = bytes::load_i32(t, kTaskRole);
    // A task without a role gets its values record but no assignment; SetElementRole adds one when
    // a role is given later.
    if (role != 0) {
        Record assignment(kRoleAssignmentSize, 0);
        uint8_t* a = assignment.data();
        bytes::store_i32(a, 0, NextRepoKey(kRoleAssignmentTable));
        bytes::store_i32(a, 4, elementKey);
        bytes::store_i32(a, 8, bytes::load_i32(values.data(), 0));
        bytes::store_i32(a, 12, role);
        bytes::store_u8(a, 16, 2);
        // SetElementRole recognises the assignment it may change by exactly this 1.0, so a
        // different starting value would hide the assignment from later role changes.
        bytes::store_f32(a, 17, 1.0f);
        bytes::store_f32(a, 21, bytes::load_f32(t, kTaskWorking));
        bytes::store_u8(a, 25, bytes::load_u8(t, kTaskWorkingUnit));
        if (WriteRepoRecordLocked(repo_write::Add, kRoleAssignmentTable, a) != 0) return 0;
    }
    return elementKey;
}

int32_t AddPhiUse(int32_t phiKey) {
    const int32_t useKey = NextRepoKey(kPhiUseTable);
    // A key of 0 means none could be drawn, and nothing is written.
    if (useKey == 0) return 0;
    Record phi;
    if (!WriterReadRecord(12, 0, phiKey, phi)) return useKey;
    Record use(kPhiUseSize, 0);
    uint8_t* u = use.data();
    bytes::store_i32(u, 0, useKey);
    bytes::store_i32(u, 4, phiKey);
    std::memcpy(u + 8, phi.data() + 4, 36);
    // Two characters at 44 and 45 without a closing zero; byte 46 stays zero from the buffer.
    std::memcpy(u + 44, "00", 2);
    // '0' lies outside the '1' to '9' that RefreshPhiUseRecord accepts, so a new use starts with
    // no state value selected.
    bytes::store_u8(u, 47, '0');
    // The use starts with the phi's abbreviation. From then on it counts as the use's own, and a
    // later refresh keeps it unless it is blank.
    std::memcpy(u + 49, phi.data() + 40, 9);
    bytes::store_i32(u, 66, 1);
    bytes::store_i32(u, 70, bytes::load_i32(phi.data(), 94));
    return WriteRepoRecordLocked(repo_write::Add, kPhiUseTable, u) == 0 ? useKey : 0;
}

// The Process writer: the element names the process by its open copy or its table-45 record, and
// is added with an empty name when the process is found in neither.
int32_t AddProcessElement(int32_t processId, uint8_t* e) {
    bytes::store_u8(e, kElKind, 4);
    bytes::store_i32(e, kElProcess, processId);
    uint8_t process[734] = {};
    // Declared out here because `name` may point into it until the text has been copied.
    Record stored;
    const uint8_t* name = nullptr;
    // The open copy is asked first, so its name wins over the stored one. Both records hold the
    // name at 141.
    if (ReadOpenProcessRecord(processId, process) == 0) name = process + 141;
    else if (WriterReadRecord(45, 0, processId, stored)) name = stored.data() + 141;
    if (name != nullptr) {
        char text[kElementNameWidth] = {};
        std::memcpy(text, name, kElementNameWidth - 1);
        WriterSetName(e, text, 0);
    }
    return WriteRepoRecordLocked(repo_write::Add, kElementTable, e) == 0 ? bytes::load_i32(e, kElKey) : 0;
}

// The Decision writer: a two-way decision (flag 2) takes the percentages of its outcomes and its
// links.
int32_t AddDecisionElement(int32_t decisionKey, uint8_t* e) {
    Record decision;
    const int32_t key = bytes::load_i32(e, kElKey);
    if (!WriterReadRecord(39, 0, decisionKey, decision)) return key;
    bytes::store_u8(e, kElKind, 8);
    bytes::store_i32(e, kElDefinition, decisionKey);
    char name[kElementNameWidth] = {};
    std::memcpy(name, decision.data() + 4, 36);
    WriterSetName(e, name, 0);
    // The byte is read as signed, so 0xFF becomes -1 rather than 255 before it is widened into the
    // element's 4-byte field.
    const int32_t flag = static_cast<int8_t>(decision[48]);
    bytes::store_i32(e, kElFunction, flag);
    if (flag == 2) {
        float yes = 0.0f;
        float no = 0.0f;
        // Both percentages are preset to 0, which is what the element gets for an outcome the
        // search does not fill in.
        FindChoiceByOutcome(decisionKey, 1, &yes);
        FindChoiceByOutcome(decisionKey, 0, &no);
        bytes::store_f32(e, kElElapsed, yes);
        bytes::store_f32(e, kElWorking, no);
    }
    bytes::store_u8(e, 353, 0);
    bytes::store_i32(e, 384, 0);
    if (WriteRepoRecordLocked(repo_write::Add, kElementTable, e) != 0) return 0;
    // Follows the element's own record, and runs for two-way decisions alone. A failure here makes
    // the whole call return 0.
    if (flag == 2 && AddDecisionLink(e, 0) != 0) return 0;
    return key;
}

// Whether the process is open or stored in table 45.
bool WriterProcessExists(int32_t id) { return ProcessExists(id) != 0; }

std::string WriterTrimmed(const uint8_t* text, size_t width) {
    // The length ends at the first zero or at the field's width, so a name that fills its field
    // without a closing zero is not read beyond it. Only blanks are removed: "  Order " becomes
    // "Order", and a tab would stay.
    std::string s(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

// The stored process whose name is the text (blanks around it aside); 0 when none.
int32_t FindProcessByName(const std::string& name) {
    int32_t found = 0;
    WalkTableInIndexOrder(45, 0, [&](const uint8_t* r) {
        // The walk runs through the whole table, so the test for 0 is what keeps the first match
        // in index order. The comparison is exact, including case, and `name` must already be
        // trimmed because only the stored side is trimmed here.
        if (found == 0 && WriterTrimmed(r + 141, 236) == name) found = bytes::load_i32(r, 0);
    });
    return found;
}

// Process elements whose process is gone are linked to the process of their name, or to a new
// process made for them when the organisation can be written.
int32_t RelinkOrphanedProcessElements() {
    std::vector<Record> elements;
    const int32_t kindKey = 4;
    if (!FindRecordsLocked(kElementTable, 20, kindKey, elements)) return kWriterTableFailed;
    int32_t status = 0;
    for (Record& element : elements) {
        uint8_t* e = element.data();
        // The kind is tested again on the record itself, and an element whose process still exists
        // is left alone.
        if (e[kElKind] != 4 || WriterProcessExists(bytes::load_i32(e, kElProcess))) continue;
        std::string name = WriterTrimmed(e + kElementNameOffset, kElementNameWidth);
        // Unnamed elements get one shared substitute name, so they are all looked up under the
        // same text. It is put into the record before the search, and the update below stores it
        // with the new link.
        if (name.empty()) {
            name = "~~";
            WriterSetName(e, name.c_str(), 0);
        }
        int32_t id = FindProcessByName(name);
        // A process is made only when no stored one has the name and the organisation is open,
        // writable and not read-only. Otherwise the id stays 0.
        if (id == 0 && Organisation().open && Organisation().writable && !Organisation().readOnly) {
            id = CreateSubProcessForElement(e);
            // Applies to a process just made here; one found by name is linked without being saved
            // or closed.
            if (id != 0) SaveAndCloseProcess(id);
        }
        // The id is stored even when it is 0, which drops the link to the process that is gone
        // while the name stays for a later run.
        bytes::store_i32(e, kElProcess, id);
        status = WriteRepoRecordLocked(repo_write::Update, kElementTable, e);
        if (status != 0) return status;
    }
    return status;
}

}  // namespace

// Draws a key and an element number, fills a zeroed record and hands it to the writer of the kind.
// Kind 6 is the exception: it becomes a phi use in table 16 and never takes an element key. A
// result of 0 means the kind is not handled here, no key could be drawn or a write failed.
int32_t AddElementForRepoObject(int32_t elementKind, int32_t objectKey) {
    const uint8_t kind = static_cast<uint8_t>(elementKind & 0xFF);
    if (kind == 6) return AddPhiUse(objectKey);
    // Kinds without a writer leave before a key is drawn, so none is used up for them.
    if (kind != 1 && kind != 3 && kind != 4 && kind != 5 && kind != 8) return 0;
    Record element(kElementSize, 0);
    uint8_t* e = element.data();
    const int32_t key = NextRepoKey(kElementTable);
    if (key == 0) return 0;
    bytes::store_i32(e, kElKey, key);
    char suffix[8] = {};
    NextElementNumber(kind, objectKey, key, suffix);
    // At most three bytes fit, 248 to 250, because the unit key starts at 251. A three-character
    // suffix is therefore stored without a closing zero, and a shorter one is closed by the zeroed
    // buffer.
    std::memcpy(e + kElSuffix, suffix, std::min<size_t>(std::strlen(suffix), 3));
    if (kind == 4) return AddProcessElement(objectKey, e);
    if (kind == 8) return AddDecisionElement(objectKey, e);
    if (kind == 5) {
        Record unit;
        if (!WriterReadRecord(2, 0, objectKey, unit)) return key;
        bytes::store_u8(e, kElKind, 5);
        bytes::store_i32(e, kElUnit, objectKey);
        char name[40] = {};
        std::memcpy(name, unit.data() + 4, 36);
        WriterSetName(e, name, 0);
        return WriteRepoRecordLocked(repo_write::Add, kElementTable, e) == 0 ? key : 0;
    }
    // Only kinds 1 and 3 are left at this point.
    return AddTaskElement(kind, objectKey, e);
}

void RefreshElementsFromRepository(int32_t kind) {
    // Kind 0 refreshes both elements and phi uses; 2, 8 and 9 refresh the elements alone, and 1
    // the phi uses alone.
    if (kind == 0 || kind == 2 || kind == 8 || kind == 9) {
        // The working times are gathered during the walk and applied to the role assignments
        // afterwards, so table 21 is not written while the element table is still being walked.
        std::vector<std::pair<int32_t, std::pair<float, uint8_t>>> durations;
        const int32_t status = UpdateRecordsInIndexOrder(kElementTable, 1, [&](uint8_t* e) {
            RefreshElementRecord(e);
            durations.push_back({bytes::load_i32(e, kElKey), {bytes::load_f32(e, kElWorking), bytes::load_u8(e, kElWorkingUnit)}});
        });
        // A failed walk ends the whole refresh: neither the gathered times nor, for kind 0, the
        // phi uses are handled.
        if (status != repo_status::Ok) return;
        for (const auto& d : durations) UpdateElementRoleAssignments(d.first, d.second.first, d.second.second);
    }
    if (kind == 0 || kind == 1) UpdateRecordsInIndexOrder(kPhiUseTable, 0, RefreshPhiUseRecord);
}

int32_t PropagateRepoObjectChange(int32_t kind, int32_t key) {
    // The field number says which link of the element is compared with the key. Each match is
    // refreshed as a whole, so one helper serves objects that elements refer to in different ways.
    auto refreshOn = [key](int32_t field) {
        return WriterUpdateEach(kElementTable, field, key, [](uint8_t* e) {
            RefreshElementRecord(e);
            return true;
        });
    };
    switch (kind) {
    case repo_object_kind::Phi:
        return WriterUpdateEach(kPhiUseTable, 1, key, [](uint8_t* use) {
            RefreshPhiUseRecord(use);
            return true;
        });
    case repo_object_kind::Task:
    case repo_object_kind::Decision:
    // The three kinds share field 2, the definition key, and their numbers may coincide. An
    // element matched by such a coincidence is merely refreshed from its own object, because
    // RefreshElementRecord goes by the element's kind.
    case repo_object_kind::Choice: return refreshOn(2);
    case repo_object_kind::Role: return refreshOn(42);
    case repo_object_kind::Process: return refreshOn(12);
    case repo_object_kind::ActivityGroup: return refreshOn(63);
    case repo_object_kind::TaskWithValues: return ApplyTaskValuesToElements(key);
    // The decision's own elements come first and its choice elements second; a failure in the
    // first step keeps the second from running.
    case 14: {
        const int32_t status = ApplyTwoWayDecision(key);
        return status != 0 ? status : ApplyDecisionChoices(key);
    }
    case 16: return ApplyAllDecisions();
    case 17: return ApplyLagRecord(key);
    case 18: return ApplyPhiWithFields(key);
    case 30: return RelinkOrphanedProcessElements();
    // A kind with nothing to propagate reports success.
    default: return 0;
    }
}

void NotifyProcessDialogOfChange(HWND window, int32_t kind, int32_t key) {
    // A message goes out only when the table tied to the object kind has a record with this key:
    // 40 for decisions, 41 for choices, 54 for tasks and 55 for processes.
    auto holds = [key](int32_t table) {
        Record r;
        return WriterReadRecord(table, 0, key, r);
    };
    // The messages carry addresses of locals. That works because SendMessageA returns after the
    // window has handled the message; a posted message would arrive when the buffer is gone.
    char name[300] = {};
    // Going through the unsigned type keeps a negative key from being sign-extended in a 64-bit
    // WPARAM: -1 arrives as 0xFFFFFFFF.
    const WPARAM wParam = static_cast<WPARAM>(static_cast<uint32_t>(key));
    if (kind == repo_object_kind::Decision && holds(40)) {
        GetDecisionName(key, name);
        SendMessageA(window, 1825, wParam, reinterpret_cast<LPARAM>(name));
    } else if (kind == repo_object_kind::Choice && holds(41)) {
        GetChoiceName(key, name);
        SendMessageA(window, 1826, wParam, reinterpret_cast<LPARAM>(name));
        // The preset -1 is what the window receives when no percentage is filled in. A choice
        // therefore causes two messages, its name and then its percentage, the latter by address
        // because it is a float.
        float percent = -1.0f;
        GetChoicePercent(key, &percent);
        SendMessageA(window, 1829, wParam, reinterpret_cast<LPARAM>(&percent));
    } else if (kind == repo_object_kind::Task && holds(54)) {
        WriterTaskName(key, name);
        SendMessageA(window, 1827, wParam, reinterpret_cast<LPARAM>(name));
    } else if (kind == repo_object_kind::Process && holds(55)) {
        ReadProcessName(key, name);
        SendMessageA(window, 1828, wParam, reinterpret_cast<LPARAM>(name));
    }
}

namespace {

constexpr int32_t kDecisionElementKind = 8;
constexpr int32_t kChoiceElementKind = 12;

// Repaints the shapes of the elements with the key on the index field, each found by the
// element's key and its own kind (an external process is drawn as an external entity). `objectKind`
// narrows it: a task's redraw leaves decisions and choices alone, a decision's or a choice's takes
// only its own element kind.
void RedrawShapesOfRecords(int32_t field, int32_t key, int32_t objectKind) {
    std::vector<Record> elements;
    if (!FindRecordsLocked(kElementTable, field, key, elements)) return;
    for (const Record& r : elements) {
        int32_t elementKind = r[kElKind];
        // Tasks, decisions and choices are searched on the same field, so the list can hold
        // elements that merely share the number. These tests keep a change of one sort from
        // repainting shapes of another.
        if (objectKind == repo_object_kind::Task &&
            (elementKind == kDecisionElementKind || elementKind == kChoiceElementKind))
            continue;
        if (objectKind == repo_object_kind::Decision && elementKind != kDecisionElementKind) continue;
        if (objectKind == repo_object_kind::Choice && elementKind != kChoiceElementKind) continue;
        if (elementKind == 3) elementKind = 5;
        ForEachElementOfObject(bytes::load_i32(r.data(), kElKey), elementKind, 0);
    }
}

// Repaints the Phi shapes of the phi uses with the key on the index field.
void RedrawPhiShapesOfUses(int32_t field, int32_t key) {
    std::vector<Record> uses;
    if (!FindRecordsLocked(kPhiUseTable, field, key, uses)) return;
    // A phi use has its key at 0, while an element record has it at 4.
    for (const Record& u : uses) ForEachElementOfObject(bytes::load_i32(u.data(), 0), diagram_element::kPhiKind, 0);
}

}  // namespace

// Passes the change on to the stored records and asks for the shapes to be repainted, choosing the
// index field by object kind: 1 for a phi's uses, 12 for a process, 42 for a role, 2 for tasks,
// decisions and choices. The propagation's status is not reported to the caller.
void ApplyRepoObjectChange(int32_t kind, int32_t key) {
    switch (kind) {
    case 12:
        RedrawPhiShapesOfUses(11, key);
        PropagateRepoObjectChange(kind, key);
        break;
    case repo_object_kind::Phi: {
        PropagateRepoObjectChange(kind, key);
        RedrawPhiShapesOfUses(1, key);
        PropagateRepoObjectChange(kind, key);
        std::vector<Record> elements;
        if (!FindRecordsLocked(kElementTable, 2, key, elements)) break;
        for (const Record& e : elements) ForEachElementOfObject(bytes::load_i32(e.data(), 0), diagram_element::kPhiKind, 0);
        break;
    }
    case repo_object_kind::Unit:
        PropagateRepoObjectChange(kind, key);
        PropagateRepoObjectChange(repo_object_kind::Task, key);
        RedrawShapesOfRecords(5, key, kind);
        RedrawShapesOfRecords(83, key, kind);
        break;
    case repo_object_kind::Process:
        PropagateRepoObjectChange(kind, key);
        PropagateRepoObjectChange(kind, key);
        RedrawShapesOfRecords(12, key, kind);
        break;
    case repo_object_kind::Role:
        PropagateRepoObjectChange(kind, key);
        PropagateRepoObjectChange(kind, key);
        RedrawShapesOfRecords(42, key, kind);
        break;
    default:
        PropagateRepoObjectChange(kind, key);
        // Every other kind changes records without a repaint from here.
        if (kind == repo_object_kind::Task || kind == repo_object_kind::Decision || kind == repo_object_kind::Choice)
            RedrawShapesOfRecords(2, key, kind);
        break;
    }
}

// Brings the role assignment in line with a new role: none before adds one, a different role
// rewrites it, 0 deletes it. The element record is only read, so the caller has to call this while
// the record still holds the old role and store the new one itself afterwards.
int32_t SetElementRole(const uint8_t* element, int32_t newRole) {
    const int32_t current = bytes::load_i32(element, kElRole);
    const int32_t elementKey = bytes::load_i32(element, kElKey);
    if (current == 0 && newRole != 0) {
        std::vector<Record> values;
        if (!FindRecordsLocked(kTaskValuesTable, 1, elementKey, values)) return kWriterTableFailed;
        int32_t valuesKey = 0;
        if (!values.empty()) {
            valuesKey = bytes::load_i32(values.front().data(), 0);
        } else {
            // An assignment refers to a task-values record by key, so an element without one gets
            // it here, filled from its task.
            const int32_t taskKey = bytes::load_i32(element, kElDefinition);
            Record task;
            WriterReadRecord(10, 0, taskKey, task);
            Record fresh = NewTaskValuesRecord(elementKey, taskKey, task);
            const int32_t status = WriteRepoRecordLocked(repo_write::Add, kTaskValuesTable, fresh.data());
            if (status != 0) return status;
            valuesKey = bytes::load_i32(fresh.data(), 0);
        }
        Record resource;
        // Takes byte 40 of the role's resource record, or 9 when there is no such record, whereas
        // AddTaskElement always stores 2 in this place.
        const uint8_t roleKind = WriterReadRecord(3, 0, newRole, resource) ? resource[40] : 9;
        Record assignment(kRoleAssignmentSize, 0);
        uint8_t* a = assignment.data();
        bytes::store_i32(a, 0, NextRepoKey(kRoleAssignmentTable));
        bytes::store_i32(a, 4, elementKey);
        bytes::store_i32(a, 8, valuesKey);
        bytes::store_i32(a, 12, newRole);
        bytes::store_u8(a, 16, static_cast<uint8_t>(roleKind));
        bytes::store_f32(a, 17, 1.0f);
        bytes::store_f32(a, 21, bytes::load_f32(element, kElWorking));
        bytes::store_u8(a, 25, bytes::load_u8(element, kElWorkingUnit));
        bytes::store_u8(a, 27, 1);
        const int32_t status = WriteRepoRecordLocked(repo_write::Add, kRoleAssignmentTable, a);
        if (status != 0) return status;
    }
    std::vector<Record> assignments;
    if (!FindRecordsLocked(kRoleAssignmentTable, 1, elementKey, assignments)) return kWriterTableFailed;
    for (Record& r : assignments) {
        // Only an assignment with the old role and exactly 1.0 at 17 is taken; others of the
        // element stay as they are. The comparison is reliable because 1.0 is stored exactly.
        // After an addition above, the old role is 0, so the new record with role 7, say, does not
        // match.
        if (bytes::load_i32(r.data(), 12) != current || bytes::load_f32(r.data(), 17) != 1.0f) continue;
        if (newRole == 0) return WriteRepoRecordLocked(repo_write::Delete, kRoleAssignmentTable, r.data());
        bytes::store_i32(r.data(), 12, newRole);
        // The first match ends the search, so at most one assignment changes in a call.
        return WriteRepoRecordLocked(repo_write::Update, kRoleAssignmentTable, r.data());
    }
    return 0;
}

// Copies the value and its unit into every assignment of the element, whatever its role. An
// element without assignments gives 0.
int32_t UpdateElementRoleAssignments(int32_t elementKey, float value, uint8_t unit) {
    return WriterUpdateEach(kRoleAssignmentTable, 1, elementKey, [&](uint8_t* a) {
        bytes::store_f32(a, 21, value);
        bytes::store_u8(a, 25, unit);
        return true;
    });
}

namespace {

// A task's application key gives the element the two entries of the application's resource.
void ApplyTaskApplicationValues(uint8_t* e, int32_t application) {
    Record resource;
    // With no application, or one missing from table 3, both entries of the element stay.
    if (application == 0 || !WriterReadRecord(3, 0, application, resource)) return;
    int32_t first = 0;
    int32_t second = 0;
    GetResourceTable60Entries(application, &first, &second);
    if (first != 0) bytes::store_i32(e, 379, first);
    if (second != 0) bytes::store_i32(e, 404, second);
}

// The 9-byte duration (value, unit, calendar) of an element, with the value set's value and unit
// in place of the element's when it holds one.
void WriterDuration(const uint8_t* e, const uint8_t* v, size_t value, size_t unit, uint8_t* out) {
    // The value set has the layout of an element record, so one offset serves both sources, and
    // -1.0 marks a value that is not given.
    const bool fromSet = bytes::load_f32(v, value) != -1.0f;
    bytes::store_f32(out, 0, bytes::load_f32(fromSet ? v : e, value));
    // The unit comes from the same source as the value; a number from one record with the unit of
    // the other would be a different duration.
    out[4] = (fromSet ? v : e)[unit];
    bytes::store_i32(out, 5, bytes::load_i32(e, kElCalendar));
}

}  // namespace

// `v` is laid out like an element record, with -1 in each field that is to stay as stored.
// Dependent tables are updated along the way, and the element itself is written once at the end.
int32_t UpdateElementRecordValues(const uint8_t* v) {
    Record element;
    const int32_t key = bytes::load_i32(v, kElKey);
    if (!WriterReadRecord(kElementTable, 1, key, element)) return kWriterMissingRecord;
    uint8_t* e = element.data();
    const uint8_t kind = e[kElKind];
    uint8_t elapsed[9] = {};
    uint8_t working[9] = {};
    uint8_t difference[9] = {};
    // The check uses the values as they would stand afterwards. If the set gives a working time of
    // 8 and no elapsed time, the 8 is judged against the stored elapsed time. It comes before any
    // write, so a refusal leaves everything unchanged.
    WriterDuration(e, v, kElElapsed, kElElapsedUnit, elapsed);
    WriterDuration(e, v, kElWorking, kElWorkingUnit, working);
    OperateDurationDuration(1, elapsed, working, difference);
    // A task cannot take longer to work on than it lasts.
    if (kind == 1 && bytes::load_f32(difference, 0) < 0.0f) return kDurationsDoNotFit;
    auto given = [v](size_t offset) { return bytes::load_i32(v, offset) != -1; };
    // Floats need their own test: -1.0 has the bit pattern 0xBF800000, which the integer
    // comparison with -1 would not recognise.
    auto givenDuration = [v](size_t offset) { return bytes::load_f32(v, offset) != -1.0f; };
    if (givenDuration(kElElapsed)) {
        bytes::store_f32(e, kElElapsed, bytes::load_f32(v, kElElapsed));
        e[kElElapsedUnit] = v[kElElapsedUnit];
        // For a choice element this value is its percentage. The links are deleted and made again
        // from the record, so the new value must already be in it.
        if (kind == 12) {
            DeleteDecisionLinks(key);
            AddDecisionLink(e, 1);
        }
    }
    if (givenDuration(kElWorking)) {
        bytes::store_f32(e, kElWorking, bytes::load_f32(v, kElWorking));
        e[kElWorkingUnit] = v[kElWorkingUnit];
        // The role assignments hold their own copy of the working time and would otherwise keep
        // the old one.
        UpdateElementRoleAssignments(key, bytes::load_f32(e, kElWorking), e[kElWorkingUnit]);
    }
    if (given(kElUnit)) {
        bytes::store_i32(e, kElUnit, bytes::load_i32(v, kElUnit));
        // The header is stored from this record, so the new unit has to be in place first. The
        // same order holds for the role and function below.
        if (kind == 4) StoreProcessHeader(e, 1);
        // A kind 5 element shows the name of its unit, so a new unit brings a new name.
        if (kind == 5) WriterNameFromTable(e, 2, 0, bytes::load_i32(e, kElUnit), 4);
    }
    if (given(kElRole)) {
        // Comes before the store below because SetElementRole reads the old role from this record.
        // It also copies the working time, which was updated above.
        if (kind == 1) SetElementRole(e, bytes::load_i32(v, kElRole));
        bytes::store_i32(e, kElRole, bytes::load_i32(v, kElRole));
        if (kind == 4) StoreProcessHeader(e, 1);
    }
    if (given(kElFunction)) {
        bytes::store_i32(e, kElFunction, bytes::load_i32(v, kElFunction));
        if (kind == 4) StoreProcessHeader(e, 1);
    }
    if (given(492)) bytes::store_i32(e, 492, bytes::load_i32(v, 492));
    if (given(kElApplication)) {
        ApplyTaskApplicationValues(e, bytes::load_i32(v, kElApplication));
        bytes::store_i32(e, kElApplication, bytes::load_i32(v, kElApplication));
    }
    if (given(kElCalendar)) bytes::store_i32(e, kElCalendar, bytes::load_i32(v, kElCalendar));
    return WriteRepoRecordLocked(repo_write::Update, kElementTable, e);
}

// Changes the element's first task-values record only. The five values are the same 20 bytes that
// ApplyTaskValuesToElements copies from the task, so such a change of the task replaces them
// again.
int32_t UpdateTable18Record(int32_t elementKey, const int32_t values[5]) {
    std::vector<Record> found;
    if (!FindRecordsLocked(kTaskValuesTable, 1, elementKey, found)) return kWriterTableFailed;
    if (found.empty()) return kWriterMissingRecord;
    uint8_t* r = found.front().data();
    for (size_t i = 0; i < 5; ++i) {
        // The values lie at 16, 20, 24, 28 and 32; -1 leaves one as stored.
        if (values[i] != -1) bytes::store_i32(r, 16 + 4 * i, values[i]);
    }
    return WriteRepoRecordLocked(repo_write::Update, kTaskValuesTable, r);
}

int32_t UpdateConnectorLinkRecord(const uint8_t* v) {
    Record link;
    // The lookup is written out instead of using WriterReadRecord, whose false covers both cases:
    // here a table that cannot be locked and a missing record give different results.
    const int32_t code = LockRepoTable(17, 0);
    if (code == repo_lock::Failed) return kWriterTableFailed;
    const int32_t key = bytes::load_i32(v, 0);
    const bool found = FindFirstRecord(17, 0, &key, link) == repo_status::Ok;
    ReleaseRepoTable(code, 17, 0);
    if (!found) return kWriterMissingRecord;
    uint8_t* r = link.data();
    // The value at 35 and its unit at 39 are taken together, so a unit given without a value is
    // ignored. ApplyLagRecord writes the same two places for all links of a lag record.
    if (bytes::load_f32(v, 35) != -1.0f) {
        bytes::store_f32(r, 35, bytes::load_f32(v, 35));
        bytes::store_u8(r, 39, bytes::load_u8(v, 39));
    }
    if (bytes::load_i32(v, 43) != -1) bytes::store_i32(r, 43, bytes::load_i32(v, 43));
    if (bytes::load_i32(v, 56) != -1) bytes::store_i32(r, 56, bytes::load_i32(v, 56));
    return WriteRepoRecordLocked(repo_write::Update, 17, r);
}

int32_t UpdatePhiUseRecord(const uint8_t* v) {
    Record use;
    const int32_t code = LockRepoTable(kPhiUseTable, 0);
    if (code == repo_lock::Failed) return kWriterTableFailed;
    const int32_t key = bytes::load_i32(v, 0);
    const bool found = FindFirstRecord(kPhiUseTable, 0, &key, use) == repo_status::Ok;
    ReleaseRepoTable(code, kPhiUseTable, 0);
    if (!found) return kWriterMissingRecord;
    // Only the value at 70 can be changed this way; other fields in `v` are ignored apart from the
    // key at 0. With -1 the record is written back unchanged.
    if (bytes::load_i32(v, 70) != -1) bytes::store_i32(use.data(), 70, bytes::load_i32(v, 70));
    return WriteRepoRecordLocked(repo_write::Update, kPhiUseTable, use.data());
}

int32_t IsProcessReferenced(int32_t processKey) {
    constexpr int32_t kReferenced = 168;
    Record process;
    // Searches table 45 on field 40 rather than on its key field, so one record that names the
    // process there is enough for the answer 168.
    return WriterReadRecord(45, 40, processKey, process) ? kReferenced : 0;
}

namespace {
// The diagram's Find/Replace and Insert Objects dialogs write and bind records through these.
[[maybe_unused]] const bool kObjectDialogsWriteThroughRepository =
    (SetObjectDialogServices({AddElementForRepoObject, LoadProcessList, UpdateElementRecordValues, UpdateTable18Record,
                              UpdateConnectorLinkRecord, UpdatePhiUseRecord}),
     true);
}  // namespace
