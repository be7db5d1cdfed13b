// A phi use counts the diagram shapes that show it; only the last one takes the record along.
#include "app/repository/element_deletion.h"

#include "app/base/message_boxes.h"
#include "app/calc/expression_services.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/element_services.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/record_writers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"

#include <functional>
#include <vector>

namespace {

// Deletes process elements and phi uses together with the records that hang on them. The records
// are read into local copies first, so their keys stay readable after the rows are gone. For an
// element the dependents go first and its own record last, and a failed status that is tested ends
// the sequence. Deleted objects are noted through AppendProcessChange. Both deletion paths clear
// the pending view changes at the start, and set them and send the 'P' notice only once the work
// here has run to its end.
constexpr int32_t kUseTable = 16;
constexpr int32_t kPhiChangeKind = 1;
constexpr int32_t kProcessTexts = 1;
constexpr int32_t kDeletedElements = 15;
// The smallest record DeleteProcessElementRecord accepts, so that the fixed offsets read here, the
// highest being the four bytes at 611, lie inside the buffer.
constexpr int32_t kElementRecordBytes = 667;

// Deletes every record of `table` whose `field` holds the key, calling `before` on each first
// (its status ends the loop when not 0) and `after` once it is gone. 0 or the first failed status;
// 1 when the table cannot be held.
int32_t DeleteRecordsOf(int32_t table, int32_t field, int32_t key,
                        const std::function<int32_t(const uint8_t*)>& before = nullptr,
                        const std::function<void(const uint8_t*)>& after = nullptr) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(table, field, key, found)) return repo_status::NotLoaded;
    // The loop walks copies, so deleting rows cannot disturb it and `after` can still read the
    // deleted row.
    for (const auto& r : found) {
        if (before) {
            // Children are deleted while their parent still exists; if that fails, the parent row
            // stays.
            const int32_t status = before(r.data());
            if (status != 0) return status;
        }
        const int32_t status = WriteRepoRecordLocked(repo_write::Delete, table, r.data());
        if (status != repo_status::Ok) return status;
        if (after) after(r.data());
    }
    return 0;
}

// The element with the expression at `field` (38 the condition, 39 the expression); 0 for none.
int32_t ElementWithExpression(int32_t field, int32_t expressionId) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(kDeletedElements, field, expressionId, found) || found.empty()) return 0;
    // One match is enough, because message 311 names a single referring element.
    return bytes::load_i32(found.front().data(), 4);
}

// The repository object the element record shows, as GetElementObjectKey reads it.
int32_t DeletedElementObjectKey(const uint8_t* element) {
    // The kind decides which offset holds the key: kind 4 answers the value at 273, while kind 1
    // falls to the default and answers the one at 8.
    switch (element[350]) {
    case 6: return GetElementObjectKey(6, 0, bytes::load_i32(element, 4));
    case 4:
    case 19: return bytes::load_i32(element, 273);
    case 5: return bytes::load_i32(element, 251);
    case 15: return bytes::load_i32(element, 470);
    default: return bytes::load_i32(element, 8);
    }
}

int32_t DeleteSettingsRecord(const uint8_t* element) {
    // The reference at 611 names the table 94 record; 0 means there is none and counts as success.
    const int32_t settings = bytes::load_i32(element, 611);
    if (settings == 0) return 0;
    return DeleteRecordsOf(94, 0, settings);
}

bool CurrentProcessIsLineOfVisibility() {
    uint8_t process[734] = {};
    // A process record that cannot be read answers false, and the caller then leaves the back
    // references alone.
    return ReadOpenProcessRecord(CurrentProcessId(), process) == 0 && process[132] == 4;
}

}  // namespace

