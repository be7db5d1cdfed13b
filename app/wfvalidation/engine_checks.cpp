// The checks of the engines' own objects: Prexil servers, the empty application, the tasks'
// applications and servers, "OTHERWISE" in end conditions and the fields that staff and
// notification settings take from the input container.
#include "app/wfvalidation/validation_checks.h"

#include "app/calc/expression_services.h"
#include "app/diagram/model/flow_lookups.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/wfvalidation/check_support.h"
#include "app/wfvalidation/validation_findings.h"
#include "outside/norvikstr/norvikstr.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

// Table 91: key 0, name 4 (10 bytes with the terminator), type 14, queue 150, release 250.
constexpr size_t kServerName = 4, kServerNameBytes = 10, kServerType = 14, kServerQueue = 150;
// Values of the server type byte. The two name and queue checks look at type 4 servers; a Prexil
// task may name a server of either type.
constexpr int32_t kPrexilServer = 4, kEngineServer = 3;
// Table 3.
// Table 15.
// Table 60: structure 8, direction 16, left out when byte 18 is set.
constexpr size_t kAppStructure = 8, kAppDirection = 16, kAppSkipped = 18;

// False means the table could not be read, which the callers turn into kCheckNotRun. No server at
// all is a success with an empty list.
bool PrexilServers(RecordCopies& out) {
    out.clear();
    return RecordsWithKey(91, 2, kPrexilServer, out);
}

// Without a current process this succeeds with an empty list, so the checks built on it find
// nothing instead of answering kCheckNotRun.
bool ElementsOfKind(uint8_t kind, RecordCopies& out) {
    if (CurrentProcessId() == 0) {
        out.clear();
        return true;
    }
    return RecordsWithKey(15, 20, kind, out);
}

std::string ElementName(const std::vector<uint8_t>& e) { return FixedText(e, element_at::kName, element_at::kNameBytes); }

// Whether the field is reached within the structure, through members that are structures.
bool FieldReachable(int32_t structure, int32_t field) {
    // Structures may contain one another in a ring. With A holding B and B holding A, the second
    // visit to A fails the insert and ends that branch, so the recursion terminates. A structure
    // already searched without success is not searched again either.
    std::set<int32_t> seen;
    // Held in a std::function because the lambda has to call itself.
    std::function<bool(int32_t)> reach = [&](int32_t s) {
        if (s == 0 || !seen.insert(s).second) return false;
        // Direct members are tried first; the members' own structures are read only when the field
        // is not among them.
        if (FindStructureMember(s, field)) return true;
        RecordCopies members;
        // A failed read counts as a dead end, so the field may then be taken as not reachable.
        if (!RecordsWithKey(59, 1, s, members)) return false;
        // Offset 8 of a member gives the structure to descend into; 0 there is turned away by the
        // first test of the lambda.
        for (const auto& m : members)
            if (reach(RecordInt(m, 8))) return true;
        return false;
    };
    return reach(structure);
}

}  // namespace

// Reports the servers whose queue name is empty, which its first byte being 0 shows. The answer is
// the length of the list, so findings already in it on entry are counted too.
int32_t CheckPrexilQueues(FindingList& list) {
    RecordCopies servers;
    if (!PrexilServers(servers)) return kCheckNotRun;
    for (const auto& s : servers)
        if (RecordByte(s, kServerQueue) == 0)
            list.append(RecordInt(s, 0), 0, FixedText(s, kServerName, kServerNameBytes));
    return list.count();
}

