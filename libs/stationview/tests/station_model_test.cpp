// The process model and the derivation of stations, dockets and routes, from records alone.
#include "station_source_builder.h"

#include "libs/stationview/station_model.h"

#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/slot_pool.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Small processes are built in memory with the source builder, run through a station model, and
// the resulting stations, routes and grid cells are compared with expected values. Derived takes a
// model through building, go-to pairing and station derivation in that order; tests about the
// process model or its grids alone stop after the build. Routes and StationNames turn the model's
// objects into plain values, so one comparison covers a whole result including its order. The
// first test stands apart and checks the merging of port states without a model.
constexpr uint8_t kTask = 1, kDecision = 8, kGoTo = 10;

// Initial -> A; A -> decision D by a connector with docket phi P; D -> B (key 3), D -> C (key 5),
// both carrying P as well. Drawn: A (0,0), P (0,1), D (0,2), P (0,3) and (2,3), B (0,4), C (2,4).
StationSourceBuilder DecisionProcess() {
    StationSourceBuilder b;
    // Connector arguments are id, from, to, phi use, state key, phi row, phi column. So (2, 2, 3,
    // 10, 3, 0, 3) runs from element 2 to element 3 with phi use 10 in state 3, drawn at (0, 3).
    b.element(1, "Scan", kTask, 0, 0)
        .element(2, "Approved?", kDecision, 0, 2)
        .element(3, "Archive", kTask, 0, 4)
        .element(4, "Return", kTask, 2, 4)
        .phiUse(10, 100, "Invoice", "00", true)
        .connector(1, 1, 2, 10, 0, 0, 1)
        .connector(2, 2, 3, 10, 3, 0, 3)
        .connector(3, 2, 4, 10, 5, 2, 3);
    return b;
}

using RouteRow = std::tuple<std::string, std::string, std::string, std::string, bool>;

// A null station or docket becomes "-", so a route that begins at the start or has no next station
// can be written in an expected row like any other.
std::vector<RouteRow> Routes(const CStationModel& model) {
    std::vector<RouteRow> rows;
    for (const auto& r : model.routes)
        rows.emplace_back(r->sourceStation != nullptr ? r->sourceStation->name : "-",
                          r->nextStation != nullptr ? r->nextStation->name : "-", r->docket != nullptr ? r->docket->state : "-",
                          r->docket != nullptr ? r->docket->docketClass.Text() : "-", r->loop);
    return rows;
}

std::vector<std::string> StationNames(const CStationModel& model) {
    std::vector<std::string> names;
    for (const auto& s : model.stations) names.push_back(s->name);
    return names;
}

// The caller owns the model and gets the same one back, filled. The order matters: pairing works
// on the elements that the build creates, and the derivation follows the pairing.
CStationModel& Derived(CStationModel& model, const ProcessSource& source) {
    model.BuildMainModel(7, source);
    model.PairGoToElements();
    model.DeriveStations();
    return model;
}

TEST(MergePortStatesTest, TheTableOfPortStates) {
    // A 0 wins from either place, 6 beats 7 and 9 beats 6 in both orders. Between 7 and 9 the
    // later port decides: {9, 7} gives 7, {7, 9} gives 9. No ports at all, or a lone 5, give 8.
    struct Case {
        std::vector<uint8_t> ports;
        uint8_t merged;
    } cases[] = {{{6, 0}, 0}, {{0, 9}, 0}, {{6, 7}, 6}, {{9, 6}, 9}, {{6, 9}, 9}, {{9, 7}, 7},
                 {{7, 9}, 9}, {{7, 6}, 6}, {{}, 8},    {{5}, 8},     {{7}, 7}};
    for (const Case& c : cases) {
        // The states are widened to int because bytes would be printed as characters. In the empty
        // case data() may be null, so the count of 0 has to be enough for the function.
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.ports.begin(), c.ports.end())));
        EXPECT_EQ(MergePortStates(c.ports.data(), static_cast<int32_t>(c.ports.size())), c.merged);
    }
}

