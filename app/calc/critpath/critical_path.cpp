// The critical path: a graph of the process's elements (table 15) joined by their connector links
// (table 17), a forward pass for the earliest times and a backward pass for the latest, both in
// working time on each element's calendar, then the chain that drives the finish. Nodes go 'N'
// (waiting) to 'Y' (done) in each pass; a node is queued once all its predecessors (successors)
// are done, so nodes on a cycle of links are never computed.
#include "app/calc/calendar/working_calendar.h"
#include "app/calc/process_calculation.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/draw_options.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

using Stamp = std::string;  // at most 14 characters; "" earliest, "9" latest

struct PathNode {
    std::vector<uint8_t> element;
    std::vector<int32_t> outgoing, incoming;  // link indexes in the order of table 17
    char state = 0;
    bool leftOut = false;
    bool critical = false;
    bool criticalCopy = false;
    int32_t level = 0;
    Stamp earliestStart, earliestFinish, latestStart = "9", latestFinish = "9";
    int32_t calendar = 0;
};

struct PathLink {
    int32_t key = 0;
    int32_t source = -1;  // node indexes; -1 none
    int32_t target = -1;
    uint8_t type = 0;     // 0 FS, 1 FF, 2 SS, 3 SF
    float lag = 0.0f;
    uint8_t lagUnit = 0;
    int32_t calendar = 0;
    Stamp imposedIn, imposedOut;
    bool driving = false;
};

struct PathGraph {
    std::vector<PathNode> nodes;
    std::vector<PathLink> links;
    std::unordered_map<int32_t, int32_t> nodeOfKey;
    std::vector<int32_t> queue;
    size_t head = 0;
    Stamp runStart;
    int32_t calendarLock = repo_lock::Failed;
    int32_t dayLock = repo_lock::Failed;
};

enum : uint8_t { kFinishToStart = 0, kFinishToFinish = 1, kStartToStart = 2, kStartToFinish = 3 };

Stamp StampOf(const char* text) { return Stamp(text, strnlen(text, kStampBytes - 1)); }

Stamp AddTime(const Stamp& from, float value, uint8_t unit) {
    char out[kStampBytes] = {};
    CriticalPathCalendar().AddWorkingTime(from.c_str(), value, unit, out);
    return StampOf(out);
}

Stamp SubtractTime(const Stamp& from, float value, uint8_t unit) {
    char out[kStampBytes] = {};
    CriticalPathCalendar().SubtractWorkingTime(from.c_str(), value, unit, out);
    return StampOf(out);
}

void ElementDuration(const PathNode& node, float* value, uint8_t* unit) {
    const uint8_t kind = node.element[el::kind.offset];
    if (kind == kDecisionKind || kind == kChoiceKind) {
        *value = 0.0f;
        *unit = 0;
    } else if (CalculationValues().durationMode == 0) {
        *value = bytes::load_f32(node.element.data(), el::elapsed_duration.offset);
        *unit = node.element[el::elapsed_unit.offset];
    } else {
        *value = bytes::load_f32(node.element.data(), el::working_duration.offset);
        *unit = node.element[el::working_unit.offset];
    }
}

int32_t KeyOf(const PathNode& node) { return bytes::load_i32(node.element.data(), el::key.offset); }
int32_t OwnerOf(const PathNode& node) { return bytes::load_i32(node.element.data(), el::container.offset); }

void ReleaseGraphTables(PathGraph& g) {
    namespace cal = records::calendar_table;
    namespace calday = records::calendar_day_table;
    if (g.dayLock != repo_lock::Failed) ReleaseRepoTable(g.dayLock, calday::table.number, calday::date_index);
    if (g.calendarLock != repo_lock::Failed) ReleaseRepoTable(g.calendarLock, cal::table.number, cal::key_index);
    g.dayLock = g.calendarLock = repo_lock::Failed;
}

