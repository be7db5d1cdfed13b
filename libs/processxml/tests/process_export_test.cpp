// The export of processes through the main program's host-services window: a fixture organisation
// with an open process holding every shape kind the export writes (decisions with choice shapes,
// external entities, go-tos, phis, annotations) and their connectors, a second process of another
// kind, a saved and closed one and one whose file is gone. The documents validate against the
// installed schema and are kept for xmllint.
#include "libs/processxml/processxml.h"
#include "libs/processxml/xml_diagram_objects.h"
#include "libs/processxml/xml_export.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_process.h"
#include "libs/processxml/xml_run.h"

#include "libs/processxml/tests/element_stand_ins.h"
#include "libs/processxml/tests/kept_documents.h"
#include "libs/tests/host_window_fixture.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr char kAwkward[] = "Approve <\"it\"> & ]]> 'now'";

std::vector<uint8_t> ElementRecord(int32_t key, const std::string& name, uint8_t kind) {
    std::vector<uint8_t> r(667, 0);
    bytes::store_i32(r.data(), 4, key);
    bytes::store_padded(r.data(), 12, 36, name);
    bytes::store_text(r.data(), 248, 3, "00");
    r[350] = kind;
    return r;
}

std::vector<uint8_t> Link(int32_t id, int32_t source, int32_t target, int32_t phiUse = 0) {
    std::vector<uint8_t> r(137, 0);
    bytes::store_i32(r.data(), 0, id);
    bytes::store_i32(r.data(), 4, phiUse);
    bytes::store_i32(r.data(), 12, source);
    bytes::store_i32(r.data(), 20, target);
    return r;
}

std::vector<uint8_t> DiagramEntry(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t kind, int32_t object, int32_t elbow = -1) {
    std::vector<uint8_t> r(53, 0);
    bytes::store_i32(r.data(), 0, x1);
    bytes::store_i32(r.data(), 4, y1);
    bytes::store_i32(r.data(), 8, x2);
    bytes::store_i32(r.data(), 12, y2);
    bytes::store_i32(r.data(), 16, elbow);
    r[20] = kind;
    bytes::store_i32(r.data(), 31, object);
    return r;
}

// The process requests the host window receives (current, select, open, close, read header), with
// the process id of their block, while the recording is on.
std::vector<std::pair<UINT, int32_t>>& ProcessRequests() {
    static std::vector<std::pair<UINT, int32_t>> log;
    return log;
}
WNDPROC g_hostProc = nullptr;

LRESULT CALLBACK RecordingHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message >= 2178 && message <= 2181) || message == 2195)
        ProcessRequests().emplace_back(message, message == 2178 ? 0 : bytes::load_i32(reinterpret_cast<const void*>(lParam), 0));
    return CallWindowProc(g_hostProc, hwnd, message, wParam, lParam);
}

class ProcessExportTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        if (const char* p = std::getenv("PATH")) savedPath_ = p;
        fs::create_directory(tools_.file("bin"));
        tools_.write("bin/xdg-open", "#!/bin/sh\nexit 0\n");
        chmod(tools_.file("bin/xdg-open").c_str(), 0755);
        setenv("PATH", tools_.file("bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        HostWindowFixture::TearDown();
    }

    static void Add(int32_t table, const std::vector<uint8_t>& record) { ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, table, record.data()), 0) << table; }
    static void AddShape(int32_t key, const std::string& name, uint8_t kind, uint8_t drawnKind) {
        Add(15, ElementRecord(key, name, kind));
        Add(14, DiagramEntry(100 * key, 20, 100 * key + 60, 60, drawnKind, key));
    }
    static void Shape(std::vector<uint8_t> record) { Add(15, record); }
    // The reserved entries of the current diagram: cell size 10, the task kind's upper display code.
    static void SetReservedEntries(uint8_t taskUpperCode) {
        const RepoTableEntry* table = FindRepoTable(14);
        ASSERT_TRUE(table && table->records);
        ASSERT_GE(table->liveCount, 35);
        auto* base = static_cast<uint8_t*>(GlobalLock(table->records));
        bytes::store_u32(base, 16, 10);
        base[22] = 0;
        base[5 * 53 + 20] = taskUpperCode;
        base[5 * 53 + 21] = 0;
        base[15 * 53 + 20] = 0;
        base[15 * 53 + 21] = 3;
        GlobalUnlock(table->records);
    }
    static void SetValidFrom(const std::string& text) {
        std::vector<uint8_t> header(421, 0);
        ASSERT_EQ(ReadCurrentProcessHeader(header.data()), 0);
        std::memset(header.data() + 292, 0, 14);
        std::memcpy(header.data() + 292, text.data(), std::min<size_t>(text.size(), 14));
        ASSERT_EQ(WriteCurrentProcessHeader(header.data()), 0);
    }
    static void SetExportType(int32_t id, uint8_t type) {
        std::vector<uint8_t> record(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
        record[628] = type;
        ASSERT_EQ(WriteOpenProcessRecord(id, record.data()), 0);
    }

    static std::vector<uint8_t> ChoiceShape(int32_t key) {
        std::vector<uint8_t> choiceShape = ElementRecord(key, key == 5 ? "Route" : "Nowhere", 12);
        bytes::store_i32(choiceShape.data(), 8, key == 5 ? 11 : 12);
        bytes::store_i32(choiceShape.data(), 384, 4);
        return choiceShape;
    }

    // The main fixture process, left open: every shape kind of the export and its connectors.
    int32_t BuildMainProcess() {
        // Organisation records: a Multiple decision with two choices, a phi type of category 255.
        std::vector<uint8_t> decision(56, 0);
        bytes::store_i32(decision.data(), 0, 1);
        bytes::store_padded(decision.data(), 4, 36, kAwkward);
        EXPECT_EQ(addOrgRecord(39, decision), 0);
        for (int32_t key : {11, 12}) {
            std::vector<uint8_t> choice(78, 0);
            bytes::store_i32(choice.data(), 0, key);
            bytes::store_padded(choice.data(), 4, 36, key == 11 ? "Route" : "Nowhere");
            bytes::store_i32(choice.data(), 40, 1);
            EXPECT_EQ(addOrgRecord(47, choice), 0);
        }
        std::vector<uint8_t> phiType(65, 0);
        bytes::store_i32(phiType.data(), 0, 7);
        bytes::store_padded(phiType.data(), 4, 36, "Letter");
        phiType[40] = 255;
        EXPECT_EQ(addOrgRecord(11, phiType), 0);

        const int32_t id = newProcess("Main");
        EXPECT_NE(id, 0);
        SetReservedEntries(5);
        // Connector entries come first in the diagram: from task 1 to Stop 2 straight, from task 1
        // to task 16 with a bend at x 255 (cell 25, half a cell in).
        Add(14, DiagramEntry(160, 40, 200, 40, 7, 0, -1));
        Add(14, DiagramEntry(160, 30, 1600, 30, 7, 0, 255));
        AddShape(1, "Take order", 1, 1);
        AddShape(2, "End", 11, 11);
        AddShape(3, "End again", 11, 11);
        std::vector<uint8_t> decisionShape = ElementRecord(4, kAwkward, 8);
        bytes::store_i32(decisionShape.data(), 8, 1);
        Add(15, decisionShape);
        Add(14, DiagramEntry(400, 20, 460, 60, 8, 4));
        for (int32_t key : {5, 9}) {
            Add(15, ChoiceShape(key));
            Add(14, DiagramEntry(100 * key, 20, 100 * key + 60, 60, 12, key));
        }
        AddShape(6, "A", 1, 1);
        AddShape(7, "B", 1, 1);
        AddShape(8, "C", 1, 1);
        for (int32_t key : {10, 11, 12}) AddShape(key, "Customer", 5, 5);
        for (int32_t key : {13, 14}) {
            std::vector<uint8_t> goTo = ElementRecord(key, "Rework loop", 10);
            bytes::store_text(goTo.data(), 277, 4, "A  ");
            goTo[351] = key == 14 ? 1 : 0;
            Add(15, goTo);
        }
        AddShape(15, "Note", 13, 13);
        AddShape(16, "D", 1, 1);

        // Phi uses: 50 hidden (byte 78), 51 of type 7.
        for (int32_t use : {50, 51}) {
            std::vector<uint8_t> r(126, 0);
            bytes::store_i32(r.data(), 0, use);
            bytes::store_padded(r.data(), 8, 36, use == 50 ? "Hidden form" : "Order form");
            bytes::store_text(r.data(), 44, 3, "00");
            bytes::store_i32(r.data(), 70, 7);
            r[78] = use == 50 ? 1 : 0;
            Add(16, r);
        }
        // Links: the decision to its choice shape "Route", which leads to A, B, C and last a Stop;
        // the decision to "Nowhere", which leads nowhere; a task to a Stop; a Stop to a Stop; a data
        // connector; a control connector with a data mapping; two carrying phis.
        Add(17, Link(101, 4, 5));
        Add(17, Link(102, 5, 6));
        Add(17, Link(103, 5, 7));
        Add(17, Link(104, 5, 8));
        Add(17, Link(105, 5, 2));
        Add(17, Link(106, 4, 9));
        Add(17, Link(107, 1, 2));
        Add(17, Link(108, 2, 3));
        std::vector<uint8_t> data = Link(109, 1, 16);
        data[120] = 1;
        Add(17, data);
        Add(17, Link(110, 16, 6));
        Add(17, Link(111, 6, 7, 50));
        Add(17, Link(112, 7, 8, 51));
        std::vector<uint8_t> mapping(75, 0);
        bytes::store_i32(mapping.data(), 0, 1);
        bytes::store_i32(mapping.data(), 8, 16);
        bytes::store_i32(mapping.data(), 12, 6);
        Add(70, mapping);
        CaptureCurrentDiagram();
        ProcessSlots().currentDiagram.lastConnector = 36;
        SetValidFrom("20240115083000");
        EXPECT_EQ(SaveProcess(id, true), 0);
        return id;
    }

    // A second process of kind 5 with export type 7, one external entity shape and a valid-from of
    // zeros, which is no date (the document could not hold it).
    int32_t BuildSecondProcess() {
        const int32_t id = newProcess("Second", 5);
        EXPECT_NE(id, 0);
        AddShape(1, "Customer", 5, 5);
        SetExportType(id, 7);
        EXPECT_EQ(SaveProcess(id, true), 0);
        SetValidFrom("00000000000000");
        return id;
    }

    IXMLDOMDocument Export(const std::string& name) {
        presenter_->clear();  // what the fixture's saves said about its made-up records
        presenter_->onDialog("#102", [](HWND d) { SendMessageA(GetDlgItem(d, 1032), BM_CLICK, 0, 0); });
        presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
        presenter_->answerFile(out_.file(name));
        EXPECT_EQ(Create_XML(0, host_), 0);
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        EXPECT_TRUE(document.load(out_.file(name).c_str()));
        ExpectValidAndKeep(out_.file(name), name);
        return document;
    }

    static IXMLDOMElement ProcessElement(const IXMLDOMDocument& document, const std::string& name) {
        for (IXMLDOMNode p = XMLObj::FindElement(document.documentElement(), "Process"); p; p = p.nextSibling()) {
            std::string found;
            if (XMLObj::GetAttribute(XMLObj::FindElement(p, "ProcessName"), found, "Name") && found == name) return IXMLDOMElement(p);
        }
        return IXMLDOMElement();
    }
    static std::string Child(const IXMLDOMNode& parent, const std::string& name) {
        for (IXMLDOMNode c = parent.firstChild(); c; c = c.nextSibling())
            if (c.nodeName() == name) return TreeText(c);
        return "(none)";
    }
    static std::vector<std::string> Children(const IXMLDOMNode& parent, const std::string& list) {
        std::vector<std::string> out;
        for (IXMLDOMNode l = parent.firstChild(); l; l = l.nextSibling())
            if (l.nodeName() == list)
                for (IXMLDOMNode c = l.firstChild(); c; c = c.nextSibling()) out.push_back(TreeText(c));
        return out;
    }

    TempFolder tools_;
    TempFolder out_;
    std::string savedPath_;
};