TEST(StationDerivationTest, ADecisionGivesEachBranchItsStateAfterTheDocketsStation) {
    CStationModel model;
    Derived(model, DecisionProcess().build());
    // The decision is passed through: it gets no station, and the routes below run from Scan
    // straight to each branch.
    EXPECT_EQ(StationNames(model), (std::vector<std::string>{"Scan", "Archive", "Return"}));
    // The state text comes from the key on the branch's own connector, 3 or 5, not from the 0 on
    // the one into the decision. The suffix "00" does not show in the class text, while "A1" does
    // in the test with Mail.
    EXPECT_EQ(Routes(model), (std::vector<RouteRow>{{"Scan", "Archive", "State3", "Invoice", false},
                                                    {"Scan", "Return", "State5", "Invoice", false}}));
    // Stations at their tasks' cells; the two dockets of the one drawn phi side by side in its row.
    const auto cellOf = [&](const CKitElement* e) {
        // An element without a cell gives (-1, -1), which equals none of the expected cells, so a
        // missing node fails the comparison instead of crashing the test.
        const CKitCell* c = model.derivedGrid->FindCellByElement(e);
        return c != nullptr ? std::make_pair(c->row, c->column) : std::make_pair(-1, -1);
    };
    EXPECT_EQ(cellOf(model.stations[0].get()), std::make_pair(0, 0));
    EXPECT_EQ(cellOf(model.stations[2].get()), std::make_pair(2, 4));
    EXPECT_EQ(cellOf(model.dockets[0].get()), std::make_pair(0, 1));
    EXPECT_EQ(cellOf(model.dockets[1].get()), std::make_pair(0, 2));
    // Each route: station to docket, docket to next station.
    EXPECT_EQ(model.derivedGrid->links()->count(), 4);
}

// The derived diagram is shown at once, and stays when no arranged layout comes back: each route
// segment runs through its cells from side to side, as the arranged one does, never along the
// cells' top edges.
TEST(StationDerivationTest, EveryRouteSegmentRunsThroughItsCellsAsSoonAsDerived) {
    CStationModel model;
    Derived(model, DecisionProcess().build());
    // Asserted rather than expected, since with an empty list the loop below would check nothing
    // and still pass.
    ASSERT_EQ(model.derivedGrid->links()->count(), 4);
    const CSlotList* links = model.derivedGrid->links();
    for (int32_t i = 0; i < links->count(); ++i) {
        const auto* link = static_cast<const CKitLink*>(links->SlotListGetAt(i));
        SCOPED_TRACE(std::to_string(link->from->row) + "," + std::to_string(link->from->column) + " -> " +
                     std::to_string(link->to->row) + "," + std::to_string(link->to->column));
        // Row r covers r to r + 1. A link leaving a cell in row 2 must start strictly between 2
        // and 3; exactly 2 would be the top edge and fails.
        EXPECT_GT(link->fromRow, static_cast<float>(link->from->row));
        EXPECT_LT(link->fromRow, static_cast<float>(link->from->row + 1));
        EXPECT_GT(link->toRow, static_cast<float>(link->to->row));
        EXPECT_LT(link->toRow, static_cast<float>(link->to->row + 1));
        // Columns are bounded on one side only. For a link from column 0 to column 1 the start
        // must lie right of 0 and the end left of 2, which leaves the exact point on each side
        // open.
        EXPECT_GT(link->fromColumn, static_cast<float>(link->from->column)) << "leaves from its source's side";
        EXPECT_LT(link->toColumn, static_cast<float>(link->to->column + 1)) << "arrives at its target's side";
    }
}

TEST(StationDerivationTest, WithoutDocketPhisThereAreNoStationsDocketsOrRoutes) {
    StationSourceBuilder b;
    b.element(1, "Scan", kTask, 0, 0)
        .element(2, "File", kTask, 0, 2)
        .phiUse(10, 100, "Note", "", false)  // no phi type: no docket class
        .connector(1, 1, 2, 10, 0, 0, 1);
    CStationModel model;
    Derived(model, b.build());
    // Two tasks joined by a connector are not enough: stations come from dockets, and a phi
    // without a docket class gives none.
    EXPECT_TRUE(model.stations.empty());
    EXPECT_TRUE(model.dockets.empty());
    EXPECT_TRUE(model.routes.empty());
}

