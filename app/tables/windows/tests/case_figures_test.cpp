// The figures of one case record computed from a small generated process: critical-path times in
// both duration modes, element, link and assignment times, resource costs spread over the
// resources, classification values and organisation units, the counts and the ratios.
#include "app/tables/windows/case_figures.h"
#include "app/tables/windows/case_averages.h"

#include "app/calc/process_calculation.h"
#include "app/calc/tests/calc_fixture.h"
#include "app/documents/process_files.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/testing/render_window.h"
#include "platform/win32/files.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class CaseFiguresTest : public CalcFixture {
protected:
    void SetUp() override {
        CalcFixture::SetUp();
        openProcess();
    }
    // An element with first and second durations in hours, the value flag (byte 383) and the
    // organisation unit at byte 259.
    static void element(int32_t key, uint8_t kind, float first, float second, bool flagged, int32_t unit = 0) {
        std::vector<uint8_t> e(667, 0);
        bytes::store_i32(e.data(), 4, key);
        std::memset(e.data() + 12, ' ', 235);
        bytes::store_i32(e.data(), 259, unit);
        bytes::store_f32(e.data(), 263, first);
        e[267] = 2;
        bytes::store_i32(e.data(), 268, kOfficeCalendar);
        e[350] = kind;
        bytes::store_f32(e.data(), 360, second);
        e[364] = 2;
        e[383] = flagged ? 1 : 0;
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
    }
    static void link(int32_t key, int32_t from, int32_t to, float hours, bool flagged) {
        std::vector<uint8_t> l(137, 0);
        bytes::store_i32(l.data(), 0, key);
        bytes::store_i32(l.data(), 12, from);
        bytes::store_i32(l.data(), 20, to);
        bytes::store_f32(l.data(), 35, hours);
        l[39] = 2;
        bytes::store_i32(l.data(), 56, kOfficeCalendar);
        l[68] = flagged ? 1 : 0;
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, l.data()).status, 0);
    }
    static void resource(int32_t key, uint8_t type, float perHour, float fixed) {
        std::vector<uint8_t> r(218, 0);
        bytes::store_i32(r.data(), 0, key);
        std::memset(r.data() + 4, ' ', 35);
        std::memcpy(r.data() + 4, "Clerk", 5);
        r[40] = type;
        bytes::store_f32(r.data(), 41, perHour);
        r[45] = 2;
        bytes::store_f32(r.data(), 51, fixed);
        bytes::store_i32(r.data(), 55, 1);
        bytes::store_i32(r.data(), 59, kOfficeCalendar);
        ASSERT_EQ(addOrgRecord(3, r), 0);
    }
    static void assignment(int32_t key, int32_t task, int32_t set, int32_t res, uint8_t type, float quantity, float hours) {
        std::vector<uint8_t> a(47, 0);
        bytes::store_i32(a.data(), 0, key);
        bytes::store_i32(a.data(), 4, task);
        bytes::store_i32(a.data(), 8, set);
        bytes::store_i32(a.data(), 12, res);
        a[16] = type;
        bytes::store_f32(a.data(), 17, quantity);
        bytes::store_f32(a.data(), 21, hours);
        a[25] = 2;
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 21, 1, 0, a.data()).status, 0);
    }
    static void function(int32_t key, const char* name) {
        std::vector<uint8_t> u(85, 0);
        bytes::store_i32(u.data(), 0, key);
        std::memset(u.data() + 4, ' ', 35);
        std::memcpy(u.data() + 4, name, std::strlen(name));
        u[56] = 2;
        ASSERT_EQ(addOrgRecord(2, u), 0);
    }

    // Computes the case into a new file and reads its one record back.
    std::vector<uint8_t> compute(const std::string& startText, std::vector<CaseResourceShare>& shares, float percent = 40) {
        const std::string path = orgFile("REPCASE");
        HFILE file = _lcreat(path.c_str(), 0);
        EXPECT_NE(file, HFILE_ERROR);
        CaseFigureInput in;
        in.caseProcessId = processId_;
        in.percent = percent;
        in.caseIndex = 2;
        in.startText = startText;
        const std::vector<uint8_t> averaged = processRecord();
        in.averagedProcess = averaged.data();
        std::strcpy(in.branches[0], "Yes");
        EXPECT_EQ(ComputeCaseFigures(file, in, shares), 0);
        _lclose(file);
        std::ifstream stream(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    }
};

