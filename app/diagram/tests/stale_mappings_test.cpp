// Data mappings between tasks that no phi joins any more go when a connector or a phi changes; the
// others, those of unrelated tasks and those from the process to the process stay.
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/tests/diagram_fixture.h"

#include "app/objectpages/data_mappings.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shapes on a row 200 pixels apart; a connector joins the right edge of one to the left of the next.
// Each case draws on its own rows, `dy` further down, since the shapes of the cases before stay.
Shape StaleAt(uint8_t kind, int column, int32_t objectId, int32_t dy) {
    return {kind, 100 + 200 * column, 100 + dy, 168 + 200 * column, 140 + dy, objectId, column + 1 + dy};
}
Shape StaleJoin(int from, int to, int32_t objectId, int32_t dy) {
    return {7, 168 + 200 * from, 120 + dy, 100 + 200 * to, 120 + dy, objectId};
}

// A mapping record (75 bytes) from source to target with one path record (79 bytes).
void AddMapping(int32_t key, int32_t source, int32_t target) {
    std::vector<uint8_t> m(75, 0);
    bytes::store_i32(m.data(), 0, key);
    bytes::store_i32(m.data(), 8, source);
    bytes::store_i32(m.data(), 12, target);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 70, 1, 0, m.data()).status, 0);
    std::vector<uint8_t> p(79, 0);
    bytes::store_i32(p.data(), 0, 100 + key);
    bytes::store_i32(p.data(), 4, key);
    bytes::store_i32(p.data(), 57, -1);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 71, 1, 0, p.data()).status, 0);
}

// "source>target" of every mapping left, in key order.
std::string MappingsLeft() {
    std::vector<std::vector<uint8_t>> all;
    CopyRecordsInIndexOrder(70, 0, all);
    std::string left;
    for (const auto& r : all)
        left += std::to_string(bytes::load_i32(r.data(), 8)) + ">" + std::to_string(bytes::load_i32(r.data(), 12)) + " ";
    return left;
}

bool PathRecordExists(int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    return FindRecordsLocked(71, 0, key, found) && !found.empty();
}

}  // namespace

class StaleMappingsTest : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        storeMappings();
    }
    // task 1 -> phi 7 -> task 2 in the tests, and mappings between them, to and from the process,
    // and of tasks 3 and 4 elsewhere; those left from before go first.
    static void storeMappings() {
        for (int32_t table : {70, 71}) {
            std::vector<std::vector<uint8_t>> all;
            CopyRecordsInIndexOrder(table, 0, all);
            RepoTableLock lock(table, 0);
            for (auto& r : all) RunRepoRequest(repo_op::Delete, table, 1, 0, r.data());
        }
        AddMapping(1, 1, 2);
        AddMapping(2, 0, 2);
        AddMapping(3, 1, 0);
        AddMapping(4, 0, 0);
        AddMapping(5, 3, 4);
    }
};

