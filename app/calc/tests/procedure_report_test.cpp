// The Procedure Report: the numbered steps walked along a diagram's connectors (decisions and their
// choices, phis, marked connectors, sub-processes), the number path of nested procedures, the whole
// document of a procedure, and the commands that ask for the file and write the document.
#include "app/calc/reports/procedure_report.h"

#include "app/calc/tests/calc_fixture.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/printing/rtf_writer.h"
#include "app/repository/list_fillers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ReportShape {
    int32_t key;       // element key and object id
    uint8_t kind;      // 1 task, 4 sub-process, 6 phi, 8 decision, 11 stop, 12 choice
    int32_t left, top; // a 60 x 40 rectangle
    const char* name;
    int32_t definition = 0;
    int32_t role = 0;
    int32_t process = 0;  // a sub-process element's process
};

struct ReportArrow {
    int32_t from, to;
    bool fromRightEdge = true;  // else from the middle of the source
    bool marked = false;
};

struct ExpectedStep {
    const char* number;
    const char* name;
    int kind;
    const char* next;
};

// The text of an RTF run: every byte as a hexadecimal escape.
std::string Escaped(const std::string& text) {
    static const char kHexDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += "\\'";
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
    }
    return out;
}

class ProcedureReportTest : public CalcFixture {
protected:
    void SetUp() override {
        CalcFixture::SetUp();
        installed_ = SetProcedureReportServices({AskRtfFileName, CreateRtfDocument, WriteProcedureReport, WriteRtfPageBreak,
                                                 CloseRtfDocument, LoadProcedureCombo});
    }
    void TearDown() override {
        SetProcedureReportServices(installed_);
        CalcFixture::TearDown();
    }

    // The shapes and connectors of the current process, with their element records.
    static void drawFlow(const std::vector<ReportShape>& shapes, const std::vector<ReportArrow>& arrows) {
        auto shapeOf = [&](int32_t key) -> const ReportShape& {
            for (const ReportShape& s : shapes)
                if (s.key == key) return s;
            return shapes.front();
        };
        auto addDiagram = [](uint8_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t objectId) {
            std::vector<uint8_t> e(53, 0);
            bytes::store_i32(e.data(), 0, x1);
            bytes::store_i32(e.data(), 4, y1);
            bytes::store_i32(e.data(), 8, x2);
            bytes::store_i32(e.data(), 12, y2);
            e[20] = kind;
            bytes::store_i32(e.data(), 31, objectId);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, e.data()).status, 0);
        };
        int32_t linkKey = 900;
        for (const ReportArrow& a : arrows) {
            const ReportShape& from = shapeOf(a.from);
            const ReportShape& to = shapeOf(a.to);
            const int32_t x1 = a.fromRightEdge ? from.left + 60 : from.left + 30;
            const int32_t objectId = a.marked ? ++linkKey : 0;
            addDiagram(7, x1, from.top + 30, to.left, to.top + 20, objectId);
            if (a.marked) {
                std::vector<uint8_t> link(137, 0);
                bytes::store_i32(link.data(), 0, objectId);
                link[120] = 1;
                ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, link.data()).status, 0);
            }
        }
        ProcessSlots().currentDiagram.lastConnector = diagramCount() - 1;
        for (const ReportShape& s : shapes) {
            addDiagram(s.kind, s.left, s.top, s.left + 60, s.top + 40, s.key);
            std::vector<uint8_t> e(667, 0);
            bytes::store_i32(e.data(), 4, s.key);
            bytes::store_i32(e.data(), 8, s.definition);
            std::memcpy(e.data() + 12, s.name, std::strlen(s.name));
            bytes::store_i32(e.data(), 255, s.role);
            bytes::store_i32(e.data(), 273, s.process);
            e[350] = s.kind;
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
        }
        ProcessSlots().currentDiagram.elementCount = diagramCount();
    }

    static void expectSteps(const std::vector<StepReportRow>& rows, const std::vector<ExpectedStep>& expected) {
        ASSERT_EQ(rows.size(), expected.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].number, expected[i].number);
            EXPECT_EQ(rows[i].name, expected[i].name);
            EXPECT_EQ(rows[i].kind, expected[i].kind);
            EXPECT_EQ(rows[i].next, expected[i].next);
        }
    }

    static void addProcedure(int32_t key, const char* name, const char* number, uint8_t kind = 3, int32_t note = 0) {
        std::vector<uint8_t> r(102, 0);
        bytes::store_i32(r.data(), 0, key);
        std::memcpy(r.data() + 4, name, std::strlen(name));
        r[40] = kind;
        std::memcpy(r.data() + 41, number, std::strlen(number));
        bytes::store_i32(r.data(), 60, note);
        ASSERT_EQ(addOrgRecord(78, r), 0);
    }
    static void addParent(int32_t key, int32_t child, int32_t parent) {
        std::vector<uint8_t> r(38, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, parent);
        bytes::store_i32(r.data(), 8, child);
        ASSERT_EQ(addOrgRecord(79, r), 0);
    }
    static void addLink(int32_t key, int32_t procedure, int32_t linked, uint8_t kind, uint8_t location) {
        std::vector<uint8_t> r(38, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, procedure);
        bytes::store_i32(r.data(), 8, linked);
        r[16] = kind;
        r[17] = location;
        ASSERT_EQ(addOrgRecord(81, r), 0);
    }
    static void addChoice(int32_t key, int32_t decision, uint8_t outcome, int32_t note) {
        std::vector<uint8_t> r(78, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 40, decision);
        r[49] = outcome;
        bytes::store_i32(r.data(), 55, note);
        ASSERT_EQ(addOrgRecord(47, r), 0);
    }
    // The procedure of the process, in its open copy and in table 45.
    static void setProcessProcedure(int32_t process, int32_t procedure) {
        std::vector<uint8_t> record(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(process, record.data()), 0);
        bytes::store_i32(record.data(), 630, procedure);
        ASSERT_EQ(WriteOpenProcessRecord(process, record.data()), 0);
        UpdateEachRecord(45, 0, false, [&](uint8_t* r) {
            if (bytes::load_i32(r, 0) != process) return false;
            bytes::store_i32(r, 630, procedure);
            return true;
        });
    }
    std::string writeReport(int32_t procedure, int32_t process) {
        const std::string path = orgFile("report.rtf");
        EXPECT_EQ(CreateRtfDocument(path.c_str()), 1);
        EXPECT_EQ(WriteProcedureReport(procedure, process), 0);
        CloseRtfDocument(0);
        return readFile(path);
    }
    static std::string readFile(const std::string& path) {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    ProcedureReportServices installed_;
};

