// The layout of an imported process: the work graph's levels and cells, and the diagram records it
// writes into table 14 of the process file.
#include "libs/processxml/import_layout.h"
#include "libs/processxml/import_layout_work.h"

#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/recordfiles/process_table_file.h"
#include "shared/recordfiles/table_file.h"
#include "shared/recordfiles/tests/sysfiles_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Records = std::vector<std::vector<uint8_t>>;
using namespace import_layout;

struct Element {
    int32_t id;
    uint8_t kind;
    int32_t decisionType = 0;
    uint8_t byte650 = 0;
};
struct Connector {
    int32_t id, source, target;
    int32_t phi = 0;
    int32_t choice = 0;
};

std::vector<uint8_t> ElementRecord(const Element& e) {
    std::vector<uint8_t> r(667, 0);
    bytes::store_i32(r.data(), 4, e.id);
    bytes::store_i32(r.data(), 259, e.decisionType);
    r[350] = e.kind;
    r[650] = e.byte650;
    return r;
}

std::vector<uint8_t> LinkRecord(const Connector& c) {
    std::vector<uint8_t> r(137, 0);
    bytes::store_i32(r.data(), 0, c.id);
    bytes::store_i32(r.data(), 4, c.phi);
    bytes::store_i32(r.data(), 12, c.source);
    bytes::store_i32(r.data(), 20, c.target);
    bytes::store_i32(r.data(), 64, c.choice);
    return r;
}

// Records of one width one after another, as a table's block holds them.
struct Block {
    size_t width;
    std::vector<uint8_t> bytes;
    RecordRun Run() const { return {bytes.data(), bytes.size() / width, width}; }
};
Block ElementBlock(const std::vector<Element>& elements) {
    Block b{667, {}};
    for (const Element& e : elements) {
        const std::vector<uint8_t> r = ElementRecord(e);
        b.bytes.insert(b.bytes.end(), r.begin(), r.end());
    }
    return b;
}
Block LinkBlock(const std::vector<Connector>& connectors) {
    Block b{137, {}};
    for (const Connector& c : connectors) {
        const std::vector<uint8_t> r = LinkRecord(c);
        b.bytes.insert(b.bytes.end(), r.begin(), r.end());
    }
    return b;
}

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.write("sysfiles.dat", BuildFixtureSysFiles({{"1", 416, 1, 'c'}, {"47", 78, 2, 'c'}, {"13", 421, 1, 'p'}, {"14", 53, 40, 'd'},
                                                            {"15", 667, 4, 'p'}, {"17", 137, 4, 'p'}},
                                                           {}));
        TableFileOptions o;
        o.sysFilesPath = folder_.file("sysfiles.dat");
        tables_ = std::make_unique<CTableFile>(1252, o);
        ASSERT_EQ(tables_->loaded(), 1);
        tables_->SetOrganizationPath(folder_.file("New.org"));
        file_ = std::make_unique<ProcessTableFile>(*tables_);
    }

    void AddChoice(int32_t id, uint8_t answer) {
        std::vector<uint8_t> r(78, 0);
        bytes::store_i32(r.data(), 0, id);
        r[49] = answer;
        ASSERT_EQ(tables_->FindTable(47)->AppendRecord(r.data()), 0);
    }

    // Lays the process out through the process file; table 14's records.
    Records Layout(const std::vector<Element>& elements, const std::vector<Connector>& connectors, const ImportLayoutSwitches& switches = {}) {
        file_ = std::make_unique<ProcessTableFile>(*tables_);
        for (const Element& e : elements) EXPECT_EQ(file_->FindTable(15)->AppendRecord(ElementRecord(e).data()), 0);
        for (const Connector& c : connectors) EXPECT_EQ(file_->FindTable(17)->AppendRecord(LinkRecord(c).data()), 0);
        EXPECT_EQ(LayoutImportedProcess(*file_, switches), 0);
        const TableFileDesc& diagram = *file_->FindTable(14);
        Records out;
        const auto* data = static_cast<const uint8_t*>(GlobalLock(diagram.records()));
        for (uint32_t i = 0; i < diagram.recordCount(); ++i) out.emplace_back(data + i * 53, data + (i + 1) * 53);
        GlobalUnlock(diagram.records());
        return out;
    }

    // The graph after levels and placement, without records.
    static LayoutGraph Placed(const std::vector<Element>& elements, const std::vector<Connector>& connectors,
                              const TableFileDesc* choices = nullptr, const ImportLayoutSwitches& switches = {}) {
        const Block e = ElementBlock(elements), l = LinkBlock(connectors);
        LayoutGraph graph;
        graph.switches = switches;
        BuildLayoutGraph(graph, e.Run(), l.Run(), choices);
        LayOutLanes(graph, graph.Boundary());
        return graph;
    }

    TempFolder folder_;
    std::unique_ptr<CTableFile> tables_;
    std::unique_ptr<ProcessTableFile> file_;
};