// Two independent tests for each server: leftovers behind the name and the form of the name. A
// server that fails both is listed twice.
int32_t CheckPrexilNames(FindingList& list) {
    RecordCopies servers;
    if (!PrexilServers(servers)) return kCheckNotRun;
    for (const auto& s : servers) {
        const std::string name = FixedText(s, kServerName, kServerNameBytes);
        // Bounded by the field, since a full field has no terminator. The length is then 10 and
        // the loop below does not run.
        const size_t length = strnlen(reinterpret_cast<const char*>(s.data() + kServerName), kServerNameBytes);
        // Bytes after the terminator within the field: a name that was cut without being cleared.
        bool dirty = false;
        // For "ABC" the length is 3, the terminator is byte 3 and bytes 4 to 9 are examined. The
        // end of the field is what stops the loop, as length + 11 is at least 11.
        for (size_t i = length + 1; i < kServerNameBytes && i < length + 11; ++i)
            if (RecordByte(s, kServerName + i) != 0) dirty = true;
        if (dirty) list.append(RecordInt(s, 0), 0, name);
        char error[100] = "";
        // The field has room for nine characters and a terminator, yet a name of nine is reported:
        // the limit is eight. The error text filled in by the library call is not used; a result
        // other than 0 is enough.
        if (Check_Norvik_String(name.c_str(), 10, error) != 0 || name.size() > 8)
            list.append(RecordInt(s, 0), 0, name);
    }
    return list.count();
}

// Answers 1 for valid and 0 for invalid. It is also 1 when no resource has the name or the table
// cannot be read, so 1 does not prove that the application exists.
int32_t IsNoopApplicationValid() {
    // The name compared without regard to case: every resource is read, not the name index.
    RecordCopies all;
    if (!RecordsInOrder(3, 0, all)) return 1;
    for (const auto& r : all) {
        std::string name = FixedText(r, resource_at::kName, 36);
        // The cast to unsigned char matters: toupper is undefined for negative values, which a
        // plain char above 127 can have.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        // Resources of the same name but another kind are passed over and do not affect the
        // answer.
        if (name != "TWCINTERNALNOOP" || RecordByte(r, resource_at::kKind) != 3) continue;
        // Any one of that name that is not unattended without data structures would be the engine's.
        if (RecordByte(r, resource_at::kUnattended) != 1 || RecordByte(r, resource_at::kRequiresStructures) != 0) return 0;
    }
    return 1;
}

// Looks at tasks whose Prexil flag is 1 and reports those whose server is absent or has a type
// other than 3 or 4. The findings carry the task's name, with 0 as key and kind.
int32_t CheckTasksWithInvalidPrexil(FindingList& list) {
    RecordCopies tasks;
    if (!ElementsOfKind(element_kind::kTask, tasks)) return kCheckNotRun;
    for (const auto& t : tasks) {
        if (RecordByte(t, element_at::kPrexilFlag) != 1) continue;
        const std::string name = ElementName(t);
        RecordCopies servers;
        RecordsWithKey(91, 0, RecordInt(t, element_at::kServer), servers);
        // No server under the task's key. The loop below then has nothing to visit, so the task is
        // not reported a second time.
        if (servers.empty()) list.append(0, 0, name);
        for (const auto& s : servers) {
            const int32_t type = RecordByte(s, kServerType);
            if (type != kPrexilServer && type != kEngineServer) list.append(0, 0, name);
        }
    }
    return list.count();
}

// An application key of 0 means that none is assigned.
int32_t CheckTasksWithoutApplication(FindingList& list) {
    RecordCopies tasks;
    if (!ElementsOfKind(element_kind::kTask, tasks)) return kCheckNotRun;
    for (const auto& t : tasks)
        if (RecordInt(t, element_at::kApplication) == 0) list.append(RecordInt(t, element_at::kKey), element_kind::kTask, ElementName(t));
    return list.count();
}

int32_t CheckApplicationPlatforms(FindingList& list) { return list.count(); }

