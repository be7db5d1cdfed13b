// Element records and what hangs on them, as the object property pages store them.
#include "app/objectpages/element_services.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/calc/expression_services.h"
#include "app/calc/expressions/expression_rows.h"
#include "app/diagram/model/decision_links.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/choice_services.h"
#include "app/objectpages/text_records.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"

#include <cstring>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// Stores and deletes decision and choice elements together with their expressions, links and
// diagram shapes, and keeps the mapping, assignment and field records of an element in step. A
// store works on a copy of the 667-byte record, writes it, adjusts the links, then the shapes, and
// last tells the views. Decision and choice stores meet in ReleaseDecisionFollowers, which stores
// dependent elements through the same functions. Edited expressions come from the shared decision
// working data. A failing status ends the work at that point, and what was written before it is
// not undone here.
constexpr int32_t kElements = 15;
constexpr int32_t kDecisionLinks = 41;
constexpr int32_t kPhiFields = 62;
constexpr int32_t kFieldMappings = 63;
constexpr int32_t kStaffAssignments = 66;
constexpr int32_t kDataMappings = 70;
constexpr int32_t kMappingPaths = 71;
constexpr int32_t kDataFieldChange = 21;
constexpr int32_t kProcessTexts = 1;

// A null list or a count of 0 or less keeps nothing, so the caller then deletes every record of
// the owner.
bool KeptInList(int32_t key, const int32_t* keep, int32_t count) {
    return keep != nullptr && count > 0 && std::find(keep, keep + count, key) != keep + count;
}

// Deletes the records of `table` owned (index field 1) by the key whose keys are not kept, each
// with its change entry of a data field (at `fieldOffset`) and its condition text when
// `textOffset` is not 0.
int32_t DeleteOwnedFieldRecords(int32_t table, int32_t owner, const int32_t* keep, int32_t count,
                                size_t fieldOffset, size_t textOffset) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(table, 1, owner, found)) return repo_status::NotLoaded;
    for (const auto& r : found) {
        if (KeptInList(bytes::load_i32(r.data(), 0), keep, count)) continue;
        const int32_t status = WriteRepoRecordLocked(repo_write::Delete, table, r.data());
        // Stops at the first failure: records before it are gone, those after it remain.
        if (status != repo_status::Ok) return status;
        // Offset 0 can stand for "no text" because the record's own key lies there.
        if (textOffset != 0) {
            const int32_t text = bytes::load_i32(r.data(), textOffset);
            if (text != 0) DeleteLongText(text, kProcessTexts);
        }
        AppendProcessChange(kDataFieldChange, bytes::load_i32(r.data(), fieldOffset));
    }
    return repo_status::Ok;
}

// Removes the rows but leaves the ids in the record. A caller that keeps the record must zero
// them, as the release of the choices does, or they would name deleted rows.
void DeleteElementExpressions(const uint8_t* element, std::initializer_list<size_t> offsets) {
    for (size_t offset : offsets) {
        const int32_t id = bytes::load_i32(element, offset);
        if (id != 0) DeleteExpressionRows(id);
    }
}

// Lets go of what hangs on a decision element (the elements naming it at 384): when decision
// elements follow it, question 142 comes first (declined: 1, nothing changed); then its choice
// elements lose their expressions and percentage and the followers stop following.
int32_t ReleaseDecisionFollowers(HWND owner, int32_t elementKey) {
    std::vector<std::vector<uint8_t>> followers;
    if (!FindRecordsLocked(kElements, 35, elementKey, followers)) return repo_status::NotLoaded;
    // Byte 350 is the element kind, 8 a decision and 12 a choice. Choices alone are released
    // without asking.
    const bool followed = std::any_of(followers.begin(), followers.end(), [](const auto& f) { return f[350] == 8; });
    if (followed && AskCatalogOkCancel(owner, 142, 0) != IDOK) return 1;
    for (auto& f : followers) {
        // First pass, the choices: the expression rows are deleted while the record still holds
        // their ids, then the ids and the percentage are cleared and the record is stored.
        if (f[350] != 12) continue;
        DeleteElementExpressions(f.data(), {396, 474});
        bytes::store_f32(f.data(), 263, 0.0f);
        bytes::store_i32(f.data(), 396, 0);
        bytes::store_i32(f.data(), 474, 0);
        if (const int32_t status = StoreChoiceElement(f.data(), 0)) return status;
    }
    for (const auto& f : followers) {
        if (f[350] != 8) continue;
        // The recursion ends here: the refreshed element keeps its field 8 and has byte 353
        // cleared, so its own store sees neither a changed decision nor a new following and
        // releases nobody in turn.
        if (const int32_t status = RefreshDecisionElement(f.data(), owner)) return status;
    }
    return 0;
}

