// The critical path: a graph of the process's elements (table 15) joined by their connector links
// (table 17), a forward pass for the earliest times and a backward pass for the latest, both in
// working time on each element's calendar. One topological order, found by counting each node's
// predecessors, serves both passes, so a run takes time linear in elements and links whatever the
// fan-out; nodes on a cycle of links, and those reached only through one, are never computed.
// The critical chain is every element whose latest start is its earliest start and every link that
// binds its target with both ends critical: the elements and links without slack.
#include "app/calc/calendar/working_calendar.h"
#include "app/calc/process_calculation.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/draw_options.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

namespace el = records::element_record;
namespace ln = records::connector_link_table;

// Fields of the element and link records that only the critical path reads or writes.
constexpr uint32_t kContainerFlag = 272;
constexpr uint32_t kEarliestStart = 286;
constexpr uint32_t kEarliestFinish = 301;
constexpr uint32_t kLatestStart = 316;
constexpr uint32_t kLatestFinish = 331;
constexpr uint32_t kLevel = 346;
constexpr uint32_t kRuleKind = 353;
constexpr uint32_t kRuleText = 354;
constexpr uint32_t kCriticalFlag = 383;
constexpr uint32_t kLinkCalendar = 56;
constexpr uint32_t kLinkCriticalFlag = 68;
constexpr uint8_t kExternalEntityKind = 5;
constexpr uint8_t kDecisionKind = 8;
constexpr uint8_t kChoiceKind = 12;
constexpr UINT kStatusCaptionMessage = 1724;
constexpr char kCriticalPathCaption[] = "Critical Path";

// A time stamp as its text: "" earlier and "9" later than every stamp.
struct Stamp {
    char text[kStampBytes] = {};

    static Stamp Of(const char* from) {
        Stamp s;
        if (from) std::memcpy(s.text, from, strnlen(from, kStampBytes - 1));
        return s;
    }
    bool operator==(const Stamp& o) const { return std::strcmp(text, o.text) == 0; }
    bool operator<(const Stamp& o) const { return std::strcmp(text, o.text) < 0; }
    bool operator>(const Stamp& o) const { return o < *this; }
};

const Stamp kLatestOfAll = Stamp::Of("9");

struct PathNode {
    int32_t key = 0;
    int32_t owner = 0;
    int32_t calendar = 0;
    uint8_t kind = 0;
    uint8_t containerFlag = 0;
    uint8_t ruleKind = 0;
    char ruleText[5] = {};
    float elapsed = 0.0f, working = 0.0f;
    uint8_t elapsedUnit = 0, workingUnit = 0;
    bool leftOut = false;  // a container whose owned elements stand in for it
    bool forwardDone = false, backwardDone = false;
    bool critical = false;
    int32_t level = 0;
    Stamp earliestStart, earliestFinish, latestStart = kLatestOfAll, latestFinish = kLatestOfAll;
};

struct PathLink {
    int32_t key = 0;
    int32_t source = -1;  // node indexes; -1 none
    int32_t target = -1;
    uint8_t type = 0;     // 0 FS, 1 FF, 2 SS, 3 SF
    float lag = 0.0f;
    uint8_t lagUnit = 0;
    int32_t calendar = 0;
    bool firstFromSource = false;  // the first link from its source to its target
    bool critical = false;
    Stamp imposed;  // the time the forward pass let it impose on its target
};

enum : uint8_t { kFinishToStart = 0, kFinishToFinish = 1, kStartToStart = 2, kStartToFinish = 3 };

// The lists of a node's links in the order of table 17: links[first[n]] to links[first[n + 1]].
struct LinkLists {
    std::vector<int32_t> first, links;

    const int32_t* begin(int32_t n) const { return links.data() + first[n]; }
    const int32_t* end(int32_t n) const { return links.data() + first[n + 1]; }
    bool empty(int32_t n) const { return first[n] == first[n + 1]; }
};

struct PathGraph {
    std::vector<PathNode> nodes;  // in key order
    std::vector<PathLink> links;  // in key order of table 17, links of left-out containers skipped
    LinkLists outgoing, incoming;
    std::vector<int32_t> order;   // the nodes both passes compute, predecessors first
    std::vector<std::pair<int32_t, int32_t>> nodeOfKey;  // sorted by key
    Stamp runStart;
    Stamp finish;
    int32_t loadedCalendar = -1;  // the key last asked of the calendar in this run
    int32_t calendarLock = repo_lock::Failed;
    int32_t dayLock = repo_lock::Failed;
};

