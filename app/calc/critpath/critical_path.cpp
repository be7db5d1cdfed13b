// The critical path: a graph of the process's elements (table 15) joined by their connector links
// (table 17), a forward pass for the earliest times and a backward pass for the latest, both in
// working time on each element's calendar. One topological order, found by counting each node's
// predecessors, serves both passes, so a run takes time linear in elements and links whatever the
// fan-out; nodes on a cycle of links, and those reached only through one, are never computed.
// The critical chain is every element whose latest start is its earliest start and every link that
// binds its target with both ends critical: the elements and links without slack.
#include "app/calc/calendar/working_calendar.h"
#include "app/calc/calendar/working_time_line.h"
#include "app/calc/process_calculation.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/element_durations.h"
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
constexpr UINT kStatusCaptionMessage = 1724;
constexpr char kCriticalPathCaption[] = "Critical Path";

constexpr int64_t kUnknownOffset = WorkingTimeLines::kUnknownOffset;

// A node's earliest, or its latest, start and finish, apart from the rest of it: the passes reach a
// node's links' other ends all over the graph, and for those they need only the times (the forward
// pass the earliest, the backward pass the latest). Each time's offset on the line of the node's
// calendar goes with it where known, so that a step from it needs no look-up.
struct TimePair {
    Moment start = kNoMoment, finish = kNoMoment;
    int64_t startAt = kUnknownOffset, finishAt = kUnknownOffset;
};
constexpr TimePair kNoTimes{kNoMoment, kNoMoment}, kLastTimes{kLastMoment, kLastMoment};

struct PathNode {
    int32_t key = 0;
    int32_t owner = 0;
    int32_t calendar = 0;
    WorkingTimeLines::Line* line = nullptr;  // of the element's calendar
    int64_t seconds = 0;    // the duration on that calendar
    float duration = 0.0f;  // in the run's duration mode
    uint8_t unit = 0;
    uint8_t kind = 0;
    uint8_t ruleKind = 0;
    char ruleText[5] = {};
    bool container : 1 = false;  // element byte 272 is 1
    bool leftOut : 1 = false;    // a container whose owned elements stand in for it
    bool forwardDone : 1 = false;
    bool backwardDone : 1 = false;
    bool critical : 1 = false;
};

// What both passes read of a link, kept together and stored in the order of the links' targets, so
// that a pass reads a node's links one after the other; its target is the node whose list holds it.
struct PathLink {
    int64_t lagSeconds = 0;  // the lag's seconds when its unit counts alike on every calendar
    Moment imposed = kNoMoment;  // the time it imposes on its target, from the forward pass
    int32_t source = -1;  // node index; -1 none
    float lag = 0.0f;
    int32_t calendar = 0;  // read for a link without a source
    uint8_t type = 0;  // 0 FS, 1 FF, 2 SS, 3 SF
    uint8_t lagUnit = 0;
    bool lagByCalendar : 1 = false;    // a lag in days or weeks: its seconds are the calendar's
    bool critical : 1 = false;
    bool sameLine : 1 = false;  // its ends' calendars share a line: an offset on one holds on the other
};
static_assert(sizeof(PathLink) <= 32, "two links to a cache line");

// Node indexes by element key: a table over the keys' range when they lie close together, as the
// repository hands them out, else the keys sorted.
class NodeKeys {
public:
    void build(const std::vector<int32_t>& keys) {
        const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
        low_ = keys.empty() ? 0 : *low;
        const int64_t span = keys.empty() ? 0 : static_cast<int64_t>(*high) - *low + 1;
        if (span <= 4 * static_cast<int64_t>(keys.size()) + 1024) {
            direct_.assign(static_cast<size_t>(span), -1);
            for (int32_t n = static_cast<int32_t>(keys.size()) - 1; n >= 0; --n) direct_[keys[n] - low_] = n;
            return;
        }
        sorted_.reserve(keys.size());
        for (int32_t n = 0; n < static_cast<int32_t>(keys.size()); ++n) sorted_.emplace_back(keys[n], n);
        std::stable_sort(sorted_.begin(), sorted_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // The first node of the key; -1 for none. The table's look-up stays small enough to inline.
    int32_t find(int32_t key) const {
        if (!sorted_.empty()) return findSorted(key);
        const uint64_t at = static_cast<uint64_t>(static_cast<int64_t>(key) - low_);
        return at < direct_.size() ? direct_[at] : -1;
    }

private:
    [[gnu::noinline]] int32_t findSorted(int32_t key) const {
        auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<int32_t, int32_t>{key, INT32_MIN});
        return at != sorted_.end() && at->first == key ? at->second : -1;
    }

    int32_t low_ = 0;
    std::vector<int32_t> direct_;
    std::vector<std::pair<int32_t, int32_t>> sorted_;
};

enum : uint8_t { kFinishToStart = 0, kFinishToFinish = 1, kStartToStart = 2, kStartToFinish = 3 };

// Lists of node indexes by node: links[first[n]] to links[first[n + 1]] are node n's.
struct LinkLists {
    std::vector<int32_t> first, links;