int32_t I32(const std::vector<uint8_t>& r, size_t at) { return bytes::load_i32(r.data(), at); }

// The records of one kind byte.
Records OfKind(const Records& records, uint8_t kind) {
    Records out;
    for (size_t i = 35; i < records.size(); ++i)
        if (records[i][20] == kind) out.push_back(records[i]);
    return out;
}

TEST_F(LayoutTest, StraightChain_OneLaneOnTrackZero) {
    const LayoutGraph g = Placed({{1, 1}, {2, 1}, {3, 1}}, {{11, 1, 2}, {12, 2, 3}});
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(g.nodes[n].track, 0) << n;
        EXPECT_EQ(g.nodes[n].step, 2 + 2 * n) << n;
        EXPECT_EQ(g.nodes[n].level, 2 + 2 * n) << n;
    }
    // Connectors at steps 3 and 5, then the boundary link out of the last element and into the first.
    ASSERT_EQ(g.links.size(), 4u);
    const int expectedSteps[] = {3, 5, 1, 7};
    for (size_t l = 0; l < 4; ++l) {
        EXPECT_EQ(g.links[l].track, 0) << l;
        EXPECT_EQ(g.links[l].step, expectedSteps[l]) << l;
    }
}

// A header whose grid step is 0 (header entry 0, offset 16) puts every cell at the origin; the
// records are still written, each connector bending where it arrives.
TEST_F(LayoutTest, GridStepZero_RecordsWrittenAtTheOrigin) {
    LayoutGraph g = Placed({{1, 1}, {2, 1}, {3, 1}}, {{11, 1, 2}, {12, 2, 3}});
    std::vector<DiagramRecord> records(35, DiagramRecord(53, 0));
    bytes::store_i32(records[5].data(), 0, 68);
    bytes::store_i32(records[5].data(), 4, 40);
    EXPECT_EQ(BuildDiagramRecords(g, records), 36);
    ASSERT_EQ(records.size(), 35u + 2 + 3);
    for (size_t i = 35; i < 37; ++i) {
        EXPECT_EQ(records[i][20], 7);
        EXPECT_EQ(I32(records[i], 0), 34);
        EXPECT_EQ(I32(records[i], 8), -34);
        EXPECT_EQ(I32(records[i], 16), -34);
    }
    for (size_t i = 37; i < 40; ++i) {
        EXPECT_EQ(I32(records[i], 0), -34);
        EXPECT_EQ(I32(records[i], 4), -20);
    }
}

TEST_F(LayoutTest, StraightChain_RecordsOnAGridOf136_ShiftedDown23) {
    const Records r = Layout({{1, 1}, {2, 1}, {3, 1}}, {{11, 1, 2}, {12, 2, 3}});
    ASSERT_EQ(r.size(), 35u + 2 + 3);
    EXPECT_EQ(I32(r[0], 16), 136);
    EXPECT_EQ(r[0][22], 1);
    EXPECT_EQ(file_->FindTable(14)->lastConnectorIndex, 36);
    // Connectors first: kind 7, ids 134 and 135, from the right middle of one task to the left middle
    // of the next.
    const int32_t connectorX1[] = {374, 646}, connectorX2[] = {578, 850};
    for (size_t i = 0; i < 2; ++i) {
        const auto& c = r[35 + i];
        EXPECT_EQ(c[20], 7);
        EXPECT_EQ(I32(c, 27), 134 + static_cast<int32_t>(i));
        EXPECT_EQ(I32(c, 31), 11 + static_cast<int32_t>(i));
        EXPECT_EQ(I32(c, 0), connectorX1[i]);
        EXPECT_EQ(I32(c, 4), 68 + 23);
        EXPECT_EQ(I32(c, 8), connectorX2[i]);
        EXPECT_EQ(I32(c, 12), 68 + 23);
    }
    // Shapes: tasks of 68 x 40 centred in cells 2, 4 and 6 of track 0.
    for (size_t i = 0; i < 3; ++i) {
        const auto& s = r[37 + i];
        EXPECT_EQ(s[20], 1);
        EXPECT_EQ(I32(s, 27), 1000 + static_cast<int32_t>(i));
        EXPECT_EQ(I32(s, 31), static_cast<int32_t>(i) + 1);
        EXPECT_EQ(I32(s, 0), 136 * (2 + 2 * static_cast<int32_t>(i)) + 34);
        EXPECT_EQ(I32(s, 4), 48 + 23);
        EXPECT_EQ(I32(s, 8) - I32(s, 0), 68);
        EXPECT_EQ(I32(s, 12) - I32(s, 4), 40);
    }
}