// The graph of the current process; false (tables released) when it cannot be built.
bool LoadCriticalPathGraph(PathGraph& g) {
    namespace cal = records::calendar_table;
    namespace calday = records::calendar_day_table;
    g.calendarLock = LockRepoTable(cal::table.number, cal::key_index);
    g.dayLock = LockRepoTable(calday::table.number, calday::date_index);
    if (g.dayLock == repo_lock::Failed) return false;
    std::vector<std::vector<uint8_t>> elements, links;
    if (CopyRecordsInIndexOrder(el::table.number, el::key_index, elements) != repo_status::Ok || elements.empty())
        return false;
    if (CopyRecordsInIndexOrder(ln::table.number, ln::key_index, links) != repo_status::Ok) return false;
    std::unordered_set<int32_t> ownersWithTimedContents;
    for (auto& record : elements) {
        if (record.size() < el::size.bytes) return false;
        PathNode node;
        node.element = std::move(record);
        node.state = 'N';
        node.calendar = bytes::load_i32(node.element.data(), el::calendar.offset);
        if (OwnerOf(node) != 0 && node.element[el::kind.offset] != kExternalEntityKind)
            ownersWithTimedContents.insert(OwnerOf(node));
        g.nodeOfKey.emplace(KeyOf(node), static_cast<int32_t>(g.nodes.size()));
        g.nodes.push_back(std::move(node));
    }
    for (PathNode& node : g.nodes)
        node.leftOut = node.element[kContainerFlag] == 1 && ownersWithTimedContents.count(KeyOf(node)) != 0;
    for (const auto& record : links) {
        if (record.size() < ln::size.bytes) return false;
        PathLink link;
        link.key = bytes::load_i32(record.data(), ln::key.offset);
        link.type = record[ln::dependency_type.offset];
        link.lag = bytes::load_f32(record.data(), ln::lag_value.offset);
        link.lagUnit = record[ln::lag_unit.offset];
        link.calendar = bytes::load_i32(record.data(), kLinkCalendar);
        for (auto [offset, end] : {std::pair{ln::source.offset, &link.source}, std::pair{ln::target.offset, &link.target}}) {
            const int32_t key = bytes::load_i32(record.data(), offset);
            if (key == 0) continue;
            auto found = g.nodeOfKey.find(key);
            if (found == g.nodeOfKey.end()) return false;
            *end = found->second;
        }
        if ((link.source >= 0 && g.nodes[link.source].leftOut) || (link.target >= 0 && g.nodes[link.target].leftOut))
            continue;
        const int32_t index = static_cast<int32_t>(g.links.size());
        if (link.source >= 0) g.nodes[link.source].outgoing.push_back(index);
        if (link.target >= 0) g.nodes[link.target].incoming.push_back(index);
        g.links.push_back(link);
    }
    return true;
}

bool IsNodePending(const PathGraph& g, int32_t node) {
    for (size_t i = g.head; i < g.queue.size(); ++i)
        if (g.queue[i] == node) return true;
    return false;
}

// Ready when not queued already and no node at the other end of the list's links is waiting.
bool IsNodeReady(const PathGraph& g, int32_t node, bool incomingSide) {
    if (IsNodePending(g, node) || g.nodes[node].state == 'Y') return false;
    const auto& list = incomingSide ? g.nodes[node].incoming : g.nodes[node].outgoing;
    for (int32_t l : list) {
        const int32_t other = incomingSide ? g.links[l].source : g.links[l].target;
        if (other >= 0 && g.nodes[other].state == 'N') return false;
    }
    return true;
}

void SeedForwardPass(PathGraph& g) {
    for (int32_t n = 0; n < static_cast<int32_t>(g.nodes.size()); ++n) {
        PathNode& node = g.nodes[n];
        if (node.leftOut) continue;
        node.state = 'N';
        if (node.incoming.empty()) {
            CriticalPathCalendar().Load(node.calendar);
            node.level = 1;
            node.earliestStart = AddTime(g.runStart, 0.0f, duration_unit::Hours);
            g.queue.push_back(n);
            continue;
        }
        bool reachedEnd = true;
        for (int32_t l : node.incoming) {
            const PathLink& link = g.links[l];
            if (link.source >= 0) {
                reachedEnd = false;
                break;
            }
            node.level = 1;
            CriticalPathCalendar().Load(link.calendar);
            node.earliestStart = AddTime(g.runStart, link.lag, link.lagUnit);
        }
        if (reachedEnd) g.queue.push_back(n);
    }
}

