// Whole imports of exchange files whose cost must stay near linear in their size (8x the input within
// 10x the time), each at 1x, 2x, 4x and 8x, every size the same number of times (the first import of
// a run also pays for the memory the process takes, at every size alike): process XML documents of a chain of connectors, of many
// tasks joined into one and of many processes of two tasks, and a KVL file of many activities that
// each start on their own and end in one. A process XML document of about 10 MB is imported beside
// them (goal: under 10 s on one core). KVL files of many processes, many persons (all members of one
// role), many structures and many members of one structure, at 1x, 8x and 64x: each name is looked
// up among those before it, and the time of 64x should stay within 100 times that of 1x. Each
// process file is brought to disk as it is written: with TMPDIR on a memory file system the figures
// are those of the import's own work.
#include "libs/processxml/xml_import.h"
#include "libs/processxml/xml_org.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "platform/xmldom/xmldom.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string TempFolder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// The boxes of an import answered with their default button, as a user pressing Enter would; the
// process XML import's notes dialog answered with its basic notes.
class QuietPresenter : public Presenter {
public:
    int messageBox(const MessageBoxRequest& request) override { return MessageBoxDefaultButton(request.style); }
    void dialogShown(HWND dialog, const char* name) override {
        if (std::string(name) == "#102")
            SendMessageA(GetDlgItem(dialog, 1032), BM_CLICK, 0, 0);
        else
            EndDialog(dialog, IDCANCEL);
    }
};

// ---- Process XML ----

const char kViewOptions[] =
    "<DataFlow/><ViewOptions><TaskObjectViewOptions/><PhiObjectViewOptions/><ExternalProcessObjectViewOptions/>"
    "<ProcessObjectViewOptions/><DecisionObjectViewOptions/><ChoiceObjectViewOptions/><ExternalEntityObjectViewOptions/></ViewOptions>";

std::string ProcessStart(const std::string& name) {
    return "<Process><ProcessName Name=\"" + name + "\"/><ProcessType Type=\"StandardProcess\"/><ExportType Type=\"Process\"/>" +
           kViewOptions;
}

// A task as the export writes it: no time, no containers, started and ended by hand.
std::string Task(const std::string& name) {
    return "<TaskObject><TaskName Name=\"" + name +
           "\"/><ElapsedDuration><Duration Value=\"0.000000\" Unit=\"Week\"/></ElapsedDuration><WorkingDuration><Duration "
           "Value=\"0.000000\" Unit=\"Week\"/></WorkingDuration><TaskInputContainer/><TaskOutputContainer/><TaskAutomation>"
           "<StartExecution Type=\"Manual\"/><EndExecution Type=\"Manual\"/></TaskAutomation></TaskObject>";
}

std::string Connector(const std::string& from, const std::string& to) {
    return "<Connector><Source><SourceName Name=\"" + from + "\"/><SourceType Type=\"TaskObject\"/></Source><Target><TargetName Name=\"" + to +
           "\"/><TargetType Type=\"TaskObject\"/></Target><ConnectorType Type=\"Control\"/><ConnectorLayout/></Connector>";
}

std::string Document(const std::string& processes) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<BRVL><RepositoryData><OrganizationData></OrganizationData>"
           "<ProcessData></ProcessData></RepositoryData><Processes>" +
           processes + "</Processes></BRVL>\n";
}

// One process of n + 1 tasks "T0" -> "T1" -> ... -> "T<n>".
std::string ChainOfConnectors(int64_t n) {
    std::string tasks, connectors;
    for (int64_t i = 0; i <= n; ++i) tasks += Task("T" + std::to_string(i));
    for (int64_t i = 0; i < n; ++i) connectors += Connector("T" + std::to_string(i), "T" + std::to_string(i + 1));
    return Document(ProcessStart("Chain") + "<TaskObjects>" + tasks + "</TaskObjects><Connectors>" + connectors + "</Connectors></Process>");
}

