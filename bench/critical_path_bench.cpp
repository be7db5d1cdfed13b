// The critical path on generated processes of 10,000 and 100,000 elements, beside a bare longest path
// over the same graph in the same run. Two shapes: a mixed graph (each element linked from one to
// three recent ones by FS, FF, SS and SF links with lags and leads, a few links from the process
// start, some decisions, two calendars with two shifts a day and holidays) and a fan-out (one
// element linked to all others, which all lead into one last element). The bare longest path reads
// the same element and link records, orders the graph and computes the earliest finishes in
// working-time offsets (seconds, one calendar's day length, no calendar walks, no backward pass);
// it ends with the finish as a stamp. The critical path runs both as the Critical Path command does
// (both passes, the chain, all records stored) and as the process calculation does (forward only).
// The three run in turn in each iteration; after Google Benchmark's report one table gives the
// critical path's processor time against the bare longest path's.
#include "bench_repository.h"
#include "bench_summary.h"

#include "app/calc/calendar/working_calendar.h"
#include "app/calc/process_calculation.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace {

namespace el = records::element_record;
namespace ln = records::connector_link_table;

constexpr int64_t kSizes[] = {10000, 100000};
enum Shape : int64_t { kMixed = 0, kFanOut = 1 };
constexpr const char* kShapeNames[] = {"mixed", "fan-out"};
constexpr char kStart[] = "20240108080000";
constexpr int32_t kTwoShiftCalendar = 50;  // Monday to Friday 08:00-12:00 and 13:00-17:00
constexpr int32_t kLongDayCalendar = 51;   // Monday to Saturday 06:00-22:00
constexpr int32_t kDayHours = 8, kWeekHours = 40;

struct Bench {
    BenchRepository repository{"critical path"};
    int64_t shape = -1, size = 0;  // the graph the current process holds
    int64_t links = 0;
};

Bench& B() {
    static Bench bench;
    return bench;
}

[[noreturn]] void Fail(const char* what) { B().repository.fail(what); }

void AddRecord(int32_t table, int32_t field, const std::vector<uint8_t>& image) {
    if (RunRepoRequest(repo_op::Add, table, 1, field, image.data()).status != 0) Fail("adding a record");
}

constexpr int32_t Packed(int h, int m) { return (h << 16) | m; }

void AddCalendars() {
    for (int32_t table : {8, 9})
        if (RunRepoRequest(repo_op::LoadTable, table, 0, 0, nullptr).status != 0) Fail("loading the calendars");
    struct Calendar {
        int32_t key;
        const char* weekdays;
        std::vector<std::pair<int32_t, int32_t>> shifts;
    } calendars[] = {
        {kTwoShiftCalendar, "NWWWWWN", {{Packed(8, 0), Packed(12, 0)}, {Packed(13, 0), Packed(17, 0)}}},
        {kLongDayCalendar, "NWWWWWW", {{Packed(6, 0), Packed(22, 0)}}},
    };
    for (const Calendar& c : calendars) {
        std::vector<uint8_t> r(312, 0);
        bytes::store_i32(r.data(), 0, c.key);
        std::memcpy(r.data() + 40, c.weekdays, 7);
        for (uint32_t d = 0; d < 7; ++d) {
            for (uint32_t s = 0; s < c.shifts.size(); ++s) {
                bytes::store_i32(r.data(), 48 + 16 * d + 4 * s, c.shifts[s].first);
                bytes::store_i32(r.data(), 160 + 16 * d + 4 * s, c.shifts[s].second);
            }
        }
        bytes::store_i32(r.data(), 304, Packed(kDayHours, 0));
        bytes::store_i32(r.data(), 308, Packed(kWeekHours, 0));
        AddRecord(8, 0, r);
    }
    // Holidays of both calendars: New Year's Day, 1 May and Christmas Day of a century of years.
    for (int32_t year = 2024; year < 2124; ++year) {
        for (const char* day : {"0101", "0501", "1225"}) {
            for (int32_t calendar : {kTwoShiftCalendar, kLongDayCalendar}) {
                std::vector<uint8_t> r(46, 0);
                bytes::store_i32(r.data(), 0, calendar);
                std::snprintf(reinterpret_cast<char*>(r.data()) + 4, 9, "%04d%s", year, day);
                r[13] = 'N';
                AddRecord(9, 0, r);
            }
        }
    }
}