void ComputeNodeForward(PathGraph& g, int32_t n) {
    PathNode& node = g.nodes[n];
    if (node.earliestStart < g.runStart) node.earliestStart = g.runStart;
    float duration = 0.0f;
    uint8_t unit = 0;
    ElementDuration(node, &duration, &unit);
    CriticalPathCalendar().Load(node.calendar);
    const Stamp candidate = AddTime(node.earliestStart, duration, unit);
    if (node.earliestFinish < candidate) {
        node.earliestFinish = candidate;
    } else {  // finish-type links dominate
        node.earliestFinish = AddTime(node.earliestFinish, 0.0f, duration_unit::Hours);
        node.earliestStart = SubtractTime(node.earliestFinish, duration, unit);
    }
    int32_t driving = -1;
    for (int32_t l : node.incoming) {
        if (driving < 0 || g.links[l].imposedIn >= g.links[driving].imposedIn) driving = l;
    }
    for (int32_t l : node.incoming) g.links[l].driving = l == driving;
    if (duration > 0.0f) {
        char stamp[kStampBytes] = {};
        std::memcpy(stamp, node.earliestStart.c_str(), node.earliestStart.size());
        char rule[5] = {};
        std::memcpy(rule, node.element.data() + kRuleText, 4);
        CriticalPathCalendar().ApplyScheduleRule(stamp, node.element[kRuleKind], rule, 0);
        node.earliestStart = StampOf(stamp);
    }
    node.earliestFinish = AddTime(node.earliestStart, duration, unit);
}

void ForwardThroughLink(PathGraph& g, int32_t from, int32_t to, PathLink& link) {
    PathNode& predecessor = g.nodes[from];
    PathNode& successor = g.nodes[to];
    successor.level = predecessor.level + 1;
    const bool fromStart = link.type == kStartToStart || link.type == kStartToFinish;
    const Stamp t = AddTime(fromStart ? predecessor.earliestStart : predecessor.earliestFinish, link.lag, link.lagUnit);
    Stamp& bound = link.type == kFinishToFinish || link.type == kStartToFinish ? successor.earliestFinish
                                                                                : successor.earliestStart;
    if (t > bound) bound = t;
    link.imposedIn = t;
}

void ComputeNodeBackward(PathGraph& g, int32_t n, const Stamp& finish) {
    PathNode& node = g.nodes[n];
    if (node.latestFinish > finish) node.latestFinish = finish;
    float duration = 0.0f;
    uint8_t unit = 0;
    ElementDuration(node, &duration, &unit);
    CriticalPathCalendar().Load(node.calendar);
    const Stamp candidate = SubtractTime(node.latestFinish, duration, unit);
    if (node.latestStart < candidate)
        node.latestFinish = AddTime(node.latestStart, duration, unit);
    else
        node.latestStart = candidate;
    if (duration > 0.0f) {
        char stamp[kStampBytes] = {};
        std::memcpy(stamp, node.latestFinish.c_str(), node.latestFinish.size());
        CriticalPathCalendar().ApplyScheduleRule(stamp, 0, "", 1);
        node.latestFinish = StampOf(stamp);
    }
    node.latestStart = SubtractTime(node.latestFinish, duration, unit);
}

void BackwardThroughLink(PathGraph& g, int32_t from, int32_t to, PathLink& link) {
    PathNode& successor = g.nodes[from];
    PathNode& predecessor = g.nodes[to];
    const bool fromFinish = link.type == kFinishToFinish || link.type == kStartToFinish;
    const Stamp t = SubtractTime(fromFinish ? successor.latestFinish : successor.latestStart, link.lag, link.lagUnit);
    Stamp& bound = link.type == kStartToStart || link.type == kStartToFinish ? predecessor.latestStart
                                                                              : predecessor.latestFinish;
    if (t < bound) bound = t;
    link.imposedOut = t;
}

