// Sensor markers' places beside a shape, and the measure checks of command 1406.
#include "app/tables/sensor_markers.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/tables/view_services.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Expected {
    uint8_t type;
    int32_t x, y;
};

// A shape 100..160 wide, 50..90 high, H 130: s = (130 + 50 - 90) x 2/9 = 20.
constexpr RECT kShape{100, 50, 160, 90};

TEST(SensorMarkers, FourOnTheLeftStandAboveAndBelowInTypeOrder) {
    const std::vector<SensorMarker> m = PlaceSensorMarkers(kShape, 130, {{1, 3}, {1, 0}, {1, 2}, {1, 1}});
    ASSERT_EQ(m.size(), 4u);
    const Expected want[] = {{0, 80, 90 + 20 + 5}, {1, 80, 95}, {2, 80, 30}, {3, 80, 10}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m[i].type, want[i].type) << i;
        EXPECT_EQ(m[i].x, want[i].x) << i;
        EXPECT_EQ(m[i].y, want[i].y) << i;
        EXPECT_EQ(m[i].size, 20) << i;
    }
}

TEST(SensorMarkers, OneSideAndTypeTwiceIsOneMarker_RightSideAndSizeNeverNegative) {
    const std::vector<SensorMarker> twice = PlaceSensorMarkers(kShape, 130, {{2, 1}, {2, 1}, {1, 0}});
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0].x, 80);   // left: left - s
    EXPECT_EQ(twice[0].y, 10);   // a side's only marker takes slot 0: top - 2s
    EXPECT_EQ(twice[1].x, 165);  // right: right + 5
    // H smaller than the shape's height: the size stays 0 instead of wrapping to a huge number.
    const std::vector<SensorMarker> flat = PlaceSensorMarkers(kShape, 10, {{1, 0}});
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].size, 0);
}

TEST(SensorMarkers, NothingIsDrawnWithTheSwitchOff) {
    HDC dc = CreateCompatibleDC(0);
    StartDrawingLog(dc);
    SetSensorMarkersShown(false);
    DrawSensorMarkers(dc);
    EXPECT_TRUE(StopDrawingLog(dc).empty());
    DeleteDC(dc);
    const std::vector<uint8_t> picture = SensorPicture(0);
    EXPECT_EQ(picture.size(), 480u);
    EXPECT_EQ(picture[16 * 15 + 7], 0xCC);  // the inside of the time picture: blue
}

