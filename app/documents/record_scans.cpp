// Getters that scan the records of one key (the choices of a decision, the members of a structure,
// the attachments and table-60 and table-73 records of a resource) and the checks built on the
// getters. Each opens its table on the searched field for the scan and releases it on every path.
#include "app/documents/record_getters.h"

#include "app/base/org_values.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/records/org_data_records.h"

#include <vector>

namespace {

using FoundRecords = std::vector<std::vector<uint8_t>>;

// The records whose field equals the key, the table locked on that field around the search; empty
// when the table cannot be opened or nothing matches.
FoundRecords ScanByField(int32_t table, int32_t field, const void* key) {
    // Callers get copies of the records, so they can keep reading them and open other tables after
    // the lock taken here is gone.
    FoundRecords found;
    const int32_t code = LockRepoTable(table, field);
    if (code == repo_lock::Failed) return found;
    // A search that ends in an error drops whatever it had gathered, so callers cannot tell a
    // failure from no match.
    if (FindRecords(table, field, key, found) != repo_status::Ok) found.clear();
    ReleaseRepoTable(code, table, field);
    return found;
}

// The order in which the search delivers the choices decides which one counts as first in the
// routines below.
FoundRecords ChoicesOf(int32_t decisionKey) { return ScanByField(47, 2, &decisionKey); }

constexpr int32_t kStructureDataType = 4;

}  // namespace

int32_t GetTable6NameByCode(int32_t kind, int32_t key, char* name) {
    for (const auto& r : ScanByField(6, 1, &key)) {
        // Only the low byte of the kind takes part: 259 is compared as 3, and -1 matches a stored
        // 255.
        if (r[0] != static_cast<uint8_t>(kind)) continue;
        CopyWithTerminator(name, bytes::load_text(r.data(), 5, 35));
        return 1;
    }
    return 0;
}

void FindChoiceByOutcome(int32_t decisionKey, int32_t outcome, float* percent) {
    *percent = 0.0f;
    // The zero set beforehand stays when nothing matches, so a missing choice and one stored with
    // 0 percent look the same to the caller.
    for (const auto& r : ChoicesOf(decisionKey)) {
        if (r[49] == static_cast<uint8_t>(outcome)) {
            *percent = bytes::load_f32(r.data(), 45);
            return;
        }
    }
}

void GetBinaryChoices(int32_t decisionKey, int32_t* trueKey, int32_t* falseKey) {
    const FoundRecords choices = ChoicesOf(decisionKey);
    // With a single choice only one output can be written. If both choices have outcome 1, the
    // second one's key replaces the first in trueKey and falseKey is not written.
    for (size_t i = 0; i < choices.size() && i < 2; ++i) {
        const auto& r = choices[i];
        if (r[49] == 1) *trueKey = bytes::load_i32(r.data(), 0);
        if (r[49] == 0) *falseKey = bytes::load_i32(r.data(), 0);
    }
}

int32_t GetChoiceKeyByOutcome(int32_t decisionKey, int32_t outcome) {
    for (const auto& r : ChoicesOf(decisionKey)) {
        // The result is the field at 55, not the choice's own key at 0. The first match ends the
        // scan even when that field is 0, which reads like no match.
        if (r[49] == static_cast<uint8_t>(outcome)) return bytes::load_i32(r.data(), 55);
    }
    return 0;
}

int32_t FindTable44ByResource(int32_t resourceKey) {
    const FoundRecords resource = ScanByField(3, 0, &resourceKey);
    if (resourceKey == 0 || resource.empty()) return 0;
    const int32_t kind = bytes::load_i32(resource.front().data(), 76);
    int32_t key = 0;
    for (const auto& r : ScanByField(44, 16, &resourceKey)) {
        // The scan goes on after a match, so the last one wins: for kind 2 and records with bytes
        // 2, 5, 2 the third one's key is returned. A kind outside 0 to 255 matches nothing.
        if (r[260] == kind) key = bytes::load_i32(r.data(), 0);
    }
    return key;
}

int32_t GetResourceTable60Entries(int32_t resourceKey, int32_t* first, int32_t* second) {
    const FoundRecords resource = ScanByField(3, 0, &resourceKey);
    if (resourceKey == 0 || resource.empty()) return 0;
    const uint8_t present = resource.front()[84];
    // A clear byte ends the work before table 60 is opened.
    if (present == 0) return 0;
    for (const auto& r : ScanByField(60, 1, &resourceKey)) {
        if (r[18] != 0) continue;
        const int32_t field = bytes::load_i32(r.data(), 8);
        const int32_t role = bytes::load_i32(r.data(), 12);
        // The role is tested first, so other records cost no data field lookup. A missing data
        // field reads as type 0 and is passed over. A later record of the same role replaces an
        // earlier one.
        if ((role == 1 || role == 2) && ReadDataFieldType(field) == kStructureDataType) {
            *(role == 1 ? first : second) = field;
        }
    }
    // Nonzero even when no record qualified, so callers must preset both outputs to notice that.
    return present;
}

int32_t FindElementInTwoIndexes(int32_t value) {
    if (value == 0) return 0;
    // Field 39 is searched only when field 38 gave nothing, so a match on 38 takes precedence.
    for (int32_t field : {38, 39}) {
        const FoundRecords found = ScanByField(15, field, &value);
        if (!found.empty()) return bytes::load_i32(found.front().data(), 4);
    }
    return 0;
}

