// The lanes of an imported process's layout: chains of elements cut from the work graph backwards
// from its exits, ordered top to bottom by repeated weighted averaging, given columns with room for
// the links that leave them sideways, and placed cell by cell on a sparse occupancy grid.
#include "libs/processxml/import_layout_work.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace import_layout {

namespace layout_lanes_local {

class LaneBuilder {
public:
    LaneBuilder(LayoutGraph& g, int32_t container) : g_(g), a_(container) {}

    void BuildLanes() {
        const int32_t boundary = g_.Boundary();
        std::vector<int32_t> pending;
        for (int32_t l = Node(boundary).firstIn; l != kNone; l = Link(l).nextIn)
            if (Link(l).container == a_) pending.push_back(l);
        size_t sortedEnd = 0;
        for (size_t j = 0; j < pending.size(); ++j) {
            SortPending(pending, j, sortedEnd);
            int32_t e = pending[j];
            int32_t f = Link(e).source;
            const int32_t g = Node(f).lane;
            int32_t m = Link(e).target == boundary ? g : Node(Link(e).target).lane;
            if (g != kNone && m != kNone) {
                Link(e).lane = g;
                if (g == m) Link(e).kind = kSameLane; else CrossLane(e, g, m, kCrossLane);
                continue;
            }
            const auto lane = static_cast<int32_t>(g_.lanes.size());
            g_.lanes.push_back(LayoutLane{});
            g_.lanes.back().number = lane;
            if (m != kNone) CrossLane(e, lane, m, kLaneStart);
            else m = lane;
            for (;;) {
                Node(f).lane = lane;
                Link(e).lane = lane;
                if (m == lane) Link(e).kind = kInLane;
                if (Node(f).firstIn == kNone) break;
                int32_t t = kNone, chosen = kNone, predecessor = kNone, entry = kNone;
                for (int32_t o = Node(f).firstIn; o != kNone; o = Link(o).nextIn) {
                    if (Link(o).container != a_) continue;
                    const int32_t u = Link(o).source;
                    if (u == boundary || Node(u).container != a_) {
                        Link(o).kind = kEntry;
                        Link(o).lane = lane;
                        entry = o;
                    } else if (Node(u).lane != kNone) {
                        CrossLane(o, Node(u).lane, lane, kCrossLane);
                        if (chosen == kNone && Link(o).nextIn == kNone) Link(o).kind = kJoin;
                    } else if (Node(u).level < t) {
                        pending.push_back(o);
                    } else {
                        if (chosen != kNone) pending.push_back(chosen);
                        chosen = o, predecessor = u, t = Node(u).level;
                    }
                }
                if (chosen == kNone) {
                    if (entry != kNone) Link(entry).kind = kInLane;
                    break;
                }
                e = chosen, f = predecessor;
            }
        }
        int32_t highest = 1;
        for (int32_t n = 0; n < boundary; ++n)
            if (Node(n).container == a_ && Node(n).lane != kNone) Extend(Node(n).lane, Node(n).level);
        for (const LayoutLink& link : g_.links) {
            if (link.container != a_) continue;
            highest = std::max(highest, link.level);
            if (link.lane != kNone && link.kind != kJoin && link.connectorId != 0) Extend(link.lane, link.level);
        }
        for (const LayoutLane& lane : g_.lanes) highest = std::max(highest, lane.highestLevel);
        // Every level of the container has a cell, also those of the boundary links past the lanes.
        for (LayoutLane& lane : g_.lanes) lane.cells.assign(static_cast<size_t>(highest) + 1, LaneCell{});
    }

