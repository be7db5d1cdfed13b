// The organisation name checks: names an engine would refuse or confuse, units without a manager
// and names the definition-language export would cut.
#include "app/wfvalidation/validation_checks.h"

#include "app/base/typed_value_text.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/wfvalidation/check_support.h"
#include "app/wfvalidation/validation_findings.h"
#include "shared/records/process_records.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Byte offsets into the raw record copies. They must match the stored record layout, because
// RecordByte, RecordInt and FixedText read straight from these positions.
constexpr size_t kFieldType = 40, kFieldCategory = 121;
constexpr size_t kUnitKind = 56, kUnitManager = 62;
constexpr size_t kEmployeeName = 52;
constexpr size_t kAssignmentResource = 12, kAssignmentKind = 16;

struct Named {
    int32_t key = 0;
    int32_t kind = 0;
    std::string name;
    // Filled only by CheckTaskAndProcessNames; the other checks leave it empty and pass withNumber
    // as false.
    std::string number;
};

// Applies the name rule to each candidate of `walked` (indexes into `all`), near-duplicates
// compared against every entry of `all`.
void ApplyNameRule(FindingList& list, const std::vector<Named>& all, const std::vector<size_t>& walked, size_t full,
                   size_t head, bool withNumber) {
    // Kept parallel to `all`, so the index handed to HasNearDuplicate means the same entry in both
    // vectors.
    std::vector<std::string> names;
    for (const Named& n : all) names.push_back(n.name);
    for (size_t i : walked) {
        const Named& n = all[i];
        // A result of 0 leads on to the near-duplicate comparison, 1 is appended below, and any
        // other result appends nothing here. A near-duplicate is turned into 1, so a candidate is
        // appended at most once by this loop.
        int32_t rule = CheckExportName(list.count(), list, n.name);
        if (rule == 0 && HasNearDuplicate(n.name, names, i, full, head)) rule = 1;
        if (rule == 1) list.append(n.key, n.kind, n.name, withNumber ? n.number.substr(0, 3) : std::string());
    }
}

// A kindAt of 0 means there is no kind to read and leaves every kind at 0; offset 0 is free for
// this because the key is read there. Records keep their order and number, so an index into the
// result is also an index into `records`.
std::vector<Named> NamedRecords(const RecordCopies& records, size_t nameAt, size_t nameBytes, size_t kindAt) {
    std::vector<Named> out;
    for (const auto& r : records)
        out.push_back({RecordInt(r, 0), kindAt ? RecordByte(r, kindAt) : 0, FixedText(r, nameAt, nameBytes), {}});
    return out;
}

// Gives indexes rather than copies, so a caller can report one kind while still comparing it
// against the whole list.
std::vector<size_t> OfKind(const std::vector<Named>& all, int32_t kind) {
    std::vector<size_t> out;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].kind == kind) out.push_back(i);
    return out;
}

// Copies the chosen entries, which limits the near-duplicate comparison to them. The copies are
// renumbered from 0, so pair the result with AllOf(its size), not with the indexes in `which`.
std::vector<Named> Subset(const std::vector<Named>& all, const std::vector<size_t>& which) {
    std::vector<Named> out;
    for (size_t i : which) out.push_back(all[i]);
    return out;
}

std::vector<size_t> AllOf(size_t n) {
    std::vector<size_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = i;
    return out;
}

// A simple organisation-table name check: every record (of the kind, when given) against the others.
int32_t CheckTableNames(FindingList& list, int32_t table, size_t nameAt, size_t nameBytes) {
    RecordCopies records;
    // A failed read returns kCheckNotRun instead of a count, so the caller can tell it from a
    // check that ran.
    if (!RecordsInOrder(table, 0, records)) return kCheckNotRun;
    const std::vector<Named> all = NamedRecords(records, nameAt, nameBytes, 0);
    ApplyNameRule(list, all, AllOf(all.size()), 35, 32, false);
    return list.count();
}

}  // namespace

