// Our side of the repository benchmark: one system table of 100-byte records with an int32 key
// (field 0) and a 35-byte name (field 1), both indexed, served through the one server call as the
// program makes it: add (201), find all by name (301), find first by key (304), build the name index
// (102) and delete (203).
#include "bench_sides.h"
#include "bench_support.h"

#include "app/store/index_places.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/store/sysfiles_loader.h"
#include "app/store/tests/support/sysfiles_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

constexpr int32_t kOursTable = 2;
constexpr int32_t kOursKeyField = 0;
constexpr int32_t kOursNameField = 1;
constexpr size_t kOursProbes = 1 << 14;

struct OursTable {
    int64_t records = 0;
    std::string folder;
    std::vector<std::string> nameProbes;
    std::vector<int32_t> keyProbes;
    int32_t nextKey = kBenchFreshKeys;
    std::mt19937 random{7};
};

OursTable& Ours() {
    static OursTable table;
    return table;
}

// Starts the server on a system data file holding `n` records, indexed on key and name.
void EnsureOursTable(int64_t n) {
    OursTable& ours = Ours();
    if (ours.records == n) return;
    RunRepoRequest(repo_op::Stop, 0, 0, 0, nullptr);
    if (ours.folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "procyra-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        ours.folder = pattern;
    }
    SysFilesWriter w = SysFilesWriter::Standard();
    w.table({kOursTable, 's', kBenchRecordSize, 16,
             {{"A00", 0, 4, 1}, {"A01", kBenchNameOffset, kBenchNameLength, 0}}});
    std::string records;
    records.reserve(static_cast<size_t>(n) * kBenchRecordSize);
    for (int32_t k = 0; k < n; ++k) records += BenchRecord(k, static_cast<uint32_t>(k));
    w.entry({kOursTable, kBenchRecordSize, static_cast<int32_t>(n), static_cast<int32_t>(n), std::move(records)});
    const std::string path = ours.folder + "/sysfiles.dat";
    {
        std::string bytes = w.bytes();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
        std::fclose(f);
    }
    SetRepoSysFilesPath(path);
    SetRepoTableCatalogue({});  // a fixture dictionary of its own
    const size_t before = HeapBytesInUse();
    if (RunRepoRequest(repo_op::Start, 0, 0, 0, nullptr).status != 0) std::abort();
    if (RunRepoRequest(repo_op::IndexField, kOursTable, 0, kOursKeyField, nullptr).status != 0) std::abort();
    if (RunRepoRequest(repo_op::IndexField, kOursTable, 0, kOursNameField, nullptr).status != 0) std::abort();
    const size_t after = HeapBytesInUse();
    std::filesystem::remove(path);

    BenchMemory memory;
    memory.records = n;
    memory.heapBytes = static_cast<double>(after - before) / static_cast<double>(n);
    const RepoTableEntry* table = FindRepoTable(kOursTable);
    double structures = static_cast<double>(GlobalSize(table->records));
    for (int32_t field : {kOursKeyField, kOursNameField})
        structures += static_cast<double>(FindIndexOnField(kOursTable, field, RepoIndexKind::Memory)->memoryBytes());
    memory.structureBytes = structures / static_cast<double>(n);
    NoteBenchMemory("ours", memory);

    ours.records = n;
    ours.nameProbes.clear();
    ours.keyProbes = BenchPicks(n, kOursProbes, 13);
    for (int32_t pick : BenchPicks(n, kOursProbes, 11)) ours.nameProbes.push_back(BenchName(static_cast<uint32_t>(pick)));
}

// Records of new keys (above all loaded ones) with names at random places in the name order.
std::vector<std::string> FreshRecords() {
    OursTable& ours = Ours();
    std::vector<std::string> batch;
    for (int32_t i = 0; i < kBenchWriteBatch; ++i) batch.push_back(BenchRecord(ours.nextKey++, ours.random()));
    return batch;
}

