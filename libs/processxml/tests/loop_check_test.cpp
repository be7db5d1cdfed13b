// The connector-loop check of the import, through the import's entry (the message, the log in the
// new organisation's folder, nothing else written) and at its own entry (ends, results), and the
// progress dialog that shows it.
#include "libs/processxml/processxml.h"
#include "libs/processxml/xml_loop_check.h"

#include "libs/processxml/tests/import_fixture.h"
#include "libs/processxml/tests/kept_documents.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr char kLoops[] = "Connector loops found when checking process connectors !!";

class LoopCheckTest : public XmlImportFixture {};

// The rows of the log after its two heading rows: "position source target".
std::vector<std::string> LogRows(const std::string& log) {
    std::vector<std::string> rows;
    std::istringstream lines(log);
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.rfind("=====", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.empty() || line[0] == '_') continue;
        std::istringstream fields(line);
        std::string position, source, arrow, target;
        fields >> position >> source >> arrow >> target;
        rows.push_back(position + " " + source + " " + target);
    }
    return rows;
}

TEST_F(LoopCheckTest, Loops_StopTheImport_WithTheirLog) {
    struct Case {
        const char* what;
        std::vector<TestConnector> connectors;
        std::vector<std::string> rows;
    } cases[] = {
        {"A to B and back, from A", {{"A", "TaskObject", "B", "TaskObject"}, {"B", "TaskObject", "A", "TaskObject"}}, {"1 A B", "2 B A"}},
        {"a self-loop", {{"Start", "", "End", ""}, {"End", "", "End", ""}}, {"1 End End"}},
        {"ends differing in case", {{"Alpha", "TaskObject", "Beta", "TaskObject"}, {"BETA", "taskobject", "alpha", "TASKOBJECT"}},
         {"1 Alpha Beta", "2 Beta alpha"}},
        {"a name holding a quote", {{"Say\"x", "", "B", ""}, {"B", "", "Say\"x", ""}}, {"1 Say\"x B", "2 B Say\"x"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        const std::string name = "Loop" + std::to_string(++n);
        std::string escaped = ProcessWithConnectors("Main", c.connectors);
        for (size_t at = escaped.find("Say\"x"); at != std::string::npos; at = escaped.find("Say\"x", at + 1)) escaped.replace(at, 5, "Say&quot;x");
        const std::string text = ProcessXmlText("", "", escaped);
        EXPECT_EQ(Import(text, name, name + ".xml"), 1);
        ExpectValidAndKeep(in_.file(name + ".xml"), "loop_" + name + ".xml");
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kLoops});
        ASSERT_TRUE(fs::exists(in_.file(name + "/Main_ConnLoop.Log")));
        EXPECT_FALSE(fs::exists(OrgFilePath(name)));
        const std::string log = in_.read(name + "/Main_ConnLoop.Log");
        EXPECT_NE(log.find("Connectors Creating a loop in process \"Main\":"), std::string::npos);
        EXPECT_EQ(LogRows(log), c.rows);
    }
}

TEST_F(LoopCheckTest, LogName_OneSafeComponentInsideTheOrganisationFolder) {
    struct Case {
        const char* process;
        const char* log;
    } cases[] = {{"..\\x", ".._x_ConnLoop.Log"}, {"a/b", "a_b_ConnLoop.Log"}, {"..", "__ConnLoop.Log"}, {"v1.2", "v1.2_ConnLoop.Log"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.process);
        const std::string name = "Named" + std::to_string(++n);
        Import(ProcessXmlText("", "", ProcessWithConnectors(c.process, {{"A", "", "A", ""}})), name, name + ".xml");
        ExpectValidAndKeep(in_.file(name + ".xml"), "loop_" + name + ".xml");
        EXPECT_TRUE(fs::exists(in_.file(name + "/" + c.log)));
        size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(in_.path())) files += entry.path().filename().string().find("ConnLoop") != std::string::npos;
        EXPECT_EQ(files, static_cast<size_t>(n));
    }
    // The log's heading keeps the name up to its last point.
    EXPECT_NE(in_.read("Named4/v1.2_ConnLoop.Log").find("process \"v1\":"), std::string::npos);
}