bool Has(const std::vector<std::string>& all, const std::string& shape) { return std::find(all.begin(), all.end(), shape) != all.end(); }

TEST_F(ProcessExportTest, FixtureProcesses_ElementsAsTheDiagramHoldsThem) {
    const int32_t main = BuildMainProcess();
    const int32_t second = BuildSecondProcess();
    ASSERT_EQ(CurrentProcessId(), second);
    const IXMLDOMDocument document = Export("processes.xml");
    const IXMLDOMElement process = ProcessElement(document, "Main");
    ASSERT_TRUE(process);
    const std::vector<std::string> connectors = Children(process, "Connectors");
    const std::string decision = "Source(SourceName[Name=" + std::string(kAwkward) + "],SourceType[Type=DecisionObject])";
    const std::string route = "ConnectorChoice(ChoiceName[Name=Route])";
    const std::string control = "ConnectorType[Type=Control],ConnectorLayout";
    struct Row {
        const char* name;
        std::string shape;
    } rows[] = {
        {"decision through Route to A", "Connector(" + decision + ",Target(TargetName[Name=A],TargetType[Type=TaskObject])," + route + "," + control + ")"},
        {"decision through Route to B", "Connector(" + decision + ",Target(TargetName[Name=B],TargetType[Type=TaskObject])," + route + "," + control + ")"},
        {"decision through Route to C", "Connector(" + decision + ",Target(TargetName[Name=C],TargetType[Type=TaskObject])," + route + "," + control + ")"},
        {"decision through Route to a Stop", "Connector(" + decision + ",Target(TargetName[Name=End],TargetType[Type=Stop])," + route + "," + control + ")"},
        {"choice shape without links", "Connector(" + decision + ",ConnectorChoice(ChoiceName[Name=Nowhere])," + control + ")"},
        {"task to Stop, straight", "Connector(Source(SourceName[Name=Take order],SourceType[Type=TaskObject]),Target(TargetName[Name=End],"
                                   "TargetType[Type=Stop]),ConnectorType[Type=Control],"
                                   "ConnectorLayout(SourceLineBreak(HorizontalCell[Count=-1],HorizontalCellOffset[Amount=0.000000])))"},
        {"Stop to Stop", "Connector(Source(SourceName[Name=End],SourceType[Type=Stop]),Target(TargetName[Name=End again],TargetType[Type=Stop]),"
                         "ConnectorType[Type=Control],ConnectorLayout)"},
        {"data connector with a bend", "Connector(Source(SourceName[Name=Take order],SourceType[Type=TaskObject]),Target(TargetName[Name=D],"
                                       "TargetType[Type=TaskObject]),ConnectorType[Type=Data],ConnectorLayout(SourceLineBreak("
                                       "HorizontalCell[Count=25],HorizontalCellOffset[Amount=0.500000])))"},
        {"control with a data mapping", "Connector(Source(SourceName[Name=D],SourceType[Type=TaskObject]),Target(TargetName[Name=A],"
                                        "TargetType[Type=TaskObject]),ConnectorType[Type=ControlAndData],ConnectorLayout)"},
        {"hidden phi", "Connector(Source(SourceName[Name=A],SourceType[Type=TaskObject]),Target(TargetName[Name=B],TargetType[Type=TaskObject]),"
                       "ConnectorType[Type=Control],ConnectorLayout)"},
        {"phi of a paper type", "Connector(Source(SourceName[Name=B],SourceType[Type=TaskObject]),Target(TargetName[Name=C],TargetType[Type=TaskObject]),"
                                "ConnectorPhi(PhiName[Name=Order form],PhiLayout(HorizontalCell[Count=0],VerticalCell[Count=0],Color(Red[Count=0],"
                                "Green[Count=0],Blue[Count=0]))),ConnectorType[Type=Control],ConnectorLayout)"},
    };
    for (const Row& row : rows) EXPECT_TRUE(Has(connectors, row.shape)) << row.name << "\n" << row.shape;
    // The Stop behind the choice shape and the Stop-to-Stop link are written too, so that an import
    // gets the flow's start and end back; nothing else is.
    EXPECT_EQ(connectors.size(), std::size(rows));

    EXPECT_EQ(Children(process, "ExternalEntityObjects"),
              (std::vector<std::string>{"ExternalEntityObject(ExternalEntityName[Name=Customer],ExternalEntityObjectLayout(HorizontalCell[Count=100],VerticalCell[Count=2],Color(Red[Count=170],Green[Count=170],Blue[Count=170])))",
                                        "ExternalEntityObject(ExternalEntityName[Name=Customer],ExternalEntityRN[RN=01],ExternalEntityObjectLayout(HorizontalCell[Count=110],VerticalCell[Count=2],Color(Red[Count=170],Green[Count=170],Blue[Count=170])))",
                                        "ExternalEntityObject(ExternalEntityName[Name=Customer],ExternalEntityRN[RN=02],ExternalEntityObjectLayout(HorizontalCell[Count=120],VerticalCell[Count=2],Color(Red[Count=170],Green[Count=170],Blue[Count=170])))"}));
    EXPECT_EQ(Children(process, "GoToObjects"),
              (std::vector<std::string>{"GoToObject(GoToName[Name=A],GoToDescription[Description=Rework loop],GoToRework[Rework=No])",
                                        "GoToObject(GoToName[Name=A],GoToRN[RN=01],GoToDescription[Description=Rework loop],GoToRework[Rework=Yes])"}));
    EXPECT_EQ(Children(process, "PhiObjects"),
              (std::vector<std::string>{"PhiObject(PhiName[Name=Order form],PhiType(PhiTypeName[Name=Letter],PhiTypeCategory[Category=PaperDocument]))"}));
    const std::vector<std::string> decisions = Children(process, "DecisionObjects");
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_NE(decisions[0].find("DecisionName[Name=" + std::string(kAwkward) + "],DecisionType[Type=Multiple],ChoiceObjects(ChoiceObject(ChoiceName[Name=Route]"), std::string::npos) << decisions[0];
    EXPECT_EQ(Children(process, "AnnotationObjects").size(), 1u);

    EXPECT_EQ(Child(process, "ProcessType"), "ProcessType[Type=StandardProcess]");
    EXPECT_EQ(Child(process, "ExportType"), "ExportType[Type=Process]");
    EXPECT_EQ(Child(process, "ValidFrom"), "ValidFrom(DateTime(Date[Year=2024,Month=01,Day=15],Time[Hour=08,Minute=30,Second=00]))");
    // The process's containers are no data fields of the organisation; its one data mapping, from D to
    // A, has no field rows.
    EXPECT_EQ(Child(process, "DataFlow"),
              "DataFlow(DataMapping(Mapping(Source(SourceName[Name=D],SourceType[Type=TaskObject]),SourceField[QualifiedName=],"
              "Target(TargetName[Name=A],TargetType[Type=TaskObject]),TargetField[QualifiedName=])))");
    const std::string viewOptions = Child(process, "ViewOptions");
    EXPECT_EQ(viewOptions.substr(0, viewOptions.find(",PhiObjectViewOptions")),
              "ViewOptions(TaskObjectViewOptions(UpperText[Text=ElapsedDuration],UpperText[Text=WorkingDuration])");
    EXPECT_NE(viewOptions.find("ExternalEntityObjectViewOptions(LowerText[Text=ElapsedDuration])"), std::string::npos) << viewOptions;

    const IXMLDOMElement other = ProcessElement(document, "Second");
    ASSERT_TRUE(other);
    EXPECT_EQ(Child(other, "ProcessType"), "ProcessType[Type=]");
    EXPECT_EQ(Child(other, "ExportType"), "ExportType[Type=Process]");
    EXPECT_EQ(Child(other, "ValidFrom"), "(none)");
    // The occurrence numbers start again in the next process.
    EXPECT_EQ(Children(other, "ExternalEntityObjects").at(0).find("ExternalEntityRN"), std::string::npos);

    // Both stay open; the process that was current is current again.
    EXPECT_GE(FindProcessSlot(main), 0);
    EXPECT_GE(FindProcessSlot(second), 0);
    EXPECT_EQ(CurrentProcessId(), second);
    for (const auto& box : presenter_->boxes()) ADD_FAILURE() << box.text;
}