// Stores the edited True (slot 0) and False expressions of the dialog under the element's ids:
// 474 and 478 in editing mode 2, else 396 and 400 (a choice has only the first).
void StoreEditedExpressions(uint8_t* element, int32_t slots) {
    DecisionWorkingData& w = DecisionWorking();
    const bool modeTwo = OrgValues().editingMode == 2;
    for (int32_t slot = 0; slot < slots; ++slot) {
        if (!w.edited[slot]) continue;
        // The ids are 4 bytes apart: slot 1 gives 478 in mode 2 and 400 otherwise.
        const size_t offset = static_cast<size_t>(modeTwo ? 474 : 396) + static_cast<size_t>(slot) * 4;
        const int32_t id = StoreExpression(bytes::load_i32(element, offset), w.rowCounts[slot], w.rows[slot]);
        // A result of 0 or less leaves the former id in place.
        if (id > 0) bytes::store_i32(element, offset, id);
    }
}

// What every store of a decision or choice element ends with: the views learn of it and the
// diagram window counts as changed.
void NoteElementStored() {
    SetViewChangesPending(true);
    BroadcastChangeNotice('O');
    SetDialogChanged(CurrentDiagramWindow());
}

// A new element's shape takes its key before the connectors read the element through it.
void GiveShapeItsKey(int32_t shape, int32_t key) {
    ElementArray array;
    if (!array.isElement(shape)) return;
    uint8_t* e = array.at(shape);
    // The key replaces just the low 16 bits and the high half is kept: 0x00030000 with key 0x1234
    // becomes 0x00031234.
    const uint32_t high = static_cast<uint32_t>(ElementInt(e, diagram_element::kObjectId)) & 0xFFFF0000u;
    SetElementInt(e, diagram_element::kObjectId, static_cast<int32_t>(high | (static_cast<uint32_t>(key) & 0xFFFF)));
}

// False covers a failed lookup, a missing element and a record under 667 bytes, and leaves `out`
// as it was. After true, callers may read any offset of the record.
bool ReadStoredElement(int32_t key, std::vector<uint8_t>& out) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(kElements, 1, key, found) || found.empty() || found.front().size() < 667) return false;
    out = std::move(found.front());
    return true;
}

// The links go before the element they belong to, so a failed delete of the element finds them
// already removed. The change entry names the object in field 8, under kind 8 for a decision and 9
// for a choice.
int32_t FinishElementDeletion(const uint8_t* element, int32_t changeKind) {
    const int32_t key = bytes::load_i32(element, 4);
    DeleteDecisionLinks(key);
    const int32_t status = WriteRepoRecordLocked(repo_write::Delete, kElements, element);
    if (status != repo_status::Ok) return status;
    AppendProcessChange(changeKind, bytes::load_i32(element, 8));
    SetViewChangesPending(true);
    BroadcastChangeNotice('P');
    return 0;
}

}  // namespace

bool IsElementReferenced(int32_t elementKey) {
    // Key 0 is an element not stored yet, so nothing can refer to it. A failed lookup also answers
    // false.
    if (elementKey == 0) return false;
    std::vector<std::vector<uint8_t>> found;
    return FindRecordsLocked(kElements, 73, elementKey, found) && !found.empty();
}