int32_t FindNode(const PathGraph& g, int32_t key) {
    auto at = std::lower_bound(g.nodeOfKey.begin(), g.nodeOfKey.end(), std::pair<int32_t, int32_t>{key, INT32_MIN});
    return at != g.nodeOfKey.end() && at->first == key ? at->second : -1;
}

// Calendars do not change during a run, so a calendar already loaded is not read again.
void LoadCalendar(PathGraph& g, int32_t key) {
    if (key == g.loadedCalendar) return;
    CriticalPathCalendar().Load(key);
    g.loadedCalendar = key;
}

Stamp AddTime(const Stamp& from, float value, uint8_t unit) {
    Stamp out;
    CriticalPathCalendar().AddWorkingTime(from.text, value, unit, out.text);
    out.text[kStampBytes - 1] = 0;
    return out;
}

Stamp SubtractTime(const Stamp& from, float value, uint8_t unit) {
    Stamp out;
    CriticalPathCalendar().SubtractWorkingTime(from.text, value, unit, out.text);
    out.text[kStampBytes - 1] = 0;
    return out;
}

// The next working moment: a shift's end and the next shift's start are one moment.
Stamp NextWorkingMoment(const Stamp& at) { return AddTime(at, 0.0f, duration_unit::Hours); }

// True when no working time lies between the two stamps on the node's calendar.
bool SameWorkingMoment(PathGraph& g, int32_t calendar, const Stamp& a, const Stamp& b) {
    if (a == b) return true;
    LoadCalendar(g, calendar);
    return NextWorkingMoment(a) == NextWorkingMoment(b);
}

void GetElementDuration(const PathNode& node, float* value, uint8_t* unit) {
    if (node.kind == kDecisionKind || node.kind == kChoiceKind) {
        *value = 0.0f;
        *unit = 0;
    } else if (CalculationValues().durationMode == 0) {
        *value = node.elapsed;
        *unit = node.elapsedUnit;
    } else {
        *value = node.working;
        *unit = node.workingUnit;
    }
}

void FreeCriticalPathGraph(PathGraph& g) {
    namespace cal = records::calendar_table;
    namespace calday = records::calendar_day_table;
    if (g.dayLock != repo_lock::Failed) ReleaseRepoTable(g.dayLock, calday::table.number, calday::date_index);
    if (g.calendarLock != repo_lock::Failed) ReleaseRepoTable(g.calendarLock, cal::table.number, cal::key_index);
    g.dayLock = g.calendarLock = repo_lock::Failed;
}

PathNode NodeOfRecord(const uint8_t* record) {
    PathNode node;
    node.key = bytes::load_i32(record, el::key.offset);
    node.owner = bytes::load_i32(record, el::container.offset);
    node.calendar = bytes::load_i32(record, el::calendar.offset);
    node.kind = record[el::kind.offset];
    node.containerFlag = record[kContainerFlag];
    node.ruleKind = record[kRuleKind];
    std::memcpy(node.ruleText, record + kRuleText, 4);
    node.elapsed = bytes::load_f32(record, el::elapsed_duration.offset);
    node.elapsedUnit = record[el::elapsed_unit.offset];
    node.working = bytes::load_f32(record, el::working_duration.offset);
    node.workingUnit = record[el::working_unit.offset];
    return node;
}

// Both link lists of every node, each in the order of the links.
void BuildLinkLists(PathGraph& g) {
    const size_t n = g.nodes.size();
    g.outgoing.first.assign(n + 1, 0);
    g.incoming.first.assign(n + 1, 0);
    for (const PathLink& link : g.links) {
        if (link.source >= 0) ++g.outgoing.first[link.source + 1];
        if (link.target >= 0) ++g.incoming.first[link.target + 1];
    }
    for (size_t i = 0; i < n; ++i) {
        g.outgoing.first[i + 1] += g.outgoing.first[i];
        g.incoming.first[i + 1] += g.incoming.first[i];
    }
    g.outgoing.links.resize(g.outgoing.first[n]);
    g.incoming.links.resize(g.incoming.first[n]);
    std::vector<int32_t> outAt(g.outgoing.first.begin(), g.outgoing.first.end() - 1);
    std::vector<int32_t> inAt(g.incoming.first.begin(), g.incoming.first.end() - 1);
    for (int32_t l = 0; l < static_cast<int32_t>(g.links.size()); ++l) {
        if (g.links[l].source >= 0) g.outgoing.links[outAt[g.links[l].source]++] = l;
        if (g.links[l].target >= 0) g.incoming.links[inAt[g.links[l].target]++] = l;
    }
}

