// Whatever the graph, a layered layout never puts two objects on one another: random graphs of 2 to
// 50 nodes, with and without links back, laid out as the control does a class diagram (layers top to
// bottom) and as the modeller does a state diagram (by longest path) and an activity diagram (by
// lanes), beside the hand cases that once stacked nodes. Through the control, random diagrams of
// every kind it lays out keep their objects' names off the other objects and names.
#include "flow_fixture.h"

#include "controls/flowdiagram/layout_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct GraphBox {
    int id, width, height, lane;
};

enum class LayoutKind { kClass, kState, kActivity };

// Graph node centres and the object boxes around them; every object's box is its own size.
struct LaidGraph {
    std::vector<GraphBox> boxes;
    std::vector<std::pair<int, int>> edges;
    int laneCount = 0;
};

// Lays the drawing out with cells sized as the hosts size them (1.5 and 1.4 times the largest box).
void LayOut(const LaidGraph& d, LayoutKind how, CGraph& graph) {
    int widest = 0, tallest = 0;
    for (const GraphBox& b : d.boxes) {
        widest = std::max(widest, b.width);
        tallest = std::max(tallest, b.height);
        CTNode t;
        t.id = b.id;
        t.x = 400;
        t.y = 300;
        t.lane = b.lane;
        t.layerMark = -1;
        graph.AddNode(t);
    }
    for (auto [from, to] : d.edges) graph.AddEdgeById(from, to);
    const int most = std::max(widest, tallest);
    if (how == LayoutKind::kClass) {
        graph.m_cellWidth = widest * 3 / 2;
        graph.m_cellHeight = tallest * 3 / 2;
        graph.m_step = most / 2 + most / 4;
        graph.Arrange(2);
    } else {
        graph.m_cellWidth = widest * 14 / 10;
        graph.m_cellHeight = tallest * 14 / 10;
        graph.m_step = most / 5 + most / 2;
        graph.Arrange(3, -1, how == LayoutKind::kActivity ? d.laneCount : 0);
    }
}

// Empty when no two boxes overlap and no layer holds two nodes at one place; else what is wrong.
std::string LayoutFaults(const LaidGraph& d, const CGraph& graph, bool layersRunDown) {
    std::ostringstream out;
    std::map<int, const GraphBox*> boxOf;
    for (const GraphBox& b : d.boxes) boxOf[b.id] = &b;
    std::vector<const CTNode*> real;
    for (const CTNode* n : graph.m_nodes)
        if (!n->bend) real.push_back(n);
    for (size_t i = 0; i < real.size(); ++i)
        for (size_t j = i + 1; j < real.size(); ++j) {
            const CTNode& a = *real[i];
            const CTNode& b = *real[j];
            const GraphBox& p = *boxOf[a.id];
            const GraphBox& q = *boxOf[b.id];
            const bool apartX = 2 * std::abs(a.x - b.x) >= p.width + q.width;
            const bool apartY = 2 * std::abs(a.y - b.y) >= p.height + q.height;
            if (!apartX && !apartY)
                out << "objects " << a.id << " at (" << a.x << ", " << a.y << ") and " << b.id << " at (" << b.x << ", " << b.y
                    << ") overlap; ";
        }
    std::map<std::pair<int, int>, int> places;  // (layer, place along the layer) -> node
    for (const CTNode* n : graph.m_nodes) {
        const int along = layersRunDown ? n->x : n->y;
        const auto [at, fresh] = places.emplace(std::pair{n->layer, along}, n->id);
        if (!fresh) out << "layer " << n->layer << " holds " << at->second << " and " << n->id << " at " << along << "; ";
    }
    return out.str();
}

TEST(LayoutNeverStacks, TwoSinksOfTwoSources_StandApart) {
    // 1 -> 3, 1 -> 4, 2 -> 3, 2 -> 4: the two sinks once shared one place.
    LaidGraph d;
    for (int id : {1, 2, 3, 4}) d.boxes.push_back({id, 100, 40, 0});
    d.edges = {{1, 3}, {1, 4}, {2, 3}, {2, 4}};
    for (const LayoutKind how : {LayoutKind::kClass, LayoutKind::kState}) {
        CGraph graph;
        LayOut(d, how, graph);
        EXPECT_EQ(LayoutFaults(d, graph, how == LayoutKind::kClass), "") << static_cast<int>(how);
    }
    // The control's cells of this case: the sinks are one cell height apart.
    CGraph graph;
    graph.m_cellWidth = 150;
    graph.m_cellHeight = 120;
    graph.m_step = 90;
    for (int id : {1, 2, 3, 4}) {
        CTNode t;
        t.id = id;
        graph.AddNode(t);
    }
    for (auto [from, to] : d.edges) graph.AddEdgeById(from, to);
    graph.Arrange(3);
    const CTNode& three = *graph.m_nodes.Lookup(3);
    const CTNode& four = *graph.m_nodes.Lookup(4);
    EXPECT_EQ(three.x, four.x);
    EXPECT_GE(std::abs(three.y - four.y), 120) << three.y << " " << four.y;
}

