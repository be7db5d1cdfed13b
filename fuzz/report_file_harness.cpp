// The report sheets' properties under any report file.
#include "fuzz/report_file_harness.h"

#include "fuzz/fuzz_base.h"

#include "outside/report/report_figures.h"

#include <cstring>
#include <fstream>

namespace {

// Offsets are a multiple of this size plus a place inside the record: the summary starts at 10892
// and the record after it at 21784.
constexpr size_t kRecord = 10892;

// These helpers write raw bytes in the machine's own byte order and check no bounds, so the caller
// keeps the whole value inside the string. PutS copies no terminator and relies on the zeros
// already there.
void PutF(std::string& f, size_t at, float v) { std::memcpy(f.data() + at, &v, 4); }
void PutI(std::string& f, size_t at, int32_t v) { std::memcpy(f.data() + at, &v, 4); }
void PutS(std::string& f, size_t at, const char* s) { std::memcpy(f.data() + at, s, std::strlen(s)); }

// Stamp and summary records, C condition records, R resource records and N case records.
std::string ReportFile(int32_t conditions, int32_t resources, int32_t cases, int32_t claimedCases) {
    // Zero filling ends the texts and leaves unset fields at 0. Two conditions, one resource and
    // two cases give 7 records, 76244 bytes.
    std::string f((2 + static_cast<size_t>(conditions + resources + cases)) * kRecord, '\0');
    std::memset(f.data(), 0xE5, 10872);
    PutS(f, 10872, "12/5/2026  7:09");
    PutS(f, kRecord, "Orders");
    PutF(f, kRecord + 274, 100);
    PutI(f, kRecord + 290, conditions > 0 ? 1 : 0);
    PutI(f, kRecord + 294, conditions);
    // Kept apart from the real number of case records, so a seed can claim 5 cases while the file
    // holds 1.
    PutI(f, kRecord + 298, claimedCases);
    PutI(f, kRecord + 302, resources);
    PutI(f, kRecord + 306, cases);
    for (int32_t i = 0; i < conditions; ++i) {
        const size_t r = (2 + static_cast<size_t>(i)) * kRecord;
        PutS(f, r + 7610, "In stock?");
        PutS(f, r + 8230, i == 0 ? "Yes" : "No");
        PutF(f, r + 274, i == 0 ? 40.0f : 60.0f);
    }
    for (int32_t i = 0; i < resources; ++i) {
        // The order is conditions, resources, cases. With two conditions and one resource, the
        // resource record is number 4, at 43568, and the first case is number 5, at 54460.
        const size_t r = (2 + static_cast<size_t>(conditions + i)) * kRecord;
        PutS(f, r, "Clerk");
        PutF(f, r + 278, 3);
        PutF(f, r + 10732, 12.5f);
        f[r + 10736] = 2;
        PutF(f, r + 10876, 250);
        PutS(f, r + 319, "$");
    }
    for (int32_t i = 0; i < cases; ++i) {
        const size_t r = (2 + static_cast<size_t>(conditions + resources + i)) * kRecord;
        PutS(f, r, i == 0 ? "Case 1" : "Case 2");
        PutF(f, r + 274, i == 0 ? 40.0f : 60.0f);
        PutI(f, r + 290, 3);
        PutF(f, r + 10732, 26.5f);
        f[r + 10736] = 2;
        PutF(f, r + 10813, 7);
        f[r + 10817] = 3;
        PutF(f, r + 10884, 340);
        PutS(f, r + 319, "$");
        PutI(f, r + 1406, 70);
        PutS(f, r + 1410, "Sales");
        PutI(f, r + 7606, 1);
        PutS(f, r + 7610, "Real Value Added");
        // This value lies 36 bytes past the start of the 16-character text above, so the two do
        // not overlap.
        PutF(f, r + 7606 + 40, 3);
        f[r + 7606 + 44] = 2;
    }
    return f;
}

}  // namespace

int RunReportFileInput(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string path = folder + "REPWF000123";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // BuildReportSheet opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    const std::vector<int32_t> figures = {1, 4, 2, 3, 5, 12, 14, 17, 26, 30, 31, 34, 44, 60, 61, 62, 63, 64, 99};
    // Division drops a partial last record. The row limit below is this plus 161, so 7 records
    // allow 168 rows.
    const size_t records = size / kRecord;
    // -1 means no style has answered yet; the first status then binds the later styles.
    int result = -1;
    for (int32_t style = 0; style <= 8; ++style) {
        ReportSheet sheet;
        const int32_t status = BuildReportSheet(path, figures, style, "Average", "Title", style % 5, style, sheet);
        FuzzRequire(status == 0 || status == 1, "the status is 0 or 1");
        FuzzRequire(result < 0 || status == result, "the refusal does not depend on the style");
        result = status;
        if (status == 1) {
            FuzzRequire(sheet.empty(), "a refused file gives no rows");
            continue;
        }
        FuzzRequire(size >= 2 * kRecord, "a report file holds the stamp and summary records");
        FuzzRequire(!sheet.empty() && ReportRowTexts(sheet[0]) == std::vector<std::string>{"Title"}, "the first row is the title");
        // Rows: the title, a heading per table, and at most one row per record of the file and a
        // total per table.
        FuzzRequire(sheet.size() <= 1 + 2 * 5 + records + 5 * 10 + 100, "no more rows than the file can give");
        for (const auto& row : sheet) FuzzRequire(row.size() <= figures.size(), "no row wider than the figures");
    }
    return result;
}

// The seeds range from the two leading records alone to a file with every kind of record.
std::vector<std::pair<std::string, std::string>> ReportFileSeeds() {
    return {
        {"stamp-and-summary", ReportFile(0, 0, 0, 0)},
        {"two-cases", ReportFile(2, 1, 2, 2)},
        {"stopped-while-writing", ReportFile(1, 0, 1, 5)},
    };
}

int RunReportFileFuzzInput(const uint8_t* data, size_t size) {
    FuzzRequire(FuzzSetUpBase(), "the fuzz environment is set up");
    return RunReportFileInput(FuzzWorkFolder("reportfile"), data, size);
}
