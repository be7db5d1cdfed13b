// The sheets Report makes of a report file: the weighted average over the cases, the per-case rows
// with their label row, conditions and resources, and a file that is no report file.
#include "outside/report/report_figures.h"

#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kRec = 10892;

void PutF(std::vector<uint8_t>& f, size_t at, float v) { std::memcpy(f.data() + at, &v, 4); }
void PutI(std::vector<uint8_t>& f, size_t at, int32_t v) { std::memcpy(f.data() + at, &v, 4); }
void PutS(std::vector<uint8_t>& f, size_t at, const char* s) { std::memcpy(f.data() + at, s, std::strlen(s)); }

// One condition, one resource, two cases of 40 % (resource time 10 h) and 60 % (20 h).
std::vector<uint8_t> TwoCaseFile() {
    std::vector<uint8_t> f(6 * kRec, 0);
    std::memset(f.data(), 0xE5, 10872);
    const size_t s = kRec;
    PutS(f, s, "Orders");
    PutF(f, s + 274, 100);
    PutI(f, s + 294, 1);
    PutI(f, s + 298, 2);
    PutI(f, s + 302, 1);
    PutS(f, 2 * kRec + 7610, "In stock?");
    PutS(f, 2 * kRec + 8230, "Yes");
    PutF(f, 2 * kRec + 274, 40);
    PutS(f, 3 * kRec, "Clerk");
    PutF(f, 3 * kRec + 278, 3);
    for (int c = 0; c < 2; ++c) {
        const size_t r = (4 + static_cast<size_t>(c)) * kRec;
        PutS(f, r, c == 0 ? "Case 1" : "Case 2");
        PutF(f, r + 274, c == 0 ? 40.0f : 60.0f);
        PutF(f, r + 10813, c == 0 ? 10.0f : 20.0f);
        f[r + 10813 + 4] = 2;  // hours
        PutF(f, r + 10884, c == 0 ? 100.0f : 200.0f);
        PutS(f, r + 319, "$");
    }
    return f;
}

std::string Write(const TempFolder& folder, const std::vector<uint8_t>& bytes) {
    const std::string path = folder.file("REPWF000123");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(ReportFigures, WeightedAverageRowAndCaseRows) {
    TempFolder folder;
    const std::string path = Write(folder, TwoCaseFile());
    ReportSheet sheet;
    // " Resource Times": row 3 column 3 holds the weighted resource time, 0.4 x 10 + 0.6 x 20.
    ASSERT_EQ(BuildReportSheet(path, {1, 4, 38, 29}, 2, "Number of Hours", "Orders \\ Report:  Resource Times", 2, 2, sheet), 0);
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[0][0], "Orders \\ Report:  Resource Times");
    // Each duration's heading names its unit; it named none.
    EXPECT_EQ(sheet[1][2], "Resource Time in hours");
    EXPECT_EQ(sheet[1][3], "Role Time in hours");
    EXPECT_EQ(sheet[2][0], "Orders");
    EXPECT_EQ(sheet[2][1], "100.00");
    EXPECT_EQ(sheet[2][2], "16.00");
    // In days.
    ASSERT_EQ(BuildReportSheet(path, {1, 4, 38}, 2, "Number of Hours", "t", 1, 3, sheet), 0);
    EXPECT_EQ(sheet[1][2], "Resource Time in days");
    EXPECT_EQ(sheet[2][2], "0.667");
    // As stored: the unit the cases store it in. The two cycle times say which durations they count.
    ASSERT_EQ(BuildReportSheet(path, {1, 4, 38, 30, 31}, 2, "Number of Hours", "t", -1, 3, sheet), 0);
    EXPECT_EQ(sheet[1][2], "Resource Time in hours");
    EXPECT_EQ(sheet[1][3], "Cycle Time (elapsed durations) in weeks");
    EXPECT_EQ(sheet[1][4], "Cycle Time (working durations) in weeks");
    // " Total Costs": the cost with its currency sign.
    ASSERT_EQ(BuildReportSheet(path, {1, 4, 26}, 2, "Weighted Average", "t", -1, 0, sheet), 0);
    EXPECT_EQ(sheet[2][2], "$160");
    // Cases: one row per case, then the label row.
    ASSERT_EQ(BuildReportSheet(path, {1, 4, 38}, 1, "Weighted Average", "t", 2, 1, sheet), 0);
    ASSERT_EQ(sheet.size(), 5u);
    EXPECT_EQ(sheet[2][0], "Case 1");
    EXPECT_EQ(sheet[3][2], "20.0");
    EXPECT_EQ(sheet[4][0], "Weighted Average");
    EXPECT_EQ(sheet[4][2], "16.0");
}

TEST(ReportFigures, ConditionsAndResources) {
    TempFolder folder;
    const std::string path = Write(folder, TwoCaseFile());
    ReportSheet sheet;
    ASSERT_EQ(BuildReportSheet(path, {1, 15, 16}, 6, " ", "t", -1, 0, sheet), 0);
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(ReportRowTexts(sheet[2]), (std::vector<std::string>{"In stock?", "Yes", "40"}));
}

