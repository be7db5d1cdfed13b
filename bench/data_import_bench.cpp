// The data import at 1x, 2x, 4x and 8x its input: rows of new names written into the locations
// table (each row's duplicate check), and every field of every row of a wide delimited text file
// read. The time of the largest should stay within ten times that of the smallest.
#include "bench_repository.h"
#include "bench_support.h"

#include "app/documents/organisation_files.h"
#include "app/frame/host_services.h"
#include "libs/dataimport/dataimport.h"
#include "libs/dataimport/destination_writer.h"
#include "libs/dataimport/text_source.h"
#include "libs/typedvalues/typedvalues.h"
#include "platform/win32/window.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int32_t kLocationsDestination = 1;

BenchRepository& Repository() {
    static BenchRepository repository("import");
    return repository;
}

LRESULT ImportFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// The main program's host-services window under a small frame, made once, for the record access.
void EnsureHostWindow() {
    static bool made = false;
    if (made) return;
    Repository().start();
    WNDCLASSA wc{};
    wc.lpfnWndProc = ImportFrameProc;
    wc.lpszClassName = "ImportBenchFrame";
    RegisterClassA(&wc);
    const HWND frame = CreateWindowExA(0, "ImportBenchFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    if (!frame || RegisterHostServicesClass(0) == 0) Repository().fail("making the frame");
    const HWND host = CreateHostServicesWindow(0, frame);
    if (!host) Repository().fail("making the host-services window");
    SETCOMMWIN(host);
    SetCommWndIngestor(host);
    made = true;
}

// A new empty organisation in a folder of its own, the previous one closed.
std::string NewOrganisation(int64_t run) {
    EnsureHostWindow();
    CloseOrganization();
    const std::string folder = Repository().root() + "/org" + std::to_string(run) + "/";
    std::filesystem::create_directories(folder);
    if (CreateOrganization(folder, "BENCH.ORG") != 0) Repository().fail("CreateOrganization");
    return folder;
}

// Rows of names no location has yet: each row's duplicate check finds nothing.
void BM_ImportLocations(benchmark::State& state) {
    static int64_t runs = 0;
    for (auto _ : state) {
        const std::string folder = NewOrganisation(++runs);
        std::string text = "Name\n";
        for (int64_t i = 0; i < state.range(0); ++i) text += "Location " + std::to_string(i) + "\n";
        std::ofstream(folder + "rows.csv", std::ios::binary) << text;
        CTextSource source;
        source.organisationCodePage = [] { return 1252; };
        source.SetFile(folder, "rows.csv");
        source.SetDelimiterKind(kCommaDelimited);
        source.SetQualifier(kNoQualifier);
        source.SetHeaderRow(true);
        if (source.OpenChosenFile() != 1) Repository().fail("opening the rows");
        CDestinationWriter writer(kLocationsDestination, ImportDefaults{});
        if (writer.OpenDestination() != 1) Repository().fail("opening the locations");
        int32_t questions = 0;
        const auto start = std::chrono::steady_clock::now();
        writer.WriteRecords(
            source, {{0, 0}}, [&](const std::string&) { ++questions; return static_cast<int32_t>(kSkipYes); },
            [&](const std::string&) { ++questions; });
        state.SetIterationTime(SecondsSince(start));
        if (questions != 0 || writer.RecordsWritten() != state.range(0)) state.SkipWithError("rows were not written");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImportLocations)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Ten rows of n fields, every field of every row read.
void BM_DelimitedTextFields(benchmark::State& state) {
    const std::string folder = std::filesystem::temp_directory_path().string() + "/";
    const std::string name = "procyra-import-bench-" + std::to_string(state.range(0)) + ".csv";
    const int32_t fields = static_cast<int32_t>(state.range(0));
    {
        std::ofstream out(folder + name, std::ios::binary);
        for (int32_t row = 0; row <= 10; ++row) {
            for (int32_t f = 0; f < fields; ++f) out << (f ? "," : "") << (row == 0 ? "F" : "v") << f;
            out << "\n";
        }
    }
    CTextSource source;
    source.organisationCodePage = [] { return 1252; };
    source.SetFile(folder, name);
    source.SetDelimiterKind(kCommaDelimited);
    source.SetQualifier(kNoQualifier);
    source.SetHeaderRow(true);
    if (source.OpenChosenFile() != 1 || source.FieldCount() != fields) state.SkipWithError("the file did not open");
    for (auto _ : state) {
        size_t bytes = 0;
        for (int32_t ok = source.FirstRecord(); ok; ok = source.NextRecord())
            for (int32_t f = 0; f < fields; ++f)
                if (auto value = source.GetFieldValue(f)) bytes += value->size();
        benchmark::DoNotOptimize(bytes);
    }
    source.Close();
    std::filesystem::remove(folder + name);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DelimitedTextFields)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    CloseOrganization();
    Repository().stop();
    benchmark::Shutdown();
    return 0;
}
