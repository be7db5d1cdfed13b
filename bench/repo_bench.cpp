// The repository benchmark: the same five operations on our record server and on SQLite in memory,
// on tables of 10,000 and 1,000,000 records of 100 bytes with an int32 key index and a 35-byte name
// index (our side and SQLite's side by side for each operation, so both meet the same load on a
// shared machine), then opening and saving an organisation of 1,000 processes beside a plain copy of
// its files. After Google Benchmark's own report it prints one table: each operation's rate on both
// sides and their ratio, the memory per record of each side, and the organisation's times against
// the copy. With --benchmark_repetitions the table takes the medians.
#include "bench_sides.h"
#include "bench_summary.h"
#include "bench_support.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int64_t kBenchSizes[] = {10000, 1000000};

std::string Rate(double perSecond) {
    char text[32];
    if (perSecond >= 1e6)
        std::snprintf(text, sizeof text, "%.2fM/s", perSecond / 1e6);
    else
        std::snprintf(text, sizeof text, "%.0fk/s", perSecond / 1e3);
    return text;
}

void PrintSummary(const SummaryReporter& reporter) {
    std::printf("\nSide by side (%s)\n", "medians when repeated");
    std::printf("%-22s %10s %14s %14s %8s\n", "operation", "records", "ours", "SQLite", "ratio");
    for (int64_t n : kBenchSizes) {
        for (int op = 0; op < kBenchOperations; ++op) {
            const std::string base = std::string(kBenchOperationNames[op]);
            const std::string arg = "/" + std::to_string(n);
            const auto* ours = reporter.find(base + "/ours" + arg);
            const auto* sqlite = reporter.find(base + "/sqlite" + arg);
            if (!ours || !sqlite || ours->itemsPerSecond <= 0 || sqlite->itemsPerSecond <= 0) continue;
            // An index build is shown as its time; the others as requests per second.
            const bool build = op == 3;
            std::printf("%-22s %10lld %14s %14s %7.2fx\n", base.c_str(), static_cast<long long>(n),
                        (build ? Millis(1 / ours->itemsPerSecond) : Rate(ours->itemsPerSecond)).c_str(),
                        (build ? Millis(1 / sqlite->itemsPerSecond) : Rate(sqlite->itemsPerSecond)).c_str(),
                        ours->itemsPerSecond / sqlite->itemsPerSecond);
        }
    }
    std::printf("\nMemory per record, table loaded with both indexes (structures / heap growth)\n");
    for (int64_t n : kBenchSizes) {
        const BenchMemory* ours = NotedBenchMemory("ours", n);
        const BenchMemory* sqlite = NotedBenchMemory("sqlite", n);
        if (!ours) continue;
        std::printf("%10lld records: ours %.1f / %.1f bytes", static_cast<long long>(n), ours->structureBytes, ours->heapBytes);
        if (sqlite) std::printf(", SQLite %.1f / %.1f bytes", sqlite->structureBytes, sqlite->heapBytes);
        std::printf("\n");
    }
    const auto* copy = reporter.find("organisation/plain copy");
    const auto* synced = reporter.find("organisation/plain copy, synced once");
    if (copy && copy->secondsPerIteration > 0) {
        std::printf("\nOrganisation of 1,000 processes against a plain copy of its files (%s)", Millis(copy->secondsPerIteration).c_str());
        if (synced) std::printf(" and against one flushed to disk once at the end (%s)", Millis(synced->secondsPerIteration).c_str());
        std::printf("\n");
        for (const char* name : {"organisation/open", "organisation/save as", "organisation/open file only",
                                 "organisation/plain copy, each file synced"}) {
            const auto* f = reporter.find(name);
            if (!f) continue;
            std::printf("%-42s %10s %7.2fx", name, Millis(f->secondsPerIteration).c_str(), f->secondsPerIteration / copy->secondsPerIteration);
            if (synced && synced->secondsPerIteration > 0) std::printf(" %7.2fx flushed once", f->secondsPerIteration / synced->secondsPerIteration);
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int64_t n : kBenchSizes) {
        for (int op = 0; op < kBenchOperations; ++op) {
            for (const BenchSide* side : {&OursSide(), &SqliteSide()}) {
                const std::string name = std::string(kBenchOperationNames[op]) + "/" + side->name;
                auto* b = benchmark::RegisterBenchmark(name.c_str(), side->operations[static_cast<size_t>(op)])->Arg(n);
                // Writes and builds time only their own requests.
                if (op == 0 || op == 3 || op == 4) b->UseManualTime();
                if (op == 3) b->Unit(benchmark::kMillisecond);
            }
        }
    }
    RegisterOrganisationBenchmarks();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    EndSqliteSide();
    EndOursSide();
    EndOrganisationBenchmarks();
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