    // Up to one round per lane, each moving every lane to the weighted average of the positions of
    // the lanes it is linked with (itself with weight 1), then ordering and spacing the lanes.
    void OrderLanes() {
        const size_t n = g_.lanes.size();
        if (n == 0) return;
        // The weights by position in the lane array, row after row and each row in column order: a
        // round adds the same terms in the same order as over a full n x n table, in time and room
        // for the links alone.
        struct Weight {
            size_t row, column;
            int32_t weight;
        };
        std::vector<Weight> w;
        int64_t sum = 0;
        for (const LayoutLink& link : g_.links) {
            if (link.container != a_ || link.lane == kNone || link.otherLane == kNone) continue;
            const int32_t weight = link.kind == kCrossLane ? 1 : link.kind == kLaneStart ? 2 : link.kind == kJoin ? 5 : 0;
            if (weight == 0) continue;
            sum += 2 * weight;
            if (link.lane == link.otherLane) continue;  // a lane weighs 1 with itself, whatever links it
            w.push_back({static_cast<size_t>(link.lane), static_cast<size_t>(link.otherLane), weight});
            w.push_back({static_cast<size_t>(link.otherLane), static_cast<size_t>(link.lane), weight});
        }
        for (size_t i = 0; i < n; ++i) w.push_back({i, i, 1});
        std::sort(w.begin(), w.end(), [](const Weight& x, const Weight& y) { return x.row != y.row ? x.row < y.row : x.column < y.column; });
        size_t merged = 0;
        for (const Weight& x : w) {
            if (merged != 0 && w[merged - 1].row == x.row && w[merged - 1].column == x.column) w[merged - 1].weight += x.weight;
            else w[merged++] = x;
        }
        w.resize(merged);

        for (size_t i = 0; i < n; ++i) g_.lanes[i].position = static_cast<float>(i + 1);
        // A round reads the lanes by their places in the array only (the weights, the lane fields of
        // nodes and links and the columns all name places), never by their numbers: what it does
        // depends on the positions, cells and level ranges the places hold. Every later round
        // repeats a round exactly, each moving the lanes by the same exchanges, when the round
        // leaves every place holding what it held before; and also when it leaves the positions
        // as they were while no lane has a link leaving it sideways and every lane shares a level
        // with every other, for then the columns follow the places whichever lane stands where.
        // The exchanges of the rounds left are then made at once.
        PlaceStates before, after;
        std::vector<size_t> moved(n);
        for (size_t round = 0; round < n; ++round) {
            before.Take(g_.lanes);
            for (size_t at = 0; at < w.size();) {
                const size_t k = w[at].row;
                float total = 0;
                for (; at < w.size() && w[at].row == k; ++at) total += static_cast<float>(w[at].weight) * g_.lanes[w[at].column].position;
                g_.lanes[k].newPosition = total / static_cast<float>(sum + static_cast<int64_t>(n));
            }
            for (LayoutLane& lane : g_.lanes) lane.position = lane.newPosition;
            ComputeLaneColumns(moved);
            after.Take(g_.lanes);
            if (after == before || (after.positions == before.positions && ColumnsFollowPlaces())) {
                MoveLanes(moved, n - round - 1);
                break;
            }
        }
        std::sort(g_.lanes.begin(), g_.lanes.end(), [](const LayoutLane& x, const LayoutLane& y) { return x.number < y.number; });
    }

    void PlaceLanes() {
        Node(g_.Boundary()).track = 1;
        Node(g_.Boundary()).step = 0;
        // Each lane's nodes and links listed once, in index order, so that placing a lane reads only
        // its own rather than every node and link of the graph again.
        const size_t lanes = g_.lanes.size();
        ByLane nodes(lanes), toPlace(lanes), following(lanes);
        auto ofLane = [&](int32_t lane) { return lane >= 0 && static_cast<size_t>(lane) < lanes; };
        for (int32_t n = 0; n < g_.Boundary(); ++n)
            if (Node(n).container == a_ && ofLane(Node(n).lane)) nodes.Count(Node(n).lane);
        for (const LayoutLink& link : g_.links) {
            if (!ofLane(link.lane)) continue;
            if (link.representative != kNone) following.Count(link.lane);
            else if (link.container == a_) toPlace.Count(link.lane);
        }
        nodes.Start(), toPlace.Start(), following.Start();
        for (int32_t n = 0; n < g_.Boundary(); ++n)
            if (Node(n).container == a_ && ofLane(Node(n).lane)) nodes.Add(Node(n).lane, n);
        for (int32_t l = 0; l < static_cast<int32_t>(g_.links.size()); ++l) {
            const LayoutLink& link = Link(l);
            if (!ofLane(link.lane)) continue;
            if (link.representative != kNone) following.Add(link.lane, l);
            else if (link.container == a_) toPlace.Add(link.lane, l);
        }
        for (int32_t lane = 0; lane < static_cast<int32_t>(lanes); ++lane) PlaceLane(lane, nodes, toPlace, following);
        // What no exit leads back to (a loop without a way out) has no lane: it still gets a cell.
        for (int32_t n = 0; n < g_.Boundary(); ++n) {
            LayoutNode& node = Node(n);
            if (node.container != a_ || node.track != kNone) continue;
            node.step = std::max(node.level, 0);
            node.track = FindFreeTrack(g_, 0, node.step);
            Occupy(node.track, node.step);
        }
        // One pass: a link follows an earlier one (of a lower index), placed by then.
        for (LayoutLink& link : g_.links) {
            if (link.container != a_ || link.track != kNone) continue;
            if (link.representative != kNone) {
                link.track = Link(link.representative).track;
                link.step = Link(link.representative).step;
                continue;
            }
            link.step = std::max(link.level, 0);
            link.track = FindFreeTrack(g_, 0, link.step);
            Occupy(link.track, link.step);
        }
    }

private:
    LayoutNode& Node(int32_t i) { return g_.nodes[static_cast<size_t>(i)]; }
    LayoutLink& Link(int32_t i) { return g_.links[static_cast<size_t>(i)]; }