TEST(LayoutNeverStacks, ClassesOfOneLayer_StandAClassWidthApart) {
    // A general class with three specialisations below it: 160-wide boxes in one row.
    LaidGraph d;
    for (int id : {1, 2, 3, 4}) d.boxes.push_back({id, 160, 80, 0});
    d.edges = {{1, 2}, {1, 3}, {1, 4}};
    CGraph graph;
    LayOut(d, LayoutKind::kClass, graph);
    EXPECT_EQ(LayoutFaults(d, graph, true), "");
    std::vector<int> xs;
    for (int id : {2, 3, 4}) xs.push_back(graph.m_nodes.Lookup(id)->x);
    std::sort(xs.begin(), xs.end());
    EXPECT_GE(xs[1] - xs[0], 160);
    EXPECT_GE(xs[2] - xs[1], 160);
}

// 1,000 random graphs in all; each seed gives one graph and one arrangement.
TEST(LayoutNeverStacks, RandomGraphs_NoTwoObjectsOverlap) {
    int laidOut = 0;
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const LayoutKind how = static_cast<LayoutKind>(seed % 3);
        LaidGraph d;
        d.laneCount = how == LayoutKind::kActivity ? pick(0, 4) : 0;
        const int n = seed <= 30 ? 2 + static_cast<int>(seed % 4) : pick(2, 50);
        for (int i = 1; i <= n; ++i)
            d.boxes.push_back({i, how == LayoutKind::kClass ? 160 : pick(20, 200), pick(20, 200), pick(-1, d.laneCount)});
        const bool backLinks = seed % 2 == 0;
        const int links = pick(0, 2 * n);
        for (int k = 0; k < links; ++k) {
            int from = pick(1, n), to = pick(1, n);
            if (!backLinks && from > to) std::swap(from, to);
            d.edges.emplace_back(from, to);
        }
        CGraph graph;
        LayOut(d, how, graph);
        const std::string faults = LayoutFaults(d, graph, how == LayoutKind::kClass);
        ASSERT_EQ(faults, "") << "seed " << seed << ", " << n << " nodes, " << links << " links";
        ++laidOut;
    }
    EXPECT_EQ(laidOut, 1000);
}

// Graphs laid out as they always were: every node's place, layer and order, every edge and the bend
// count after the layout, folded into one number per graph, for random graphs of up to 200 nodes
// (1 to 4 links per node, links back, an end no node has, ids that meet the bend counter), laid
// out by Arrange turned and not, from a start node, by lanes and by the modeller's longest path.
TEST(LayoutAsBefore, RandomGraphs_EveryNodeStandsWhereTheLayoutAlwaysPutIt) {
    struct Case {
        unsigned seed;
        int largest;  // nodes at most
        unsigned long long digest;
    } cases[] = {
        {7, 60, 0xf9f00bb05f7b9097ull},      {28, 60, 0x86018e529dbed97aull},    {44, 60, 0x856078faa3684324ull},
        {77, 60, 0xad1eaae6822b81e2ull},     {3003, 200, 0x00e287e7c0875a93ull}, {3004, 200, 0x6cf830bfe7685f1dull},
        {3006, 200, 0xd7d5b3df386fc04aull},  {3007, 200, 0x916cf06c4dfbd5ccull}, {3010, 200, 0xe7169546bd418286ull},
        {3014, 200, 0x2eb80c1f848ec9c8ull},  {3015, 200, 0x62a477a5c042b768ull},
    };
    auto fold = [](unsigned long long h, long long v) { return (h ^ static_cast<unsigned long long>(v)) * 1099511628211ull; };
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const unsigned seed = c.seed;
        const int mode = static_cast<int>(seed % 5);
        const int n = pick(1, c.largest);
        const int lanes = mode == 3 ? pick(1, 4) : 0;
        CGraph g;
        g.m_cellWidth = pick(10, 300);
        g.m_cellHeight = pick(10, 300);
        g.m_step = pick(1, 200);
        for (int i = 1; i <= n; ++i) {
            CTNode t;
            t.id = seed % 7 == 0 ? 1990 + i : i;
            t.x = pick(0, 1000);
            t.y = pick(0, 1000);
            t.lane = pick(-1, lanes);
            t.layerMark = -1;
            g.AddNode(t);
        }
        const int links = pick(0, 4 * n);
        for (int k = 0; k < links; ++k) {
            int a = pick(1, n), b = pick(1, n);
            if (seed % 2 != 0 && a > b) std::swap(a, b);
            if (seed % 7 == 0) {
                a += 1990;
                b += 1990;
            }
            if (seed % 11 == 0 && k % 5 == 0) b = 5000;
            g.AddEdgeById(a, b);
        }
        switch (mode) {
        case 0: g.Arrange(3); break;
        case 1: g.Arrange(2); break;
        case 2: g.ComputeLayout(seed % 4 == 0 ? 2 : 3, pick(1, n + 2)); break;
        case 3: g.Arrange(seed % 4 == 0 ? 2 : 3, -1, lanes); break;
        default: g.ArrangeLayered(3, pick(-1, n), {0, 1.0f, seed % 3 == 0}); break;
        }
        unsigned long long h = 1469598103934665603ull;
        for (const CTNode* t : g.m_nodes) {
            for (long long v : {static_cast<long long>(t->id), static_cast<long long>(t->x), static_cast<long long>(t->y),
                                static_cast<long long>(t->layer), static_cast<long long>(t->order),
                                static_cast<long long>(t->savedOrder), static_cast<long long>(t->layerMark),
                                static_cast<long long>(t->bend)})
                h = fold(h, v);
            h = fold(h, static_cast<long long>(t->barycentre * 1000));
        }
        for (const CEdge* e : g.m_edges) h = fold(fold(fold(h, e->source), e->target), e->reversed);
        h = fold(h, g.m_nodes.m_bendCounter);
        EXPECT_EQ(h, c.digest) << "seed " << seed << ", mode " << mode << ", " << g.m_nodes.GetCount() << " nodes";
    }
}

}  // namespace

