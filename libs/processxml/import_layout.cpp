// The layout of an imported process: the reserved header entries of its diagram, the work graph of
// its elements and connector links, the levels, and the run over the process file's tables.
#include "libs/processxml/import_layout.h"

#include "libs/processxml/import_layout_work.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/recordfiles/process_table_file.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <utility>
#include <vector>

namespace import_layout {

int32_t LayoutGraph::AddLink(int32_t source, int32_t target, int32_t container, const LayoutLink& like) {
    LayoutLink link = like;
    link.source = source;
    link.target = target;
    link.container = container;
    link.nextIn = link.nextOut = kNone;
    const auto index = static_cast<int32_t>(links.size());
    links.push_back(link);
    LayoutNode& from = nodes[static_cast<size_t>(source)];
    if (from.lastOut == kNone) from.firstOut = index; else links[static_cast<size_t>(from.lastOut)].nextOut = index;
    from.lastOut = index;
    LayoutNode& to = nodes[static_cast<size_t>(target)];
    if (to.lastIn == kNone) to.firstIn = index; else links[static_cast<size_t>(to.lastIn)].nextIn = index;
    to.lastIn = index;
    return index;
}

LaneCell& LayoutGraph::Cell(int32_t lane, int32_t level) {
    std::vector<LaneCell>& cells = Lane(lane).cells;
    const auto at = static_cast<size_t>(std::max(level, 0));
    if (at >= cells.size()) cells.resize(at + 1);
    return cells[at];
}

void AssignLevels(LayoutGraph& g, int32_t container) {
    const int32_t boundary = g.Boundary();
    auto inContainer = [&](int32_t node) { return node != boundary && g.nodes[static_cast<size_t>(node)].container == container; };
    // By node: its links of the container still without a level.
    std::vector<int32_t> unleveled(g.nodes.size(), 0);
    for (const LayoutLink& link : g.links)
        if (link.container == container && link.level == kNone) ++unleveled[static_cast<size_t>(link.target)];
    auto unleveledIn = [&](int32_t node) { return unleveled[static_cast<size_t>(node)] != 0; };
    std::vector<int32_t> candidate(g.nodes.size(), kNone);
    std::vector<int32_t> queue{boundary};
    g.nodes[static_cast<size_t>(boundary)].level = 0;
    for (size_t q = 0; q < queue.size(); ++q) {
        const int32_t c = queue[q];
        const int32_t level = g.nodes[static_cast<size_t>(c)].level;
        int taken = 0;
        for (int32_t l = g.nodes[static_cast<size_t>(c)].firstOut; l != kNone && taken < 50; l = g.links[static_cast<size_t>(l)].nextOut) {
            LayoutLink& link = g.links[static_cast<size_t>(l)];
            if (link.container != container) continue;
            ++taken;
            if (link.level == kNone) --unleveled[static_cast<size_t>(link.target)];
            link.level = level + 1;
            const int32_t t = link.target;
            if (!inContainer(t) || g.nodes[static_cast<size_t>(t)].level != kNone) continue;
            // A node's level is its longest distance from the boundary: it waits for all its links.
            candidate[static_cast<size_t>(t)] = std::max(candidate[static_cast<size_t>(t)], level + 2);
            if (!unleveledIn(t)) {
                g.nodes[static_cast<size_t>(t)].level = candidate[static_cast<size_t>(t)];
                queue.push_back(t);
            }
        }
    }
    // Nodes on a loop, or reached only past a node's fiftieth link, still need a place: in turn, the
    // one whose highest levelled predecessor is highest (the first in node order of those; 0 for
    // one without) takes the level after it, until every node of the container has one. Each
    // node's highest predecessor level is kept and raised as its predecessors take levels, and the
    // next node is taken from a queue ordered by it, rather than found by a walk over all nodes.
    std::vector<int32_t> highestBefore(g.nodes.size(), 0);
    std::priority_queue<std::pair<int32_t, int32_t>> next;  // (highest predecessor level, -node)
    for (int32_t n = 0; n < boundary; ++n) {
        if (!inContainer(n) || g.nodes[static_cast<size_t>(n)].level != kNone) continue;
        int32_t best = 0;
        for (int32_t l = g.nodes[static_cast<size_t>(n)].firstIn; l != kNone; l = g.links[static_cast<size_t>(l)].nextIn) {
            const LayoutLink& link = g.links[static_cast<size_t>(l)];
            if (link.container != container) continue;
            const int32_t s = g.nodes[static_cast<size_t>(link.source)].level;
            if (s != kNone) best = std::max(best, s);
        }
        highestBefore[static_cast<size_t>(n)] = best;
        next.push({best, -n});
    }
    while (!next.empty()) {
        const auto [best, negated] = next.top();
        next.pop();
        const int32_t n = -negated;
        LayoutNode& node = g.nodes[static_cast<size_t>(n)];
        if (node.level != kNone || highestBefore[static_cast<size_t>(n)] != best) continue;  // taken, or raised since
        node.level = best + 2;
        for (int32_t l = node.firstOut; l != kNone; l = g.links[static_cast<size_t>(l)].nextOut) {
            const LayoutLink& link = g.links[static_cast<size_t>(l)];
            const int32_t t = link.target;
            if (link.container != container || !inContainer(t) || g.nodes[static_cast<size_t>(t)].level != kNone) continue;
            if (node.level <= highestBefore[static_cast<size_t>(t)]) continue;
            highestBefore[static_cast<size_t>(t)] = node.level;
            next.push({node.level, -t});
        }
    }
    for (LayoutLink& link : g.links)
        if (link.container == container && link.level == kNone) link.level = g.nodes[static_cast<size_t>(link.source)].level + 1;
    for (int32_t l = g.nodes[static_cast<size_t>(boundary)].firstOut; l != kNone; l = g.links[static_cast<size_t>(l)].nextOut) {
        LayoutLink& link = g.links[static_cast<size_t>(l)];
        if (link.container == container) link.level = std::max(g.nodes[static_cast<size_t>(link.target)].level - 1, 1);
    }
}

}  // namespace import_layout

