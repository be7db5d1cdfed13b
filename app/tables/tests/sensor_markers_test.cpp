// Sensor markers' places beside a shape, and the measure checks of command 1406.
#include "app/tables/sensor_markers.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/tables/view_services.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"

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

class MeasureChecksTest : public OrganisationFixture {};

TEST_F(MeasureChecksTest, SensorsOfMissingObjectsAndUncheckedEquationsAreWrong) {
    createOrganisation();
    const int32_t process = newProcess("Orders", 3);
    ASSERT_EQ(addElement(11, "Take order", 1), 0);
    std::vector<uint8_t> sensor(128, 0);
    bytes::store_i32(sensor.data(), 0, 1);
    bytes::store_i32(sensor.data(), 4, process);
    bytes::store_i32(sensor.data(), 8, 11);
    sensor[12] = 1;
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