TEST_F(LayoutTest, HeaderEntries_SizesAndColoursOfTheKinds) {
    const Records r = Layout({}, {});
    ASSERT_EQ(r.size(), 35u);
    struct Entry {
        int entry;
        int32_t width, height;
        uint32_t colour;
    };
    const Entry entries[] = {{3, 50, 50, 0xFF0000}, {5, 68, 40, 0x808000}, {9, 28, 0, 0xC08000}, {15, 68, 30, 0xAAAAAA},
                             {21, 34, 34, 0x00FFFF}, {23, 50, 40, 0x0000FF}, {25, 25, 25, 0x400080}, {27, 60, 60, 0xAAFFFF}};
    for (const Entry& e : entries) {
        EXPECT_EQ(I32(r[e.entry], 0), e.width) << e.entry;
        EXPECT_EQ(I32(r[e.entry], 4), e.height) << e.entry;
        EXPECT_EQ(bytes::load_u32(r[e.entry].data(), 35), e.colour) << e.entry;
    }
    for (int zero : {18, 19, 20}) EXPECT_EQ(r[zero], std::vector<uint8_t>(53, 0)) << zero;
}

TEST_F(LayoutTest, ProcessWithoutConnectors_EveryElementOnLevelTwo_OneShapeEach) {
    const LayoutGraph g = Placed({{1, 1}, {2, 11}, {3, 8}}, {});
    for (int n = 0; n < 3; ++n) EXPECT_EQ(g.nodes[n].level, 2) << n;
    const Records r = Layout({{1, 1}, {2, 11}, {3, 8}}, {});
    ASSERT_EQ(r.size(), 35u + 3);
    EXPECT_EQ(r[35][20], 1);
    EXPECT_EQ(r[36][20], 11);
    EXPECT_EQ(r[37][20], 8);
    EXPECT_EQ(file_->FindTable(14)->lastConnectorIndex, 34);
}

TEST_F(LayoutTest, ConnectorCarryingAPhi_TwoSegmentsAndOnePhiBox) {
    const Records r = Layout({{1, 1}, {2, 1}}, {{11, 1, 2, 7}});
    ASSERT_EQ(r.size(), 35u + 2 + 2 + 1);
    EXPECT_EQ(OfKind(r, 7).size(), 2u);
    const Records phis = OfKind(r, 6);
    ASSERT_EQ(phis.size(), 1u);
    const auto& box = phis[0];
    EXPECT_EQ(I32(box, 8) - I32(box, 0), 28);
    EXPECT_EQ(I32(box, 12) - I32(box, 4), 28);
    // In the connector's cell, step 3 of track 0.
    EXPECT_EQ(I32(box, 0), 3 * 136 + 54);
    EXPECT_EQ(I32(box, 4), 54 + 23);
    EXPECT_EQ(I32(box, 31), 7);
    // Segment into the box's left side from the source, out of its right side to the target.
    const Records segments = OfKind(r, 7);
    EXPECT_EQ(I32(segments[0], 0), 3 * 136 + 82);
    EXPECT_EQ(I32(segments[1], 8), 3 * 136 + 54);
}