// One process of n tasks, each joined into the task "End".
std::string TasksIntoOne(int64_t n) {
    std::string tasks = Task("End"), connectors;
    for (int64_t i = 0; i < n; ++i) {
        tasks += Task("T" + std::to_string(i));
        connectors += Connector("T" + std::to_string(i), "End");
    }
    return Document(ProcessStart("Funnel") + "<TaskObjects>" + tasks + "</TaskObjects><Connectors>" + connectors + "</Connectors></Process>");
}

// n processes, each of two tasks joined by one connector.
std::string ProcessesOfTwoTasks(int64_t n) {
    std::string processes;
    for (int64_t i = 0; i < n; ++i)
        processes += ProcessStart("P" + std::to_string(i)) + "<TaskObjects>" + Task("Take") + Task("Ship") + "</TaskObjects><Connectors>" +
                     Connector("Take", "Ship") + "</Connectors></Process>";
    return Document(processes);
}

void ImportDocument(benchmark::State& state, const std::string& text) {
    const std::string folder = TempFolder("procyra-xml-import-bench");
    const std::string input = folder + "/in.xml";
    std::ofstream(input, std::ios::binary) << text;
    QuietPresenter presenter;
    Presenter* kept = SetPresenter(&presenter);
    int round = 0;
    for (auto _ : state) {
        const std::string org = folder + "/Imported" + std::to_string(++round) + ".org";
        XMLOrg root;
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        const int32_t code = ImportProcessXmlFile(root, document, input, org);
        if (code != 0) {
            std::fprintf(stderr, "import answered %d\n", static_cast<int>(code));
            state.SkipWithError("the document was not imported");
            break;
        }
        state.PauseTiming();
        fs::remove_all(folder + "/Imported" + std::to_string(round));
        state.ResumeTiming();
    }
    SetPresenter(kept);
    fs::remove_all(folder);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.SetComplexityN(state.range(0));
}

void BM_ProcessXmlImport_ChainOfConnectors(benchmark::State& state) { ImportDocument(state, ChainOfConnectors(state.range(0))); }
BENCHMARK(BM_ProcessXmlImport_ChainOfConnectors)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity();

void BM_ProcessXmlImport_TasksIntoOne(benchmark::State& state) { ImportDocument(state, TasksIntoOne(state.range(0))); }
BENCHMARK(BM_ProcessXmlImport_TasksIntoOne)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity();

void BM_ProcessXmlImport_ProcessesOfTwoTasks(benchmark::State& state) { ImportDocument(state, ProcessesOfTwoTasks(state.range(0))); }
BENCHMARK(BM_ProcessXmlImport_ProcessesOfTwoTasks)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2)->Complexity();