TEST_F(StaleMappingsTest, AConnectorLeavingThePhi_TakesTheMappingsItAloneCarried) {
    struct Case {
        const char* what;
        bool secondPhi;     // a second phi 8 also joins task 1 to task 2
        int connector;      // 0 none, 1 the phi's outgoing connector, 2 its incoming one
        int firstEnd;       // 0 task 1, 1 the phi
        const char* left;
    };
    const Case cases[] = {
        {"phi's outgoing connector", false, 1, 1, "1>0 0>0 3>4 "},
        {"another phi still joins the tasks", true, 1, 1, "1>2 0>2 1>0 0>0 3>4 "},
        {"no connector given", false, 0, 1, "1>2 0>2 1>0 0>0 3>4 "},
        {"neither end a phi or decision", false, 1, 0, "1>2 0>2 1>0 0>0 3>4 "},
        // Task 1 then leads to no phi at all: its mapping to the Sink goes too.
        {"phi's incoming connector", false, 2, 0, "0>2 0>0 3>4 "},
    };
    int32_t dy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeMappings();
        std::vector<Shape> connectors = {StaleJoin(0, 1, 51, dy), StaleJoin(1, 2, 52, dy)};
        std::vector<Shape> shapes = {StaleAt(1, 0, 1, dy), StaleAt(6, 1, 7, dy), StaleAt(1, 2, 2, dy)};
        if (c.secondPhi) {
            connectors.push_back({7, 168, 130 + dy, 300, 320 + dy, 53});
            connectors.push_back({7, 368, 320 + dy, 500, 130 + dy, 54});
            shapes.push_back({6, 300, 300 + dy, 368, 340 + dy, 8, 9 + dy});
        }
        dy += 400;
        auto at = draw(connectors, shapes);
        const size_t shapeBase = connectors.size();
        const int32_t task1 = at[shapeBase], phi = at[shapeBase + 1], task2 = at[shapeBase + 2];
        const int32_t connector = c.connector == 1 ? at[1] : c.connector == 2 ? at[0] : 0;
        EXPECT_EQ(DropStaleMappingsOfConnector(c.firstEnd == 1 ? phi : task1, c.connector == 2 ? phi : task2, connector), 0);
        EXPECT_EQ(MappingsLeft(), c.left);
        // The path record of a dropped mapping goes with it.
        EXPECT_EQ(PathRecordExists(101), std::string(c.left).find("1>2") != std::string::npos);
        EXPECT_TRUE(PathRecordExists(105));
        for (int32_t index : at) setByte(index, 21, 100);
    }
}

TEST_F(StaleMappingsTest, DeletingTheConnector_DropsTheMappingsThroughTheInstalledCleanup) {
    auto at = draw({StaleJoin(0, 1, 51, 0), StaleJoin(1, 2, 52, 0)},
                   {StaleAt(1, 0, 1, 0), StaleAt(6, 1, 7, 0), StaleAt(1, 2, 2, 0)});
    ASSERT_EQ(addLinkRecord(51, 1, 0, 7), 0);
    ASSERT_EQ(addLinkRecord(52, 0, 2, 7), 0);
    SetStaleMappingsCleanup(DropStaleMappingsOfConnector);
    DeleteConnector(at[1], nullptr, 1);
    SetStaleMappingsCleanup(nullptr);
    EXPECT_EQ(MappingsLeft(), "1>0 0>0 3>4 ");
    EXPECT_FALSE(PathRecordExists(101));
    EXPECT_FALSE(PathRecordExists(102));
}

TEST_F(StaleMappingsTest, APhiGivenAnotherObject_DropsTheMappingsOnlyItsFormerObjectCarried) {
    struct Case {
        const char* what;
        int32_t before, after;  // the second phi's object id before and after
        const char* left;
    };
    const Case cases[] = {
        {"7 becomes 8: task 1's phi no longer reaches task 2", 7, 8, "0>2 1>0 0>0 3>4 "},
        {"7 stays 7", 7, 7, "1>2 0>2 1>0 0>0 3>4 "},
        {"a phi without an object gets one", 0, 8, "1>2 0>2 1>0 0>0 3>4 "},
    };
    RegisterDiagramEditorClasses();
    HWND view = CreateWindowExA(0, "draw_Class", "", WS_OVERLAPPED, 0, 0, 800, 600, 0, 0, 0, nullptr);
    ASSERT_NE(view, 0u);
    SetWindowLongA(view, 0, processId_);
    CurrentDiagram().viewWindow = view;
    int32_t dy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeMappings();
        // task 1 -> phi 7 -> phi (before) -> task 2
        auto at = draw({StaleJoin(0, 1, 0, dy), StaleJoin(1, 2, 0, dy), StaleJoin(2, 3, 0, dy)},
                       {StaleAt(1, 0, 1, dy), StaleAt(6, 1, 7, dy), StaleAt(6, 2, c.before, dy), StaleAt(1, 3, 2, dy)});
        dy += 400;
        CurrentDiagram().selectedIndex = at[5];
        SendMessageA(view, 1274, 0, c.after);
        EXPECT_EQ(field(at[5], 31), c.after);
        EXPECT_EQ(MappingsLeft(), c.left);
        for (int32_t index : at) setByte(index, 21, 100);
    }
    CurrentDiagram().selectedIndex = -1;
    DestroyWindow(view);
}