int32_t CheckTaskAndProcessNames(FindingList& list) {
    const int32_t id = CurrentProcessId();
    // Without a current process there is nothing to check, which counts as 0 findings and not as a
    // check that did not run.
    if (id == 0) return 0;
    RecordCopies records;
    if (!RecordsInOrder(15, 3, records)) return kCheckNotRun;
    std::vector<Named> all;
    for (const auto& r : records)
        all.push_back({RecordInt(r, element_at::kKey), RecordByte(r, element_at::kKind), FixedText(r, element_at::kName, element_at::kNameBytes),
                       FixedText(r, element_at::kNumber, 3)});
    // Only tasks are walked, but `all` holds every element record read, so a task can also clash
    // with an element of another kind.
    ApplyNameRule(list, all, OfKind(all, element_kind::kTask), 235, 27, true);
    uint8_t process[kProcessRecordSize] = {};
    // The open process's own name is not among the element records and takes a separate path
    // through SanitizeIdentifier. If its record cannot be read, only this step is skipped.
    if (ReadOpenProcessRecord(id, process) == 0) {
        char name[260] = {};
        std::snprintf(name, sizeof name, "%s", FixedText(process, process_at::kName, 236).c_str());
        const int32_t code = SanitizeIdentifier(name, 235);
        // Only these four result codes are reported. The finding carries key 0 because the process
        // itself has no element record here.
        if (code == 2 || code == 3 || code == 6 || code == 7) list.append(0, element_kind::kProcess, name);
    }
    ApplyNameRule(list, all, OfKind(all, element_kind::kProcess), 235, 27, false);
    return list.count();
}

int32_t CheckFieldNames(FindingList& list) {
    RecordCopies records;
    if (!RecordsInOrder(58, 1, records)) return kCheckNotRun;
    std::vector<Named> all = NamedRecords(records, resource_at::kName, resource_at::kNameBytes, kFieldType);
    std::vector<size_t> standalone;
    // The positions collected from `records` are used as indexes into `all`, which works because
    // NamedRecords keeps the order. Fields of another category are not reported themselves but
    // still count as possible duplicates.
    for (size_t i = 0; i < records.size(); ++i)
        if (RecordByte(records[i], kFieldCategory) == 0) standalone.push_back(i);
    ApplyNameRule(list, all, standalone, 35, 32, false);
    return list.count();
}

int32_t CheckOrgUnitNames(FindingList& list) {
    RecordCopies records;
    if (!RecordsInOrder(2, 0, records)) return kCheckNotRun;
    const std::vector<Named> all = NamedRecords(records, resource_at::kName, resource_at::kNameBytes, kUnitKind);
    // Each kind is compared only within itself, so a kind 0 unit may share its name with a kind 2
    // entry without a finding.
    for (int32_t kind : {0, 2}) {
        const std::vector<Named> same = Subset(all, OfKind(all, kind));
        ApplyNameRule(list, same, AllOf(same.size()), 35, 32, false);
    }
    return list.count();
}