// True when the table's records are at least as long as the layout the run reads.
bool RecordsHold(int32_t table, uint32_t bytes) {
    const RepoTableEntry* entry = FindRepoTable(table);
    return entry != nullptr && entry->recordSize >= static_cast<int32_t>(bytes);
}

// The graph of the current process; false when it cannot be built.
bool LoadCriticalPathGraph(PathGraph& g) {
    namespace cal = records::calendar_table;
    namespace calday = records::calendar_day_table;
    g.calendarLock = LockRepoTable(cal::table.number, cal::key_index);
    g.dayLock = LockRepoTable(calday::table.number, calday::date_index);
    if (g.dayLock == repo_lock::Failed) return false;
    if (!RecordsHold(el::table.number, el::size.bytes) || !RecordsHold(ln::table.number, ln::size.bytes)) return false;
    if (WalkTableInIndexOrder(el::table.number, el::key_index,
                              [&](const uint8_t* record) { g.nodes.push_back(NodeOfRecord(record)); }) != repo_status::Ok ||
        g.nodes.empty())
        return false;
    g.nodeOfKey.reserve(g.nodes.size());
    for (int32_t n = 0; n < static_cast<int32_t>(g.nodes.size()); ++n) g.nodeOfKey.emplace_back(g.nodes[n].key, n);
    std::stable_sort(g.nodeOfKey.begin(), g.nodeOfKey.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A container is left out when it owns an element other than an external entity.
    for (const PathNode& node : g.nodes) {
        if (node.owner == 0 || node.kind == kExternalEntityKind) continue;
        const int32_t owner = FindNode(g, node.owner);
        if (owner >= 0 && g.nodes[owner].containerFlag == 1) g.nodes[owner].leftOut = true;
    }
    bool missingEnd = false;
    const int32_t status = WalkTableInIndexOrder(ln::table.number, ln::key_index, [&](const uint8_t* record) {
        PathLink link;
        link.key = bytes::load_i32(record, ln::key.offset);
        link.type = record[ln::dependency_type.offset];
        link.lag = bytes::load_f32(record, ln::lag_value.offset);
        link.lagUnit = record[ln::lag_unit.offset];
        link.calendar = bytes::load_i32(record, kLinkCalendar);
        const int32_t sourceKey = bytes::load_i32(record, ln::source.offset);
        const int32_t targetKey = bytes::load_i32(record, ln::target.offset);
        if (sourceKey != 0 && (link.source = FindNode(g, sourceKey)) < 0) missingEnd = true;
        if (targetKey != 0 && (link.target = FindNode(g, targetKey)) < 0) missingEnd = true;
        if (missingEnd) return;
        if ((link.source >= 0 && g.nodes[link.source].leftOut) || (link.target >= 0 && g.nodes[link.target].leftOut))
            return;
        g.links.push_back(link);
    });
    if (status != repo_status::Ok || missingEnd) return false;
    BuildLinkLists(g);
    return true;
}

// The order both passes compute the nodes in: each node after all its predecessors, found
// breadth-first from the nodes without any, a node counting each predecessor once however many
// links join them. Nodes on a cycle, and those after one, never come free and stay out.
void OrderNodes(PathGraph& g) {
    const int32_t count = static_cast<int32_t>(g.nodes.size());
    std::vector<int32_t> waitingFor(count, 0), lastSeenBy(count, -1);
    for (int32_t n = 0; n < count; ++n) {
        for (const int32_t* l = g.incoming.begin(n); l != g.incoming.end(n); ++l) {
            PathLink& link = g.links[*l];
            if (link.source < 0 || lastSeenBy[link.source] == n) continue;
            lastSeenBy[link.source] = n;
            link.firstFromSource = true;
            ++waitingFor[n];
        }
    }
    g.order.clear();
    g.order.reserve(count);
    for (int32_t n = 0; n < count; ++n)
        if (!g.nodes[n].leftOut && waitingFor[n] == 0) g.order.push_back(n);
    for (size_t head = 0; head < g.order.size(); ++head) {
        const int32_t n = g.order[head];
        for (const int32_t* l = g.outgoing.begin(n); l != g.outgoing.end(n); ++l) {
            const PathLink& link = g.links[*l];
            if (link.target >= 0 && link.firstFromSource && --waitingFor[link.target] == 0) g.order.push_back(link.target);
        }
    }
}

// The start of every node from the process start: a node without links starts at the next working
// moment of its own calendar, and each link without a source holds its target's start at the
// lagged process start on the link's calendar, wherever it stands in the node's list.
void SeedForwardPass(PathGraph& g) {
    for (int32_t n = 0; n < static_cast<int32_t>(g.nodes.size()); ++n) {
        PathNode& node = g.nodes[n];
        if (node.leftOut) continue;
        if (g.incoming.empty(n)) {
            LoadCalendar(g, node.calendar);
            node.level = 1;
            node.earliestStart = NextWorkingMoment(g.runStart);
            continue;
        }
        for (const int32_t* l = g.incoming.begin(n); l != g.incoming.end(n); ++l) {
            PathLink& link = g.links[*l];
            if (link.source >= 0) continue;
            node.level = 1;
            LoadCalendar(g, link.calendar);
            link.imposed = AddTime(g.runStart, link.lag, link.lagUnit);
            if (link.imposed > node.earliestStart) node.earliestStart = link.imposed;
        }
    }
}

void ComputeNodeForward(PathGraph& g, int32_t n) {
    PathNode& node = g.nodes[n];
    if (node.earliestStart < g.runStart) node.earliestStart = g.runStart;
    float duration = 0.0f;
    uint8_t unit = 0;
    GetElementDuration(node, &duration, &unit);
    LoadCalendar(g, node.calendar);
    const Stamp candidate = AddTime(node.earliestStart, duration, unit);
    if (node.earliestFinish < candidate) {
        node.earliestFinish = candidate;
    } else {  // finish-type links dominate
        node.earliestFinish = NextWorkingMoment(node.earliestFinish);
        node.earliestStart = SubtractTime(node.earliestFinish, duration, unit);
    }
    if (duration > 0.0f) CriticalPathCalendar().ApplyScheduleRule(node.earliestStart.text, node.ruleKind, node.ruleText, 0);
    node.earliestFinish = AddTime(node.earliestStart, duration, unit);
}

// With the predecessor's calendar loaded.
void ForwardThroughLink(PathGraph& g, int32_t from, int32_t to, PathLink& link) {
    const PathNode& predecessor = g.nodes[from];
    PathNode& successor = g.nodes[to];
    successor.level = predecessor.level + 1;
    const bool fromStart = link.type == kStartToStart || link.type == kStartToFinish;
    link.imposed = AddTime(fromStart ? predecessor.earliestStart : predecessor.earliestFinish, link.lag, link.lagUnit);
    Stamp& bound = link.type == kFinishToFinish || link.type == kStartToFinish ? successor.earliestFinish
                                                                                : successor.earliestStart;
    if (link.imposed > bound) bound = link.imposed;
}

void ComputeNodeBackward(PathGraph& g, int32_t n) {
    PathNode& node = g.nodes[n];
    if (node.latestFinish > g.finish) node.latestFinish = g.finish;
    float duration = 0.0f;
    uint8_t unit = 0;
    GetElementDuration(node, &duration, &unit);
    LoadCalendar(g, node.calendar);
    const Stamp candidate = SubtractTime(node.latestFinish, duration, unit);
    if (node.latestStart < candidate)
        node.latestFinish = AddTime(node.latestStart, duration, unit);
    else
        node.latestStart = candidate;
    if (duration > 0.0f) CriticalPathCalendar().ApplyScheduleRule(node.latestFinish.text, 0, "", 1);
    node.latestStart = SubtractTime(node.latestFinish, duration, unit);
}

// With the successor's calendar loaded.
void BackwardThroughLink(PathGraph& g, int32_t from, int32_t to, const PathLink& link) {
    const PathNode& successor = g.nodes[from];
    PathNode& predecessor = g.nodes[to];
    const bool fromFinish = link.type == kFinishToFinish || link.type == kStartToFinish;
    const Stamp t = SubtractTime(fromFinish ? successor.latestFinish : successor.latestStart, link.lag, link.lagUnit);
    Stamp& bound = link.type == kStartToStart || link.type == kStartToFinish ? predecessor.latestStart
                                                                              : predecessor.latestFinish;
    if (t < bound) bound = t;
}

void ForwardPass(PathGraph& g) {
    SeedForwardPass(g);
    for (int32_t n : g.order) {
        g.nodes[n].forwardDone = true;
        ComputeNodeForward(g, n);
        for (const int32_t* l = g.outgoing.begin(n); l != g.outgoing.end(n); ++l) {
            PathLink& link = g.links[*l];
            if (link.target >= 0) ForwardThroughLink(g, n, link.target, link);
        }
    }
}

// The process finish: the latest earliest finish of the computed nodes, empty when none.
Stamp ProjectFinish(const PathGraph& g) {
    Stamp finish;
    for (int32_t n : g.order)
        if (g.nodes[n].earliestFinish > finish) finish = g.nodes[n].earliestFinish;
    return finish;
}

// The same order backwards, from the process finish; a node whose successors could not all be
// computed keeps its latest times unset.
void BackwardPass(PathGraph& g) {
    for (auto at = g.order.rbegin(); at != g.order.rend(); ++at) {
        const int32_t n = *at;
        bool ready = true;
        for (const int32_t* l = g.outgoing.begin(n); ready && l != g.outgoing.end(n); ++l) {
            const int32_t target = g.links[*l].target;
            ready = target < 0 || g.nodes[target].backwardDone;
        }
        if (!ready) continue;
        g.nodes[n].backwardDone = true;
        ComputeNodeBackward(g, n);
        for (const int32_t* l = g.incoming.begin(n); l != g.incoming.end(n); ++l) {
            const PathLink& link = g.links[*l];
            if (link.source >= 0) BackwardThroughLink(g, n, link.source, link);
        }
    }
}

// A link binds when the time it imposes is its target's start (a start-type link, or one without
// a source) or finish (a finish-type link), as a working moment of the target's calendar.
bool LinkBinds(PathGraph& g, const PathLink& link) {
    const PathNode& target = g.nodes[link.target];
    const bool toFinish = link.source >= 0 && (link.type == kFinishToFinish || link.type == kStartToFinish);
    const Stamp& bound = toFinish ? target.earliestFinish : target.earliestStart;
    if (link.imposed > bound) return true;
    return SameWorkingMoment(g, target.calendar, link.imposed, bound);
}

// The chain without slack: critical elements start as late as they may, and a critical link binds
// its target with both ends critical (a link without a source starts at the process start).
void MarkZeroSlackChain(PathGraph& g) {
    for (PathNode& node : g.nodes)
        node.critical = !node.leftOut && node.forwardDone && node.backwardDone &&
                        SameWorkingMoment(g, node.calendar, node.latestStart, node.earliestStart);
    for (PathLink& link : g.links)
        link.critical = link.target >= 0 && g.nodes[link.target].critical &&
                        (link.source < 0 || g.nodes[link.source].critical) && LinkBinds(g, link);
}

// Highlights the chain in the current diagram: the critical elements' shapes, the connectors of
// their critical links, and the phis at those connectors' ends.
void MarkCriticalPath(const PathGraph& g) {
    namespace de = diagram_element;
    std::unordered_set<int32_t> shapeKeys, connectorKeys;
    for (int32_t n = 0; n < static_cast<int32_t>(g.nodes.size()); ++n) {
        if (!g.nodes[n].critical) continue;
        shapeKeys.insert(g.nodes[n].key);
        bool anyCritical = false;
        for (const int32_t* l = g.incoming.begin(n); l != g.incoming.end(n); ++l) {
            if (g.links[*l].source >= 0 && g.links[*l].critical) {
                connectorKeys.insert(g.links[*l].key);
                anyCritical = true;
            }
        }
        if (!anyCritical && !g.incoming.empty(n)) connectorKeys.insert(g.links[*g.incoming.begin(n)].key);
    }
    // Shapes carry only the low 16 bits of an object's key: a larger key matches no shape.
    auto matches = [](const std::unordered_set<int32_t>& keys, const uint8_t* e) {
        const int32_t id = bytes::load_u16(e, de::kObjectId);
        return id != 0 && keys.count(id) != 0;
    };
    std::vector<int32_t> connectors;
    HWND statusBox = 0;
    {
        ElementArray array;
        if (!array.ok()) return;
        statusBox = bytes::load_u32(array.at(0), draw_options::kStatusBoxHandle);
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) array.at(i)[de::kHighlight] = 0;
        for (int32_t i = de::kFirstElement; i <= array.lastConnector() && i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            if (e[de::kKind] == de::kConnectorKind && matches(connectorKeys, e)) {
                e[de::kHighlight] = 1;
                connectors.push_back(i);
            }
        }
        std::unordered_set<int32_t> highlighted;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            const int32_t id = bytes::load_u16(e, de::kObjectId);
            if (e[de::kKind] == de::kPhiKind || !matches(shapeKeys, e) || highlighted.count(id) != 0) continue;
            e[de::kHighlight] = 1;
            highlighted.insert(id);
        }
    }
    std::vector<int32_t> phis;
    for (int32_t c : connectors) {
        const int32_t end = FindFirstConnectorTarget(c);
        if (end < 0) continue;
        ElementArray array;
        if (!array.valid(end)) continue;
        if (array.at(end)[de::kKind] == de::kPhiKind) {
            phis.push_back(end);
            continue;
        }
        const int32_t holder = FindFirstConnectorSource(end);
        if (holder >= 0 && array.valid(holder) && array.at(holder)[de::kKind] == de::kPhiKind) phis.push_back(holder);
    }
    {
        ElementArray array;
        for (int32_t p : phis)
            if (array.isElement(p)) array.at(p)[de::kHighlight] = 1;
    }
    if (statusBox != 0) SendMessage(statusBox, kStatusCaptionMessage, 1, reinterpret_cast<LPARAM>(kCriticalPathCaption));
}