    // Sorts pending[j..] by level, highest first, by selection: for each position i from j on, every
    // later position p in turn is exchanged with i when its level is strictly higher. Which of equal
    // levels comes first depends on those exchanges, so they are made as written, but only where one
    // can happen: pending[j, sortedEnd) is still in order from the last sort (taking its first entry
    // leaves it so), and an entry of that part exchanges only with entries added after it.
    void SortPending(std::vector<int32_t>& pending, size_t j, size_t& sortedEnd) {
        const size_t end = pending.size();
        const size_t added = std::max(j, sortedEnd);
        sortedEnd = end;
        if (added == end) return;
        auto level = [&](size_t at) { return Link(pending[at]).level; };
        auto higher = [&](int32_t x, int32_t y) { return Link(x).level > Link(y).level; };
        if (LevelsDistinct(pending, j, end)) {
            // Distinct levels have one order only: what the exchanges would give.
            std::sort(pending.begin() + static_cast<std::ptrdiff_t>(added), pending.end(), higher);
            std::inplace_merge(pending.begin() + static_cast<std::ptrdiff_t>(j), pending.begin() + static_cast<std::ptrdiff_t>(added),
                               pending.end(), higher);
            return;
        }
        auto highestAdded = [&] {
            int32_t highest = level(added);
            for (size_t p = added + 1; p < end; ++p) highest = std::max(highest, level(p));
            return highest;
        };
        int32_t highest = highestAdded();
        for (size_t i = j; i < added; ++i) {
            if (level(i) >= highest) continue;  // no later entry is higher: nothing is exchanged
            for (size_t p = added; p < end; ++p)
                if (level(p) > level(i)) std::swap(pending[i], pending[p]);
            highest = highestAdded();
        }
        // The added part in order already makes no exchange.
        bool ordered = true;
        for (size_t p = added + 1; p < end && ordered; ++p) ordered = level(p) <= level(p - 1);
        if (ordered) return;
        for (size_t i = added; i < end; ++i)
            for (size_t p = i + 1; p < end; ++p)
                if (level(p) > level(i)) std::swap(pending[i], pending[p]);
    }

    bool LevelsDistinct(const std::vector<int32_t>& pending, size_t from, size_t end) {
        // More entries than levels between the lowest and the highest: two share one. Many links
        // at few levels are told so without sorting them.
        if (end - from < 2) return true;
        int32_t lowest = Link(pending[from]).level, highest = lowest;
        for (size_t i = from + 1; i < end; ++i) {
            lowest = std::min(lowest, Link(pending[i]).level);
            highest = std::max(highest, Link(pending[i]).level);
        }
        if (static_cast<int64_t>(highest) - lowest + 1 < static_cast<int64_t>(end - from)) return false;
        std::vector<int32_t> levels;
        levels.reserve(end - from);
        for (size_t i = from; i < end; ++i) levels.push_back(Link(pending[i]).level);
        std::sort(levels.begin(), levels.end());
        return std::adjacent_find(levels.begin(), levels.end()) == levels.end();
    }

    void CrossLane(int32_t link, int32_t lane, int32_t other, int32_t kind) {
        Link(link).lane = lane;
        Link(link).otherLane = other;
        Link(link).kind = kind;
    }

    void Extend(int32_t lane, int32_t level) {
        LayoutLane& l = g_.Lane(lane);
        l.lowestLevel = std::min(l.lowestLevel, level);
        l.highestLevel = std::max(l.highestLevel, level);
    }

