// sim_bench: the single-server queue (fixed service, animation off, 100,000 jobs) through the
// simulation library, with its work files in a temporary folder, and through a bare loop over a
// priority queue of plain structs with the same streams and roundings. Each reports simulated
// events per second over the same four events per job (arrival, service start, service end,
// completion), by wall time and by processor time ("cpu ms", "wall ms"); the second checks that both
// ended with the same job count and sum of waits. The library's times include reading its jobs back
// for that check, whose processor time is also shown alone ("check cpu ms").
#include "../libs/simulation/tests/sim_queue_model.h"

#include "platform/win32/memory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

constexpr int32_t kJobs = 100000;
constexpr int32_t kStream = 1;
sim_queue_model::QueueResult g_library;

// Processor seconds of the process so far.
double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Both times of a span, and the events per second by each.
void ReportTimes(benchmark::State& state, double wall, double processor, int64_t events) {
    state.counters["wall ms"] = wall * 1e3;
    state.counters["cpu ms"] = processor * 1e3;
    state.counters["events/s"] = static_cast<double>(events) / wall;
    state.counters["events/cpu s"] = processor > 0 ? static_cast<double>(events) / processor : 0;
}

// 100,000 hourly jobs take some eleven years, and runs end after 2035: the run starts in 1990.
SimTime Start() {
    SimTime t;
    t.year = 90;
    t.month = 0;
    t.day = 1;
    NormaliseSimTime(t);
    return t;
}

void BM_SimulationLibrary(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sim_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        CSimulationView view(0, 0);
        sim_queue_model::BuildSingleServer(&view);
        HGLOBAL block = MakeDefaultSimSettings(Start());
        auto* settings = static_cast<uint8_t*>(GlobalLock(block));
        sim_queue_model::QueueSettings(settings, kJobs, kStream);
        const auto begin = std::chrono::steady_clock::now();
        const double processorBegin = ProcessorSeconds();
        {
            CSimRun run(&view, settings);
            if (run.CreateWorkFiles((folder / "CS2BENCH01").string()) != 0) {
                state.SkipWithError("the work files cannot be made");
                break;
            }
            run.SetUp(Start());
            while (!run.MainStep()) {
            }
            // The check reads every job back from its work file: its own share is shown beside.
            const double checkBegin = ProcessorSeconds();
            g_library = sim_queue_model::LibraryResult(run);
            state.counters["check cpu ms"] = (ProcessorSeconds() - checkBegin) * 1e3;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        ReportTimes(state, seconds, ProcessorSeconds() - processorBegin, g_library.events);
        state.counters["jobs"] = static_cast<double>(g_library.jobs);
        GlobalUnlock(block);
        FreeSimSettings(block);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SimulationLibrary)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareLoop(benchmark::State& state) {
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const double processorBegin = ProcessorSeconds();
        const sim_queue_model::QueueResult bare = sim_queue_model::RunBareQueue(kJobs, kStream);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        ReportTimes(state, seconds, ProcessorSeconds() - processorBegin, bare.events);
        state.counters["jobs"] = static_cast<double>(bare.jobs);
        if (bare.jobs != g_library.jobs || bare.waitSum != g_library.waitSum)
            state.SkipWithError("the library and the bare loop disagree on jobs or waits");
    }
}
BENCHMARK(BM_BareLoop)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
