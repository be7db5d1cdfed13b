// The dBase table source reading every memo of a table whose memo file has no end marks (as a file
// cut or written by another program may be), at 1x, 8x and 64x: n x 1,000 rows, each naming a block
// of a memo file of n x 128 KB of text without 0x1A or zero. Each memo costs at most the 65,535
// bytes the import keeps, so the time grows with the rows alone, not with rows times the file.
#include "libs/dataimport/dbf_source.h"

#include "platform/win32/bytes.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A dBase III table of one memo column "NOTE" (10 bytes): the 32-byte header, its descriptor, 0x0D,
// the records (each a blank deletion flag and the block number right-aligned) and the end byte.
std::string MemoTableBytes(size_t rows, size_t blocks) {
    constexpr size_t kHeader = 32 + 32 + 1;
    constexpr size_t kRecord = 1 + 10;
    std::string b(kHeader, '\0');
    b[0] = 0x83;  // dBase III with a memo file
    bytes::store_u32(b.data(), 4, static_cast<uint32_t>(rows));
    bytes::store_u16(b.data(), 8, static_cast<uint16_t>(kHeader));
    bytes::store_u16(b.data(), 10, static_cast<uint16_t>(kRecord));
    b.replace(32, 4, "NOTE");
    b[32 + 11] = 'M';
    b[32 + 16] = 10;
    b[64] = 0x0D;
    b.reserve(kHeader + rows * kRecord + 1);
    for (size_t i = 0; i < rows; ++i) {
        const std::string block = std::to_string(1 + i % blocks);
        b += " " + std::string(10 - block.size(), ' ') + block;
    }
    return b + '\x1A';
}

void BM_DbaseMemosWithoutEndMarks(benchmark::State& state) {
    const int64_t n = state.range(0);
    const size_t rows = static_cast<size_t>(n) * 1000;
    const size_t memoBytes = static_cast<size_t>(n) * 128 * 1024;
    const size_t blocks = (memoBytes - 65535) / 512;  // blocks 1 on, each with a whole memo's bytes behind it
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("procyra-memo-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "memos.dbf", std::ios::binary) << MemoTableBytes(rows, blocks);
    std::ofstream(folder / "memos.dbt", std::ios::binary) << std::string(512, '\0') + std::string(memoBytes - 512, 'x');
    CDbfSource source;
    source.SetFile(folder.string(), "memos.dbf");
    if (source.OpenChosenFile() != 1) state.SkipWithError("the table did not open");
    for (auto _ : state) {
        size_t bytes = 0;
        for (int32_t ok = source.FirstRecord(); ok; ok = source.NextRecord())
            if (auto memo = source.GetFieldValue(0)) bytes += memo->size();
        if (bytes != rows * 65536) state.SkipWithError("a memo was not read whole");
        benchmark::DoNotOptimize(bytes);
    }
    source.Close();
    std::filesystem::remove_all(folder);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["memo file MB"] = static_cast<double>(memoBytes) / (1024 * 1024);
    state.SetComplexityN(n);
}
BENCHMARK(BM_DbaseMemosWithoutEndMarks)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