std::vector<uint8_t> ValueRow(int32_t key, int32_t chain, int32_t level, int32_t field, bool carriesValue, uint8_t container, int32_t text) {
    std::vector<uint8_t> r(80, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, chain);
    bytes::store_i32(r.data(), 8, level);
    bytes::store_i32(r.data(), 12, field);
    r[16] = carriesValue ? 1 : 0;
    r[57] = container;
    bytes::store_i32(r.data(), 58, text);
    return r;
}

std::vector<uint8_t> TextRow(int32_t key, const std::string& text) {
    std::vector<uint8_t> r(360, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_text(r.data(), 5, 355, text);
    return r;
}

std::vector<uint8_t> MappingRow(int32_t key, int32_t source, int32_t target, int8_t direction, uint8_t global = 0) {
    std::vector<uint8_t> r(75, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 8, source);
    bytes::store_i32(r.data(), 12, target);
    r[61] = static_cast<uint8_t>(direction);
    r[62] = global;
    return r;
}

std::vector<uint8_t> PairRow(int32_t key, int32_t mapping, int32_t pair, uint8_t side, int32_t level, int32_t field) {
    std::vector<uint8_t> r(79, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, mapping);
    bytes::store_i32(r.data(), 8, pair);
    r[12] = side;
    bytes::store_i32(r.data(), 13, level);
    bytes::store_i32(r.data(), 17, field);
    return r;
}

// A process with a task, a sub-process and an external process, initial values in its input and
// output containers and data mappings: what its shapes and its DataFlow say.
TEST_F(ProcessExportTest, DataFlowAndTaskShapes_AsTheRecordsHoldThem) {
    const char* fields[] = {"Order", "Customer", "Name", "Total"};
    for (int32_t i = 0; i < 4; ++i) {
        std::vector<uint8_t> field(348, 0);
        bytes::store_i32(field.data(), 0, 21 + i);
        bytes::store_padded(field.data(), 4, 36, fields[i]);
        ASSERT_EQ(addOrgRecord(58, field), 0);
    }
    std::vector<uint8_t> role(218, 0);
    bytes::store_i32(role.data(), 0, 6);
    bytes::store_padded(role.data(), 4, 36, "Clerk");
    role[40] = 2;
    ASSERT_EQ(addOrgRecord(3, role), 0);

    const int32_t id = newProcess("Flow");
    ASSERT_NE(id, 0);
    std::vector<uint8_t> task = ElementRecord(3, "Check", 1);
    bytes::store_f32(task.data(), 263, 2.5f);
    task[267] = 2;
    bytes::store_f32(task.data(), 360, 30.0f);
    task[364] = 3;
    bytes::store_i32(task.data(), 255, 6);
    bytes::store_i32(task.data(), 379, 21);
    task[416] = 1;
    task[567] = 2;
    task[635] = 2;
    task[644] = 7;  // no unit: no expiration
    Add(15, task);
    Add(14, DiagramEntry(300, 20, 360, 60, 1, 3));
    std::vector<uint8_t> sub = ElementRecord(4, "Billing", 4);
    sub[567] = 1;
    Add(15, sub);
    Add(14, DiagramEntry(400, 20, 460, 60, 4, 4));
    Add(15, ElementRecord(5, "Bank", 3));
    Add(14, DiagramEntry(500, 20, 560, 60, 5, 5));
    // Chain 7 Order.Customer.Name = Kim in the input; chain 8 without a value; chain 9 Total = 12 in
    // the output, read between the rows of chain 7.
    Add(97, ValueRow(1, 7, 0, 21, false, 0, 0));
    Add(97, ValueRow(2, 9, 0, 24, true, 1, 501));
    Add(97, ValueRow(3, 7, 1, 22, false, 0, 0));
    Add(97, ValueRow(4, 8, 0, 23, false, 0, 0));
    Add(97, ValueRow(5, 7, 2, 23, true, 0, 500));
    Add(108, TextRow(500, "Kim"));
    Add(108, TextRow(501, "12"));
    // The task to itself with direction 0 and 1; the input to the global container (no direction:
    // they are two ends, though both ids are 0), the source side one level deep, the target side
    // two; a pair whose rows lie on one side only.
    Add(70, MappingRow(10, 3, 3, 0));
    Add(70, MappingRow(11, 3, 3, 1));
    Add(70, MappingRow(12, 0, 0, 0, 1));
    Add(71, PairRow(1, 12, 0, 0, 0, 24));
    Add(71, PairRow(2, 12, 0, 1, 0, 21));
    Add(71, PairRow(3, 12, 0, 1, 1, 22));
    Add(71, PairRow(4, 12, 1, 0, 0, 23));
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
    bytes::store_i32(record.data(), 448, 21);
    bytes::store_i32(record.data(), 452, 24);
    ASSERT_EQ(WriteOpenProcessRecord(id, record.data()), 0);
    ASSERT_EQ(SaveProcess(id, true), 0);

    const IXMLDOMDocument document = Export("flow.xml");
    const IXMLDOMElement process = ProcessElement(document, "Flow");
    ASSERT_TRUE(process);
    EXPECT_EQ(Child(process, "DataFlow"),
              "DataFlow(InputContainer(DataFieldName[Name=Order],InitialValues(InitialValue[QualifiedName=Order.Customer.Name,Value=Kim])),"
              "OutputContainer(DataFieldName[Name=Total],InitialValues(InitialValue[QualifiedName=Total,Value=12])),"
              "DataMapping(Mapping(Source(SourceName[Name=Source]),SourceField[QualifiedName=Total],Target(TargetName[Name=GlobalContainer]),"
              "TargetField[QualifiedName=Order.Customer]),"
              "Mapping(Source(SourceName[Name=Check],SourceType[Type=TaskObject]),SourceField[QualifiedName=],"
              "Target(TargetName[Name=Check],TargetType[Type=TaskObject]),TargetField[QualifiedName=],DirectionType[Type=Loop]),"
              "Mapping(Source(SourceName[Name=Check],SourceType[Type=TaskObject]),SourceField[QualifiedName=],"
              "Target(TargetName[Name=Check],TargetType[Type=TaskObject]),TargetField[QualifiedName=],DirectionType[Type=Default])))");
    const std::vector<std::string> tasks = Children(process, "TaskObjects");
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].substr(0, tasks[0].find(",TaskObjectLayout")),
              "TaskObject(TaskName[Name=Check],RoleName[Name=Clerk],ElapsedDuration(Duration[Value=2.500000,Unit=Hour]),"
              "WorkingDuration(Duration[Value=30.000000,Unit=Minute]),TaskInputContainer(DataFieldName[Name=Order]),TaskOutputContainer,"
              "TaskAutomation(StartExecution[Type=Automatic],EndExecution[Type=Manual],StartCondition[Type=WaitAllInputs])");
    const std::vector<std::string> subs = Children(process, "ProcessObjects");
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].substr(0, subs[0].find(",ProcessObjectLayout")),
              "ProcessObject(ProcessName[Name=Billing],ProcessAutomation(StartExecution[Type=Manual],EndExecution[Type=Manual],"
              "StartCondition[Type=WaitOneInput])");
    const std::vector<std::string> externals = Children(process, "ExternalProcessObjects");
    ASSERT_EQ(externals.size(), 1u);
    EXPECT_EQ(externals[0].substr(0, externals[0].find(",ExternalProcessObjectLayout")),
              "ExternalProcessObject(ExternalProcessName[Name=Bank],ElapsedDuration(Duration[Value=0.000000,Unit=Week])");
}

