// The benchmarks' summary reporter and time text.
#include "bench_summary.h"

#include <cstdio>

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const bool median = run.run_type == Run::RT_Aggregate;
        if (median && run.aggregate_name != "median") continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        Figures& f = figures_[name];
        if (f.median && !median) continue;
        f.median = median;
        f.secondsPerIteration = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        auto rate = run.counters.find("items_per_second");
        f.itemsPerSecond = rate != run.counters.end() ? rate->second.value : 0;
        f.counters.clear();
        for (const auto& [counter, value] : run.counters) f.counters[counter] = value.value;
    }
    ConsoleReporter::ReportRuns(runs);
}

const SummaryReporter::Figures* SummaryReporter::find(const std::string& name) const {
    auto it = figures_.find(name);
    return it == figures_.end() ? nullptr : &it->second;
}

std::string Millis(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, seconds < 0.01 ? "%.2f ms" : "%.0f ms", seconds * 1e3);
    return text;
}