int32_t DeleteStaffAssignments(int32_t elementKey) {
    // Both indexes stay locked over the search and the deletes.
    const int32_t byOwner = LockRepoTable(kStaffAssignments, 1);
    const int32_t byKey = LockRepoTable(kStaffAssignments, 0);
    std::vector<std::vector<uint8_t>> found;
    int32_t status = repo_status::Ok;
    // A search that does not succeed leaves the status at Ok, so an element without assignments is
    // no error for the caller.
    if (FindRecords(kStaffAssignments, 1, &elementKey, found) == repo_status::Ok) {
        for (const auto& r : found) {
            status = WriteRepoRecord(repo_write::Delete, kStaffAssignments, r.data());
            // Leaves the loop instead of the function, so that the locks below are released after
            // a failure too.
            if (status != repo_status::Ok) break;
        }
    }
    ReleaseRepoTable(byKey, kStaffAssignments, 0);
    ReleaseRepoTable(byOwner, kStaffAssignments, 1);
    return status;
}

// Mode 0 takes the mappings that name the object on either side, other modes those found by index
// 2. Mode 4 narrows these to the ones with `partnerId` at offset 12.
int32_t DeleteDataMappings(int32_t objectId, int32_t mode, int32_t partnerId) {
    const int32_t locks[] = {LockRepoTable(kDataMappings, 0), LockRepoTable(kDataMappings, 2),
                             LockRepoTable(kDataMappings, 3), LockRepoTable(kMappingPaths, 0),
                             LockRepoTable(kMappingPaths, 1)};
    std::vector<std::vector<uint8_t>> mappings;
    std::vector<std::vector<uint8_t>> part;
    if (FindRecords(kDataMappings, 2, &objectId, part) == repo_status::Ok) mappings = part;
    // The second search reuses `part`, which is why the first result was copied to `mappings`.
    if (mode == 0 && FindRecords(kDataMappings, 3, &objectId, part) == repo_status::Ok) {
        for (auto& m : part) {
            // A mapping of the object to itself is found twice.
            if (bytes::load_i32(m.data(), 8) != objectId) mappings.push_back(std::move(m));
        }
    }
    int32_t status = repo_status::Ok;
    for (const auto& m : mappings) {
        // A failure in one mapping ends the work on the rest but still reaches the releases at the
        // end.
        if (status != repo_status::Ok) break;
        if (mode == 4 && bytes::load_i32(m.data(), 12) != partnerId) continue;
        const int32_t mappingKey = bytes::load_i32(m.data(), 0);
        std::vector<std::vector<uint8_t>> paths;
        if (FindRecords(kMappingPaths, 1, &mappingKey, paths) != repo_status::Ok) paths.clear();
        // The paths are deleted before their mapping. If one fails the mapping stays, so the
        // remaining paths keep their owner and can be found again.
        for (const auto& p : paths) {
            status = RunRepoRequest(repo_op::Delete, kMappingPaths, 1, 0, p.data()).status;
            if (status != repo_status::Ok) break;
            // The text id is read from the copy in memory, as the path record itself is already
            // deleted.
            const int32_t text = bytes::load_i32(p.data(), 61);
            if (text != 0) status = DeleteTextRecord(text);
            if (status != repo_status::Ok) break;
        }
        if (status == repo_status::Ok) status = RunRepoRequest(repo_op::Delete, kDataMappings, 1, 0, m.data()).status;
    }
    ReleaseRepoTable(locks[4], kMappingPaths, 1);
    ReleaseRepoTable(locks[3], kMappingPaths, 0);
    ReleaseRepoTable(locks[2], kDataMappings, 3);
    ReleaseRepoTable(locks[1], kDataMappings, 2);
    ReleaseRepoTable(locks[0], kDataMappings, 0);
    return status;
}

// The changed data field lies at 12, and these records have no condition text.
int32_t DeleteRemovedFieldMappings(int32_t elementKey, const int32_t* keep, int32_t count) {
    return DeleteOwnedFieldRecords(kFieldMappings, elementKey, keep, count, 12, 0);
}