// A choice shape whose name its decision's definition lacks: the export adds the choice to the
// definition, so that the document names no choice it does not define. A Boolean decision's added
// choice is neither true nor false.
TEST_F(ProcessExportTest, ChoiceShapeMissingFromItsDefinition_IsAddedToTheDefinitionsChoices) {
    struct Definition {
        int32_t key;
        const char* name;
        uint8_t type;
    };
    for (const Definition& d : {Definition{1, "Approve", 2}, Definition{2, "Route", 0}}) {
        std::vector<uint8_t> decision(56, 0);
        bytes::store_i32(decision.data(), 0, d.key);
        bytes::store_padded(decision.data(), 4, 36, d.name);
        decision[48] = d.type;
        ASSERT_EQ(addOrgRecord(39, decision), 0);
    }
    struct Choice {
        int32_t key;
        const char* name;
        int32_t decision;
        uint8_t outcome;
    };
    for (const Choice& c : {Choice{11, "Yes", 1, 1}, Choice{12, "No", 1, 0}, Choice{13, "Fast", 2, 0}}) {
        std::vector<uint8_t> choice(78, 0);
        bytes::store_i32(choice.data(), 0, c.key);
        bytes::store_padded(choice.data(), 4, 36, c.name);
        bytes::store_i32(choice.data(), 40, c.decision);
        choice[49] = c.outcome;
        ASSERT_EQ(addOrgRecord(47, choice), 0);
    }
    const int32_t id = newProcess("Choices");
    ASSERT_NE(id, 0);
    struct ChoiceShapeRow {
        int32_t key;
        const char* name;
        int32_t definition;
        int32_t decisionShape;
    };
    for (int32_t key : {1, 2}) {
        std::vector<uint8_t> shape = ElementRecord(key, key == 1 ? "Approve" : "Route", 8);
        bytes::store_i32(shape.data(), 8, key);
        Add(15, shape);
        Add(14, DiagramEntry(100 * key, 20, 100 * key + 60, 60, 8, key));
    }
    for (const ChoiceShapeRow& c : {ChoiceShapeRow{3, "Yes", 11, 1}, ChoiceShapeRow{4, "Perhaps", 0, 1}, ChoiceShapeRow{5, "Fast", 13, 2},
                                    ChoiceShapeRow{6, "Later", 0, 2}}) {
        std::vector<uint8_t> shape = ElementRecord(c.key, c.name, 12);
        bytes::store_i32(shape.data(), 8, c.definition);
        bytes::store_i32(shape.data(), 384, c.decisionShape);
        bytes::store_f32(shape.data(), 263, 25.0f);
        Add(15, shape);
        Add(14, DiagramEntry(100 * c.key, 20, 100 * c.key + 60, 60, 12, c.key));
    }
    ASSERT_EQ(SaveProcess(id, true), 0);

    const IXMLDOMDocument document = Export("choices.xml");
    std::vector<std::string> definitions;
    const IXMLDOMNode data = XMLObj::FindElement(XMLObj::FindElement(document.documentElement(), "RepositoryData"), "ProcessData");
    for (IXMLDOMNode d = XMLObj::FindElement(XMLObj::FindElement(data, "Decisions"), "Decision"); d; d = d.nextSibling())
        definitions.push_back(TreeText(d));
    auto definitionOf = [&](const std::string& name) {
        for (const std::string& d : definitions)
            if (d.find("DecisionName[Name=" + name + "]") != std::string::npos) return d;
        return std::string("(none)");
    };
    const std::string approve = definitionOf("Approve");
    EXPECT_NE(approve.find("Choice(ChoiceName[Name=Yes],ChoiceType[Type=True])"), std::string::npos) << approve;
    EXPECT_NE(approve.find("Choice(ChoiceName[Name=Perhaps]"), std::string::npos) << approve;
    const std::string route = definitionOf("Route");
    EXPECT_NE(route.find("Choice(ChoiceName[Name=Fast])"), std::string::npos) << route;
    EXPECT_NE(route.find("Choice(ChoiceName[Name=Later])"), std::string::npos) << route;

    const IXMLDOMElement process = ProcessElement(document, "Choices");
    ASSERT_TRUE(process);
    const std::vector<std::string> decisions = Children(process, "DecisionObjects");
    ASSERT_EQ(decisions.size(), 2u);
    // The Boolean decision's own choice is true; the one its definition lacked is neither.
    EXPECT_NE(decisions[0].find("ChoiceObject(ChoiceName[Name=Yes],ChoiceType[Type=True],ChoicePercent"), std::string::npos) << decisions[0];
    EXPECT_NE(decisions[0].find("ChoiceObject(ChoiceName[Name=Perhaps],ChoicePercent[Percent=25.000000]"), std::string::npos) << decisions[0];
}

