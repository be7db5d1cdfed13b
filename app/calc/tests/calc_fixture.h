// An organisation with working-time calendars and one new, current process whose elements, links
// and diagram the tests build.
#pragma once

#include "app/testing/organisation_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

// Calendars of the fixture, by key.
constexpr int32_t kOfficeCalendar = 50;  // Monday to Friday 08:00-16:00; a holiday and a working Sunday
constexpr int32_t kSplitCalendar = 51;   // Monday to Friday 08:00-12:00 and 13:00-17:00
constexpr int32_t kShortDayCalendar = 52;  // Monday to Friday 08:00-16:00, a day counted 7:30
constexpr int32_t kIdleCalendar = 53;    // no working day at all

struct TaskSpec {
    int32_t key;
    float hours;             // elapsed duration in hours (working duration twice that)
    uint8_t kind = 1;
    int32_t calendar = kOfficeCalendar;
    int32_t owner = 0;
    uint8_t container = 0;   // element byte 272
    int32_t function = 0;    // element byte 251
};

struct LinkSpec {
    int32_t key;
    int32_t source;
    int32_t target;
    uint8_t type = 0;  // 0 FS, 1 FF, 2 SS, 3 SF
    float lag = 0.0f;  // hours
};

class CalcFixture : public OrganisationFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new current process with a start stamp (process record byte 496).
    void openProcess(const char* start = "20240108080000", uint8_t mode = 0);
    static void addTask(const TaskSpec& t);
    static void addLink(const LinkSpec& l);
    // Diagram records: a shape for an element key, then connectors for link keys (the connector
    // of link k runs from the shape of `from` to that of `to`), each appended in that order.
    // `phis` (object ids) are drawn as phi shapes before the other shapes, each over the top-left
    // corner of the shape of the element whose key it carries.
    static void drawDiagram(const std::vector<int32_t>& shapeKeys, const std::vector<LinkSpec>& connectors,
                            uint8_t shapeKind = 1, const std::vector<int32_t>& phis = {});
    static std::vector<uint8_t> element(int32_t key);
    static std::vector<uint8_t> link(int32_t key);
    static std::vector<uint8_t> processRecord();
    static std::vector<uint8_t> diagramRecord(int32_t index);
    static int32_t diagramCount();
    static std::string text(const std::vector<uint8_t>& record, size_t offset);

    int32_t processId_ = 0;
    int32_t dayLock_ = -1;
};
