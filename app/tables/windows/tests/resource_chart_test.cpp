// The resource requirements chart over a small organisation: one role held by two units, two tasks
// of a process assigned to it on the same Monday. The available count, the requirement records of
// the load routines grouped into day columns with their overload, and the chart window opened from
// the "Resource Selection" dialog with its tool bar, scale and columns.
#include "app/tables/windows/resource_chart.h"

#include "app/base/org_values.h"
#include "app/documents/process_files.h"
#include "app/documents/process_record_reads.h"
#include <cstdlib>
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRole = 5;
constexpr int32_t kIdleRole = 6;
constexpr int32_t kCalendar = 60;  // Monday to Friday 08:00-17:00

LRESULT ResourceTestFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }

std::vector<uint8_t> CalendarRecord() {
    std::vector<uint8_t> c(312, 0);
    bytes::store_i32(c.data(), 0, kCalendar);
    std::memcpy(c.data() + 40, "NWWWWWN", 7);
    for (uint32_t d = 0; d < 7; ++d) {
        bytes::store_i32(c.data(), 48 + 16 * d, 8 << 16);
        bytes::store_i32(c.data(), 160 + 16 * d, 17 << 16);
    }
    bytes::store_i32(c.data(), 304, 8 << 16);
    bytes::store_i32(c.data(), 308, 40 << 16);
    return c;
}