// Makes the stored mappings of the element equal to the list of 28-byte entries, whose keys and
// owners are rewritten in place. With 5 and 6 stored and a list of keys 5, 9 and 0, mapping 5 is
// updated, 6 is deleted, and the entries with 9 and 0 are added under new keys.
int32_t StoreFieldMappings(int32_t elementKey, uint8_t* list, int32_t count) {
    constexpr int32_t kMappingBytes = 28;
    constexpr size_t kMappingField = 12;
    // A negative count is taken as an empty list, which deletes all mappings of the element.
    count = std::max(count, 0);
    std::vector<std::vector<uint8_t>> stored;
    // This snapshot is taken before the deletes and is not changed afterwards, so pointers into it
    // stay valid and the former field of an updated mapping can still be read.
    if (!FindRecordsLocked(kFieldMappings, 1, elementKey, stored)) return repo_status::NotLoaded;
    const auto storedRecord = [&](int32_t key) -> const std::vector<uint8_t>* {
        for (const auto& r : stored)
            if (key != 0 && bytes::load_i32(r.data(), 0) == key) return &r;
        return nullptr;
    };
    // A key that is not a mapping of this element is stored as a new mapping, never taken from
    // another element.
    std::vector<int32_t> keep;
    // First pass: settles which keys are real before anything is written, because the delete step
    // needs the complete keep list.
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* entry = list + static_cast<size_t>(i) * kMappingBytes;
        const int32_t key = bytes::load_i32(entry, 0);
        if (key != 0 && storedRecord(key)) keep.push_back(key);
        else bytes::store_i32(entry, 0, 0);
    }
    if (const int32_t status = DeleteRemovedFieldMappings(elementKey, keep.data(), static_cast<int32_t>(keep.size())))
        return status;
    int32_t next = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* entry = list + static_cast<size_t>(i) * kMappingBytes;
        bytes::store_i32(entry, 4, elementKey);
        const int32_t key = bytes::load_i32(entry, 0);
        if (key != 0) {
            // Never null: the first pass set every key without a stored record to 0.
            const int32_t former = bytes::load_i32(storedRecord(key)->data(), kMappingField);
            if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kFieldMappings, entry)) return status;
            // A mapping moved to another data field changes the field it left, so that one gets a
            // change entry. With an unchanged field no entry is made here.
            if (former != bytes::load_i32(entry, kMappingField)) AppendProcessChange(kDataFieldChange, former);
            continue;
        }
        // The key is fetched once, at the first new entry, and counted up after each add: starting
        // at 40, three new entries get 40, 41 and 42.
        if (next == 0) next = NextRepoKey(kFieldMappings);
        if (next == 0) return repo_status::NoMemory;
        bytes::store_i32(entry, 0, next);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Add, kFieldMappings, entry)) {
            // Without a key the entry counts as new again if the caller retries; entries added
            // before it keep theirs and would be updated.
            bytes::store_i32(entry, 0, 0);
            return status;
        }
        ++next;
    }
    return repo_status::Ok;
}

// Here the data field lies at 8 and the condition text's key at 19.
int32_t DeleteRemovedPhiFields(int32_t phiUseKey, const int32_t* keep, int32_t count) {
    return DeleteOwnedFieldRecords(kPhiFields, phiUseKey, keep, count, 8, 19);
}

// Turns a following decision into an independent one. Byte 353 and the key at 384 are cleared, and
// the percentages of its object's outcomes 1 and 0 go to 263 and 360. It works on a copy, so the
// caller's record still shows the old values.
int32_t RefreshDecisionElement(const uint8_t* element, HWND owner) {
    std::vector<uint8_t> decision(element, element + 667);
    decision[353] = 0;
    bytes::store_i32(decision.data(), 384, 0);
    const int32_t definition = bytes::load_i32(decision.data(), 8);
    float percent = 0.0f;
    FindChoiceByOutcome(definition, 1, &percent);
    bytes::store_f32(decision.data(), 263, percent);
    FindChoiceByOutcome(definition, 0, &percent);
    bytes::store_f32(decision.data(), 360, percent);
    return StoreDecisionElement(owner, decision.data(), 0);
}