TEST(StationDerivationTest, ARouteFromTheStartHasNoSourceStation) {
    StationSourceBuilder b;
    // From number 0 matches no element record and means the start of the process.
    b.element(1, "Scan", kTask, 0, 2).phiUse(10, 100, "Mail", "A1", true).connector(1, 0, 1, 10, 0, 0, 1);
    CStationModel model;
    Derived(model, b.build());
    // State key 0 is shown as "0", without the "State" prefix that keys 3 and 5 get. The class
    // text is the name followed by the suffix, "Mail" and "A1".
    EXPECT_EQ(Routes(model), (std::vector<RouteRow>{{"-", "Scan", "0", "MailA1", false}}));
}

TEST(StationDerivationTest, DerivingTwiceGivesTheSameResult) {
    CStationModel model;
    Derived(model, DecisionProcess().build());
    // These are copies made of strings, so they stay comparable even if the second derivation
    // replaces the objects they were read from.
    const auto first = Routes(model);
    const auto stations = StationNames(model);
    const int32_t links = model.derivedGrid->links()->count();
    // Only the derivation is repeated, on a model that still holds its first result. Adding to
    // that result instead of replacing it would double the routes and links.
    model.DeriveStations();
    EXPECT_EQ(Routes(model), first);
    EXPECT_EQ(StationNames(model), stations);
    EXPECT_EQ(model.derivedGrid->links()->count(), links);
    // Three stations and two dockets make the five nodes.
    EXPECT_EQ(model.derivedGrid->nodes()->count(), 5);
}

TEST(StationDerivationTest, AProcessWithoutConnectorsLinksEveryElementFromTheStartAndToTheEnd) {
    StationSourceBuilder b;
    b.element(1, "Scan", kTask, 0, 0).element(2, "File", kTask, 0, 2).element(3, "Old", 2, 1, 1);  // kind 2 is not shown
    CStationModel model;
    CProcessModel* main = model.BuildMainModel(7, b.build());
    ASSERT_EQ(main->elements.size(), 4u);  // two tasks, the Initial and the Final Task
    for (int32_t number : {1, 2}) {
        CProcessElement* e = main->ElementNumbered(number);
        // The asserts guard the pointer and the [0] accesses below, which would otherwise crash
        // the whole test run.
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->incoming.size(), 1u);
        ASSERT_EQ(e->outgoing.size(), 1u);
        EXPECT_EQ(e->incoming[0]->from, main->initialTask);
        EXPECT_EQ(e->outgoing[0]->to, main->finalTask);
        // With no connector records in the source, the model made this link itself, and implicit 1
        // records that.
        EXPECT_EQ(e->incoming[0]->implicit, 1);
    }
    // The two added tasks are numbered on from the tasks' 1 and 2. The record "Old" also carries
    // 3, but it is not in the model and does not hold that number back.
    EXPECT_EQ(main->initialTask->number(), 3);
    EXPECT_EQ(main->finalTask->number(), 4);
}

TEST(StationDerivationTest, APhiDrawnTwiceGivesTwoPhiObjectsAtTwoCells) {
    StationSourceBuilder b;
    b.element(1, "Scan", kTask, 0, 0).phiUse(10, 100, "Invoice", "", true).drawPhi(10, 0, 1).drawPhi(10, 3, 5);
    CStationModel model;
    CProcessModel* main = model.BuildMainModel(7, b.build());
    // A set makes the order of the phis irrelevant. It would also hide two phis sharing a cell,
    // hence the separate check of their count.
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const auto& phi : main->phis)
        if (const CKitCell* c = model.modelGrid->FindCellByElement(phi.get())) cells.insert({c->row, c->column});
    EXPECT_EQ(main->phis.size(), 2u);
    EXPECT_EQ(cells, (std::set<std::pair<int32_t, int32_t>>{{0, 1}, {3, 5}}));
}

TEST(StationDerivationTest, AGridStepOfZeroOrLessCountsAsOne) {
    for (int32_t step : {0, -5}) {
        SCOPED_TRACE(step);
        StationSourceBuilder b;
        b.gridStep(step).element(1, "Scan", kTask, 0, 1);  // drawn at x 110, y 10
        CStationModel model;
        model.BuildMainModel(7, b.build());
        // Read from the local grid, since the model grid begins at the drawing's top left cell and
        // would hide the large numbers. With a step of 100 the same task would be at (0, 1).
        const CKitCell* c = model.mainModel->localGrid->FindCellByElement(model.mainModel->ElementNumbered(1));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->row, 10);  // y 10 and x 110 in grid units of 1
        EXPECT_EQ(c->column, 110);
    }
}

