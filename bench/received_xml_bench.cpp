// Received XML under 1 MB made to cost its readers most; each is read or refused within 2 s of one
// core (the CPU column). Shapes: one start tag of 64,000 attributes (0; a process XML document of
// 631 KB with them on one task's name held the import for 25 s), start tags of 1,000 attributes
// filling the document (1: the most the bounds of received XML let through, which is read), an entity whose text
// is a tag of 64,000 attributes (2), an element given 55,000 attributes by default (3), both
// declared in the document type. Readers: the XML DOM, which the others load through; the process
// XML import; the model XML import; rule sets; business-object schemas; and notes, which are read
// without a parser.
#include "libs/integration/bo_structure.h"
#include "libs/processxml/xml_import.h"
#include "libs/processxml/xml_org.h"
#include "libs/rules/rules.h"
#include "libs/umlmodel/umlmodel.h"
#include "programs/umlmodeller/xmlimport/xml_import.h"
#include "shared/notesxml/notes_xml.h"

#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/xmldom/xmldom.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// Every box answered with its default button; dialogs cancelled.
class QuietPresenter : public Presenter {
public:
    int messageBox(const MessageBoxRequest& request) override { return MessageBoxDefaultButton(request.style); }
    void dialogShown(HWND dialog, const char*) override { EndDialog(dialog, IDCANCEL); }
};