    // What the lane array holds at each place, except the lanes' numbers: their positions, level
    // ranges and cells, in one block.
    struct PlaceStates {
        std::vector<float> positions;
        std::vector<int32_t> levels;
        std::vector<LaneCell> cells;
        void Take(const std::vector<LayoutLane>& lanes) {
            positions.clear(), levels.clear(), cells.clear();
            for (const LayoutLane& lane : lanes) {
                positions.push_back(lane.position);
                levels.push_back(lane.lowestLevel);
                levels.push_back(lane.highestLevel);
                levels.push_back(static_cast<int32_t>(lane.cells.size()));
                cells.insert(cells.end(), lane.cells.begin(), lane.cells.end());
            }
        }
        bool operator==(const PlaceStates& other) const {
            auto sameCell = [](const LaneCell& a, const LaneCell& b) {
                return a.left == b.left && a.right == b.right && a.neutralLeft == b.neutralLeft && a.neutralRight == b.neutralRight;
            };
            return positions == other.positions && levels == other.levels &&
                   std::equal(cells.begin(), cells.end(), other.cells.begin(), other.cells.end(), sameCell);
        }
    };

    // Whether the columns the lanes get depend on their places alone: no lane holds a link that
    // leaves it sideways (every cell empty) and the level ranges of all lanes share a level, so
    // that each lane lies right of the one before it, one column on, whichever lanes they are.
    bool ColumnsFollowPlaces() const {
        int32_t lowest = 0, highest = std::numeric_limits<int32_t>::max();
        for (const LayoutLane& lane : g_.lanes) {
            lowest = std::max(lowest, lane.lowestLevel);
            highest = std::min(highest, lane.highestLevel);
            for (const LaneCell& cell : lane.cells)
                if (cell.left != 0 || cell.right != 0 || cell.neutralLeft != 0 || cell.neutralRight != 0) return false;
        }
        return lowest <= highest;
    }

    // The lanes after `rounds` more rounds that each move the lane at place moved[i] to place i
    // (along each cycle of that exchange, `rounds` steps on), every place keeping its column and
    // position.
    void MoveLanes(const std::vector<size_t>& moved, size_t rounds) {
        const size_t n = g_.lanes.size();
        const std::vector<LayoutLane>& lanes = g_.lanes;
        std::vector<LayoutLane> placed(n);
        for (size_t i = 0; i < n; ++i) {
            placed[i].column = lanes[i].column;
            placed[i].position = lanes[i].position;
            placed[i].newPosition = lanes[i].newPosition;
        }
        std::vector<bool> seen(n, false);
        std::vector<size_t> cycle;
        for (size_t start = 0; start < n; ++start) {
            if (seen[start]) continue;
            cycle.clear();
            for (size_t at = start; !seen[at]; at = moved[at]) {
                seen[at] = true;
                cycle.push_back(at);
            }
            const size_t steps = rounds % cycle.size();
            for (size_t j = 0; j < cycle.size(); ++j) {
                LayoutLane& to = placed[cycle[j]];
                const LayoutLane& from = lanes[cycle[(j + steps) % cycle.size()]];
                to.number = from.number;
                to.lowestLevel = from.lowestLevel;
                to.highestLevel = from.highestLevel;
                to.cells = from.cells;
            }
        }
        g_.lanes = std::move(placed);
    }