// The log of the last loop found is the library's text log: a later import appends the trace of
// every choice it adds to a decision (the imported ones and those a Boolean decision is completed
// with) and of every choice record it writes, with the decision's id.
TEST_F(LoopCheckTest, TheLoopsLog_TakesTheTraceOfTheChoicesALaterImportAdds) {
    Import(ProcessXmlText("", "", ProcessWithConnectors("Main", {{"A", "", "A", ""}})), "Traced", "Traced.xml");
    const std::string log = "Traced/Main_ConnLoop.Log";
    ASSERT_TRUE(fs::exists(in_.file(log)));
    const std::string loopPart = in_.read(log);
    const std::string decisions =
        "<Decisions><Decision><DecisionName Name=\"Paid?\"/><DecisionType Type=\"Boolean\"/><Choices>"
        "<Choice><ChoiceName Name=\"Yes\"/><ChoiceType Type=\"True\"/></Choice></Choices></Decision></Decisions>";
    presenter_->clear();
    ASSERT_EQ(Import(ProcessXmlText("", decisions), "Decided", "Decided.xml"), 0) << testing::PrintToString(BoxTexts());
    const std::string text = in_.read(log);
    ASSERT_EQ(text.rfind(loopPart, 0), 0u) << "the loop's lines stay";
    const std::string trace = text.substr(loopPart.size());
    int32_t decision = 0;
    std::vector<int32_t> choiceIds;
    for (const auto& r : Records(39, "Decided"))
        if (bytes::load_trimmed(r.data(), 4, 35) == "Paid?") decision = bytes::load_i32(r.data(), 0);
    for (const auto& r : Records(47, "Decided"))
        if (bytes::load_i32(r.data(), 40) == decision) choiceIds.push_back(bytes::load_i32(r.data(), 0));
    ASSERT_NE(decision, 0);
    ASSERT_EQ(choiceIds.size(), 2u);
    const std::string added = "\n\nIsKind Of Decsiion 1\n\n";
    const std::string expected =
        added + "PhiState AddDef 130 name = Yes , id = " + std::to_string(choiceIds[0]) + "\n" +
        "PhiState AddDef 130 rec.bool_type = 1 , Parent BoolType = 2,DecisionType=2\n" + added +
        "PhiState AddDef 130 name = No , id = " + std::to_string(choiceIds[1]) + "\n" +
        "PhiState AddDef 130 rec.bool_type = 0 , Parent BoolType = 2,DecisionType=2\n" +
        "PhiState ImpXML 193 file_no = 47 , rec.question_code = " + std::to_string(decision) + "\n" +
        "PhiState ImpXML 193 file_no = 47 , rec.question_code = " + std::to_string(decision) + "\n";
    EXPECT_EQ(trace, expected);
}

// A link planted at the log's name in the organisation's folder is refused with the message naming
// the file; the file it points to keeps its bytes.
TEST_F(LoopCheckTest, LogName_ALinkPlantedThereIsRefusedAndItsTargetKept) {
    TempFolder elsewhere;
    elsewhere.write("mine.txt", "nineteen bytes here");
    fs::create_directories(in_.file("Planted"));
    const std::string log = in_.file("Planted/Main_ConnLoop.Log");
    ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), log.c_str()), 0);
    Import(ProcessXmlText("", "", ProcessWithConnectors("Main", {{"A", "", "A", ""}})), "Planted", "Planted.xml");
    EXPECT_EQ(elsewhere.read("mine.txt"), "nineteen bytes here");
    EXPECT_TRUE(fs::is_symlink(log));
    const std::vector<std::string> boxes = BoxTexts();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), FileNotMadeText(log.c_str(), 681)), boxes.end());
}

// Chains through external entities and go-to labels are followed, are no loop themselves, and end.
TEST_F(LoopCheckTest, PassThroughEnds_NoLoop_AndTheSearchEnds) {
    const std::string process = ProcessWithConnectors(
        "Flow", {{"Start", "TaskObject", "Out", "ExternalEntityObject"},
                 {"Out", "ExternalEntityObject", "Jump", "GoToObject"},
                 {"Jump", "GoToObject", "Out", "ExternalEntityObject"},
                 {"Out", "ExternalEntityObject", "Done", "TaskObject"}});
    EXPECT_EQ(Import(ProcessXmlText("", "", process), "Through", "through.xml"), 0);
    ExpectValidAndKeep(in_.file("through.xml"), "loop_through.xml");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Import XML completed."});
    EXPECT_TRUE(fs::exists(OrgFilePath("Through")));
}