// The diagram's colour modes: tasks in their function's colour (mode 2 of entry 5), sub-processes in
// their unit's (mode 1 of entry 13), external processes in their entity's (mode 1 of entry 15).
TEST_F(ProcessExportTest, ColourModes_ShapesTakeTheColourOfTheirFunctionUnitOrEntity) {
    struct Table2Row {
        int32_t id;
        const char* name;
        uint8_t type;
        int32_t colour;
    };
    for (const Table2Row& r : {Table2Row{3, "Sales", 0, 0x112233}, Table2Row{4, "Bank Co", 1, 0x445566}, Table2Row{5, "Billing", 2, 0x778899}}) {
        std::vector<uint8_t> record(85, 0);
        bytes::store_i32(record.data(), 0, r.id);
        bytes::store_padded(record.data(), 4, 36, r.name);
        record[56] = r.type;
        bytes::store_i32(record.data(), 57, r.colour);
        ASSERT_EQ(addOrgRecord(2, record), 0);
    }
    const int32_t id = newProcess("Colours");
    ASSERT_NE(id, 0);
    {
        const RepoTableEntry* table = FindRepoTable(14);
        ASSERT_TRUE(table && table->records);
        ASSERT_GE(table->liveCount, 35);
        auto* base = static_cast<uint8_t*>(GlobalLock(table->records));
        bytes::store_u32(base, 16, 10);
        for (const auto& [entry, mode] : {std::pair{5, 2}, std::pair{13, 1}, std::pair{15, 1}}) bytes::store_i32(base, entry * 53 + 12, mode);
        GlobalUnlock(table->records);
    }
    std::vector<uint8_t> task = ElementRecord(1, "Check", 1);
    bytes::store_i32(task.data(), 251, 3);
    bytes::store_i32(task.data(), 259, 5);
    Add(15, task);
    Add(14, DiagramEntry(100, 20, 160, 60, 1, 1));
    std::vector<uint8_t> sub = ElementRecord(2, "Billing run", 4);
    bytes::store_i32(sub.data(), 251, 3);
    bytes::store_i32(sub.data(), 259, 5);
    Add(15, sub);
    Add(14, DiagramEntry(200, 20, 260, 60, 4, 2));
    std::vector<uint8_t> bank = ElementRecord(3, "Bank", 3);
    bytes::store_i32(bank.data(), 251, 4);
    Add(15, bank);
    Add(14, DiagramEntry(300, 20, 360, 60, 5, 3));
    ASSERT_EQ(SaveProcess(id, true), 0);

    const IXMLDOMDocument document = Export("colours.xml");
    const IXMLDOMElement process = ProcessElement(document, "Colours");
    ASSERT_TRUE(process);
    struct Expected {
        const char* list;
        const char* colour;
    };
    for (const Expected& e : {Expected{"TaskObjects", "Color(Red[Count=153],Green[Count=136],Blue[Count=119])"},
                              Expected{"ProcessObjects", "Color(Red[Count=51],Green[Count=34],Blue[Count=17])"},
                              Expected{"ExternalProcessObjects", "Color(Red[Count=102],Green[Count=85],Blue[Count=68])"}}) {
        const std::vector<std::string> shapes = Children(process, e.list);
        ASSERT_EQ(shapes.size(), 1u) << e.list;
        EXPECT_NE(shapes[0].find(e.colour), std::string::npos) << shapes[0];
    }
}

