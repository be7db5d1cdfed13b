// What the two sides of the repository benchmark share: the 100-byte record (int32 key at 0, a
// 35-byte blank-padded name at 4, the rest at 39), names in an order unrelated to the keys, pools of
// probes drawn once so the timed loops draw nothing, the memory figures each side notes for the
// summary, and the clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kBenchRecordSize = 100;
constexpr int32_t kBenchNameOffset = 4;
constexpr int32_t kBenchNameLength = 35;
constexpr int32_t kBenchRestOffset = kBenchNameOffset + kBenchNameLength;
constexpr int32_t kBenchRestLength = kBenchRecordSize - kBenchRestOffset;
// Records a timed add or delete step works on, so one measurement spans many requests.
constexpr int32_t kBenchWriteBatch = 64;
// Keys of records the write benchmarks add lie above every key of the loaded table.
constexpr int32_t kBenchFreshKeys = 50000000;

// The name of record n, blank-padded to 35 characters.
std::string BenchName(uint32_t n);
// Record n's 100 bytes: key n, its name, and filler derived from n.
std::string BenchRecord(int32_t key, uint32_t nameNumber);
// `count` numbers in [0, n), drawn with a fixed seed.
std::vector<int32_t> BenchPicks(int64_t n, size_t count, uint32_t seed);

double SecondsSince(std::chrono::steady_clock::time_point start);
// Bytes the C heap has handed out and not taken back.
size_t HeapBytesInUse();

// The memory a side's loaded table takes per record: its own account of its structures, and the
// growth of the heap while it was loaded and indexed.
struct BenchMemory {
    int64_t records = 0;
    double structureBytes = 0;
    double heapBytes = 0;
};
void NoteBenchMemory(const std::string& side, const BenchMemory& memory);
const BenchMemory* NotedBenchMemory(const std::string& side, int64_t records);