float F(const std::vector<uint8_t>& r, size_t at) { return bytes::load_f32(r.data(), at); }
int32_t I(const std::vector<uint8_t>& r, size_t at) { return bytes::load_i32(r.data(), at); }
std::string T(const std::vector<uint8_t>& r, size_t at) { return bytes::load_text(r.data(), at, 36); }

TEST_F(CaseFiguresTest, TimesCostsCountsAndRatiosOfTheCaseProcess) {
    element(1, 1, 10.5f, 21, true, 70);  // a flagged task of the function "Sales"
    element(2, 2, 2, 4, false);
    element(3, 3, 1, 2, true);           // a flagged external process
    element(4, 4, 1, 2, false);
    link(10, 3, 4, 1, true);
    resource(7, 2, 50, 10);
    resource(8, 3, 20, 0);
    assignment(1, 1, 5, 7, 2, 2, 3);  // (3 h x 50 + 10) x 2 = 320
    assignment(2, 1, 0, 8, 3, 1, 1);  // 1 h x 20 = 20
    function(70, "Sales");
    function(71, "Billing");
    // The assignment's classification set: value 2 of classification 1, value 99 of classification 3.
    std::vector<uint8_t> set(58, 0);
    bytes::store_i32(set.data(), 0, 5);
    bytes::store_i32(set.data(), 16, 2);
    bytes::store_i32(set.data(), 24, 99);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 18, 1, 0, set.data()).status, 0);
    std::vector<uint8_t> value(69, 0);
    value[0] = 2;
    bytes::store_i32(value.data(), 1, 99);
    std::strcpy(reinterpret_cast<char*>(value.data()) + 5, "Manual step");
    bytes::store_i32(value.data(), 41, 3);
    ASSERT_EQ(addOrgRecord(6, value), 0);
    // Phi types 30 (flag '0') and 31 (flag '1'); two uses of 30, one of 31.
    for (int32_t type : {30, 31}) {
        std::vector<uint8_t> t(65, 0);
        bytes::store_i32(t.data(), 0, type);
        t[40] = type == 30 ? '0' : '1';
        ASSERT_EQ(addOrgRecord(11, t), 0);
    }
    for (int32_t use : {1, 2, 3}) {
        std::vector<uint8_t> u(126, 0);
        bytes::store_i32(u.data(), 0, use);
        bytes::store_i32(u.data(), 70, use == 3 ? 31 : 30);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, u.data()).status, 0);
    }

    CalculationValues().durationMode = 1;
    std::strcpy(CalculationValues().projectFinish, "20991231000000");
    std::vector<CaseResourceShare> shares{{7, 0, 0}, {9, 0, 0}};
    const std::vector<uint8_t> r = compute("", shares);
    ASSERT_EQ(r.size(), 10892u);
    // The run puts the elapsed-time switch and the finish back as they were.
    EXPECT_EQ(CalculationValues().durationMode, 1);
    EXPECT_STREQ(CalculationValues().projectFinish, "20991231000000");

    EXPECT_EQ(T(r, 0), "Case 3");
    EXPECT_FLOAT_EQ(F(r, 274), 40.0f);
    EXPECT_EQ(T(r, 326), "Yes");
    EXPECT_EQ(bytes::load_text(r.data(), 236, 15), "20240108080000");
    EXPECT_EQ(bytes::load_text(r.data(), 251, 15), "080000");
    // Critical path from Monday 08:00: elapsed 26.5 hours, working 21 hours end Thursday 13:00.
    const struct { size_t at; float hours; } durations[] = {
        {10732, 26.5f}, {10741, 77.0f}, {10750, 12.5f}, {10759, 1.0f},   {10768, 1.0f},  {10777, -10.5f},
        {10786, 10.5f}, {10795, 21.0f}, {10804, 6.0f},  {10813, 7.0f},   {10822, 15.5f}, {10831, 1.0f},
        {10840, 1.0f},  {10849, -12.5f}, {10858, 12.5f}, {10867, 25.0f}};
    for (const auto& d : durations) {
        EXPECT_NEAR(F(r, d.at), d.hours, 1e-4) << d.at;
        EXPECT_EQ(r[d.at + 4], 2) << d.at;
    }
    for (size_t at : {290u, 294u, 298u, 302u}) EXPECT_EQ(I(r, at), 1) << at;
    EXPECT_EQ(I(r, 306), 2);
    EXPECT_EQ(I(r, 310), 1);
    EXPECT_EQ(I(r, 314), 1);
    EXPECT_FLOAT_EQ(F(r, 10706), 320.0f);
    EXPECT_FLOAT_EQ(F(r, 10719), 340.0f);
    EXPECT_EQ(I(r, 10723), 1);
    EXPECT_FLOAT_EQ(F(r, 278), 320.0f / 340.0f);
    EXPECT_FLOAT_EQ(F(r, 282), 2.0f);
    EXPECT_FLOAT_EQ(F(r, 286), 1.0f / 320.0f);
    EXPECT_NE(r[324], 0);
    EXPECT_NE(r[325], 0);

    // Resource 7's weighted share: 3 h x 40 % x 2, and 320 x 40 %; resource 9 has none.
    EXPECT_FLOAT_EQ(shares[0].time, 2.4f);
    EXPECT_FLOAT_EQ(shares[0].cost, 128.0f);
    EXPECT_EQ(shares[1].time, 0.0f);
    EXPECT_EQ(shares[1].cost, 0.0f);

    // Classification 1 value 2 and classification 3's fourth value 99 receive 3 h and 320.
    const size_t bva = 7606 + 62;
    EXPECT_EQ(I(r, bva), 2);
    EXPECT_EQ(T(r, bva + 4), "Business Value Added");
    EXPECT_FLOAT_EQ(F(r, bva + 40), 3.0f);
    EXPECT_FLOAT_EQ(F(r, bva + 49), 320.0f);
    const size_t manual = 7606 + 2 * 620 + 3 * 62;
    EXPECT_EQ(I(r, manual), 99);
    EXPECT_EQ(T(r, manual + 4), "Manual step");
    EXPECT_FLOAT_EQ(F(r, manual + 40), 3.0f);
    EXPECT_FLOAT_EQ(F(r, manual + 49), 320.0f);
    // The task's function receives both assignments; every other function has an empty entry.
    EXPECT_EQ(I(r, 1406), 70);
    EXPECT_EQ(T(r, 1406 + 4), "Sales");
    EXPECT_FLOAT_EQ(F(r, 1406 + 40), 4.0f);
    EXPECT_FLOAT_EQ(F(r, 1406 + 49), 340.0f);
    EXPECT_EQ(I(r, 1406 + 62), 71);
    EXPECT_EQ(T(r, 1406 + 62 + 4), "Billing");
    EXPECT_FLOAT_EQ(F(r, 1406 + 62 + 49), 0.0f);
}