// A damaged record's duration that is not a number (or is infinite) is written as 0: "nan" and "inf"
// are no decimals, and the document would fail the schema it names.
// Employees with their unit, roles, personal data, substitute and level, a unit's manager, a role's
// coordinator and the costs of a role, a resource and an application: every element the export writes of them, in a document both
// validators accept. An employee whose main role is assigned twice and nothing else gets an empty
// SecondaryRoles, as the export writes it.
TEST_F(ProcessExportTest, EmployeesManagersCoordinatorsAndCosts_AsTheRecordsHoldThem) {
    auto record = [](size_t size, int32_t id, size_t nameAt, const std::string& name) {
        std::vector<uint8_t> r(size, 0);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_padded(r.data(), nameAt, 35, name);
        return r;
    };
    std::vector<uint8_t> desk = record(85, 901, 4, "Desk");
    bytes::store_i32(desk.data(), 62, 911);  // the manager
    ASSERT_EQ(addOrgRecord(2, desk), 0);
    std::vector<uint8_t> clerk = record(218, 921, 4, "Clerk");
    clerk[40] = 2;
    bytes::store_f32(clerk.data(), 41, 25.0f);
    clerk[45] = 2;
    bytes::store_f32(clerk.data(), 46, 40.0f);
    clerk[50] = 1;
    bytes::store_i32(clerk.data(), 80, 912);  // the coordinator
    ASSERT_EQ(addOrgRecord(3, clerk), 0);
    std::vector<uint8_t> porter = record(218, 922, 4, "Porter");
    porter[40] = 2;
    ASSERT_EQ(addOrgRecord(3, porter), 0);
    std::vector<uint8_t> press = record(218, 923, 4, "Press");
    bytes::store_f32(press.data(), 51, 2.5f);
    ASSERT_EQ(addOrgRecord(3, press), 0);
    std::vector<uint8_t> ledger = record(218, 924, 4, "Ledger");
    ledger[40] = 3;
    bytes::store_f32(ledger.data(), 51, 1.0f);
    ASSERT_EQ(addOrgRecord(3, ledger), 0);

    std::vector<uint8_t> kim = record(483, 911, 52, "kim");
    bytes::store_i32(kim.data(), 40, 901);
    bytes::store_i32(kim.data(), 44, 921);
    bytes::store_i32(kim.data(), 48, 3);
    bytes::store_text(kim.data(), 124, 35, " Kim ");
    bytes::store_text(kim.data(), 196, 35, "Lee");
    bytes::store_text(kim.data(), 268, 99, "kim@example.org");
    bytes::store_text(kim.data(), 232, 35, "   ");
    bytes::store_i32(kim.data(), 441, 912);
    ASSERT_EQ(addOrgRecord(26, kim), 0);
    std::vector<uint8_t> sam = record(483, 912, 52, "sam");
    bytes::store_i32(sam.data(), 44, 922);
    ASSERT_EQ(addOrgRecord(26, sam), 0);
    std::vector<uint8_t> lou = record(483, 913, 52, "lou");
    bytes::store_text(lou.data(), 160, 35, "Ann");
    bytes::store_text(lou.data(), 232, 35, "555 01");
    bytes::store_text(lou.data(), 368, 35, "555 02");
    ASSERT_EQ(addOrgRecord(26, lou), 0);
    struct Assignment {
        int32_t id, employee, role;
    };
    for (const Assignment& a : {Assignment{931, 911, 921}, {932, 911, 922}, {933, 912, 922}, {934, 912, 922}, {935, 913, 921}}) {
        std::vector<uint8_t> r(32, 0);
        bytes::store_i32(r.data(), 0, a.id);
        bytes::store_i32(r.data(), 4, a.employee);
        bytes::store_i32(r.data(), 8, a.role);
        ASSERT_EQ(addOrgRecord(27, r), 0);
    }

    const IXMLDOMDocument document = Export("employees.xml");
    const IXMLDOMElement organisation = XMLObj::FindElement(document.documentElement(), "OrganizationData");
    ASSERT_TRUE(organisation);
    auto has = [](const std::vector<std::string>& items, const std::string& item) {
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    const std::vector<std::string> employees = Children(organisation, "Employees");
    const std::string rows[] = {
        "Employee(EmployeeName[UserId=kim],EmployeeOrganizationUnit(OrganizationUnitName[Name=Desk]),EmployeeRoles(MainRole(RoleName[Name=Clerk]),"
        "SecondaryRoles(SecondaryRole(RoleName[Name=Porter]))),EmployeeData(FirstName[Name=Kim],LastName[Name=Lee],EMail[Text=kim@example.org]),"
        "EmployeeSubstitute(EmployeeName[UserId=sam]),EmployeeLevel(Level[LevelNumber=3]))",
        "Employee(EmployeeName[UserId=sam],EmployeeRoles(MainRole(RoleName[Name=Porter]),SecondaryRoles),EmployeeData)",
        "Employee(EmployeeName[UserId=lou],EmployeeRoles(SecondaryRoles(SecondaryRole(RoleName[Name=Clerk]))),EmployeeData(MiddleName[Name=Ann],"
        "Phone1[Text=555 01],Phone2[Text=555 02]))",
    };
    for (const std::string& row : rows) EXPECT_TRUE(has(employees, row)) << row << "\n" << testing::PrintToString(employees);
    EXPECT_TRUE(has(Children(organisation, "OrganizationUnits"),
                    "OrganizationUnit(OrganizationUnitName[Name=Desk],OrganizationUnitManager(EmployeeName[UserId=kim]))"));
    const std::vector<std::string> roles = Children(organisation, "Roles");
    bool coordinated = false;
    for (const std::string& role : roles)
        coordinated = coordinated || (role.rfind("Role(RoleName[Name=Clerk],RoleCost(OverAllCost(StandardCost(Cost[Value=25.000000,Unit=Hour,", 0) == 0 &&
                                      role.find("OverTimeCost(Cost[Value=40.000000,Unit=Day,") != std::string::npos &&
                                      role.find("RoleCoordinator(EmployeeName[UserId=sam])") != std::string::npos);
    EXPECT_TRUE(coordinated) << testing::PrintToString(roles);
    const std::vector<std::string> resources = Children(organisation, "Resources");
    bool perUnit = false;
    for (const std::string& resource : resources)
        perUnit = perUnit || (resource.rfind("Resource(ResourceName[Name=Press],ResourceType[Type=", 0) == 0 &&
                              resource.find("ResourceCost(OverAllCost(PerUnitCost(Cost[Value=2.500000,Currency=") != std::string::npos);
    EXPECT_TRUE(perUnit) << testing::PrintToString(resources);
    const std::vector<std::string> applications = Children(organisation, "Applications");
    bool applicationCost = false;
    for (const std::string& application : applications)
        applicationCost = applicationCost ||
                          application.rfind("Application(ApplicationName[Name=Ledger],ApplicationCost(OverAllCost(PerUnitCost(Cost[Value=1.000000,Currency=", 0) == 0;
    EXPECT_TRUE(applicationCost) << testing::PrintToString(applications);
    std::string said;
    EXPECT_EQ(RefusedByXmllint({out_.file("employees.xml")}, &said), std::vector<std::string>{}) << said;
    EXPECT_EQ(RefusedByXmlschema({out_.file("employees.xml")}, &said), std::vector<std::string>{}) << said;
}

TEST_F(ProcessExportTest, NonFiniteDurations_AreWrittenAsZero_TheDocumentStaysValid) {
    const int32_t id = newProcess("Damaged");
    ASSERT_NE(id, 0);
    std::vector<uint8_t> task = ElementRecord(3, "Check", 1);
    bytes::store_f32(task.data(), 263, std::numeric_limits<float>::quiet_NaN());
    task[267] = 2;
    bytes::store_f32(task.data(), 360, std::numeric_limits<float>::infinity());
    task[364] = 3;
    Add(15, task);
    Add(14, DiagramEntry(300, 20, 360, 60, 1, 3));
    std::vector<uint8_t> bank = ElementRecord(5, "Bank", 3);
    bytes::store_f32(bank.data(), 263, -std::numeric_limits<float>::infinity());
    Add(15, bank);
    Add(14, DiagramEntry(500, 20, 560, 60, 5, 5));
    ASSERT_EQ(SaveProcess(id, true), 0);

    const IXMLDOMDocument document = Export("damaged.xml");
    const IXMLDOMElement process = ProcessElement(document, "Damaged");
    ASSERT_TRUE(process);
    const std::vector<std::string> tasks = Children(process, "TaskObjects");
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_NE(tasks[0].find("ElapsedDuration(Duration[Value=0.000000,Unit=Hour]),WorkingDuration(Duration[Value=0.000000,Unit=Minute])"),
              std::string::npos)
        << tasks[0];
    const std::vector<std::string> externals = Children(process, "ExternalProcessObjects");
    ASSERT_EQ(externals.size(), 1u);
    EXPECT_NE(externals[0].find("ElapsedDuration(Duration[Value=0.000000,"), std::string::npos) << externals[0];
}

// A task's initial values come from its own mapping (to itself, direction not 1): each field pair
// whose rows lie on one side is one value, side 1 in the input container, side 0 in the output; a
// pair with rows on both sides, a chain without its last level and a mapping with direction 1 give
// none.
TEST_F(ProcessExportTest, TaskInitialValues_FromTheTasksOwnMapping) {
    const char* fields[] = {"Order", "Customer", "Name", "Total"};
    for (int32_t i = 0; i < 4; ++i) {
        std::vector<uint8_t> field(348, 0);
        bytes::store_i32(field.data(), 0, 21 + i);
        bytes::store_padded(field.data(), 4, 36, fields[i]);
        ASSERT_EQ(addOrgRecord(58, field), 0);
    }
    const int32_t id = newProcess("Values");
    ASSERT_NE(id, 0);
    for (const auto& [key, name] : {std::pair<int32_t, const char*>{3, "Pack"}, {4, "Send"}}) {
        std::vector<uint8_t> task = ElementRecord(key, name, 1);
        bytes::store_i32(task.data(), 379, 21);
        bytes::store_i32(task.data(), 404, 24);
        Add(15, task);
        Add(14, DiagramEntry(100 * key, 20, 100 * key + 60, 60, 1, key));
    }
    auto valued = [](std::vector<uint8_t> row, int32_t text) {
        bytes::store_i32(row.data(), 61, text);
        return row;
    };
    Add(70, MappingRow(20, 3, 3, 0));
    Add(71, PairRow(1, 20, 0, 1, 0, 21));
    Add(71, valued(PairRow(2, 20, 0, 1, 1, 22), 600));  // input: Order.Customer = Lee
    Add(71, valued(PairRow(3, 20, 1, 0, 0, 24), 601));  // output: Total = 12
    Add(71, valued(PairRow(4, 20, 2, 0, 0, 23), 602));  // both sides: a mapping, no value
    Add(71, valued(PairRow(5, 20, 2, 1, 0, 23), 602));
    Add(71, PairRow(6, 20, 3, 1, 0, 21));               // chain without its last level
    Add(71, valued(PairRow(7, 20, 3, 1, 2, 23), 602));
    Add(70, MappingRow(21, 4, 4, 1));                    // direction 1: no initial values
    Add(71, valued(PairRow(8, 21, 0, 1, 0, 23), 602));
    Add(108, TextRow(600, "Lee"));
    Add(108, TextRow(601, "12"));
    Add(108, TextRow(602, "x"));
    ASSERT_EQ(SaveProcess(id, true), 0);

    const IXMLDOMDocument document = Export("task_values.xml");
    const IXMLDOMElement process = ProcessElement(document, "Values");
    ASSERT_TRUE(process);
    const std::vector<std::string> tasks = Children(process, "TaskObjects");
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_NE(tasks[0].find("TaskInputContainer(DataFieldName[Name=Order],InitialValues(InitialValue[QualifiedName=Order.Customer,Value=Lee])),"
                            "TaskOutputContainer(DataFieldName[Name=Total],InitialValues(InitialValue[QualifiedName=Total,Value=12]))"),
              std::string::npos)
        << tasks[0];
    EXPECT_NE(tasks[1].find("TaskInputContainer(DataFieldName[Name=Order]),TaskOutputContainer(DataFieldName[Name=Total])"), std::string::npos) << tasks[1];
}

// For the transformer, shapes and connector ends of the UML export carry their element ids, so that
// two unnamed tasks (or two unnamed stops) stay apart; the plain export keeps the names only.
TEST_F(ProcessExportTest, UmlExport_ShapesAndConnectorEndsCarryTheirElementIds) {
    const int32_t id = newProcess("Quick");
    ASSERT_NE(id, 0);
    AddShape(1, "", 11, 11);
    AddShape(2, "", 1, 1);
    AddShape(3, "", 1, 1);
    AddShape(4, "", 11, 11);
    Add(17, Link(101, 1, 2));
    Add(17, Link(102, 2, 3));
    Add(17, Link(103, 3, 4));
    CaptureCurrentDiagram();
    ASSERT_EQ(SaveProcess(id, true), 0);

    presenter_->onDialog("#102", [](HWND d) { SendMessageA(GetDlgItem(d, 1032), BM_CLICK, 0, 0); });
    presenter_->onDialog("#1000", [](HWND d) { SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); });
    presenter_->answerFile(out_.file("uml.xml"));
    uint8_t kind = 0;
    ASSERT_FALSE(WriteProcessXml(0, host_, 1, &kind).empty());
    ExpectValidAndKeep(out_.file("uml.xml"), "uml_element_ids.xml");
    IXMLDOMDocument uml = IXMLDOMDocument::Create();
    ASSERT_TRUE(uml.load(out_.file("uml.xml").c_str()));
    auto values = [](const IXMLDOMDocument& d, const char* path) {
        std::vector<std::string> found;
        const IXMLDOMNodeList nodes = d.selectNodes(path);
        for (long i = 0; i < nodes.length(); ++i) found.push_back(nodes.item(i).text());
        return found;
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(values(uml, "//TaskObject/@ID"), (Texts{"2", "3"}));
    EXPECT_EQ(values(uml, "//Connector/Source/@ID"), (Texts{"1", "2", "3"}));
    EXPECT_EQ(values(uml, "//Connector/Target/@ID"), (Texts{"2", "3", "4"}));

    const IXMLDOMDocument plain = Export("plain.xml");
    EXPECT_EQ(values(plain, "//TaskObject/@ID").size(), 0u);
    EXPECT_EQ(values(plain, "//Connector/*/@ID").size(), 0u);
}

TEST_F(ProcessExportTest, ClosedProcess_OpenedAndClosedAgain_OneThatCannotOpen_SkippedAndNamed) {
    const int32_t main = BuildMainProcess();
    const int32_t closed = BuildSecondProcess();
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(closed, record.data()), 0);
    ASSERT_EQ(CloseProcess(closed), 0);
    const int32_t lost = newProcess("Lost");
    ASSERT_EQ(SaveProcess(lost, true), 0);
    std::vector<uint8_t> lostRecord(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(lost, lostRecord.data()), 0);
    ASSERT_EQ(CloseProcess(lost), 0);
    const std::string lostFile = bytes::load_text(lostRecord.data(), 4, 128);
    for (const auto& entry : fs::recursive_directory_iterator(orgFolder_.path()))
        if (entry.path().filename().string() == lostFile) fs::remove(entry.path());
    ASSERT_EQ(SelectCurrentProcess(main), 0);

    ProcessRequests().clear();
    g_hostProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingHostProc)));
    const IXMLDOMDocument document = Export("closed_and_lost.xml");
    SetWindowLongPtr(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hostProc));
    // The open one is read header and selected, the closed one opened and closed again, the lost one
    // fails to open; the process current before is selected at the end.
    EXPECT_EQ(ProcessRequests(), (std::vector<std::pair<UINT, int32_t>>{{2178, 0}, {2180, main}, {2195, main}, {2179, main},
                                                                        {2180, closed}, {2181, closed}, {2180, lost}, {2179, main}}));
    ASSERT_TRUE(ProcessElement(document, "Second"));
    EXPECT_FALSE(ProcessElement(document, "Lost"));
    // The closed process was read from its own file, not from the current one.
    EXPECT_EQ(Children(ProcessElement(document, "Second"), "ExternalEntityObjects").size(), 1u);
    EXPECT_LT(FindProcessSlot(closed), 0);
    EXPECT_LT(FindProcessSlot(lost), 0);
    EXPECT_GE(FindProcessSlot(main), 0);
    EXPECT_EQ(CurrentProcessId(), main);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "These processes could not be opened and are not in the document:\r\nLost");
}