// ---- Through the control: objects and their names ----------------------------------------------------

namespace {

// Random diagrams of every kind the control lays out itself (class, collaboration, sequence, use
// case, component; state and activity diagrams are the host's), 2 to 200 objects named with one to
// three words or left with the shape's own name, laid out by the control: no object overlaps
// another, and no name (a text outside its object, as actors, use cases and components carry
// theirs below) lies over an object or over another name.
class LayoutNamesTest : public FlowTest, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        MakeControl();
    }
    // The shapes of the kind that a user places and the control arranges, and its link tools.
    struct KindShapes {
        int16_t kind;
        std::vector<ShapeKindFlags> shapes;
        std::vector<ShapeKindFlags> links;
    };
    // The visible texts of an object, each with its rectangle.
    static std::vector<RECT> Names(const CNode& node) {
        std::vector<RECT> names;
        for (int i = 0; i < node.m_textCount && i < kNodeTextCount; ++i) {
            const NodeText& t = node.m_texts[i];
            const std::string text = static_cast<const char*>(t.text);
            if (text.find_first_not_of(" \t\r\n") == std::string::npos || IsRectEmpty(&t.rect)) continue;
            names.push_back(t.rect);
        }
        return names;
    }
    // Empty when nothing lies over anything; else the first few faults.
    static std::string Faults(const std::vector<CNode*>& objects) {
        std::ostringstream out;
        int faults = 0;
        auto over = [](const RECT& a, const RECT& b) {
            RECT common;
            return IntersectRect(&common, &a, &b) != FALSE;
        };
        for (size_t i = 0; i < objects.size() && faults < 5; ++i)
            for (size_t j = 0; j < objects.size() && faults < 5; ++j) {
                if (i == j) continue;
                const CNode& a = *objects[i];
                const CNode& b = *objects[j];
                const std::string pair = std::to_string(a.m_id) + " \"" + static_cast<const char*>(a.m_texts[0].text) +
                                         "\" and " + std::to_string(b.m_id) + " \"" +
                                         static_cast<const char*>(b.m_texts[0].text) + "\"";
                if (i < j && over(a.m_rect, b.m_rect)) {
                    out << "objects " << pair << " overlap; ";
                    ++faults;
                }
                for (const RECT& name : Names(a)) {
                    if (over(name, b.m_rect)) {
                        out << "the name of " << pair << "'s object: (" << name.left << ", " << name.top << ", " << name.right
                            << ", " << name.bottom << ") over (" << b.m_rect.left << ", " << b.m_rect.top << ", "
                            << b.m_rect.right << ", " << b.m_rect.bottom << "); ";
                        ++faults;
                    }
                    if (i < j)
                        for (const RECT& other : Names(b))
                            if (over(name, other)) {
                                out << "the names of " << pair << " overlap; ";
                                ++faults;
                            }
                }
            }
        return out.str();
    }
};