struct StepCase {
    const char* title;
    std::vector<ReportShape> shapes;
    std::vector<ReportArrow> arrows;
    std::vector<ExpectedStep> expected;
};

// Each case on a new process of its own.
TEST_F(ProcedureReportTest, Steps_NumberedAlongTheConnectors) {
    const StepCase cases[] = {
        {"Task A -> Task B -> Stop",
         {{1, 1, 100, 100, "Task A"}, {2, 1, 300, 100, "Task B"}, {3, 11, 500, 100, "Stop"}},
         {{1, 2}, {2, 3}},
         {{"1", "Task A", 1, "2"}, {"2", "Task B", 1, "Stop"}}},
        // The decision numbered 3: the right-edge connector to X (higher) is the "Yes" way.
        {"decision with two ways",
         {{1, 1, 100, 200, "P1"}, {2, 1, 300, 200, "P2"}, {3, 8, 500, 200, "Approve", 70}, {4, 1, 700, 100, "X"},
          {5, 1, 700, 300, "Y"}},
         {{1, 2}, {2, 3}, {3, 5, false}, {3, 4, true}},
         {{"1", "P1", 1, "2"},
          {"2", "P2", 1, "3"},
          {"3", "Approve", 8, "3a"},
          {"", "", 0, "3b"},
          {"3a", "Approve(Yes)", 12, "4"},
          {"3b", "Approve(No)", 12, "5"},
          {"4", "X", 1, ""},
          {"5", "Y", 1, ""}}},
        {"decision with two choice shapes",
         {{1, 1, 100, 200, "P1"}, {2, 1, 300, 200, "P2"}, {3, 8, 500, 200, "Check", 71}, {4, 12, 700, 300, "Later"},
          {5, 12, 700, 100, "Sooner"}, {6, 1, 900, 100, "T1"}, {7, 1, 900, 300, "T2"}},
         {{1, 2}, {2, 3}, {3, 4}, {3, 5}, {5, 6}, {4, 7}},
         {{"1", "P1", 1, "2"},
          {"2", "P2", 1, "3"},
          {"3", "Check", 8, "3a"},
          {"", "", 0, "3b"},
          {"3a", "Sooner", 12, "4"},
          {"3b", "Later", 12, "5"},
          {"4", "T1", 1, ""},
          {"5", "T2", 1, ""}}},
        // A phi passes the flow on; a phi without a way out ends it.
        {"phis",
         {{1, 1, 100, 100, "A"}, {2, 6, 250, 100, "doc"}, {3, 1, 400, 100, "B"}, {4, 1, 100, 300, "C"}, {5, 6, 250, 300, "end"}},
         {{1, 2}, {2, 3}, {4, 5}},
         {{"1", "A", 1, "3"}, {"2", "C", 1, ""}, {"3", "B", 1, ""}}},
        // A marked connector is never followed; its target is numbered as a start.
        {"marked connector",
         {{1, 1, 100, 100, "A"}, {2, 1, 300, 100, "B"}, {3, 1, 500, 100, "C"}},
         {{1, 2, true, true}, {2, 3}},
         {{"2", "B", 1, "3"}, {"3", "C", 1, ""}}},
        // Two successors: one full row and one with only the Next column.
        {"two successors and a loop back",
         {{1, 1, 100, 200, "S"}, {2, 1, 300, 200, "A"}, {3, 1, 500, 100, "B"}, {4, 1, 500, 300, "C"}},
         {{1, 2}, {2, 3}, {2, 4}, {4, 2, true}},
         {{"1", "S", 1, "2"}, {"2", "A", 1, "3"}, {"", "", 0, "4"}, {"3", "B", 1, ""}, {"4", "C", 1, "2"}}},
        // A Go To jumps to the step after the Go To of the same definition that has a way out.
        {"go to",
         {{1, 1, 100, 100, "A"}, {2, 1, 300, 100, "B"}, {3, 1, 500, 100, "C"}, {4, 10, 700, 100, "Again", 30},
          {5, 10, 100, 300, "Again", 30}},
         {{1, 2}, {2, 3}, {3, 4}, {5, 2}},
         {{"1", "A", 1, "2"}, {"2", "B", 1, "3"}, {"3", "C", 1, "2"}}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.title);
        const int32_t id = newProcess(c.title);
        ASSERT_NE(id, 0);
        ASSERT_EQ(SelectCurrentProcess(id), 0);
        drawFlow(c.shapes, c.arrows);
        expectSteps(BuildProcedureSteps(), c.expected);
        EXPECT_EQ(CurrentProcessId(), id);
    }
}