    const int32_t* begin(int32_t n) const { return links.data() + first[n]; }
    const int32_t* end(int32_t n) const { return links.data() + first[n + 1]; }
};

// The links grouped by target node, each group in the order of table 17 and the links without a
// target last: links[first[n]] to links[first[n + 1]] lead to node n, links[first[count]] to
// links[first[count + 1]] have no target.
struct TargetLists {
    std::vector<int32_t> first;
    std::vector<PathLink> links;
    std::vector<int32_t> recordOf;  // each link's record in linkRecords

    PathLink* begin(int32_t n) { return links.data() + first[n]; }
    PathLink* end(int32_t n) { return links.data() + first[n + 1]; }
};

struct PathGraph {
    std::vector<PathNode> nodes;        // in key order
    std::vector<TimePair> early, late;  // of each node
    std::vector<int32_t> levels;        // of each node
    TargetLists in;                     // the links, links of left-out containers skipped
    bool linksLeadForward = true;       // every link with both ends leads to a later node
    std::vector<int32_t> incoming;      // how many links lead to each node
    std::vector<int32_t> firstInKey;    // the key of the first of them in the order of table 17
    std::vector<int32_t> order;         // the nodes both passes compute, predecessors first
    int32_t inGraph = 0;                // the nodes not left out
    bool anyLeftOut = false;
    NodeKeys nodeOfKey;
    // Each link record of table 17 as the run read it: its key, and whether it is a link of the
    // graph and has a target.
    struct LinkRecord {
        int32_t key;
        bool inGraph, hasTarget;
    };
    std::vector<LinkRecord> linkRecords;
    std::vector<uint8_t> recordCritical;  // each link record's link is critical
    struct CriticalLink {
        int32_t record, target;
    };
    std::vector<CriticalLink> criticalFromSource;  // the critical links with a source
    std::vector<uint8_t> recordFlags;  // each link record's critical flag, from the chain
    WorkingTimeLines lines{CriticalPathCalendar()};
    Moment runStart = kNoMoment;
    Moment finish = kNoMoment;
    int32_t calendarLock = repo_lock::Failed;
    int32_t dayLock = repo_lock::Failed;
};

int32_t FindNode(const PathGraph& g, int32_t key) { return g.nodeOfKey.find(key); }

void FreeCriticalPathGraph(PathGraph& g) {
    namespace cal = records::calendar_table;
    namespace calday = records::calendar_day_table;
    if (g.dayLock != repo_lock::Failed) ReleaseRepoTable(g.dayLock, calday::table.number, calday::date_index);
    if (g.calendarLock != repo_lock::Failed) ReleaseRepoTable(g.calendarLock, cal::table.number, cal::key_index);
    g.dayLock = g.calendarLock = repo_lock::Failed;
}

// A node of an element record, with the duration of the run's mode (0 elapsed, 1 working); decisions
// and choices take none, nor do annotations.
PathNode NodeOfRecord(const uint8_t* record, uint8_t durationMode) {
    PathNode node;
    node.key = bytes::load_i32(record, el::key.offset);
    node.owner = bytes::load_i32(record, el::container.offset);
    node.calendar = bytes::load_i32(record, el::calendar.offset);
    node.kind = record[el::kind.offset];
    node.container = record[kContainerFlag] == 1;
    node.ruleKind = record[kRuleKind];
    std::memcpy(node.ruleText, record + kRuleText, 4);
    if (el::DurationsOfKind(node.kind) != el::CarriedDurations::Stored) return node;
    const bool elapsed = durationMode == 0;
    node.duration = bytes::load_f32(record, elapsed ? el::elapsed_duration.offset : el::working_duration.offset);
    node.unit = record[elapsed ? el::elapsed_unit.offset : el::working_unit.offset];
    return node;
}

int64_t LagSeconds(const PathLink& link, const WorkingTimeLines::Line* line) {
    return link.lagByCalendar ? WorkingTimeLines::secondsOf(line, link.lag, link.lagUnit) : link.lagSeconds;
}

// The links in their target's groups, each group in the order read, from the links as read (each
// with its record), each one's group (its target node, or the node count for none) and the counts of
// each group's links the load left at first[group + 1]. Links read in their groups' order (table 17
// lists a process's links by target as it draws them) stay where they are.
void GroupLinksByTarget(PathGraph& g, const std::vector<int32_t>& groupOf, bool readInGroups) {
    TargetLists& out = g.in;
    const size_t groups = out.first.size() - 1;
    for (size_t i = 0; i < groups; ++i) out.first[i + 1] += out.first[i];
    if (readInGroups) return;
    std::vector<PathLink> links(out.links.size());
    std::vector<int32_t> recordOf(out.links.size());
    std::vector<int32_t> at(out.first.begin(), out.first.end() - 1);
    for (size_t i = 0; i < groupOf.size(); ++i) {
        const int32_t place = at[groupOf[i]]++;
        links[place] = out.links[i];
        recordOf[place] = out.recordOf[i];
    }
    out.links.swap(links);
    out.recordOf.swap(recordOf);
}

// True when the table's records are at least as long as the layout the run reads.
bool RecordsHold(int32_t table, uint32_t bytes) {
    const RepoTableEntry* entry = FindRepoTable(table);
    return entry != nullptr && entry->recordSize >= static_cast<int32_t>(bytes);
}

size_t LiveRecords(int32_t table) {
    const RepoTableEntry* entry = FindRepoTable(table);
    return entry != nullptr && entry->liveCount > 0 ? static_cast<size_t>(entry->liveCount) : 0;
}

// The graph of the current process; false when it cannot be built.
bool LoadCriticalPathGraph(PathGraph& g) {
    namespace cal = records::calendar_table;
    namespace calday = records::calendar_day_table;
    g.calendarLock = LockRepoTable(cal::table.number, cal::key_index);
    g.dayLock = LockRepoTable(calday::table.number, calday::date_index);
    if (g.dayLock == repo_lock::Failed) return false;
    if (!RecordsHold(el::table.number, el::size.bytes) || !RecordsHold(ln::table.number, ln::size.bytes)) return false;
    g.nodes.reserve(LiveRecords(el::table.number));
    const uint8_t mode = CalculationValues().durationMode;
    if (WalkTableInIndexOrder(el::table.number, el::key_index,
                              [&](const uint8_t* record) { g.nodes.push_back(NodeOfRecord(record, mode)); }) != repo_status::Ok ||
        g.nodes.empty())
        return false;
    // One sweep over the nodes: keys, calendars and durations, and the nodes that may leave their
    // owner out.
    std::vector<int32_t> keys(g.nodes.size()), owning;
    for (size_t n = 0; n < g.nodes.size(); ++n) {
        PathNode& node = g.nodes[n];
        keys[n] = node.key;
        node.line = g.lines.line(node.calendar);
        node.seconds = WorkingTimeLines::secondsOf(node.line, node.duration, node.unit);
        if (node.owner != 0 && node.kind != kExternalEntityKind) owning.push_back(static_cast<int32_t>(n));
    }
    g.nodeOfKey.build(keys);
    g.early.assign(g.nodes.size(), kNoTimes);
    g.late.assign(g.nodes.size(), kLastTimes);
    g.levels.assign(g.nodes.size(), 0);
    // A container is left out when it owns an element other than an external entity.
    for (const int32_t n : owning) {
        const int32_t owner = FindNode(g, g.nodes[n].owner);
        if (owner >= 0 && g.nodes[owner].container) g.anyLeftOut = g.nodes[owner].leftOut = true;
    }
    const int32_t count = static_cast<int32_t>(g.nodes.size());
    g.in.first.assign(static_cast<size_t>(count) + 2, 0);
    g.incoming.assign(count, 0);
    g.firstInKey.assign(count, 0);
    bool missingEnd = false;
    const size_t linkRecords = LiveRecords(ln::table.number);
    std::vector<int32_t> groupOf;
    groupOf.reserve(linkRecords);
    g.in.links.reserve(linkRecords);
    g.in.recordOf.reserve(linkRecords);
    bool readInGroups = true;
    g.linkRecords.reserve(linkRecords);
    const int32_t status = WalkTableInIndexOrder(ln::table.number, ln::key_index, [&](const uint8_t* record) {
        const int32_t key = bytes::load_i32(record, ln::key.offset);
        g.linkRecords.push_back({key, false, false});
        int32_t source = -1, target = -1;
        const int32_t sourceKey = bytes::load_i32(record, ln::source.offset);
        const int32_t targetKey = bytes::load_i32(record, ln::target.offset);
        if (sourceKey != 0 && (source = FindNode(g, sourceKey)) < 0) missingEnd = true;
        if (targetKey != 0 && (target = FindNode(g, targetKey)) < 0) missingEnd = true;
        if (missingEnd) return;
        if (g.anyLeftOut && ((source >= 0 && g.nodes[source].leftOut) || (target >= 0 && g.nodes[target].leftOut)))
            return;
        PathLink& link = g.in.links.emplace_back();
        link.source = source;
        link.type = record[ln::dependency_type.offset];
        link.lag = bytes::load_f32(record, ln::lag_value.offset);
        link.lagUnit = record[ln::lag_unit.offset];
        link.calendar = bytes::load_i32(record, kLinkCalendar);
        link.lagByCalendar = link.lagUnit == duration_unit::Weeks || link.lagUnit == duration_unit::Days;
        link.lagSeconds = link.lag == 0.0f ? 0 : DurationTotalSeconds(link.lag, link.lagUnit, 0, 0);
        link.sameLine = source >= 0 && target >= 0 && g.nodes[source].line == g.nodes[target].line;
        const int32_t group = target >= 0 ? target : count;
        if (source >= 0 && target >= 0 && source >= target) g.linksLeadForward = false;
        readInGroups = readInGroups && (groupOf.empty() || groupOf.back() <= group);
        groupOf.push_back(group);
        g.in.recordOf.push_back(static_cast<int32_t>(g.linkRecords.size()) - 1);
        g.linkRecords.back().inGraph = true;
        ++g.in.first[group + 1];
        if (target < 0) return;
        g.linkRecords.back().hasTarget = true;
        if (g.incoming[target]++ == 0) g.firstInKey[target] = key;
    });
    if (status != repo_status::Ok || missingEnd) return false;
    GroupLinksByTarget(g, groupOf, readInGroups);
    return true;
}

// What a link imposes on its target in the forward pass: the lagged time from its source's start or
// finish on the source's calendar; *offset becomes the time's offset on the source's line.
Moment ImposedTime(PathGraph& g, const PathLink& link, WorkingTimeLines::Line* line, const TimePair& source,
                   int64_t* offset) {
    const bool fromStart = link.type == kStartToStart || link.type == kStartToFinish;
    *offset = fromStart ? source.startAt : source.finishAt;
    return g.lines.add(line, fromStart ? source.start : source.finish, offset, LagSeconds(link, line), link.lag,
                       link.lagUnit);
}

// A link without a source imposes the lagged process start on the link's own calendar, whose line
// *line becomes.
Moment ImposedTimeFromStart(PathGraph& g, const PathLink& link, WorkingTimeLines::Line** line, int64_t* offset) {
    *line = g.lines.line(link.calendar);
    *offset = kUnknownOffset;
    return g.lines.add(*line, g.runStart, offset, LagSeconds(link, *line), link.lag, link.lagUnit);
}

// The start of every node from the process start: a node without links starts at the next working
// moment of its own calendar, and each link without a source holds its target's start at the
// lagged process start on the link's calendar, wherever it stands in the node's list.
void SeedForwardPass(PathGraph& g) {
    const int32_t count = static_cast<int32_t>(g.nodes.size());
    for (int32_t n = 0; n < count; ++n) {
        if (g.nodes[n].leftOut) continue;
        if (g.incoming[n] == 0) {
            g.levels[n] = 1;
            TimePair& times = g.early[n];
            times.start = g.lines.add(g.nodes[n].line, g.runStart, &times.startAt, 0, 0.0f, duration_unit::Hours);
            continue;
        }
        for (PathLink* link = g.in.begin(n); link != g.in.end(n); ++link) {
            if (link->source >= 0) continue;
            g.levels[n] = 1;
            WorkingTimeLines::Line* line = nullptr;
            int64_t offset = kUnknownOffset;
            link->imposed = ImposedTimeFromStart(g, *link, &line, &offset);
            TimePair& times = g.early[n];
            if (link->imposed > times.start) {
                times.start = link->imposed;
                times.startAt = line == g.nodes[n].line ? offset : kUnknownOffset;
            }
        }
    }
}

// A step from a moment with a known offset depends on the offset alone: moved to another moment of
// the same offset (as aligning does), a time computed from it stays as it is.
bool SameOffset(int64_t a, int64_t b) { return a == b && a != kUnknownOffset; }

void ComputeNodeForward(PathGraph& g, int32_t n) {
    const PathNode& node = g.nodes[n];
    TimePair& t = g.early[n];
    if (t.start < g.runStart) {
        t.start = g.runStart;
        t.startAt = kUnknownOffset;
    }
    int64_t candidateAt = t.startAt;
    const Moment candidate = g.lines.add(node.line, t.start, &candidateAt, node.seconds, node.duration, node.unit);
    bool finishOfStart = false;  // the earliest finish is the duration from the earliest start
    if (t.finish < candidate) {
        t.finish = candidate;
        t.finishAt = candidateAt;
        finishOfStart = true;
    } else {  // finish-type links dominate
        t.finish = g.lines.add(node.line, t.finish, &t.finishAt, 0, 0.0f, duration_unit::Hours);
        t.startAt = t.finishAt;
        t.start = g.lines.subtract(node.line, t.finish, &t.startAt, node.seconds, node.duration, node.unit);
    }
    const Moment start = t.start;
    const int64_t startAt = t.startAt;
    if (node.duration > 0.0f)
        t.start = g.lines.applyScheduleRule(node.line, t.start, &t.startAt, node.ruleKind, node.ruleText, 0);
    if (!finishOfStart || (t.start != start && !SameOffset(t.startAt, startAt))) {
        t.finishAt = t.startAt;
        t.finish = g.lines.add(node.line, t.start, &t.finishAt, node.seconds, node.duration, node.unit);
    }
}

void ComputeNodeBackward(PathGraph& g, int32_t n) {
    const PathNode& node = g.nodes[n];
    TimePair& t = g.late[n];
    if (t.finish > g.finish) {
        t.finish = g.finish;
        t.finishAt = kUnknownOffset;
    }
    int64_t candidateAt = t.finishAt;
    const Moment candidate = g.lines.subtract(node.line, t.finish, &candidateAt, node.seconds, node.duration, node.unit);
    bool startOfFinish = false;  // the latest start is the duration before the latest finish
    if (t.start < candidate) {
        t.finishAt = t.startAt;
        t.finish = g.lines.add(node.line, t.start, &t.finishAt, node.seconds, node.duration, node.unit);
    } else {
        t.start = candidate;
        t.startAt = candidateAt;
        startOfFinish = true;
    }
    const Moment finish = t.finish;
    const int64_t finishAt = t.finishAt;
    if (node.duration > 0.0f)
        t.finish = g.lines.applyScheduleRule(node.line, t.finish, &t.finishAt, 0, "", 1);
    if (!startOfFinish || (t.finish != finish && !SameOffset(t.finishAt, finishAt))) {
        t.startAt = t.finishAt;
        t.start = g.lines.subtract(node.line, t.finish, &t.startAt, node.seconds, node.duration, node.unit);
    }
}

// Bounds node n's earliest times through its links by its predecessors', all computed, then
// computes them.
void PullAndCompute(PathGraph& g, int32_t n) {
    g.order.push_back(n);
    g.nodes[n].forwardDone = true;
    TimePair& times = g.early[n];
    int32_t level = g.levels[n];
    for (PathLink* link = g.in.begin(n); link != g.in.end(n); ++link) {
        const int32_t source = link->source;
        if (source < 0) continue;
        level = std::max(level, g.levels[source] + 1);
        int64_t offset = kUnknownOffset;
        link->imposed = ImposedTime(g, *link, g.nodes[source].line, g.early[source], &offset);
        const bool toFinish = link->type == kFinishToFinish || link->type == kStartToFinish;
        Moment& bound = toFinish ? times.finish : times.start;
        if (link->imposed > bound) {
            bound = link->imposed;
            (toFinish ? times.finishAt : times.startAt) = link->sameLine ? offset : kUnknownOffset;
        }
    }
    g.levels[n] = level;
    ComputeNodeForward(g, n);
    g.finish = std::max(g.finish, times.finish);
}

// The forward pass finds the order both passes compute the nodes in: a sweep in key order computes
// each node it meets whose predecessors are all done, and at once every node behind it that this
// frees; so a graph whose links lead to later keys, as drawn processes mostly do, is read in
// sequence, and then needs no count of what each node waits for. Nodes on a cycle, and those after
// one, never come free and stay out of it. A node's level is one more than its predecessors'
// highest. The process finish is the latest earliest finish of the nodes computed, none when none
// was.
void ForwardPass(PathGraph& g) {
    SeedForwardPass(g);
    const int32_t count = static_cast<int32_t>(g.nodes.size());
    g.order.clear();
    g.order.reserve(count);
    g.inGraph = 0;
    g.finish = kNoMoment;
    if (g.linksLeadForward) {
        for (int32_t n = 0; n < count; ++n) {
            if (g.anyLeftOut && g.nodes[n].leftOut) continue;
            ++g.inGraph;
            PullAndCompute(g, n);
        }
        return;
    }
    // How many links from a source each node waits for, and each node's successors by those links.
    std::vector<int32_t> waitingFor(count, 0);
    LinkLists successors;
    successors.first.assign(static_cast<size_t>(count) + 1, 0);
    for (int32_t n = 0; n < count; ++n)
        for (const PathLink* link = g.in.begin(n); link != g.in.end(n); ++link)
            if (link->source >= 0) {
                ++waitingFor[n];
                ++successors.first[link->source + 1];
            }
    for (int32_t n = 0; n < count; ++n) successors.first[n + 1] += successors.first[n];
    successors.links.resize(successors.first[count]);
    std::vector<int32_t> at(successors.first.begin(), successors.first.end() - 1);
    for (int32_t n = 0; n < count; ++n)
        for (const PathLink* link = g.in.begin(n); link != g.in.end(n); ++link)
            if (link->source >= 0) successors.links[at[link->source]++] = n;
    std::vector<int32_t> freed;
    auto computeAndRelease = [&](int32_t n, int32_t sweep) {
        PullAndCompute(g, n);
        for (const int32_t* target = successors.begin(n); target != successors.end(n); ++target)
            if (--waitingFor[*target] == 0 && *target < sweep) freed.push_back(*target);
    };
    for (int32_t sweep = 0; sweep < count; ++sweep) {
        if (g.anyLeftOut && g.nodes[sweep].leftOut) continue;
        ++g.inGraph;
        if (waitingFor[sweep] != 0) continue;
        computeAndRelease(sweep, sweep);
        while (!freed.empty()) {
            const int32_t n = freed.back();
            freed.pop_back();
            computeAndRelease(n, sweep);
        }
    }
}

// The same order backwards, from the process finish: each node's latest times, bounded by its
// successors' through its links, are computed, and then bound its predecessors', each on the node's
// calendar; a node whose successors could not all be computed keeps its latest times unset.
void BackwardPass(PathGraph& g) {
    const int32_t count = static_cast<int32_t>(g.nodes.size());
    // When the forward pass computed every node, each node's successors come before it here.
    const bool everyNodeComputed = static_cast<size_t>(g.inGraph) == g.order.size();
    std::vector<uint8_t> blocked;  // a successor of the node is not computed
    if (!everyNodeComputed) {
        blocked.assign(count, 0);
        for (int32_t n = 0; n < count; ++n)
            if (!g.nodes[n].forwardDone)
                for (const PathLink* link = g.in.begin(n); link != g.in.end(n); ++link)
                    if (link->source >= 0) blocked[link->source] = 1;
    }
    for (auto at = g.order.rbegin(); at != g.order.rend(); ++at) {
        const int32_t n = *at;
        if (!everyNodeComputed && blocked[n] != 0) {
            for (const PathLink* link = g.in.begin(n); link != g.in.end(n); ++link)
                if (link->source >= 0) blocked[link->source] = 1;
            continue;
        }
        g.nodes[n].backwardDone = true;
        ComputeNodeBackward(g, n);
        WorkingTimeLines::Line* line = g.nodes[n].line;
        const TimePair& successor = g.late[n];
        for (const PathLink* link = g.in.begin(n); link != g.in.end(n); ++link) {
            const int32_t source = link->source;
            if (source < 0) continue;
            const bool fromFinish = link->type == kFinishToFinish || link->type == kStartToFinish;
            int64_t offset = fromFinish ? successor.finishAt : successor.startAt;
            const Moment t = g.lines.subtract(line, fromFinish ? successor.finish : successor.start, &offset,
                                              LagSeconds(*link, line), link->lag, link->lagUnit);
            const bool toStart = link->type == kStartToStart || link->type == kStartToFinish;
            TimePair& predecessor = g.late[source];
            Moment& bound = toStart ? predecessor.start : predecessor.finish;
            if (t < bound) {
                bound = t;
                (toStart ? predecessor.startAt : predecessor.finishAt) = link->sameLine ? offset : kUnknownOffset;
            }
        }
    }
    // A node left out of the pass was bounded by the successors that were computed: it stays unset.
    if (!everyNodeComputed)
        for (int32_t n = 0; n < count; ++n)
            if (!g.nodes[n].backwardDone) g.late[n] = kLastTimes;
}

// A link binds when the time it imposes is its target's start (a start-type link, or one without
// a source) or finish (a finish-type link), as a working moment of the target's calendar.
bool LinkBinds(PathGraph& g, const PathLink& link, int32_t target) {
    const TimePair& times = g.early[target];
    const bool toFinish = link.source >= 0 && (link.type == kFinishToFinish || link.type == kStartToFinish);
    const Moment bound = toFinish ? times.finish : times.start;
    return link.imposed > bound || g.lines.sameWorkingMoment(g.nodes[target].line, link.imposed, bound);
}

// The chain without slack: critical elements start as late as they may, and a critical link binds
// its target with both ends critical (a link without a source starts at the process start).
void MarkZeroSlackChain(PathGraph& g) {
    const int32_t count = static_cast<int32_t>(g.nodes.size());
    for (int32_t n = 0; n < count; ++n) {
        PathNode& node = g.nodes[n];
        const TimePair &early = g.early[n], &late = g.late[n];
        node.critical = !node.leftOut && node.forwardDone && node.backwardDone &&
                        g.lines.sameWorkingMoment(node.line, late.start, late.startAt, early.start, early.startAt);
    }
    g.recordCritical.assign(g.linkRecords.size(), 0);
    g.criticalFromSource.clear();
    for (int32_t n = 0; n < count; ++n) {
        if (!g.nodes[n].critical) continue;
        for (PathLink* link = g.in.begin(n); link != g.in.end(n); ++link) {
            const bool fromSource = link->source >= 0;
            link->critical = (!fromSource || g.nodes[link->source].critical) && LinkBinds(g, *link, n);
            if (!link->critical) continue;
            const int32_t record = g.in.recordOf[link - g.in.links.data()];
            g.recordCritical[record] = 1;
            if (fromSource) g.criticalFromSource.push_back({record, n});
        }
    }
    // Each record's flag is that of the first link of its key that has a target (records of one key
    // are neighbours in key order).
    const size_t records = g.linkRecords.size();
    g.recordFlags.assign(records, 0);
    for (size_t first = 0; first < records;) {
        size_t end = first, found = records;
        for (; end < records && g.linkRecords[end].key == g.linkRecords[first].key; ++end)
            if (found == records && g.linkRecords[end].inGraph && g.linkRecords[end].hasTarget) found = end;
        if (found < records && g.recordCritical[found] != 0)
            for (; first < end; ++first) g.recordFlags[first] = 1;
        first = end;
    }
}

// Highlights the chain in the current diagram: the critical elements' shapes, the connectors of
// their critical links, and the phis at those connectors' ends.
void MarkCriticalPath(const PathGraph& g) {
    namespace de = diagram_element;
    std::unordered_set<int32_t> shapeKeys, connectorKeys;
    const int32_t count = static_cast<int32_t>(g.nodes.size());
    // The critical links with a source; a critical element led to by none shows its first link.
    std::vector<uint8_t> reachedByCritical(count, 0);
    for (const PathGraph::CriticalLink& link : g.criticalFromSource) {
        connectorKeys.insert(g.linkRecords[link.record].key);
        reachedByCritical[link.target] = 1;
    }
    for (int32_t n = 0; n < count; ++n) {
        if (!g.nodes[n].critical) continue;
        shapeKeys.insert(g.nodes[n].key);
        if (reachedByCritical[n] == 0 && g.incoming[n] != 0) connectorKeys.insert(g.firstInKey[n]);
    }
    // Shapes carry only the low 16 bits of an object's key: a larger key matches no shape.
    auto matches = [](const std::unordered_set<int32_t>& keys, const uint8_t* e) {
        const int32_t id = bytes::load_u16(e, de::kObjectId);
        return id != 0 && keys.count(id) != 0;
    };
    std::vector<int32_t> connectors;
    const HWND statusBox = CurrentDiagram().statusBoxWindow;
    {
        ElementArray array;
        if (!array.ok()) return;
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

// Each link record's critical flag, as the chain found it.
void StoreLinkFlags(const PathGraph& g) {
    const size_t count = g.linkRecords.size();
    const std::vector<uint8_t>& flags = g.recordFlags;
    size_t ordinal = 0;
    UpdateRecordsInIndexOrder(ln::table.number, ln::key_index, [&](uint8_t* record) {
        const int32_t key = bytes::load_i32(record, ln::key.offset);
        const bool same = ordinal < count && g.linkRecords[ordinal].key == key;
        const uint8_t flag = same ? flags[ordinal] : 0;
        // A flag that stays as it was is not written: most links are not critical, and a record
        // left alone keeps its memory clean.
        if (record[kLinkCriticalFlag] != flag) record[kLinkCriticalFlag] = flag;
        ++ordinal;
    });
}

// The four times of an element as stamps, and its level.
struct StoredTimes {
    char earliestStart[kStampBytes] = {}, earliestFinish[kStampBytes] = {};
    char latestStart[kStampBytes] = {}, latestFinish[kStampBytes] = {};
    int32_t level = 0;
};

StoredTimes TimesOf(const PathGraph& g, int32_t n, StampWriter& writer) {
    StoredTimes t;
    writer.write(g.early[n].start, t.earliestStart);
    writer.write(g.early[n].finish, t.earliestFinish);
    writer.write(g.late[n].start, t.latestStart);
    writer.write(g.late[n].finish, t.latestFinish);
    t.level = g.levels[n];
    return t;
}

bool TextBefore(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

// Every left-out container's times and level from the elements it owns (external entities aside),
// containers among them rolled up first; compared as the stamps they are stored as.
std::unordered_map<int32_t, StoredTimes> RollUpContainerTimes(const PathGraph& g) {
    std::unordered_map<int32_t, StoredTimes> rolled;
    if (static_cast<size_t>(g.inGraph) == g.nodes.size()) return rolled;  // no container left out
    StampWriter writer;
    const int32_t count = static_cast<int32_t>(g.nodes.size());
    LinkLists owned;  // owned elements by owner node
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
            StoredTimes container;
            std::memcpy(container.earliestStart, "99999999999999", kStampBytes);
            std::memcpy(container.latestStart, "99999999999999", kStampBytes);
            std::memcpy(container.earliestFinish, "00000000000000", kStampBytes);
            std::memcpy(container.latestFinish, "00000000000000", kStampBytes);
            container.level = 32000;
            for (const int32_t* m = owned.begin(n); m != owned.end(n); ++m) {
                auto nested = rolled.find(*m);
                const StoredTimes element = nested != rolled.end() ? nested->second : TimesOf(g, *m, writer);
                if (TextBefore(element.earliestStart, container.earliestStart) ||
                    (std::strcmp(element.earliestStart, container.earliestStart) == 0 &&
                     TextBefore(container.latestStart, element.latestStart))) {
                    std::memcpy(container.earliestStart, element.earliestStart, kStampBytes);
                    std::memcpy(container.latestStart, element.latestStart, kStampBytes);
                }
                if (TextBefore(container.earliestFinish, element.earliestFinish) ||
                    (std::strcmp(element.earliestFinish, container.earliestFinish) == 0 &&
                     TextBefore(element.latestFinish, container.latestFinish))) {
                    std::memcpy(container.earliestFinish, element.earliestFinish, kStampBytes);
                    std::memcpy(container.latestFinish, element.latestFinish, kStampBytes);
                }
                if (element.level < container.level) container.level = element.level;
            }
            rolled[n] = container;
        }
    }
    return rolled;
}

// Each element's times, level and critical flag; a left-out container's times and level are those
// of its contents.
void StoreCriticalPathTimes(const PathGraph& g) {
    const std::unordered_map<int32_t, StoredTimes> rolled = RollUpContainerTimes(g);
    StampWriter writer;
    int32_t cursor = 0;
    UpdateRecordsInIndexOrder(el::table.number, el::key_index, [&](uint8_t* record) {
        const int32_t n = NodeOfWalkedRecord(g, record, cursor);
        if (n < 0) return;
        const PathNode& node = g.nodes[n];
        record[kCriticalFlag] = node.critical ? 1 : 0;
        auto container = node.leftOut ? rolled.find(n) : rolled.end();
        if (container != rolled.end()) {
            const StoredTimes& times = container->second;
            std::memcpy(record + kEarliestStart, times.earliestStart, kStampBytes);
            std::memcpy(record + kEarliestFinish, times.earliestFinish, kStampBytes);
            std::memcpy(record + kLatestStart, times.latestStart, kStampBytes);
            std::memcpy(record + kLatestFinish, times.latestFinish, kStampBytes);
            bytes::store_i32(record, kLevel, times.level);
            return;
        }
        const TimePair &early = g.early[n], &late = g.late[n];
        writer.write(early.start, reinterpret_cast<char*>(record + kEarliestStart));
        writer.write(early.finish, reinterpret_cast<char*>(record + kEarliestFinish));
        writer.write(late.start, reinterpret_cast<char*>(record + kLatestStart));
        writer.write(late.finish, reinterpret_cast<char*>(record + kLatestFinish));
        bytes::store_i32(record, kLevel, g.levels[n]);
    });
}

void StoreStamp(uint8_t* record, uint32_t offset, const char* stamp) {
    std::memset(record + offset, 0, kStampBytes);
    std::memcpy(record + offset, stamp, strnlen(stamp, kStampBytes - 1));
}

void StoreRunInProcessRecord(const char* start, const char* finish) {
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
    // A start that is no date and time leaves nothing to compute from.
    if (!MomentOfStamp(startStamp, &g.runStart) || !LoadCriticalPathGraph(g)) {
        FreeCriticalPathGraph(g);
        std::memset(values.projectFinish, 0, sizeof values.projectFinish);
        return 1;
    }
    ForwardPass(g);
    StampOfMoment(g.finish, values.projectFinish);
    if (mark == 0) {
        FreeCriticalPathGraph(g);
        return 0;
    }
    BackwardPass(g);
    MarkZeroSlackChain(g);
    MarkCriticalPath(g);
    StoreCriticalPathTimes(g);
    StoreLinkFlags(g);
    StoreRunInProcessRecord(startStamp, values.projectFinish);
    FreeCriticalPathGraph(g);
    BroadcastChangeNotice('P');
    return 0;
}
