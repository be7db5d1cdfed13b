// The report file's name, stamp record and the checks on record 0 and the summary's percentage.
#include "app/tables/windows/sim_report_file.h"

#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(SimReportFile, NameTakesTheProcessFileFromItsFourthCharacter) {
    EXPECT_EQ(SimReportFileName("BPDWF000123"), "REPWF000123");
    EXPECT_EQ(SimReportFileName("BPD"), "");
}

TEST(SimReportFile, StampRecordIsE5ThenDateAndTime) {
    std::vector<uint8_t> r(10892, 0x11);
    BuildSimReportStampRecord(r.data(), 2026, 12, 5, 7, 9);
    for (int i = 0; i < 10872; ++i) ASSERT_EQ(r[static_cast<size_t>(i)], 0xE5) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 10872, 9), "12/5/2026");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 10883, 5), " 7:09");
    EXPECT_EQ(r[10891], 0);
}

TEST(SimReportFile, OneChangedByteOrAShortFileIsNoReportFile) {
    TempFolder folder;
    std::vector<uint8_t> file(2 * 10892, 0);
    BuildSimReportStampRecord(file.data(), 2026, 1, 31, 23, 59);
    bytes::store_f32(file.data(), 10892 + 274, 70.0f);
    const std::string path = folder.file("REPWF000123");
    WriteFile(path, file);
    EXPECT_EQ(IsReportFile(path.c_str()), 1);
    EXPECT_EQ(ReportPercentIsZero(path.c_str()), 0);
    EXPECT_EQ(ReadReportStamp(path.c_str()), "1/31/2026  23:59");

    for (size_t at : {size_t{0}, size_t{5000}, size_t{10871}}) {
        std::vector<uint8_t> changed = file;
        changed[at] = 0xE4;
        WriteFile(path, changed);
        EXPECT_EQ(IsReportFile(path.c_str()), 0) << at;
        EXPECT_EQ(ReadReportStamp(path.c_str()), "") << at;
    }
    WriteFile(path, std::vector<uint8_t>(file.begin(), file.begin() + 10871));
    EXPECT_EQ(IsReportFile(path.c_str()), 0);
    EXPECT_EQ(ReportPercentIsZero(path.c_str()), -1);
    bytes::store_f32(file.data(), 10892 + 274, 0.0f);
    WriteFile(path, file);
    EXPECT_EQ(ReportPercentIsZero(path.c_str()), -1);
    EXPECT_EQ(IsReportFile((path + ".missing").c_str()), 0);
}

}  // namespace