constexpr ShapeKindFlags kUseCaseShape = 0x2;
constexpr ShapeKindFlags kPackageShape = 0x1000;
constexpr ShapeKindFlags kCollaborationObject = 0x100;
constexpr ShapeKindFlags kConditionShape = 0x10;
constexpr ShapeKindFlags kGeneralizationLink = 0x0020000000000000ull;
constexpr ShapeKindFlags kAssociationLinks[] = {0x0040000000000000ull, 0x0080000000000000ull};
constexpr ShapeKindFlags kMessageLinks[] = {0x0080000000000000ull, 0x0800000000000000ull, 0x0200000000000000ull};

// 1,000 random diagrams in all, in four runs of 250 seeds; each seed gives one diagram.
TEST_P(LayoutNamesTest, RandomDiagramsOfEveryKind_NoNameLiesOverAnObjectOrAnotherName) {
    const KindShapes kinds[] = {
        {1, {shape_kind::kClass, kPackageShape}, {kGeneralizationLink, kAssociationLinks[0], kAssociationLinks[1]}},
        {2, {kCollaborationObject, kConditionShape}, {kMessageLinks[0], kMessageLinks[1], kMessageLinks[2]}},
        {3, {shape_kind::kSequenceObject}, {kMessageLinks[1], kMessageLinks[2]}},
        {4, {kCollaborationObject, kConditionShape}, {kMessageLinks[0]}},
        {5, {shape_kind::kSequenceObject}, {kMessageLinks[1]}},
        {6, {shape_kind::kActor, kUseCaseShape, kPackageShape}, {kGeneralizationLink, kAssociationLinks[0], kAssociationLinks[1]}},
        {9,
         {0x0000020000000000ull, 0x0000040000000000ull, 0x0000080000000000ull, 0x0000100000000000ull, 0x0000200000000000ull,
          kPackageShape},
         {0x0200000000000000ull}},
    };
    const char* words[] = {"Order", "Customer", "Pay", "Invoice", "Shipping", "Warehouse", "Account", "Check",
                           "Delivery", "Stock", "Claim", "Registration", "Ledger", "Print", "Approve", "Mail"};
    int laidOut = 0;
    int16_t current = 0;
    const unsigned first = GetParam(), count = 250;
    for (unsigned seed = first; seed < first + count; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        // The kinds in turn, each for a run of seeds (a new kind builds the control's tool bars anew).
        const KindShapes& k = kinds[(seed - first) * std::size(kinds) / count];
        control->DeleteAllNodes();
        if (k.kind != current) Call(flow_dispid::DiagramInit, VTS_I2, k.kind);
        current = k.kind;
        Call(flow_dispid::EnableGrid, VTS_BOOL, seed % 4 == 0 ? TRUE : FALSE);
        // Mostly diagrams of the sizes users draw, every twentieth of 31 to 200 objects.
        const int n = seed % 20 == 0 ? pick(31, 200) : pick(2, 30);
        const bool defaultNames = seed % 3 == 0;
        std::vector<CNode*> objects;
        for (int i = 0; i < n; ++i) {
            const uint16_t command = control->FindShapeCommand(k.shapes[pick(0, static_cast<int>(k.shapes.size()) - 1)]);
            CNode* node = View()->CreateNode(command, 150 + 250 * (i % 15), 150 + 250 * (i / 15), 0, 0);
            ASSERT_NE(node, nullptr) << "seed " << seed;
            if (!defaultNames) {
                std::string name = words[pick(0, static_cast<int>(std::size(words)) - 1)];
                for (int w = pick(1, 3); w > 1; --w) name += std::string(" ") + words[pick(0, static_cast<int>(std::size(words)) - 1)];
                node->m_texts[0].text = name.c_str();
                View()->UpdateNode(node->m_id, FALSE);
            }
            objects.push_back(node);
        }
        const int links = pick(0, n <= 30 ? n + n / 2 : n);
        for (int l = 0; l < links; ++l) {
            const CNode* from = objects[pick(0, n - 1)];
            const CNode* to = objects[pick(0, n - 1)];
            if (from == to) continue;
            const POINT p = from->Centre(), q = to->Centre();
            const uint16_t command = control->FindShapeCommand(k.links[pick(0, static_cast<int>(k.links.size()) - 1)]);
            View()->CreateLink(p.x, p.y, q.x, q.y, command, FALSE, 0, 0);
        }
        Call(flow_dispid::Layout, VTS_I2 VTS_I4, static_cast<int16_t>(1 + seed % 2), 0);
        const std::string faults = Faults(objects);
        ASSERT_EQ(faults, "") << "seed " << seed << ", kind " << k.kind << ", " << n << " objects, " << links << " links";
        ++laidOut;
    }
    EXPECT_EQ(laidOut, 250);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LayoutNamesTest, ::testing::Values(1u, 251u, 501u, 751u));

}  // namespace