void OursAdd(benchmark::State& state) {
    EnsureOursTable(state.range(0));
    // One batch first, untimed: the loaded table's first growth (a one-off copy of the whole block,
    // spread over the next quarter of the table's size in adds) is not what a steady add costs.
    {
        const std::vector<std::string> first = FreshRecords();
        for (const std::string& r : first) RunRepoRequest(repo_op::Add, kOursTable, 0, kOursKeyField, r.data());
        for (const std::string& r : first) RunRepoRequest(repo_op::Delete, kOursTable, 0, kOursKeyField, r.data());
    }
    for (auto _ : state) {
        std::vector<std::string> batch = FreshRecords();
        auto start = std::chrono::steady_clock::now();
        for (const std::string& r : batch)
            if (RunRepoRequest(repo_op::Add, kOursTable, 0, kOursKeyField, r.data()).status != 0) state.SkipWithError("add failed");
        state.SetIterationTime(SecondsSince(start));
        // Back to the table's size (the slots stay on the free list for the next adds).
        for (const std::string& r : batch) RunRepoRequest(repo_op::Delete, kOursTable, 0, kOursKeyField, r.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchWriteBatch);
}

void OursFindByName(benchmark::State& state) {
    EnsureOursTable(state.range(0));
    const std::vector<std::string>& probes = Ours().nameProbes;
    size_t i = 0;
    for (auto _ : state) {
        const std::string& name = probes[i++ % probes.size()];
        RepoReply reply = RunRepoRequest(repo_op::FindAll, kOursTable, 0, kOursNameField, name.data());
        if (reply.status != 0 || reply.count != 1) state.SkipWithError("find failed");
        GlobalFree(reply.block);
    }
    state.SetItemsProcessed(state.iterations());
}

void OursFindByKey(benchmark::State& state) {
    EnsureOursTable(state.range(0));
    const std::vector<int32_t>& probes = Ours().keyProbes;
    size_t i = 0;
    for (auto _ : state) {
        int32_t key = probes[i++ % probes.size()];
        RepoReply reply = RunRepoRequest(repo_op::FindFirst, kOursTable, 0, kOursKeyField, &key);
        if (reply.status != 0) state.SkipWithError("find failed");
        benchmark::DoNotOptimize(reply.recordNumber);
    }
    state.SetItemsProcessed(state.iterations());
}

void OursBuildNameIndex(benchmark::State& state) {
    EnsureOursTable(state.range(0));
    for (auto _ : state) {
        RunRepoRequest(repo_op::DropIndex, kOursTable, 0, kOursNameField, nullptr);
        auto start = std::chrono::steady_clock::now();
        RepoReply reply = RunRepoRequest(repo_op::IndexField, kOursTable, 0, kOursNameField, nullptr);
        state.SetIterationTime(SecondsSince(start));
        if (reply.status != 0) state.SkipWithError("index failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void OursDelete(benchmark::State& state) {
    EnsureOursTable(state.range(0));
    for (auto _ : state) {
        std::vector<std::string> batch = FreshRecords();
        for (const std::string& r : batch)
            if (RunRepoRequest(repo_op::Add, kOursTable, 0, kOursKeyField, r.data()).status != 0) state.SkipWithError("add failed");
        auto start = std::chrono::steady_clock::now();
        for (const std::string& r : batch)
            if (RunRepoRequest(repo_op::Delete, kOursTable, 0, kOursKeyField, r.data()).status != 0) state.SkipWithError("delete failed");
        state.SetIterationTime(SecondsSince(start));
    }
    state.SetItemsProcessed(state.iterations() * kBenchWriteBatch);
}

}  // namespace

const BenchSide& OursSide() {
    static const BenchSide side{"ours", {OursAdd, OursFindByName, OursFindByKey, OursBuildNameIndex, OursDelete}};
    return side;
}

void EndOursSide() {
    RunRepoRequest(repo_op::Stop, 0, 0, 0, nullptr);
    SetRepoSysFilesPath("");
    SetRepoTableCatalogue(records::all_tables());
    Ours().records = 0;
    if (!Ours().folder.empty()) std::filesystem::remove_all(Ours().folder);
    Ours().folder.clear();
}
