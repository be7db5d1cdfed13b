// The layout of a generated process: element and link records become shapes and connectors, the
// connectors first, joined by geometry to the shapes of their ends.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/draw_options.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"
#include "shared/records/process_records.h"

#include <map>

namespace de = diagram_element;

TEST_F(DiagramFixture, LayoutGeneratedProcess_DrawsConnectedShapesLeftToRight) {
    ASSERT_EQ(addElementRecord(1, 1), 0);
    ASSERT_EQ(addElementRecord(2, 1), 0);
    ASSERT_EQ(addElementRecord(3, 11), 0);
    ASSERT_EQ(addLinkRecord(10, 1, 2), 0);
    ASSERT_EQ(addLinkRecord(11, 2, 3, 7), 0);  // through a phi
    EXPECT_EQ(LayoutGeneratedProcess(), 0);
    // 3 connectors (one direct, two around the phi), 3 shapes and 1 phi shape.
    EXPECT_EQ(lastConnector(), 37);
    EXPECT_EQ(elementCount(), 42);
    auto shapeOf = [&](int32_t objectId, uint8_t kind) {
        for (int32_t i = lastConnector() + 1; i < elementCount(); ++i) {
            const auto e = element(i);
            if ((bytes::load_i32(e.data(), de::kObjectId) & 0xFFFF) == objectId && e[de::kKind] == kind) return i;
        }
        return -1;
    };
    const int32_t first = shapeOf(1, 1), second = shapeOf(2, 1), stop = shapeOf(3, 11), phi = shapeOf(7, 6);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_GT(stop, 0);
    ASSERT_GT(phi, 0);
    EXPECT_EQ(FindConnectorSource(35), first);
    EXPECT_EQ(FindConnectorTarget(35), second);
    EXPECT_LT(field(first, de::kLeft), field(second, de::kLeft));
    EXPECT_LT(field(second, de::kLeft), field(stop, de::kLeft));
    // A flow through a phi: the connector from the phi to the target comes first.
    EXPECT_EQ(FindConnectorSource(36), phi);
    EXPECT_EQ(FindConnectorTarget(36), stop);
    EXPECT_EQ(FindConnectorSource(37), second);
    EXPECT_EQ(FindConnectorTarget(37), phi);
}

TEST_F(DiagramFixture, LayoutGeneratedProcess_ToolboxOnTop_MovesEverythingDown) {
    ASSERT_EQ(addElementRecord(1, 1), 0);
    InitDrawOptionsForNewProcess();
    ASSERT_EQ(element(0)[draw_options::kToolboxPlacement], 1);
    EXPECT_EQ(LayoutGeneratedProcess(), 0);
    ASSERT_EQ(elementCount(), 36);
    const int32_t step = field(0, draw_options::kGridStep);
    EXPECT_EQ(field(35, de::kTop), (step - 40) / 2 + 23);
}

TEST_F(DiagramFixture, LayoutGeneratedProcess_NoRoomForTheNewRecords_Message360AndNothingChanged) {
    ASSERT_EQ(addElementRecord(1, 1), 0);
    ASSERT_EQ(addElementRecord(2, 1), 0);
    ASSERT_EQ(addLinkRecord(10, 1, 2), 0);
    std::vector<uint8_t> filler(53, 0);
    filler[20] = 1;
    bytes::store_i32(filler.data(), 23, 99);
    while (elementCount() < 1234) ASSERT_GE(AppendDiagramElement(filler.data()), 0);  // room for 2, not 3
    const int32_t last = lastConnector();
    EXPECT_EQ(LayoutGeneratedProcess(), 1);
    EXPECT_EQ(elementCount(), 1234);
    EXPECT_EQ(lastConnector(), last);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The diagram is full: no more elements can be added to it.");
}

namespace {

namespace ler = records::element_record;

// An element record with the fields the layout reads: container, kind, decision type, integration
// application.
int32_t AddGeneratedElement(int32_t key, uint8_t kind, int32_t container = 0, int32_t decisionType = 0,
                            uint8_t integrationApplication = 0) {
    records::RecordBuffer r(ler::size);
    r.set(ler::key, key);
    r.set(ler::kind, kind);
    r.set(ler::container, container);
    r.set(ler::name, "Task");
    bytes::store_i32(r.data(), 259, decisionType);
    r.data()[650] = integrationApplication;
    return RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status;
}

int32_t AddGeneratedPhiUse(int32_t key, uint8_t kind = 0) {
    namespace pu = records::phi_use_record;
    records::RecordBuffer r(pu::size);
    r.set(pu::key, key);
    r.set(pu::name, "Order");
    r.data()[78] = kind;
    return RunRepoRequest(repo_op::Add, 16, 1, 1, r.data()).status;
}

struct LaidOutShape {
    int32_t index, column, row;
};

}  // namespace