TEST_F(ProcedureReportTest, Steps_DecisionWaysCarryTheNotesOfTheirChoices) {
    const int32_t yes = StoreNewNoteText("approved"), no = StoreNewNoteText("refused");
    ASSERT_NE(yes, 0);
    addChoice(1, 70, 1, yes);
    addChoice(2, 70, 0, no);
    openProcess();
    drawFlow({{1, 8, 100, 200, "Approve", 70}, {2, 1, 300, 100, "X"}, {3, 1, 300, 300, "Y"}}, {{1, 2, true}, {1, 3, false}});
    const std::vector<StepReportRow> rows = BuildProcedureSteps();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].noteKey, 0);  // a decision has no note of its own
    EXPECT_EQ(rows[2].number, "1a");
    EXPECT_EQ(rows[2].noteKey, yes);
    EXPECT_EQ(rows[3].number, "1b");
    EXPECT_EQ(rows[3].noteKey, no);
}

// Step 2 stands for a sub-process whose steps become 2.1 and 2.2; a second element of the same
// process gets its own row but no second copy of those steps.
TEST_F(ProcedureReportTest, Steps_OfASubProcessAreNumberedUnderItsStep) {
    openProcess();
    const int32_t main = processId_;
    const int32_t sub = newProcess("Inner");
    ASSERT_NE(sub, 0);
    ASSERT_EQ(SelectCurrentProcess(sub), 0);
    drawFlow({{1, 1, 100, 100, "P"}, {2, 1, 300, 100, "Q"}}, {{1, 2}});
    ASSERT_EQ(SelectCurrentProcess(main), 0);
    drawFlow({{1, 1, 100, 100, "A"}, {2, 4, 300, 100, "Inner", 0, 0, sub}, {3, 4, 500, 100, "Inner again", 0, 0, sub},
              {4, 11, 700, 100, "Stop"}},
             {{1, 2}, {2, 3}, {3, 4}});
    expectSteps(BuildProcedureSteps(), {{"1", "A", 1, "2"},
                                        {"2", "Inner", 4, "3"},
                                        {"2.1", "P", 1, "2.2"},
                                        {"2.2", "Q", 1, ""},
                                        {"3", "Inner again", 4, "Stop"}});
    EXPECT_EQ(CurrentProcessId(), main);
}