    // A lane number designates the record at that position of the lane array, which this sorts by
    // position: the ordering rounds depend on that. `moved[i]`: the place the lane now at place i
    // came from.
    void ComputeLaneColumns(std::vector<size_t>& moved) {
        for (int32_t n = 0; n < g_.Boundary(); ++n) {
            const LayoutNode& node = Node(n);
            if (node.container != a_ || node.lane == kNone) continue;
            int32_t left = 0, right = 0, neutral = 0;
            for (int32_t l = node.firstOut; l != kNone; l = Link(l).nextOut) {
                const LayoutLink& link = Link(l);
                if (link.container != a_) continue;
                if ((link.kind == kCrossLane || link.kind == kJoin) && link.otherLane != kNone) {
                    if (g_.Lane(link.otherLane).position > g_.Lane(node.lane).position) ++right; else ++left;
                } else if (link.kind == kSameLane || link.kind == kEntry) {
                    ++neutral;
                }
            }
            const auto [neutralLeft, neutralRight] = neutral != 0 ? BalanceSides(left, right, neutral) : std::pair<int32_t, int32_t>{0, 0};
            g_.Cell(node.lane, node.level) = LaneCell{left, right, neutralLeft, neutralRight};
        }
        std::vector<LayoutLane>& lanes = g_.lanes;
        SortByPosition(lanes, moved);
        // A lane's column lies right of every earlier lane that shares a level with it by the links
        // both send sideways at that level: right of, at each level, the furthest right an earlier
        // lane reaches there. Columns only grow along the array.
        constexpr int32_t kNoLane = std::numeric_limits<int32_t>::min();
        size_t levels = 0;
        for (const LayoutLane& lane : lanes) levels = std::max(levels, lane.cells.size());
        std::vector<int32_t> reach(levels, kNoLane);
        int32_t running = 0;
        for (size_t i = 0; i < lanes.size(); ++i) {
            LayoutLane& lane = lanes[i];
            int32_t column = running;
            for (int32_t j = 0; j <= lane.highestLevel - lane.lowestLevel && j < static_cast<int32_t>(lane.cells.size()); ++j) {
                const int32_t leftSide = lane.cells[static_cast<size_t>(j)].left + lane.cells[static_cast<size_t>(j)].neutralLeft;
                if (leftSide > column) column = running + leftSide;
            }
            const int32_t from = std::max(lane.lowestLevel, 0);
            for (int32_t l = from; l <= lane.highestLevel; ++l) {
                const int32_t other = reach[static_cast<size_t>(l)];
                if (other == kNoLane) continue;
                const LaneCell& own = lane.cells[static_cast<size_t>(l)];
                column = std::max(column, other + own.left + own.neutralLeft + 1);
            }
            lane.column = column;
            running = column;
            for (int32_t l = from; l <= lane.highestLevel; ++l) {
                const LaneCell& own = lane.cells[static_cast<size_t>(l)];
                reach[static_cast<size_t>(l)] = std::max(reach[static_cast<size_t>(l)], column + own.right + own.neutralRight);
            }
        }
        for (LayoutLane& lane : lanes) lane.position = static_cast<float>(lane.column + 1);
    }

    // Sorts the lanes by position as the exchange sort does that, for each place in turn, exchanges
    // into it every later lane of a lower position than the one it holds. Lanes of equal position
    // end in the order those exchanges leave them, on which the columns depend. Each exchange is
    // found from a tree of the lowest position in each range, so the sort takes time for the
    // exchanges it makes (each removes an inversion) rather than for every pair of lanes.
    static void SortByPosition(std::vector<LayoutLane>& lanes, std::vector<size_t>& moved) {
        const size_t n = lanes.size();
        moved.resize(n);
        for (size_t i = 0; i < n; ++i) moved[i] = i;
        bool ordered = true;
        for (size_t i = 1; i < n && ordered; ++i) ordered = !(lanes[i].position < lanes[i - 1].position);
        if (ordered) return;
        size_t leaves = 1;
        while (leaves < n) leaves *= 2;
        constexpr float kAbove = std::numeric_limits<float>::infinity();
        std::vector<float> lowest(2 * leaves, kAbove);
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = i, lowest[leaves + i] = lanes[i].position;
        for (size_t v = leaves - 1; v >= 1; --v) lowest[v] = std::min(lowest[2 * v], lowest[2 * v + 1]);
        auto set = [&](size_t at, float position) {
            size_t v = leaves + at;
            lowest[v] = position;
            for (v /= 2; v >= 1; v /= 2) lowest[v] = std::min(lowest[2 * v], lowest[2 * v + 1]);
        };
        // The first place from `from` on whose position is below `bound`; n for none.
        auto firstBelow = [&](size_t from, float bound) {
            if (from >= n) return n;
            size_t v = leaves + from;
            if (lowest[v] < bound) return from;
            // Up while the ranges right of the path hold nothing below the bound, then down.
            for (;;) {
                while (v % 2 == 1) {
                    v /= 2;
                    if (v == 0) return n;
                }
                ++v;
                if (lowest[v] < bound) break;
            }
            while (v < leaves) v = lowest[2 * v] < bound ? 2 * v : 2 * v + 1;
            return v - leaves;
        };
        for (size_t i = 0; i + 1 < n; ++i) {
            size_t held = order[i];
            for (size_t p = firstBelow(i + 1, lanes[held].position); p < n; p = firstBelow(p + 1, lanes[held].position)) {
                std::swap(held, order[p]);
                set(p, lanes[order[p]].position);
            }
            order[i] = held;
        }
        std::vector<LayoutLane> sorted;
        sorted.reserve(n);
        for (size_t i : order) sorted.push_back(std::move(lanes[i]));
        lanes = std::move(sorted);
        moved = std::move(order);
    }

    void Occupy(int32_t track, int32_t step) { g_.occupied.Occupy(track, step); }