namespace layout_graph_local {

using namespace import_layout;

constexpr size_t kElementContainerAt = 0, kElementIdAt = 4, kLayoutDecisionTypeAt = 259, kElementKindAt = 350, kElementNotesAt = 454;
constexpr size_t kLinkIdAt = 0, kLinkPhiAt = 4, kLinkSourceContainerAt = 8, kLinkSourceAt = 12, kLinkTargetContainerAt = 16,
                 kLinkTargetAt = 20, kLinkChoiceAt = 64, kLinkBytes = 137;
constexpr size_t kLayoutChoiceBytes = 78, kLayoutChoiceAnswerAt = 49;
constexpr uint8_t kDecisionKind = 8, kNoteKind = 13;
constexpr int32_t kBooleanDecision = 2;

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The reserved entries 0 to 34: grid, orientation, and each kind's default size and colour.
std::vector<DiagramRecord> HeaderEntries() {
    std::vector<DiagramRecord> e(35, DiagramRecord(kDiagramRecordBytes, 0));
    auto i32 = [&](int entry, size_t at, uint32_t v) { bytes::store_u32(e[static_cast<size_t>(entry)].data(), at, v); };
    auto u8 = [&](int entry, size_t at, uint8_t v) { e[static_cast<size_t>(entry)][at] = v; };
    auto shape = [&](int entry, uint32_t w, uint32_t h, uint8_t b20, uint8_t b21, uint32_t colour) {
        i32(entry, 0, w), i32(entry, 4, h), u8(entry, 20, b20), u8(entry, 21, b21), i32(entry, 35, colour);
    };
    i32(0, 0, 2), i32(0, 4, 2), i32(0, 8, 1), i32(0, 16, 136), u8(0, 20, 10), u8(0, 21, 1), u8(0, 22, 1);
    i32(0, 31, Rgb(255, 0, 0)), i32(0, 35, Rgb(0, 0, 255));
    u8(1, 20, 1), u8(1, 21, 1), u8(1, 22, 1), i32(1, 31, Rgb(255, 255, 255)), i32(1, 35, Rgb(192, 192, 192));
    i32(2, 27, 1);
    shape(3, 50, 50, 1, 3, Rgb(0, 0, 255));
    i32(4, 0, 1), i32(4, 23, 10), i32(4, 31, Rgb(128, 0, 64));
    shape(5, 68, 40, 1, 5, Rgb(0, 128, 128));
    for (int entry : {6, 8, 14, 16, 24, 26, 28, 30, 32, 34}) i32(entry, 0, 1), i32(entry, 23, 10);
    shape(7, 68, 40, 4, 2, Rgb(128, 128, 0));
    i32(9, 0, 28), i32(9, 12, 2), u8(9, 20, 1), u8(9, 21, 6), i32(9, 35, Rgb(0, 128, 192));
    i32(10, 0, 6);
    shape(11, 72, 36, 4, 1, Rgb(0, 255, 128));
    i32(12, 23, 10);
    shape(13, 68, 40, 1, 4, Rgb(0, 255, 255));
    i32(13, 12, 1);
    shape(15, 68, 30, 4, 1, Rgb(170, 170, 170));
    i32(17, 0, 68), i32(17, 4, 30), i32(17, 35, Rgb(192, 192, 192));
    shape(21, 34, 34, 2, 1, Rgb(255, 255, 0));
    i32(22, 0, 1);
    shape(23, 50, 40, 4, 2, Rgb(255, 0, 0));
    shape(25, 25, 25, 1, 2, Rgb(128, 0, 64));
    shape(27, 60, 60, 1, 1, Rgb(255, 255, 170));
    shape(29, 60, 30, 1, 2, Rgb(255, 255, 170));
    shape(31, 60, 50, 1, 1, Rgb(255, 255, 0));
    i32(33, 0, 1), i32(33, 4, 1), u8(33, 20, 1), u8(33, 21, 1);
    return e;
}

// A table's records locked in their block for as long as this lives; no records when the table has
// none or its records are narrower than `least`. The count never reaches past the block.
class LockedRecords {
public:
    explicit LockedRecords(const TableFileDesc& table, size_t least = 1) : block_(table.records()) {
        if (!block_ || table.recordSize() <= 0 || static_cast<size_t>(table.recordSize()) < least) return;
        const auto* data = static_cast<const uint8_t*>(GlobalLock(block_));
        if (!data) return;
        locked_ = true;
        run_.data = data;
        run_.width = static_cast<size_t>(table.recordSize());
        run_.count = std::min<size_t>(table.recordCount(), GlobalSize(block_) / run_.width);
    }
    ~LockedRecords() {
        if (locked_) GlobalUnlock(block_);
    }
    LockedRecords(const LockedRecords&) = delete;
    LockedRecords& operator=(const LockedRecords&) = delete;