// A role shared by several tasks is listed once, in the order of the elements' left edges; the
// process's own role comes last when no element has it.
TEST_F(ProcedureReportTest, Users_OncePerRoleByLeftEdge_ProcessRoleLast) {
    openProcess();
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(processId_, record.data()), 0);
    bytes::store_i32(record.data(), 460, 8);
    ASSERT_EQ(WriteOpenProcessRecord(processId_, record.data()), 0);
    drawFlow({{1, 1, 300, 100, "Second", 0, 3}, {2, 1, 100, 100, "First", 0, 5}, {3, 1, 500, 100, "Third", 0, 3},
              {4, 4, 700, 100, "Sub", 0, 0}, {5, 11, 900, 100, "Stop", 0, 9}},
             {});
    EXPECT_EQ(ListProcedureUsers(), (std::vector<int32_t>{5, 3, 0, 0, 8}));
}

// Inputs are the phis nothing leads to, outputs those that lead nowhere, in diagram order.
TEST_F(ProcedureReportTest, PhiRows_InputsAndOutputs) {
    openProcess();
    for (const auto& [key, name] : {std::pair{1, "Order form"}, std::pair{3, "Invoice"}, std::pair{4, "Loose"}}) {
        std::vector<uint8_t> use(126, 0);
        bytes::store_i32(use.data(), 0, key);
        std::memcpy(use.data() + 8, name, std::strlen(name));
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, use.data()).status, 0);
    }
    drawFlow({{1, 6, 100, 100, "in"}, {2, 1, 300, 100, "Work"}, {3, 6, 500, 100, "out"}, {4, 6, 100, 300, "loose"}},
             {{1, 2}, {2, 3}});
    std::vector<std::string> inputs, outputs;
    for (const PhiReportRow& r : BuildPhiReportRows(0)) inputs.push_back(r.name);
    for (const PhiReportRow& r : BuildPhiReportRows(1)) outputs.push_back(r.name);
    EXPECT_EQ(inputs, (std::vector<std::string>{"Order form", "Loose"}));
    EXPECT_EQ(outputs, (std::vector<std::string>{"Invoice", "Loose"}));
}

