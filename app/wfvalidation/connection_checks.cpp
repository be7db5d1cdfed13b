// Tasks reached from another task more than once through different conditions: the condition
// paths upstream from one task to the other, compared path by path.
#include "app/wfvalidation/validation_checks.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/upstream_walks.h"
#include "app/documents/process_slots.h"
#include "app/wfvalidation/check_support.h"
#include "app/wfvalidation/validation_findings.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace de = diagram_element;

namespace {

constexpr size_t kLinkConditionKey = 64, kLinkConditionKind = 120;
// A walk that outgrows this many entries ends there, as a block that cannot grow does.
constexpr size_t kMaxPathEntries = 200000;

struct PathEntry {
    int16_t code = 0;
    int16_t key = 0;
    int32_t reachedFrom = 0;
    int32_t source = 0;
    int32_t sourceKind = 0;
};

// State shared by the whole recursion of CollectUpstreamPaths. The entries form one flat list in
// walking order, and CountSamePaths cuts it into paths after each entry whose source is the
// target.
struct PathWalk {
    int32_t target = 0;
    int32_t hits = 0;
    std::vector<PathEntry> entries;
    std::set<int32_t> onPath;  // the elements of the path being walked: a loop ends there
};

uint8_t KindOf(int32_t element) {
    ElementArray array;
    return array.isElement(element) ? array.at(element)[de::kKind] : 0;
}

// A connector without an object id or a readable link record leaves code and key at 0, so it does
// not count as unconditioned, which takes code 2.
void ConditionOf(int32_t connector, PathEntry& entry) {
    int32_t linkKey = 0;
    {
        ElementArray array;
        if (!array.valid(connector)) return;
        linkKey = ElementObjectId(array.at(connector));
    }
    records::RecordBuffer link(records::connector_link_table::size);
    if (linkKey == 0 || !ReadLinkRecord(linkKey, link)) return;
    const uint8_t kind = link.data()[kLinkConditionKind];
    entry.code = kind == 0 ? 2 : kind == 1 ? 1 : 0;
    entry.key = static_cast<int16_t>(bytes::load_i32(link.data(), kLinkConditionKey) & 0xFFFF);
}

// Depth-first walk against the flow. Connectors shared by several paths are written once, ahead of
// the first branch, so a later path starts in the list at its own fork: if a task is fed by
// decision D, and D by two connectors from target T, the list is D, T, T with two hits.
void CollectUpstreamPaths(int32_t element, PathWalk& walk) {
    std::vector<int32_t> incoming = IncomingConnectorsOf(element);
    // Of a phi's incoming connectors the first alone is followed, so a phi does not multiply
    // paths.
    if (KindOf(element) == element_kind::kPhi && incoming.size() > 1) incoming.resize(1);
    if (incoming.empty()) {
        walk.entries.push_back({0, 0, element, 0, 0});
        return;
    }
    walk.onPath.insert(element);
    for (int32_t connector : incoming) {
        if (walk.entries.size() >= kMaxPathEntries) break;
        PathEntry entry;
        ConditionOf(connector, entry);
        entry.reachedFrom = element;
        entry.source = FindConnectorSource(connector);
        entry.sourceKind = KindOf(entry.source);
        walk.entries.push_back(entry);
        // The target test has to come before the kind test: the target is itself a task, and the
        // kind test would skip it uncounted.
        if (entry.source == walk.target) {
            ++walk.hits;
            continue;
        }
        const int32_t k = entry.sourceKind;
        if (k == element_kind::kTask || k == element_kind::kExternalProcess || k == element_kind::kProcess || k == element_kind::kExternalEntity) continue;
        if (entry.source > 0 && !walk.onPath.count(entry.source)) CollectUpstreamPaths(entry.source, walk);
    }
    // Taking the element off again lets another branch pass through it; onPath holds the present
    // path, not everything visited.
    walk.onPath.erase(element);
}

int32_t CountSamePaths(const PathWalk& walk) {
    if (walk.hits <= 1) return 0;
    const auto& e = walk.entries;
    const int32_t end = static_cast<int32_t>(e.size());
    std::vector<int32_t> starts{0};
    // With 6 entries and hits at 2 and 5, the starts are 0 and 3: the hit at 5 is the last entry
    // and nothing follows it.
    for (int32_t i = end - 1; i >= 0; --i)
        if (e[static_cast<size_t>(i)].source == walk.target && i != end - 1) starts.push_back(i + 1);
    int32_t same = 0;
    const size_t considered = std::min(starts.size(), static_cast<size_t>(walk.hits));
    // A path counts as the same only if it differs from none of the others, so one differing
    // partner is enough to end its comparison.
    for (size_t a = 0; a < considered; ++a) {
        bool differs = false;
        for (size_t b = 0; b < starts.size() && !differs; ++b) {
            if (a == b) continue;
            int32_t k = starts[a], l = starts[b];
            while (k < end && l < end && !differs) {
                const PathEntry& ek = e[static_cast<size_t>(k)];
                const PathEntry& el = e[static_cast<size_t>(l)];
                const bool kPhiEntry = ek.sourceKind == element_kind::kPhi, lPhiEntry = el.sourceKind == element_kind::kPhi;
                const bool bothUnconditioned = ek.code == 2 && el.code == 2;
                // A phi on one side alone is stepped over while the other index waits, so paths
                // can match although one has an extra phi. Two unconditioned connectors at such a
                // point still make them differ.
                if (lPhiEntry && !kPhiEntry) {
                    if (bothUnconditioned) differs = true;
                    ++l;
                    continue;
                }
                if (!lPhiEntry && kPhiEntry) {
                    if (bothUnconditioned) differs = true;
                    ++k;
                    continue;
                }
                if (lPhiEntry && kPhiEntry) {
                    if (bothUnconditioned) differs = true;
                } else if (ek.source != el.source) {
                    differs = true;
                }
                // Paths that leave the same decision under different keys part here: D with key 1
                // then T, against D with key 2 then T, leaves both hits counted and
                // CountConditionPaths returns 2. With equal keys both paths are the same, and 2 -
                // 2 gives 0.
                if (ek.sourceKind == element_kind::kDecision && el.sourceKind == element_kind::kDecision && ek.key != el.key) differs = true;
                ++k;
                ++l;
            }
        }
        if (!differs) ++same;
    }
    return same;
}

struct TaskInfo {
    int32_t key = 0;
    int32_t kind = 0;
    std::string name;
    std::string number;
};

bool CurrentTasks(std::vector<TaskInfo>& tasks) {
    RecordCopies records;
    if (!RecordsWithKey(15, 20, element_kind::kTask, records)) return false;
    for (const auto& r : records)
        tasks.push_back({RecordInt(r, 4), RecordByte(r, 350), FixedText(r, 12, 236), FixedText(r, 248, 3)});
    return true;
}

}  // namespace