// ---- Without a host ----------------------------------------------------------------------------

class ProcessDiagramTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.CreateLists();
        process_ = new XMLProcess;
        process_->SetParent(&root_);
        root_.FindList(20)->Elements().push_back(process_);
        process_->CreateDiagramLists();
    }
    void Put(int32_t index, const std::vector<uint8_t>& entry) {
        if (diagram_.size() < static_cast<size_t>(index + 1) * 53) diagram_.resize(static_cast<size_t>(index + 1) * 53, 0);
        std::memcpy(diagram_.data() + static_cast<size_t>(index) * 53, entry.data(), 53);
    }
    void Install(int32_t lastConnector) { process_->SetDiagram(diagram_.data(), lastConnector, static_cast<int32_t>(diagram_.size() / 53)); }

    XMLOrg root_;
    XMLProcess* process_ = nullptr;
    std::vector<uint8_t> diagram_;
};

// Shape 200..260 x 20..60. Ends count from 3 left of the left edge up to but not the right edge;
// starts from past the left edge up to 3 right of the right edge.
TEST_F(ProcessDiagramTest, ConnectorEnds_EdgeRules) {
    struct Case {
        int32_t x;
        bool endsIn, startsIn;
    } cases[] = {{260, false, true}, {197, true, false}, {196, false, false}, {200, true, false}, {263, false, true}, {264, false, false}, {259, true, true}};
    for (const Case& c : cases) {
        diagram_.clear();
        Put(35, DiagramEntry(c.x, 40, c.x, 40, 7, 1));
        Put(36, DiagramEntry(200, 20, 260, 60, 1, 9));
        Install(35);
        EXPECT_EQ(process_->ConnectorsEndingIn(36, 1).size(), c.endsIn ? 1u : 0u) << c.x;
        EXPECT_EQ(process_->ConnectorsStartingIn(36, 1).size(), c.startsIn ? 1u : 0u) << c.x;
    }
    // An external shape has no connectors; another level does not meet the shape.
    diagram_.clear();
    Put(35, DiagramEntry(200, 40, 200, 40, 7, 1));
    Put(36, DiagramEntry(200, 20, 260, 60, 15, 9));
    std::vector<uint8_t> inner = DiagramEntry(200, 20, 260, 60, 1, 9);
    bytes::store_i32(inner.data(), 23, 4);
    Put(37, inner);
    Install(35);
    EXPECT_TRUE(process_->ConnectorsEndingIn(36, 1).empty());
    EXPECT_TRUE(process_->ConnectorsEndingIn(37, 1).empty());
}

