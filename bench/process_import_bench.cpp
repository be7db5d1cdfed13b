// Parts of a process import that must stay linear in the document: the connector-loop check on a
// chain of connectors, the lane layout of many activities into one and of two activities joined by
// many connectors (and the diagram records of the latter), and naming the process files of many
// processes. Each runs at 1x, 2x, 4x and 8x
// its input; the time of the largest should stay within ten times that of the smallest. The lane
// layout of many parallel branches, quadratic in the lanes, is measured beside them.
#include "libs/processxml/import_layout_work.h"
#include "libs/processxml/xml_loop_check.h"

#include "platform/win32/bytes.h"
#include "platform/xmldom/xmldom.h"
#include "shared/recordfiles/process_table_file.h"
#include "shared/recordfiles/table_file.h"
#include "shared/recordfiles/tests/sysfiles_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string TempFolder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// ---- Connector-loop check ----

// One process whose connectors run "E0" -> "E1" -> ... -> "E<n>".
std::string ChainDocument(int64_t connectors) {
    std::string text = "<BRVL><ProcessData><Processes><Process><ProcessName Name=\"Long\"/><Connectors>";
    for (int64_t i = 0; i < connectors; ++i)
        text += "<Connector><Source><SourceName Name=\"E" + std::to_string(i) + "\"/></Source><Target><TargetName Name=\"E" +
                std::to_string(i + 1) + "\"/></Target></Connector>";
    return text + "</Connectors></Process></Processes></ProcessData></BRVL>";
}

void BM_ConnectorLoopCheck_Chain(benchmark::State& state) {
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    if (!document.loadXML(ChainDocument(state.range(0)).c_str())) state.SkipWithError("the document did not load");
    const std::string folder = TempFolder("procyra-loop-bench");
    for (auto _ : state) {
        if (CheckConnectorLoops(document, folder + "/Check") != 0) state.SkipWithError("a loop was reported");
    }
    fs::remove_all(folder);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ConnectorLoopCheck_Chain)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

// ---- Lane layout ----

// A table's records one after another, as the import's tables hold them.
struct Table {
    size_t width;
    std::vector<uint8_t> bytes;
    uint8_t* Append() {
        bytes.resize(bytes.size() + width, 0);
        return bytes.data() + bytes.size() - width;
    }
    import_layout::RecordRun Run() const { return {bytes.data(), bytes.size() / width, width}; }
};

void AddElement(Table& elements, int32_t id) {
    uint8_t* r = elements.Append();
    bytes::store_i32(r, 4, id);
    r[350] = 1;
}

void AddConnector(Table& connectors, int32_t id, int32_t source, int32_t target) {
    uint8_t* r = connectors.Append();
    bytes::store_i32(r, 0, id);
    bytes::store_i32(r, 12, source);
    bytes::store_i32(r, 20, target);
}

void LayOut(benchmark::State& state, const Table& elements, const Table& connectors) {
    for (auto _ : state) {
        import_layout::LayoutGraph graph;
        import_layout::BuildLayoutGraph(graph, elements.Run(), connectors.Run(), nullptr);
        import_layout::LayOutLanes(graph, graph.Boundary());
        benchmark::DoNotOptimize(graph.nodes.data());
    }
    state.SetComplexityN(state.range(0));
}

// n activities in a row, each also joined into the last one.
void BM_LaneLayout_ActivitiesIntoOne(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    Table elements{667, {}}, connectors{137, {}};
    for (int32_t i = 1; i <= n + 1; ++i) AddElement(elements, i);
    for (int32_t i = 1; i <= n; ++i) AddConnector(connectors, 1000000 + i, i, n + 1);
    for (int32_t i = 1; i < n; ++i) AddConnector(connectors, 2000000 + i, i, i + 1);
    LayOut(state, elements, connectors);
}
BENCHMARK(BM_LaneLayout_ActivitiesIntoOne)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

// Two activities joined by n connectors.
void BM_LaneLayout_TwoActivitiesManyConnectors(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    Table elements{667, {}}, connectors{137, {}};
    AddElement(elements, 1);
    AddElement(elements, 2);
    for (int32_t i = 1; i <= n; ++i) AddConnector(connectors, i, 1, 2);
    LayOut(state, elements, connectors);
}
BENCHMARK(BM_LaneLayout_TwoActivitiesManyConnectors)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

// The diagram records of two activities joined by n connectors, after their layout: each connector's
// ends are spread along both shapes.
void BM_DiagramRecords_TwoActivitiesManyConnectors(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    Table elements{667, {}}, connectors{137, {}};
    AddElement(elements, 1);
    AddElement(elements, 2);
    for (int32_t i = 1; i <= n; ++i) AddConnector(connectors, i, 1, 2);
    for (auto _ : state) {
        import_layout::LayoutGraph graph;
        import_layout::BuildLayoutGraph(graph, elements.Run(), connectors.Run(), nullptr);
        import_layout::LayOutLanes(graph, graph.Boundary());
        std::vector<import_layout::DiagramRecord> records(35, import_layout::DiagramRecord(53, 0));
        bytes::store_i32(records[0].data(), 16, 136);
        bytes::store_i32(records[5].data(), 0, 68);
        bytes::store_i32(records[5].data(), 4, 40);
        benchmark::DoNotOptimize(import_layout::BuildDiagramRecords(graph, records));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DiagramRecords_TwoActivitiesManyConnectors)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

// n activities side by side between one start and one end: a lane each. The lanes are ordered in a
// round per lane, each round over every lane, so this one grows with the square of n (8n/n near 64).
void BM_LaneLayout_ParallelBranches(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    Table elements{667, {}}, connectors{137, {}};
    AddElement(elements, 1);
    AddElement(elements, 2);
    for (int32_t i = 0; i < n; ++i) {
        AddElement(elements, 3 + i);
        AddConnector(connectors, 100 + 2 * i, 1, 3 + i);
        AddConnector(connectors, 101 + 2 * i, 3 + i, 2);
    }
    LayOut(state, elements, connectors);
}
BENCHMARK(BM_LaneLayout_ParallelBranches)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNSquared);

// ---- Process file names ----

// n process files named and written one after another, as an import does.
void BM_ProcessFileNames(benchmark::State& state) {
    const std::string folder = TempFolder("procyra-names-bench");
    std::ofstream(folder + "/sysfiles.dat", std::ios::binary) << BuildFixtureSysFiles({{"1", 416, 1, 'c'}, {"13", 421, 1, 'p'}}, {});
    TableFileOptions options;
    options.sysFilesPath = folder + "/sysfiles.dat";
    CTableFile tables(1252, options);
    tables.SetOrganizationPath(folder + "/Org/Org.org");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder + "/Org");
        fs::create_directory(folder + "/Org");
        state.ResumeTiming();
        ProcessFileNameRun run;
        for (int64_t i = 0; i < state.range(0); ++i) {
            ProcessTableFile file(tables);
            std::string name;
            if (NewProcessFileName(file, 2, name, &run) != 0) state.SkipWithError("no name");
            if (std::FILE* f = std::fopen((folder + "/Org/" + name).c_str(), "wb")) std::fclose(f);
        }
    }
    fs::remove_all(folder);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProcessFileNames)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