// Works in three passes: the process's own resource, the resources assigned to tasks, then the
// roles. Without a current process only the last pass runs. The flag processResourceReported links
// the first two, so the process's resource is appended at most once by them.
int32_t CheckResourceNames(FindingList& list) {
    // The process's own resource, reported when the name rule refuses it outright.
    int32_t processResource = 0;
    std::string processResourceName;
    bool processResourceReported = false;
    const int32_t id = CurrentProcessId();
    uint8_t process[kProcessRecordSize] = {};
    if (id != 0 && ReadOpenProcessRecord(id, process) == 0) {
        processResource = RecordInt(std::vector<uint8_t>(process, process + kProcessRecordSize), process_at::kResource);
        std::vector<uint8_t> resource;
        if (processResource != 0 && RecordByKey(3, 0, processResource, resource))
            processResourceName = FixedText(resource, resource_at::kName, resource_at::kNameBytes);
        if (processResource != 0 && !processResourceName.empty() &&
            CheckExportName(list.count(), list, processResourceName) == 1) {
            list.append(processResource, 2, processResourceName);
            processResourceReported = true;
        }
    }
    // The resources assigned to the tasks.
    if (id != 0) {
        RecordCopies assignments;
        if (RecordsInOrder(21, 3, assignments)) {
            std::vector<Named> assigned;
            for (const auto& a : assignments) {
                std::vector<uint8_t> resource;
                // An assignment whose resource record is not found is dropped before the names are
                // compared.
                if (!RecordByKey(3, 0, RecordInt(a, kAssignmentResource), resource)) continue;
                assigned.push_back({RecordInt(a, kAssignmentResource), RecordByte(a, kAssignmentKind),
                                    FixedText(resource, resource_at::kName, resource_at::kNameBytes), {}});
            }
            std::vector<std::string> names;
            for (const Named& n : assigned) names.push_back(n.name);
            for (size_t i = 0; i < assigned.size(); ++i) {
                const Named& n = assigned[i];
                int32_t rule = CheckExportName(list.count(), list, n.name);
                if (rule == 0 && HasNearDuplicate(n.name, names, i, 35, 32)) rule = 1;
                // Catches an assigned name that agrees with the process resource's name over 27
                // characters but not over 35. Any positive result for the process resource is
                // enough here, while the first pass reports it only on exactly 1.
                if (!processResourceReported && processResource != 0 && SameOver(n.name, processResourceName, 27) &&
                    !SameOver(n.name, processResourceName, 35) &&
                    CheckExportName(list.count(), list, processResourceName) >= 1) {
                    list.append(processResource, 2, processResourceName);
                    processResourceReported = true;
                    // The other half of the clashing pair is appended too, even when its own rule
                    // gave 0; only -1 keeps it out.
                    if (rule != -1) list.append(n.key, n.kind, n.name);
                } else if (rule == 1) {
                    list.append(n.key, n.kind, n.name);
                }
            }
        }
    }
    // The roles of the organisation among themselves.
    RecordCopies resources;
    if (!RecordsInOrder(3, 0, resources)) return kCheckNotRun;
    const std::vector<Named> all = NamedRecords(resources, resource_at::kName, resource_at::kNameBytes, resource_at::kKind);
    // Narrowed to kind 2 before comparing, so a role is not matched against applications or other
    // resources of the same name.
    const std::vector<Named> roles = Subset(all, OfKind(all, 2));
    ApplyNameRule(list, roles, AllOf(roles.size()), 35, 32, false);
    return list.count();
}

int32_t CheckServerNames(FindingList& list) { return CheckTableNames(list, 68, resource_at::kName, resource_at::kNameBytes); }

// Employee records hold the name at their own offset, not at resource_at::kName.
int32_t CheckEmployeeNames(FindingList& list) { return CheckTableNames(list, 26, kEmployeeName, 36); }

int32_t CheckUnitsWithoutManager(FindingList& list) {
    RecordCopies records;
    if (!RecordsInOrder(2, 0, records)) return kCheckNotRun;
    for (const auto& r : records)
        if (RecordByte(r, kUnitKind) == 0 && RecordInt(r, kUnitManager) == 0)
            list.append(RecordInt(r, 0), 0, FixedText(r, resource_at::kName, resource_at::kNameBytes));
    return list.count();
}

int32_t CheckLongNames(FindingList& list) {
    // The order of the walks is the order of the findings. Tables 2 and 3 are each read twice,
    // once for each kind.
    struct Walk {
        int32_t table;
        size_t kindAt;
        uint8_t kind;
        const char* word;
    } const walks[] = {{3, resource_at::kKind, 3, "Application"},
                       {2, kUnitKind, 0, "Organization Unit"},
                       {3, resource_at::kKind, 2, "Role"},
                       {2, kUnitKind, 2, "Functions"}};
    // One unreadable table does not void the others; kCheckNotRun is returned only when none of
    // the four reads succeeds.
    bool anyRead = false;
    for (const Walk& w : walks) {
        RecordCopies records;
        if (!RecordsInOrder(w.table, 0, records)) continue;
        anyRead = true;
        for (const auto& r : records) {
            if (RecordByte(r, w.kindAt) != w.kind) continue;
            const std::string name = FixedText(r, resource_at::kName, resource_at::kNameBytes);
            // A name of 32 bytes passes and one of 33 is reported. The reported text stops at 35
            // bytes, so a 36-byte name loses its last one.
            if (name.size() > 32) list.append(0, 0, name.substr(0, 35), w.word, "32");
        }
    }
    return anyRead ? list.count() : kCheckNotRun;
}