TEST(StationDerivationTest, TwoTasksInAPlainLoopHoldTheFlowAtTheLoopHead) {
    StationSourceBuilder b;
    b.element(1, "Scan", kTask, 0, 0)
        .element(2, "Check", kTask, 0, 2)
        .element(3, "File", kTask, 0, 4)
        .phiUse(10, 100, "Invoice", "", true)
        .connector(1, 0, 1, 10, 0, 1, 0)
        .connector(2, 1, 2, 0)
        .connector(3, 2, 1, 0)
        .connector(4, 2, 3, 10, 0, 0, 3);
    CStationModel model;
    Derived(model, b.build());
    // Scan waits for its link back from Check, and Check waits for Scan, so the docket from the
    // start never gets past Scan. The phis have docket classes, yet no station or route results.
    EXPECT_TRUE(model.stations.empty());
    EXPECT_TRUE(model.routes.empty());
}

TEST(StationDerivationTest, GoTosOfOneKeyInACycleBecomeLoopPartnersAndGiveRedRoutes) {
    // Scan -> Check -> exit go-to (key 77); entry go-to (key 77) -> Scan, a docket on each hop.
    StationSourceBuilder b;
    b.element(1, "Scan", kTask, 0, 2)
        .element(2, "Check", kTask, 0, 4)
        .element(3, "Back", kGoTo, 0, 6)
        .element(4, "Again", kGoTo, 2, 0)
        .phiUse(10, 100, "Invoice", "", true)
        .connector(1, 1, 2, 10, 0, 0, 3)
        .connector(2, 2, 3, 10, 0, 0, 5)
        .connector(3, 4, 1, 10, 0, 1, 1);
    ProcessSource source = b.build();
    // The builder has no call for the go-to key, so it is patched into the built records. Byte 8
    // lies between the number at 4 and the name at 12.
    for (ElementRecordBytes& r : source.elements)
        if (r[350] == kGoTo) r[8] = 77;
    CStationModel model;
    Derived(model, source);
    CProcessElement* exit = model.mainModel->ElementNumbered(3);
    CProcessElement* entry = model.mainModel->ElementNumbered(4);
    // The side follows from the connectors: element 3 is only entered, which gives 2, and element
    // 4 is only left, which gives 1.
    EXPECT_EQ(exit->goToSide, 2);
    EXPECT_EQ(entry->goToSide, 1);
    // The entry leads through Scan and Check back to the exit, so the pair closes a cycle and is
    // listed under loop partners, not join partners.
    EXPECT_EQ(exit->loopPartners, std::vector<CProcessElement*>{entry});
    EXPECT_TRUE(exit->joinPartners.empty());
    bool loopRoute = false;
    // One matching route anywhere in the list is enough. The null check comes first because a
    // route may have no next station.
    for (const auto& r : model.routes) loopRoute = loopRoute || (r->loop && r->nextStation != nullptr && r->nextStation->name == "Scan");
    EXPECT_TRUE(loopRoute);
    EXPECT_EQ(StationNames(model), (std::vector<std::string>{"Scan", "Check"}));
}

TEST(StationDerivationTest, PushingTargetsRightEndsOnTwoNodesOfOneColumnLinkedBothWays) {
    CStationModel model;
    Derived(model, DecisionProcess().build());
    CKitGrid* grid = model.derivedGrid.get();
    CKitCell* a = grid->FindCellByElement(model.stations[0].get());
    CKitCell* b = grid->FindCellByElement(model.stations[1].get());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The returned cell replaces b, and the old pointer is not used again. Row 5 is below the rows
    // in use, and sharing a's column means neither cell lies right of the other.
    b = grid->MoveCellKeepLinks(b, 5, a->column);
    ASSERT_NE(b, nullptr);
    // The existing routes only serve as elements for the two extra links. With one link each way,
    // pushing either target right puts the other link backward, so unlimited pushing would never
    // end.
    grid->AddLink(model.routes[0].get(), a, b);
    grid->AddLink(model.routes[1].get(), b, a);
    grid->UntangleLinks();  // returns: each backward link is pushed at most once
    SUCCEED();
}

}  // namespace