void EnsureOrganisation() {
    Bench& b = B();
    if (b.repository.started()) return;
    b.repository.start();
    if (CreateOrganization(b.repository.root() + "/", "CRITPATH.ORG") != 0) Fail("CreateOrganization");
    AddCalendars();
}

std::vector<uint8_t> Element(int32_t key, std::mt19937& random) {
    std::vector<uint8_t> e(el::size.bytes, 0);
    bytes::store_i32(e.data(), 4, key);
    std::memset(e.data() + 12, ' ', 235);
    const bool decision = random() % 20 == 0;
    const bool inDays = random() % 10 == 0;
    const float duration = inDays ? static_cast<float>(1 + random() % 3) * 0.5f : static_cast<float>(1 + random() % 32) * 0.5f;
    bytes::store_f32(e.data(), 263, duration);
    e[267] = inDays ? duration_unit::Days : duration_unit::Hours;
    bytes::store_f32(e.data(), 360, duration * 0.75f);
    e[364] = e[267];
    bytes::store_i32(e.data(), 268, random() % 10 == 0 ? kLongDayCalendar : kTwoShiftCalendar);
    e[350] = decision ? 8 : 1;
    return e;
}

// A link with a kind and a lag (half of them none, some leads) drawn from the generator.
std::vector<uint8_t> Link(int32_t key, int32_t source, int32_t target, std::mt19937& random) {
    std::vector<uint8_t> r(ln::size.bytes, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 12, source);
    bytes::store_i32(r.data(), 20, target);
    const int32_t lag = random() % 2 == 0 ? 0 : static_cast<int32_t>(random() % 9) - 2;
    bytes::store_f32(r.data(), 35, static_cast<float>(lag));
    r[39] = duration_unit::Hours;
    r[40] = static_cast<uint8_t>(random() % 4);
    bytes::store_i32(r.data(), 56, kTwoShiftCalendar);
    return r;
}

// Makes a new current process holding the graph, unless the current one holds it already.
void UseGraph(int64_t shape, int64_t size) {
    EnsureOrganisation();
    Bench& b = B();
    if (b.shape == shape && b.size == size) return;
    records::RecordBuffer header(records::process_header::size);
    header.set(records::process_header::name, std::string(kShapeNames[shape]) + " " + std::to_string(size));
    header.set(records::process_header::process_kind, static_cast<uint8_t>(3));
    if (AddProcessSlot(header.data()) != 0) Fail("AddProcessSlot");
    const int32_t id = header.get(records::process_header::id);
    uint8_t record[records::process_record::size.bytes] = {};
    if (ReadOpenProcessRecord(id, record) != 0) Fail("reading the process record");
    std::memcpy(record + 496, kStart, sizeof kStart);
    if (WriteOpenProcessRecord(id, record) != 0) Fail("writing the process record");

    std::mt19937 random(static_cast<uint32_t>(size * 2 + shape));
    const int32_t n = static_cast<int32_t>(size);
    for (int32_t key = 1; key <= n; ++key) AddRecord(15, 1, Element(key, random));
    int32_t linkKey = 0;
    if (shape == kMixed) {
        for (int32_t target = 1; target <= n; ++target) {
            if (target == 1 || random() % 100 == 0) {  // from the process start
                std::vector<uint8_t> r = Link(++linkKey, 0, target, random);
                AddRecord(17, 0, r);
            }
            if (target == 1) continue;
            const int32_t window = std::min(target - 1, 1000);
            for (uint32_t k = 1 + random() % 3; k > 0; --k)
                AddRecord(17, 0, Link(++linkKey, target - 1 - static_cast<int32_t>(random() % window), target, random));
        }
    } else {
        for (int32_t middle = 2; middle < n; ++middle) AddRecord(17, 0, Link(++linkKey, 1, middle, random));
        for (int32_t middle = 2; middle < n; ++middle) AddRecord(17, 0, Link(++linkKey, middle, n, random));
    }
    b.shape = shape;
    b.size = size;
    b.links = linkKey;
    // One run first, so that every run measured finds the same records.
    TraceCriticalPath(kStart, 1);
}

