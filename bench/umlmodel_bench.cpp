// A UML model of packages nested one in the other: adding them one below the last (class packages
// and component packages), and writing the model XML of the whole chain. Each runs at 1x, 2x, 4x and 8x the packages; the time of the largest
// should stay within ten times that of the smallest.
#include "libs/umlmodel/category.h"
#include "libs/umlmodel/component_model.h"
#include "libs/umlmodel/model.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string& BenchFolder() {
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "procyra-umlmodel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] { fs::remove_all(BenchFolder()); });
        return pattern + "/";
    }();
    return folder;
}

// A new model with `count` packages "P1" to "Pcount", each the only package of the one before.
CMModel* NestedModel(int64_t count) {
    CMModel* model = CMModel::newModel();
    if (!model) return nullptr;
    CMCategory* package = model->getRootCategory();
    for (int64_t i = 1; i <= count && package; ++i) {
        CString name(("P" + std::to_string(i)).c_str());
        package = package->addNewCategory(&name);
    }
    if (!package) {
        model->close();
        return nullptr;
    }
    return model;
}

void BM_AddNestedPackages(benchmark::State& state) {
    for (auto _ : state) {
        CMModel* model = NestedModel(state.range(0));
        if (!model) {
            state.SkipWithError("a package was refused");
            break;
        }
        state.PauseTiming();
        model->close();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddNestedPackages)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

// Component packages "S1" to "Scount", each the only package of the one before: each name must be
// free in the whole component model, as a chain of subsystems from the modelling tool is read.
void BM_AddNestedComponentPackages(benchmark::State& state) {
    for (auto _ : state) {
        CMModel* model = CMModel::newModel();
        CMComCat* package = model ? model->getRootComCat() : nullptr;
        for (int64_t i = 1; i <= state.range(0) && package; ++i) {
            CString name(("S" + std::to_string(i)).c_str());
            package = package->addNewComCat(&name);
        }
        if (!package) {
            state.SkipWithError("a component package was refused");
            if (model) model->close();
            break;
        }
        state.PauseTiming();
        model->close();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddNestedComponentPackages)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_NestedPackagesToXml(benchmark::State& state) {
    CMModel* model = NestedModel(state.range(0));
    if (!model) {
        state.SkipWithError("a package was refused");
        return;
    }
    const std::string file = BenchFolder() + "nested.xml";
    for (auto _ : state) model->toXML(CString(file.c_str()), 4);
    model->close();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NestedPackagesToXml)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
