// Speed of the repository server on one system table of 100-byte records with an int32 key (field 0)
// and a 35-byte name (field 1), both indexed: add (201), find all by name (301), find first by key
// (304), build the name index (102) and delete (203), on 10,000 and 1,000,000 records. Reports
// operations per second and the heap bytes per record that the loaded table and its two indexes take.
#include "app/store/repository.h"
#include "app/store/sysfiles_loader.h"
#include "app/store/tests/support/sysfiles_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <random>
#include <string>

namespace {

constexpr int32_t kTable = 2;
constexpr int32_t kRecordSize = 100;
constexpr int32_t kKeyField = 0;
constexpr int32_t kNameField = 1;
constexpr int32_t kNameLength = 35;

std::string NameOf(uint32_t n) {
    // Names in an order unrelated to the keys.
    uint32_t scrambled = n * 2654435761u;
    char text[kNameLength + 1];
    std::snprintf(text, sizeof text, "Name %010u %08u", scrambled, n);
    std::string name(text);
    name.resize(kNameLength, ' ');
    return name;
}

RecordImage Record(int32_t key, const std::string& name) {
    RecordImage r(kRecordSize);
    r.i32(0, key).text(4, name).i32(40, key % 97);
    return r;
}

size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct LoadedTable {
    int64_t records = 0;
    double bytesPerRecord = 0;
    std::string folder;
};

LoadedTable& Loaded() {
    static LoadedTable table;
    return table;
}

// Starts the server on a system data file holding `n` records, indexed on key and name.
void EnsureTable(int64_t n) {
    LoadedTable& loaded = Loaded();
    if (loaded.records == n) return;
    RunRepoRequest(repo_op::Stop, 0, 0, 0, nullptr);
    if (loaded.folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "procyra-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        loaded.folder = pattern;
    }
    SysFilesWriter w = SysFilesWriter::Standard();
    w.table({kTable, 's', kRecordSize, 16, {{"A00", 0, 4, 1}, {"A01", 4, kNameLength, 0}}});
    std::string records;
    records.reserve(static_cast<size_t>(n) * kRecordSize);
    for (int32_t k = 0; k < n; ++k) records += Record(k, NameOf(static_cast<uint32_t>(k))).bytes();
    w.entry({kTable, kRecordSize, static_cast<int32_t>(n), static_cast<int32_t>(n), std::move(records)});
    std::string path = loaded.folder + "/sysfiles.dat";
    {
        std::string bytes = w.bytes();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
        std::fclose(f);
    }
    SetRepoSysFilesPath(path);
    SetRepoTableCatalogue({});  // a fixture dictionary of its own
    size_t before = HeapInUse();
    if (RunRepoRequest(repo_op::Start, 0, 0, 0, nullptr).status != 0) std::abort();
    if (RunRepoRequest(repo_op::IndexField, kTable, 0, kKeyField, nullptr).status != 0) std::abort();
    if (RunRepoRequest(repo_op::IndexField, kTable, 0, kNameField, nullptr).status != 0) std::abort();
    size_t after = HeapInUse();
    loaded.records = n;
    loaded.bytesPerRecord = static_cast<double>(after - before) / static_cast<double>(n);
}

void Report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_record"] = Loaded().bytesPerRecord;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_Add201(benchmark::State& state) {
    EnsureTable(state.range(0));
    int32_t next = static_cast<int32_t>(state.range(0));
    const int32_t first = next;
    std::mt19937 random(7);
    for (auto _ : state) {
        RecordImage r = Record(next, NameOf(random()));
        auto start = std::chrono::steady_clock::now();
        RepoReply reply = RunRepoRequest(repo_op::Add, kTable, 0, kKeyField, r.data());
        state.SetIterationTime(Seconds(start));
        if (reply.status != 0) state.SkipWithError("add failed");
        ++next;
    }
    // Back to the table as it was (the slots stay on the free list).
    random.seed(7);
    for (int32_t k = first; k < next; ++k) {
        RecordImage r = Record(k, NameOf(random()));
        RunRepoRequest(repo_op::Delete, kTable, 0, kKeyField, r.data());
    }
    Report(state);
}

void BM_FindAllByName301(benchmark::State& state) {
    EnsureTable(state.range(0));
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> pick(0, static_cast<int32_t>(state.range(0)) - 1);
    for (auto _ : state) {
        std::string name = NameOf(static_cast<uint32_t>(pick(random)));
        RepoReply reply = RunRepoRequest(repo_op::FindAll, kTable, 0, kNameField, name.data());
        if (reply.status != 0 || reply.count != 1) state.SkipWithError("find failed");
        GlobalFree(reply.block);
    }
    Report(state);
}

void BM_FindFirstByKey304(benchmark::State& state) {
    EnsureTable(state.range(0));
    std::mt19937 random(13);
    std::uniform_int_distribution<int32_t> pick(0, static_cast<int32_t>(state.range(0)) - 1);
    for (auto _ : state) {
        int32_t key = pick(random);
        RepoReply reply = RunRepoRequest(repo_op::FindFirst, kTable, 0, kKeyField, &key);
        if (reply.status != 0) state.SkipWithError("find failed");
        benchmark::DoNotOptimize(reply.recordNumber);
    }
    Report(state);
}

void BM_BuildNameIndex102(benchmark::State& state) {
    EnsureTable(state.range(0));
    for (auto _ : state) {
        RunRepoRequest(repo_op::DropIndex, kTable, 0, kNameField, nullptr);
        auto start = std::chrono::steady_clock::now();
        RepoReply reply = RunRepoRequest(repo_op::IndexField, kTable, 0, kNameField, nullptr);
        state.SetIterationTime(Seconds(start));
        if (reply.status != 0) state.SkipWithError("index failed");
    }
    Report(state);
}

void BM_Delete203(benchmark::State& state) {
    EnsureTable(state.range(0));
    int32_t next = static_cast<int32_t>(state.range(0)) + 5000000;
    std::mt19937 random(17);
    for (auto _ : state) {
        RecordImage r = Record(next++, NameOf(random()));
        if (RunRepoRequest(repo_op::Add, kTable, 0, kKeyField, r.data()).status != 0) state.SkipWithError("add failed");
        auto start = std::chrono::steady_clock::now();
        RepoReply reply = RunRepoRequest(repo_op::Delete, kTable, 0, kKeyField, r.data());
        state.SetIterationTime(Seconds(start));
        if (reply.status != 0) state.SkipWithError("delete failed");
    }
    Report(state);
}

BENCHMARK(BM_Add201)->Arg(10000)->Arg(1000000)->UseManualTime();
BENCHMARK(BM_FindAllByName301)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_FindFirstByKey304)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_BuildNameIndex102)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete203)->Arg(10000)->Arg(1000000)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RunRepoRequest(repo_op::Stop, 0, 0, 0, nullptr);
    if (!Loaded().folder.empty()) std::filesystem::remove_all(Loaded().folder);
    return 0;
}