// The bare longest path: the same records read the same way, the nodes ordered by counting their
// predecessors, earliest starts and finishes as working seconds from the start; the finish as a stamp.
// The three sides stay functions of their own, so that a profile (callgrind's inclusive counts)
// tells them apart.
[[gnu::noinline]] std::string BareLongestPath() {
    struct Node {
        int32_t key;
        int64_t duration;
    };
    struct Edge {
        int32_t source, target;
        int64_t lag;
        uint8_t type;
    };
    std::vector<Node> nodes;
    WalkTableInIndexOrder(15, 1, [&](const uint8_t* r) {
        const float value = bytes::load_f32(r, 263);
        const bool none = r[350] == 8 || r[350] == 12;
        nodes.push_back({bytes::load_i32(r, 4), none ? 0 : DurationTotalSeconds(value, r[267], kWeekHours, kDayHours)});
    });
    // Node by key: the generated keys run from 1 without gaps.
    std::vector<int32_t> byKey(nodes.size() + 1, -1);
    for (int32_t i = 0; i < static_cast<int32_t>(nodes.size()); ++i)
        if (nodes[i].key >= 0 && static_cast<size_t>(nodes[i].key) < byKey.size()) byKey[nodes[i].key] = i;
    auto find = [&](int32_t key) { return key >= 0 && static_cast<size_t>(key) < byKey.size() ? byKey[key] : -1; };
    std::vector<Edge> edges;
    WalkTableInIndexOrder(17, 0, [&](const uint8_t* r) {
        edges.push_back({find(bytes::load_i32(r, 12)), find(bytes::load_i32(r, 20)),
                         DurationTotalSeconds(bytes::load_f32(r, 35), r[39], kWeekHours, kDayHours), r[40]});
    });
    const size_t count = nodes.size();
    std::vector<int32_t> first(count + 1, 0), out(edges.size()), waiting(count, 0);
    for (const Edge& e : edges)
        if (e.source >= 0 && e.target >= 0) ++first[e.source + 1], ++waiting[e.target];
    for (size_t i = 0; i < count; ++i) first[i + 1] += first[i];
    std::vector<int32_t> at(first.begin(), first.end() - 1);
    for (int32_t i = 0; i < static_cast<int32_t>(edges.size()); ++i)
        if (edges[i].source >= 0 && edges[i].target >= 0) out[at[edges[i].source]++] = i;
    std::vector<int64_t> start(count, 0);
    for (const Edge& e : edges)
        if (e.source < 0 && e.target >= 0) start[e.target] = std::max(start[e.target], e.lag);
    std::vector<int32_t> order;
    order.reserve(count);
    for (int32_t i = 0; i < static_cast<int32_t>(count); ++i)
        if (waiting[i] == 0) order.push_back(i);
    int64_t finish = 0;
    for (size_t head = 0; head < order.size(); ++head) {
        const int32_t n = order[head];
        const int64_t s = std::max<int64_t>(start[n], 0), f = s + nodes[n].duration;
        finish = std::max(finish, f);
        for (int32_t i = first[n]; i < first[n + 1]; ++i) {
            const Edge& e = edges[out[i]];
            const int64_t from = e.type == 2 || e.type == 3 ? s : f;
            const int64_t bound = e.type == 1 || e.type == 3 ? from + e.lag - nodes[e.target].duration : from + e.lag;
            start[e.target] = std::max(start[e.target], bound);
            if (--waiting[e.target] == 0) order.push_back(e.target);
        }
    }
    char stamp[kStampBytes] = {};
    CriticalPathCalendar().Load(kTwoShiftCalendar);
    CriticalPathCalendar().AddWorkingTime(kStart, static_cast<float>(finish / 3600.0), duration_unit::Hours, stamp);
    return stamp;
}