int32_t DeleteElementCompanionRecords(const uint8_t* element) {
    const int32_t key = bytes::load_i32(element, 4);
    for (size_t offset : {400u, 478u}) {
        const int32_t id = bytes::load_i32(element, offset);
        if (id != 0) DeleteExpressionRows(id);
    }
    int32_t status = DeleteDataMappings(key, 0, 0);
    if (status != 0) return status;
    status = DeleteStaffAssignments(key);
    if (status != 0) return status;
    status = DeleteRecordsOf(83, 1, key, nullptr,
                             [](const uint8_t* r) { AppendProcessChange(31, bytes::load_i32(r, 8)); });
    if (status != 0) return status;
    // Rows of table 106 hold the event's key in field 1, so they are removed before the event that
    // supplies it.
    status = DeleteRecordsOf(105, 5, key, [](const uint8_t* event) {
        return DeleteRecordsOf(106, 1, bytes::load_i32(event, 0));
    });
    if (status != 0) return status;
    AppendProcessChange(21, bytes::load_i32(element, 379));
    AppendProcessChange(21, bytes::load_i32(element, 404));
    return 0;
}

int32_t DeleteTaskDependents(int32_t elementKey, int32_t mode) {
    // Mode 0 only asks, and stops at the first table with a match; every other value deletes.
    if (mode == 0) {
        std::vector<std::vector<uint8_t>> found;
        for (int32_t table : {23, 18}) {
            if (FindRecordsLocked(table, 1, elementKey, found) && !found.empty()) return 1;
        }
        return 0;
    }
    // The role rows in table 21 are found by the key of the task-values row and go before it. Each
    // one deleted leaves a change entry of kind 4 with the key at its offset 12.
    int32_t status = DeleteRecordsOf(18, 1, elementKey, [](const uint8_t* values) {
        return DeleteRecordsOf(21, 2, bytes::load_i32(values, 0), nullptr,
                               [](const uint8_t* role) { AppendProcessChange(4, bytes::load_i32(role, 12)); });
    });
    if (status != 0) return status;
    return DeleteRecordsOf(23, 1, elementKey, [](const uint8_t* transaction) {
        return DeleteRecordsOf(24, 1, bytes::load_i32(transaction, 0));
    });
}

