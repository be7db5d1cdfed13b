// The benchmark's shared record, probes, memory notes and clock.
#include "bench_support.h"

#include <cstdio>
#include <malloc.h>
#include <map>
#include <random>
#include <utility>

std::string BenchName(uint32_t n) {
    // A scrambled number first, so the names sort in an order unrelated to the keys.
    uint32_t scrambled = n * 2654435761u;
    char text[kBenchNameLength + 1];
    std::snprintf(text, sizeof text, "Name %010u %08u", scrambled, n);
    std::string name(text);
    name.resize(kBenchNameLength, ' ');
    return name;
}

std::string BenchRecord(int32_t key, uint32_t nameNumber) {
    std::string r(kBenchRecordSize, '\0');
    const uint32_t k = static_cast<uint32_t>(key);
    for (int i = 0; i < 4; ++i) r[static_cast<size_t>(i)] = static_cast<char>((k >> (8 * i)) & 0xFF);
    r.replace(kBenchNameOffset, kBenchNameLength, BenchName(nameNumber));
    for (int32_t i = kBenchRestOffset; i < kBenchRecordSize; ++i)
        r[static_cast<size_t>(i)] = static_cast<char>((k * 31u + static_cast<uint32_t>(i)) % 251u);
    return r;
}

std::vector<int32_t> BenchPicks(int64_t n, size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> pick(0, n - 1);
    std::vector<int32_t> out(count);
    for (auto& v : out) v = static_cast<int32_t>(pick(random));
    return out;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

size_t HeapBytesInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

namespace {

std::map<std::pair<std::string, int64_t>, BenchMemory>& MemoryNotes() {
    static std::map<std::pair<std::string, int64_t>, BenchMemory> notes;
    return notes;
}

}  // namespace

void NoteBenchMemory(const std::string& side, const BenchMemory& memory) {
    MemoryNotes()[{side, memory.records}] = memory;
}

const BenchMemory* NotedBenchMemory(const std::string& side, int64_t records) {
    auto it = MemoryNotes().find({side, records});
    return it == MemoryNotes().end() ? nullptr : &it->second;
}