std::vector<uint8_t> Named(size_t size, int32_t key, const char* name) {
    std::vector<uint8_t> r(size, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_text(r.data(), 4, 36, name);
    return r;
}

class ResourceChartTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        createOrganisation();
        ASSERT_EQ(addOrgRecord(8, CalendarRecord()), 0);
        for (int32_t key : {kRole, kIdleRole}) {
            std::vector<uint8_t> role = Named(218, key, key == kRole ? "Clerk" : "Driver");
            role[40] = 2;  // a role
            bytes::store_i32(role.data(), 59, kCalendar);
            ASSERT_EQ(addOrgRecord(3, role), 0);
        }
        std::vector<uint8_t> application = Named(218, 7, "Ledger");
        application[40] = 3;
        ASSERT_EQ(addOrgRecord(3, application), 0);
        ASSERT_EQ(addOrgRecord(2, Named(85, 1, "Sales")), 0);
        ASSERT_EQ(addOrgRecord(2, Named(85, 2, "Stores")), 0);
        std::vector<uint8_t> entity = Named(85, 3, "Customer");
        entity[56] = 1;  // an external entity, not a unit
        ASSERT_EQ(addOrgRecord(2, entity), 0);
        allocate(1, 1, kRole, 2.7f);
        allocate(2, 2, kRole, 1.2f);
        allocate(1, 3, kIdleRole, 1.0f);

        process_ = newProcess("Orders");
        ASSERT_NE(process_, 0);
        // The process starts on Monday 8 January 2024 at 10:30; its two tasks of 4 and 2 hours start
        // then and overlap from 10:30 to 12:30.
        std::vector<uint8_t> header(734, 0);  // the open process's record
        ASSERT_EQ(ReadOpenProcessRecord(process_, header.data()), 0);
        std::memcpy(header.data() + 496, "20240108103000", 14);  // the process start
        ASSERT_EQ(WriteOpenProcessRecord(process_, header.data()), 0);
        task(11, 1, "20240108103000", "20240108143000", 4);
        task(12, 2, "20240108103000", "20240108123000", 2);
        assign(1, 11, 4.0f);
        assign(2, 12, 2.0f);

        WNDCLASSA frame{};
        frame.lpfnWndProc = ResourceTestFrameProc;
        frame.lpszClassName = "ResourceTestFrame";
        RegisterClassA(&frame);
        WNDCLASSA child{};
        child.lpfnWndProc = GeneralPurposeWndProc;
        child.cbWndExtra = 4;
        child.lpszClassName = kGeneralPurposeClassName;
        RegisterClassA(&child);
        WNDCLASSA button{};  // the frame's bitmap button, as a plain window here
        button.lpfnWndProc = DefWindowProcA;
        button.lpszClassName = "BitMapPuttonClass";
        RegisterClassA(&button);
        frame_ = CreateWindowExA(0, "ResourceTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 900, 600, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 900, 600, frame_, 0, 0, &ccs);
        SetViewMdiClient(client_);
        ResetOrgValues();
        OrgValues().durationUnit = 2;  // hours
    }
    void TearDown() override {
        ResetViewServicesForTests();
        DestroyWindow(frame_);
        ResetOrgValues();
        OrganisationFixture::TearDown();
    }
    static void allocate(int32_t unit, int32_t key, int32_t resource, float quantity) {
        std::vector<uint8_t> r(41, 0);
        bytes::store_i32(r.data(), 0, unit);
        bytes::store_i32(r.data(), 4, key);
        bytes::store_i32(r.data(), 8, resource);
        bytes::store_f32(r.data(), 17, quantity);
        ASSERT_EQ(addOrgRecord(4, r), 0);
    }
    static void task(int32_t key, int32_t unit, const char* start, const char* finish, float hours) {
        std::vector<uint8_t> e(667, 0);
        bytes::store_i32(e.data(), 4, key);
        bytes::store_text(e.data(), 12, 236, "Task");
        bytes::store_i32(e.data(), 251, unit);
        bytes::store_i32(e.data(), 268, kCalendar);
        bytes::store_f32(e.data(), 263, hours);
        e[267] = 2;  // elapsed hours
        bytes::store_f32(e.data(), 360, hours);
        e[364] = 2;
        bytes::store_text(e.data(), 286, 15, start);
        bytes::store_text(e.data(), 301, 15, finish);
        bytes::store_text(e.data(), 316, 15, start);
        bytes::store_text(e.data(), 331, 15, finish);
        e[350] = 1;
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
    }
    static void assign(int32_t key, int32_t element, float hours) {
        std::vector<uint8_t> a(47, 0);
        bytes::store_i32(a.data(), 0, key);
        bytes::store_i32(a.data(), 4, element);
        bytes::store_i32(a.data(), 12, kRole);
        bytes::store_f32(a.data(), 17, 1.0f);
        bytes::store_f32(a.data(), 21, hours);
        a[25] = 2;  // hours
        a[26] = 0;  // forward from the start
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 21, 1, 1, a.data()).status, 0);
    }
    // Chooses the resource and unit by name in "RESOURCES", or cancels.
    void answerResources(const char* resource, const char* unit, std::vector<std::string>* resources = nullptr,
                         std::vector<std::string>* units = nullptr) {
        presenter_->onDialog("RESOURCES", [=](HWND d) {
            char caption[64] = {};
            GetWindowTextA(d, caption, sizeof caption);
            EXPECT_STREQ(caption, "Resource Selection");
            auto items = [&](int id, std::vector<std::string>* out) {
                if (!out) return;
                for (LRESULT i = 0; i < SendDlgItemMessageA(d, id, CB_GETCOUNT, 0, 0); ++i) {
                    char text[64] = {};
                    SendDlgItemMessageA(d, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    out->emplace_back(text);
                }
            };
            items(132, resources);
            items(133, units);
            // The dialog paints the frames of its two lists.
            EXPECT_FALSE(RenderWindowToImage(d).empty());
            if (!resource) {
                SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            auto choose = [&](int id, const char* name) {
                const LRESULT at = SendDlgItemMessageA(d, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
                SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            };
            choose(132, resource);
            choose(133, unit);
            SendMessageA(d, WM_COMMAND, IDOK, 0);
        });
    }
    int32_t process_ = 0;
    HWND frame_ = 0;
    HWND client_ = 0;
};

TEST_F(ResourceChartTest, AvailableResources_WholeQuantitiesOfTheUnitOrOfAllUnits) {
    EXPECT_EQ(CountAvailableResources(kRole, 1), 2);   // 2.7 counts 2
    EXPECT_EQ(CountAvailableResources(kRole, 2), 1);   // 1.2 counts 1
    EXPECT_EQ(CountAvailableResources(kRole, -1), 3);  // all units
    EXPECT_EQ(CountAvailableResources(kIdleRole, 2), 0);
    std::vector<int32_t> keys;
    ASSERT_TRUE(ListProcessElementKeys(&keys));
    EXPECT_EQ(keys, (std::vector<int32_t>{11, 12}));
}

// A role that no unit is allocated is available as the employees who hold it: as their main role
// or as a further role (table 27), each employee once, in the chosen unit or in all of them.
TEST_F(ResourceChartTest, AvailableResources_ARoleAllocatedNowhere_CountsTheEmployeesHoldingIt) {
    constexpr int32_t kStoreman = 8, kUnheld = 9;
    for (int32_t key : {kStoreman, kUnheld}) {
        std::vector<uint8_t> role = Named(218, key, key == kStoreman ? "Magasinier" : "Cariste");
        role[40] = 2;
        ASSERT_EQ(addOrgRecord(3, role), 0);
    }
    struct Employee { int32_t key, unit, mainRole; };
    const Employee employees[] = {{21, 1, kStoreman}, {22, 2, kRole}, {23, 2, kStoreman}};
    for (const Employee& e : employees) {
        std::vector<uint8_t> record = Named(483, e.key, "Employee");
        bytes::store_i32(record.data(), 40, e.unit);
        bytes::store_i32(record.data(), 44, e.mainRole);
        ASSERT_EQ(addOrgRecord(26, record), 0);
    }
    // Table 27: 23's main role again, and Magasinier as 22's further role.
    const int32_t further[][3] = {{31, 23, kStoreman}, {32, 22, kStoreman}};
    for (const auto& f : further) {
        std::vector<uint8_t> record(32, 0);
        bytes::store_i32(record.data(), 0, f[0]);
        bytes::store_i32(record.data(), 4, f[1]);
        bytes::store_i32(record.data(), 8, f[2]);
        ASSERT_EQ(addOrgRecord(27, record), 0);
    }
    EXPECT_EQ(CountAvailableResources(kStoreman, -1), 3);
    EXPECT_EQ(CountAvailableResources(kStoreman, 1), 1);
    EXPECT_EQ(CountAvailableResources(kStoreman, 2), 2);
    EXPECT_EQ(CountAvailableResources(kUnheld, -1), 0);
    // An allocated role keeps its allocations, whoever holds it.
    EXPECT_EQ(CountAvailableResources(kRole, -1), 3);
    EXPECT_EQ(CountAvailableResources(kRole, 2), 1);
}

TEST_F(ResourceChartTest, Requirements_TwoAssignmentsOfADayFormOneColumn_OverlapAboveOneResource) {
    double perDay = 0, perWeek = 0;
    const std::vector<RequirementRecord> records = ComputeResourceRequirements(2024, 2025, kRole, -1, &perDay, &perWeek);
    EXPECT_DOUBLE_EQ(perDay, 8);    // the calendar's day and week lengths
    EXPECT_DOUBLE_EQ(perWeek, 40);
    ASSERT_EQ(records.size(), 5u);  // the hours 10 to 14 of day 7
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].cells[0], 7 * 24 + 10 + static_cast<int32_t>(i));
        EXPECT_EQ(records[i].cells[1], 7);
        EXPECT_EQ(records[i].cells[2], 1);
        EXPECT_EQ(records[i].cells[3], 0);  // January
        EXPECT_EQ(records[i].cells[4], 0);  // the first quarter
        EXPECT_EQ(records[i].cells[5], 0);
    }
    EXPECT_FLOAT_EQ(records[0].required, 1);  // 10:30-11:00, both tasks
    EXPECT_FLOAT_EQ(records[1].required, 2);  // 11:00, both tasks

    std::vector<RequirementColumn> days = GroupRequirements(records, scale_unit::Day, 1);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_DOUBLE_EQ(days[0].total, 6);
    EXPECT_DOUBLE_EQ(days[0].overload, 2);  // half an hour at 10 and at 12, an hour at 11
    days = GroupRequirements(records, scale_unit::Day, 2);
    EXPECT_DOUBLE_EQ(days[0].overload, 0);

    // Only the tasks of a unit; a period before the schedule holds nothing.
    const std::vector<RequirementRecord> stores = ComputeResourceRequirements(2024, 2025, kRole, 2, &perDay, &perWeek);
    double total = 0;
    for (const RequirementRecord& r : stores) total += r.required;
    EXPECT_DOUBLE_EQ(total, 2);
    EXPECT_TRUE(ComputeResourceRequirements(2020, 2023, kRole, -1, &perDay, &perWeek).empty());
}