[[gnu::noinline]] int32_t CriticalPathAsCommand() { return TraceCriticalPath(kStart, 1); }
[[gnu::noinline]] int32_t CriticalPathForwardOnly() { return TraceCriticalPath(kStart, 0); }

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each iteration runs the bare longest path, the critical path as the command runs it and as the
// calculation runs it, one after the other, each timed on the thread's processor clock (a shared
// machine makes the wall clock wander); the ratios are medians of the iterations' own ratios.
void SideBySide(benchmark::State& state) {
    UseGraph(state.range(0), state.range(1));
    std::vector<double> bare, full, forward, fullRatio, forwardRatio;
    std::string bareFinish;
    for (auto _ : state) {
        double t = ThreadSeconds();
        bareFinish = BareLongestPath();
        bare.push_back(ThreadSeconds() - t);
        t = ThreadSeconds();
        if (CriticalPathAsCommand() != 0) Fail("TraceCriticalPath");
        full.push_back(ThreadSeconds() - t);
        t = ThreadSeconds();
        if (CriticalPathForwardOnly() != 0) Fail("TraceCriticalPath");
        forward.push_back(ThreadSeconds() - t);
        fullRatio.push_back(full.back() / bare.back());
        forwardRatio.push_back(forward.back() / bare.back());
        state.SetIterationTime(full.back());
    }
    state.counters["bare ms"] = Median(bare) * 1e3;
    state.counters["forward ms"] = Median(forward) * 1e3;
    state.counters["full/bare"] = Median(fullRatio);
    state.counters["forward/bare"] = Median(forwardRatio);
    state.counters["elements"] = static_cast<double>(B().size);
    state.counters["links"] = static_cast<double>(B().links);
    state.counters["boxes"] = B().repository.boxes();
    state.SetLabel(std::string("finish ") + CalculationValues().projectFinish + ", bare " + bareFinish);
}

void PrintSummary(const SummaryReporter& reporter) {
    std::printf("\nCritical path against the bare longest path over the same graph (processor time, medians)\n");
    std::printf("%-10s %9s %9s %12s %14s %8s %14s %8s\n", "graph", "elements", "links", "bare", "critical path", "ratio",
                "forward only", "ratio");
    for (int64_t shape : {kMixed, kFanOut}) {
        for (int64_t size : kSizes) {
            const auto* f = reporter.find("side by side/" + std::to_string(shape) + "/" + std::to_string(size));
            if (!f) continue;
            auto counter = [&](const char* name) {
                auto it = f->counters.find(name);
                return it == f->counters.end() ? 0.0 : it->second;
            };
            std::printf("%-10s %9lld %9.0f %12s %14s %7.2fx %14s %7.2fx\n", kShapeNames[shape], static_cast<long long>(size),
                        counter("links"), Millis(counter("bare ms") / 1e3).c_str(), Millis(f->secondsPerIteration).c_str(),
                        counter("full/bare"), Millis(counter("forward ms") / 1e3).c_str(), counter("forward/bare"));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the heap: otherwise each run's large arrays come fresh from the system,
    // and the page faults of touching them, which a shared machine makes slow and erratic, would
    // outweigh the computation on both sides.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    for (int64_t shape : {kMixed, kFanOut}) {
        for (int64_t size : kSizes) {
            benchmark::RegisterBenchmark("side by side", SideBySide)
                ->Args({shape, size})
                ->Iterations(size > 10000 ? 9 : 41)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    B().repository.stop();
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