// The node of a record met in a walk of table 15: the next one in key order, as loaded, unless the
// table changed.
int32_t NodeOfWalkedRecord(const PathGraph& g, const uint8_t* record, int32_t& cursor) {
    const int32_t key = bytes::load_i32(record, el::key.offset);
    if (cursor < static_cast<int32_t>(g.nodes.size()) && g.nodes[cursor].key == key) return cursor++;
    return FindNode(g, key);
}

void StoreCriticalFlags(const PathGraph& g) {
    int32_t cursor = 0;
    UpdateRecordsInIndexOrder(el::table.number, el::key_index, [&](uint8_t* record) {
        const int32_t n = NodeOfWalkedRecord(g, record, cursor);
        if (n >= 0) record[kCriticalFlag] = g.nodes[n].critical ? 1 : 0;
    });
    // A link record takes the flag of the first link of its key that has a target.
    std::unordered_map<int32_t, bool> criticalOfKey;
    criticalOfKey.reserve(g.links.size());
    for (const PathLink& link : g.links)
        if (link.target >= 0) criticalOfKey.emplace(link.key, link.critical);
    UpdateRecordsInIndexOrder(ln::table.number, ln::key_index, [&](uint8_t* record) {
        auto found = criticalOfKey.find(bytes::load_i32(record, ln::key.offset));
        record[kLinkCriticalFlag] = found != criticalOfKey.end() && found->second ? 1 : 0;
    });
}