void PropagateCriticalPathTimes(PathGraph& g, int32_t direction, const Stamp& finish) {
    const int32_t n = g.queue[g.head];
    g.nodes[n].state = 'Y';
    if (direction == 0) {
        ComputeNodeForward(g, n);
        ++g.head;
        for (int32_t l : g.nodes[n].outgoing) {
            PathLink& link = g.links[l];
            if (link.target < 0) continue;
            ForwardThroughLink(g, n, link.target, link);
            if (IsNodeReady(g, link.target, true)) g.queue.push_back(link.target);
        }
    } else {
        ComputeNodeBackward(g, n, finish);
        ++g.head;
        for (int32_t l : g.nodes[n].incoming) {
            PathLink& link = g.links[l];
            if (link.source < 0) continue;
            BackwardThroughLink(g, n, link.source, link);
            if (IsNodeReady(g, link.source, false)) g.queue.push_back(link.source);
        }
    }
}

Stamp SeedBackwardPass(PathGraph& g) {
    Stamp finish;
    for (const PathNode& node : g.nodes)
        if (node.state == 'Y' && !node.leftOut && node.earliestFinish > finish) finish = node.earliestFinish;
    for (int32_t n = 0; n < static_cast<int32_t>(g.nodes.size()); ++n) {
        PathNode& node = g.nodes[n];
        node.state = 'N';
        bool reachedEnd = true;
        for (int32_t l : node.outgoing) {
            if (g.links[l].target >= 0) {
                reachedEnd = false;
                break;
            }
            node.latestFinish = finish;
        }
        if (reachedEnd) g.queue.push_back(n);
    }
    return finish;
}

int32_t DrivingSource(const PathGraph& g, const PathNode& node) {
    for (int32_t l : node.incoming)
        if (g.links[l].source >= 0 && g.links[l].driving) return g.links[l].source;
    return -1;
}

void TraceCriticalChain(PathGraph& g) {
    int32_t end = -1;
    for (size_t i = g.head; i < g.queue.size(); ++i) {
        const int32_t n = g.queue[i];
        if (end < 0 || g.nodes[n].earliestFinish > g.nodes[end].earliestFinish) end = n;
    }
    for (PathNode& node : g.nodes)
        if (!node.leftOut) node.critical = false;
    for (size_t steps = 0; end >= 0 && steps <= g.nodes.size() && !g.nodes[end].critical; ++steps) {
        g.nodes[end].critical = true;
        end = DrivingSource(g, g.nodes[end]);
    }
    for (PathNode& node : g.nodes) {
        node.criticalCopy = node.critical;
        if (!node.critical)
            for (int32_t l : node.incoming) g.links[l].driving = false;
    }
}

