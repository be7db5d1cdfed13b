// The workbook reader at 1x, 2x, 4x and 8x its input: a sheet whose columns are set by ever more
// ranges over the whole sheet, one part of one cell repeated (up to 960,000 cells, four nodes each,
// within the reader's bound of 26,000,000 nodes), and ever more sheets of ten cells in parts of
// their own. The time of the largest should stay within ten times that of the smallest. Beside
// them, archives under 1 MB that cost the reader most.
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
BENCHMARK(BM_WorkbookOneRepeatedCell)->Arg(120000)->Arg(240000)->Arg(480000)->Arg(960000)->Unit(benchmark::kMillisecond);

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

// A sound workbook of the most cells the reader takes, 2,000,000: 500,000 rows of four cells, each
// with a style and a shared string of its own, as the suite's writer writes them (19,500,000 nodes).
void BM_WorkbookSoundAtTheCellBound(benchmark::State& state) {
    std::string rows, strings;
    int64_t k = 0;
    for (int32_t r = 1; r <= 500000; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\" spans=\"1:4\">";
        for (const char* column : {"A", "B", "C", "D"}) {
            rows += std::string("<c r=\"") + column + n + "\" s=\"1\" t=\"s\"><v>" + std::to_string(k) + "</v></c>";
            strings += "<si><t>" + std::to_string(k++) + "</t></si>";
        }
        rows += "</row>";
    }
    const std::string bytes = WorkbookBytes({"worksheets/sheet1.xml"},
                                            {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"},
                                             {"xl/sharedStrings.xml", "<sst>" + strings + "</sst>"}});
    for (auto _ : state) {
        Workbook book;
        if (book.readBytes(bytes) != workbook_error::None || book.text(500000, 4) != "1999999")
            state.SkipWithError("the workbook was not read");
    }
    state.counters["archive KB"] = static_cast<double>(bytes.size()) / 1024;
}
BENCHMARK(BM_WorkbookSoundAtTheCellBound)->Unit(benchmark::kMillisecond)->Iterations(1);

// Archives under 1 MB made to cost the reader most (shape 0 to 4): a sheet part of elements that are
// no cell (inflating to about 120 MB), rows without cells, cells as many as the bounds let through,
// texts filling the inflation bound, and shared strings; (5 to 9) a row of 64,000 attributes (an
// archive of 121 KB held the reader for 4.5 to 7 s), 120 MB of comments and of processing
// instructions (7 to 9 s, holding 3 GB), elements of ten attributes, and texts between elements.
// Each should be read, or refused, within 4 s: the node bound lets a sound workbook of the most
// cells (2,000,000) be read, and the worst of these comes near it (under 3 s of one core).
void BM_WorkbookUnderOneMegabyte(benchmark::State& state) {
    std::string bytes;
    switch (state.range(0)) {
    case 0:
        bytes = OneSheet("<worksheet>" + Repeated("<x/>", size_t{30} << 20) + "<sheetData/></worksheet>");
        break;
    case 1:
        bytes = OneSheet("<worksheet><sheetData>" + Repeated("<row/>", size_t{20} << 20) + "</sheetData></worksheet>");
        break;
    case 2:
        bytes = OneSheet("<worksheet><sheetData><row r=\"1\">" + Repeated("<c r=\"A1\"><v>1</v></c>", 2000000) + "</row></sheetData></worksheet>");
        break;
    case 3:
        bytes = OneSheet("<worksheet>" + Repeated("<x>" + std::string(size_t{1} << 20, 'a') + "</x>", 100) + "<sheetData/></worksheet>");
        break;
    case 4:
        bytes = WorkbookBytes({"worksheets/sheet1.xml"},
                              {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"},
                               {"xl/sharedStrings.xml", "<sst>" + Repeated("<si><t>a</t></si>", size_t{8} << 20) + "</sst>"}});
        break;
    case 5: {
        std::string attributes;
        for (int i = 0; i < 64000; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
        bytes = OneSheet("<worksheet><sheetData><row" + attributes + "><c><v>1</v></c></row></sheetData></worksheet>");
        break;
    }
    case 6:
        bytes = OneSheet("<worksheet>" + Repeated("<!---->", size_t{120} << 20 >> 3) + "<sheetData/></worksheet>");
        break;
    case 7:
        bytes = OneSheet("<worksheet>" + Repeated("<?p?>", size_t{120} << 20 >> 3) + "<sheetData/></worksheet>");
        break;
    case 8:
        bytes = WorkbookBytes({"worksheets/sheet1.xml"},
                              {{"xl/worksheets/sheet1.xml", "<worksheet>" +
                                                                Repeated("<x a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\" j=\"\"/>", size_t{2} << 20) +
                                                                "<sheetData/></worksheet>"}},
                              9);
        break;
    default:
        bytes = OneSheet("<worksheet>" + Repeated("t<x/>", size_t{24} << 20) + "<sheetData/></worksheet>");
        break;
    }
    if (bytes.size() >= size_t{1} << 20) state.SkipWithError("the archive is not under 1 MB");
    int32_t code = 0;
    for (auto _ : state) {
        Workbook book;
        code = book.readBytes(bytes);
        benchmark::DoNotOptimize(code);
    }
    state.counters["archive KB"] = static_cast<double>(bytes.size()) / 1024;
    state.counters["answer"] = code;  // 0 read, 6 too large
}
BENCHMARK(BM_WorkbookUnderOneMegabyte)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