// Every left-out container's times and level from the elements it owns (external entities aside),
// containers among them rolled up first.
void RollUpContainerTimes(PathGraph& g) {
    const int32_t count = static_cast<int32_t>(g.nodes.size());
    LinkLists owned;  // owned elements by owner node, reusing the list shape
    owned.first.assign(count + 1, 0);
    std::vector<int32_t> ownerOf(count, -1);
    for (int32_t m = 0; m < count; ++m) {
        const PathNode& node = g.nodes[m];
        if (node.owner == 0 || node.kind == kExternalEntityKind) continue;
        const int32_t owner = FindNode(g, node.owner);
        if (owner < 0 || owner == m || !g.nodes[owner].leftOut) continue;
        ownerOf[m] = owner;
        ++owned.first[owner + 1];
    }
    for (int32_t n = 0; n < count; ++n) owned.first[n + 1] += owned.first[n];
    owned.links.resize(owned.first[count]);
    std::vector<int32_t> at(owned.first.begin(), owned.first.end() - 1);
    for (int32_t m = 0; m < count; ++m)
        if (ownerOf[m] >= 0) owned.links[at[ownerOf[m]]++] = m;

    enum : char { kWaiting, kEntered, kDone };
    std::vector<char> state(count, kWaiting);
    std::vector<int32_t> stack;
    for (int32_t root = 0; root < count; ++root) {
        if (!g.nodes[root].leftOut || state[root] != kWaiting) continue;
        stack.push_back(root);
        while (!stack.empty()) {
            const int32_t n = stack.back();
            if (state[n] == kWaiting) {  // owned containers first; one met again on a ring counts as it is
                state[n] = kEntered;
                for (const int32_t* m = owned.begin(n); m != owned.end(n); ++m)
                    if (g.nodes[*m].leftOut && state[*m] == kWaiting) stack.push_back(*m);
                continue;
            }
            stack.pop_back();
            if (state[n] == kDone) continue;
            state[n] = kDone;
            PathNode& container = g.nodes[n];
            container.earliestStart = container.latestStart = Stamp::Of("99999999999999");
            container.earliestFinish = container.latestFinish = Stamp::Of("00000000000000");
            container.level = 32000;
            for (const int32_t* m = owned.begin(n); m != owned.end(n); ++m) {
                const PathNode& element = g.nodes[*m];
                if (element.earliestStart < container.earliestStart ||
                    (element.earliestStart == container.earliestStart && element.latestStart > container.latestStart)) {
                    container.earliestStart = element.earliestStart;
                    container.latestStart = element.latestStart;
                }
                if (element.earliestFinish > container.earliestFinish ||
                    (element.earliestFinish == container.earliestFinish && element.latestFinish < container.latestFinish)) {
                    container.earliestFinish = element.earliestFinish;
                    container.latestFinish = element.latestFinish;
                }
                if (element.level < container.level) container.level = element.level;
            }
        }
    }
}