    // Indices grouped by lane, each group in increasing order: counted, then filled.
    class ByLane {
    public:
        explicit ByLane(size_t lanes) : start_(lanes + 1, 0) {}
        void Count(int32_t lane) { ++start_[static_cast<size_t>(lane) + 1]; }
        void Start() {
            for (size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];
            fill_.assign(start_.begin(), start_.end() - 1);
            items_.resize(start_.back());
        }
        void Add(int32_t lane, int32_t item) { items_[fill_[static_cast<size_t>(lane)]++] = item; }
        const int32_t* begin(int32_t lane) const { return items_.data() + start_[static_cast<size_t>(lane)]; }
        const int32_t* end(int32_t lane) const { return items_.data() + start_[static_cast<size_t>(lane) + 1]; }

    private:
        std::vector<size_t> start_, fill_;
        std::vector<int32_t> items_;
    };

    // The lane's nodes (of the container), its links of the container drawn on their own, and its
    // links that follow another link.
    void PlaceLane(int32_t lane, const ByLane& nodes, const ByLane& toPlace, const ByLane& following) {
        for (const int32_t* n = nodes.begin(lane); n != nodes.end(lane); ++n) {
            LayoutNode& node = Node(*n);
            if (node.track != kNone) continue;
            node.track = FindFreeTrack(g_, g_.Lane(lane).column, node.level);
            node.step = node.level;
            Occupy(node.track, node.step);
        }
        for (int pass = 0; pass < 2; ++pass)
            for (const int32_t* l = toPlace.begin(lane); l != toPlace.end(lane); ++l)
                if ((Link(*l).kind == kInLane) == (pass == 0)) PlaceLink(*l);
        for (const int32_t* l = following.begin(lane); l != following.end(lane); ++l) {
            LayoutLink& link = Link(*l);
            link.track = Link(link.representative).track;
            link.step = Link(link.representative).step;
        }
    }

    void PlaceLink(int32_t l) {
        LayoutLink& e = Link(l);
        int32_t start = g_.Lane(e.lane).column;
        switch (e.kind) {
        case kCrossLane:
            start = e.otherLane != kNone && g_.Lane(e.otherLane).column > start ? start + 1 : start - 1;
            break;
        case kJoin:
            if (e.otherLane != kNone) start = g_.Lane(e.otherLane).column;
            break;
        case kSameLane:
        case kEntry: {
            LaneCell& cell = g_.Cell(e.lane, e.level);
            if (cell.neutralRight > cell.neutralLeft) {
                start -= cell.neutralLeft;
                --cell.neutralLeft;
            } else {
                start += cell.neutralRight;
            }
            --cell.neutralRight;
            break;
        }
        default:
            break;
        }
        e.track = FindFreeTrack(g_, start, e.level);
        e.step = e.level;
        Occupy(e.track, e.step);
    }

    LayoutGraph& g_;
    int32_t a_;
};

}  // namespace layout_lanes_local

using layout_lanes_local::LaneBuilder;

std::pair<int32_t, int32_t> BalanceSides(int32_t left, int32_t right, int32_t neutral) {
    if (left > right) {
        const int32_t d = left - right;
        if (d > neutral) return {0, neutral};
        const int32_t toRight = d + (neutral - d) / 2;
        return {neutral - toRight, toRight};
    }
    const int32_t d = right - left;
    if (d > neutral) return {neutral, 0};
    const int32_t toRight = (neutral - d) / 2;
    return {neutral - toRight, toRight};
}

// Eight neighbouring tracks of a step hash to eight neighbouring slots: a search along a step and
// the cell it then takes stay in one or two cache lines.
inline size_t TrackOccupancy::SlotOf(int32_t track, int32_t step) const {
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(track) >> 3) << 32) | static_cast<uint32_t>(step);
    const auto group = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
    return (group * 8 + (static_cast<uint32_t>(track) & 7)) & (cells_.size() - 1);
}

inline TrackOccupancy::Cell* TrackOccupancy::Find(int32_t track, int32_t step) {
    if (taken_ == 0) return nullptr;
    for (size_t slot = SlotOf(track, step);; slot = (slot + 1) & (cells_.size() - 1)) {
        Cell& cell = cells_[slot];
        if (!cell.Taken()) return nullptr;
        if (cell.track == track && cell.step == step) return &cell;
    }
}