// An imported diagram has no cap on the connectors of a shape: all 80 are listed; mode 2 drops
// repeats of the same line, mode 0 those without an object.
TEST_F(ProcessDiagramTest, ConnectorLists_GrowPastSixty_ModesFilter) {
    for (int32_t i = 0; i < 80; ++i) Put(35 + i, DiagramEntry(10 * i, 40, 200, 20 + (i % 40), 7, i % 2));
    Put(115, DiagramEntry(200, 20, 260, 60, 1, 9));
    Install(114);
    EXPECT_EQ(process_->ConnectorsEndingIn(115, 1).size(), 80u);
    EXPECT_EQ(process_->ConnectorsEndingIn(115, 0).size(), 40u);
    EXPECT_EQ(process_->ConnectorsEndingIn(115, 2).size(), 80u);
    Put(115, DiagramEntry(0, 40, 200, 20, 7, 1));  // the same line as connector 35
    Put(116, DiagramEntry(200, 20, 260, 60, 1, 9));
    Install(115);
    EXPECT_EQ(process_->ConnectorsEndingIn(116, 2).size(), 80u);
    EXPECT_EQ(process_->ConnectorsEndingIn(116, 1).size(), 81u);
    EXPECT_EQ(process_->ElementOfObject(9), 116);
    EXPECT_EQ(process_->ElementOfObject(8), 0);
}

// Without a host every request answers status 1 (the table is not loaded): the go-to and annotation
// collections answer it and file nothing.
TEST_F(ProcessDiagramTest, GoToAndAnnotationCollections_AnswerAFailedRequestsStatus) {
    const HWND kept = XmlRun().host;
    SetXmlHost(0);
    const int goTos = CollectGoToObjects(*process_);
    const int annotations = CollectAnnotationObjects(*process_);
    SetXmlHost(kept);
    EXPECT_EQ(goTos, 1);
    EXPECT_EQ(annotations, 1);
    EXPECT_TRUE(process_->FindList(34)->Elements().empty());
    EXPECT_TRUE(process_->FindList(32)->Elements().empty());
}

TEST_F(ProcessDiagramTest, ViewTexts_ByDisplayCode) {
    struct Case {
        int entry;
        uint8_t upper, lower;
        size_t kind;  // position of the kind in the view options
        std::vector<std::string> upperTexts, lowerTexts;
    } cases[] = {
        {5, 5, 1, 0, {"ElapsedDuration", "WorkingDuration"}, {"TaskObjectName", ""}},
        {9, 6, 4, 1, {"PhiTypeName", ""}, {"PhiStateName", ""}},
        {3, 3, 2, 4, {"ChoiceName", "ChoicePercent"}, {"", ""}},
        {25, 2, 9, 5, {"", "ChoicePercent"}, {"", ""}},
        {15, 3, 4, 6, {"ElapsedDuration", ""}, {"ExternalEntityName", ""}},
        {13, 8, 7, 3, {"ProcessType", ""}, {"FunctionName", ""}},
    };
    for (const Case& c : cases) {
        diagram_.assign(35 * 53, 0);
        diagram_[static_cast<size_t>(c.entry) * 53 + 20] = c.upper;
        diagram_[static_cast<size_t>(c.entry) * 53 + 21] = c.lower;
        Install(34);
        process_->ComputeLayout();
        ASSERT_EQ(process_->UpperTexts().size(), 14u);
        EXPECT_EQ((std::vector<std::string>{process_->UpperTexts()[2 * c.kind], process_->UpperTexts()[2 * c.kind + 1]}), c.upperTexts) << c.entry;
        EXPECT_EQ((std::vector<std::string>{process_->LowerTexts()[2 * c.kind], process_->LowerTexts()[2 * c.kind + 1]}), c.lowerTexts) << c.entry;
    }
}

TEST_F(ProcessDiagramTest, ImportFactories_BooleanDecisionPercentages_RecordNumbers) {
    struct Case {
        const char* name;
        std::string element;
        float truePercent, falsePercent;
    } cases[] = {
        {"no percentages", "<DecisionObject><DecisionName Name='Ok1'/><DecisionType Type='Boolean'/></DecisionObject>", 50.0f, 50.0f},
        {"120 ignored", "<DecisionObject><DecisionName Name='Ok2'/><DecisionType Type='Boolean'/><ChoiceObjects><ChoiceObject>"
                        "<ChoiceName Name='Yes'/><ChoiceType Type='True'/><ChoicePercent Percent='120'/></ChoiceObject></ChoiceObjects></DecisionObject>",
         50.0f, 50.0f},
        {"False by name", "<DecisionObject><DecisionName Name='Ok3'/><DecisionType Type='boolean'/><ChoiceObjects><ChoiceObject>"
                          "<ChoiceName Name='False'/><ChoicePercent Percent='30'/></ChoiceObject></ChoiceObjects></DecisionObject>",
         50.0f, 30.0f},
    };
    for (const Case& c : cases) {
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        ASSERT_TRUE(document.loadXML(c.element.c_str()));
        ImportDecisionObjectElement(*process_, document.documentElement());
        auto* decision = static_cast<XMLPDecision*>(process_->FindList(26)->Elements().back());
        EXPECT_EQ(decision->GetDecisionType(), 2) << c.name;
        EXPECT_EQ(bytes::load_f32(decision->Record().data(), 263), c.truePercent) << c.name;
        EXPECT_EQ(bytes::load_f32(decision->Record().data(), 360), c.falsePercent) << c.name;
        EXPECT_EQ(bytes::load_i32(decision->Record().data(), 259), 2) << c.name;
        // The new definition has the document's type and the two Boolean choices.
        const XMLObj* definition = root_.FindChildByName(18, decision->GetName());
        ASSERT_TRUE(definition) << c.name;
        EXPECT_EQ(definition->GetDecisionType(), 2);
        EXPECT_EQ(definition->FindChildList(19)->size(), 2u);
    }
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    ASSERT_TRUE(document.loadXML("<L><ExternalEntityObject><ExternalEntityName Name='Bank'/><ExternalEntityRN RN='02'/></ExternalEntityObject>"
                                 "<GoToObject><GoToName Name='Back'/><GoToRework Rework='yes'/></GoToObject></L>"));
    ImportExternalEntityObjectElement(*process_, document.documentElement().firstChild());
    ImportGoToObjectElement(*process_, document.documentElement().firstChild().nextSibling());
    auto* entity = static_cast<XMLPElement*>(process_->FindList(31)->Elements().at(0));
    EXPECT_EQ(entity->GetRecordNumber(), "02");
    EXPECT_EQ(bytes::load_text(entity->Record().data(), 248, 3), "00");
    EXPECT_TRUE(root_.FindChildByName(2, "Bank"));
    auto* goTo = static_cast<XMLPGoTo*>(process_->FindList(34)->Elements().at(0));
    EXPECT_EQ(bytes::load_text(goTo->Record().data(), 277, 4), "Bac");
    EXPECT_EQ(goTo->Record()[351], 1);
    EXPECT_EQ(goTo->Record()[350], 10);
    EXPECT_TRUE(root_.FindChildByName(20, "Back"));
    // All shapes of the process draw their ids from one counter.
    EXPECT_EQ(goTo->GetId(), entity->GetId() + 1);
}

}  // namespace