void StoreStamp(uint8_t* record, uint32_t offset, const Stamp& stamp) { std::memcpy(record + offset, stamp.text, kStampBytes); }

void StoreCriticalPathTimes(PathGraph& g) {
    RollUpContainerTimes(g);
    int32_t cursor = 0;
    UpdateRecordsInIndexOrder(el::table.number, el::key_index, [&](uint8_t* record) {
        const int32_t n = NodeOfWalkedRecord(g, record, cursor);
        if (n < 0) return;
        const PathNode& node = g.nodes[n];
        StoreStamp(record, kEarliestStart, node.earliestStart);
        StoreStamp(record, kEarliestFinish, node.earliestFinish);
        StoreStamp(record, kLatestStart, node.latestStart);
        StoreStamp(record, kLatestFinish, node.latestFinish);
        bytes::store_i32(record, kLevel, node.level);
    });
}

void StoreRunInProcessRecord(const Stamp& start, const Stamp& finish) {
    namespace pr = records::process_record;
    const int32_t id = CurrentProcessId();
    uint8_t record[pr::size.bytes] = {};
    if (id == 0 || ReadOpenProcessRecord(id, record) != 0) return;
    record[pr::editor_flag.offset] = CalculationValues().durationMode;
    StoreStamp(record, pr::second_stamp.offset, finish);
    StoreStamp(record, pr::created.offset, start);
    WriteOpenProcessRecord(id, record);
}

const win32::ResetRegistration kResetCalculationValues(ResetCalculationValues);

}  // namespace

CalculationState& CalculationValues() {
    static CalculationState state;
    return state;
}

void ResetCalculationValues() { CalculationValues() = CalculationState{}; }

int32_t TraceCriticalPath(const char* startStamp, int32_t mark) {
    CalculationState& values = CalculationValues();
    PathGraph g;
    if (!LoadCriticalPathGraph(g)) {
        FreeCriticalPathGraph(g);
        std::memset(values.projectFinish, 0, sizeof values.projectFinish);
        return 1;
    }
    g.runStart = Stamp::Of(startStamp);
    OrderNodes(g);
    ForwardPass(g);
    g.finish = ProjectFinish(g);
    std::memcpy(values.projectFinish, g.finish.text, kStampBytes);
    if (mark == 0) {
        FreeCriticalPathGraph(g);
        return 0;
    }
    BackwardPass(g);
    MarkZeroSlackChain(g);
    MarkCriticalPath(g);
    StoreCriticalFlags(g);
    StoreCriticalPathTimes(g);
    StoreRunInProcessRecord(g.runStart, g.finish);
    FreeCriticalPathGraph(g);
    BroadcastChangeNotice('P');
    return 0;
}