    const RecordRun& run() const { return run_; }

private:
    HGLOBAL block_;
    bool locked_ = false;
    RecordRun run_;
};

// The answer of each layout choice by its id: the first record of an id counts.
std::unordered_map<int32_t, uint8_t> ChoiceAnswers(const TableFileDesc& choices) {
    std::unordered_map<int32_t, uint8_t> answers;
    const LockedRecords records(choices, kLayoutChoiceBytes);
    const RecordRun& run = records.run();
    for (size_t i = 0; i < run.count; ++i) answers.try_emplace(bytes::load_i32(run.at(i), 0), run.at(i)[kLayoutChoiceAnswerAt]);
    return answers;
}

// Asks for the cache line of a record's field ahead of reading it. One call per field: a loop over
// a list of offsets lets the compiler drop the requests.
constexpr size_t kReadAhead = 16;
inline void Prefetch(const RecordRun& run, size_t i, size_t at) {
    if (at < run.width) __builtin_prefetch(run.at(i) + at);
}

// Reads a record's field, or 0 when the records are too short for it.
inline int32_t Field(const RecordRun& run, size_t i, size_t at) { return at + 4 <= run.width ? bytes::load_i32(run.at(i), at) : 0; }
inline uint8_t Byte(const RecordRun& run, size_t i, size_t at) { return at < run.width ? run.at(i)[at] : 0; }

class GraphBuilder {
public:
    GraphBuilder(LayoutGraph& g, const RecordRun& elements, const TableFileDesc* choices) : g_(g), elements_(elements), choices_(choices) {}

    void Build(const RecordRun& connectors) {
        g_.nodes.assign(elements_.count + 1, LayoutNode{});
        const int32_t boundary = g_.Boundary();
        for (LayoutNode& node : g_.nodes) node.container = boundary;
        g_.links.reserve(connectors.count * 2 + elements_.count * 2);
        ReadElements();
        for (size_t i = 0; i < connectors.count; ++i) AddConnector(connectors, i);
        for (int32_t n = 0; n < boundary; ++n) {
            LayoutNode& node = g_.nodes[static_cast<size_t>(n)];
            if (node.firstIn == kNone) {
                node.inDegree = 0;
                node.container = ownContainer_[static_cast<size_t>(n)];
                g_.AddLink(boundary, n, node.container, LayoutLink{});
            }
            if (g_.nodes[static_cast<size_t>(n)].firstOut == kNone) {
                g_.nodes[static_cast<size_t>(n)].outDegree = 0;
                g_.nodes[static_cast<size_t>(n)].container = ownContainer_[static_cast<size_t>(n)];
                g_.AddLink(n, boundary, g_.nodes[static_cast<size_t>(n)].container, LayoutLink{});
            }
        }
    }