class GeneratedLayoutTest : public DiagramFixture {
protected:
    int32_t step() { return field(0, 16); }
    // The shape of the element (or phi) with the key and kind; -1 when none.
    int32_t shapeOf(int32_t key, uint8_t kind) {
        for (int32_t i = lastConnector() + 1; i < elementCount(); ++i) {
            const auto e = element(i);
            if ((bytes::load_i32(e.data(), de::kObjectId) & 0xFFFF) == key && e[de::kKind] == kind) return i;
        }
        return -1;
    }
    // The grid cell that holds the centre of the shape.
    LaidOutShape cellOf(int32_t index) {
        const int32_t cx = (field(index, de::kLeft) + field(index, de::kRight)) / 2;
        const int32_t cy = (field(index, de::kTop) + field(index, de::kBottom)) / 2;
        return {index, cx / step(), cy / step()};
    }
    int32_t countKind(uint8_t kind) {
        int32_t n = 0;
        for (int32_t i = 35; i < elementCount(); ++i) n += element(i)[de::kKind] == kind;
        return n;
    }
};

TEST_F(GeneratedLayoutTest, Chain_OneTrackOnEvenColumnsWithFlowsBetween) {
    setByte(0, 22, 0);  // toolbox docked on the left: the grid as it is
    ASSERT_EQ(AddGeneratedElement(1, 1), 0);
    ASSERT_EQ(AddGeneratedElement(2, 1, 0, 0, 2), 0);
    ASSERT_EQ(AddGeneratedElement(3, 1), 0);
    ASSERT_EQ(addLinkRecord(10, 1, 2), 0);
    ASSERT_EQ(addLinkRecord(11, 2, 3, 7), 0);
    ASSERT_EQ(LayoutGeneratedProcess(), 0);
    const int32_t s = step();
    struct Case { int32_t key; uint8_t kind; int32_t column; int32_t width; int32_t height; int32_t elementId; };
    const Case cases[] = {{1, 1, 2, 68, 40, 1000}, {2, 1, 4, 68, 40, 1001}, {3, 1, 6, 68, 40, 1002}, {7, 6, 5, 28, 28, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int32_t i = shapeOf(c.key, c.kind);
        ASSERT_GT(i, 0);
        EXPECT_EQ(field(i, de::kLeft), c.column * s + (s - c.width) / 2);
        EXPECT_EQ(field(i, de::kTop), (s - c.height) / 2);
        EXPECT_EQ(field(i, de::kRight), field(i, de::kLeft) + c.width);
        EXPECT_EQ(field(i, de::kBottom), field(i, de::kTop) + c.height);
        EXPECT_EQ(field(i, de::kLevelId), 0);
        if (c.elementId > 0) {
            EXPECT_EQ(field(i, de::kElementId), c.elementId);
        }
    }
    EXPECT_EQ(element(shapeOf(2, 1))[de::kAux3], 2);
    // The phi shape is numbered after its own place in the array.
    const int32_t phi = shapeOf(7, 6);
    EXPECT_EQ(field(phi, de::kElementId), phi + 2000);
    // Three connectors: the direct flow, then phi to target and source to phi.
    ASSERT_EQ(lastConnector(), 37);
    EXPECT_EQ(field(35, de::kElementId), 134);
    EXPECT_EQ(field(36, de::kElementId), 135);
    EXPECT_EQ(field(37, de::kElementId), 136);
    EXPECT_EQ(field(35, de::kObjectId), 10);
    EXPECT_EQ(field(36, de::kObjectId), 11);
    EXPECT_EQ(field(35, de::kLeft), 2 * s + (68 + s) / 2);
    EXPECT_EQ(field(35, de::kRight), 4 * s + (s - 68) / 2);
    EXPECT_EQ(field(35, de::kTop), s / 2);
    EXPECT_EQ(field(35, de::kElbowX), field(35, de::kRight) - s / 5);
    EXPECT_EQ(field(36, de::kLeft), 5 * s + (28 + s) / 2);
    EXPECT_EQ(field(37, de::kRight), 5 * s + (s - 28) / 2);
    EXPECT_EQ(field(37, de::kElbowX), field(37, de::kLeft) + s / 5);
}

TEST_F(GeneratedLayoutTest, DecisionBranchesThatJoin_SecondBranchOneRowBelow) {
    ASSERT_EQ(AddGeneratedElement(1, 8), 0);
    ASSERT_EQ(AddGeneratedElement(2, 1), 0);
    ASSERT_EQ(AddGeneratedElement(3, 1), 0);
    ASSERT_EQ(AddGeneratedElement(4, 1), 0);
    ASSERT_EQ(addLinkRecord(10, 1, 2), 0);
    ASSERT_EQ(addLinkRecord(11, 1, 3), 0);
    ASSERT_EQ(addLinkRecord(12, 2, 4), 0);
    ASSERT_EQ(addLinkRecord(13, 3, 4), 0);
    ASSERT_EQ(LayoutGeneratedProcess(), 0);
    struct Case { int32_t key; uint8_t kind; int32_t column; int32_t row; };
    const Case cases[] = {{1, 8, 2, 0}, {2, 1, 4, 1}, {3, 1, 4, 0}, {4, 1, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int32_t i = shapeOf(c.key, c.kind);
        ASSERT_GT(i, 0);
        EXPECT_EQ(cellOf(i).column, c.column);
        EXPECT_EQ(cellOf(i).row, c.row);
    }
    EXPECT_EQ(lastConnector(), 38);
    for (int32_t c = 35; c <= 38; ++c) {
        EXPECT_GT(FindConnectorSource(c), 0) << c;
        EXPECT_GT(FindConnectorTarget(c), 0) << c;
    }
}

TEST_F(GeneratedLayoutTest, TwoFlowsOfOneTaskThroughOnePhi_OnePhiShape) {
    ASSERT_EQ(AddGeneratedElement(1, 1), 0);
    ASSERT_EQ(AddGeneratedElement(2, 1), 0);
    ASSERT_EQ(AddGeneratedElement(3, 1), 0);
    ASSERT_EQ(AddGeneratedPhiUse(7), 0);
    ASSERT_EQ(addLinkRecord(10, 1, 2, 7), 0);
    ASSERT_EQ(addLinkRecord(11, 1, 3, 7), 0);
    ASSERT_EQ(LayoutGeneratedProcess(), 0);
    EXPECT_EQ(countKind(6), 1);
    // One connector into the phi, one out of it to each target.
    EXPECT_EQ(lastConnector(), 37);
    const int32_t phi = shapeOf(7, 6);
    int32_t into = 0, outOf = 0;
    for (int32_t c = 35; c <= 37; ++c) {
        into += FindConnectorTarget(c) == phi;
        outOf += FindConnectorSource(c) == phi;
    }
    EXPECT_EQ(into, 1);
    EXPECT_EQ(outOf, 2);
    EXPECT_TRUE(recordExists(16, 0, 7));
}

TEST_F(GeneratedLayoutTest, ShapeKindsAndSizes) {
    struct Case { uint8_t elementKind; uint8_t shapeKind; int32_t width; int32_t height; int32_t aux1; };
    const Case cases[] = {
        {3, 5, 68, 30, 1},   // an External Process is drawn as an External Entity
        {5, 5, 68, 30, 0}, {19, 5, 68, 30, 0}, {4, 4, 68, 40, 0},
        {8, 8, 50, 50, 0}, {10, 10, 34, 34, 0}, {11, 11, 50, 40, 0}, {12, 12, 25, 25, 0},
    };
    int32_t key = 1;
    for (const Case& c : cases) ASSERT_EQ(AddGeneratedElement(key++, c.elementKind), 0);
    ASSERT_EQ(LayoutGeneratedProcess(), 0);
    const int32_t s = step();
    key = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.elementKind));
        const int32_t i = shapeOf(key++, c.shapeKind);
        ASSERT_GT(i, 0);
        EXPECT_EQ(field(i, de::kRight) - field(i, de::kLeft), c.width);
        EXPECT_EQ(field(i, de::kBottom) - field(i, de::kTop), c.height);
        EXPECT_EQ(field(i, de::kLeft) % s, (s - c.width) / 2);
        EXPECT_EQ(field(i, de::kAux1), c.aux1);
    }
}