TEST_F(StaleMappingsTest, ATaskFeedingManyPhis_KeepsTheMappingALaterPhiStillCarries) {
    // Task 1 feeds phi 7 first, then fillers, then phi 8 last; phi 7 and (when asked) phi 8 lead to
    // task 2. Phi 7's outgoing connector goes. An imported shape may carry more than 60 connectors.
    struct Case {
        const char* what;
        int phis;        // phis task 1 feeds, 7 and 8 among them
        bool phi8Joins;  // phi 8 leads to task 2
        const char* left;
    };
    const Case cases[] = {
        {"60 phis", 60, true, "1>2 0>2 1>0 0>0 3>4 "},
        {"61 phis", 61, true, "1>2 0>2 1>0 0>0 3>4 "},
        {"80 phis", 80, true, "1>2 0>2 1>0 0>0 3>4 "},
        {"80 phis, phi 8 leads nowhere", 80, false, "1>0 0>0 3>4 "},
    };
    int32_t dy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeMappings();
        std::vector<Shape> connectors, shapes = {StaleAt(1, 0, 1, dy), StaleAt(1, 2, 2, dy)};
        for (int k = 0; k < c.phis; ++k) {
            const int32_t top = 100 + dy + 30 * k;
            connectors.push_back({7, 168, 100 + dy + k % 40, 300, top + 10, 500 + k});
            const int32_t object = k == 0 ? 7 : k == c.phis - 1 ? 8 : 1000 + k;
            shapes.push_back({6, 300, top, 368, top + 20, object, 10000 + dy + k});
        }
        connectors.push_back({7, 368, 100 + dy + 10, 500, 120 + dy, 498});  // phi 7 -> task 2
        if (c.phi8Joins) connectors.push_back({7, 368, 100 + dy + 30 * (c.phis - 1) + 10, 500, 130 + dy, 499});
        auto at = draw(connectors, shapes);
        const size_t shapeBase = connectors.size();
        const int32_t task2 = at[shapeBase + 1], phi7 = at[shapeBase + 2];
        const int32_t connector = at[static_cast<size_t>(c.phis)];
        EXPECT_EQ(DropStaleMappingsOfConnector(phi7, task2, connector), 0);
        EXPECT_EQ(MappingsLeft(), c.left);
        for (int32_t index : at) setByte(index, 21, 100);
        dy += 30 * c.phis + 400;
    }
}

TEST_F(StaleMappingsTest, APhiFedByManyTasks_DropsTheMappingOfTheLastTaskToo) {
    // Tasks 100, 101, ... feed phi 7, which leads to task 2; the phi's outgoing connector goes, so
    // no task reaches task 2 any more.
    int32_t dy = 0;
    for (const int tasks : {60, 61, 80}) {
        SCOPED_TRACE(tasks);
        storeMappings();
        AddMapping(6, 100 + tasks - 1, 2);
        std::vector<Shape> connectors{StaleJoin(1, 2, 52, dy)};
        std::vector<Shape> shapes{StaleAt(6, 1, 7, dy), StaleAt(1, 2, 2, dy)};
        for (int k = 0; k < tasks; ++k) {
            const int32_t top = 100 + dy + 30 * k;
            connectors.push_back({7, 168, top + 10, 300, 100 + dy + k % 40, 500 + k});
            shapes.push_back({1, 100, top, 168, top + 20, 100 + k, 20000 + dy + k});
        }
        auto at = draw(connectors, shapes);
        const size_t shapeBase = connectors.size();
        EXPECT_EQ(DropStaleMappingsOfConnector(at[shapeBase], at[shapeBase + 1], at[0]), 0);
        EXPECT_EQ(MappingsLeft(), "1>2 1>0 0>0 3>4 ");
        for (int32_t index : at) setByte(index, 21, 100);
        dy += 30 * tasks + 400;
    }
}