// About 10 MB: a chain of connectors between tasks, the document's most common shape.
void BM_ProcessXmlImport_TenMegabytes(benchmark::State& state) { ImportDocument(state, ChainOfConnectors(state.range(0))); }
BENCHMARK(BM_ProcessXmlImport_TenMegabytes)->Arg(18000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- KVL ----

// One process of n program activities, each starting on its own, joined into the activity "End".
std::string ActivitiesIntoOne(int64_t n) {
    std::string text = "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\nPROCESS 'Funnel' ('S','S')\r\n";
    auto activity = [&](const std::string& name) { text += "PROGRAM_ACTIVITY '" + name + "'('S','S')\r\n\tEND '" + name + "'\r\n"; };
    activity("End");
    for (int64_t i = 0; i < n; ++i) activity("A" + std::to_string(i));
    for (int64_t i = 0; i < n; ++i) text += "CONTROL FROM 'A" + std::to_string(i) + "' TO 'End'\r\n";
    return text + "END 'Funnel'\r\n";
}

// n processes of one program activity each.
std::string ManyProcesses(int64_t n) {
    std::string text = "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\n";
    for (int64_t i = 0; i < n; ++i) {
        const std::string name = "P" + std::to_string(i);
        text += "PROCESS '" + name + "' ('S','S')\r\nPROGRAM_ACTIVITY 'A'('S','S')\r\n\tEND 'A'\r\nEND '" + name + "'\r\n";
    }
    return text;
}

// n persons, each a member of one role.
std::string ManyPersons(int64_t n) {
    std::string text = "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\n";
    for (int64_t i = 0; i < n; ++i) {
        const std::string name = "Person" + std::to_string(i);
        text += "PERSON '" + name + "'\r\n\tPASSWORD ''\r\nEND '" + name + "'\r\n";
    }
    text += "ROLE 'Clerk'\r\n";
    for (int64_t i = 0; i < n; ++i) text += "\tRELATED_PERSON 'Person" + std::to_string(i) + "'\r\n";
    return text + "END 'Clerk'\r\n";
}

// n structures of a member of its own name and one of the structure before.
std::string ManyStructures(int64_t n) {
    std::string text = "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\n";
    for (int64_t i = 0; i < n; ++i) {
        const std::string name = "S" + std::to_string(i);
        text += "STRUCTURE '" + name + "'\r\n\t 'M" + std::to_string(i) + "' :\tLONG    ;\r\n";
        if (i > 0) text += "\t 'Previous' :\tS" + std::to_string(i - 1) + ";\r\n";
        text += "END '" + name + "'\r\n";
    }
    return text;
}

// One structure of n members of their own names.
std::string MembersOfOneStructure(int64_t n) {
    std::string text = "CODEPAGE 1252\r\nTW_RELEASE V3R4 0\r\nSTRUCTURE 'Wide'\r\n";
    for (int64_t i = 0; i < n; ++i) text += "\t 'M" + std::to_string(i) + "' :\tSTRING  ;\r\n";
    return text + "END 'Wide'\r\n";
}

void ImportKvl(benchmark::State& state, const std::string& text) {
    const std::string folder = TempFolder("procyra-kvl-import-bench");
    QuietPresenter presenter;
    Presenter* kept = SetPresenter(&presenter);
    int round = 0;
    for (auto _ : state) {
        const std::string org = folder + "/Imported" + std::to_string(++round) + ".org";
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        if (result.status != KvlParseStatus::Accepted) {
            state.SkipWithError("the file was not read");
            break;
        }
        ImportModel model;
        model.WalkDefinitions(result.root);
        if (BuildOrganisation(model, org, {}) != BuildResult::Written) {
            state.SkipWithError("the organisation was not written");
            break;
        }
        state.PauseTiming();
        fs::remove_all(folder + "/Imported" + std::to_string(round));
        state.ResumeTiming();
    }
    SetPresenter(kept);
    fs::remove_all(folder);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.SetComplexityN(state.range(0));
}

void BM_KvlImport_ActivitiesIntoOne(benchmark::State& state) { ImportKvl(state, ActivitiesIntoOne(state.range(0))); }
BENCHMARK(BM_KvlImport_ActivitiesIntoOne)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(5)->Complexity();

// The names of each kind looked up among those before: at 1x, 8x and 64x.
void BM_KvlImport_Processes(benchmark::State& state) { ImportKvl(state, ManyProcesses(state.range(0))); }
BENCHMARK(BM_KvlImport_Processes)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

void BM_KvlImport_Persons(benchmark::State& state) { ImportKvl(state, ManyPersons(state.range(0))); }
BENCHMARK(BM_KvlImport_Persons)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

void BM_KvlImport_Structures(benchmark::State& state) { ImportKvl(state, ManyStructures(state.range(0))); }
BENCHMARK(BM_KvlImport_Structures)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

void BM_KvlImport_MembersOfOneStructure(benchmark::State& state) { ImportKvl(state, MembersOfOneStructure(state.range(0))); }
BENCHMARK(BM_KvlImport_MembersOfOneStructure)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

}  // namespace

BENCHMARK_MAIN();