TEST_F(LayoutTest, TaskWithThreeOutgoingConnectors_DeparturesSpreadDown) {
    const Records r = Layout({{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {{11, 1, 2}, {12, 1, 3}, {13, 1, 4}});
    const Records connectors = OfKind(r, 7);
    ASSERT_EQ(connectors.size(), 3u);
    const Records shapes = OfKind(r, 1);
    ASSERT_EQ(shapes.size(), 4u);
    const int32_t middle = (I32(shapes[0], 4) + I32(shapes[0], 12)) / 2;
    const int32_t shifts[] = {-1, 6, 14};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(I32(connectors[i], 31), 11 + static_cast<int32_t>(i));
        EXPECT_EQ(I32(connectors[i], 4) - middle, shifts[i]) << i;
    }
}

TEST_F(LayoutTest, BooleanDecision_BranchOfAnswerZeroLeavesAtTheBottom_OneAtTheRight) {
    AddChoice(5, 0);
    AddChoice(6, 1);
    const Records r = Layout({{1, 8, 2}, {2, 1}, {3, 1}}, {{11, 1, 2, 0, 5}, {12, 1, 3, 0, 6}});
    const Records decisions = OfKind(r, 8);
    ASSERT_EQ(decisions.size(), 1u);
    const int32_t x1 = I32(decisions[0], 0), y1 = I32(decisions[0], 4);
    const Records connectors = OfKind(r, 7);
    ASSERT_EQ(connectors.size(), 2u);
    EXPECT_EQ(I32(connectors[0], 0) - x1, 25);
    EXPECT_EQ(I32(connectors[0], 4) - y1, 50);
    EXPECT_EQ(I32(connectors[1], 0) - x1, 50);
    EXPECT_EQ(I32(connectors[1], 4) - y1, 25);
    // A choice id that table 47 lacks counts as answer 1, and so does every choice without table 47.
    for (const TableFileDesc* choices : {static_cast<const TableFileDesc*>(tables_->FindTable(47)), static_cast<const TableFileDesc*>(nullptr)}) {
        const LayoutGraph g = Placed({{1, 8, 2}, {2, 1}, {3, 1}}, {{11, 1, 2, 0, 5}, {12, 1, 3, 0, 99}}, choices);
        std::map<int32_t, uint8_t> branchOf;
        for (const LayoutLink& l : g.links)
            if (l.connectorId != 0) branchOf[l.connectorId] = l.branch;
        EXPECT_EQ(branchOf[11], choices ? 0 : 1);
        EXPECT_EQ(branchOf[12], 1);
    }
}

TEST_F(LayoutTest, TwoConnectorsOfOnePhi_OneFollowsTheOther) {
    const LayoutGraph g = Placed({{1, 1}, {2, 1}, {3, 1}}, {{11, 1, 2, 7}, {12, 1, 3, 7}});
    EXPECT_EQ(g.nodes[0].outDegree, 1);
    EXPECT_EQ(g.links[1].representative, 0);
    EXPECT_EQ(g.links[1].track, g.links[0].track);
    EXPECT_EQ(g.links[1].step, g.links[0].step);
}

// The workflow-definition import's three switches, each against the XML import's layout: links of
// one phi on the two branches of a Boolean decision share a route; a choice's leaving ends spread;
// a task's diagram record takes the byte 650 of its element record in its byte 47.
TEST_F(LayoutTest, ImportSwitches_EachChangesItsOwnPointOnly) {
    AddChoice(5, 0);
    AddChoice(6, 1);
    const std::vector<Element> decision = {{1, 8, 2}, {2, 1}, {3, 1}};
    const std::vector<Connector> branches = {{11, 1, 2, 7, 5}, {12, 1, 3, 7, 6}};
    ImportLayoutSwitches share;
    share.shareAcrossBranches = true;
    EXPECT_EQ(Placed(decision, branches, tables_->FindTable(47)).links[1].representative, kNone);
    EXPECT_EQ(Placed(decision, branches, tables_->FindTable(47), share).links[1].representative, 0);

    const std::vector<Element> choice = {{1, 12}, {2, 1}, {3, 1}, {4, 1}};
    const std::vector<Connector> leaving = {{11, 1, 2}, {12, 1, 3}, {13, 1, 4}};
    ImportLayoutSwitches spread;
    spread.spreadChoiceEnds = true;
    const auto departures = [](const Records& r) {
        std::vector<int32_t> y;
        for (const auto& c : OfKind(r, 7)) y.push_back(I32(c, 4));
        return y;
    };
    const std::vector<int32_t> together = departures(Layout(choice, leaving));
    ASSERT_EQ(together.size(), 3u);
    EXPECT_EQ(together[0], together[2]);
    const std::vector<int32_t> apart = departures(Layout(choice, leaving, spread));
    ASSERT_EQ(apart.size(), 3u);
    EXPECT_EQ(apart[1] - apart[0], 7);
    EXPECT_EQ(apart[2] - apart[1], 8);

    const std::vector<Element> tasks = {{1, 1, 0, 1}, {2, 1, 0, 0}, {3, 1, 0, 4}};
    const std::vector<Connector> chain = {{11, 1, 2}, {12, 2, 3}};
    ImportLayoutSwitches byte;
    byte.taskByteFromElement = true;
    for (const auto& [switches, expected] : {std::pair{ImportLayoutSwitches{}, std::vector<int>{0, 0, 0}},
                                             std::pair{byte, std::vector<int>{1, 0, 4}}}) {
        std::vector<int> got;
        for (const auto& shape : OfKind(Layout(tasks, chain, switches), 1)) got.push_back(shape[47]);
        EXPECT_EQ(got, expected) << switches.taskByteFromElement;
    }
}

TEST_F(LayoutTest, BalanceSides_Table) {
    struct Case {
        int32_t left, right, neutral, toLeft, toRight;
    };
    const Case cases[] = {{3, 0, 2, 0, 2}, {3, 1, 4, 1, 3}, {0, 3, 2, 2, 0}, {1, 2, 3, 2, 1}, {0, 0, 1, 1, 0}};
    for (const Case& c : cases) {
        const auto [l, r] = BalanceSides(c.left, c.right, c.neutral);
        EXPECT_EQ(l, c.toLeft) << c.left << " " << c.right << " " << c.neutral;
        EXPECT_EQ(r, c.toRight) << c.left << " " << c.right << " " << c.neutral;
    }
}

// Cells far off (negative, past the rows a layout of ten cells gets, or so far along a step that
// its row would outgrow the room) are answered alike with those near: the lowest free track from
// the start, across taken runs that pass from near cells to far ones.
TEST_F(LayoutTest, TrackOccupancy_FirstFreeAcrossNearAndFarCells_Table) {
    struct Taken {
        int32_t from, to, step;  // tracks [from, to] of the step
    };
    struct Ask {
        int32_t start, step, expected;
    };
    const Taken taken[] = {{0, 4, 3},           {6, 6, 3},       {3, 3, 1},         {70000, 70000, 1}, {4, 9, 1},
                           {100000, 100001, 2}, {0, 1, 5000},    {-3, -2, 0},       {0, 0, -4},        {2147483600, 2147483600, 7},
                           {5, 5, 1023},        {5, 5, 1024}};
    const Ask asks[] = {{0, 3, 5},      {2, 3, 5},         {5, 3, 5},    {3, 1, 10},   {70000, 1, 70001}, {0, 1, 0},
                        {100000, 2, 100002}, {0, 2, 0},    {0, 5000, 2}, {1, 5000, 2}, {-3, 0, -1},        {0, 0, 0},
                        {0, -4, 1},     {2147483600, 7, 2147483601}, {5, 1023, 6}, {5, 1024, 6}, {4, 1024, 4}};
    TrackOccupancy occupied;
    occupied.Reset(10);
    for (const Taken& t : taken)
        for (int32_t track = t.from; track <= t.to; ++track) occupied.Occupy(track, t.step);
    for (const Ask& a : asks) EXPECT_EQ(occupied.FirstFree(a.start, a.step), a.expected) << a.start << " " << a.step;
    // A taken run passed once is passed again at once, and stays taken.
    for (const Ask& a : asks) EXPECT_EQ(occupied.FirstFree(a.start, a.step), a.expected) << a.start << " " << a.step;
    occupied.clear();
    for (const Ask& a : asks) EXPECT_EQ(occupied.FirstFree(a.start, a.step), a.start) << a.start << " " << a.step;
    occupied.Occupy(70000, 1);
    occupied.Occupy(70001, 1);
    EXPECT_EQ(occupied.FirstFree(70000, 1), 70002);
}

bool Overlap(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return I32(a, 0) < I32(b, 8) && I32(b, 0) < I32(a, 8) && I32(a, 4) < I32(b, 12) && I32(b, 4) < I32(a, 12);
}

void ExpectNoOverlappingShapes(const Records& r) {
    Records shapes;
    for (size_t i = 35; i < r.size(); ++i)
        if (r[i][20] != 7 && r[i][20] != 6) shapes.push_back(r[i]);
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = i + 1; j < shapes.size(); ++j) EXPECT_FALSE(Overlap(shapes[i], shapes[j])) << I32(shapes[i], 27) << " " << I32(shapes[j], 27);
}

