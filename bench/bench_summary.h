// What the benchmarks' closing tables share: a console reporter that keeps each benchmark's time per
// iteration, items per second and counters (the median when repetitions ran), and the printing of a
// time.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double secondsPerIteration = 0;
        double itemsPerSecond = 0;
        std::map<std::string, double> counters;  // the benchmark's own counters
        bool median = false;
    };
    void ReportRuns(const std::vector<Run>& runs) override;
    // The figures of a benchmark by its name with its arguments ("name/arg"); null when it did not run.
    const Figures* find(const std::string& name) const;

private:
    std::map<std::string, Figures> figures_;
};

// "12.34 ms" below 10 ms, else "123 ms".
std::string Millis(double seconds);
