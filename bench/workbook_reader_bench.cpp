// The workbook reader at 1x, 2x, 4x and 8x its input: a sheet whose columns are set by ever more
// ranges over the whole sheet, one part of one cell repeated (up to the reader's bound of
// 2,000,000 cells), and ever more sheets of ten cells in parts of their own. The time of the largest should stay
// within ten times that of the smallest.
#include "platform/formgrid/workbook.h"

#include "zip_parts.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void ReadEachTime(benchmark::State& state, const std::string& bytes, int32_t sheets) {
    for (auto _ : state) {
        Workbook book;
        if (book.readBytes(bytes) != workbook_error::None || book.sheetCount() != sheets)
            state.SkipWithError("the workbook was not read");
    }
    state.counters["archive KB"] = static_cast<double>(bytes.size()) / 1024;
    state.SetComplexityN(state.range(0));
}

std::string OneSheet(const std::string& sheet) {
    return WorkbookBytes({"worksheets/sheet1.xml"}, {{"xl/worksheets/sheet1.xml", sheet}});
}

void BM_WorkbookColumnRanges(benchmark::State& state) {
    const std::string cols = Repeated("<col min=\"1\" max=\"16384\" width=\"12\"/>", static_cast<size_t>(state.range(0)));
    ReadEachTime(state, OneSheet("<worksheet><cols>" + cols + "</cols><sheetData/></worksheet>"), 1);
}
BENCHMARK(BM_WorkbookColumnRanges)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_WorkbookOneRepeatedCell(benchmark::State& state) {
    const std::string cells = Repeated("<c r=\"A1\"><v>1</v></c>", static_cast<size_t>(state.range(0)));
    ReadEachTime(state, OneSheet("<worksheet><sheetData><row r=\"1\">" + cells + "</row></sheetData></worksheet>"), 1);
}
BENCHMARK(BM_WorkbookOneRepeatedCell)->Arg(250000)->Arg(500000)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);

void BM_WorkbookSheetsOfTheirOwn(benchmark::State& state) {
    // Few cells a sheet, so that what is timed is the work of each sheet and its part (the cells
    // kept grow the heap, whose allocations slow as it grows, in any reader).
    std::string rows = "<row r=\"1\">";
    for (int32_t c = 1; c <= 10; ++c) rows += "<c><v>" + std::to_string(c) + "</v></c>";
    rows += "</row>";
    const std::string sheet = "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
    std::vector<std::string> targets;
    std::vector<ZipPart> parts;
    for (int64_t s = 1; s <= state.range(0); ++s) {
        targets.push_back("worksheets/sheet" + std::to_string(s) + ".xml");
        parts.emplace_back("xl/" + targets.back(), sheet);
    }
    ReadEachTime(state, WorkbookBytes(targets, std::move(parts)), static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_WorkbookSheetsOfTheirOwn)->Arg(30)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