std::string Attributes(int count, char quote = '"') {
    std::string out;
    for (int i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=" + quote + quote;
    return out;
}

// A document of the shape: `head` and `tail` are the reader's own document (after its XML
// declaration, if any) around the place where `element` (an element's name and its first
// attributes, without "<" and "/>") stands.
std::string ShapedDocument(int shape, const std::string& declaration, const std::string& root, const std::string& head,
                           const std::string& element, const std::string& tail) {
    const std::string name = element.substr(0, element.find(' '));
    switch (shape) {
    case 0: return declaration + head + "<" + element + Attributes(64000) + "/>" + tail;
    case 1: {
        std::string tags;
        const std::string tag = "<" + element + Attributes(999) + "/>";  // with its first, 1000
        while (declaration.size() + head.size() + tags.size() + tag.size() + tail.size() < 1000000) tags += tag;
        return declaration + head + tags + tail;
    }
    case 2: {
        std::string inside = element;  // in the entity's literal, its quotes are the other kind
        std::replace(inside.begin(), inside.end(), '"', '\'');
        return declaration + "<!DOCTYPE " + root + " [<!ENTITY e \"<" + inside + Attributes(64000, '\'') + "/>\">]>" + head + "&e;" + tail;
    }
    default: {
        std::string declared;
        for (int i = 0; i < 55000; ++i) declared += " a" + std::to_string(i) + " CDATA 'v'";
        return declaration + "<!DOCTYPE " + root + " [<!ATTLIST " + name + declared + ">]>" + head + "<" + element + "/>" + tail;
    }
    }
}

void Counted(benchmark::State& state, const std::string& text) {
    state.counters["KB"] = static_cast<double>(text.size()) / 1024;
    if (text.size() >= 1000000) state.SkipWithError("the document is not under 1 MB");
}

// ---- The XML DOM ----

void BM_ReceivedXml_Dom(benchmark::State& state) {
    const std::string text = ShapedDocument(static_cast<int>(state.range(0)), "", "r", "<r>", "t n=\"x\"", "</r>");
    for (auto _ : state) {
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        benchmark::DoNotOptimize(document.loadXML(text.c_str()));
    }
    Counted(state, text);
}
BENCHMARK(BM_ReceivedXml_Dom)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The process XML import ----

void BM_ReceivedXml_ProcessXmlImport(benchmark::State& state) {
    const std::string head =
        "<BRVL><RepositoryData><OrganizationData></OrganizationData>"
        "<ProcessData></ProcessData></RepositoryData><Processes><Process><ProcessName Name=\"P\"/>"
        "<ProcessType Type=\"StandardProcess\"/><ExportType Type=\"Process\"/><TaskObjects><TaskObject>";
    const std::string tail = "</TaskObject></TaskObjects></Process></Processes></BRVL>\n";
    const std::string text = ShapedDocument(static_cast<int>(state.range(0)), "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n",
                                            "BRVL", head, "TaskName Name=\"T\"", tail);
    const std::string folder = TempFolder("procyra-received-xml-bench");
    const std::string input = folder + "/in.xml";
    std::ofstream(input, std::ios::binary) << text;
    QuietPresenter presenter;
    Presenter* kept = SetPresenter(&presenter);
    int round = 0;
    for (auto _ : state) {
        XMLOrg root;
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        benchmark::DoNotOptimize(ImportProcessXmlFile(root, document, input, folder + "/Imported" + std::to_string(++round) + ".org"));
    }
    SetPresenter(kept);
    fs::remove_all(folder);
    Counted(state, text);
}
BENCHMARK(BM_ReceivedXml_ProcessXmlImport)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- The model XML import ----

void BM_ReceivedXml_ModelXmlImport(benchmark::State& state) {
    const std::string text = ShapedDocument(static_cast<int>(state.range(0)), "", "Model", "<Model><Category Name=\"Root\">",
                                            "Class Name=\"C\"", "</Category></Model>");
    const std::string folder = TempFolder("procyra-received-xml-bench");
    const std::string input = folder + "/in.xml";
    std::ofstream(input, std::ios::binary) << text;
    QuietPresenter presenter;
    Presenter* kept = SetPresenter(&presenter);
    for (auto _ : state) {
        CMModel* model = CMModel::newModel();
        OidMap map(10);
        CXMLImport import(input.c_str(), model, &map, 4);
        benchmark::DoNotOptimize(import.Succeeded());
        model->close();
    }
    SetPresenter(kept);
    fs::remove_all(folder);
    Counted(state, text);
}
BENCHMARK(BM_ReceivedXml_ModelXmlImport)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Rule sets ----

void BM_ReceivedXml_RuleSet(benchmark::State& state) {
    const std::string text = ShapedDocument(static_cast<int>(state.range(0)), "", "RuleSet", "<RuleSet Name=\"s\">", "Rule Label=\"r\"", "</RuleSet>");
    const std::string folder = TempFolder("procyra-received-xml-bench");
    const std::string input = folder + "/in.xml";
    std::ofstream(input, std::ios::binary) << text;
    QuietPresenter presenter;
    Presenter* kept = SetPresenter(&presenter);
    for (auto _ : state) {
        CRuleSet set;
        benchmark::DoNotOptimize(set.importXML(CString(input.c_str())));
    }
    SetPresenter(kept);
    fs::remove_all(folder);
    Counted(state, text);
}
BENCHMARK(BM_ReceivedXml_RuleSet)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Business-object schemas ----

void BM_ReceivedXml_BoSchema(benchmark::State& state) {
    const std::string text = ShapedDocument(static_cast<int>(state.range(0)), "", "xsd:schema",
                                            "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">",
                                            "xsd:element name=\"Order\"", "</xsd:schema>");
    for (auto _ : state) {
        CBoSchemaCodec codec;
        CBoStructureList list;
        benchmark::DoNotOptimize(codec.ReadBoSchemaXml(text, list, CBoTreeItem()));
    }
    Counted(state, text);
}
BENCHMARK(BM_ReceivedXml_BoSchema)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Notes ----

void BM_ReceivedXml_Notes(benchmark::State& state) {
    const std::string text = "<Notes><Note0" + Attributes(64000) + ">" + std::string(100000, 'n') + "</Note0><Note0>general</Note0></Notes>";
    for (auto _ : state) {
        std::vector<char> block(text.begin(), text.end());
        block.push_back('\0');
        benchmark::DoNotOptimize(ExtractNoteSection(block.data(), 0));
    }
    Counted(state, text);
}
BENCHMARK(BM_ReceivedXml_Notes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