// The resources come in the columns the summary workbook takes them from (name, time, cost), and
// the label row closes the list: the summary counts the resources as the rows above it.
TEST(ReportFigures, ResourcesListTimeAndCostFirstAndEndWithTheLabelRow) {
    TempFolder folder;
    std::vector<uint8_t> file = TwoCaseFile();
    file.insert(file.begin() + 4 * static_cast<std::ptrdiff_t>(kRec), kRec, 0);
    PutI(file, kRec + 302, 2);
    const size_t clerk = 3 * kRec, manager = 4 * kRec;
    PutF(file, clerk + 10732, 16.0f);
    file[clerk + 10732 + 4] = 2;  // hours
    PutF(file, clerk + 10876, 320.0f);
    PutS(file, clerk + 319, "$");
    PutS(file, manager, "Manager");
    PutF(file, manager + 278, 1);
    PutF(file, manager + 10732, 8.0f);
    file[manager + 10732 + 4] = 2;
    PutF(file, manager + 10876, 520.0f);
    PutS(file, manager + 319, "$");
    ReportSheet sheet;
    ASSERT_EQ(BuildReportSheet(Write(folder, file), {1, 30, 45, 5}, 7, " ", "t", 2, 0, sheet), 0);
    ASSERT_EQ(sheet.size(), 5u);
    EXPECT_EQ(ReportRowTexts(sheet[1]), (std::vector<std::string>{"Resource", "Time", "Cost", "Quantity"}));
    EXPECT_EQ(ReportRowTexts(sheet[2]), (std::vector<std::string>{"Clerk", "16", "$320", "3"}));
    EXPECT_EQ(ReportRowTexts(sheet[3]), (std::vector<std::string>{"Manager", "8", "$520", "1"}));
    EXPECT_EQ(ReportRowTexts(sheet[4]), (std::vector<std::string>{" ", "24", "$840", "4"}));
}

TEST(ReportFigures, TheOverviewRowHoldsTheProcessCasesInColumnFour) {
    TempFolder folder;
    std::vector<uint8_t> file = TwoCaseFile();
    for (int c = 0; c < 2; ++c) {
        const size_t r = (4 + static_cast<size_t>(c)) * kRec;
        PutS(file, r + 236, "20261215093000");
        PutF(file, r + 10732, c == 0 ? 10.0f : 1.5f);
        file[r + 10732 + 4] = c == 0 ? 2 : 1;  // 10 hours; 1.5 days = 36 hours
    }
    ReportSheet sheet;
    ASSERT_EQ(BuildReportSheet(Write(folder, file), {1, 15, 16, 17, 19}, 5, " ", "t", -1, 0, sheet), 0);
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(ReportRowTexts(sheet[2]), (std::vector<std::string>{"Orders", "12/15/2026 09:30", "12/16/2026 21:30", "2", "100"}));
    // Without cases: no start or end, no cases.
    PutI(file, kRec + 298, 0);
    ASSERT_EQ(BuildReportSheet(Write(folder, file), {1, 15, 16, 17, 19}, 5, " ", "t", -1, 0, sheet), 0);
    EXPECT_EQ(ReportRowTexts(sheet[2]), (std::vector<std::string>{"Orders", "", "", "0", "0"}));
}

TEST(ReportFigures, ForeignOrShortFilesAreRefused) {
    TempFolder folder;
    ReportSheet sheet;
    std::vector<uint8_t> file = TwoCaseFile();
    file[100] = 0;
    EXPECT_EQ(BuildReportSheet(Write(folder, file), {1}, 2, "", "t", -1, 0, sheet), 1);
    file = TwoCaseFile();
    file.resize(kRec + 10);
    EXPECT_EQ(BuildReportSheet(Write(folder, file), {1}, 2, "", "t", -1, 0, sheet), 1);
    file = TwoCaseFile();
    PutI(file, kRec + 294, 900);  // more conditions than the file holds
    EXPECT_EQ(BuildReportSheet(Write(folder, file), {1}, 2, "", "t", -1, 0, sheet), 1);
    EXPECT_EQ(BuildReportSheet(folder.file("none"), {1}, 2, "", "t", -1, 0, sheet), 1);
    // Cases counted beyond the file's end are not read.
    file = TwoCaseFile();
    PutI(file, kRec + 298, 50);
    ASSERT_EQ(BuildReportSheet(Write(folder, file), {1, 4}, 1, "Weighted Average", "t", -1, 0, sheet), 0);
    EXPECT_EQ(sheet.size(), 5u);
}

// The stamp's fill is checked to its last byte, whatever byte breaks it; the date after it is free.
TEST(ReportFigures, EveryByteOfTheStampFillIsChecked) {
    TempFolder folder;
    const struct {
        size_t at;
        uint8_t value;
        int status;
    } cases[] = {
        {0, 0xE4, 1}, {0, 0x00, 1}, {1, 0xE6, 1}, {5000, 0x00, 1}, {10870, 0xE5 ^ 0x80, 1},
        {10871, 0x00, 1}, {10871, 0xE4, 1}, {10872, 0x00, 0}, {10872, 0xE4, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = TwoCaseFile();
        file[c.at] = c.value;
        ReportSheet sheet;
        EXPECT_EQ(BuildReportSheet(Write(folder, file), {1}, 2, "", "t", -1, 0, sheet), c.status)
            << "byte " << c.at << " = " << int(c.value);
    }
}

}  // namespace