// The refusals made here come before the first deletion on their path, so an answer of 1 from them
// leaves the element and its dependents whole.
int32_t DeleteProcessElementRecord(int32_t elementId, int32_t quiet, int32_t diagramSlot) {
    SetViewChangesPending(false);
    const int32_t expression = FindExpressionUsingElement(elementId);
    if (expression != 0) {
        if (quiet == 0) {
            // A positive result is an expression id that can be traced to an element, first as a
            // condition and then as an expression. A negative one still refuses, but the message
            // gets 0 as the referring element.
            int32_t referring = expression > 0 ? ElementWithExpression(38, expression) : 0;
            if (referring == 0 && expression > 0) referring = ElementWithExpression(39, expression);
            ShowCatalogError(GetFocus(), 311, referring);
        }
        return 1;
    }
    std::vector<uint8_t> element;
    {
        const int32_t code = LockRepoTable(kDeletedElements, 1);
        if (code == repo_lock::Failed) {
            // Unreadable is not "no such element": nothing may be taken for deleted.
            ShowCatalogError(GetFocus(), 0, repo_status::NotLoaded);
            return repo_status::NotLoaded;
        }
        const int32_t found = FindFirstRecord(kDeletedElements, 1, &elementId, element);
        ReleaseRepoTable(code, kDeletedElements, 1);
        if (found != repo_status::Ok || element.size() < kElementRecordBytes) return 0;
    }
    const uint8_t kind = element[350];
    if (diagramSlot != 0) {
        ElementArray shapes;
        // The slot is tested before it serves as an index.
        if (shapes.isElement(diagramSlot) && shapes.at(diagramSlot)[20] == 13 && kind != 13) return 1;
    }
    // Kinds 8 and 12 are handed over whole; the text, change entry and notice steps below do not
    // run for them.
    if (kind == 8) return StoreDecisionElement(GetFocus(), element.data(), element_store_mode::Delete);
    if (kind == 12) return StoreChoiceElement(element.data(), element_store_mode::Delete);

    auto fail = [](int32_t status) {
        // Failures are shown even when quiet is set, since quiet silences only the refusals.
        ShowCatalogError(GetFocus(), 0, status);
        return status;
    };
    int32_t status = 0;
    if (kind == 4 || kind == 19) {
        status = DeleteElementCompanionRecords(element.data());
        if (status != 0) return fail(status);
        if (CurrentProcessIsLineOfVisibility()) ClearElementBackReferences(elementId);
        DeletePartnerRoleRecords(elementId);
        status = DeleteSettingsRecord(element.data());
        if (status != 0) return fail(status);
    } else if (kind == 16) {
        if (IsElementReferenced(elementId)) {
            if (quiet == 0) ShowCatalogError(GetFocus(), 735, 0);
            return 1;
        }
    } else if (kind == 1) {
        status = DeleteTaskDependents(elementId, 1);
        if (status == 0) status = DeleteElementCompanionRecords(element.data());
        if (status != 0) return fail(status);
        OpenElementTables();
        // The chained tests let a failure skip the later steps yet still reach CloseElementTables,
        // which has to match the opening call.
        status = DeleteRecordsOf(96, 1, elementId);
        if (status == 0) status = DeleteSettingsRecord(element.data());
        if (status == 0) status = DeleteRemovedFieldMappings(elementId, nullptr, 0);
        CloseElementTables();
        if (status != 0) return fail(status);
    }
    const int32_t text = bytes::load_i32(element.data(), 454);
    if (text != 0) {
        status = DeleteLongText(text, kProcessTexts);
        if (status != 0) return fail(status);
    }
    {
        // The element's own record goes last, so a failure reported by an earlier step leaves it
        // in table 15.
        const int32_t code = LockRepoTable(kDeletedElements, 1);
        status = DeleteRepoRecord(kDeletedElements, element.data(), 1);
        ReleaseRepoTable(code, kDeletedElements, 1);
        if (status != repo_status::Ok) return fail(status);
    }
    AppendProcessChange(ElementKindToItemCode(kind), DeletedElementObjectKey(element.data()));
    SetViewChangesPending(true);
    BroadcastChangeNotice('P');
    return 0;
}

int32_t ReleaseTable16Record(int32_t phiUseKey) {
    SetViewChangesPending(false);
    std::vector<uint8_t> use;
    {
        const int32_t code = LockRepoTable(kUseTable, 0);
        // An unreadable table answers NotLoaded, while a missing record answers 0 below.
        if (code == repo_lock::Failed) return repo_status::NotLoaded;
        const int32_t found = FindFirstRecord(kUseTable, 0, &phiUseKey, use);
        ReleaseRepoTable(code, kUseTable, 0);
        if (found != repo_status::Ok) return 0;
    }
    const int32_t count = bytes::load_i32(use.data(), 66);
    // A count of 3 is stored as 2 and the function ends there, without change entry or notice; a
    // count of 1 or less takes the record along.
    if (count >= 2) {
        bytes::store_i32(use.data(), 66, count - 1);
        return WriteRepoRecordLocked(repo_write::Update, kUseTable, use.data());
    }
    int32_t status = WriteRepoRecordLocked(repo_write::Delete, kUseTable, use.data());
    if (status != 0) return status;
    // The row is deleted by now, but the copy still supplies the text key and the phi key.
    const int32_t textKey = bytes::load_i32(use.data(), 97);
    if (textKey != 0) DeleteLongText(textKey, kProcessTexts);
    AppendProcessChange(kPhiChangeKind, bytes::load_i32(use.data(), 4));
    OpenElementTables();
    status = DeleteRemovedPhiFields(phiUseKey, nullptr, 0);
    CloseElementTables();
    if (status != 0) {
        ShowCatalogError(GetFocus(), 0, status);
        return status;
    }
    SetViewChangesPending(true);
    BroadcastChangeNotice('P');
    return 0;
}
