// Properties of the report file checks under any file: a report file is one whose first record is
// 10,872 bytes of 0xE5; its stamp is the trimmed text after them, shown only for a report file; the
// percentage check reads the float at byte 274 of the second record; and the report window's check
// passes exactly the report files of more than 0 percent that the report reads (a file it passed
// and the report refused was shown as a missing spreadsheet).
#include "fuzz/sim_report_file_harness.h"

#include "fuzz/fuzz_base.h"
#include "fuzz/report_file_harness.h"

#include "app/tables/windows/sim_report_file.h"
#include "outside/report/report_figures.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kRecord = 10892;

}  // namespace

int RunSimReportFileInput(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string path = folder + "REPWF000123";
    FuzzWriteFile(path, data, size);

    const bool filled = size >= kRecord && std::all_of(data, data + 10872, [](uint8_t b) { return b == 0xE5; });
    const int32_t isReport = IsReportFile(path.c_str());
    FuzzRequire(isReport == (filled ? 1 : 0), "a report file is one whose first record is the stamp's fill");

    const std::string stamp = ReadReportStamp(path.c_str());
    FuzzRequire(isReport == 1 || stamp.empty(), "only a report file has a stamp");
    FuzzRequire(stamp.size() <= 19 && stamp.find('\0') == std::string::npos, "a stamp is at most its field, no zero byte");
    FuzzRequire(stamp.empty() || stamp.back() != ' ', "a stamp is trimmed at its end");

    float percent = 0;
    if (size >= 2 * kRecord) std::memcpy(&percent, data + kRecord + 274, 4);
    const int32_t zero = ReportPercentIsZero(path.c_str());
    FuzzRequire(zero == (size >= 2 * kRecord && percent != 0.0f ? 0 : -1), "the percentage check reads the summary's float");

    // The report window's own check, and what the report makes of the file.
    const int32_t check = CheckSimReportFile(path.c_str());
    FuzzRequire(check == 0 || check == (isReport != 1 ? 1 : zero != 0 ? 2 : 1), "the window's check is a report file's, then the percentage's");
    ReportSheet sheet;
    const int32_t read = BuildReportSheet(path, {1, 2, 3}, 0, "Average", "Title", 0, 2, sheet);
    FuzzRequire(check != 0 || read == 0, "a file the report checks pass is one the report window reads");
    FuzzRequire(read != 0 || isReport != 1 || zero != 0 || check == 0, "a report file the report reads passes the checks");
    return check == 0 ? 0 : 1;
}

std::vector<std::pair<std::string, std::string>> SimReportFileSeeds() {
    std::vector<std::pair<std::string, std::string>> seeds = ReportFileSeeds();
    // The stamp record as the program writes it, and a summary of all cases and no record after it.
    std::string file(2 * kRecord, '\0');
    BuildSimReportStampRecord(reinterpret_cast<uint8_t*>(file.data()), 2026, 12, 5, 7, 9);
    std::memcpy(file.data() + kRecord, "Orders", 6);
    const float percent = 100;
    std::memcpy(file.data() + kRecord + 274, &percent, 4);
    seeds.emplace_back("written-stamp", file);
    return seeds;
}