void TrackOccupancy::Grow(size_t slots) {
    std::vector<Cell> old = std::move(cells_);
    cells_.assign(slots, Cell{});
    for (const Cell& cell : old) {
        if (!cell.Taken()) continue;
        size_t slot = SlotOf(cell.track, cell.step);
        while (cells_[slot].Taken()) slot = (slot + 1) & (slots - 1);
        cells_[slot] = cell;
    }
}

// A layout's steps are its levels, below twice its nodes and links; its tracks spread about as far.
// Sixteen slots a cell leave room for every row's doubling and the rows it leaves behind.
void TrackOccupancy::Reset(size_t cells) {
    clear();
    rowLimit_ = std::max<size_t>(1024, 2 * cells + 64);
    poolLimit_ = std::max<size_t>(size_t{1} << 16, 16 * cells);
}

void TrackOccupancy::clear() {
    rows_.clear();
    pool_.clear();
    if (taken_ != 0)
        for (Cell& cell : cells_) cell.next = kFree;
    taken_ = 0;
}

inline int32_t* TrackOccupancy::Taken(int32_t track, int32_t step) {
    if (step >= 0 && static_cast<size_t>(step) < rows_.size() && track >= 0) {
        const Row& row = rows_[static_cast<size_t>(step)];
        if (static_cast<uint32_t>(track) < row.capacity) {
            int32_t* slot = &pool_[row.start + static_cast<uint32_t>(track)];
            return *slot != kFree ? slot : nullptr;
        }
        if (!row.frozen) return nullptr;
    }
    Cell* cell = Find(track, step);
    return cell ? &cell->next : nullptr;
}

int32_t* TrackOccupancy::RowSlot(int32_t track, int32_t step) {
    if (step < 0 || track < 0) return nullptr;
    if (static_cast<size_t>(step) >= rows_.size()) {
        if (static_cast<size_t>(step) >= rowLimit_) return nullptr;
        rows_.resize(static_cast<size_t>(step) + 1);
    }
    Row& row = rows_[static_cast<size_t>(step)];
    const auto at = static_cast<uint32_t>(track);
    if (at < row.capacity) return &pool_[row.start + at];
    if (row.frozen) return nullptr;
    // The row grows twice as long or long enough: where it ends the pool, in place; else moved to
    // the end of the pool, the room it leaves not used again until the next clear.
    uint32_t capacity = std::max<uint32_t>(8, 2 * row.capacity);
    while (capacity <= at) capacity *= 2;
    const bool last = row.capacity != 0 && row.start + row.capacity == pool_.size();
    const auto start = last ? row.start : static_cast<uint32_t>(pool_.size());
    if (start + static_cast<size_t>(capacity) > poolLimit_) {
        row.frozen = true;
        return nullptr;
    }
    pool_.resize(start + static_cast<size_t>(capacity), kFree);
    if (!last) std::copy(pool_.begin() + row.start, pool_.begin() + row.start + row.capacity, pool_.begin() + start);
    row.start = start;
    row.capacity = capacity;
    return &pool_[start + at];
}

void TrackOccupancy::Occupy(int32_t track, int32_t step) {
    if (Taken(track, step)) return;
    if (int32_t* slot = RowSlot(track, step)) {
        *slot = track + 1;
        return;
    }
    if (4 * (taken_ + 1) > 3 * cells_.size()) Grow(cells_.empty() ? 16 : 2 * cells_.size());
    size_t slot = SlotOf(track, step);
    while (cells_[slot].Taken()) slot = (slot + 1) & (cells_.size() - 1);
    cells_[slot] = Cell{track, step, track + 1};
    ++taken_;
}

int32_t TrackOccupancy::FirstFree(int32_t start, int32_t step) {
    int32_t track = start;
    for (int32_t* next = Taken(track, step); next; next = Taken(track, step)) track = *next;
    // Every track passed on the way is taken up to the one found.
    for (int32_t passed = start; passed != track;) {
        int32_t* next = Taken(passed, step);
        passed = *next;
        *next = track;
    }
    return track;
}

int32_t FindFreeTrack(LayoutGraph& graph, int32_t start, int32_t step) { return graph.occupied.FirstFree(std::max(start, 0), step); }

void LayOutLanes(LayoutGraph& graph, int32_t container) {
    AssignLevels(graph, container);
    graph.lanes.clear();
    graph.occupied.Reset(graph.nodes.size() + graph.links.size());
    LaneBuilder builder(graph, container);
    builder.BuildLanes();
    builder.OrderLanes();
    builder.PlaceLanes();
    graph.lanes.clear();
    graph.occupied.clear();
}