int32_t CountConditionPaths(int32_t taskKeyA, int32_t taskKeyB) {
    if (taskKeyA == taskKeyB) return 0;
    const int32_t a = FindDiagramElementByKey(taskKeyA, element_kind::kTask), b = FindDiagramElementByKey(taskKeyB, element_kind::kTask);
    if (a == 0 || b == 0) return 0;
    uint32_t leftA = 0, leftB = 0;
    {
        ElementArray array;
        leftA = static_cast<uint32_t>(bytes::load_i32(array.at(a), de::kLeft));
        leftB = static_cast<uint32_t>(bytes::load_i32(array.at(b), de::kLeft));
    }
    // The walk starts at the task further right and looks for the one further left, e.g. from left
    // edge 400 to 100, so the order of the arguments does not matter. Equal edges give no
    // direction and end the check.
    if (leftA == leftB) return 0;
    PathWalk walk;
    walk.target = leftA > leftB ? b : a;
    CollectUpstreamPaths(leftA > leftB ? a : b, walk);
    const int32_t paths = walk.hits - CountSamePaths(walk);
    return paths >= 2 ? paths : 0;
}

int32_t CheckTaskConnections(FindingList& list) {
    if (CurrentProcessId() == 0) return 0;
    std::vector<TaskInfo> tasks;
    if (!CurrentTasks(tasks)) return kCheckNotRun;
    // Each pair is tried once, as the count is the same both ways round. The message names the two
    // in record order, not in flow order.
    for (size_t i = 0; i < tasks.size(); ++i)
        for (size_t j = i + 1; j < tasks.size(); ++j)
            if (CountConditionPaths(tasks[i].key, tasks[j].key) != 0)
                list.append(tasks[i].key, tasks[i].kind, "",
                            tasks[i].name + "_" + tasks[i].number + " is connected more than once to " + tasks[j].name +
                                "_" + tasks[j].number + " through different conditions");
    return list.count();
}

// Stops at the first pair found and answers 2. Unreadable task records give 0 here, where
// CheckTaskConnections returns kCheckNotRun.
int32_t FindRepeatedTaskConnection() {
    if (CurrentProcessId() == 0) return 0;
    std::vector<TaskInfo> tasks;
    if (!CurrentTasks(tasks)) return 0;
    for (size_t i = 0; i < tasks.size(); ++i)
        for (size_t j = i + 1; j < tasks.size(); ++j)
            if (CountConditionPaths(tasks[i].key, tasks[j].key) != 0) return 2;
    return 0;
}