    // Links that carry the same phi from one node (and, from a decision, on the same branch) are
    // drawn as one: the later ones follow the first.
    void MergeSharedPhiLinks() {
        for (int32_t n = 0; n < g_.Boundary(); ++n) {
            LayoutNode& node = g_.nodes[static_cast<size_t>(n)];
            for (int32_t a = node.firstOut; a != kNone; a = g_.links[static_cast<size_t>(a)].nextOut) {
                const LayoutLink& first = g_.links[static_cast<size_t>(a)];
                if (first.phiId == 0 || first.representative != kNone) continue;
                for (int32_t c = first.nextOut; c != kNone; c = g_.links[static_cast<size_t>(c)].nextOut) {
                    LayoutLink& later = g_.links[static_cast<size_t>(c)];
                    if (later.representative != kNone || later.phiId != first.phiId || later.container != first.container) continue;
                    if (node.kind == kDecisionKind && !g_.switches.shareAcrossBranches && later.branch != first.branch) continue;
                    later.representative = a;
                    --node.outDegree;
                }
            }
        }
    }

private:
    // The first element with the id; the boundary for none.
    int32_t NodeOf(int32_t elementId) {
        if (elementId <= 0) return g_.Boundary();
        const auto at = nodeOfId_.find(elementId);
        return at == nodeOfId_.end() ? g_.Boundary() : at->second;
    }

    // Each element record read once, in one pass: its node's values, its id's node (the first of an
    // id) and the container it names, for the nodes no connector gives one.
    void ReadElements() {
        nodeOfId_.reserve(elements_.count);
        ownContainer_.resize(elements_.count);
        for (size_t n = 0; n < elements_.count; ++n) {
            // An element record spans some eleven cache lines; every element's id and kind lie in
            // two of them, asked for ahead so that a long table is read at the memory's pace, not
            // one wait per line. The fields of one kind alone are read only for that kind.
            if (n + kReadAhead < elements_.count) {
                Prefetch(elements_, n + kReadAhead, kElementIdAt);
                Prefetch(elements_, n + kReadAhead, kElementKindAt);
            }
            LayoutNode& node = g_.nodes[n];
            node.elementId = Field(elements_, n, kElementIdAt);
            nodeOfId_.try_emplace(node.elementId, static_cast<int32_t>(n));
            node.kind = Byte(elements_, n, kElementKindAt);
            if (node.kind == kDecisionKind) node.booleanDecision = Field(elements_, n, kLayoutDecisionTypeAt) == kBooleanDecision ? 1 : 0;
            if (node.kind == kNoteKind) node.notesKey = Field(elements_, n, kElementNotesAt);
            ownContainer_[n] = Field(elements_, n, kElementContainerAt);
        }
        for (int32_t& container : ownContainer_) container = NodeOf(container);
    }

    // The branch flag of a link from a two-way decision, the choices table read once.
    uint8_t BranchOf(int32_t choice) {
        if (!choices_) return 1;
        if (!choicesRead_) {
            answerOf_ = ChoiceAnswers(*choices_);
            choicesRead_ = true;
        }
        const auto at = answerOf_.find(choice);
        return at == answerOf_.end() ? 1 : at->second;
    }

    void AddConnector(const RecordRun& links, size_t i) {
        const int32_t boundary = g_.Boundary();
        const int32_t f = NodeOf(Field(links, i, kLinkSourceAt)), gNode = NodeOf(Field(links, i, kLinkTargetAt));
        const int32_t h = NodeOf(Field(links, i, kLinkSourceContainerAt)), m = NodeOf(Field(links, i, kLinkTargetContainerAt));
        LayoutLink like;
        like.connectorId = Field(links, i, kLinkIdAt);
        like.phiId = Field(links, i, kLinkPhiAt);
        // The boundary node stands for the process: it takes no element's values.
        if (g_.IsElement(f) && g_.nodes[static_cast<size_t>(f)].kind == kDecisionKind)
            like.branch = g_.nodes[static_cast<size_t>(f)].booleanDecision ? BranchOf(Field(links, i, kLinkChoiceAt)) : 1;
        if (g_.IsElement(f)) {
            ++g_.nodes[static_cast<size_t>(f)].outDegree;
            g_.nodes[static_cast<size_t>(f)].container = h;
        }
        if (g_.IsElement(gNode)) {
            ++g_.nodes[static_cast<size_t>(gNode)].inDegree;
            g_.nodes[static_cast<size_t>(gNode)].container = m;
        }
        if (h == m) {
            g_.AddLink(f, gNode, h, like);
        } else if (m == boundary) {
            LayoutLink out = like;
            out.endType = kLeavesContainer, out.otherNode = gNode;
            g_.AddLink(f, boundary, h, out);
        } else if (h == boundary) {
            LayoutLink in = like;
            in.endType = kEntersContainer, in.otherNode = f;
            g_.AddLink(boundary, gNode, m, in);
        } else {
            LayoutLink out = like;
            out.endType = kLeavesContainer, out.otherNode = m;
            g_.AddLink(f, boundary, h, out);
            LayoutLink in = like;
            in.endType = kEntersContainer, in.otherNode = h;
            g_.AddLink(boundary, gNode, m, in);
        }
    }

