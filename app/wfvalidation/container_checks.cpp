// Data mappings, initial values and index values: every field named must be a member of the
// structure of its container, and an array element must lie inside its array.
#include "app/wfvalidation/validation_checks.h"

#include "app/calc/expression_services.h"
#include "app/diagram/model/flow_lookups.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/wfvalidation/check_support.h"
#include "app/wfvalidation/validation_findings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Table 70.
constexpr size_t kMapSource = 8, kMapTarget = 12, kMapReversed = 61, kMapGlobal = 62;
// Table 71.
constexpr size_t kRowRow = 8, kRowSide = 12, kRowField = 17, kRowIndex = 57;
// Table 97.
constexpr size_t kInitGroup = 4, kInitOrder = 8, kInitField = 12, kInitIndex = 53, kInitContainer = 57;
// Table 110.
constexpr size_t kIndexField = 12;

struct Names {
    std::string field(int32_t key) const {
        char name[40];
        return ReadDataFieldByKey(name, key) < 0 ? std::string() : std::string(name).substr(0, 35);
    }
    // The checks report a field just when this is 0; any other answer, including the negative one
    // of a failed read, suppresses the finding that it is not a member.
    static int32_t category(int32_t key) {
        char name[40];
        return ReadDataFieldByKey(name, key);
    }
};

// The buffer is sized and zeroed before the read because ReadOpenProcessRecord gets a bare
// pointer. With no current process the read is not attempted and the answer is false.
bool ProcessRecord(std::vector<uint8_t>& out) {
    const int32_t id = CurrentProcessId();
    out.assign(kProcessRecordSize, 0);
    return id != 0 && ReadOpenProcessRecord(id, out.data()) == 0;
}

// A member: IsDataItemFree says taken (0).
bool IsMember(int32_t structure, int32_t field) { return IsDataItemFree(structure, field) == 0; }

void Append(FindingList& list, const std::string& location, const std::string& message) {
    list.append(0, 0, location.substr(0, 75), message.substr(0, 171));
}

// Message kinds 3 and 4 for one field of a path.
void CheckPathField(FindingList& list, const std::string& location, int32_t structure, int32_t field, int32_t index,
                    bool indexWhenPositiveOnly) {
    const Names names;
    if (!IsMember(structure, field) && Names::category(field) == 0)
        Append(list, location, "Field " + names.field(field) + " is not a member of " + names.field(structure));
    const int32_t size = GetDataFieldOrStructLink(structure, field);
    // Initial values pass true and mappings false, and the two part at size 0: a mapping with size
    // 0 and index 0 is reported, an initial value is not.
    const bool known = indexWhenPositiveOnly ? size > 0 : size != -1;
    // The index counts from 0: with size 5, index 4 passes and 5 is reported. A negative index is
    // not tested.
    if (known && index >= 0 && size <= index)
        Append(list, location,
               "The field " + names.field(field) + " array's index is " + std::to_string(index) + " while array size is " +
                   std::to_string(size));
}

std::string ElementNameOr(int32_t key, const char* otherwise) {
    if (key == 0) return otherwise;
    std::vector<uint8_t> e;
    return RecordByKey(15, 1, key, e) ? FixedText(e, element_at::kName, 236) : std::string(otherwise);
}

// An unreadable record gives 0, which CheckMappings takes as no structure: it skips a path step
// when both structure and field are 0.
int32_t ElementStructure(int32_t key, size_t at) {
    std::vector<uint8_t> e;
    return RecordByKey(15, 1, key, e) ? RecordInt(e, at) : 0;
}

}  // namespace

// Without a current process there is nothing to test and the result is 0; kCheckNotRun is kept for
// a failed read of table 110. The fields are single members of the global container, not paths.
int32_t CheckIndexValues(FindingList& list) {
    std::vector<uint8_t> process;
    if (!ProcessRecord(process)) return 0;
    RecordCopies records;
    if (!RecordsInOrder(110, 0, records)) return kCheckNotRun;
    const int32_t global = RecordInt(process, process_at::kGlobal);
    const Names names;
    for (const auto& r : records) {
        const int32_t field = RecordInt(r, kIndexField);
        if (!IsMember(global, field) && Names::category(field) == 0)
            Append(list, "", "Field " + names.field(field) + " is not a member of " + names.field(global));
    }
    return list.count();
}

int32_t CheckInitialValues(FindingList& list) {
    std::vector<uint8_t> process;
    if (!ProcessRecord(process)) return 0;
    RecordCopies all;
    if (!RecordsInOrder(97, 0, all)) return kCheckNotRun;
    int32_t groups = 0;
    // Groups count from 1. The highest number bounds the loop below, gaps are passed over, and
    // records with group 0 or less are not checked.
    for (const auto& r : all) groups = std::max(groups, RecordInt(r, kInitGroup));
    for (int32_t g = 1; g <= groups; ++g) {
        RecordCopies group;
        for (const auto& r : all)
            if (RecordInt(r, kInitGroup) == g) group.push_back(r);
        if (group.empty()) continue;
        // The order of the path has to be settled before the walk, because each field is looked up
        // in the one before it.
        std::stable_sort(group.begin(), group.end(),
                         [](const auto& a, const auto& b) { return RecordInt(a, kInitOrder) < RecordInt(b, kInitOrder); });
        // The first record after sorting decides the container for the whole group; values other
        // than 0 and 1 mean the global container.
        const uint8_t container = RecordByte(group.front(), kInitContainer);
        const char* location = container == 0 ? "Source" : container == 1 ? "Sink" : "Global Container";
        int32_t structure = RecordInt(process, container == 0   ? process_at::kInput
                                               : container == 1 ? process_at::kOutput
                                                                : process_at::kGlobal);
        for (const auto& r : group) {
            const int32_t field = RecordInt(r, kInitField);
            CheckPathField(list, location, structure, field, RecordInt(r, kInitIndex), true);
            // The field just checked becomes the structure of the next: for order, address, zip
            // the check asks for order in the container, address in order and zip in address.
            structure = field;
        }
    }
    return list.count();
}