// Compares the structures an application declares with those of the task that runs it. At most one
// message for input and one for output comes from a task, whatever the number of differing
// records.
int32_t CheckApplicationStructures(FindingList& list) {
    RecordCopies tasks;
    if (!ElementsOfKind(element_kind::kTask, tasks)) return kCheckNotRun;
    for (const auto& t : tasks) {
        const int32_t app = RecordInt(t, element_at::kApplication);
        std::vector<uint8_t> application;
        // The tests depend on their order: the byte can be read only after RecordByKey has filled
        // the record. Tasks without an application, with an unreadable one, or with one that needs
        // no structures are passed over.
        if (app <= 0 || !RecordByKey(3, 0, app, application) || RecordByte(application, resource_at::kRequiresStructures) == 0)
            continue;
        RecordCopies structures;
        RecordsWithKey(60, 1, app, structures);
        const int32_t taskInput = RecordInt(t, element_at::kInput), taskOutput = RecordInt(t, element_at::kOutput);
        // 0 stands for no difference. A later difference replaces an earlier one: with a task
        // input of 9 and declared inputs 5 and 7, the message names 7.
        int32_t wrongInput = 0, wrongOutput = 0;
        for (const auto& s : structures) {
            if (RecordByte(s, kAppSkipped) != 0) continue;
            const int32_t structure = RecordInt(s, kAppStructure);
            // Direction 0 is compared with the task's input and 1 with its output; records with
            // another direction have no effect.
            if (RecordByte(s, kAppDirection) == 0 && structure != taskInput) wrongInput = structure;
            if (RecordByte(s, kAppDirection) == 1 && structure != taskOutput) wrongOutput = structure;
        }
        const std::string task = ElementName(t);
        // The finding has no key or name, so the message itself names the task and both
        // structures. It is cut to 171 characters, which can cost the end of the last name.
        if (wrongInput)
            list.append(0, 0, "", ("The Input structure " + DataFieldName(taskInput) + " of the task " + task + " should be " +
                                   DataFieldName(wrongInput)).substr(0, 171));
        if (wrongOutput)
            list.append(0, 0, "", ("The Output structure " + DataFieldName(taskOutput) + " of the task " + task +
                                   " should be " + DataFieldName(wrongOutput)).substr(0, 171));
    }
    return list.count();
}

// Searches the text form of the end conditions, tasks first and then processes. A failed read of
// either kind answers kCheckNotRun, even if task findings were already appended.
int32_t CheckEndExpressions(FindingList& list) {
    for (uint8_t kind : {element_kind::kTask, element_kind::kProcess}) {
        RecordCopies elements;
        if (!ElementsOfKind(kind, elements)) return kCheckNotRun;
        for (const auto& e : elements) {
            const int32_t expression = RecordInt(e, element_at::kEnd);
            if (expression == 0) continue;
            char text[1500] = {};
            // An expression that cannot be turned into text is passed over without a finding.
            if (!ExpressionToText(expression, text, nullptr, 0)) continue;
            // The bound keeps the read inside the buffer even if the text fills it without a
            // terminator.
            std::string lower(text, strnlen(text, sizeof text));
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            // A plain substring search on lowered text, so "OTHERWISE" is found in any case, and
            // also inside a longer word or a quoted value.
            if (lower.find("otherwise") != std::string::npos)
                list.append(RecordInt(e, element_at::kKey), kind, ElementName(e), kind == element_kind::kTask ? "Task Object" : "Process Object");
        }
    }
    return list.count();
}

