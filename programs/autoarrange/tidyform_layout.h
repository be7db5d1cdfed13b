// The auto-arrange program's work on one flow graph: it reads the layout exchange file, lays the
// nodes out in rows (levels, 1 = top) and columns (positions, 1 = left) and writes the file back.
//
// The file (little-endian, packed): a 12-byte header (node count N, link count L, the window to
// notify); N 16-byte node records (element value, row, column, kind; 99 is a decision); L 20-byte
// link records (from and to as node indexes, connector value, an extra value, link type). The
// rewritten file holds the node records in the order the nodes were placed, and the links between
// placed nodes (as indexes among the rewritten records) ordered by the placing of their targets.
//
// The graph is laid out level by level from its roots. Links that close a cycle (found by a
// depth-first walk from the roots) are left out of the levelling, so that a rework loop is laid out
// like the path it repeats; they are written back like every other link.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kLayoutDecisionKind = 99;

// One node in memory. `rule` is, in input entries, how the node is positioned when it is placed
// (0 next free column, 1 below its source, 2 one right of its source, 3 its source's column plus
// `offset`); in output entries 5 marks a root that goes above its successors.
struct LayoutEntry {
    int32_t element = 0;
    int32_t level = 0;
    int32_t position = 0;
    int32_t id = 0;  // input index + 10, so that the 0 of an empty entry names no node
    int32_t kind = 0;
    int32_t rule = 0;
    int32_t source = 0;  // output index of the placed node the pending node is positioned from
    int32_t offset = 0;
};

struct LayoutLink {
    int32_t from = 0;
    int32_t to = 0;
    int32_t connector = 0;
    int32_t extra = 0;
    int32_t type = 0;
};

// What reading the file gave.
enum class LayoutRead {
    Read = 0,
    NotOpened = 1,      // no such file, or not readable: the run goes on with no nodes
    Short = 2,          // shorter than its header says: nothing is arranged or written
    NegativeCount = 3,  // a count below 0: nothing is arranged or written
};

class TidyformLayout {
public:
    // Reads the file's bytes (NotOpened when it cannot be opened) into `bytes`.
    static LayoutRead ReadLayoutBytes(const std::string& path, std::vector<uint8_t>* bytes);
    // Checks the counts against the size, builds the input entries and cleans the links: links
    // whose ends are not node indexes, and repeats of a from/to pair, are dropped; a link leaving a
    // decision whose type is neither 1 nor 2 becomes type 1. Nothing is kept when it fails.
    LayoutRead LoadLayout(const std::vector<uint8_t>& bytes);
    // The file at the path: ReadLayoutBytes, then LoadLayout. A file that cannot be opened leaves
    // an empty graph (no nodes, no links, window 0).
    LayoutRead ReadLayoutFile(const std::string& path);

    // The level pass with its finishing steps: every node gets its row and column.
    void AssignLevels();
    // Pulls vertical chains to the left and removes empty columns.
    void CompactColumns();

    // The rewritten file: header, output node records, link records (the links between placed
    // nodes, then zero records up to the kept link count).
    std::vector<uint8_t> LayoutBytes() const;
    // Puts LayoutBytes in the file's place through a new file beside it. FALSE when it could not be
    // written; the file is then as it was.
    BOOL WriteLayoutFile(const std::string& path) const;
    // Drops the graph and the layout.
    void FreeLayout();

    int32_t nodeCount() const { return static_cast<int32_t>(inputEntries_.size()); }
    int32_t linkCount() const { return static_cast<int32_t>(keptLinks_.size()); }
    HWND notifyWindow() const { return notify_; }
    const std::vector<LayoutEntry>& inputEntries() const { return inputEntries_; }
    const std::vector<LayoutEntry>& outputEntries() const { return outputEntries_; }
    const std::vector<LayoutLink>& keptLinks() const { return keptLinks_; }

private:
    // ---- lookups over the levelling links (from and to are input indexes) or, after the level
    // pass, over the output links (output indexes) ----
    const std::vector<LayoutLink>& currentLinks() const { return levelDone_ ? outputLinks_ : levelLinks_; }
    std::vector<int32_t> CollectRoots() const;
    void CollectPredecessors(int32_t node, std::vector<int32_t>* into) const;
    void CollectSuccessors(int32_t node, std::vector<int32_t>* into) const;
    void CollectReadyChildren(int32_t node, std::vector<int32_t>* into) const { CollectChildren(node, true, into); }
    void CollectBlockedChildren(int32_t node, std::vector<int32_t>* into) const { CollectChildren(node, false, into); }
    void CollectChildren(int32_t node, bool ready, std::vector<int32_t>* into) const;
    const LayoutLink* FindLink(int32_t from, int32_t to) const;
    int32_t FindPlacedEntryById(int32_t id) const;
    bool IsCellFree(int32_t level, int32_t position) const;
    int32_t FindEntryAt(int32_t level, int32_t position) const;
    bool IsPlaced(int32_t inputIndex) const { return FindPlacedEntryById(inputIndex + 10) >= 0; }

    void MarkBackLinks();
    void PlaceLevelItem(size_t q, int32_t level);
    void PositionReadyChildren(int32_t p, const std::vector<int32_t>& ready, std::vector<int32_t>* positions);
    int32_t FirstFreePosition(int32_t x) const;
    void MoveMarkedRoots();
    void PlaceUnlinkedNodes(int32_t first);
    std::vector<int32_t> FindColumnChain(int32_t row, int32_t column, int32_t maxLevel) const;
    int32_t ChooseChainColumn(const std::vector<int32_t>& chain) const;

    std::vector<LayoutEntry> inputEntries_;
    std::vector<LayoutLink> keptLinks_;
    std::vector<LayoutLink> levelLinks_;  // the kept links less those that close a cycle
    std::vector<LayoutEntry> outputEntries_;
    std::vector<LayoutLink> outputLinks_;
    std::vector<int32_t> outputToInput_;  // input index of each placed output entry
    HWND notify_ = 0;
    bool levelDone_ = false;
    int32_t placedCount_ = 0;

    // The level pass's queues: (input index, position), in insertion order.
    struct LevelItem {
        int32_t node;
        int32_t position;
    };
    std::vector<LevelItem> currentLevel_;
    std::vector<LevelItem> nextLevel_;
};

// Every entry whose position is at least x moves n columns right.
void ShiftPositionsFrom(std::vector<LayoutEntry>& entries, int32_t x, int32_t n);
// Every entry whose level is at least x moves n rows down.
void ShiftLevelsFrom(std::vector<LayoutEntry>& entries, int32_t x, int32_t n);
// Every entry whose position is greater than x moves n columns left.
void CloseColumn(std::vector<LayoutEntry>& entries, int32_t x, int32_t n);
