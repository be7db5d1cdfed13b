// The summary workbook of a reports folder of 10,000 process cases (the run RunSummary does in its
// progress dialog's first paint, without the dialog), beside loading the same result workbooks and
// the template and saving the summary once, alone. Goal: the run takes at most 3 times as long.
#include "libs/comparo/fixture/report_folder.h"
#include "libs/comparo/reports_run.h"
#include "platform/formgrid/workbook.h"
#include "platform/win32/files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Both benchmarks work on one generated reports folder, held in a static object that is written on
// first use and removed when the program exits. Each names its output path through Reports()
// before it enters Timed, so writing the 10,000 cases stays outside the measured time. Timed then
// clocks each call of the work it is given, and the work itself reports failure through the
// captured state.
struct Folder {
    fs::path root;
    std::string reports;
    Folder() {
        root = fs::temp_directory_path() / ("summary_bench_" + std::to_string(::getpid()));
        fs::create_directories(root / "reports");
        reports = (root / "reports").string();
        ReportFolderSpec spec;
        spec.processCases = 10000;
        spec.resources = {"Clerk", "Manager", "Driver", "Buyer", "Courier", "Accountant"};
        spec.functions = {"Sales", "Billing", "Purchase", "Delivery"};
        spec.costEntries = 8;
        if (!WriteReportFolder(reports, spec)) std::fprintf(stderr, "summary_bench: cannot write the reports folder\n");
    }
    ~Folder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

Folder& Reports() {
    static Folder folder;
    return folder;
}

template <typename Work>
void Timed(benchmark::State& state, Work work) {
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        work();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
}

void BM_SummaryRun(benchmark::State& state) {
    const std::string output = (Reports().root / "out" / "summary.xlsx").string();
    Timed(state, [&] {
        // A new object for each iteration keeps settings or results of one run from reaching the
        // next.
        ProcessingReports r;
        r.runMode = report_mode::Summary;
        r.reportsFolder1 = Reports().reports;
        r.outputFile = output;
        r.workFolder = Reports().root.string() + "/";
        if (RunReports(r) != 0) state.SkipWithError("the summary run failed");
    });
}
BENCHMARK(BM_SummaryRun)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline for the goal: if this takes 2,000 ms, the summary run may take up to 6,000 ms.
// Nothing here enforces that; the two reported times are compared by the reader.
void BM_LoadAndSaveAlone(benchmark::State& state) {
    const std::string output = (Reports().root / "alone.xlsx").string();
    Timed(state, [&] {
        Workbook summary;
        summary.read(ProgramFolder() + "Analysis.xlsx");
        for (const std::string& name : ReportFolderFiles()) {
            // Declared inside the loop, so each result workbook is released before the next is
            // read, and none of their content goes into the saved one.
            Workbook book;
            if (book.read(Reports().reports + "/" + name) != 0) state.SkipWithError("a result workbook cannot be read");
        }
        if (summary.write(output) != 0) state.SkipWithError("the workbook cannot be written");
    });
}
BENCHMARK(BM_LoadAndSaveAlone)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