// A setting can take its value from a field of the input container. Such a field must be reachable
// in the input structure, directly or through nested structures; otherwise it is reported. Tasks
// and processes in the diagram come first, then the settings of the current process itself.
int32_t CheckInputContainerFields(FindingList& list) {
    const int32_t id = CurrentProcessId();
    if (id == 0) return 0;
    // A setting applies when the byte at flagAt equals flag; the field's key is then at fieldAt.
    // One byte can select between settings: 11 at offset 418 means the coordinator field at 573,
    // and 13 the manager field at 568.
    struct Setting {
        const char* name;
        size_t flagAt;
        uint8_t flag;
        size_t fieldAt;
    } const settings[] = {
        {"Expiration Duration Field", 635, 1, 636}, {"Process Field", 645, 1, 646},
        {"Role Field", 615, 1, 616},                {"Priority Input Field", 442, 1, 607},
        {"Decision Duration Field", 601, 1, 602},   {"Notify Duration Field", 596, 1, 597},
        {"Notify Field", 432, 5, 592},              {"Level End Field", 587, 1, 588},
        {"Level Start Field", 582, 1, 583},         {"Org. Unit Field", 577, 1, 578},
        {"Coordinator Field", 418, 11, 573},        {"Org. Unit Manager Field", 418, 13, 568},
    };
    // Returns the name of an unreachable field and an empty string when there is nothing to
    // report. A key for which no name is found also gives an empty string, so it passes silently.
    auto unrelated = [](int32_t structure, int32_t field) {
        const std::string name = DataFieldName(field);
        return !name.empty() && !FieldReachable(structure, field) ? name : std::string();
    };
    for (uint8_t kind : {element_kind::kTask, element_kind::kProcess}) {
        RecordCopies elements;
        if (!ElementsOfKind(kind, elements)) return kCheckNotRun;
        // These findings use their own kind numbers, 2 for a task and 1 for a process, not the
        // element_kind values that CheckEndExpressions passes.
        const int32_t findingKind = kind == element_kind::kTask ? 2 : 1;
        for (const auto& e : elements) {
            const int32_t input = RecordInt(e, element_at::kInput);
            // Made anew for each element because it captures that element and its input structure.
            auto report = [&](const char* setting, int32_t field) {
                const std::string name = unrelated(input, field);
                if (!name.empty())
                    list.append(RecordInt(e, element_at::kKey), findingKind, ElementName(e),
                                std::string(setting) + " \"" + name + "\" not related to input structure");
            };
            for (const Setting& s : settings)
                if (RecordByte(e, s.flagAt) == s.flag) report(s.name, RecordInt(e, s.fieldAt));
            // Here the server value is looked up as a data field. With the Prexil flag set, the
            // same value is the key of a server record, as CheckTasksWithInvalidPrexil uses it, so
            // such tasks must stay out.
            if (kind == element_kind::kTask && RecordByte(e, 624) == 0 && RecordByte(e, element_at::kPrexilFlag) == 0 && RecordInt(e, element_at::kServer) != 0)
                report("Server Field", RecordInt(e, element_at::kServer));
            RecordCopies staff;
            RecordsWithKey(66, 1, RecordInt(e, element_at::kKey), staff);
            // Byte 21 only chooses the wording; the field key is at 17 for employee and job title
            // alike.
            for (const auto& a : staff)
                report(RecordByte(a, 21) ? "Staff Employee Field" : "Staff Job Title Field", RecordInt(a, 17));
        }
    }
    uint8_t header[kProcessHeaderSize] = {};
    uint8_t process[kProcessRecordSize] = {};
    // If either record cannot be read, the process settings are skipped and the element findings
    // gathered so far still count.
    if (ReadCurrentProcessHeader(header) != 0 || ReadOpenProcessRecord(id, process) != 0) return list.count();
    const std::vector<uint8_t> h(header, header + kProcessHeaderSize), p(process, process + kProcessRecordSize);
    // The process has its own input structure, which replaces the element's input in the tests
    // below.
    const int32_t input = RecordInt(p, 448);
    const std::string processName = FixedText(h, 4, 236);
    // The settings are spread over two records, so each row also points to the one that holds its
    // flag and field. The pointers refer to the local vectors h and p.
    struct ProcessSetting {
        const char* name;
        const std::vector<uint8_t>* record;
        size_t flagAt, fieldAt;
    } const processSettings[] = {{"Process Administrator Field", &h, 392, 393},
                                 {"Process Duration Field", &h, 397, 398},
                                 {"Process Org. Unit Field", &p, 638, 620},
                                 {"Process Role Field", &p, 639, 624}};
    for (const ProcessSetting& s : processSettings) {
        if (RecordByte(*s.record, s.flagAt) != 1) continue;
        const std::string name = unrelated(input, RecordInt(*s.record, s.fieldAt));
        if (!name.empty())
            list.append(id, 0, processName, std::string(s.name) + " " + name + " not related to input structure");
    }
    return list.count();
}