TEST_F(CaseFiguresTest, WithoutAStartDateThePathTimesStayUnsetAndTheSwitchStays) {
    element(1, 1, 8, 16, false);
    std::vector<CaseResourceShare> shares;
    // The calculation's start text wins over the process's own start.
    std::vector<uint8_t> r = compute("20240109080000", shares);
    EXPECT_FLOAT_EQ(F(r, 10732), 8.0f);  // Tuesday 08:00 to 16:00
    EXPECT_EQ(bytes::load_text(r.data(), 236, 15), "20240109080000");

    auto p = processRecord();
    std::memset(p.data() + 496, 0, 15);
    ASSERT_EQ(WriteOpenProcessRecord(processId_, p.data()), 0);
    CalculationValues().durationMode = 0;
    r = compute("", shares);
    EXPECT_EQ(F(r, 10732), 0.0f);
    EXPECT_EQ(F(r, 10741), 0.0f);
    EXPECT_EQ(r[10732 + 4], 2);
    EXPECT_EQ(I(r, 10732 + 5), 1);
    EXPECT_FLOAT_EQ(F(r, 10858), 8.0f);  // the other figures are still computed
    EXPECT_EQ(CalculationValues().durationMode, 0);
}

// One decision whose one branch is the whole case: the case process is the fixture's process.
class OneCase : public CaseAveragingSource {
public:
    explicit OneCase(int32_t generated) : generated_(generated) {}
    bool Start(int32_t) override { return true; }
    HGLOBAL CaseList(int32_t) override {
        HGLOBAL branch = Block(40);
        auto* b = static_cast<uint8_t*>(GlobalLock(branch));
        bytes::store_f32(b, 0, 100.0f);
        bytes::store_text(b, 4, 36, "Yes");
        GlobalUnlock(branch);
        HGLOBAL decision = Block(44);
        auto* d = static_cast<uint8_t*>(GlobalLock(decision));
        bytes::store_i32(d, 0, 1);
        bytes::store_text(d, 4, 36, "In stock?");
        bytes::store_u32(d, 40, static_cast<uint32_t>(branch));
        GlobalUnlock(decision);
        HGLOBAL list = Block(12);
        auto* l = static_cast<uint8_t*>(GlobalLock(list));
        bytes::store_i32(l, 0, 1);
        bytes::store_i32(l, 4, 1);
        bytes::store_u32(l, 8, static_cast<uint32_t>(decision));
        GlobalUnlock(list);
        return list;
    }
    HGLOBAL CaseOf(int32_t) override {
        HGLOBAL c = Block(16);
        auto* p = static_cast<uint8_t*>(GlobalLock(c));
        bytes::store_i32(p, 0, generated_);
        bytes::store_f32(p, 4, 100.0f);
        GlobalUnlock(c);
        return c;
    }
    void Finish() override {}

private:
    static HGLOBAL Block(size_t size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size); }
    int32_t generated_;
};