TEST_F(LayoutTest, BranchesAndJoins_NoShapesOverlap) {
    const Records r = Layout({{1, 1}, {2, 8, 3}, {3, 1}, {4, 1}, {5, 5}, {6, 1}, {7, 11}, {8, 3}},
                             {{11, 1, 2}, {12, 2, 3}, {13, 2, 4}, {14, 3, 6}, {15, 4, 6}, {16, 5, 6}, {17, 6, 7}, {18, 2, 8}, {19, 1, 6}});
    EXPECT_EQ(OfKind(r, 7).size(), 9u);
    ExpectNoOverlappingShapes(r);
}

// Elements on a loop (the user skipped the loop check) and a node with more than fifty links still
// get a level and a cell of their own.
TEST_F(LayoutTest, LoopAndManyLinks_EveryNodeLevelledAndPlaced) {
    const LayoutGraph loop = Placed({{1, 1}, {2, 1}, {3, 1}}, {{11, 1, 2}, {12, 2, 3}, {13, 3, 2}});
    for (const LayoutNode& n : loop.nodes) {
        EXPECT_GE(n.level, 0);
        EXPECT_GE(n.track, 0);
    }
    for (const LayoutLink& l : loop.links) EXPECT_GE(l.level, 0);
    const Records loopRecords = Layout({{1, 1}, {2, 1}, {3, 1}}, {{11, 1, 2}, {12, 2, 3}, {13, 3, 2}});
    ExpectNoOverlappingShapes(loopRecords);

    std::vector<Element> elements{{1, 1}};
    std::vector<Connector> fan;
    for (int32_t i = 2; i <= 56; ++i) {
        elements.push_back({i, 1});
        fan.push_back({100 + i, 1, i});
    }
    elements.push_back({57, 1});
    fan.push_back({200, 56, 57});
    const LayoutGraph many = Placed(elements, fan);
    for (const LayoutNode& n : many.nodes) {
        EXPECT_GE(n.level, 0);
        EXPECT_GE(n.track, 0);
    }
    EXPECT_GT(many.nodes[56].level, many.nodes[55].level);
}