// Highlights the chain in the current diagram: the critical elements' shapes, the connectors of
// their driving links, and the phis at those connectors' ends.
void MarkCriticalPath(const PathGraph& g) {
    namespace de = diagram_element;
    std::unordered_set<int32_t> shapeKeys, connectorKeys;
    for (const PathNode& node : g.nodes) {
        if (!node.critical) continue;
        shapeKeys.insert(KeyOf(node));
        bool anyDriving = false;
        for (int32_t l : node.incoming) {
            if (g.links[l].source >= 0 && g.links[l].driving) {
                connectorKeys.insert(g.links[l].key);
                anyDriving = true;
            }
        }
        if (!anyDriving && !node.incoming.empty()) connectorKeys.insert(g.links[node.incoming.front()].key);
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

void StoreCriticalFlags(const PathGraph& g) {
    UpdateRecordsInIndexOrder(el::table.number, el::key_index, [&](uint8_t* record) {
        auto found = g.nodeOfKey.find(bytes::load_i32(record, el::key.offset));
        if (found != g.nodeOfKey.end()) record[kCriticalFlag] = g.nodes[found->second].criticalCopy ? 1 : 0;
    });
    std::unordered_map<int32_t, bool> drivingOfKey;
    for (const PathLink& link : g.links)
        if (link.target >= 0 && !drivingOfKey.count(link.key)) drivingOfKey[link.key] = link.driving;
    UpdateRecordsInIndexOrder(ln::table.number, ln::key_index, [&](uint8_t* record) {
        auto found = drivingOfKey.find(bytes::load_i32(record, ln::key.offset));
        record[kLinkCriticalFlag] = found != drivingOfKey.end() && found->second ? 1 : 0;
    });
}

// A container's times and level from the elements it owns (external entities aside), containers
// among them rolled up first.
void RollUpContainerTimes(PathGraph& g, int32_t n, std::vector<char>& done) {
    if (done[n]) return;
    done[n] = 1;
    PathNode& container = g.nodes[n];
    container.earliestStart = container.latestStart = "99999999999999";
    container.earliestFinish = container.latestFinish = "00000000000000";
    container.level = 32000;
    const int32_t key = KeyOf(container);
    for (int32_t m = 0; m < static_cast<int32_t>(g.nodes.size()); ++m) {
        if (m == n || OwnerOf(g.nodes[m]) != key || g.nodes[m].element[el::kind.offset] == kExternalEntityKind) continue;
        if (g.nodes[m].leftOut) RollUpContainerTimes(g, m, done);
        const PathNode& owned = g.nodes[m];
        if (owned.earliestStart < container.earliestStart ||
            (owned.earliestStart == container.earliestStart && owned.latestStart > container.latestStart)) {
            container.earliestStart = owned.earliestStart;
            container.latestStart = owned.latestStart;
        }
        if (owned.earliestFinish > container.earliestFinish ||
            (owned.earliestFinish == container.earliestFinish && owned.latestFinish < container.latestFinish)) {
            container.earliestFinish = owned.earliestFinish;
            container.latestFinish = owned.latestFinish;
        }
        if (owned.level < container.level) container.level = owned.level;
    }
}

void StoreStamp(uint8_t* record, uint32_t offset, const Stamp& stamp) {
    std::memset(record + offset, 0, kStampBytes);
    std::memcpy(record + offset, stamp.data(), stamp.size() < kStampBytes ? stamp.size() : kStampBytes - 1);
}

void StoreCriticalPathTimes(PathGraph& g) {
    std::vector<char> done(g.nodes.size(), 0);
    for (int32_t n = 0; n < static_cast<int32_t>(g.nodes.size()); ++n)
        if (g.nodes[n].leftOut) RollUpContainerTimes(g, n, done);
    UpdateRecordsInIndexOrder(el::table.number, el::key_index, [&](uint8_t* record) {
        auto found = g.nodeOfKey.find(bytes::load_i32(record, el::key.offset));
        if (found == g.nodeOfKey.end()) return;
        const PathNode& node = g.nodes[found->second];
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
        ReleaseGraphTables(g);
        std::memset(values.projectFinish, 0, sizeof values.projectFinish);
        return 1;
    }
    g.runStart = StampOf(startStamp ? startStamp : "");
    SeedForwardPass(g);
    while (g.head < g.queue.size()) PropagateCriticalPathTimes(g, 0, Stamp());
    g.queue.clear();
    g.head = 0;
    const Stamp finish = SeedBackwardPass(g);
    std::memset(values.projectFinish, 0, sizeof values.projectFinish);
    std::memcpy(values.projectFinish, finish.data(), finish.size() < kStampBytes ? finish.size() : kStampBytes - 1);
    if (mark == 0) {
        ReleaseGraphTables(g);
        return 0;
    }
    TraceCriticalChain(g);
    while (g.head < g.queue.size()) PropagateCriticalPathTimes(g, 1, finish);
    MarkCriticalPath(g);
    StoreCriticalFlags(g);
    StoreCriticalPathTimes(g);
    StoreRunInProcessRecord(g.runStart, finish);
    ReleaseGraphTables(g);
    BroadcastChangeNotice('P');
    return 0;
}