int32_t FindDefaultStructureKey() {
    // The search gets the key as a bare pointer, so this variable is one byte wide like the system
    // kind field, not 32 bits.
    const uint8_t defaultStructure = 2;
    const FoundRecords found = ScanByField(58, 7, &defaultStructure);
    return found.empty() ? 0 : bytes::load_i32(found.front().data(), 0);
}

int32_t IsUnusableStructureRef(int32_t structureKey) {
    if (structureKey == 0 || ReadDataFieldType(structureKey) != kStructureDataType) return 1;
    // System kind 2, the one FindDefaultStructureKey looks for, passes this test.
    return GetDataFieldSystemKind(structureKey) == 1 ? 1 : 0;
}

int32_t FindStructureMember(int32_t structureKey, int32_t dataFieldKey) {
    if (structureKey == 0 || dataFieldKey == 0) return 0;
    for (const auto& r : ScanByField(59, 1, &structureKey)) {
        if (bytes::load_i32(r.data(), 8) == dataFieldKey) return 1;
    }
    return 0;
}

int32_t GetDataFieldOrStructLink(int32_t structureKey, int32_t dataFieldKey) {
    constexpr int32_t kNotFound = -1;
    // A field with a system kind uses its own record even when a structure is given. A plain field
    // with a structure is looked up only among the members: if it is not in that structure the
    // result is -1, with no fall back to the value at 113.
    if (GetDataFieldSystemKind(dataFieldKey) != 0 || structureKey == 0) {
        const FoundRecords field = ScanByField(58, 0, &dataFieldKey);
        return field.empty() ? kNotFound : bytes::load_i32(field.front().data(), 113);
    }
    for (const auto& r : ScanByField(59, 2, &dataFieldKey)) {
        if (bytes::load_i32(r.data(), 4) == structureKey) return bytes::load_i32(r.data(), 57);
    }
    return kNotFound;
}

int32_t FindMarkedTable90Record(int8_t value) {
    for (const auto& r : ScanByField(90, 2, &value)) {
        // Records with the value but a clear byte are skipped, so the first marked one is returned
        // even when unmarked ones precede it.
        if (r[records::workflow_level_record::primary.offset] != 0) return bytes::load_i32(r.data(), 0);
    }
    return 0;
}

int32_t HasTable73Link(int32_t value, int32_t resourceKey) {
    for (const auto& r : ScanByField(73, 1, &resourceKey)) {
        if (bytes::load_i32(r.data(), 8) == value) return 1;
    }
    return 0;
}

int32_t IsCurrentProcessKind4() {
    uint8_t header[421] = {};
    // The kind byte counts only after a read that returned 0.
    return ReadCurrentProcessHeader(header) == 0 && header[240] == 4 ? 1 : 0;
}

int32_t CompareElementProcessGroup(int32_t elementKey) {
    constexpr int32_t kECommerceMode = 4;
    if (OrgValues().editingMode != kECommerceMode) return 0;
    std::vector<uint8_t> element;
    if (elementKey == 0 || FindFirstRecord(15, 1, &elementKey, element) != repo_status::Ok) return 0;
    const int32_t own = GetProcessListUnit(CurrentProcessId());
    const int32_t process = bytes::load_i32(element.data(), 273);
    // An element that refers to no process supplies the unit from its own field at 555.
    const int32_t other = process != 0 ? GetProcessListUnit(process) : bytes::load_i32(element.data(), 555);
    switch (element[350]) {
    // With own unit 7 and other unit 9, kind 4 gives 1 and kinds 5 and 19 give 0. With both units
    // 0, kind 4 gives 0 because it needs two known units, while kinds 5 and 19 give 1.
    case 4: return own != other && own != 0 && other != 0 ? 1 : 0;
    case 5:
    case 19: return own == other ? 1 : 0;
    case 3: return 1;
    default: return 0;
    }
}

int32_t HasElementObjectNotes(int32_t objectKey, int32_t objectKind) {
    if (objectKey == 0) return 0;
    int32_t notesKey = 0;
    // Each case goes from the diagram object to the key of what it stands for, then to that
    // record's notes key. The getters return 0 for a missing record and accept 0 as a key, so a
    // break anywhere in the chain ends as notes key 0.
    switch (objectKind) {
    case 1:
    case 3:
    case 5: notesKey = GetTaskNotesKey(GetElementDefinitionKey(objectKey)); break;
    case 12: notesKey = GetChoiceNotesKey(GetElementDefinitionKey(objectKey)); break;
    case 4: notesKey = GetProcessNotesKey(GetElementProcessKey(objectKey)); break;
    case 6: notesKey = GetPhiNotesKey(GetPhiUsePhiKey(objectKey)); break;
    default: return 0;
    }
    if (notesKey == 0) return 0;
    int32_t length = 0;
    HGLOBAL text = ReadLongText(notesKey, &length, 0);
    // The length is tested first, so an empty text is never passed on for checking.
    const int32_t result = length != 0 && NotesHaveText(text, length) != 0 ? 1 : 0;
    // The text block belongs to this routine and is freed whatever the result, also when its
    // length is 0.
    if (text != 0) GlobalFree(text);
    return result;
}