TEST_F(GeneratedLayoutTest, PhiUsesWithoutFlows_AreDeleted) {
    ASSERT_EQ(AddGeneratedElement(1, 1), 0);
    ASSERT_EQ(AddGeneratedElement(2, 1), 0);
    ASSERT_EQ(AddGeneratedPhiUse(7), 0);
    ASSERT_EQ(AddGeneratedPhiUse(8), 0);
    ASSERT_EQ(AddGeneratedPhiUse(9, 18), 0);
    ASSERT_EQ(addLinkRecord(10, 1, 2, 7), 0);
    ASSERT_EQ(addLinkRecord(11, 2, 1, 9), 0);
    ASSERT_EQ(AddGeneratedElement(3, 1), 0);
    ASSERT_EQ(LayoutGeneratedProcess(), 0);
    EXPECT_TRUE(recordExists(16, 0, 7));
    EXPECT_FALSE(recordExists(16, 0, 8));
    EXPECT_TRUE(recordExists(16, 0, 9));
    EXPECT_EQ(countKind(18), 1);  // a Bundle's phi shape
}

// A generated case names no element at the open end of its flows from and to outside (the phi
// that enters the case and the one that leaves it): those phis are drawn before the first task and
// after the last one, and their uses stay.
TEST_F(GeneratedLayoutTest, PhisFromAndToOutside_AreDrawnAndTheirUsesKept) {
    setByte(0, 22, 0);  // the grid as it is
    ASSERT_EQ(AddGeneratedElement(1, 1), 0);
    ASSERT_EQ(AddGeneratedElement(2, 1), 0);
    ASSERT_EQ(AddGeneratedPhiUse(7), 0);
    ASSERT_EQ(AddGeneratedPhiUse(8), 0);
    ASSERT_EQ(addLinkRecord(10, 0, 1, 7), 0);  // from outside into the first task
    ASSERT_EQ(addLinkRecord(11, 1, 2), 0);
    ASSERT_EQ(addLinkRecord(12, 2, 0, 8), 0);  // out of the last task to outside
    ASSERT_EQ(LayoutGeneratedProcess(), 0);
    EXPECT_TRUE(recordExists(16, 0, 7));
    EXPECT_TRUE(recordExists(16, 0, 8));
    const int32_t in = shapeOf(7, 6), first = shapeOf(1, 1), second = shapeOf(2, 1), out = shapeOf(8, 6);
    ASSERT_GT(in, 0);
    ASSERT_GT(out, 0);
    EXPECT_EQ(cellOf(in).column, 1);
    EXPECT_EQ(cellOf(first).column, 2);
    EXPECT_EQ(cellOf(second).column, 4);
    EXPECT_EQ(cellOf(out).column, 5);
    // The direct flow, the phi in to its task, the task out to its phi.
    ASSERT_EQ(lastConnector(), 37);
    int32_t intoFirst = 0, outOfSecond = 0;
    for (int32_t c = 35; c <= 37; ++c) {
        intoFirst += FindConnectorSource(c) == in && FindConnectorTarget(c) == first && (field(c, de::kObjectId) & 0xFFFF) == 10;
        outOfSecond += FindConnectorSource(c) == second && FindConnectorTarget(c) == out && (field(c, de::kObjectId) & 0xFFFF) == 12;
    }
    EXPECT_EQ(intoFirst, 1);
    EXPECT_EQ(outOfSecond, 1);
}