// Walks the whole element table for byte 458 equal to 1, leaving out the element itself. A failed
// walk answers false even when a match was seen.
bool HasOtherExitCondition(int32_t elementKey) {
    bool found = false;
    const int32_t status = WalkTableInIndexOrder(15, 1, [&](const uint8_t* e) {
        if (e[458] == 1 && bytes::load_i32(e, 4) != elementKey) found = true;
    });
    return status == 0 && found;
}

int32_t StoreDecisionElement(HWND owner, uint8_t* element, int32_t mode) {
    // The caller's record is overwritten only once the element has been written; until then a
    // failure leaves it unchanged.
    std::vector<uint8_t> e(element, element + 667);
    uint8_t* r = e.data();
    const int32_t key = bytes::load_i32(r, 4);
    // Looked up under the key the element arrives with. A new element has key 0, so this must
    // happen before it gets its own; a negative result means there is no shape to update.
    const int32_t shape = FindDecisionShape(key, 8);
    RepoTableLock byElement(kDecisionLinks, 3);
    RepoTableLock byKey(kDecisionLinks, 5);
    if (mode == element_store_mode::Delete) {
        // First of all, because the user can still decline here: the result is then 1 and nothing
        // has been deleted.
        if (const int32_t released = ReleaseDecisionFollowers(owner, key)) return released;
        // Covers both pairs of ids, so the expressions of either editing mode go with the element.
        DeleteElementExpressions(r, {396, 400, 474, 478});
        return FinishElementDeletion(r, 8);
    }
    const bool binary = bytes::load_i32(r, 259) == 2;
    if (key == 0) {
        // The decision record is stored ahead of the element in both branches, so a failure there
        // leaves no element record written for it.
        if (const int32_t status = StoreDecisionRecord(r, mode)) return status;
        const int32_t newKey = NextRepoKey(kElements);
        if (newKey == 0) return repo_status::NoMemory;
        bytes::store_i32(r, 4, newKey);
        // The expression ids must be in the record before it is added.
        StoreEditedExpressions(r, 2);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Add, kElements, r)) return status;
        std::memcpy(element, r, 667);
        if (binary) {
            if (const int32_t status = AddDecisionLink(r, 0)) return status;
        }
        if (shape >= 0) GiveShapeItsKey(shape, newKey);
    } else {
        std::vector<uint8_t> stored;
        if (!ReadStoredElement(key, stored)) return 1;
        // Three comparisons with the stored record steer the update: another object in field 8,
        // following begun (byte 353 from 0 to nonzero) or following ended (nonzero to 0).
        const bool decisionChanged = bytes::load_i32(stored.data(), 8) != bytes::load_i32(r, 8);
        const bool followsNow = r[353] != 0 && stored[353] == 0;
        const bool followCleared = r[353] == 0 && stored[353] != 0;
        if (decisionChanged || followsNow) {
            const int32_t released = ReleaseDecisionFollowers(owner, key);
            // The release reports a declined question as 1; here it becomes 400, which keeps it
            // apart from the 1 returned for a missing element.
            if (released == 1) return 400;
            if (released != 0) return released;
        }
        if (followsNow) {
            // A following decision has no expressions of its own. The rows are found through the
            // stored ids, and the new record gets zeros so that it does not name them.
            DeleteElementExpressions(stored.data(), {396, 400, 474, 478});
            for (size_t offset : {396, 400, 474, 478}) bytes::store_i32(r, offset, 0);
        }
        // Edited expressions are ignored while the element follows another.
        if (r[353] == 0) StoreEditedExpressions(r, 2);
        if (const int32_t status = StoreDecisionRecord(r, mode)) return status;
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kElements, r)) return status;
        std::memcpy(element, r, 667);
        // Following ended but the object is the same: the existing links stay and just take the
        // percentages.
        if (followCleared && !decisionChanged) {
            if (const int32_t status = SetDecisionLinkPercents(r)) return status;
            ForEachElementOfObject(key, 8, 1);
            if (bytes::load_i32(r, 259) == 0) {
                if (const int32_t status = RefreshChoiceElementsOfDecision(key)) return status;
            }
        } else if (binary) {
            // The link is replaced rather than changed, so saving a binary decision twice does not
            // leave two.
            DeleteDecisionLinks(key);
            if (const int32_t status = AddDecisionLink(r, 0)) return status;
        } else if (bytes::load_i32(r, 259) == 0 && bytes::load_i32(stored.data(), 259) == 2) {
            DeleteDecisionLinks(key);
        }
        // With the same object the diagram's links are left alone. A new element or a changed
        // object goes on to the shape step below.
        if (!decisionChanged) {
            NoteElementStored();
            return 0;
        }
        // The entry names the object the element had before, taken from the stored record.
        AppendProcessChange(8, bytes::load_i32(stored.data(), 8));
    }
    // Binary decisions have their connectors updated from the new links; for others the choices
    // drawn at the shape are detached.
    if (shape >= 0) {
        if (binary) UpdateDecisionLinks(shape);
        else DetachDecisionChoices(shape);
    }
    NoteElementStored();
    return 0;
}

