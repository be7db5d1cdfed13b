// The work graph of one layout of an imported process: a node per element record plus the
// boundary node that stands for the process itself, a link per connector link plus the links the
// layout adds to and from the boundary, and the lanes (horizontal chains) they are cut into.
#pragma once

#include "libs/processxml/import_layout.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class TableFileDesc;

namespace import_layout {

constexpr int32_t kNone = -1;

// Link kinds after the lanes are built.
enum LinkKind : int32_t {
    kUnclassified = -1,
    kInLane = 0,     // joins consecutive elements of one lane
    kSameLane = 1,   // both ends in one lane, not consecutive
    kCrossLane = 2,  // from one lane to another
    kEntry = 3,      // from the boundary or another container into a lane
    kJoin = 4,       // the last incoming link of a lane's first element, from another lane
    kLaneStart = 5,  // the exit link a lane begins with, ending in another lane
};

// End types of a link.
enum EndType : uint8_t { kNormalEnd = 0, kEntersContainer = 2, kLeavesContainer = 3 };

struct LayoutNode {
    int32_t elementId = 0;
    uint8_t kind = 0;
    uint8_t booleanDecision = 0;
    int32_t firstIn = kNone, lastIn = kNone, firstOut = kNone, lastOut = kNone;
    int32_t container = kNone;
    int32_t track = kNone, step = kNone;
    int32_t level = kNone, lane = kNone;
    int32_t outDegree = 0, inDegree = 0;
    int32_t diagramId = 0;
    int32_t notesKey = 0;  // of a note (kind 13) only
};

// A link is read by every pass of the layout: its one-byte fields sit together and it fills one cache
// line exactly, so that a pass over many links reads each from one line.
struct alignas(64) LayoutLink {
    int32_t connectorId = 0;
    uint8_t branch = 0;
    uint8_t endType = kNormalEnd;
    int32_t phiId = 0;
    int32_t container = kNone;
    int32_t target = kNone, nextIn = kNone, source = kNone, nextOut = kNone;
    int32_t lane = kNone, otherLane = kNone;
    int32_t track = kNone, step = kNone;
    int32_t level = kNone;
    int32_t representative = kNone;
    int32_t kind = kUnclassified;
    int32_t otherNode = kNone;
};
static_assert(sizeof(LayoutLink) == 64, "a link fills one cache line");

// Per level of a lane: links leaving to the left and right, and the neutral links given to each side.
struct LaneCell {
    int32_t left = 0, right = 0, neutralLeft = 0, neutralRight = 0;
};

struct LayoutLane {
    int32_t number = 0;
    int32_t lowestLevel = 500, highestLevel = 0;
    int32_t column = kNone;
    std::vector<LaneCell> cells;
    float position = 0, newPosition = 0;
};

// The cells taken, by step. Each taken track holds a track past it up to which every track is taken,
// so that a search along a step passes a taken run at once. A step's cells lie in a row indexed by
// track, the rows in one pool: successive tracks of a step share cache lines, and a layout of many
// cells allocates nothing per cell. Cells a row cannot hold (a negative track or step, a step past
// the rows, a row refused room once the pool has reached its bound) go to a hash keyed by (track,
// step), so that the room stays bounded by the cells reserved whatever the cells given.
class TrackOccupancy {
public:
    void Occupy(int32_t track, int32_t step);
    // The lowest free track from `start` at the step.
    int32_t FirstFree(int32_t start, int32_t step);
    // Empties the occupancy, keeping its bounds.
    void clear();
    // Empties the occupancy and bounds its rows and pool by a layout of that many cells. The bounds
    // change only while it is empty: where a cell lies then stays where it was put.
    void Reset(size_t cells);

private:
    // A free slot holds kFree in `next`: a taken cell's next track is always a track.
    static constexpr int32_t kFree = INT32_MIN;
    struct Cell {
        int32_t track = 0, step = 0, next = kFree;
        bool Taken() const { return next != kFree; }
    };
    // Tracks [0, capacity) of the step at pool_[start]; a frozen row never grows, its cells past
    // the capacity are in the hash.
    struct Row {
        uint32_t start = 0, capacity = 0;
        bool frozen = false;
    };
    // The next-track slot of a taken cell; null for a free one.
    int32_t* Taken(int32_t track, int32_t step);
    // The row slot of the cell, growing the row; null when the cell goes to the hash.
    int32_t* RowSlot(int32_t track, int32_t step);
    Cell* Find(int32_t track, int32_t step);
    size_t SlotOf(int32_t track, int32_t step) const;
    void Grow(size_t slots);