TEST_F(GeneratedLayoutTest, ClosedPath_PlacedAfterTheLastColumnNeverLeftOfTheOrigin) {
    ASSERT_EQ(AddGeneratedElement(1, 1), 0);
    ASSERT_EQ(AddGeneratedElement(2, 1), 0);
    ASSERT_EQ(AddGeneratedElement(3, 1), 0);
    ASSERT_EQ(AddGeneratedElement(4, 1), 0);
    ASSERT_EQ(addLinkRecord(10, 1, 2), 0);
    ASSERT_EQ(addLinkRecord(11, 2, 3), 0);
    ASSERT_EQ(addLinkRecord(12, 3, 2), 0);
    ASSERT_EQ(addLinkRecord(13, 3, 4), 0);
    ASSERT_EQ(LayoutGeneratedProcess(), 0);
    const int32_t start = cellOf(shapeOf(1, 1)).column;
    EXPECT_EQ(start, 2);
    for (int32_t key : {2, 3, 4}) {
        SCOPED_TRACE(key);
        const int32_t i = shapeOf(key, 1);
        ASSERT_GT(i, 0);
        EXPECT_GE(field(i, de::kLeft), 0);
        EXPECT_GT(cellOf(i).column, start);
    }
    std::map<std::pair<int32_t, int32_t>, int32_t> cells;
    for (int32_t key : {1, 2, 3, 4}) ++cells[{cellOf(shapeOf(key, 1)).column, cellOf(shapeOf(key, 1)).row}];
    EXPECT_EQ(cells.size(), 4u);
}