LRESULT FiguresFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }

TEST_F(CaseFiguresTest, TheRunCompletesEachResourceRecordWithItsWeightedTimeAndCost) {
    EnsureGuiForTests();
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = FiguresFrameProc;
    frameClass.lpszClassName = "FiguresTestFrame";
    RegisterClassA(&frameClass);
    HWND frame = CreateWindowExA(0, "FiguresTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
    CLIENTCREATESTRUCT ccs{};
    HWND client = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame, 0, 0, &ccs);
    SetViewMdiClient(client);

    // The case process: one task with 3 hours of the clerk, twice ((3 x 50 + 10) x 2 = 320).
    element(1, 1, 8, 16, false);
    resource(7, 2, 50, 10);
    assignment(1, 1, 0, 7, 2, 2, 3);
    const int32_t averaged = newProcess("Orders", 3);
    ASSERT_NE(averaged, 0);
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(averaged, record.data()), 0);
    bytes::store_text(record.data(), 4, 128, "BPDWF000123");
    ASSERT_EQ(WriteOpenProcessRecord(averaged, record.data()), 0);
    OneCase source(processId_);
    SetCaseAveragingSourceForTests(&source);
    EXPECT_EQ(RunCaseAveragesForProcess(0, averaged, true, 3, 100.0f, 0, "20240108080000"), 0);
    SetCaseAveragingSourceForTests(nullptr);
    ResetViewServicesForTests();
    DestroyWindow(frame);

    std::ifstream in(orgFile("REPWF000123"), std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stamp, summary, one condition, one resource record, one case.
    ASSERT_EQ(file.size(), 5u * 10892);
    const std::vector<uint8_t> res(file.begin() + 3 * 10892, file.begin() + 4 * 10892);
    EXPECT_EQ(T(res, 0), "Clerk");
    EXPECT_FLOAT_EQ(F(res, 10732), 6.0f);  // 3 h x 100 % x 2
    EXPECT_EQ(res[10736], 2);
    EXPECT_FLOAT_EQ(F(res, 10876), 320.0f);
    EXPECT_EQ(I(res, 10880), 1);
    const std::vector<uint8_t> c(file.begin() + 4 * 10892, file.end());
    EXPECT_FLOAT_EQ(F(c, 10732), 8.0f);  // Monday 08:00 to 16:00
    EXPECT_FLOAT_EQ(F(c, 10719), 320.0f);
}

}  // namespace