int32_t CheckMappings(FindingList& list) {
    std::vector<uint8_t> process;
    if (!ProcessRecord(process)) return 0;
    RecordCopies mappings;
    if (!RecordsInOrder(70, 0, mappings)) return kCheckNotRun;
    const Names names;
    for (const auto& m : mappings) {
        const int32_t sourceKey = RecordInt(m, kMapSource), targetKey = RecordInt(m, kMapTarget);
        const bool reversed = RecordByte(m, kMapReversed) != 0, global = RecordByte(m, kMapGlobal) == 1;
        int32_t source = sourceKey ? ElementStructure(sourceKey, element_at::kOutput) : RecordInt(process, process_at::kInput);
        int32_t target = targetKey ? ElementStructure(targetKey, element_at::kInput)
                                   : RecordInt(process, global ? process_at::kGlobal : process_at::kOutput);
        // A reversed mapping exchanges the roles: it starts from the target element's input
        // structure and ends in the source element's output structure. Without a target element
        // the global container is used whatever the global flag says. The location text keeps the
        // source name first either way.
        if (reversed) {
            source = targetKey && !global ? ElementStructure(targetKey, element_at::kInput) : RecordInt(process, process_at::kGlobal);
            target = ElementStructure(sourceKey, element_at::kOutput);
        }
        const std::string location = ElementNameOr(sourceKey, "Source") + " / " +
                                     ElementNameOr(targetKey, global ? "Global Container" : "Sink");
        RecordCopies rows;
        RecordsWithKey(71, 1, RecordInt(m, 0), rows);
        // Puts the steps of each path in order, which the walk below relies on. The row number is
        // compared byte by byte, so row 256 (bytes 0, 1) comes before row 1 (bytes 1, 0); this
        // affects the order of the findings, not their content.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            const uint8_t ka[] = {RecordByte(a, kRowRow), RecordByte(a, kRowRow + 1), RecordByte(a, kRowSide),
                                  RecordByte(a, 13), RecordByte(a, 14)};
            const uint8_t kb[] = {RecordByte(b, kRowRow), RecordByte(b, kRowRow + 1), RecordByte(b, kRowSide),
                                  RecordByte(b, 13), RecordByte(b, 14)};
            return std::lexicographical_compare(ka, ka + 5, kb, kb + 5);
        });
        // Rows told apart by their whole row value, each with its source and target paths.
        std::vector<int32_t> rowValues;
        // The sort looks at two bytes of the row value, so records of rows 1 and 65537 can lie
        // mixed. Searching all values seen so far, not just the previous one, lists each row once.
        for (const auto& r : rows)
            if (std::find(rowValues.begin(), rowValues.end(), RecordInt(r, kRowRow)) == rowValues.end())
                rowValues.push_back(RecordInt(r, kRowRow));
        for (int32_t row : rowValues) {
            RecordCopies side[2];
            for (const auto& r : rows)
                if (RecordInt(r, kRowRow) == row) side[RecordByte(r, kRowSide) ? 1 : 0].push_back(r);
            const int32_t start[2] = {source, target};
            // Array representation: a whole array on one side against an element on the other.
            const bool indexed[2] = {!side[0].empty() && RecordInt(side[0].back(), kRowIndex) >= 0,
                                     !side[1].empty() && RecordInt(side[1].back(), kRowIndex) >= 0};
            // If the source path ends in a field with index 2 and the target path in a field
            // without index, the latter must not itself be an array: a size of 1 or more is
            // reported. Two indexed ends, or two without an index, pass.
            if (indexed[0] || indexed[1]) {
                for (int s = 0; s < 2; ++s) {
                    if (side[s].empty() || indexed[s]) continue;
                    const int32_t field = RecordInt(side[s].back(), kRowField);
                    // The size is looked up for a field within its parent, so the step before the
                    // last is needed; a path of one step has the side's start structure as parent.
                    const int32_t parent = side[s].size() > 1 ? RecordInt(side[s][side[s].size() - 2], kRowField) : start[s];
                    if (GetDataFieldOrStructLink(parent, field) >= 1)
                        Append(list, location, "Wrong Array representation in field " + names.field(field));
                }
            }
            for (int s = 0; s < 2; ++s) {
                int32_t structure = start[s];
                for (const auto& r : side[s]) {
                    const int32_t field = RecordInt(r, kRowField);
                    if (structure == 0 && field == 0) continue;
                    CheckPathField(list, location, structure, field, RecordInt(r, kRowIndex), false);
                    structure = field;
                }
            }
        }
    }
    return list.count();
}