bool PlaceAtDocumentCells(LayoutGraph& graph, int32_t container, const ImportedCells& cells) {
    constexpr uint8_t kDecisionNodeKind = 8;
    std::unordered_map<int32_t, const ImportedCell*> shapeCell, phiCell;
    for (const ImportedCell& c : cells.shapes) shapeCell.try_emplace(c.id, &c);
    for (const ImportedCell& c : cells.phis) phiCell.try_emplace(c.id, &c);
    auto node = [&](int32_t n) -> LayoutNode& { return graph.nodes[static_cast<size_t>(n)]; };
    auto link = [&](int32_t l) -> LayoutLink& { return graph.links[static_cast<size_t>(l)]; };
    auto inContainer = [&](int32_t n) { return graph.IsElement(n) && node(n).container == container; };
    auto placed = [&](int32_t n) { return graph.IsElement(n) && node(n).track != kNone; };
    const int32_t boundary = graph.Boundary();
    bool any = false;
    for (int32_t n = 0; n < boundary && !any; ++n) any = inContainer(n) && shapeCell.count(node(n).elementId) != 0;
    if (!any) return false;

    graph.occupied.clear();
    int32_t bottom = 0;
    auto put = [&](int32_t n, int32_t track, int32_t step) {
        node(n).track = track;
        node(n).step = step;
        graph.occupied.Occupy(track, step);
        bottom = std::max(bottom, track);
    };
    for (int32_t n = 0; n < boundary; ++n)
        if (inContainer(n))
            if (const auto at = shapeCell.find(node(n).elementId); at != shapeCell.end()) put(n, at->second->track, at->second->step);
    // A shape the document gives no cell (a stop, a go-to) goes after a placed source, else before
    // a placed target, on the first free row from that shape's down (from the row below a decision
    // whose branch leaves at its bottom).
    auto besideNeighbour = [&](int32_t n) {
        for (int32_t l = node(n).firstIn; l != kNone; l = link(l).nextIn)
            if (link(l).container == container && placed(link(l).source)) {
                const LayoutNode& from = node(link(l).source);
                const int32_t step = from.step + 1;
                const bool below = from.kind == kDecisionNodeKind && link(l).branch == 0;
                put(n, FindFreeTrack(graph, from.track + (below ? 1 : 0), step), step);
                return true;
            }
        for (int32_t l = node(n).firstOut; l != kNone; l = link(l).nextOut)
            if (link(l).container == container && placed(link(l).target)) {
                const LayoutNode& to = node(link(l).target);
                const int32_t step = std::max(to.step - 1, 0);
                put(n, FindFreeTrack(graph, to.track, step), step);
                return true;
            }
        return false;
    };
    for (;;) {
        for (bool changed = true; changed;) {
            changed = false;
            for (int32_t n = 0; n < boundary; ++n)
                if (inContainer(n) && !placed(n) && besideNeighbour(n)) changed = true;
        }
        // A group linked with no placed shape starts in the first column below everything.
        int32_t first = kNone;
        for (int32_t n = 0; n < boundary && first == kNone; ++n)
            if (inContainer(n) && !placed(n)) first = n;
        if (first == kNone) break;
        put(first, FindFreeTrack(graph, bottom + 1, 0), 0);
    }

    // Phi boxes: in the cell given, else after the source (before the target of a link from the
    // boundary). Links without a phi draw from their ends alone; they take their source's cell.
    auto anchor = [&](const LayoutLink& e) { return placed(e.source) ? e.source : e.target; };
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < graph.links.size(); ++i) {
            LayoutLink& e = graph.links[i];
            if (e.container != container || e.representative != kNone || e.track != kNone) continue;
            const int32_t a = anchor(e);
            const auto given = e.phiId != 0 ? phiCell.find(e.connectorId) : phiCell.end();
            if (pass == 0 && given != phiCell.end()) {
                e.track = given->second->track, e.step = given->second->step;
                graph.occupied.Occupy(e.track, e.step);
            } else if (pass == 1 && e.phiId != 0 && placed(a)) {
                e.step = a == e.source ? node(a).step + 1 : std::max(node(a).step - 1, 0);
                e.track = FindFreeTrack(graph, node(a).track, e.step);
                graph.occupied.Occupy(e.track, e.step);
            } else if (pass == 2 && placed(a)) {
                e.track = node(a).track, e.step = node(a).step;
            }
        }
    graph.occupied.clear();
    return true;
}

}  // namespace import_layout