class MeasureChecksTest : public OrganisationFixture {
protected:
    void TearDown() override {
        ProcessSlots().currentDiagram.viewWindow = 0;
        if (diagramWindow_ != 0) DestroyWindow(diagramWindow_);
        OrganisationFixture::TearDown();
    }
    // Gives the current process a diagram window and takes every element added so far into its
    // count; the index of the shape record showing the object, -1 when none does.
    int32_t showDiagram(int32_t object) {
        if (diagramWindow_ == 0) diagramWindow_ = CreateWindowExA(0, "STATIC", "diagram", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ProcessSlots().currentDiagram.viewWindow = diagramWindow_;
        if (const RepoTableEntry* t = FindRepoTable(14)) ProcessSlots().currentDiagram.elementCount = static_cast<int32_t>(t->liveCount);
        const std::vector<uint8_t> elements = CurrentDiagramElements();
        for (size_t i = 35; (i + 1) * 53 <= elements.size(); ++i)
            if (elements[i * 53 + 20] != 7 && bytes::load_u16(elements.data() + i * 53, 31) == object) return static_cast<int32_t>(i);
        return -1;
    }
    static std::vector<uint8_t> sensorRecord(int32_t id, int32_t process, int32_t object, uint8_t kind, int32_t index) {
        std::vector<uint8_t> sensor(128, 0);
        bytes::store_i32(sensor.data(), 0, id);
        bytes::store_i32(sensor.data(), 4, process);
        bytes::store_i32(sensor.data(), 8, object);
        sensor[12] = kind;
        bytes::store_i32(sensor.data(), 13, index);
        return sensor;
    }
    HWND diagramWindow_ = 0;
};

TEST_F(MeasureChecksTest, SensorsOfMissingObjectsAndUncheckedEquationsAreWrong) {
    createOrganisation();
    const int32_t process = newProcess("Orders", 3);
    ASSERT_EQ(addElement(11, "Take order", 1), 0);
    std::vector<uint8_t> sensor = sensorRecord(1, process, 11, 1, showDiagram(11));
    ASSERT_GE(bytes::load_i32(sensor.data(), 13), 35);
    ASSERT_EQ(addOrgRecord(100, sensor), 0);
    EXPECT_EQ(CheckSensors(), 0);
    bytes::store_i32(sensor.data(), 0, 2);
    bytes::store_i32(sensor.data(), 8, 99);  // no element 99
    ASSERT_EQ(addOrgRecord(100, sensor), 0);
    EXPECT_EQ(CheckSensors(), 1);

    std::vector<uint8_t> measure(172, 0);
    bytes::store_i32(measure.data(), 0, 5);
    bytes::store_i32(measure.data(), 59, process);
    ASSERT_EQ(addOrgRecord(102, measure), 0);
    EXPECT_EQ(ValidateMeasureEquations([](int32_t) { return 0; }), 0);
    EXPECT_EQ(ValidateMeasureEquations(nullptr), 1);
    EXPECT_EQ(ValidateMeasureEquations([](int32_t) { return 37; }), 1);
}

// A sensor of the current process must still stand on its object in the diagram: its stored
// element index names a shape record (35 up to the diagram's count) of the same kind and object,
// and the diagram has its window. A sensor of another process is not judged by its place.
TEST_F(MeasureChecksTest, ACurrentProcessSensorIsWrongOnceItsStoredPlaceNoLongerShowsItsObject) {
    createOrganisation();
    const int32_t other = newProcess("Returns", 3);
    ASSERT_EQ(addElement(21, "Check return", 1), 0);
    const int32_t process = newProcess("Orders", 3);
    ASSERT_EQ(SelectCurrentProcess(process), 0);
    ASSERT_EQ(addElement(11, "Take order", 1), 0);
    ASSERT_EQ(addElement(12, "Ship order", 1), 0);
    const int32_t take = showDiagram(11), ship = showDiagram(12);
    ASSERT_GE(take, 35);
    ASSERT_GE(ship, 35);
    const int32_t count = ProcessSlots().currentDiagram.elementCount;
    const struct {
        const char* what;
        std::vector<uint8_t> sensor;
        bool window;
        int32_t wrong;
    } cases[] = {
        {"its own shape", sensorRecord(1, process, 11, 1, take), true, 0},
        {"no diagram window", sensorRecord(1, process, 11, 1, take), false, 1},
        {"another object's shape", sensorRecord(1, process, 11, 1, ship), true, 1},
        {"a header record", sensorRecord(1, process, 11, 1, 34), true, 1},
        {"past the diagram's count", sensorRecord(1, process, 11, 1, count), true, 1},
        {"another process, any index", sensorRecord(1, other, 21, 1, 0), false, 0},
    };
    ASSERT_EQ(RunRepoRequest(repo_op::LoadTable, 100, 0, 0, nullptr).status, 0);
    for (const auto& c : cases) {
        ASSERT_EQ(RunRepoRequest(repo_op::Empty, 100, 0, 0, nullptr).status, 0);
        ASSERT_EQ(addOrgRecord(100, c.sensor), 0) << c.what;
        ProcessSlots().currentDiagram.viewWindow = c.window ? diagramWindow_ : 0;
        EXPECT_EQ(CheckSensors(), c.wrong) << c.what;
        EXPECT_EQ(CurrentProcessId(), process) << c.what;
    }
}

// Each equation is checked with its own process current; the caller's process is current again
// afterwards.
std::vector<std::pair<int32_t, int32_t>>& CheckedEquations() {
    static std::vector<std::pair<int32_t, int32_t>> checked;
    return checked;
}

TEST_F(MeasureChecksTest, EachEquationIsCheckedWithItsOwnProcessCurrent) {
    createOrganisation();
    const int32_t orders = newProcess("Orders", 3);
    const int32_t returns = newProcess("Returns", 3);
    ASSERT_NE(orders, returns);
    ASSERT_EQ(SelectCurrentProcess(orders), 0);
    std::vector<uint8_t> measure(172, 0);
    for (auto [key, process] : {std::pair{5, orders}, std::pair{6, returns}}) {
        bytes::store_i32(measure.data(), 0, key);
        bytes::store_i32(measure.data(), 59, process);
        ASSERT_EQ(addOrgRecord(102, measure), 0);
    }
    CheckedEquations().clear();
    EXPECT_EQ(ValidateMeasureEquations([](int32_t key) {
                  CheckedEquations().push_back({key, CurrentProcessId()});
                  return 0;
              }),
              0);
    EXPECT_EQ(CheckedEquations(), (std::vector<std::pair<int32_t, int32_t>>{{5, orders}, {6, returns}}));
    EXPECT_EQ(CurrentProcessId(), orders);
}

}  // namespace