    LayoutGraph& g_;
    const RecordRun& elements_;
    std::unordered_map<int32_t, int32_t> nodeOfId_;
    std::vector<int32_t> ownContainer_;  // by element: the node of the container its record names
    const TableFileDesc* choices_;
    bool choicesRead_ = false;
    std::unordered_map<int32_t, uint8_t> answerOf_;
};

}  // namespace layout_graph_local

using namespace layout_graph_local;

void import_layout::BuildLayoutGraph(LayoutGraph& graph, const RecordRun& elements, const RecordRun& links, const TableFileDesc* choices) {
    GraphBuilder builder(graph, elements, choices);
    builder.Build(links);
    builder.MergeSharedPhiLinks();
}

int LayoutImportedProcess(ProcessTableFile& file, const ImportLayoutSwitches& switches, const ImportedCells* cells) {
    TableFileDesc* elements = file.FindTable(15);
    TableFileDesc* connectors = file.FindTable(17);
    TableFileDesc* diagram = file.FindTable(14);
    if (!elements || !connectors || !diagram || diagram->recordSize() < static_cast<int32_t>(kDiagramRecordBytes)) return 1;
    // Links are read by their own width; a table narrower than a link record gives no links.
    const LockedRecords links(*connectors, kLinkBytes);
    const LockedRecords elementRecords(*elements);

    LayoutGraph graph;
    graph.switches = switches;
    BuildLayoutGraph(graph, elementRecords.run(), links.run(), file.owner().FindTable(47));
    if (cells)
        for (const ImportedBreaks& b : cells->breaks) graph.breaks.try_emplace(b.id, b);
    if (!cells || !PlaceAtDocumentCells(graph, graph.Boundary(), *cells)) LayOutLanes(graph, graph.Boundary());

    std::vector<DiagramRecord> records = HeaderEntries();
    if (cells)
        for (const ImportedKindColour& k : cells->kindColours)
            if (k.record >= 0 && static_cast<size_t>(k.record) < records.size()) bytes::store_i32(records[static_cast<size_t>(k.record)].data(), 35, k.colour);
    const int32_t lastConnector = BuildDiagramRecords(graph, records);
    if (switches.taskByteFromElement) {
        constexpr size_t kTaskByteAt = 47, kElementTaskByteAt = 650, kShapeKindAt = 20, kShapeObjectAt = 31;
        // The byte of the first element of each id, found once rather than searched for every shape.
        std::unordered_map<int32_t, uint8_t> taskByteOf;
        const RecordRun& run = elementRecords.run();
        if (run.width > kElementTaskByteAt)
            for (size_t e = 0; e < run.count; ++e) taskByteOf.try_emplace(Field(run, e, kElementIdAt), run.at(e)[kElementTaskByteAt]);
        for (size_t i = static_cast<size_t>(std::max(lastConnector, 0)) + 1; i < records.size(); ++i) {
            if (records[i][kShapeKindAt] != 1) continue;
            const auto found = taskByteOf.find(bytes::load_i32(records[i].data(), kShapeObjectAt));
            records[i][kTaskByteAt] = found == taskByteOf.end() ? 0 : found->second;
        }
    }
    if (records[0][22] == 1)
        for (size_t i = 35; i < records.size(); ++i) {
            bytes::store_i32(records[i].data(), 4, bytes::load_i32(records[i].data(), 4) + 23);
            bytes::store_i32(records[i].data(), 12, bytes::load_i32(records[i].data(), 12) + 23);
        }

    if (diagram->recordCount() != 0) return 1;
    if (!diagram->records() && diagram->AllocRecords() != 0) return 1;
    std::vector<uint8_t> wide(static_cast<size_t>(diagram->recordSize()), 0);
    for (const DiagramRecord& record : records) {
        std::fill(wide.begin(), wide.end(), 0);
        std::memcpy(wide.data(), record.data(), kDiagramRecordBytes);
        if (diagram->AppendRecord(wide.data()) != 0) return 1;
    }
    diagram->lastConnectorIndex = lastConnector;
    return 0;
}