// A chain of connectors "E0" -> "E1" -> ... -> "E<n>", closed back to "E0" when asked.
std::string ChainProcess(int connectors, bool closed) {
    std::vector<TestConnector> chain;
    for (int i = 0; i < connectors; ++i)
        chain.push_back({"E" + std::to_string(i), "TaskObject", "E" + std::to_string(closed && i + 1 == connectors ? 0 : i + 1), "TaskObject"});
    return ProcessWithConnectors("Long", chain);
}

TEST_F(LoopCheckTest, CheckEntry_Results) {
    struct Case {
        const char* what;
        std::string processes;
        int result;
    } cases[] = {
        {"no process", "", 0},
        {"a chain", ProcessWithConnectors("P", {{"A", "", "B", ""}, {"B", "", "C", ""}}), 0},
        {"record numbers tell ends apart", "<Process><ProcessName Name=\"P\"/><ProcessType Type=\"StandardProcess\"/><Connectors><Connector><Source><SourceName Name=\"A\"/>"
                                           "<SourceRN RN=\"01\"/></Source><Target><TargetName Name=\"A\"/></Target></Connector>"
                                           "</Connectors></Process>",
         0},
        {"a loop in the second process", ProcessWithConnectors("P", {{"A", "", "B", ""}}) + ProcessWithConnectors("Q", {{"X", "", "X", ""}}), 1},
        {"a chain of 30,000 connectors", ChainProcess(30000, false), 0},
        {"a chain of 30,000 connectors back to its start", ChainProcess(30000, true), 1},
        {"a chain through a pass-through end and back to it", ProcessWithConnectors("P", {{"A", "", "Out", "ExternalEntityObject"},
                                                                                           {"Out", "ExternalEntityObject", "B", ""},
                                                                                           {"B", "", "Out", "ExternalEntityObject"}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        ASSERT_TRUE(document.loadXML(ProcessXmlText("", "", c.processes).c_str()));
        EXPECT_EQ(CheckConnectorLoops(document, in_.file("Check")), c.result);
        EXPECT_EQ(ProgressDialogWindow(), 0u);
        EXPECT_TRUE(IsWindowEnabled(frame_));
    }
    // A document without a root element cannot be searched.
    IXMLDOMDocument empty = IXMLDOMDocument::Create();
    EXPECT_EQ(CheckConnectorLoops(empty, in_.file("Check")), -2);
}

TEST_F(LoopCheckTest, ProgressDialog_CountedOpenersAndItsFields) {
    const HWND dialog = OpenProgressDialog();
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(OpenProgressDialog(), dialog);
    CloseProgressDialog();
    EXPECT_TRUE(IsWindow(dialog));
    char text[64] = "";
    // Without an upper limit the percentage field shows the bar's bare position.
    SetProgressRange(0, 0);
    SetProgressPosition(7);
    GetDlgItemTextA(dialog, 300, text, sizeof text);
    EXPECT_STREQ(text, "7");
    GetDlgItemTextA(dialog, 400, text, sizeof text);
    EXPECT_STREQ(text, "0");
    SetProgressRange(1, 200);
    SetProgressPosition(50);
    GetDlgItemTextA(dialog, 400, text, sizeof text);
    EXPECT_STREQ(text, "25 %");
    // Positions and range ends keep their low 16 bits.
    SetProgressRange(1, 65536 + 100);
    GetDlgItemTextA(dialog, 500, text, sizeof text);
    EXPECT_STREQ(text, "100");
    SetProgressRange(1, 200);
    GetDlgItemTextA(dialog, 500, text, sizeof text);
    EXPECT_STREQ(text, "200");
    SetProgressLine1("Checking process 1 of 2");
    GetDlgItemTextA(dialog, 100, text, sizeof text);
    EXPECT_STREQ(text, "Checking process 1 of 2");
    // Closing the window asks to skip; the window stays.
    EXPECT_FALSE(SkipRequested());
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(SkipRequested());
    EXPECT_TRUE(IsWindow(dialog));
    CloseProgressDialog();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(ProgressDialogWindow(), 0u);
}

}  // namespace