TEST_F(ResourceChartTest, Command_OpensTheChartOfTheChosenResource_AndCancelOpensNothing) {
    answerResources(nullptr, nullptr);
    const int32_t before = OpenViewCount();
    ShowResourceRequirementsChart();
    EXPECT_EQ(OpenViewCount(), before) << "cancel ends the command";

    std::vector<std::string> resources, units;
    answerResources("Clerk", "All", &resources, &units);
    ShowResourceRequirementsChart();
    EXPECT_EQ(resources, (std::vector<std::string>{"Clerk", "Driver"})) << "roles only";
    EXPECT_EQ(units, (std::vector<std::string>{"All", "Sales", "Stores"})) << "units only, after All";
    ASSERT_EQ(OpenViewCount(), before + 1);
    HWND child = OpenViewAt(OpenViewCount() - 1);
    char title[64] = {};
    GetWindowTextA(child, title, sizeof title);
    EXPECT_STREQ(title, "Resource Requirements Chart");
    EXPECT_TRUE(presenter_->boxes().empty());

    HWND chart = ResourceChartOf(child);
    ASSERT_NE(chart, 0u);
    char name[32] = {};
    GetClassNameA(chart, name, sizeof name);
    EXPECT_STREQ(name, "ChartWClass");
    HWND bar = FindWindowExA(child, 0, "TimeToolBarWClass", nullptr);
    HWND scale = FindWindowExA(child, 0, "ScaleWClass", nullptr);
    ASSERT_NE(bar, 0u);
    ASSERT_NE(scale, 0u);
    HWND button = FindWindowExA(bar, 0, "BitMapPuttonClass", nullptr);
    ASSERT_NE(button, 0u);
    EXPECT_EQ(GetDlgCtrlID(button), 1300);
    EXPECT_EQ(ResourceToolBarText(child), "Resource : Clerk     Org. Unit(s) :  All      Number of available resources : 3");

    TimeChartState* s = TimeChartStateOf(chart);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, 2);
    EXPECT_EQ(s->rows, (std::vector<int32_t>{11, 12}));
    // The chart runs the schedule again from the process start before it counts.
    uint8_t element[667] = {};
    ASSERT_EQ(ReadElementRecordOfProcess(process_, 12, element), 0);
    EXPECT_EQ(bytes::load_text(element, 286, 14), "20240108103000");
    EXPECT_EQ(bytes::load_text(element, 301, 14), "20240108123000");
    EXPECT_EQ(s->baseYear, 2024);
    EXPECT_EQ(s->leftDate.dayNumber, 7) << "the chart opens at the process start, 8 January";
    double total = 0;
    for (const RequirementRecord& r : s->requirements) total += r.required;
    EXPECT_DOUBLE_EQ(total, 6);
    ASSERT_FALSE(s->requirements.empty());
    EXPECT_EQ(s->requirements.size(), 5u);
    EXPECT_EQ(s->requirements.front().cells[1], 7);
    EXPECT_EQ(s->requirements.back().cells[1], 7) << "both tasks lie in 8 January";
    // The tasks' day eight cells from the left edge: one column of 6 hours, within the capacity of 3.
    s->leftDate = ChartDate{0, 0, 0, 1, 1, 2024, 0};
    s->unitWidth = 20;
    const RenderedImage image = RenderWindowToImage(chart);
    ASSERT_FALSE(image.empty());
    RECT placed{}, scaleRect{};
    GetWindowRect(chart, &placed);
    GetWindowRect(scale, &scaleRect);
    EXPECT_EQ(placed.left, scaleRect.right) << "the chart stands right of the scale";
    RECT childClient{}, barRect{};
    GetClientRect(child, &childClient);
    GetWindowRect(bar, &barRect);
    EXPECT_EQ(barRect.right - barRect.left, childClient.right) << "the tool bar spans the child";
    EXPECT_EQ(barRect.bottom - barRect.top, 35);
    EXPECT_EQ(scaleRect.top, barRect.bottom) << "the scale below the tool bar";
    EXPECT_EQ(s->scaleRows * s->valueStep >= 6, true);
    const int bands = s->upperHeight + s->lowerHeight;
    const int baseline = bands + s->scaleRows * s->rowHeight;
    EXPECT_EQ(image.pixel(7 * 20 + 10, baseline - 3), resource_colour::Available);
    EXPECT_EQ(image.pixel(7 * 20 + 10, baseline - static_cast<int>(6 / s->valueStep * s->rowHeight) - 3), RGB(255, 255, 255))
        << "nothing above the 6 hours";
    EXPECT_EQ(image.pixel(8 * 20 + 10, baseline - 3), RGB(255, 255, 255)) << "no column on the next day";

    // The tool bar's button chooses a unit whose tasks hold one resource; the overlap now overloads.
    answerResources("Clerk", "Sales");
    SendMessageA(bar, WM_COMMAND, 1300, 0);
    EXPECT_EQ(ResourceToolBarText(child), "Resource : Clerk     Org. Unit(s) : Sales     Number of available resources : 2");
    EXPECT_EQ(s->requirements.size(), 5u) << "task 11 of Sales runs 10:30 to 14:30";
    total = 0;
    for (const RequirementRecord& r : s->requirements) total += r.required;
    EXPECT_DOUBLE_EQ(total, 4);
    answerResources("Driver", "All");
    SendMessageA(bar, WM_COMMAND, 1300, 0);
    EXPECT_TRUE(s->requirements.empty());
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(435)) << "no requirement record at all";
    const RenderedImage scaleImage = RenderWindowToImage(scale);
    EXPECT_FALSE(scaleImage.empty());
}

TEST_F(ResourceChartTest, ScaleWindow_ShowsTheLegendSwatchesAndTheUnitWord) {
    answerResources("Clerk", "All");
    ShowResourceRequirementsChart();
    HWND child = OpenViewAt(OpenViewCount() - 1);
    HWND scale = FindWindowExA(child, 0, "ScaleWClass", nullptr);
    ASSERT_NE(scale, 0u);
    RenderWindowToImage(ResourceChartOf(child));  // fits the scale
    const RenderedImage image = RenderWindowToImage(scale);
    ASSERT_FALSE(image.empty());
    const int middle = image.height() / 2;
    EXPECT_EQ(image.pixel(20, middle - 4), resource_colour::Overload);  // swatch (10, m - h) to (30, m)
    bool available = false;
    for (int y = middle; y < middle + 60 && !available; ++y) available = image.pixel(20, y) == resource_colour::Available;
    EXPECT_TRUE(available);
}

}  // namespace