TEST_F(GeneratedLayoutTest, InnerLevel_ShapesCarryTheContainer) {
    ASSERT_EQ(AddGeneratedElement(1, 4), 0);     // a process element at the top level
    ASSERT_EQ(AddGeneratedElement(2, 1, 1), 0);  // two tasks inside it
    ASSERT_EQ(AddGeneratedElement(3, 1, 1), 0);
    namespace cl = records::connector_link_table;
    records::RecordBuffer r(cl::size);
    r.set(cl::key, 10);
    r.set(cl::source, 2);
    r.set(cl::source_outer, 1);
    r.set(cl::target, 3);
    r.set(cl::target_outer, 1);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, r.data()).status, 0);
    ASSERT_EQ(LayoutGeneratedProcess(), 0);
    const int32_t outer = shapeOf(1, 4), first = shapeOf(2, 2), second = shapeOf(3, 2);
    ASSERT_GT(outer, 0);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(field(first, de::kLevelId), field(outer, de::kElementId));
    EXPECT_EQ(field(first, de::kObjectId), (1 << 16) | 2);
    EXPECT_EQ(cellOf(first).column, 2);
    EXPECT_EQ(cellOf(second).column, 4);
    EXPECT_EQ(lastConnector(), 35);
    EXPECT_EQ(field(35, de::kObjectId), (1 << 16) | 10);
    EXPECT_EQ(field(35, de::kLevelId), field(outer, de::kElementId));
}

// The containers a link names place its ends, over the element records' own container keys; an end
// at the top level stays there when the other end lies inside a process.
TEST_F(GeneratedLayoutTest, LinkContainers_PlaceEachEndOnItsOwnLevel) {
    struct Case {
        const char* what;
        bool firstInside, secondInside;  // by the element records' container key
        bool sourceInside, targetInside; // by the link from the first task to the second
    };
    // Each case has its own process element (key 10c + 1) and tasks (10c + 2, 10c + 3).
    const Case cases[] = {
        {"both inside by the link alone", false, false, true, true},
        {"leaving the process", true, false, true, false},
        {"entering the process", false, true, false, true},
    };
    namespace cl = records::connector_link_table;
    for (int32_t c = 1; c <= 3; ++c) {
        const Case& k = cases[c - 1];
        const int32_t process = 10 * c + 1;
        ASSERT_EQ(AddGeneratedElement(process, 4), 0);
        ASSERT_EQ(AddGeneratedElement(process + 1, 1, k.firstInside ? process : 0), 0);
        ASSERT_EQ(AddGeneratedElement(process + 2, 1, k.secondInside ? process : 0), 0);
        records::RecordBuffer r(cl::size);
        r.set(cl::key, 100 + c);
        r.set(cl::source, process + 1);
        r.set(cl::source_outer, k.sourceInside ? process : 0);
        r.set(cl::target, process + 2);
        r.set(cl::target_outer, k.targetInside ? process : 0);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, r.data()).status, 0);
    }
    ASSERT_EQ(LayoutGeneratedProcess(), 0);
    for (int32_t c = 1; c <= 3; ++c) {
        const Case& k = cases[c - 1];
        SCOPED_TRACE(k.what);
        const int32_t process = 10 * c + 1;
        const int32_t outer = shapeOf(process, 4);
        ASSERT_GT(outer, 0);
        const int32_t processLevel = field(outer, de::kElementId);
        // A task inside a process is drawn as kind 2 on the process's level, one at the top as kind 1.
        const int32_t first = shapeOf(process + 1, k.sourceInside ? 2 : 1);
        const int32_t second = shapeOf(process + 2, k.targetInside ? 2 : 1);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        EXPECT_EQ(field(first, de::kLevelId), k.sourceInside ? processLevel : 0);
        EXPECT_EQ(field(second, de::kLevelId), k.targetInside ? processLevel : 0);
        EXPECT_EQ(field(first, de::kObjectId), ((k.sourceInside ? process : 0) << 16) | (process + 1));
        EXPECT_EQ(field(second, de::kObjectId), ((k.targetInside ? process : 0) << 16) | (process + 2));
    }
}