    std::vector<Row> rows_;
    std::vector<int32_t> pool_;
    size_t rowLimit_ = 1024, poolLimit_ = 1u << 16;
    std::vector<Cell> cells_;  // open addressing, a power of two long, at most three quarters taken
    size_t taken_ = 0;
};

struct LayoutGraph {
    std::vector<LayoutNode> nodes;  // the last one is the boundary node
    std::vector<LayoutLink> links;
    std::vector<LayoutLane> lanes;  // indexed by lane number (see OrderLanes)
    TrackOccupancy occupied;
    ImportLayoutSwitches switches;
    // The line breaks the document gives, by connector link id.
    std::unordered_map<int32_t, ImportedBreaks> breaks;

    int32_t Boundary() const { return static_cast<int32_t>(nodes.size()) - 1; }
    bool IsElement(int32_t node) const { return node >= 0 && node < Boundary(); }
    // Adds a link and appends it to its ends' lists; its index.
    int32_t AddLink(int32_t source, int32_t target, int32_t container, const LayoutLink& like);
    // The lane a number designates: the record at that position of the lane array.
    LayoutLane& Lane(int32_t number) { return lanes[static_cast<size_t>(number)]; }
    // The lane's cell at a level; the cell arrays cover every level of the container.
    LaneCell& Cell(int32_t lane, int32_t level);
};

// Records of one width lying one after another, as in a table's block: read where they lie, in
// order, rather than copied one by one.
struct RecordRun {
    const uint8_t* data = nullptr;
    size_t count = 0;
    size_t width = 0;
    const uint8_t* at(size_t i) const { return data + i * width; }
};

// The work graph of the element records (table 15) and connector link records (table 17): links
// to and from the boundary for elements without them, and links that share a phi merged.
void BuildLayoutGraph(LayoutGraph& graph, const RecordRun& elements, const RecordRun& links, const TableFileDesc* choices);
// Levels of the container's nodes (even) and links (odd) from the boundary; every node and link of
// the container has a level afterwards, also those on a loop or beyond a node's fiftieth link.
void AssignLevels(LayoutGraph& graph, int32_t container);
// Lanes, their order and columns, and a cell for every node and link of the container.
void LayOutLanes(LayoutGraph& graph, int32_t container);
// Cells of the container's nodes and links from the document's cells: a shape in the cell given, one
// without beside a placed shape it is linked with (after its source, else before its target), a
// group linked with none below all; a phi box in its cell given, else after its source. False, with
// nothing placed, when no node of the container has a cell given.
bool PlaceAtDocumentCells(LayoutGraph& graph, int32_t container, const ImportedCells& cells);
// (left, right, neutral) -> (neutral left, neutral right).
std::pair<int32_t, int32_t> BalanceSides(int32_t left, int32_t right, int32_t neutral);
// The lowest track from `start` (and at least 0) whose cell at the step is free.
int32_t FindFreeTrack(LayoutGraph& graph, int32_t start, int32_t step);

}  // namespace import_layout

namespace import_layout {

constexpr size_t kDiagramRecordBytes = 53;
using DiagramRecord = std::vector<uint8_t>;

// Appends the connector segments, shapes, phi boxes and boundary markers after the header entries
// in `records`; the index of the last connector record.
int32_t BuildDiagramRecords(LayoutGraph& graph, std::vector<DiagramRecord>& records);

}  // namespace import_layout