TEST_F(ProcedureReportTest, NumberPath_OutermostFirst_BoundedAndCycleSafe) {
    addProcedure(4, "Top", "4");
    addProcedure(2, "Mid", "2");
    addProcedure(7, "Leaf", "7");
    addParent(1, 7, 2);
    addParent(2, 2, 4);
    // 11 and 12 are each other's parent.
    addProcedure(11, "Ping", "A");
    addProcedure(12, "Pong", "B");
    addParent(3, 11, 12);
    addParent(4, 12, 11);
    // A chain of twelve: 21 under 22 under ... under 32.
    for (int32_t k = 21; k <= 32; ++k) {
        addProcedure(k, "Deep", std::to_string(k).c_str());
        if (k < 32) addParent(k, k, k + 1);
    }
    const struct {
        int32_t procedure;
        const char* path;
    } cases[] = {{7, "4.2.7"}, {4, "4"}, {11, "B.A"}, {12, "A.B"}, {21, "30.29.28.27.26.25.24.23.22.21"}, {99, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        EXPECT_EQ(ProcedureNumberPath(c.procedure), c.path);
    }
}

// Procedure 7 under 2 under 4, without details, with a business rule whose texts hold RTF's own
// bytes, a note of two lines with an empty line between them, and the current process using it.
TEST_F(ProcedureReportTest, Report_OfAProcedureWithoutDetails) {
    const int32_t note = StoreNewNoteText("Line one\r\n\r\nLine two");
    const int32_t ruleNote = StoreNewNoteText("Use \\ and {braces}\r\nsecond");
    addProcedure(4, "Top", "4");
    addProcedure(2, "Mid", "2");
    addProcedure(7, "Leaf {x}", "7", 3, note);
    addProcedure(9, "Rule }", "R1", 1, ruleNote);
    addParent(1, 7, 2);
    addParent(2, 2, 4);
    addLink(1, 7, 9, 1, 0);
    openProcess();
    setProcessProcedure(processId_, 7);
    drawFlow({{1, 1, 100, 100, "Task A"}, {2, 1, 300, 100, "Task B"}, {3, 11, 500, 100, "Stop"}}, {{1, 2}, {2, 3}});
    std::vector<uint8_t> billing(734, 0);
    bytes::store_i32(billing.data(), 0, 555);
    std::memcpy(billing.data() + 141, "Billing", 7);
    bytes::store_i32(billing.data(), 630, 7);
    ASSERT_EQ(addOrgRecord(45, billing), 0);

    const std::string rtf = writeReport(7, processId_);
    EXPECT_NE(rtf.find("\\qc{\\fs36\\b\\ul " + Escaped("Procedure Report") + "}\\par"), std::string::npos);
    EXPECT_NE(rtf.find("\\ql{\\fs36\\b " + Escaped("4.2.7 - Leaf {x}") + "}\\par"), std::string::npos);
    EXPECT_NE(rtf.find("{\\b State}\\cell\r\n\\pard"), std::string::npos);
    EXPECT_NE(rtf.find("{\\b Draft}\\cell"), std::string::npos);
    // The note's lines are paragraphs; the empty line between them is gone.
    EXPECT_NE(rtf.find("\\ql{\\fs20 " + Escaped("Line one") + "}\r\n\\par\r\n\\ql{\\fs20 " + Escaped("Line two") + "}\r\n\\par\r\n"),
              std::string::npos);
    // No references: the heading and its one paragraph, then directly the next heading.
    EXPECT_NE(rtf.find(Escaped("References:") + "}\\par\r\n \\par\r\n\\ql{\\fs28\\b " + Escaped("Business Rules:")), std::string::npos);
    // The rule's cells: RTF's bytes escaped, the note's lines as paragraphs of the cell.
    EXPECT_NE(rtf.find("\\qr\\intbl R1\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("\\intbl Rule \\'7d\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("\\intbl Use \\'5c and \\'7bbraces\\'7d\\par second\\cell"), std::string::npos);
    // The process is not the primary process of its procedure (there is none).
    EXPECT_NE(rtf.find("\\ql{\\fs28\\b " + Escaped("Process:Flow") + "}\\par"), std::string::npos);
    EXPECT_NE(rtf.find("{\\b 1}\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("\\intbl Task A\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("{\\b Stop}\\cell"), std::string::npos);
    // Without a primary process every process of the procedure is another process using it.
    EXPECT_NE(rtf.find("\\qr\\intbl {\\b 1. }\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("{\\b Billing}\\cell"), std::string::npos);
    EXPECT_EQ(CurrentProcessId(), processId_);
}

// The primary process cannot be opened: the report says nothing of its steps rather than those of
// whatever process is current, and the current process stays current.
TEST_F(ProcedureReportTest, Report_PrimaryProcessThatCannotBeOpened_YieldsNoSteps) {
    addProcedure(7, "Leaf", "7");
    std::vector<uint8_t> details(86, 0);
    bytes::store_i32(details.data(), 0, 7);
    std::memcpy(details.data() + 43, "1.2  ", 5);
    details[38] = 3;
    bytes::store_i32(details.data(), 39, 4242);
    ASSERT_EQ(addOrgRecord(80, details), 0);
    openProcess();
    drawFlow({{1, 1, 100, 100, "Current task"}}, {});
    const std::string rtf = writeReport(7, 0);
    EXPECT_NE(rtf.find("{\\b Published}\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("{\\b 1.2}\\cell"), std::string::npos);
    EXPECT_EQ(rtf.find("Current task"), std::string::npos);
    EXPECT_EQ(rtf.find(Escaped("Users")), std::string::npos);
    EXPECT_EQ(count(rtf, "\\row"), 5u);  // the five label rows only
    EXPECT_EQ(CurrentProcessId(), processId_);
}

// A foreign state byte or location byte shows nothing instead of an unrelated string.
TEST_F(ProcedureReportTest, Report_OutOfRangeStateAndLocationShowNothing) {
    addProcedure(7, "Leaf", "7");
    addProcedure(8, "Other", "8");
    std::vector<uint8_t> details(86, 0);
    bytes::store_i32(details.data(), 0, 7);
    details[38] = 40;
    ASSERT_EQ(addOrgRecord(80, details), 0);
    addLink(1, 7, 8, 3, 33);
    addLink(2, 7, 8, 3, 2);
    const std::string rtf = writeReport(7, 0);
    EXPECT_NE(rtf.find("{\\b State}\\cell\r\n\\pard\\lang"), std::string::npos);
    EXPECT_NE(rtf.find("{\\b State}\\cell\r\n\\pard\\lang" + std::to_string(GetSystemDefaultLCID()) + "\r\n\\intbl {\\b  }\\cell"),
              std::string::npos);
    EXPECT_NE(rtf.find("\\qr\\intbl  \\cell"), std::string::npos);
    EXPECT_NE(rtf.find("\\qr\\intbl Exit\\cell"), std::string::npos);
}

struct CommandCase {
    const char* title;
    int32_t procedure;     // for WriteProcedureReportFor
    int answer;            // the Save As dialog: 1 answered, 2 cancelled, 0 not expected
    int32_t result;
    size_t fileRequests;
    bool written;
};

TEST_F(ProcedureReportTest, WriteProcedureReportFor_AsksForTheFileAndWritesTheProcedure) {
    addProcedure(7, "Leaf", "7");
    const CommandCase cases[] = {
        {"written", 7, 1, 0, 1, true},
        {"cancelled", 7, 2, -1, 1, false},
        {"no procedure", 0, 0, 0, 0, false},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::filesystem::remove(orgFile("proc.rtf"));
        if (c.answer == 1) presenter_->answerFile(orgFile("proc"));
        if (c.answer == 2) presenter_->cancelFile();
        const size_t before = presenter_->fileRequests().size();
        EXPECT_EQ(WriteProcedureReportFor(0, c.procedure), c.result);
        EXPECT_EQ(presenter_->fileRequests().size() - before, c.fileRequests);
        const std::string rtf = readFile(orgFile("proc.rtf"));
        EXPECT_EQ(!rtf.empty(), c.written);
        if (c.written) {
            EXPECT_NE(rtf.find(Escaped("7 - Leaf")), std::string::npos);
            EXPECT_EQ(rtf.substr(rtf.size() - 8), "\\par }\r\n");
        }
    }
}

// The command over the current process reports its procedure; a process without one asks for no
// file. Without a process, the procedures chosen in PROCEDSEL share one document; a chosen key above
// 65535 is reported whole.
TEST_F(ProcedureReportTest, ProcedureReportCommand_ProcessOrChosenProcedures) {
    addProcedure(5, "Alpha", "5");
    addProcedure(6, "Beta", "6");
    addProcedure(70007, "Gamma", "7");
    addProcedure(8, "Rule", "8", 1);
    openProcess();
    EXPECT_EQ(ProcedureReportCommand(0, processId_), 0);
    EXPECT_TRUE(presenter_->fileRequests().empty());

    setProcessProcedure(processId_, 6);
    presenter_->answerFile(orgFile("one.rtf"));
    EXPECT_EQ(ProcedureReportCommand(0, processId_), 0);
    std::string rtf = readFile(orgFile("one.rtf"));
    EXPECT_NE(rtf.find(Escaped("6 - Beta")), std::string::npos);
    EXPECT_EQ(count(rtf, "\\page}"), 0u);

    std::vector<std::string> listed;
    presenter_->onDialog("PROCEDSEL", [&](HWND dialog) {
        const LRESULT n = SendDlgItemMessageA(dialog, 401, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[100] = {};
            SendDlgItemMessageA(dialog, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            listed.push_back(text);
        }
        SendDlgItemMessageA(dialog, 401, LB_SETSEL, TRUE, -1);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    presenter_->answerFile(orgFile("three.rtf"));
    EXPECT_EQ(ProcedureReportCommand(0, 0), 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    rtf = readFile(orgFile("three.rtf"));
    EXPECT_EQ(count(rtf, "{\\i \\page}"), 2u);
    EXPECT_LT(rtf.find(Escaped("5 - Alpha")), rtf.find(Escaped("6 - Beta")));
    ASSERT_NE(rtf.find(Escaped("7 - Gamma")), std::string::npos);
    EXPECT_LT(rtf.find(Escaped("6 - Beta")), rtf.find(Escaped("7 - Gamma")));
}

TEST_F(ProcedureReportTest, ProcedureSelection_OkWithoutAChoiceStaysOpen) {
    addProcedure(5, "Alpha", "5");
    int okClicks = 0;
    presenter_->onDialog("PROCEDSEL", [&](HWND dialog) {
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        okClicks += IsWindow(dialog) ? 1 : 0;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ProcedureReportCommand(0, 0), 0);
    EXPECT_EQ(okClicks, 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_TRUE(presenter_->fileRequests().empty());
}

}  // namespace