// Cells a document gives: each shape stays in its own (two in one cell too), a stop before the shape
// it leads to, a go-to after its source on the first free row down (from the row below a decision
// whose branch leaves at the bottom), a group linked with no placed
// shape in the first column below everything; a phi box in its cell given, else after its source.
// Without a cell for any shape of the process, nothing is placed and the lanes lay it out.
TEST_F(LayoutTest, DocumentCells_ShapesStayInThem_TheOthersBesideTheShapesTheyAreLinkedWith) {
    const std::vector<Element> elements = {{1, 1}, {2, 11}, {3, 1}, {4, 10}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 8, 2}, {10, 10}, {11, 10}};
    const std::vector<Connector> connectors = {{21, 2, 1}, {22, 1, 3, 9}, {23, 3, 4}, {24, 6, 7, 8}, {25, 9, 10, 0, 31}, {26, 9, 11, 0, 32}};
    AddChoice(31, 0);
    AddChoice(32, 1);
    ImportedCells cells;
    cells.shapes = {{1, 4, 1}, {3, 6, 1}, {5, 7, 1}, {8, 6, 1}, {9, 9, 1}, {99, 0, 0}};
    cells.phis = {{22, 5, 0}};
    const Block e = ElementBlock(elements), l = LinkBlock(connectors);
    LayoutGraph graph;
    BuildLayoutGraph(graph, e.Run(), l.Run(), tables_->FindTable(47));
    ASSERT_TRUE(PlaceAtDocumentCells(graph, graph.Boundary(), cells));

    struct Cell {
        const char* what;
        int32_t id, track, step;
    } shapes[] = {
        {"task in its cell", 1, 1, 4},
        {"start stop before its target", 2, 1, 3},
        {"task in its cell", 3, 1, 6},
        {"go-to after its source, the row below taken", 4, 2, 7},
        {"task in its cell", 5, 1, 7},
        {"group linked with nothing placed: first column below", 6, 3, 0},
        {"after its source in that group", 7, 3, 1},
        {"task sharing a cell", 8, 1, 6},
        {"Boolean decision in its cell", 9, 1, 9},
        {"go-to of the branch leaving at the bottom: from the row below", 10, 2, 10},
        {"go-to of the branch leaving at the right", 11, 1, 10},
    };
    for (const Cell& c : shapes) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.id));
        const auto node = std::find_if(graph.nodes.begin(), graph.nodes.end(), [&](const LayoutNode& n) { return n.elementId == c.id; });
        ASSERT_NE(node, graph.nodes.end());
        EXPECT_EQ(node->track, c.track);
        EXPECT_EQ(node->step, c.step);
    }
    Cell phis[] = {{"phi box in its cell", 22, 0, 5}, {"phi box without a cell after its source", 24, 4, 1}};
    for (const Cell& c : phis) {
        SCOPED_TRACE(c.what);
        const auto link = std::find_if(graph.links.begin(), graph.links.end(), [&](const LayoutLink& x) { return x.connectorId == c.id; });
        ASSERT_NE(link, graph.links.end());
        EXPECT_EQ(link->track, c.track);
        EXPECT_EQ(link->step, c.step);
    }

    LayoutGraph unplaced;
    BuildLayoutGraph(unplaced, e.Run(), l.Run(), nullptr);
    ImportedCells none;
    none.shapes = {{99, 1, 1}};
    EXPECT_FALSE(PlaceAtDocumentCells(unplaced, unplaced.Boundary(), none));
    for (const LayoutNode& n : unplaced.nodes) EXPECT_EQ(n.track, kNone);
}

