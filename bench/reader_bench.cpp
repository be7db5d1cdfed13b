// Readers that must stay linear in their input: opening a UML model file (categories in one chain,
// and a flat model of classes), listing a profile section's keys, and sizing the printer list of a
// WIN.INI with many devices. Each runs at 1x, 2x, 4x and 8x its input; the time of the largest
// should stay within ten times that of the smallest.
#include "outside/objvane/objvane.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string& BenchFolder() {
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "procyra-reader-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        SetSettingsFolder(pattern);
        std::atexit([] { fs::remove_all(BenchFolder()); });
        return pattern + "/";
    }();
    return folder;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// ---- UML model files ----

std::string ChainModel(int64_t categories) {
    std::string text = "PROCYRA-UML 1\ncategory 1 0 Model\n";
    for (int64_t id = 2; id <= categories; ++id)
        text += "category " + std::to_string(id) + " " + std::to_string(id - 1) + " Package " + std::to_string(id) + "\n";
    return text;
}

std::string FlatModel(int64_t lines) {
    std::string text = "PROCYRA-UML 1\ncategory 1 0 Model\n";
    for (int64_t id = 2; id <= lines; ++id) text += "class " + std::to_string(id) + " 1 Class " + std::to_string(id) + "\n";
    return text;
}

void OpenModelFile(benchmark::State& state, const std::string& text) {
    const std::string path = BenchFolder() + "model.uml";
    WriteText(path, text);
    ObjvaneModelRecord record{};
    const DWORD token = MakeAddressToken(path.c_str());
    bytes::store_u32(record.bytes, objvane_field::kPath, token);
    for (auto _ : state) {
        const int32_t root = OpenModel(record);
        if (root == 0) state.SkipWithError("the model did not open");
        CloseModel(record);
    }
    ReleaseAddressToken(token);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}

void BM_OpenUmlModel_CategoryChain(benchmark::State& state) { OpenModelFile(state, ChainModel(state.range(0))); }
BENCHMARK(BM_OpenUmlModel_CategoryChain)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_OpenUmlModel_Flat(benchmark::State& state) { OpenModelFile(state, FlatModel(state.range(0))); }
BENCHMARK(BM_OpenUmlModel_Flat)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// ---- Profile files ----

void BM_ProfileKeyList(benchmark::State& state) {
    std::string text = "[Other]\nA=1\n[Keys]\n";
    for (int64_t i = 0; i < state.range(0); ++i) text += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
    WriteText(BenchFolder() + "keys.ini", text);
    std::vector<char> buffer(static_cast<size_t>(state.range(0)) * 16 + 64);
    for (auto _ : state) {
        const DWORD n = GetPrivateProfileStringA("Keys", nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()), "keys.ini");
        benchmark::DoNotOptimize(n);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProfileKeyList)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

// The size query of the printer list: every device of WIN.INI is a printer.
void BM_PrinterListSize(benchmark::State& state) {
    std::string text = "[windows]\ndevice=PDF,procyra,PDF:\n[Devices]\n";
    for (int64_t i = 0; i < state.range(0); ++i) text += "Printer " + std::to_string(i) + "=winspool,LPT1:\n";
    WriteText(BenchFolder() + "WIN.INI", text);
    for (auto _ : state) {
        DWORD needed = 0, count = 0;
        EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, static_cast<DWORD>(state.range(1)), nullptr, 0, &needed, &count);
        benchmark::DoNotOptimize(needed);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrinterListSize)
    ->ArgsProduct({{600, 1200, 2400, 4800}, {4, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
