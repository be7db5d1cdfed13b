// Laying the process models into the model grid (the main model's node at (0, 0), neighbours moved
// aside, nested models in the block of their element) and the sub-process boundaries through which
// dockets travel into and out of a nested model.
#include "station_source_builder.h"

#include "libs/stationview/station_model.h"

#include "shared/diagramkit/kit_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace station_nesting {
namespace {

constexpr uint8_t kTask = 1;
constexpr int32_t kMain = 7, kNested = 20;

using Cell = std::pair<int32_t, int32_t>;
using RouteRow = std::tuple<std::string, std::string, std::string>;  // source, next, docket class

Cell CellOf(const CKitGrid& grid, const CKitElement* e) {
    const CKitCell* c = grid.FindCellByElement(e);
    return c != nullptr ? Cell{c->row, c->column} : Cell{-1, -1};
}

std::vector<RouteRow> Routes(const CStationModel& model) {
    std::vector<RouteRow> rows;
    for (const auto& r : model.routes)
        rows.emplace_back(r->sourceStation != nullptr ? r->sourceStation->name : "-",
                          r->nextStation != nullptr ? r->nextStation->name : "-",
                          r->docket != nullptr ? r->docket->docketClass.Text() : "-");
    return rows;
}

std::vector<std::string> StationNames(const CStationModel& model) {
    std::vector<std::string> names;
    for (const auto& s : model.stations) names.push_back(s->name);
    return names;
}

// Reads each process from the map; others cannot be opened.
CStationModel::ProcessReader Reader(const std::map<int32_t, ProcessSource>& sources) {
    return [sources](int32_t id, ProcessSource* out) {
        const auto found = sources.find(id);
        if (found == sources.end()) return false;
        *out = found->second;
        return true;
    };
}

void Derive(CStationModel& model, const std::map<int32_t, ProcessSource>& sources) {
    model.BuildModels(kMain, Reader(sources));
    model.PairGoToElements();
    model.DeriveStations();
}

CProcessElement* Named(const CProcessModel* model, const std::string& name) {
    for (const auto& e : model->elements)
        if (e->name == name) return e.get();
    return nullptr;
}

// Main: Scan (0,0) -P (0,1)-> Billing, a sub-process (0,2) -P (0,3)-> File (0,4).
StationSourceBuilder MainWithSubProcess() {
    StationSourceBuilder b;
    b.element(1, "Scan", kTask, 0, 0)
        .subProcess(2, "Billing", kNested, 0, 2)
        .element(3, "File", kTask, 0, 4)
        .phiUse(10, 100, "Invoice", "", true)
        .connector(1, 1, 2, 10, 0, 0, 1)
        .connector(2, 2, 3, 10, 0, 0, 3);
    return b;
}

// Nested: from its start -P (0,0)-> Check (0,1) -Q (0,2)-> Sign (0,3) -P (0,4)-> its end.
StationSourceBuilder NestedBilling() {
    StationSourceBuilder b;
    b.element(1, "Check", kTask, 0, 1)
        .element(2, "Sign", kTask, 0, 3)
        .phiUse(5, 100, "Invoice", "", true)
        .phiUse(6, 200, "Receipt", "", true)
        .connector(1, 0, 1, 5, 0, 0, 0)
        .connector(2, 1, 2, 6, 0, 0, 2)
        .connector(3, 2, 0, 5, 0, 0, 4);
    return b;
}

TEST(ModelGridTest, TheMainModelsNodeStartsAtTheOriginAndMovesAsideForTheElementsDrawnThere) {
    // Drawn away from the origin: Scan (2,3), its phi (2,4), File (4,5); the grid's top left cell
    // is the drawing's top left one.
    StationSourceBuilder b;
    b.element(1, "Scan", kTask, 2, 3).element(2, "File", kTask, 4, 5).phiUse(10, 100, "Invoice", "", true).connector(1, 1, 2, 10, 0, 2, 4);
    CStationModel model;
    CProcessModel* main = model.BuildMainModel(kMain, b.build());
    const CKitGrid& grid = *model.modelGrid;
    EXPECT_EQ(CellOf(grid, main->ElementNumbered(1)), Cell(0, 0));
    EXPECT_EQ(CellOf(grid, main->ElementNumbered(2)), Cell(2, 2));
    EXPECT_EQ(CellOf(grid, main->phis[0].get()), Cell(0, 1));
    EXPECT_EQ(CellOf(grid, main), Cell(0, 2)) << "moved aside twice, to the first free cell right of it";
    EXPECT_EQ(grid.nodes()->count(), 4);
    // The connector's two grid links: task to phi, phi to task.
    ASSERT_EQ(grid.links()->count(), 2);
    EXPECT_NE(grid.FindLinkByElements(main->ElementNumbered(1), main->phis[0].get()), nullptr);
    EXPECT_NE(grid.FindLinkByElements(main->phis[0].get(), main->ElementNumbered(2)), nullptr);
}

TEST(ModelGridTest, ElementsTheWalkDoesNotReachKeepTheirCells) {
    // The flow waits at Scan for the back link from Check, so the walk reaches neither; both and the
    // task after them still get the cells they are drawn at.
    StationSourceBuilder b;
    b.element(1, "Scan", kTask, 0, 0)
        .element(2, "Check", kTask, 0, 2)
        .element(3, "File", kTask, 1, 4)
        .connector(1, 0, 1)
        .connector(2, 1, 2)
        .connector(3, 2, 1)
        .connector(4, 2, 3);
    CStationModel model;
    CProcessModel* main = model.BuildMainModel(kMain, b.build());
    EXPECT_EQ(CellOf(*model.modelGrid, main->ElementNumbered(1)), Cell(0, 0));
    EXPECT_EQ(CellOf(*model.modelGrid, main->ElementNumbered(2)), Cell(0, 2));
    EXPECT_EQ(CellOf(*model.modelGrid, main->ElementNumbered(3)), Cell(1, 4));
}

TEST(SubProcessTest, DocketsTravelIntoANestedModelAndOutOfIt) {
    CStationModel model;
    Derive(model, {{kMain, MainWithSubProcess().build()}, {kNested, NestedBilling().build()}});
    ASSERT_EQ(model.models.size(), 2u);
    CProcessModel* nested = model.models[1];
    EXPECT_TRUE(nested->loaded);
    EXPECT_EQ(nested->enclosing, model.mainModel);
    EXPECT_TRUE(model.skippedProcesses.empty());
    EXPECT_EQ(StationNames(model), (std::vector<std::string>{"Scan", "Check", "Sign", "File"}));
    EXPECT_EQ(Routes(model), (std::vector<RouteRow>{{"Scan", "Check", "Invoice"}, {"Check", "Sign", "Receipt"}, {"Sign", "File", "Invoice"}}));
    // The boundary links: Scan's link in (a task with a phi: 9), File's link out (9); each joined.
    CElementLink* in = model.mainModel->ElementNumbered(1)->outgoing[0];
    CElementLink* out = model.mainModel->ElementNumbered(3)->incoming[0];
    EXPECT_EQ(in->inboundKind, 9);
    EXPECT_EQ(out->outboundKind, 9);
    ASSERT_EQ(in->partners.size(), 1u);
    EXPECT_EQ(in->partners[0].link->to, Named(nested, "Check"));
    // The docket that enters stands at the outer phi's cell, the one that leaves at the outer one's too.
    const CKitCell* firstDocket = model.derivedGrid->FindCellByElement(model.routes[0]->docket);
    const CKitCell* outerPhi = model.modelGrid->FindCellByElement(in->phi);
    ASSERT_NE(firstDocket, nullptr);
    ASSERT_NE(outerPhi, nullptr);
    EXPECT_EQ(Cell(firstDocket->row, firstDocket->column), Cell(outerPhi->row, outerPhi->column));
    // Deriving again gives the same.
    const auto routes = Routes(model);
    model.DeriveStations();
    EXPECT_EQ(Routes(model), routes);
}

TEST(SubProcessTest, ANestedModelIsLaidInTheBlockOfItsElement) {
    CStationModel model;
    model.BuildModels(kMain, Reader({{kMain, MainWithSubProcess().build()}, {kNested, NestedBilling().build()}}));
    const CKitGrid& grid = *model.modelGrid;
    CProcessModel* main = model.mainModel;
    CProcessModel* nested = model.models[1];
    // Billing stood at (0,2); its five columns start there and push what lay right of it on.
    EXPECT_EQ(CellOf(grid, main->ElementNumbered(1)), Cell(0, 0));
    EXPECT_EQ(CellOf(grid, Named(nested, "Check")), Cell(0, 3));
    EXPECT_EQ(CellOf(grid, Named(nested, "Sign")), Cell(0, 5));
    EXPECT_EQ(CellOf(grid, main->ElementNumbered(3)), Cell(0, 8));
    // Every node has a cell of its own.
    std::map<Cell, int> taken;
    for (int32_t i = 0; i < grid.nodes()->count(); ++i) {
        const auto* node = grid.nodes()->at<CKitCell>(i);
        EXPECT_EQ(++taken[Cell(node->row, node->column)], 1);
    }
    EXPECT_NE(CellOf(grid, main), Cell(-1, -1));
    EXPECT_NE(CellOf(grid, nested), Cell(-1, -1));
}

// Start -Invoice-> Billing -(no phi)-> Audit -(no phi)-> File; Billing hands its Invoice out, Audit
// takes one in. The link between the two sub-processes gets Billing's phi as a listed one.
TEST(SubProcessTest, BoundaryKindsAndAPhiListedOnTheLinkBetweenTwoSubProcesses) {
    StationSourceBuilder outer;
    outer.subProcess(2, "Billing", kNested, 0, 2)
        .subProcess(3, "Audit", kNested + 1, 0, 4)
        .element(4, "File", kTask, 0, 6)
        .phiUse(10, 100, "Invoice", "", true)
        .connector(1, 0, 2, 10, 0, 0, 1)
        .connector(2, 2, 3)
        .connector(3, 3, 4);
    StationSourceBuilder audit;
    audit.element(1, "Review", kTask, 0, 1).phiUse(5, 100, "Invoice", "", true).connector(1, 0, 1, 5, 0, 0, 0);
    CStationModel model;
    Derive(model, {{kMain, outer.build()}, {kNested, NestedBilling().build()}, {kNested + 1, audit.build()}});
    ASSERT_EQ(model.models.size(), 3u);
    CProcessModel* billing = model.models[1];
    CProcessModel* auditModel = model.models[2];
    CElementLink* fromStart = billing->incoming[0];
    CElementLink* between = auditModel->incoming[0];
    CElementLink* toFile = model.mainModel->ElementNumbered(4)->incoming[0];
    EXPECT_EQ(fromStart->inboundKind, 1) << "from the Initial Task with a phi";
    EXPECT_EQ(between->outboundKind, 7) << "was 8, a sub-process without a phi, until it took Billing's phi";
    EXPECT_EQ(between->inboundKind, 7);
    ASSERT_EQ(between->phis.size(), 1u);
    EXPECT_EQ(between->phis[0]->name, "Invoice");
    EXPECT_EQ(toFile->outboundKind, 10) << "to a task, without a phi";
    EXPECT_EQ(Routes(model), (std::vector<RouteRow>{{"-", "Check", "Invoice"}, {"Check", "Sign", "Receipt"}, {"Sign", "Review", "Invoice"}}));
}

// With more than one model the model grid closes its empty rows and columns; with one it keeps them
// (the first ModelGridTest keeps an empty row).
TEST(SubProcessTest, WithANestedModelTheModelGridHasNoEmptyRowOrColumn) {
    StationSourceBuilder outer;
    outer.element(1, "Scan", kTask, 0, 0)
        .subProcess(2, "Billing", kNested, 0, 3)
        .element(3, "File", kTask, 3, 7)
        .phiUse(10, 100, "Invoice", "", true)
        .connector(1, 1, 2, 10, 0, 0, 1)
        .connector(2, 2, 3, 10, 0, 2, 5);
    CStationModel model;
    model.BuildModels(kMain, Reader({{kMain, outer.build()}, {kNested, NestedBilling().build()}}));
    const CKitGrid& grid = *model.modelGrid;
    std::map<int32_t, int> rows, columns;
    int32_t lastRow = 0, lastColumn = 0;
    for (int32_t i = 0; i < grid.nodes()->count(); ++i) {
        const auto* node = grid.nodes()->at<CKitCell>(i);
        ++rows[node->row];
        ++columns[node->column];
        lastRow = std::max(lastRow, node->row);
        lastColumn = std::max(lastColumn, node->column);
    }
    for (int32_t r = 0; r <= lastRow; ++r) EXPECT_GT(rows[r], 0) << "row " << r;
    for (int32_t c = 0; c <= lastColumn; ++c) EXPECT_GT(columns[c], 0) << "column " << c;
    EXPECT_EQ(lastRow, 2) << "Scan's row, the Invoice's row between, File's row";
    // The order of the drawing stays: Scan left of the nested tasks, File right of them.
    const Cell scan = CellOf(grid, model.mainModel->ElementNumbered(1));
    const Cell check = CellOf(grid, Named(model.models[1], "Check"));
    const Cell file = CellOf(grid, model.mainModel->ElementNumbered(3));
    EXPECT_LT(scan.second, check.second);
    EXPECT_LT(check.second, file.second);
}

TEST(SubProcessTest, WhatFindsNoPartnerIsTiedToTheEnclosingStartOrEnd) {
    // Inside, Check takes a Memo that no outer link brings, and the Invoice that comes in is taken
    // by nothing inside.
    StationSourceBuilder inner;
    inner.element(1, "Check", kTask, 0, 1).phiUse(5, 300, "Memo", "", true).connector(1, 0, 1, 5, 0, 0, 0);
    CStationModel model;
    Derive(model, {{kMain, MainWithSubProcess().build()}, {kNested, inner.build()}});
    CProcessModel* nested = model.models[1];
    CProcessModel* main = model.mainModel;
    // A link from the main start into Billing for the Memo; one from Billing to the main end for the
    // Invoice that goes in; one from the main start into Billing for the Invoice that goes out.
    int32_t fromStart = 0, toEnd = 0;
    for (const auto& l : main->links) {
        if (l->implicit != 2) continue;
        if (l->from == main->initialTask && l->to == nested) ++fromStart;
        if (l->from == nested && l->to == main->finalTask) ++toEnd;
    }
    EXPECT_EQ(fromStart, 2);
    EXPECT_GE(toEnd, 1);
    EXPECT_EQ(Routes(model), (std::vector<RouteRow>{{"-", "File", "Invoice"}, {"-", "Check", "Memo"}}));
}

TEST(SubProcessTest, ASecondOuterLinkForTheSameInnerPhiIsJoinedThroughADummyCopy) {
    // Scan and Sort both hand Billing an Invoice; inside one link takes it to Check.
    StationSourceBuilder outer;
    outer.element(1, "Scan", kTask, 0, 0)
        .element(4, "Sort", kTask, 2, 0)
        .subProcess(2, "Billing", kNested, 0, 2)
        .phiUse(10, 100, "Invoice", "", true)
        .connector(1, 1, 2, 10, 0, 0, 1)
        .connector(2, 4, 2, 10, 0, 1, 1);
    StationSourceBuilder inner;
    inner.element(1, "Check", kTask, 0, 1).phiUse(5, 100, "Invoice", "", true).connector(1, 0, 1, 5, 0, 0, 0);
    CStationModel model;
    Derive(model, {{kMain, outer.build()}, {kNested, inner.build()}});
    CProcessModel* nested = model.models[1];
    bool dummy = false;
    for (const auto& phi : nested->phis) dummy = dummy || phi->name == "Dummy";
    EXPECT_TRUE(dummy);
    CProcessElement* check = Named(nested, "Check");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->incoming.size(), 2u) << "one port for each outer link";
    EXPECT_EQ(Routes(model), (std::vector<RouteRow>{{"Scan", "Check", "Invoice"}, {"Sort", "Check", "Invoice"}}));
}

TEST(SubProcessTest, ASubProcessThatCannotBeReadIsNamedAndPassesDocketsOnAsAPlainElement) {
    CStationModel model;
    Derive(model, {{kMain, MainWithSubProcess().build()}});
    EXPECT_EQ(model.skippedProcesses, std::vector<std::string>{"Billing"});
    EXPECT_FALSE(model.models[1]->loaded);
    EXPECT_EQ(StationNames(model), (std::vector<std::string>{"Scan", "File"}));
    EXPECT_EQ(Routes(model), (std::vector<RouteRow>{{"Scan", "File", "Invoice"}}));
}

TEST(SubProcessTest, ASubProcessThatCallsAProcessItLiesInGivesNoModel) {
    StationSourceBuilder b;
    b.element(1, "Scan", kTask, 0, 0).subProcess(2, "Again", kMain, 0, 2);
    CStationModel model;
    model.BuildModels(kMain, Reader({{kMain, b.build()}}));
    EXPECT_EQ(model.models.size(), 1u);
    EXPECT_EQ(model.mainModel->ElementNumbered(2), nullptr);
}

}  // namespace
}  // namespace station_nesting