// Task 1 and `leaves` tasks that each start on their own and lead into it (connectors from 100 on);
// with `tail`, task 2 stands between the last of them and task 1. Each element's (level, track,
// step) by its id.
std::map<int32_t, std::vector<int32_t>> TasksIntoOne(int leaves, bool tail) {
    std::vector<Element> elements{{1, 1}};
    std::vector<Connector> connectors;
    int32_t id = 2, link = 100;
    if (tail) elements.push_back({id++, 1});
    for (int i = 0; i < leaves; ++i) {
        elements.push_back({id, 1});
        connectors.push_back({link++, id, tail && i == leaves - 1 ? 2 : 1});
        ++id;
    }
    if (tail) connectors.push_back({link++, 2, 1});
    const Block e = ElementBlock(elements), l = LinkBlock(connectors);
    LayoutGraph graph;
    BuildLayoutGraph(graph, e.Run(), l.Run(), nullptr);
    LayOutLanes(graph, graph.Boundary());
    std::map<int32_t, std::vector<int32_t>> placed;
    for (const LayoutNode& n : graph.nodes)
        if (n.elementId != 0) placed[n.elementId] = {n.level, n.track, n.step};
    return placed;
}

// Five tasks that each start on their own, into one: a lane each, the last of them in the lane of the
// task they lead into; the lanes stand in the order the rounds of averaging (one per lane) leave.
TEST_F(LayoutTest, TasksEachStartingOnTheirOwnIntoOne_ALaneEachInTheOrderOfTheRounds) {
    const std::map<int32_t, std::vector<int32_t>> expected = {
        {1, {4, 0, 4}}, {2, {2, 1, 2}}, {3, {2, 2, 2}}, {4, {2, 3, 2}}, {5, {2, 4, 2}}, {6, {2, 0, 2}}};
    EXPECT_EQ(TasksIntoOne(5, false), expected);
}

// Sixty tasks that each start on their own: the levels follow the boundary's first fifty links only,
// and the rest take theirs in turn, the highest levelled predecessor first, then in element order:
// the task they lead into (1) first, after the fifty; then task 2, whose only predecessor, the last
// of the sixty, has no level yet, at the first level, with the tasks left.
TEST_F(LayoutTest, SixtyTasksEachStartingOnTheirOwn_ThoseBeyondTheFiftiethLinkTakeTheirLevelsInTurn) {
    const auto placed = TasksIntoOne(60, true);
    EXPECT_EQ(placed.at(1), (std::vector<int32_t>{4, 0, 4}));
    EXPECT_EQ(placed.at(2), (std::vector<int32_t>{2, 0, 2}));
    for (int32_t id = 3; id <= 61; ++id) EXPECT_EQ(placed.at(id), (std::vector<int32_t>{2, id - 1, 2})) << id;
    EXPECT_EQ(placed.at(62), (std::vector<int32_t>{2, 1, 2}));
}

}  // namespace