// Follows the same course as StoreDecisionElement with one expression instead of two. Mode 2
// stores this choice without passing its percentage on to its twins.
int32_t StoreChoiceElement(uint8_t* element, int32_t mode) {
    std::vector<uint8_t> e(element, element + 667);
    uint8_t* r = e.data();
    const int32_t key = bytes::load_i32(r, 4);
    const int32_t shape = FindDecisionShape(key, 12);
    RepoTableLock byElement(kDecisionLinks, 3);
    RepoTableLock byKey(kDecisionLinks, 5);
    if (mode == element_store_mode::Delete) {
        // A choice has just the first expression of each pair, so 400 and 478 are not touched.
        DeleteElementExpressions(r, {396, 474});
        return FinishElementDeletion(r, 9);
    }
    if (key == 0) {
        const int32_t newKey = NextRepoKey(kElements);
        if (newKey == 0) return repo_status::NoMemory;
        bytes::store_i32(r, 4, newKey);
        StoreEditedExpressions(r, 1);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Add, kElements, r)) return status;
        std::memcpy(element, r, 667);
        // The second argument tells a choice's link, 1, from that of a binary decision, 0. The
        // link is made from the record after it has its key.
        if (const int32_t status = AddDecisionLink(r, 1)) return status;
        if (shape >= 0) GiveShapeItsKey(shape, newKey);
    } else {
        std::vector<uint8_t> stored;
        if (!ReadStoredElement(key, stored)) return 1;
        StoreEditedExpressions(r, 1);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kElements, r)) return status;
        std::memcpy(element, r, 667);
        if (mode != 2) {
            if (const int32_t status = CopyChoicePercentToTwins(r)) return status;
        }
        // With the same object in field 8 the links remain valid and merely take the new
        // percentage from 263, and the store ends here.
        if (bytes::load_i32(stored.data(), 8) == bytes::load_i32(r, 8)) {
            if (const int32_t status = SetLinkPercentByOutcome(key, bytes::load_f32(r, 263), 2)) return status;
            ForEachElementOfObject(key, 12, 1);
            NoteElementStored();
            return 0;
        }
        // Another object makes the old links wrong, so they are deleted and rebuilt, and the
        // object left behind gets a change entry of kind 9.
        DeleteDecisionLinks(key);
        if (const int32_t status = AddDecisionLink(r, 1)) return status;
        AppendProcessChange(9, bytes::load_i32(stored.data(), 8));
    }
    if (shape >= 0) UpdateChoiceLinks(shape);
    if (mode != 2) {
        // New choices pass on their percentage here for the first time; for a changed object this
        // is a second run, now with the new links in place.
        if (const int32_t status = CopyChoicePercentToTwins(r)) return status;
    }
    NoteElementStored();
    return 0;
}
